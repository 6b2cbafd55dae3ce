#include "core/math/aabb.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

bool AABB::intersects(const AABB &p_aabb) const {
	for (int i = 0; i < 3; i++) {
		if (position[i] >= (p_aabb.position[i] + p_aabb.size[i])) {
			return false;
		}
		if ((position[i] + size[i]) <= p_aabb.position[i]) {
			return false;
		}
	}
	return true;
}

bool AABB::encloses(const AABB &p_aabb) const {
	Vector3 src_min = position;
	Vector3 src_max = position + size;
	Vector3 dst_min = p_aabb.position;
	Vector3 dst_max = p_aabb.position + p_aabb.size;
	return src_min.x <= dst_min.x && src_max.x >= dst_max.x &&
		src_min.y <= dst_min.y && src_max.y >= dst_max.y &&
		src_min.z <= dst_min.z && src_max.z >= dst_max.z;
}

bool AABB::has_point(const Vector3 &p_point) const {
	for (int i = 0; i < 3; i++) {
		if (p_point[i] < position[i] || p_point[i] > position[i] + size[i]) {
			return false;
		}
	}
	return true;
}

bool AABB::intersects_plane(const Plane &p_plane) const {
	Vector3 points[8] = {
		Vector3(position.x, position.y, position.z),
		Vector3(position.x, position.y, position.z + size.z),
		Vector3(position.x, position.y + size.y, position.z),
		Vector3(position.x, position.y + size.y, position.z + size.z),
		Vector3(position.x + size.x, position.y, position.z),
		Vector3(position.x + size.x, position.y, position.z + size.z),
		Vector3(position.x + size.x, position.y + size.y, position.z),
		Vector3(position.x + size.x, position.y + size.y, position.z + size.z),
	};

	bool over = false;
	bool under = false;
	for (int i = 0; i < 8; i++) {
		if (p_plane.distance_to(points[i]) > 0) {
			over = true;
		} else {
			under = true;
		}
	}
	return under && over;
}

AABB AABB::merge(const AABB &p_with) const {
	AABB aabb = *this;
	aabb.merge_with(p_with);
	return aabb;
}

void AABB::merge_with(const AABB &p_aabb) {
	Vector3 beg_1 = position;
	Vector3 beg_2 = p_aabb.position;
	Vector3 end_1 = size + beg_1;
	Vector3 end_2 = p_aabb.size + beg_2;

	Vector3 min;
	Vector3 max;
	for (int i = 0; i < 3; i++) {
		min[i] = (beg_1[i] < beg_2[i]) ? beg_1[i] : beg_2[i];
		max[i] = (end_1[i] > end_2[i]) ? end_1[i] : end_2[i];
	}
	position = min;
	size = max - min;
}

AABB AABB::intersection(const AABB &p_aabb) const {
	Vector3 src_min = position;
	Vector3 src_max = position + size;
	Vector3 dst_min = p_aabb.position;
	Vector3 dst_max = p_aabb.position + p_aabb.size;

	Vector3 min, max;
	for (int i = 0; i < 3; i++) {
		if (src_min[i] > dst_max[i] || src_max[i] < dst_min[i]) {
			return AABB();
		}
		min[i] = (src_min[i] > dst_min[i]) ? src_min[i] : dst_min[i];
		max[i] = (src_max[i] < dst_max[i]) ? src_max[i] : dst_max[i];
	}
	return AABB(min, max - min);
}

AABB AABB::expand(const Vector3 &p_vector) const {
	AABB aabb = *this;
	aabb.expand_to(p_vector);
	return aabb;
}

void AABB::expand_to(const Vector3 &p_vector) {
	Vector3 begin = position;
	Vector3 end = position + size;
	for (int i = 0; i < 3; i++) {
		if (p_vector[i] < begin[i]) {
			begin[i] = p_vector[i];
		}
		if (p_vector[i] > end[i]) {
			end[i] = p_vector[i];
		}
	}
	position = begin;
	size = end - begin;
}

AABB AABB::grow(real_t p_by) const {
	AABB aabb = *this;
	aabb.grow_by(p_by);
	return aabb;
}

void AABB::grow_by(real_t p_amount) {
	position.x -= p_amount;
	position.y -= p_amount;
	position.z -= p_amount;
	size.x += 2.0f * p_amount;
	size.y += 2.0f * p_amount;
	size.z += 2.0f * p_amount;
}

int AABB::get_longest_axis_index() const {
	int axis = 0;
	real_t max_size = size.x;
	if (size.y > max_size) {
		axis = 1;
		max_size = size.y;
	}
	if (size.z > max_size) {
		axis = 2;
	}
	return axis;
}

Vector3 AABB::get_longest_axis() const {
	Vector3 axis;
	axis[get_longest_axis_index()] = 1;
	return axis;
}

real_t AABB::get_longest_axis_size() const {
	return size[get_longest_axis_index()];
}

int AABB::get_shortest_axis_index() const {
	int axis = 0;
	real_t min_size = size.x;
	if (size.y < min_size) {
		axis = 1;
		min_size = size.y;
	}
	if (size.z < min_size) {
		axis = 2;
	}
	return axis;
}

Vector3 AABB::get_shortest_axis() const {
	Vector3 axis;
	axis[get_shortest_axis_index()] = 1;
	return axis;
}

real_t AABB::get_shortest_axis_size() const {
	return size[get_shortest_axis_index()];
}

void AABB::get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const {
	ERR_FAIL_INDEX(p_edge, 12);
	const real_t x0 = position.x, x1 = position.x + size.x;
	const real_t y0 = position.y, y1 = position.y + size.y;
	const real_t z0 = position.z, z1 = position.z + size.z;
	switch (p_edge) {
		case 0:
			r_from = Vector3(x1, y0, z0);
			r_to = Vector3(x0, y0, z0);
			break;
		case 1:
			r_from = Vector3(x1, y0, z1);
			r_to = Vector3(x1, y0, z0);
			break;
		case 2:
			r_from = Vector3(x0, y0, z1);
			r_to = Vector3(x1, y0, z1);
			break;
		case 3:
			r_from = Vector3(x0, y0, z0);
			r_to = Vector3(x0, y0, z1);
			break;
		case 4:
			r_from = Vector3(x0, y1, z0);
			r_to = Vector3(x1, y1, z0);
			break;
		case 5:
			r_from = Vector3(x1, y1, z0);
			r_to = Vector3(x1, y1, z1);
			break;
		case 6:
			r_from = Vector3(x1, y1, z1);
			r_to = Vector3(x0, y1, z1);
			break;
		case 7:
			r_from = Vector3(x0, y1, z1);
			r_to = Vector3(x0, y1, z0);
			break;
		case 8:
			r_from = Vector3(x0, y0, z1);
			r_to = Vector3(x0, y1, z1);
			break;
		case 9:
			r_from = Vector3(x0, y0, z0);
			r_to = Vector3(x0, y1, z0);
			break;
		case 10:
			r_from = Vector3(x1, y0, z0);
			r_to = Vector3(x1, y1, z0);
			break;
		case 11:
			r_from = Vector3(x1, y0, z1);
			r_to = Vector3(x1, y1, z1);
			break;
	}
}

Vector3 AABB::get_endpoint(int p_point) const {
	ERR_FAIL_INDEX_V(p_point, 8, Vector3());
	return Vector3(
		(p_point & 4) ? position.x + size.x : position.x,
		(p_point & 2) ? position.y + size.y : position.y,
		(p_point & 1) ? position.z + size.z : position.z);
}

AABB::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
