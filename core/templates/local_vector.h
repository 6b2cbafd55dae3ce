#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstring>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <utility>

// A plain growable array: no sharing, no header, elements addressed directly.
// U is the count type. With force_trivial the element type is treated as plain
// (never constructed or destroyed); with tight every reservation is exact.
// Elements are moved between allocations as raw bytes.
template <typename T, typename U = uint32_t, bool force_trivial = false, bool tight = false>
class LocalVector {
	static constexpr bool constructs = !force_trivial && !std::is_trivially_default_constructible_v<T>;
	static constexpr bool destructs = !force_trivial && !std::is_trivially_destructible_v<T>;

	U count = 0;
	U capacity = 0;
	T *data = nullptr;

	void _init_range(U p_from, U p_to) {
		if constexpr (constructs) {
			if constexpr (is_zero_constructible_v<T>) {
				memset((void *)(data + p_from), 0, size_t(p_to - p_from) * sizeof(T));
			} else {
				for (U i = p_from; i < p_to; i++) {
					new (&data[i]) T;
				}
			}
		}
	}

	void _destroy_range(U p_from, U p_to) {
		if constexpr (destructs) {
			for (U i = p_from; i < p_to; i++) {
				data[i].~T();
			}
		}
	}

public:
	_FORCE_INLINE_ T *ptr() { return data; }
	_FORCE_INLINE_ const T *ptr() const { return data; }
	_FORCE_INLINE_ U size() const { return count; }
	_FORCE_INLINE_ U get_capacity() const { return capacity; }
	_FORCE_INLINE_ bool is_empty() const { return count == 0; }

	// Grows the capacity to at least p_size; never shrinks it.
	void reserve(U p_size) {
		if (capacity < p_size) {
			U new_capacity = p_size;
			if constexpr (!tight) {
				// Half again the capacity, at least 2, computed without wrapping
				// past the largest count.
				const uint64_t grown = MAX<uint64_t>(2, uint64_t(capacity) + ((uint64_t(capacity) + 1) >> 1));
				const uint64_t limit = uint64_t(std::numeric_limits<U>::max());
				new_capacity = U(MIN<uint64_t>(grown, limit));
				if (new_capacity < p_size) {
					new_capacity = p_size;
				}
			}
			T *new_data = nullptr;
			if (size_t(new_capacity) <= SIZE_MAX / sizeof(T)) {
				new_data = static_cast<T *>(Memory::realloc_static(data, size_t(new_capacity) * sizeof(T), false));
			}
			// Running out of memory here stops the process.
			capacity = new_capacity;
			data = new_data;
			CRASH_COND_MSG(!data, "Out of memory");
		} else if (p_size < count) {
			WARN_VERBOSE("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	void push_back(T p_elem) {
		if (unlikely(count == capacity)) {
			reserve(count + 1);
		}
		new (&data[count]) T(std::move(p_elem));
		count++;
	}

	void remove_at(U p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		for (U i = p_index; i < count; i++) {
			data[i] = std::move(data[i + 1]);
		}
		_destroy_range(count, count + 1);
	}

	// Removes by moving the last element into the hole: constant time, order lost.
	void remove_at_unordered(U p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		if (count > p_index) {
			data[p_index] = std::move(data[count]);
		}
		_destroy_range(count, count + 1);
	}

	// Removes the first element equal to the value; true when one was removed.
	bool erase(const T &p_val) {
		const int64_t idx = find(p_val);
		if (idx >= 0) {
			remove_at(U(idx));
			return true;
		}
		return false;
	}

	void reverse() {
		for (U i = 0; i < count / 2; i++) {
			SWAP(data[i], data[count - i - 1]);
		}
	}

	// Drops the elements; keeps the allocation.
	_FORCE_INLINE_ void clear() { resize(0); }

	// Drops the elements and the allocation.
	void reset() {
		clear();
		if (data) {
			Memory::free_static(data, false);
			data = nullptr;
			capacity = 0;
		}
	}

	// Shrinking destroys the dropped elements; growing zero-fills all-zero
	// defaults, constructs other defaults and leaves plain elements unset.
	void resize(U p_size) {
		if (p_size < count) {
			_destroy_range(p_size, count);
			count = p_size;
		} else if (p_size > count) {
			reserve(p_size);
			_init_range(count, p_size);
			count = p_size;
		}
	}

	// As resize, but new plain elements are zero-filled too.
	void resize_initialized(U p_size) {
		if (p_size > count) {
			const U prev = count;
			resize(p_size);
			if constexpr (!constructs) {
				memset((void *)(data + prev), 0, size_t(p_size - prev) * sizeof(T));
			}
		} else {
			resize(p_size);
		}
	}

	_FORCE_INLINE_ const T &operator[](U p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}
	_FORCE_INLINE_ T &operator[](U p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}

	// Inserts before p_pos; p_pos == count appends.
	void insert(U p_pos, T p_val) {
		ERR_FAIL_UNSIGNED_INDEX(p_pos, count + 1);
		if (p_pos == count) {
			push_back(std::move(p_val));
		} else {
			resize(count + 1);
			for (U i = count - 1; i > p_pos; i--) {
				data[i] = std::move(data[i - 1]);
			}
			data[p_pos] = std::move(p_val);
		}
	}

	// First index at or after p_from holding the value, -1 when none.
	int64_t find(const T &p_val, int64_t p_from = 0) const {
		if (p_from < 0) {
			p_from = 0;
		}
		for (int64_t i = p_from; i < int64_t(count); i++) {
			if (data[i] == p_val) {
				return i;
			}
		}
		return -1;
	}

	bool has(const T &p_val) const { return find(p_val) != -1; }

	template <typename C, bool Validate = false>
	void sort_custom() {
		if (count == 0) {
			return;
		}
		SortArray<T, C, Validate> sorter;
		sorter.sort(data, int64_t(count));
	}

	void sort() { sort_custom<Comparator<T>>(); }

	void append_array(const LocalVector &p_other) {
		const U ds = p_other.size();
		if (ds == 0) {
			return;
		}
		reserve(count + ds);
		for (U i = 0; i < ds; i++) {
			new (&data[count + i]) T(p_other.data[i]);
		}
		count += ds;
	}

	operator Vector<T>() const {
		Vector<T> ret;
		ret.resize(count);
		T *w = ret.ptrw();
		for (U i = 0; i < count; i++) {
			w[i] = data[i];
		}
		return ret;
	}

	// Iteration.
	_FORCE_INLINE_ T *begin() { return data; }
	_FORCE_INLINE_ T *end() { return data + count; }
	_FORCE_INLINE_ const T *begin() const { return data; }
	_FORCE_INLINE_ const T *end() const { return data + count; }

	LocalVector() {}
	LocalVector(std::initializer_list<T> p_init) {
		reserve(U(p_init.size()));
		for (const T &element : p_init) {
			push_back(element);
		}
	}
	LocalVector(const LocalVector &p_from) {
		reserve(p_from.size());
		for (U i = 0; i < p_from.count; i++) {
			new (&data[i]) T(p_from.data[i]);
		}
		count = p_from.count;
	}
	LocalVector(LocalVector &&p_from) noexcept {
		data = p_from.data;
		count = p_from.count;
		capacity = p_from.capacity;
		p_from.data = nullptr;
		p_from.count = 0;
		p_from.capacity = 0;
	}
	explicit LocalVector(const Vector<T> &p_from) {
		const U s = U(p_from.size());
		reserve(s);
		for (U i = 0; i < s; i++) {
			new (&data[i]) T(p_from[i]);
		}
		count = s;
	}

	LocalVector &operator=(const LocalVector &p_from) {
		if (this == &p_from) {
			return *this;
		}
		clear();
		reserve(p_from.size());
		for (U i = 0; i < p_from.count; i++) {
			new (&data[i]) T(p_from.data[i]);
		}
		count = p_from.count;
		return *this;
	}
	LocalVector &operator=(LocalVector &&p_from) {
		if (this == &p_from) {
			return *this;
		}
		reset();
		data = p_from.data;
		count = p_from.count;
		capacity = p_from.capacity;
		p_from.data = nullptr;
		p_from.count = 0;
		p_from.capacity = 0;
		return *this;
	}

	~LocalVector() { reset(); }
};

template <typename T, typename U = uint32_t, bool force_trivial = false>
using TightLocalVector = LocalVector<T, U, force_trivial, true>;
