#pragma once

#include "core/math/math_funcs.h"
#include "core/typedefs.h"

class String;
struct Vector4i;

// A four-component vector of single precision floats; also a projection column.
struct Vector4 {
	static const int AXIS_COUNT = 4;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	real_t x = 0;
	real_t y = 0;
	real_t z = 0;
	real_t w = 0;

	constexpr Vector4() = default;
	constexpr Vector4(real_t p_x, real_t p_y, real_t p_z, real_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}

	const real_t &operator[](int p_axis) const {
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
	real_t &operator[](int p_axis) {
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

	// Ties go to the lowest index.
	Vector4::Axis max_axis_index() const;
	// Ties go to the highest index.
	Vector4::Axis min_axis_index() const;

	real_t length_squared() const { return x * x + y * y + z * z + w * w; }
	real_t length() const { return Math::sqrt(length_squared()); }
	void normalize();
	Vector4 normalized() const;
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, (real_t)UNIT_EPSILON); }
	real_t dot(const Vector4 &p_o) const { return x * p_o.x + y * p_o.y + z * p_o.z + w * p_o.w; }
	real_t distance_squared_to(const Vector4 &p_to) const { return (p_to - *this).length_squared(); }
	real_t distance_to(const Vector4 &p_to) const { return (p_to - *this).length(); }
	Vector4 direction_to(const Vector4 &p_to) const { return (p_to - *this).normalized(); }

	Vector4 abs() const { return Vector4(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	Vector4 floor() const { return Vector4(Math::floor(x), Math::floor(y), Math::floor(z), Math::floor(w)); }
	Vector4 ceil() const { return Vector4(Math::ceil(x), Math::ceil(y), Math::ceil(z), Math::ceil(w)); }
	Vector4 round() const { return Vector4(Math::round(x), Math::round(y), Math::round(z), Math::round(w)); }
	Vector4 sign() const { return Vector4(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w)); }
	Vector4 inverse() const { return Vector4(1.0f / x, 1.0f / y, 1.0f / z, 1.0f / w); }
	Vector4 lerp(const Vector4 &p_to, real_t p_weight) const {
		return Vector4(Math::lerp(x, p_to.x, p_weight), Math::lerp(y, p_to.y, p_weight), Math::lerp(z, p_to.z, p_weight), Math::lerp(w, p_to.w, p_weight));
	}

	bool is_equal_approx(const Vector4 &p_o) const {
		return Math::is_equal_approx(x, p_o.x) && Math::is_equal_approx(y, p_o.y) && Math::is_equal_approx(z, p_o.z) && Math::is_equal_approx(w, p_o.w);
	}
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z) && Math::is_zero_approx(w); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w); }
	bool is_same(const Vector4 &p_o) const {
		return Math::is_same(x, p_o.x) && Math::is_same(y, p_o.y) && Math::is_same(z, p_o.z) && Math::is_same(w, p_o.w);
	}

	constexpr Vector4 operator+(const Vector4 &p_v) const { return Vector4(x + p_v.x, y + p_v.y, z + p_v.z, w + p_v.w); }
	constexpr Vector4 operator-(const Vector4 &p_v) const { return Vector4(x - p_v.x, y - p_v.y, z - p_v.z, w - p_v.w); }
	constexpr Vector4 operator*(const Vector4 &p_v) const { return Vector4(x * p_v.x, y * p_v.y, z * p_v.z, w * p_v.w); }
	constexpr Vector4 operator/(const Vector4 &p_v) const { return Vector4(x / p_v.x, y / p_v.y, z / p_v.z, w / p_v.w); }
	constexpr Vector4 operator*(real_t p_s) const { return Vector4(x * p_s, y * p_s, z * p_s, w * p_s); }
	constexpr Vector4 operator/(real_t p_s) const { return Vector4(x / p_s, y / p_s, z / p_s, w / p_s); }
	constexpr Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
	Vector4 &operator+=(const Vector4 &p_v) { return *this = *this + p_v; }
	Vector4 &operator-=(const Vector4 &p_v) { return *this = *this - p_v; }
	Vector4 &operator*=(const Vector4 &p_v) { return *this = *this * p_v; }
	Vector4 &operator/=(const Vector4 &p_v) { return *this = *this / p_v; }
	Vector4 &operator*=(real_t p_s) { return *this = *this * p_s; }
	Vector4 &operator/=(real_t p_s) { return *this = *this / p_s; }

	constexpr bool operator==(const Vector4 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	constexpr bool operator!=(const Vector4 &p_v) const { return !(*this == p_v); }
	// Ordered by x, then y, z, w.
	constexpr bool operator<(const Vector4 &p_v) const {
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
	constexpr bool operator>(const Vector4 &p_v) const { return p_v < *this; }
	constexpr bool operator<=(const Vector4 &p_v) const { return !(p_v < *this); }
	constexpr bool operator>=(const Vector4 &p_v) const { return !(*this < p_v); }

	// "(x, y, z, w)", whole numbers with a trailing ".0".
	operator String() const;
	// Components truncated toward zero.
	operator Vector4i() const;
};

constexpr Vector4 operator*(real_t p_scalar, const Vector4 &p_vec) {
	return p_vec * p_scalar;
}

// The default value is all-zero bits.
template <>
struct is_zero_constructible<Vector4> : std::true_type {};
