#pragma once

#include "core/math/math_funcs.h"
#include "core/math/vector3.h"
#include "core/typedefs.h"

class String;
struct Basis;

// A rotation as a unit quaternion (x, y, z, w); the default is the identity.
struct Quaternion {
	real_t x = 0;
	real_t y = 0;
	real_t z = 0;
	real_t w = 1;

	constexpr Quaternion() = default;
	constexpr Quaternion(real_t p_x, real_t p_y, real_t p_z, real_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
	// Rotation by p_angle radians about p_axis; the axis length is divided out,
	// and a zero axis gives (0, 0, 0, 0).
	Quaternion(const Vector3 &p_axis, real_t p_angle);
	// The rotation of a rotation matrix (Basis::get_quaternion).
	explicit Quaternion(const Basis &p_basis);

	const real_t &operator[](int p_idx) const {
		switch (p_idx) {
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
	real_t &operator[](int p_idx) {
		switch (p_idx) {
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

	real_t length_squared() const { return dot(*this); }
	real_t length() const { return Math::sqrt(length_squared()); }
	real_t dot(const Quaternion &p_q) const { return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w; }
	void normalize() { *this /= length(); }
	// Multiplied by 1 / length; no zero check.
	Quaternion normalized() const { return *this / length(); }
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, (real_t)UNIT_EPSILON); }
	// The conjugate (correct for unit quaternions).
	Quaternion inverse() const { return Quaternion(-x, -y, -z, w); }

	Vector3 get_axis() const;
	real_t get_angle() const;
	// The rotation angle between the two, the same for q and -q.
	real_t angle_to(const Quaternion &p_to) const;
	// The rotation whose rotation vector is (x, y, z); w is ignored.
	Quaternion exp() const;
	// The rotation vector as a pure quaternion (w = 0).
	Quaternion log() const;
	// Rotations about Y, then X, then Z (the YXZ Euler order).
	static Quaternion from_euler(const Vector3 &p_euler);
	// The Euler angles of the rotation in the given EulerOrder (YXZ by default);
	// the quaternion need not have unit length.
	Vector3 get_euler(int p_order = 2) const;
	Quaternion slerp(const Quaternion &p_to, real_t p_weight) const;
	// Spherical interpolation without the shortest-path correction.
	Quaternion slerpni(const Quaternion &p_to, real_t p_weight) const;
	Quaternion spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const;
	Quaternion spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight,
		real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;

	Vector3 xform(const Vector3 &p_v) const;
	Vector3 xform_inv(const Vector3 &p_v) const { return inverse().xform(p_v); }

	void operator*=(const Quaternion &p_q);
	Quaternion operator*(const Quaternion &p_q) const {
		Quaternion r = *this;
		r *= p_q;
		return r;
	}
	Quaternion operator+(const Quaternion &p_q) const { return Quaternion(x + p_q.x, y + p_q.y, z + p_q.z, w + p_q.w); }
	Quaternion operator-(const Quaternion &p_q) const { return Quaternion(x - p_q.x, y - p_q.y, z - p_q.z, w - p_q.w); }
	Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
	Quaternion operator*(real_t p_s) const { return Quaternion(x * p_s, y * p_s, z * p_s, w * p_s); }
	Quaternion operator/(real_t p_s) const { return *this * (1.0f / p_s); }
	void operator+=(const Quaternion &p_q) { *this = *this + p_q; }
	void operator-=(const Quaternion &p_q) { *this = *this - p_q; }
	void operator*=(real_t p_s) { *this = *this * p_s; }
	void operator/=(real_t p_s) { *this = *this / p_s; }

	bool is_equal_approx(const Quaternion &p_q) const {
		return Math::is_equal_approx(x, p_q.x) && Math::is_equal_approx(y, p_q.y) && Math::is_equal_approx(z, p_q.z) && Math::is_equal_approx(w, p_q.w);
	}
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w); }
	bool is_same(const Quaternion &p_q) const {
		return Math::is_same(x, p_q.x) && Math::is_same(y, p_q.y) && Math::is_same(z, p_q.z) && Math::is_same(w, p_q.w);
	}

	constexpr bool operator==(const Quaternion &p_q) const { return x == p_q.x && y == p_q.y && z == p_q.z && w == p_q.w; }
	constexpr bool operator!=(const Quaternion &p_q) const { return !(*this == p_q); }

	// "(x, y, z, w)", whole numbers without a trailing ".0".
	operator String() const;
};

inline Quaternion operator*(real_t p_real, const Quaternion &p_quaternion) {
	return p_quaternion * p_real;
}
