#pragma once

#include "core/math/math_funcs.h"
#include "core/typedefs.h"

class String;
struct Vector2i;

// A 2D point, direction or size of two single precision floats.
struct Vector2 {
	static const int AXIS_COUNT = 2;

	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	real_t x = 0;
	real_t y = 0;

	constexpr Vector2() = default;
	constexpr Vector2(real_t p_x, real_t p_y) :
			x(p_x), y(p_y) {}

	const real_t &operator[](int p_axis) const { return p_axis == 0 ? x : y; }
	real_t &operator[](int p_axis) { return p_axis == 0 ? x : y; }

	Vector2::Axis min_axis_index() const { return x < y ? Vector2::AXIS_X : Vector2::AXIS_Y; }
	Vector2::Axis max_axis_index() const { return x < y ? Vector2::AXIS_Y : Vector2::AXIS_X; }

	real_t length() const { return Math::sqrt(x * x + y * y); }
	real_t length_squared() const { return x * x + y * y; }

	// Non-finite or zero vectors (also when the squares underflow) become zero.
	void normalize();
	Vector2 normalized() const;
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, (real_t)UNIT_EPSILON); }

	real_t distance_to(const Vector2 &p_to) const { return Math::sqrt((x - p_to.x) * (x - p_to.x) + (y - p_to.y) * (y - p_to.y)); }
	real_t distance_squared_to(const Vector2 &p_to) const { return (x - p_to.x) * (x - p_to.x) + (y - p_to.y) * (y - p_to.y); }
	real_t angle() const { return Math::atan2(y, x); }
	real_t angle_to(const Vector2 &p_to) const { return Math::atan2(cross(p_to), dot(p_to)); }
	real_t angle_to_point(const Vector2 &p_to) const { return (p_to - *this).angle(); }
	Vector2 direction_to(const Vector2 &p_to) const { return (p_to - *this).normalized(); }

	real_t dot(const Vector2 &p_other) const { return x * p_other.x + y * p_other.y; }
	real_t cross(const Vector2 &p_other) const { return x * p_other.y - y * p_other.x; }

	Vector2 abs() const { return Vector2(Math::abs(x), Math::abs(y)); }
	Vector2 floor() const { return Vector2(Math::floor(x), Math::floor(y)); }
	Vector2 ceil() const { return Vector2(Math::ceil(x), Math::ceil(y)); }
	Vector2 round() const { return Vector2(Math::round(x), Math::round(y)); }
	Vector2 sign() const { return Vector2(Math::sign(x), Math::sign(y)); }
	Vector2 min(const Vector2 &p_other) const { return Vector2(x < p_other.x ? x : p_other.x, y < p_other.y ? y : p_other.y); }
	Vector2 max(const Vector2 &p_other) const { return Vector2(x > p_other.x ? x : p_other.x, y > p_other.y ? y : p_other.y); }
	// Per component: the lower bound wins when the bounds cross, and NaN passes through.
	Vector2 clamp(const Vector2 &p_min, const Vector2 &p_max) const {
		return Vector2(p_min.x > x ? p_min.x : (p_max.x < x ? p_max.x : x), p_min.y > y ? p_min.y : (p_max.y < y ? p_max.y : y));
	}
	Vector2 clampf(real_t p_min, real_t p_max) const { return clamp(Vector2(p_min, p_min), Vector2(p_max, p_max)); }
	Vector2 rotated(real_t p_by) const;
	Vector2 orthogonal() const { return Vector2(y, -x); }
	Vector2 lerp(const Vector2 &p_to, real_t p_weight) const { return Vector2(Math::lerp(x, p_to.x, p_weight), Math::lerp(y, p_to.y, p_weight)); }
	Vector2 project(const Vector2 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }
	// The normal may have any length; the result scales with it.
	Vector2 reflect(const Vector2 &p_normal) const;
	Vector2 bounce(const Vector2 &p_normal) const { return -reflect(p_normal); }
	Vector2 slide(const Vector2 &p_normal) const;

	static Vector2 from_angle(real_t p_angle) { return Vector2(Math::cos(p_angle), Math::sin(p_angle)); }
	Vector2 limit_length(real_t p_len = 1.0f) const;
	// Exactly p_to once within p_delta (or closer than 1e-5); a negative delta moves away.
	Vector2 move_toward(const Vector2 &p_to, real_t p_delta) const;
	Vector2 posmod(real_t p_mod) const { return Vector2(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod)); }
	Vector2 posmodv(const Vector2 &p_modv) const { return Vector2(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y)); }
	// Snapping works in double precision and narrows the result.
	Vector2 snapped(const Vector2 &p_step) const {
		return Vector2((real_t)Math::snapped((double)x, (double)p_step.x), (real_t)Math::snapped((double)y, (double)p_step.y));
	}
	Vector2 snappedf(real_t p_step) const { return snapped(Vector2(p_step, p_step)); }

	bool is_equal_approx(const Vector2 &p_other) const { return Math::is_equal_approx(x, p_other.x) && Math::is_equal_approx(y, p_other.y); }
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y); }
	bool is_same(const Vector2 &p_other) const { return Math::is_same(x, p_other.x) && Math::is_same(y, p_other.y); }

	constexpr Vector2 operator+(const Vector2 &p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
	constexpr Vector2 operator-(const Vector2 &p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
	constexpr Vector2 operator*(const Vector2 &p_v) const { return Vector2(x * p_v.x, y * p_v.y); }
	constexpr Vector2 operator/(const Vector2 &p_v) const { return Vector2(x / p_v.x, y / p_v.y); }
	constexpr Vector2 operator*(real_t p_s) const { return Vector2(x * p_s, y * p_s); }
	constexpr Vector2 operator/(real_t p_s) const { return Vector2(x / p_s, y / p_s); }
	constexpr Vector2 operator-() const { return Vector2(-x, -y); }
	Vector2 &operator+=(const Vector2 &p_v) { return *this = *this + p_v; }
	Vector2 &operator-=(const Vector2 &p_v) { return *this = *this - p_v; }
	Vector2 &operator*=(const Vector2 &p_v) { return *this = *this * p_v; }
	Vector2 &operator/=(const Vector2 &p_v) { return *this = *this / p_v; }
	Vector2 &operator*=(real_t p_s) { return *this = *this * p_s; }
	Vector2 &operator/=(real_t p_s) { return *this = *this / p_s; }

	constexpr bool operator==(const Vector2 &p_v) const { return x == p_v.x && y == p_v.y; }
	constexpr bool operator!=(const Vector2 &p_v) const { return x != p_v.x || y != p_v.y; }
	// Ordered by x, then y.
	constexpr bool operator<(const Vector2 &p_v) const { return x == p_v.x ? (y < p_v.y) : (x < p_v.x); }
	constexpr bool operator>(const Vector2 &p_v) const { return x == p_v.x ? (y > p_v.y) : (x > p_v.x); }
	constexpr bool operator<=(const Vector2 &p_v) const { return x == p_v.x ? (y <= p_v.y) : (x < p_v.x); }
	constexpr bool operator>=(const Vector2 &p_v) const { return x == p_v.x ? (y >= p_v.y) : (x > p_v.x); }

	// "(x, y)", whole numbers with a trailing ".0".
	operator String() const;
	// Components truncated toward zero.
	operator Vector2i() const;
};

constexpr Vector2 operator*(real_t p_scalar, const Vector2 &p_vec) {
	return p_vec * p_scalar;
}

typedef Vector2 Size2;
typedef Vector2 Point2;

// The default value is all-zero bits.
template <>
struct is_zero_constructible<Vector2> : std::true_type {};
