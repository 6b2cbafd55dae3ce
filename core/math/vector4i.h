#pragma once

#include "core/math/math_funcs.h"
#include "core/typedefs.h"

#include <cstdint>

class String;
struct Vector4;

// Four signed 32-bit integers. Arithmetic wraps on overflow.
struct Vector4i {
	static const int AXIS_COUNT = 4;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;
	int32_t w = 0;

	constexpr Vector4i() = default;
	constexpr Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
	// Truncates each component toward zero. Explicit so that copy-initialising from a
	// Vector4 keeps going through Vector4's own conversion without ambiguity.
	explicit Vector4i(const Vector4 &p_vec4);

	const int32_t &operator[](int p_axis) const {
		switch (p_axis) {
			case 0:
				return x;
			case 1:
				return y;
			case 2:
				return z;
			default:
				return w;
		}
	}
	int32_t &operator[](int p_axis) {
		switch (p_axis) {
			case 0:
				return x;
			case 1:
				return y;
			case 2:
				return z;
			default:
				return w;
		}
	}

	int64_t length_squared() const { return (int64_t)x * x + (int64_t)y * y + (int64_t)z * z + (int64_t)w * w; }
	double length() const { return Math::sqrt((double)length_squared()); }

	Vector4i abs() const { return Vector4i(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	Vector4i min(const Vector4i &p_o) const { return Vector4i(x < p_o.x ? x : p_o.x, y < p_o.y ? y : p_o.y, z < p_o.z ? z : p_o.z, w < p_o.w ? w : p_o.w); }
	// Lower bound first: when min is above max, values below min give min, all others max.
	Vector4i clamp(const Vector4i &p_min, const Vector4i &p_max) const;
	Vector4i clampi(int32_t p_min, int32_t p_max) const;
	// Ties go to the lowest axis.
	Axis max_axis_index() const;
	// Ties go to the highest axis.
	Axis min_axis_index() const;
	// Per component Math::snapped in double precision: halves go toward positive infinity.
	Vector4i snapped(const Vector4i &p_step) const;
	Vector4i snappedi(int32_t p_step) const;

	Vector4i max(const Vector4i &p_o) const { return Vector4i(x > p_o.x ? x : p_o.x, y > p_o.y ? y : p_o.y, z > p_o.z ? z : p_o.z, w > p_o.w ? w : p_o.w); }

	constexpr Vector4i operator+(const Vector4i &p_v) const {
		return Vector4i(Math::wrap_add(x, p_v.x), Math::wrap_add(y, p_v.y), Math::wrap_add(z, p_v.z), Math::wrap_add(w, p_v.w));
	}
	constexpr Vector4i operator-(const Vector4i &p_v) const {
		return Vector4i(Math::wrap_sub(x, p_v.x), Math::wrap_sub(y, p_v.y), Math::wrap_sub(z, p_v.z), Math::wrap_sub(w, p_v.w));
	}
	constexpr Vector4i operator*(const Vector4i &p_v) const {
		return Vector4i(Math::wrap_mul(x, p_v.x), Math::wrap_mul(y, p_v.y), Math::wrap_mul(z, p_v.z), Math::wrap_mul(w, p_v.w));
	}
	// Division and remainder: the caller rules out a zero divisor.
	constexpr Vector4i operator/(const Vector4i &p_v) const {
		return Vector4i(Math::wrap_div(x, p_v.x), Math::wrap_div(y, p_v.y), Math::wrap_div(z, p_v.z), Math::wrap_div(w, p_v.w));
	}
	constexpr Vector4i operator%(const Vector4i &p_v) const {
		return Vector4i(Math::wrap_mod(x, p_v.x), Math::wrap_mod(y, p_v.y), Math::wrap_mod(z, p_v.z), Math::wrap_mod(w, p_v.w));
	}
	constexpr Vector4i operator*(int32_t p_s) const { return *this * Vector4i(p_s, p_s, p_s, p_s); }
	constexpr Vector4i operator/(int32_t p_s) const { return *this / Vector4i(p_s, p_s, p_s, p_s); }
	constexpr Vector4i operator%(int32_t p_s) const { return *this % Vector4i(p_s, p_s, p_s, p_s); }
	constexpr Vector4i operator-() const { return Vector4i(Math::wrap_neg(x), Math::wrap_neg(y), Math::wrap_neg(z), Math::wrap_neg(w)); }
	Vector4i &operator+=(const Vector4i &p_v) { return *this = *this + p_v; }
	Vector4i &operator-=(const Vector4i &p_v) { return *this = *this - p_v; }
	Vector4i &operator*=(const Vector4i &p_v) { return *this = *this * p_v; }
	Vector4i &operator/=(const Vector4i &p_v) { return *this = *this / p_v; }
	Vector4i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	Vector4i &operator/=(int32_t p_s) { return *this = *this / p_s; }

	constexpr bool operator==(const Vector4i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	constexpr bool operator!=(const Vector4i &p_v) const { return !(*this == p_v); }
	constexpr bool operator<(const Vector4i &p_v) const {
		if (x != p_v.x) {
			return x < p_v.x;
		}
		if (y != p_v.y) {
			return y < p_v.y;
		}
		if (z != p_v.z) {
			return z < p_v.z;
		}
		return w < p_v.w;
	}
	constexpr bool operator>(const Vector4i &p_v) const { return p_v < *this; }
	constexpr bool operator<=(const Vector4i &p_v) const { return !(p_v < *this); }
	constexpr bool operator>=(const Vector4i &p_v) const { return !(*this < p_v); }

	// "(x, y, z, w)".
	operator String() const;
	// Each component converted to the nearest float.
	operator Vector4() const;
};

constexpr Vector4i operator*(int32_t p_scalar, const Vector4i &p_vec) {
	return p_vec * p_scalar;
}

// The default value is all-zero bits.
template <>
struct is_zero_constructible<Vector4i> : std::true_type {};
