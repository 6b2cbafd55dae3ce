#pragma once

#include "core/math/vector3.h"
#include "core/typedefs.h"

class String;

// A plane as a normal and a distance: it holds the points p with normal . p = d,
// and a point is over it when normal . p - d > 0.
struct Plane {
	Vector3 normal;
	real_t d = 0;

	constexpr Plane() = default;
	constexpr Plane(real_t p_a, real_t p_b, real_t p_c, real_t p_d) :
			normal(p_a, p_b, p_c), d(p_d) {}
	constexpr Plane(const Vector3 &p_normal, real_t p_d = 0.0) :
			normal(p_normal), d(p_d) {}
	Plane(const Vector3 &p_normal, const Vector3 &p_point) :
			normal(p_normal), d(p_normal.dot(p_point)) {}
	Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3, ClockDirection p_dir = CLOCKWISE);

	void set_normal(const Vector3 &p_normal) { normal = p_normal; }
	const Vector3 &get_normal() const { return normal; }

	// A zero normal gives the all-zero plane.
	void normalize();
	Plane normalized() const;

	Vector3 get_center() const { return normal * d; }
	Vector3 get_any_perpendicular_normal() const;

	bool is_point_over(const Vector3 &p_point) const { return normal.dot(p_point) > d; }
	real_t distance_to(const Vector3 &p_point) const { return normal.dot(p_point) - d; }
	bool has_point(const Vector3 &p_point, real_t p_tolerance = (real_t)CMP_EPSILON) const {
		real_t dist = normal.dot(p_point) - d;
		return Math::abs(dist) <= p_tolerance;
	}
	Vector3 project(const Vector3 &p_point) const { return p_point - normal * distance_to(p_point); }

	// The point of the three planes, false when two of them are parallel.
	bool intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result = nullptr) const;
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection) const;
	bool intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *p_intersection) const;

	Plane operator-() const { return Plane(-normal, -d); }

	bool is_equal_approx(const Plane &p_plane) const { return normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d); }
	bool is_equal_approx_any_side(const Plane &p_plane) const;
	bool is_finite() const { return normal.is_finite() && Math::is_finite(d); }
	bool is_same(const Plane &p_plane) const { return normal.is_same(p_plane.normal) && Math::is_same(d, p_plane.d); }

	constexpr bool operator==(const Plane &p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
	constexpr bool operator!=(const Plane &p_plane) const { return normal != p_plane.normal || d != p_plane.d; }

	// "[N: (x, y, z), D: d]"; d without the trailing ".0".
	operator String() const;
};

// The default value is all-zero bits.
template <>
struct is_zero_constructible<Plane> : std::true_type {};
