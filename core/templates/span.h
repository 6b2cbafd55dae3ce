#pragma once

#include "core/error/error_macros.h"
#include "core/typedefs.h"

// A read-only view of contiguous elements: a pointer and a count. It owns
// nothing; the viewed storage must outlive it.
template <typename T>
class Span {
	const T *_ptr = nullptr;
	uint64_t _len = 0;

public:
	constexpr Span() = default;
	constexpr Span(const T *p_ptr, uint64_t p_len) :
			_ptr(p_ptr), _len(p_len) {}

	template <size_t N>
	constexpr Span(const T (&p_array)[N]) :
			_ptr(p_array), _len(N) {}

	_FORCE_INLINE_ constexpr uint64_t size() const { return _len; }
	_FORCE_INLINE_ constexpr bool is_empty() const { return _len == 0; }
	_FORCE_INLINE_ constexpr const T *ptr() const { return _ptr; }

	_FORCE_INLINE_ const T &operator[](uint64_t p_idx) const {
		CRASH_BAD_UNSIGNED_INDEX(p_idx, _len);
		return _ptr[p_idx];
	}

	_FORCE_INLINE_ constexpr const T *begin() const { return _ptr; }
	_FORCE_INLINE_ constexpr const T *end() const { return _ptr + _len; }

	// Index of the first element equal to the value at or after p_from, -1 when none.
	int64_t find(const T &p_val, uint64_t p_from = 0) const {
		for (uint64_t i = p_from; i < _len; i++) {
			if (_ptr[i] == p_val) {
				return int64_t(i);
			}
		}
		return -1;
	}
};
