#pragma once

// The one allocator every byte of engine memory comes from, and the creation and
// deletion helpers built on it. The allocator keeps no state: it hands blocks of
// the platform heap out and back, reports failures and answers them with null.

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

class Object;

class Memory {
public:
	// A prefixed block (pad_align) starts with 16 bytes: the caller's size at 0,
	// an element count (written by memnew_arr_template) at 8; the caller's area
	// follows at 16 and keeps the heap's 16-byte alignment.
	static constexpr size_t SIZE_OFFSET = 0;
	static constexpr size_t ELEMENT_OFFSET = 8;
	static constexpr size_t DATA_OFFSET = 16;

	// p_ensure_zero selects, where the call is compiled, the zero-filled form: the
	// whole block, prefix included, comes from the heap already cleared.
	template <bool p_ensure_zero = false>
	static void *alloc_static(size_t p_bytes, bool p_pad_align = false);
	_FORCE_INLINE_ static void *alloc_static_zeroed(size_t p_bytes, bool p_pad_align = false) { return alloc_static<true>(p_bytes, p_pad_align); }
	static void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false);
	static void free_static(void *p_ptr, bool p_pad_align = false);

	// A block whose address is a multiple of the alignment (a power of two). The
	// 32-bit word right before the handed-out address holds its distance from the
	// heap block's start.
	static void *alloc_static_aligned(size_t p_bytes, size_t p_alignment);
	static void free_static_aligned(void *p_memory);

	_FORCE_INLINE_ static uint64_t *get_element_count_ptr(void *p_data) {
		return reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(p_data) - DATA_OFFSET + ELEMENT_OFFSET);
	}
	_FORCE_INLINE_ static uint64_t *get_size_ptr(void *p_data) {
		return reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(p_data) - DATA_OFFSET + SIZE_OFFSET);
	}
};

// Allocation and release sit on the hot path of every container, so they are
// inline; a failed allocation is still reported under Memory::alloc_static.
template <bool p_ensure_zero>
inline void *Memory::alloc_static(size_t p_bytes, bool p_pad_align) {
	void *mem = nullptr;
	// A size that cannot take the prefix is refused like an exhausted heap.
	if (likely(!p_pad_align || p_bytes <= SIZE_MAX - DATA_OFFSET)) {
		const size_t total = p_bytes + (p_pad_align ? DATA_OFFSET : 0);
		if constexpr (p_ensure_zero) {
			mem = calloc(1, total);
		} else {
			mem = malloc(total);
		}
	}

	ERR_FAIL_NULL_V(mem, nullptr);

	if (p_pad_align) {
		uint8_t *s8 = static_cast<uint8_t *>(mem);
		const uint64_t size = p_bytes;
		memcpy(s8 + SIZE_OFFSET, &size, sizeof(size));
		return s8 + DATA_OFFSET;
	}
	return mem;
}

inline void Memory::free_static(void *p_ptr, bool p_pad_align) {
	ERR_FAIL_NULL(p_ptr);

	if (p_pad_align) {
		free(static_cast<uint8_t *>(p_ptr) - DATA_OFFSET);
	} else {
		free(p_ptr);
	}
}

// Plain untyped blocks, for containers that manage their own elements.
class DefaultAllocator {
public:
	_FORCE_INLINE_ static void *alloc(size_t p_memory) { return Memory::alloc_static(p_memory, false); }
	_FORCE_INLINE_ static void free(void *p_ptr) { Memory::free_static(p_ptr, false); }
};

// The engine's allocation operator: a plain block from Memory::alloc_static. It is
// non-throwing, so a failed allocation makes the new-expression yield null without
// running the constructor.
inline void *operator new(size_t p_size, const char *p_description) noexcept {
	(void)p_description;
	return Memory::alloc_static(p_size, false);
}

inline void operator delete(void *p_mem, const char *p_description) noexcept {
	(void)p_description;
	Memory::free_static(p_mem, false);
}

// The object model's creation and deletion steps (core/object/object). The void *
// forms serve every other type; overload resolution prefers the Object * form for
// any class derived from Object.
void postinitialize_handler(Object *p_object);
bool predelete_handler(Object *p_object);
_ALWAYS_INLINE_ void postinitialize_handler(void *) {}
_ALWAYS_INLINE_ bool predelete_handler(void *) {
	return true;
}

template <typename T>
_ALWAYS_INLINE_ T *_post_initialize(T *p_obj) {
	if (p_obj != nullptr) {
		postinitialize_handler(p_obj);
	}
	return p_obj;
}

// memnew(Class(args)): allocates, constructs and, for objects, post-initialises.
// Null when the allocation failed (the allocator has reported it).
#define memnew(m_class) _post_initialize(new ("") m_class)

// Construction into memory the caller already owns.
#define memnew_placement(m_placement, m_class) _post_initialize(new (m_placement) m_class)

template <typename T>
void memdelete(T *p_class) {
	if (!predelete_handler(p_class)) {
		return; // The object model cancelled the deletion; the object lives on.
	}
	void *memory = p_class;
	if constexpr (std::is_polymorphic_v<T>) {
		// A virtual destructor reached through a base pointer may not sit at the
		// start of the block the object was allocated in.
		memory = dynamic_cast<void *>(p_class);
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	Memory::free_static(memory, false);
}

template <typename T>
void memdelete_notnull(T *p_class) {
	if (p_class != nullptr) {
		memdelete(p_class);
	}
}

// Arrays with a stored element count: a prefixed block whose element-count word
// (the 64 bits right before element 0) holds the number of elements.
template <typename T>
T *memnew_arr_template(size_t p_elements) {
	if (p_elements == 0) {
		return nullptr;
	}
	uint8_t *mem = nullptr;
	// A count whose byte size does not fit is refused like an exhausted heap.
	if (p_elements <= (SIZE_MAX - Memory::DATA_OFFSET) / sizeof(T)) {
		mem = static_cast<uint8_t *>(Memory::alloc_static(sizeof(T) * p_elements, true));
	}
	T *failptr = nullptr;
	ERR_FAIL_NULL_V(mem, failptr);

	*Memory::get_element_count_ptr(mem) = p_elements;
	T *elems = reinterpret_cast<T *>(mem);
	if constexpr (!std::is_trivially_default_constructible_v<T>) {
		for (size_t i = 0; i < p_elements; i++) {
			new (&elems[i]) T;
		}
	}
	return elems;
}

#define memnew_arr(m_class, m_count) memnew_arr_template<m_class>(m_count)

// Number of elements of an array made by memnew_arr_template.
template <typename T>
size_t memarr_len(const T *p_class) {
	return size_t(*Memory::get_element_count_ptr(const_cast<T *>(p_class)));
}

template <typename T>
void memdelete_arr(T *p_class) {
	if constexpr (!std::is_trivially_destructible_v<T>) {
		uint64_t elem_count = *Memory::get_element_count_ptr(p_class);
		for (uint64_t i = 0; i < elem_count; i++) {
			p_class[i].~T();
		}
	}
	Memory::free_static(p_class, true);
}

// Objects in memory from an allocator class with static alloc and free (such as
// DefaultAllocator). Null when the allocation failed; nothing is constructed then.
template <typename T, typename A, typename... Args>
T *memnew_allocator(Args &&...p_args) {
	void *mem = A::alloc(sizeof(T));
	if (mem == nullptr) {
		return nullptr;
	}
	return new (mem) T(std::forward<Args>(p_args)...);
}

template <typename T, typename A>
void memdelete_allocator(T *p_class) {
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	A::free(p_class);
}

// Creates and deletes objects of one type through memnew and memdelete; the
// default allocator of node-based containers.
template <typename T>
class DefaultTypedAllocator {
public:
	template <typename... Args>
	_FORCE_INLINE_ T *new_allocation(Args &&...p_args) { return memnew(T(std::forward<Args>(p_args)...)); }
	_FORCE_INLINE_ void delete_allocation(T *p_allocation) { memdelete(p_allocation); }
};
