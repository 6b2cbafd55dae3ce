#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

#include <atomic>
#include <cstdio>
#include <cstring>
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

#if defined(__SANITIZE_ADDRESS__)
#define PAGED_POOLS_USE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAGED_POOLS_USE_HEAP 1
#endif
#endif

// Objects of one type from one process-wide pool. Each thread keeps free slots
// of its own and trades them with the shared pool a batch at a time, so that
// making and dropping an object takes no lock and no atomic operation in the
// common case; an object may be released by any thread. Slots are never given
// back to the heap, and the shared pool is never destroyed: an object released
// by a static holder during exit, or by a thread after its own slots have gone
// back, still has somewhere to go.
template <typename T>
class ThreadCachedPool {
	struct Slot {
		alignas(T) uint8_t storage[sizeof(T)];
	};

	// Slots move between a thread and the shared pool a batch at a time; a
	// thread keeps at most two batches. A new page holds one batch.
	static constexpr uint32_t BATCH = 128;

	struct Batch {
		Batch *next = nullptr;
		uint32_t count = 0;
		Slot *slots[BATCH];
	};

	struct Shared {
		std::atomic_flag lock = ATOMIC_FLAG_INIT;
		Batch *full = nullptr; // Batches of free slots.
		Batch *spare = nullptr; // Emptied batch records, for reuse.

		void acquire() {
			while (lock.test_and_set(std::memory_order_acquire)) {
			}
		}
		void release() { lock.clear(std::memory_order_release); }
	};

	static Shared &_shared() {
		static Shared *shared = new Shared;
		return *shared;
	}

	// Fills r_slots with up to one batch of free slots, from the shared pool
	// or else from a new page, and returns how many (0: the heap is exhausted).
	static uint32_t _take_batch(Slot **r_slots) {
		Shared &shared = _shared();
		shared.acquire();
		Batch *batch = shared.full;
		if (batch != nullptr) {
			shared.full = batch->next;
			const uint32_t count = batch->count;
			memcpy(r_slots, batch->slots, sizeof(Slot *) * count);
			batch->next = shared.spare;
			shared.spare = batch;
			shared.release();
			return count;
		}
		shared.release();
		Slot *page = static_cast<Slot *>(Memory::alloc_static(sizeof(Slot) * BATCH));
		if (page == nullptr) {
			return 0;
		}
		// Handed out from the end of the array: the page's first slot first.
		for (uint32_t i = 0; i < BATCH; i++) {
			r_slots[i] = &page[BATCH - 1 - i];
		}
		return BATCH;
	}

	// Hands up to one batch of free slots to the shared pool.
	static void _give_batch(Slot *const *p_slots, uint32_t p_count) {
		Shared &shared = _shared();
		shared.acquire();
		Batch *batch = shared.spare;
		if (batch != nullptr) {
			shared.spare = batch->next;
		}
		shared.release();
		if (batch == nullptr) {
			batch = memnew(Batch);
			// Without a record the slots stay unused rather than go wrong.
			ERR_FAIL_NULL(batch);
		}
		batch->count = p_count;
		memcpy(batch->slots, p_slots, sizeof(Slot *) * p_count);
		shared.acquire();
		batch->next = shared.full;
		shared.full = batch;
		shared.release();
	}

	struct Local {
		Slot *slots[2 * BATCH];
		uint32_t count = 0;
		bool closed = false;

		~Local() {
			while (count > 0) {
				const uint32_t n = count < BATCH ? count : BATCH;
				count -= n;
				_give_batch(slots + count, n);
			}
			closed = true;
		}
	};
	static thread_local Local local;

	static Slot *_take() {
		Local &l = local;
		if (likely(l.count > 0)) {
			Slot *slot = l.slots[--l.count];
			// Objects are usually made in runs: the next one's memory comes in
			// while this one is filled.
			if (l.count > 0) {
				__builtin_prefetch(l.slots[l.count - 1], 1);
			}
			return slot;
		}
		if (unlikely(l.closed)) {
			// The thread is past its own list: the rest goes straight back.
			Slot *slots[BATCH];
			const uint32_t count = _take_batch(slots);
			if (count == 0) {
				return nullptr;
			}
			if (count > 1) {
				_give_batch(slots, count - 1);
			}
			return slots[count - 1];
		}
		const uint32_t count = _take_batch(l.slots);
		if (count == 0) {
			return nullptr;
		}
		l.count = count - 1;
		return l.slots[count - 1];
	}

	static void _put(Slot *p_slot) {
		Local &l = local;
		if (unlikely(l.closed)) {
			_give_batch(&p_slot, 1);
			return;
		}
		if (unlikely(l.count == 2 * BATCH)) {
			// The older batch goes; the recently released slots stay.
			_give_batch(l.slots, BATCH);
			memmove(l.slots, l.slots + BATCH, sizeof(Slot *) * BATCH);
			l.count = BATCH;
		}
		l.slots[l.count++] = p_slot;
	}

public:
	template <typename... Args>
	static _FORCE_INLINE_ T *alloc(Args &&...p_args) {
		Slot *slot = _take();
		ERR_FAIL_NULL_V(slot, nullptr);
		return new (slot->storage) T(std::forward<Args>(p_args)...);
	}

	static _FORCE_INLINE_ void free(T *p_object) {
		p_object->~T();
		_put(reinterpret_cast<Slot *>(p_object));
	}

	// Free slots the calling thread holds (for tests).
	static uint32_t get_local_free_count() { return local.closed ? 0 : local.count; }
	static constexpr uint32_t get_batch_size() { return BATCH; }
};

template <typename T>
thread_local typename ThreadCachedPool<T>::Local ThreadCachedPool<T>::local;

// The allocator of types made and dropped in great numbers (the nodes of
// dictionaries, the containers' shared data): a thread-cached pool, except
// under AddressSanitizer, where every object is its own heap block so that use
// after release is still caught.
template <typename T>
class SharedPagedAllocator {
public:
	template <typename... Args>
	static _FORCE_INLINE_ T *alloc(Args &&...p_args) {
#ifdef PAGED_POOLS_USE_HEAP
		return memnew(T(std::forward<Args>(p_args)...));
#else
		return ThreadCachedPool<T>::alloc(std::forward<Args>(p_args)...);
#endif
	}

	static _FORCE_INLINE_ void free(T *p_object) {
#ifdef PAGED_POOLS_USE_HEAP
		memdelete(p_object);
#else
		ThreadCachedPool<T>::free(p_object);
#endif
	}

	// The typed-allocator interface of the node-based containers.
	template <typename... Args>
	_FORCE_INLINE_ T *new_allocation(Args &&...p_args) { return alloc(std::forward<Args>(p_args)...); }
	_FORCE_INLINE_ void delete_allocation(T *p_object) { free(p_object); }
};

// Raw memory of a fixed size, for pooling blocks that are not objects. Its
// construction leaves the bytes as they were.
template <size_t BYTES>
struct PagedRawBlock {
	alignas(8) uint8_t bytes[BYTES];
	PagedRawBlock() {}
};
