#pragma once

#include "core/math/math_funcs.h"
#include "core/typedefs.h"

#include <cstdint>

class String;
struct Vector3;

// A 3D grid position of three signed 32-bit integers. Arithmetic wraps on overflow.
struct Vector3i {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;

	constexpr Vector3i() = default;
	constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) :
			x(p_x), y(p_y), z(p_z) {}

	const int32_t &operator[](int p_axis) const { return p_axis == 0 ? x : (p_axis == 1 ? y : z); }
	int32_t &operator[](int p_axis) { return p_axis == 0 ? x : (p_axis == 1 ? y : z); }

	Vector3i::Axis min_axis_index() const { return x < y ? (x < z ? Vector3i::AXIS_X : Vector3i::AXIS_Z) : (y < z ? Vector3i::AXIS_Y : Vector3i::AXIS_Z); }
	Vector3i::Axis max_axis_index() const { return x < y ? (y < z ? Vector3i::AXIS_Z : Vector3i::AXIS_Y) : (x < z ? Vector3i::AXIS_Z : Vector3i::AXIS_X); }

	int64_t length_squared() const { return (int64_t)x * x + (int64_t)y * y + (int64_t)z * z; }
	double length() const { return Math::sqrt((double)length_squared()); }

	Vector3i abs() const { return Vector3i(Math::abs(x), Math::abs(y), Math::abs(z)); }
	Vector3i sign() const { return Vector3i(x > 0 ? 1 : (x < 0 ? -1 : 0), y > 0 ? 1 : (y < 0 ? -1 : 0), z > 0 ? 1 : (z < 0 ? -1 : 0)); }
	Vector3i min(const Vector3i &p_o) const { return Vector3i(x < p_o.x ? x : p_o.x, y < p_o.y ? y : p_o.y, z < p_o.z ? z : p_o.z); }
	Vector3i max(const Vector3i &p_o) const { return Vector3i(x > p_o.x ? x : p_o.x, y > p_o.y ? y : p_o.y, z > p_o.z ? z : p_o.z); }
	Vector3i clamp(const Vector3i &p_min, const Vector3i &p_max) const { return max(p_min).min(p_max); }

	constexpr Vector3i operator+(const Vector3i &p_v) const { return Vector3i(Math::wrap_add(x, p_v.x), Math::wrap_add(y, p_v.y), Math::wrap_add(z, p_v.z)); }
	constexpr Vector3i operator-(const Vector3i &p_v) const { return Vector3i(Math::wrap_sub(x, p_v.x), Math::wrap_sub(y, p_v.y), Math::wrap_sub(z, p_v.z)); }
	constexpr Vector3i operator*(const Vector3i &p_v) const { return Vector3i(Math::wrap_mul(x, p_v.x), Math::wrap_mul(y, p_v.y), Math::wrap_mul(z, p_v.z)); }
	// Division and remainder: the caller rules out a zero divisor.
	constexpr Vector3i operator/(const Vector3i &p_v) const { return Vector3i(Math::wrap_div(x, p_v.x), Math::wrap_div(y, p_v.y), Math::wrap_div(z, p_v.z)); }
	constexpr Vector3i operator%(const Vector3i &p_v) const { return Vector3i(Math::wrap_mod(x, p_v.x), Math::wrap_mod(y, p_v.y), Math::wrap_mod(z, p_v.z)); }
	constexpr Vector3i operator*(int32_t p_s) const { return Vector3i(Math::wrap_mul(x, p_s), Math::wrap_mul(y, p_s), Math::wrap_mul(z, p_s)); }
	constexpr Vector3i operator/(int32_t p_s) const { return Vector3i(Math::wrap_div(x, p_s), Math::wrap_div(y, p_s), Math::wrap_div(z, p_s)); }
	constexpr Vector3i operator%(int32_t p_s) const { return Vector3i(Math::wrap_mod(x, p_s), Math::wrap_mod(y, p_s), Math::wrap_mod(z, p_s)); }
	constexpr Vector3i operator-() const { return Vector3i(Math::wrap_neg(x), Math::wrap_neg(y), Math::wrap_neg(z)); }
	Vector3i &operator+=(const Vector3i &p_v) { return *this = *this + p_v; }
	Vector3i &operator-=(const Vector3i &p_v) { return *this = *this - p_v; }
	Vector3i &operator*=(const Vector3i &p_v) { return *this = *this * p_v; }
	Vector3i &operator/=(const Vector3i &p_v) { return *this = *this / p_v; }
	Vector3i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	Vector3i &operator/=(int32_t p_s) { return *this = *this / p_s; }

	constexpr bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	constexpr bool operator!=(const Vector3i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
	constexpr bool operator<(const Vector3i &p_v) const { return x == p_v.x ? (y == p_v.y ? z < p_v.z : y < p_v.y) : x < p_v.x; }
	constexpr bool operator>(const Vector3i &p_v) const { return x == p_v.x ? (y == p_v.y ? z > p_v.z : y > p_v.y) : x > p_v.x; }
	constexpr bool operator<=(const Vector3i &p_v) const { return x == p_v.x ? (y == p_v.y ? z <= p_v.z : y < p_v.y) : x < p_v.x; }
	constexpr bool operator>=(const Vector3i &p_v) const { return x == p_v.x ? (y == p_v.y ? z >= p_v.z : y > p_v.y) : x > p_v.x; }

	// "(x, y, z)".
	operator String() const;
	// Each component converted to the nearest float.
	operator Vector3() const;
};

constexpr Vector3i operator*(int32_t p_scalar, const Vector3i &p_vec) {
	return p_vec * p_scalar;
}

// The default value is all-zero bits.
template <>
struct is_zero_constructible<Vector3i> : std::true_type {};
