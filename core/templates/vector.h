#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/cowdata.h"
#include "core/templates/sort_array.h"
#include "core/templates/span.h"
#include "core/typedefs.h"

#include <initializer_list>
#include <utility>

// Indexed writes of a Vector: `v.write[i] = x`. It holds no data; being the
// Vector's first member, its own address is the Vector's.
template <typename T>
class VectorWriteProxy {
public:
	_FORCE_INLINE_ T &operator[](typename CowData<T>::Size p_index) {
		CRASH_BAD_INDEX(p_index, ((Vector<T> *)(this))->_cowdata.size());

		return ((Vector<T> *)(this))->_cowdata.ptrw()[p_index];
	}
};

// A shared growable array of any element type, copied on write. Copying a Vector
// costs one atomic increment; the first write through a shared copy duplicates
// the elements. The packed arrays of the Variant are Vectors of their element
// types.
template <typename T>
class Vector {
	friend class VectorWriteProxy<T>;

public:
	VectorWriteProxy<T> write;
	typedef typename CowData<T>::Size Size;

private:
	CowData<T> _cowdata;

public:
	// Appends a copy of the value; true when the append failed.
	bool push_back(T p_elem) { return _cowdata.push_back(std::move(p_elem)) != OK; }
	_FORCE_INLINE_ bool append(const T &p_elem) { return push_back(p_elem); }
	void append_array(Vector<T> p_other);

	void fill(T p_elem);

	// Removes the first element equal to the value; true when one was removed.
	bool erase(const T &p_val) {
		Size idx = find(p_val);
		if (idx >= 0) {
			remove_at(idx);
			return true;
		}
		return false;
	}

	void remove_at(Size p_index) { _cowdata.remove_at(p_index); }

	void reverse();

	_FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ Size size() const { return _cowdata.size(); }
	_FORCE_INLINE_ bool is_empty() const { return _cowdata.is_empty(); }
	_FORCE_INLINE_ void clear() { _cowdata.clear(); }

	_FORCE_INLINE_ const T &get(Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ T &get_m(Size p_index) { return _cowdata.get_m(p_index); }
	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ const T &operator[](Size p_index) const { return _cowdata.get(p_index); }

	// New plain elements are left unset by resize and zeroed by resize_initialized.
	Error resize(Size p_size) { return _cowdata.resize(p_size); }
	Error resize_initialized(Size p_size) { return _cowdata.resize_initialized(p_size); }
	Error reserve(Size p_size) { return _cowdata.reserve(p_size); }
	Error reserve_exact(Size p_size) { return _cowdata.reserve_exact(p_size); }

	// Inserts a copy of the value before p_pos.
	Error insert(Size p_pos, T p_val) { return _cowdata.insert(p_pos, std::move(p_val)); }

	// First index at or after p_from holding the value, -1 when none. A negative
	// p_from counts from the end.
	Size find(const T &p_val, Size p_from = 0) const;
	// Last index at or before p_from holding the value, -1 when none.
	Size rfind(const T &p_val, Size p_from = -1) const;
	Size count(const T &p_val) const;
	_FORCE_INLINE_ bool has(const T &p_val) const { return find(p_val) != -1; }

	void sort() { sort_custom<Comparator<T>>(); }

	template <typename C, bool Validate = false, typename... Args>
	void sort_custom(Args &&...args) {
		Size len = _cowdata.size();
		if (len == 0) {
			return;
		}
		T *data = ptrw();
		SortArray<T, C, Validate> sorter{ C(std::forward<Args>(args)...) };
		sorter.sort(data, len);
	}

	// On an ascending vector: the first index whose element is not less than the
	// value (p_before) or greater than it (!p_before).
	Size bsearch(const T &p_value, bool p_before) const { return bsearch_custom<Comparator<T>>(p_value, p_before); }

	template <typename C, typename Value, typename... Args>
	Size bsearch_custom(const Value &p_value, bool p_before, Args &&...args) const {
		C compare{ std::forward<Args>(args)... };
		Size lo = 0;
		Size hi = size();
		const T *data = ptr();
		if (p_before) {
			while (lo < hi) {
				const Size mid = (lo + hi) / 2;
				if (compare(data[mid], p_value)) {
					lo = mid + 1;
				} else {
					hi = mid;
				}
			}
		} else {
			while (lo < hi) {
				const Size mid = (lo + hi) / 2;
				if (compare(p_value, data[mid])) {
					hi = mid;
				} else {
					lo = mid + 1;
				}
			}
		}
		return lo;
	}

	// Elements from p_begin up to p_end (exclusive); negative bounds count from
	// the end.
	Vector<T> slice(Size p_begin, Size p_end = CowData<T>::MAX_INT) const;

	Vector<T> duplicate() const {
		Vector<T> copy = *this;
		copy._cowdata.ptrw();
		return copy;
	}

	_FORCE_INLINE_ Span<T> span() const { return Span<T>(ptr(), uint64_t(size())); }
	_FORCE_INLINE_ operator Span<T>() const { return span(); }

	bool operator==(const Vector<T> &p_arr) const {
		const Size s = size();
		if (s != p_arr.size()) {
			return false;
		}
		const T *a = ptr();
		const T *b = p_arr.ptr();
		if (a == b) {
			return true;
		}
		for (Size i = 0; i < s; i++) {
			if (!(a[i] == b[i])) {
				return false;
			}
		}
		return true;
	}
	bool operator!=(const Vector<T> &p_arr) const { return !(*this == p_arr); }

	_FORCE_INLINE_ Vector() {}
	_FORCE_INLINE_ Vector(std::initializer_list<T> p_init) :
			_cowdata(p_init) {}
	_FORCE_INLINE_ Vector(const Vector &p_from) :
			_cowdata(p_from._cowdata) {}
	_FORCE_INLINE_ Vector(Vector &&p_from) noexcept :
			_cowdata(std::move(p_from._cowdata)) {}

	_FORCE_INLINE_ Vector &operator=(const Vector &p_from) {
		_cowdata = p_from._cowdata;
		return *this;
	}
	_FORCE_INLINE_ Vector &operator=(Vector &&p_from) {
		_cowdata = std::move(p_from._cowdata);
		return *this;
	}

	_FORCE_INLINE_ ~Vector() {}

	// Iteration. The writable iterators make the block private first.
	struct Iterator {
		_FORCE_INLINE_ T &operator*() const { return *elem_ptr; }
		_FORCE_INLINE_ T *operator->() const { return elem_ptr; }
		_FORCE_INLINE_ Iterator &operator++() {
			elem_ptr++;
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			elem_ptr--;
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &b) const { return elem_ptr == b.elem_ptr; }
		_FORCE_INLINE_ bool operator!=(const Iterator &b) const { return elem_ptr != b.elem_ptr; }

		Iterator(T *p_ptr) { elem_ptr = p_ptr; }
		Iterator() {}

	private:
		T *elem_ptr = nullptr;
	};

	struct ConstIterator {
		_FORCE_INLINE_ const T &operator*() const { return *elem_ptr; }
		_FORCE_INLINE_ const T *operator->() const { return elem_ptr; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			elem_ptr++;
			return *this;
		}
		_FORCE_INLINE_ ConstIterator &operator--() {
			elem_ptr--;
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &b) const { return elem_ptr == b.elem_ptr; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &b) const { return elem_ptr != b.elem_ptr; }

		ConstIterator(const T *p_ptr) { elem_ptr = p_ptr; }
		ConstIterator() {}

	private:
		const T *elem_ptr = nullptr;
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(ptrw()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(ptrw() + size()); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(ptr()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(ptr() + size()); }
};

template <typename T>
void Vector<T>::append_array(Vector<T> p_other) {
	const Size ds = p_other.size();
	if (ds == 0) {
		return;
	}
	const Size bs = size();
	if (resize(bs + ds) != OK) {
		return; // The buffer has reported the failure; nothing changed.
	}
	T *dst = ptrw();
	const T *src = p_other.ptr();
	for (Size i = 0; i < ds; ++i) {
		dst[bs + i] = src[i];
	}
}

template <typename T>
void Vector<T>::fill(T p_elem) {
	T *p = ptrw();
	const Size s = size();
	for (Size i = 0; i < s; i++) {
		p[i] = p_elem;
	}
}

template <typename T>
void Vector<T>::reverse() {
	T *p = ptrw();
	const Size s = size();
	for (Size i = 0; i < s / 2; i++) {
		SWAP(p[i], p[s - i - 1]);
	}
}

template <typename T>
typename Vector<T>::Size Vector<T>::find(const T &p_val, Size p_from) const {
	const Size s = size();
	if (p_from < 0) {
		p_from += s;
	}
	if (p_from < 0 || p_from >= s) {
		return -1;
	}
	const T *p = ptr();
	for (Size i = p_from; i < s; i++) {
		if (p[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
typename Vector<T>::Size Vector<T>::rfind(const T &p_val, Size p_from) const {
	const Size s = size();
	if (p_from < 0) {
		p_from += s;
	}
	if (p_from < 0 || p_from >= s) {
		return -1;
	}
	const T *p = ptr();
	for (Size i = p_from; i >= 0; i--) {
		if (p[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
typename Vector<T>::Size Vector<T>::count(const T &p_val) const {
	const Size s = size();
	const T *p = ptr();
	Size amount = 0;
	for (Size i = 0; i < s; i++) {
		if (p[i] == p_val) {
			amount++;
		}
	}
	return amount;
}

template <typename T>
Vector<T> Vector<T>::slice(Size p_begin, Size p_end) const {
	Vector<T> result;

	const Size s = size();

	Size begin = CLAMP(p_begin, -s, s);
	if (begin < 0) {
		begin += s;
	}
	Size end = CLAMP(p_end, -s, s);
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V(begin > end, result);

	const Size result_size = end - begin;
	if (result_size == 0) {
		return result;
	}
	if (result._cowdata._alloc_exact(typename CowData<T>::USize(result_size)) != OK) {
		return result;
	}
	CowData<T>::_copy_construct(result._cowdata._ptr, ptr() + begin, typename CowData<T>::USize(result_size));
	*result._cowdata._get_size() = result_size;
	return result;
}

// Vectors of elements whose default value is all zero are themselves all zero
// when empty.
template <typename T>
struct is_zero_constructible<Vector<T>> : std::true_type {};
