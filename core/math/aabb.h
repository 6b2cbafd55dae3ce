#pragma once

#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/typedefs.h"

class String;

// An axis-aligned box: position and size, end = position + size. A negative
// size is not normalised by these operations.
struct AABB {
	Vector3 position;
	Vector3 size;

	constexpr AABB() = default;
	constexpr AABB(const Vector3 &p_pos, const Vector3 &p_size) :
			position(p_pos), size(p_size) {}

	real_t get_volume() const { return size.x * size.y * size.z; }
	bool has_volume() const { return size.x > 0.0f && size.y > 0.0f && size.z > 0.0f; }
	bool has_surface() const { return size.x > 0.0f || size.y > 0.0f || size.z > 0.0f; }

	const Vector3 &get_position() const { return position; }
	void set_position(const Vector3 &p_pos) { position = p_pos; }
	const Vector3 &get_size() const { return size; }
	void set_size(const Vector3 &p_size) { size = p_size; }
	Vector3 get_end() const { return position + size; }
	void set_end(const Vector3 &p_end) { size = p_end - position; }
	Vector3 get_center() const { return position + size * 0.5f; }

	// Strict overlap on every axis.
	bool intersects(const AABB &p_aabb) const;
	bool encloses(const AABB &p_aabb) const;
	bool has_point(const Vector3 &p_point) const;
	// True when one corner is over the plane and one is not.
	bool intersects_plane(const Plane &p_plane) const;

	// The smallest box containing both.
	AABB merge(const AABB &p_with) const;
	void merge_with(const AABB &p_aabb);
	// The overlap box, or the all-zero box when the two are apart.
	AABB intersection(const AABB &p_aabb) const;
	AABB expand(const Vector3 &p_vector) const;
	void expand_to(const Vector3 &p_vector);
	AABB grow(real_t p_by) const;
	void grow_by(real_t p_amount);
	AABB abs() const { return AABB(position + size.min(Vector3()), size.abs()); }

	Vector3 get_longest_axis() const;
	int get_longest_axis_index() const;
	real_t get_longest_axis_size() const;
	Vector3 get_shortest_axis() const;
	int get_shortest_axis_index() const;
	real_t get_shortest_axis_size() const;

	// The two end points of edge 0..11; any other index reports and leaves them unchanged.
	void get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const;
	Vector3 get_endpoint(int p_point) const;

	bool is_equal_approx(const AABB &p_aabb) const { return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size); }
	bool is_finite() const { return position.is_finite() && size.is_finite(); }
	bool is_same(const AABB &p_aabb) const { return position.is_same(p_aabb.position) && size.is_same(p_aabb.size); }

	constexpr bool operator==(const AABB &p_rval) const { return position == p_rval.position && size == p_rval.size; }
	constexpr bool operator!=(const AABB &p_rval) const { return position != p_rval.position || size != p_rval.size; }

	// "[P: (x, y, z), S: (x, y, z)]".
	operator String() const;
};

// The default value is all-zero bits.
template <>
struct is_zero_constructible<AABB> : std::true_type {};
