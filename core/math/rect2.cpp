#include "core/math/rect2.h"

#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

Rect2 Rect2::intersection(const Rect2 &p_rect) const {
	if (!intersects(p_rect)) {
		return Rect2();
	}
	Rect2 result;
	result.position = p_rect.position.max(position);
	Point2 p_rect_end = p_rect.position + p_rect.size;
	Point2 end = position + size;
	result.size = p_rect_end.min(end) - result.position;
	return result;
}

Rect2 Rect2::merge(const Rect2 &p_rect) const {
	Rect2 result;
	result.position = p_rect.position.min(position);
	result.size = (p_rect.position + p_rect.size).max(position + size);
	result.size = result.size - result.position;
	return result;
}

Rect2 Rect2::expand(const Vector2 &p_vector) const {
	Vector2 begin = position.min(p_vector);
	Vector2 end = (position + size).max(p_vector);
	return Rect2(begin, end - begin);
}

bool Rect2::intersects_segment(const Point2 &p_from, const Point2 &p_to, Point2 *r_pos, Point2 *r_normal) const {
	real_t min = 0, max = 1;
	int axis = 0;
	real_t sign = 0;

	for (int i = 0; i < 2; i++) {
		real_t seg_from = p_from[i];
		real_t seg_to = p_to[i];
		real_t box_begin = position[i];
		real_t box_end = box_begin + size[i];
		real_t cmin, cmax;
		real_t csign;

		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			real_t length = seg_to - seg_from;
			cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0;
			cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1;
			csign = -1.0;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			real_t length = seg_to - seg_from;
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1;
			csign = 1.0;
		}

		if (cmin > min) {
			min = cmin;
			axis = i;
			sign = csign;
		}
		if (cmax < max) {
			max = cmax;
		}
		if (max < min) {
			return false;
		}
	}

	if (r_normal) {
		Vector2 normal;
		normal[axis] = sign;
		*r_normal = normal;
	}
	if (r_pos) {
		*r_pos = p_from + (p_to - p_from) * min;
	}
	return true;
}

bool Rect2::intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const {
	// Separating axes: this rectangle's own axes first, then the transform's.
	const Vector2 xf_points[4] = {
		p_xform.xform(p_rect.position),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
		p_xform.xform(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
	};

	real_t low_limit;

	// Each axis test passes when at least one point lies strictly beyond the edge.
	if (xf_points[0].y > position.y || xf_points[1].y > position.y || xf_points[2].y > position.y || xf_points[3].y > position.y) {
		// Above the top edge: fine.
	} else {
		return false;
	}
	low_limit = position.y + size.y;
	if (xf_points[0].y < low_limit || xf_points[1].y < low_limit || xf_points[2].y < low_limit || xf_points[3].y < low_limit) {
		// Below the bottom edge: fine.
	} else {
		return false;
	}
	if (xf_points[0].x > position.x || xf_points[1].x > position.x || xf_points[2].x > position.x || xf_points[3].x > position.x) {
		// Right of the left edge: fine.
	} else {
		return false;
	}
	low_limit = position.x + size.x;
	if (xf_points[0].x < low_limit || xf_points[1].x < low_limit || xf_points[2].x < low_limit || xf_points[3].x < low_limit) {
		// Left of the right edge: fine.
	} else {
		return false;
	}

	const Vector2 corners[4] = {
		position,
		Vector2(position.x + size.x, position.y),
		Vector2(position.x, position.y + size.y),
		Vector2(position.x + size.x, position.y + size.y),
	};

	for (int axis = 0; axis < 2; axis++) {
		const Vector2 dir = p_xform.columns[axis];
		real_t mina = dir.dot(corners[0]);
		real_t maxa = mina;
		for (int i = 1; i < 4; i++) {
			real_t dp = dir.dot(corners[i]);
			maxa = MAX(dp, maxa);
			mina = MIN(dp, mina);
		}
		real_t minb = dir.dot(xf_points[0]);
		real_t maxb = minb;
		for (int i = 1; i < 4; i++) {
			real_t dp = dir.dot(xf_points[i]);
			maxb = MAX(dp, maxb);
			minb = MIN(dp, minb);
		}
		if (mina > maxb) {
			return false;
		}
		if (minb > maxa) {
			return false;
		}
	}

	return true;
}

Rect2::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}

Rect2::operator Rect2i() const {
	return Rect2i(Vector2i(position), Vector2i(size));
}
