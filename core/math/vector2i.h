#pragma once

#include "core/math/math_funcs.h"
#include "core/typedefs.h"

#include <cstdint>

class String;
struct Vector2;

// A 2D point or size of two signed 32-bit integers.
struct Vector2i {
	static const int AXIS_COUNT = 2;

	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	int32_t x = 0;
	int32_t y = 0;

	constexpr Vector2i() = default;
	constexpr Vector2i(int32_t p_x, int32_t p_y) :
			x(p_x), y(p_y) {}

	const int32_t &operator[](int p_axis) const { return p_axis == 0 ? x : y; }
	int32_t &operator[](int p_axis) { return p_axis == 0 ? x : y; }

	Vector2i::Axis min_axis_index() const { return x < y ? Vector2i::AXIS_X : Vector2i::AXIS_Y; }
	Vector2i::Axis max_axis_index() const { return x < y ? Vector2i::AXIS_Y : Vector2i::AXIS_X; }

	int64_t length_squared() const { return (int64_t)x * x + (int64_t)y * y; }
	double length() const { return Math::sqrt((double)length_squared()); }

	// The absolute value of -2147483648 stays -2147483648 (two's complement wrap).
	Vector2i abs() const { return Vector2i(Math::abs(x), Math::abs(y)); }
	Vector2i sign() const { return Vector2i(x > 0 ? 1 : (x < 0 ? -1 : 0), y > 0 ? 1 : (y < 0 ? -1 : 0)); }
	Vector2i min(const Vector2i &p_other) const { return Vector2i(x < p_other.x ? x : p_other.x, y < p_other.y ? y : p_other.y); }
	Vector2i max(const Vector2i &p_other) const { return Vector2i(x > p_other.x ? x : p_other.x, y > p_other.y ? y : p_other.y); }
	// Per component: the lower bound wins when the bounds cross.
	Vector2i clamp(const Vector2i &p_min, const Vector2i &p_max) const {
		return Vector2i(x < p_min.x ? p_min.x : (x > p_max.x ? p_max.x : x), y < p_min.y ? p_min.y : (y > p_max.y ? p_max.y : y));
	}
	Vector2i clampi(int32_t p_min, int32_t p_max) const { return clamp(Vector2i(p_min, p_min), Vector2i(p_max, p_max)); }
	// Snapped in double precision, then truncated toward zero; a step of 0 keeps the component.
	Vector2i snapped(const Vector2i &p_step) const;
	Vector2i snappedi(int32_t p_step) const { return snapped(Vector2i(p_step, p_step)); }

	constexpr Vector2i operator+(const Vector2i &p_v) const { return Vector2i(Math::wrap_add(x, p_v.x), Math::wrap_add(y, p_v.y)); }
	constexpr Vector2i operator-(const Vector2i &p_v) const { return Vector2i(Math::wrap_sub(x, p_v.x), Math::wrap_sub(y, p_v.y)); }
	constexpr Vector2i operator*(const Vector2i &p_v) const { return Vector2i(Math::wrap_mul(x, p_v.x), Math::wrap_mul(y, p_v.y)); }
	// Division and remainder: the caller rules out a zero divisor.
	constexpr Vector2i operator/(const Vector2i &p_v) const { return Vector2i(Math::wrap_div(x, p_v.x), Math::wrap_div(y, p_v.y)); }
	constexpr Vector2i operator%(const Vector2i &p_v) const { return Vector2i(Math::wrap_mod(x, p_v.x), Math::wrap_mod(y, p_v.y)); }
	constexpr Vector2i operator*(int32_t p_s) const { return Vector2i(Math::wrap_mul(x, p_s), Math::wrap_mul(y, p_s)); }
	constexpr Vector2i operator/(int32_t p_s) const { return Vector2i(Math::wrap_div(x, p_s), Math::wrap_div(y, p_s)); }
	constexpr Vector2i operator%(int32_t p_s) const { return Vector2i(Math::wrap_mod(x, p_s), Math::wrap_mod(y, p_s)); }
	constexpr Vector2i operator-() const { return Vector2i(Math::wrap_neg(x), Math::wrap_neg(y)); }
	Vector2i &operator+=(const Vector2i &p_v) { return *this = *this + p_v; }
	Vector2i &operator-=(const Vector2i &p_v) { return *this = *this - p_v; }
	Vector2i &operator*=(const Vector2i &p_v) { return *this = *this * p_v; }
	Vector2i &operator/=(const Vector2i &p_v) { return *this = *this / p_v; }
	Vector2i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	Vector2i &operator/=(int32_t p_s) { return *this = *this / p_s; }

	constexpr bool operator==(const Vector2i &p_v) const { return x == p_v.x && y == p_v.y; }
	constexpr bool operator!=(const Vector2i &p_v) const { return x != p_v.x || y != p_v.y; }
	constexpr bool operator<(const Vector2i &p_v) const { return x == p_v.x ? (y < p_v.y) : (x < p_v.x); }
	constexpr bool operator>(const Vector2i &p_v) const { return x == p_v.x ? (y > p_v.y) : (x > p_v.x); }
	constexpr bool operator<=(const Vector2i &p_v) const { return x == p_v.x ? (y <= p_v.y) : (x < p_v.x); }
	constexpr bool operator>=(const Vector2i &p_v) const { return x == p_v.x ? (y >= p_v.y) : (x > p_v.x); }

	// "(x, y)".
	operator String() const;
	// Each component converted to the nearest float.
	operator Vector2() const;
};

constexpr Vector2i operator*(int32_t p_scalar, const Vector2i &p_vec) {
	return p_vec * p_scalar;
}

typedef Vector2i Size2i;
typedef Vector2i Point2i;

// The default value is all-zero bits.
template <>
struct is_zero_constructible<Vector2i> : std::true_type {};
