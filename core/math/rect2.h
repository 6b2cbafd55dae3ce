#pragma once

#include "core/math/vector2.h"
#include "core/typedefs.h"

class String;
struct Rect2i;
struct Transform2D;

// An axis-aligned rectangle: position and size. A negative size is legal and
// nothing normalises it; abs() gives the same area with a non-negative size.
struct Rect2 {
	Point2 position;
	Size2 size;

	constexpr Rect2() = default;
	constexpr Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height) :
			position(p_x, p_y), size(p_width, p_height) {}
	constexpr Rect2(const Point2 &p_pos, const Size2 &p_size) :
			position(p_pos), size(p_size) {}

	const Vector2 &get_position() const { return position; }
	void set_position(const Vector2 &p_pos) { position = p_pos; }
	const Vector2 &get_size() const { return size; }
	void set_size(const Vector2 &p_size) { size = p_size; }
	Vector2 get_end() const { return position + size; }
	void set_end(const Vector2 &p_end) { size = p_end - position; }
	Vector2 get_center() const { return position + size * 0.5f; }
	real_t get_area() const { return size.x * size.y; }
	bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }

	// Strict overlap: rectangles that only touch do not intersect.
	bool intersects(const Rect2 &p_rect) const {
		if (position.x >= (p_rect.position.x + p_rect.size.x)) {
			return false;
		}
		if ((position.x + size.x) <= p_rect.position.x) {
			return false;
		}
		if (position.y >= (p_rect.position.y + p_rect.size.y)) {
			return false;
		}
		if ((position.y + size.y) <= p_rect.position.y) {
			return false;
		}
		return true;
	}
	bool encloses(const Rect2 &p_rect) const {
		return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
			((p_rect.position.x + p_rect.size.x) <= (position.x + size.x)) &&
			((p_rect.position.y + p_rect.size.y) <= (position.y + size.y));
	}
	// The end edges are outside the rectangle.
	bool has_point(const Point2 &p_point) const {
		if (p_point.x < position.x || p_point.y < position.y) {
			return false;
		}
		if (p_point.x >= (position.x + size.x) || p_point.y >= (position.y + size.y)) {
			return false;
		}
		return true;
	}

	// The overlap, or the empty rectangle when the two are apart.
	Rect2 intersection(const Rect2 &p_rect) const;
	Rect2 merge(const Rect2 &p_rect) const;
	Rect2 expand(const Vector2 &p_vector) const;
	Rect2 grow(real_t p_amount) const {
		return Rect2(position.x - p_amount, position.y - p_amount, size.x + p_amount * 2, size.y + p_amount * 2);
	}
	Rect2 grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const {
		return Rect2(position.x - p_left, position.y - p_top, size.x + p_left + p_right, size.y + p_top + p_bottom);
	}
	Rect2 abs() const { return Rect2(position + size.min(Vector2()), size.abs()); }

	bool intersects_segment(const Point2 &p_from, const Point2 &p_to, Point2 *r_pos = nullptr, Point2 *r_normal = nullptr) const;
	bool intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const;

	bool is_equal_approx(const Rect2 &p_rect) const { return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size); }
	bool is_finite() const { return position.is_finite() && size.is_finite(); }
	bool is_same(const Rect2 &p_rect) const { return position.is_same(p_rect.position) && size.is_same(p_rect.size); }

	constexpr bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	constexpr bool operator!=(const Rect2 &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	// "[P: (x, y), S: (w, h)]".
	operator String() const;
	// Position and size truncated toward zero.
	operator Rect2i() const;
};

// The default value is all-zero bits.
template <>
struct is_zero_constructible<Rect2> : std::true_type {};
