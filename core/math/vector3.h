#pragma once

#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/typedefs.h"

class String;
struct Vector3i;
struct Basis;

// A 3D point or direction of three single precision floats.
struct Vector3 {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	real_t x = 0;
	real_t y = 0;
	real_t z = 0;

	constexpr Vector3() = default;
	constexpr Vector3(real_t p_x, real_t p_y, real_t p_z) :
			x(p_x), y(p_y), z(p_z) {}

	const real_t &operator[](int p_axis) const { return p_axis == 0 ? x : (p_axis == 1 ? y : z); }
	real_t &operator[](int p_axis) { return p_axis == 0 ? x : (p_axis == 1 ? y : z); }

	Vector3::Axis min_axis_index() const { return x < y ? (x < z ? Vector3::AXIS_X : Vector3::AXIS_Z) : (y < z ? Vector3::AXIS_Y : Vector3::AXIS_Z); }
	Vector3::Axis max_axis_index() const { return x < y ? (y < z ? Vector3::AXIS_Z : Vector3::AXIS_Y) : (x < z ? Vector3::AXIS_Z : Vector3::AXIS_X); }

	real_t length() const { return Math::sqrt(x * x + y * y + z * z); }
	real_t length_squared() const { return x * x + y * y + z * z; }

	// Non-finite or zero vectors (also when the squares underflow) become zero.
	void normalize();
	Vector3 normalized() const;
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, (real_t)UNIT_EPSILON); }

	real_t distance_to(const Vector3 &p_to) const { return (p_to - *this).length(); }
	real_t distance_squared_to(const Vector3 &p_to) const { return (p_to - *this).length_squared(); }
	Vector3 direction_to(const Vector3 &p_to) const { return (p_to - *this).normalized(); }
	real_t angle_to(const Vector3 &p_to) const { return Math::atan2(cross(p_to).length(), dot(p_to)); }

	constexpr real_t dot(const Vector3 &p_other) const { return x * p_other.x + y * p_other.y + z * p_other.z; }
	constexpr Vector3 cross(const Vector3 &p_other) const {
		return Vector3(
			(y * p_other.z) - (z * p_other.y),
			(z * p_other.x) - (x * p_other.z),
			(x * p_other.y) - (y * p_other.x));
	}

	Vector3 abs() const { return Vector3(Math::abs(x), Math::abs(y), Math::abs(z)); }
	Vector3 floor() const { return Vector3(Math::floor(x), Math::floor(y), Math::floor(z)); }
	Vector3 ceil() const { return Vector3(Math::ceil(x), Math::ceil(y), Math::ceil(z)); }
	Vector3 round() const { return Vector3(Math::round(x), Math::round(y), Math::round(z)); }
	Vector3 sign() const { return Vector3(Math::sign(x), Math::sign(y), Math::sign(z)); }
	Vector3 inverse() const { return Vector3(1.0f / x, 1.0f / y, 1.0f / z); }
	Vector3 min(const Vector3 &p_o) const { return Vector3(x < p_o.x ? x : p_o.x, y < p_o.y ? y : p_o.y, z < p_o.z ? z : p_o.z); }
	Vector3 max(const Vector3 &p_o) const { return Vector3(x > p_o.x ? x : p_o.x, y > p_o.y ? y : p_o.y, z > p_o.z ? z : p_o.z); }
	Vector3 clamp(const Vector3 &p_min, const Vector3 &p_max) const { return max(p_min).min(p_max); }
	Vector3 lerp(const Vector3 &p_to, real_t p_weight) const {
		return Vector3(Math::lerp(x, p_to.x, p_weight), Math::lerp(y, p_to.y, p_weight), Math::lerp(z, p_to.z, p_weight));
	}
	Vector3 rotated(const Vector3 &p_axis, real_t p_angle) const;
	void rotate(const Vector3 &p_axis, real_t p_angle) { *this = rotated(p_axis, p_angle); }
	Vector3 limit_length(real_t p_len = 1.0f) const;
	// Exactly p_to once within p_delta (or closer than 1e-5); a negative delta moves away.
	Vector3 move_toward(const Vector3 &p_to, real_t p_delta) const;
	// Rows (x * with, y * with, z * with).
	Basis outer(const Vector3 &p_with) const;
	// Snapping works in double precision and narrows the result; a step of 0 keeps the component.
	Vector3 snapped(const Vector3 &p_step) const;
	Vector3 snappedf(real_t p_step) const { return snapped(Vector3(p_step, p_step, p_step)); }

	// A unit vector perpendicular to this one; the zero vector reports and gives zero.
	Vector3 get_any_perpendicular() const;
	// Maps a unit vector onto the 0..1 square (octahedral encoding).
	Vector2 octahedron_encode() const;
	static Vector3 octahedron_decode(const Vector2 &p_oct);
	// The packed y stays above 0.5 for a non-negative sign and below it for a negative one.
	Vector2 octahedron_tangent_encode(float p_sign) const;
	static Vector3 octahedron_tangent_decode(const Vector2 &p_oct, float *r_sign);

	bool is_equal_approx(const Vector3 &p_o) const {
		return Math::is_equal_approx(x, p_o.x) && Math::is_equal_approx(y, p_o.y) && Math::is_equal_approx(z, p_o.z);
	}
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z); }
	bool is_same(const Vector3 &p_o) const { return Math::is_same(x, p_o.x) && Math::is_same(y, p_o.y) && Math::is_same(z, p_o.z); }

	constexpr Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
	constexpr Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
	constexpr Vector3 operator*(const Vector3 &p_v) const { return Vector3(x * p_v.x, y * p_v.y, z * p_v.z); }
	constexpr Vector3 operator/(const Vector3 &p_v) const { return Vector3(x / p_v.x, y / p_v.y, z / p_v.z); }
	constexpr Vector3 operator*(real_t p_s) const { return Vector3(x * p_s, y * p_s, z * p_s); }
	constexpr Vector3 operator/(real_t p_s) const { return Vector3(x / p_s, y / p_s, z / p_s); }
	constexpr Vector3 operator-() const { return Vector3(-x, -y, -z); }
	Vector3 &operator+=(const Vector3 &p_v) { return *this = *this + p_v; }
	Vector3 &operator-=(const Vector3 &p_v) { return *this = *this - p_v; }
	Vector3 &operator*=(const Vector3 &p_v) { return *this = *this * p_v; }
	Vector3 &operator/=(const Vector3 &p_v) { return *this = *this / p_v; }
	Vector3 &operator*=(real_t p_s) { return *this = *this * p_s; }
	Vector3 &operator/=(real_t p_s) { return *this = *this / p_s; }

	constexpr bool operator==(const Vector3 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	constexpr bool operator!=(const Vector3 &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
	// Ordered by x, then y, then z.
	constexpr bool operator<(const Vector3 &p_v) const {
		return x == p_v.x ? (y == p_v.y ? z < p_v.z : y < p_v.y) : x < p_v.x;
	}
	constexpr bool operator>(const Vector3 &p_v) const {
		return x == p_v.x ? (y == p_v.y ? z > p_v.z : y > p_v.y) : x > p_v.x;
	}
	constexpr bool operator<=(const Vector3 &p_v) const {
		return x == p_v.x ? (y == p_v.y ? z <= p_v.z : y < p_v.y) : x < p_v.x;
	}
	constexpr bool operator>=(const Vector3 &p_v) const {
		return x == p_v.x ? (y == p_v.y ? z >= p_v.z : y > p_v.y) : x > p_v.x;
	}

	// "(x, y, z)", whole numbers with a trailing ".0".
	operator String() const;
	// Components truncated toward zero.
	operator Vector3i() const;
};

constexpr Vector3 operator*(real_t p_scalar, const Vector3 &p_vec) {
	return p_vec * p_scalar;
}

// The default value is all-zero bits.
template <>
struct is_zero_constructible<Vector3> : std::true_type {};
