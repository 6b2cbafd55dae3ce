#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

template <typename T>
class Vector;
template <typename T>
class VectorWriteProxy;

// The copy-on-write array storage behind String, the 8- and 16-bit strings,
// Vector<T> and the packed arrays. Holders share one reference-counted heap block
// until one of them writes; that holder first gets a private copy.
//
// The block is three 64-bit header words followed by the element slots:
//   reference count (unsigned, changed only atomically), capacity (unsigned),
//   size (signed);
// the holder points at slot 0. An empty holder has no block at all.
//
// Elements are moved between slots and blocks as raw bytes (realloc, memmove), so
// every element type must stay valid when its bytes are relocated.
template <typename T>
class CowData {
	template <typename TV>
	friend class Vector;
	template <typename TV>
	friend class VectorWriteProxy;

public:
	typedef int64_t Size;
	typedef uint64_t USize;
	static constexpr USize MAX_INT = INT64_MAX;

private:
	static_assert(alignof(T) <= 8, "CowData elements follow three 64-bit header words and cannot be over-aligned");

	static constexpr size_t REF_COUNT_OFFSET = 0;
	static constexpr size_t CAPACITY_OFFSET = sizeof(uint64_t);
	static constexpr size_t SIZE_OFFSET = 2 * sizeof(uint64_t);
	static constexpr size_t DATA_OFFSET = 3 * sizeof(uint64_t);

	mutable T *_ptr = nullptr;

	// Growth adds half the capacity, at least two slots in all.
	static constexpr USize grow_capacity(USize p_capacity) {
		return MAX<USize>(2, p_capacity + ((p_capacity + 1) >> 1));
	}

	// Capacity needed to hold p_size elements in a block of p_capacity slots.
	static constexpr USize needed_capacity(USize p_capacity, USize p_size) {
		return p_capacity >= p_size ? p_capacity : MAX<USize>(p_size, grow_capacity(p_capacity));
	}

	// Capacity of a block shrunk to hold p_size elements.
	static constexpr USize shrunk_capacity(USize p_size) {
		return MAX<USize>(2, p_size + ((p_size + 1) >> 1));
	}

	// Byte size of a block of p_capacity slots, false when it does not fit.
	static bool block_size(USize p_capacity, size_t &r_bytes) {
		if (p_capacity > (SIZE_MAX - DATA_OFFSET) / sizeof(T)) {
			return false;
		}
		r_bytes = DATA_OFFSET + size_t(p_capacity) * sizeof(T);
		return true;
	}

	_FORCE_INLINE_ uint8_t *_get_block() const {
		return reinterpret_cast<uint8_t *>(_ptr) - DATA_OFFSET;
	}

	_FORCE_INLINE_ uint64_t *_get_refcount() const {
		return reinterpret_cast<uint64_t *>(_get_block() + REF_COUNT_OFFSET);
	}

	_FORCE_INLINE_ USize *_get_capacity() const {
		return reinterpret_cast<USize *>(_get_block() + CAPACITY_OFFSET);
	}

	_FORCE_INLINE_ Size *_get_size() const {
		return reinterpret_cast<Size *>(_get_block() + SIZE_OFFSET);
	}

	static _FORCE_INLINE_ std::atomic_ref<uint64_t> refcount_of(T *p_ptr) {
		return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t *>(reinterpret_cast<uint8_t *>(p_ptr) - DATA_OFFSET + REF_COUNT_OFFSET));
	}

	_FORCE_INLINE_ bool _is_shared() const {
		return refcount_of(_ptr).load(std::memory_order_acquire) > 1;
	}

	static void _destroy_range(T *p_ptr, Size p_from, Size p_to) {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (Size i = p_from; i < p_to; i++) {
				p_ptr[i].~T();
			}
		}
	}

	static void _copy_construct(T *p_dst, const T *p_src, USize p_count) {
		if (p_count == 0) {
			return;
		}
		if constexpr (std::is_trivially_copyable_v<T>) {
			memcpy((void *)p_dst, (const void *)p_src, size_t(p_count) * sizeof(T));
		} else {
			for (USize i = 0; i < p_count; i++) {
				new (&p_dst[i]) T(p_src[i]);
			}
		}
	}

	// Drops one reference to a block; the last holder destroys the elements and
	// frees it.
	static void _unref_ptr(T *p_ptr) {
		if (p_ptr == nullptr) {
			return;
		}
		if (refcount_of(p_ptr).fetch_sub(1, std::memory_order_acq_rel) != 1) {
			return;
		}
		uint8_t *block = reinterpret_cast<uint8_t *>(p_ptr) - DATA_OFFSET;
		_destroy_range(p_ptr, 0, *reinterpret_cast<Size *>(block + SIZE_OFFSET));
		Memory::free_static(block, false);
	}

	// Initialises slots p_from to p_to - 1 by the element kind: plain types are
	// left unset unless asked, all-zero defaults are one memset, the rest are
	// constructed one by one.
	template <bool p_initialize>
	static void _init_range(T *p_ptr, Size p_from, Size p_to) {
		if (p_to <= p_from) {
			return;
		}
		if constexpr (std::is_trivially_default_constructible_v<T>) {
			if constexpr (p_initialize) {
				memset((void *)(p_ptr + p_from), 0, size_t(p_to - p_from) * sizeof(T));
			}
		} else if constexpr (is_zero_constructible_v<T>) {
			memset((void *)(p_ptr + p_from), 0, size_t(p_to - p_from) * sizeof(T));
		} else {
			for (Size i = p_from; i < p_to; i++) {
				new (&p_ptr[i]) T;
			}
		}
	}

	Error _alloc_exact(USize p_capacity);
	Error _realloc_exact(USize p_capacity);
	Error _copy_to_new_buffer(USize p_capacity, USize p_prefix, USize p_gap, USize p_suffix);
	Error _copy_on_write();

	void _ref(const CowData &p_from);
	void _unref();

public:
	_FORCE_INLINE_ Size size() const { return _ptr ? *_get_size() : 0; }
	_FORCE_INLINE_ bool is_empty() const { return size() == 0; }
	// Slots of the block, 0 when empty.
	_FORCE_INLINE_ USize capacity() const { return _ptr ? *_get_capacity() : 0; }

	// Read access; never copies.
	_FORCE_INLINE_ const T *ptr() const { return _ptr; }

	// Write access: makes the block private first.
	_FORCE_INLINE_ T *ptrw() {
		CRASH_COND(_copy_on_write());
		return _ptr;
	}

	_FORCE_INLINE_ void clear() { _unref(); }

	_FORCE_INLINE_ const T &get(Size p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		return _ptr[p_index];
	}

	_FORCE_INLINE_ T &get_m(Size p_index) {
		CRASH_BAD_INDEX(p_index, size());
		CRASH_COND(_copy_on_write());
		return _ptr[p_index];
	}

	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) {
		ERR_FAIL_INDEX(p_index, size());
		CRASH_COND(_copy_on_write());
		_ptr[p_index] = p_elem;
	}

	// New plain elements are left unset, or zero-filled with p_initialize.
	template <bool p_initialize = false>
	Error resize(Size p_size);
	Error resize_initialized(Size p_size) { return resize<true>(p_size); }

	// Grows the capacity by the growth rule, or to exactly the request with
	// p_exact; the size does not change.
	template <bool p_exact = false>
	Error reserve(Size p_size);
	Error reserve_exact(Size p_size) { return reserve<true>(p_size); }

	// Appends, taking the value over.
	Error push_back(T &&p_val);
	Error push_back(const T &p_val) {
		T copy = p_val;
		return push_back(std::move(copy));
	}

	// Inserts before p_pos (p_pos == size() appends).
	Error insert(Size p_pos, T &&p_val);
	Error insert(Size p_pos, const T &p_val) {
		T copy = p_val;
		return insert(p_pos, std::move(copy));
	}

	void remove_at(Size p_index);

	_FORCE_INLINE_ CowData() {}
	_FORCE_INLINE_ ~CowData() { _unref(); }
	_FORCE_INLINE_ CowData(const CowData<T> &p_from) { _ref(p_from); }
	_FORCE_INLINE_ CowData(CowData<T> &&p_from) noexcept {
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}
	CowData(std::initializer_list<T> p_init);

	_FORCE_INLINE_ void operator=(const CowData<T> &p_from) { _ref(p_from); }
	void operator=(CowData<T> &&p_from) {
		if (_ptr == p_from._ptr) {
			return;
		}
		_unref();
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}
};

template <typename T>
Error CowData<T>::_alloc_exact(USize p_capacity) {
	uint8_t *mem_new = nullptr;
	size_t bytes;
	if (block_size(p_capacity, bytes)) {
		mem_new = static_cast<uint8_t *>(Memory::alloc_static(bytes, false));
	}
	ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);

	*reinterpret_cast<uint64_t *>(mem_new + REF_COUNT_OFFSET) = 1;
	*reinterpret_cast<USize *>(mem_new + CAPACITY_OFFSET) = p_capacity;
	*reinterpret_cast<Size *>(mem_new + SIZE_OFFSET) = 0;
	_ptr = reinterpret_cast<T *>(mem_new + DATA_OFFSET);
	return OK;
}

template <typename T>
Error CowData<T>::_realloc_exact(USize p_capacity) {
	uint8_t *mem_new = nullptr;
	size_t bytes;
	if (block_size(p_capacity, bytes)) {
		mem_new = static_cast<uint8_t *>(Memory::realloc_static(_get_block(), bytes, false));
	}
	ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);

	*reinterpret_cast<USize *>(mem_new + CAPACITY_OFFSET) = p_capacity;
	_ptr = reinterpret_cast<T *>(mem_new + DATA_OFFSET);
	return OK;
}

template <typename T>
Error CowData<T>::_copy_to_new_buffer(USize p_capacity, USize p_prefix, USize p_gap, USize p_suffix) {
	T *prev_ptr = _ptr;
	_ptr = nullptr;

	Error err = _alloc_exact(p_capacity);
	if (unlikely(err != OK)) {
		_ptr = prev_ptr;
		return err;
	}

	// Copy, never move: the old block stays intact for its other holders.
	if (prev_ptr != nullptr) {
		const USize prev_size = USize(*reinterpret_cast<Size *>(reinterpret_cast<uint8_t *>(prev_ptr) - DATA_OFFSET + SIZE_OFFSET));
		_copy_construct(_ptr, prev_ptr, p_prefix);
		_copy_construct(_ptr + p_prefix + p_gap, prev_ptr + prev_size - p_suffix, p_suffix);
	}
	*_get_size() = Size(p_prefix + p_gap + p_suffix);

	_unref_ptr(prev_ptr);
	return OK;
}

template <typename T>
Error CowData<T>::_copy_on_write() {
	if (_ptr == nullptr || !_is_shared()) {
		return OK;
	}
	return _copy_to_new_buffer(*_get_capacity(), USize(*_get_size()), 0, 0);
}

template <typename T>
void CowData<T>::_ref(const CowData &p_from) {
	if (_ptr == p_from._ptr) {
		return;
	}
	T *from_ptr = p_from._ptr;
	// Count the new reference before dropping the old block: p_from may live
	// inside the block this holder releases.
	bool counted = false;
	if (from_ptr != nullptr) {
		std::atomic_ref<uint64_t> rc = refcount_of(from_ptr);
		uint64_t count = rc.load(std::memory_order_acquire);
		// Never revive a block whose last holder is releasing it.
		while (count != 0) {
			if (rc.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
				counted = true;
				break;
			}
		}
	}
	_unref();
	if (counted) {
		_ptr = from_ptr;
	}
}

template <typename T>
void CowData<T>::_unref() {
	T *prev_ptr = _ptr;
	_ptr = nullptr;
	_unref_ptr(prev_ptr);
}

template <typename T>
template <bool p_initialize>
Error CowData<T>::resize(Size p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);

	const Size prev_size = size();
	if (p_size == prev_size) {
		return OK;
	}

	if (p_size > prev_size) {
		Error err = OK;
		if (_ptr == nullptr) {
			err = _alloc_exact(MAX<USize>(2, USize(p_size)));
		} else if (!_is_shared()) {
			const USize capacity = *_get_capacity();
			if (capacity < USize(p_size)) {
				err = _realloc_exact(MAX<USize>(USize(p_size), grow_capacity(capacity)));
			}
		} else {
			err = _copy_to_new_buffer(needed_capacity(*_get_capacity(), USize(p_size)), USize(prev_size), 0, 0);
		}
		if (err != OK) {
			return err;
		}
		_init_range<p_initialize>(_ptr, prev_size, p_size);
		*_get_size() = p_size;
		return OK;
	}

	// Shrinking.
	if (p_size == 0) {
		_unref();
		return OK;
	}
	const USize capacity = *_get_capacity();
	const bool shrink = USize(p_size) < capacity / 4;
	if (_is_shared()) {
		return _copy_to_new_buffer(shrink ? shrunk_capacity(USize(p_size)) : capacity, USize(p_size), 0, 0);
	}
	_destroy_range(_ptr, p_size, prev_size);
	if (shrink) {
		const USize new_capacity = shrunk_capacity(USize(p_size));
		if (new_capacity < capacity) {
			Error err = _realloc_exact(new_capacity);
			CRASH_COND(err);
		}
	}
	*_get_size() = p_size;
	return OK;
}

template <typename T>
template <bool p_exact>
Error CowData<T>::reserve(Size p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);

	const USize capacity = this->capacity();
	const USize new_capacity = p_exact ? USize(p_size) : needed_capacity(capacity, USize(p_size));
	if (new_capacity <= capacity) {
		if (_ptr != nullptr && p_size < size()) {
			WARN_VERBOSE("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
		return OK;
	}

	if (_ptr == nullptr) {
		return _alloc_exact(new_capacity);
	}
	if (!_is_shared()) {
		return _realloc_exact(new_capacity);
	}
	return _copy_to_new_buffer(new_capacity, USize(size()), 0, 0);
}

template <typename T>
Error CowData<T>::push_back(T &&p_val) {
	const Size prev_size = size();
	if (_ptr == nullptr) {
		Error err = _alloc_exact(2);
		if (err != OK) {
			return err;
		}
	} else if (!_is_shared()) {
		const USize capacity = *_get_capacity();
		if (capacity < USize(prev_size) + 1) {
			Error err = _realloc_exact(grow_capacity(capacity));
			if (err != OK) {
				return err;
			}
		}
	} else {
		Error err = _copy_to_new_buffer(needed_capacity(*_get_capacity(), USize(prev_size) + 1), USize(prev_size), 1, 0);
		if (err != OK) {
			return err;
		}
	}
	new (_ptr + prev_size) T(std::move(p_val));
	*_get_size() = prev_size + 1;
	return OK;
}

template <typename T>
Error CowData<T>::insert(Size p_pos, T &&p_val) {
	const Size prev_size = size();
	const Size new_size = prev_size + 1;
	ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);

	if (_ptr == nullptr) {
		Error err = _alloc_exact(2);
		if (err != OK) {
			return err;
		}
	} else if (!_is_shared()) {
		const USize capacity = *_get_capacity();
		if (capacity < USize(new_size)) {
			Error err = _realloc_exact(grow_capacity(capacity));
			if (err != OK) {
				return err;
			}
		}
		memmove((void *)(_ptr + p_pos + 1), (const void *)(_ptr + p_pos), size_t(prev_size - p_pos) * sizeof(T));
	} else {
		Error err = _copy_to_new_buffer(needed_capacity(*_get_capacity(), USize(new_size)), USize(p_pos), 1, USize(prev_size - p_pos));
		if (err != OK) {
			return err;
		}
	}
	new (_ptr + p_pos) T(std::move(p_val));
	*_get_size() = new_size;
	return OK;
}

template <typename T>
void CowData<T>::remove_at(Size p_index) {
	const Size prev_size = size();
	ERR_FAIL_INDEX(p_index, prev_size);

	if (prev_size == 1) {
		_unref();
		return;
	}

	const Size new_size = prev_size - 1;
	const USize capacity = *_get_capacity();
	const bool shrink = USize(new_size) < capacity / 4;
	if (_is_shared()) {
		Error err = _copy_to_new_buffer(shrink ? shrunk_capacity(USize(new_size)) : capacity, USize(p_index), 0, USize(new_size - p_index));
		CRASH_COND(err);
		return;
	}

	_ptr[p_index].~T();
	memmove((void *)(_ptr + p_index), (const void *)(_ptr + p_index + 1), size_t(new_size - p_index) * sizeof(T));
	if (shrink) {
		const USize new_capacity = shrunk_capacity(USize(new_size));
		if (new_capacity < capacity) {
			Error err = _realloc_exact(new_capacity);
			CRASH_COND(err);
		}
	}
	*_get_size() = new_size;
}

template <typename T>
CowData<T>::CowData(std::initializer_list<T> p_init) {
	if (p_init.size() == 0) {
		return;
	}
	CRASH_COND(_alloc_exact(p_init.size()));

	Size i = 0;
	for (const T &element : p_init) {
		new (&_ptr[i++]) T(element);
	}
	*_get_size() = Size(p_init.size());
}
