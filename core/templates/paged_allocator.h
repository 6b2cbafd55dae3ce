#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <typeinfo>
#include <utility>

// Whether a paged pool destroyed while some of its objects are still in use
// reports it. On from the start; a process that ends without releasing
// everything on purpose may turn it off.
inline bool paged_allocator_leak_reporting = true;

// A pool of same-sized objects taken from pages of page_size slots. Free slots
// form a stack spread over one pointer block per page; pages are kept until the
// pool is destroyed. With thread_safe a spin lock guards the pool; without it
// the owner locks.
template <typename T, bool thread_safe = false, uint32_t DEFAULT_PAGE_SIZE = 4096>
class PagedAllocator {
	T **page_pool = nullptr;
	T ***available_pool = nullptr;
	uint32_t pages_allocated = 0;
	uint32_t allocs_available = 0;
	uint32_t page_shift = 0;
	uint32_t page_mask = 0;
	uint32_t page_size = 0;

	struct SpinGuard {
		std::atomic_flag &flag;
		explicit SpinGuard(std::atomic_flag &p_flag) :
				flag(p_flag) {
			if constexpr (thread_safe) {
				while (flag.test_and_set(std::memory_order_acquire)) {
				}
			}
		}
		~SpinGuard() {
			if constexpr (thread_safe) {
				flag.clear(std::memory_order_release);
			}
		}
	};
	std::atomic_flag spin = ATOMIC_FLAG_INIT;

	T *&_stack_slot(uint32_t p_position) {
		return available_pool[p_position >> page_shift][p_position & page_mask];
	}

	void _add_page() {
		const uint32_t page = pages_allocated;
		page_pool = static_cast<T **>(Memory::realloc_static(page_pool, sizeof(T *) * (page + 1)));
		available_pool = static_cast<T ***>(Memory::realloc_static(available_pool, sizeof(T **) * (page + 1)));
		page_pool[page] = static_cast<T *>(Memory::alloc_static(sizeof(T) * page_size));
		available_pool[page] = static_cast<T **>(Memory::alloc_static(sizeof(T *) * page_size));
		// The stack is empty, so the new page's slots all land in the first block.
		for (uint32_t i = 0; i < page_size; i++) {
			available_pool[0][i] = &page_pool[page][i];
		}
		allocs_available += page_size;
		pages_allocated++;
	}

	void _configure(uint32_t p_page_size) {
		page_size = p_page_size;
		page_mask = p_page_size - 1;
		page_shift = uint32_t(-1);
		for (uint32_t i = 0; i < 32; i++) {
			if ((uint32_t(1) << i) == p_page_size) {
				page_shift = i;
				break;
			}
		}
	}

	void _free_pages() {
		for (uint32_t i = 0; i < pages_allocated; i++) {
			Memory::free_static(page_pool[i]);
			Memory::free_static(available_pool[i]);
		}
		if (page_pool) {
			Memory::free_static(page_pool);
			Memory::free_static(available_pool);
		}
		page_pool = nullptr;
		available_pool = nullptr;
		pages_allocated = 0;
		allocs_available = 0;
	}

public:
	template <typename... Args>
	T *alloc(Args &&...p_args) {
		T *slot;
		{
			SpinGuard guard(spin);
			if (unlikely(allocs_available == 0)) {
				_add_page();
			}
			allocs_available--;
			slot = _stack_slot(allocs_available);
		}
		return new (slot) T(std::forward<Args>(p_args)...);
	}

	void free(T *p_mem) {
		p_mem->~T();
		SpinGuard guard(spin);
		_stack_slot(allocs_available) = p_mem;
		allocs_available++;
	}

	// Sets the page size; refused once pages exist.
	void configure(uint32_t p_page_size) {
		ERR_FAIL_COND(page_pool != nullptr);
		ERR_FAIL_COND(p_page_size == 0);
		_configure(p_page_size);
	}

	// Frees every page; only valid when no object is in use.
	void reset() {
		ERR_FAIL_COND(allocs_available < pages_allocated * page_size);
		_free_pages();
	}

	bool is_configured() const { return page_size > 0; }

	PagedAllocator(uint32_t p_page_size = DEFAULT_PAGE_SIZE) { _configure(p_page_size); }

	~PagedAllocator() {
		SpinGuard guard(spin);
		if (allocs_available < pages_allocated * page_size) {
			// The pages stay: a holder destroyed later may still release its block.
			if (paged_allocator_leak_reporting) {
				char msg[512];
				snprintf(msg, sizeof(msg), "Pages in use exist at exit in PagedAllocator: %s", typeid(T).name());
				ERR_PRINT(msg);
			}
			return;
		}
		_free_pages();
	}

	PagedAllocator(const PagedAllocator &) = delete;
	PagedAllocator &operator=(const PagedAllocator &) = delete;
};
