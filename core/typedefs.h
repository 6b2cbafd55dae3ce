#pragma once

// Basic definitions every engine source includes: fixed-width integers, inlining
// and branch hints, small arithmetic helpers and the element traits the
// containers rely on.

#include "core/error/error_list.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#ifndef _ALWAYS_INLINE_
#define _ALWAYS_INLINE_ __attribute__((always_inline)) inline
#endif

#ifndef _FORCE_INLINE_
#ifdef DISABLE_FORCED_INLINE
#define _FORCE_INLINE_ inline
#else
#define _FORCE_INLINE_ _ALWAYS_INLINE_
#endif
#endif

#ifndef _NO_INLINE_
#define _NO_INLINE_ __attribute__((noinline))
#endif

#ifndef likely
#define likely(m_x) __builtin_expect(!!(m_x), 1)
#define unlikely(m_x) __builtin_expect(!!(m_x), 0)
#endif

#define _STR(m_x) #m_x
#define _MKSTR(m_x) _STR(m_x)

#ifndef ARRAY_SIZE
#define ARRAY_SIZE(m_array) (sizeof(m_array) / sizeof((m_array)[0]))
#endif

template <typename T>
constexpr const T &MIN(const T &p_a, const T &p_b) {
	return p_b < p_a ? p_b : p_a;
}

template <typename T>
constexpr const T &MAX(const T &p_a, const T &p_b) {
	return p_a < p_b ? p_b : p_a;
}

template <typename T>
constexpr const T &CLAMP(const T &p_value, const T &p_min, const T &p_max) {
	return p_value < p_min ? p_min : (p_max < p_value ? p_max : p_value);
}

template <typename T>
constexpr T ABS(T p_value) {
	return p_value < T(0) ? -p_value : p_value;
}

template <typename T>
constexpr T SIGN(const T &p_value) {
	return p_value > T(0) ? T(1) : (p_value < T(0) ? T(-1) : T(0));
}

template <typename T>
constexpr void SWAP(T &p_a, T &p_b) {
	T tmp = std::move(p_a);
	p_a = std::move(p_b);
	p_b = std::move(tmp);
}

// Smallest power of two at or above the value (0 for 0).
constexpr uint32_t next_power_of_2(uint32_t p_x) {
	if (p_x == 0) {
		return 0;
	}
	--p_x;
	p_x |= p_x >> 1;
	p_x |= p_x >> 2;
	p_x |= p_x >> 4;
	p_x |= p_x >> 8;
	p_x |= p_x >> 16;
	return ++p_x;
}

constexpr uint64_t next_power_of_2(uint64_t p_x) {
	if (p_x == 0) {
		return 0;
	}
	--p_x;
	p_x |= p_x >> 1;
	p_x |= p_x >> 2;
	p_x |= p_x >> 4;
	p_x |= p_x >> 8;
	p_x |= p_x >> 16;
	p_x |= p_x >> 32;
	return ++p_x;
}

// Largest power of two at or below the value (0 for 0).
constexpr uint32_t previous_power_of_2(uint32_t p_x) {
	p_x |= p_x >> 1;
	p_x |= p_x >> 2;
	p_x |= p_x >> 4;
	p_x |= p_x >> 8;
	p_x |= p_x >> 16;
	return p_x - (p_x >> 1);
}

constexpr bool is_power_of_2(uint64_t p_x) {
	return p_x != 0 && (p_x & (p_x - 1)) == 0;
}

// Number of bits needed to hold the value: 0 for 0, 1 for 1, 3 for 4 to 7.
constexpr uint32_t nearest_shift(uint32_t p_number) {
	for (int i = 30; i >= 0; i--) {
		if (p_number & (1u << i)) {
			return uint32_t(i) + 1;
		}
	}
	return 0;
}

constexpr uint32_t nearest_shift(uint64_t p_number) {
	for (int i = 62; i >= 0; i--) {
		if (p_number & (uint64_t(1) << i)) {
			return uint32_t(i) + 1;
		}
	}
	return 0;
}

constexpr uint16_t BSWAP16(uint16_t p_x) {
	return uint16_t((p_x >> 8) | (p_x << 8));
}

constexpr uint32_t BSWAP32(uint32_t p_x) {
	return __builtin_bswap32(p_x);
}

constexpr uint64_t BSWAP64(uint64_t p_x) {
	return __builtin_bswap64(p_x);
}

// The default ordering of sorted containers and of the sorter: the key type's
// less-than.
template <typename T>
struct Comparator {
	_ALWAYS_INLINE_ bool operator()(const T &p_a, const T &p_b) const { return (p_a < p_b); }
};

// True for element types whose default value is all-zero bytes. Containers fill
// new elements of such types with one memset instead of constructing them one by
// one. Value types whose default state is all zero (strings, names, variants,
// references, vectors of floats) specialise this to std::true_type beside their
// declaration.
template <typename T>
struct is_zero_constructible : std::is_trivially_default_constructible<T> {};

template <typename T>
struct is_zero_constructible<const T> : is_zero_constructible<T> {};

template <typename T>
struct is_zero_constructible<volatile T> : is_zero_constructible<T> {};

template <typename T>
struct is_zero_constructible<const volatile T> : is_zero_constructible<T> {};

template <typename T>
inline constexpr bool is_zero_constructible_v = is_zero_constructible<T>::value;
