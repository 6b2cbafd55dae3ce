#pragma once

#include "core/math/vector2i.h"
#include "core/typedefs.h"

class String;
struct Rect2;

// An axis-aligned rectangle of integer position and size (pixels, cells).
struct Rect2i {
	Point2i position;
	Size2i size;

	constexpr Rect2i() = default;
	constexpr Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height) :
			position(p_x, p_y), size(p_width, p_height) {}
	constexpr Rect2i(const Point2i &p_pos, const Size2i &p_size) :
			position(p_pos), size(p_size) {}

	const Point2i &get_position() const { return position; }
	void set_position(const Point2i &p_pos) { position = p_pos; }
	const Size2i &get_size() const { return size; }
	void set_size(const Size2i &p_size) { size = p_size; }
	Point2i get_end() const { return position + size; }
	void set_end(const Point2i &p_end) { size = p_end - position; }
	Point2i get_center() const { return position + size / 2; }
	int64_t get_area() const { return (int64_t)size.x * size.y; }
	bool has_area() const { return size.x > 0 && size.y > 0; }

	bool intersects(const Rect2i &p_rect) const {
		if (position.x >= (p_rect.position + p_rect.size).x) {
			return false;
		}
		if ((position + size).x <= p_rect.position.x) {
			return false;
		}
		if (position.y >= (p_rect.position + p_rect.size).y) {
			return false;
		}
		if ((position + size).y <= p_rect.position.y) {
			return false;
		}
		return true;
	}
	bool encloses(const Rect2i &p_rect) const {
		Point2i end = get_end();
		Point2i other_end = p_rect.get_end();
		return p_rect.position.x >= position.x && p_rect.position.y >= position.y && other_end.x <= end.x && other_end.y <= end.y;
	}
	bool has_point(const Point2i &p_point) const {
		Point2i end = get_end();
		return p_point.x >= position.x && p_point.y >= position.y && p_point.x < end.x && p_point.y < end.y;
	}

	Rect2i intersection(const Rect2i &p_rect) const;
	Rect2i merge(const Rect2i &p_rect) const;
	Rect2i expand(const Vector2i &p_vector) const;
	Rect2i grow(int32_t p_amount) const { return grow_individual(p_amount, p_amount, p_amount, p_amount); }
	Rect2i grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const {
		return Rect2i(position - Point2i(p_left, p_top), size + Size2i(Math::wrap_add(p_left, p_right), Math::wrap_add(p_top, p_bottom)));
	}
	// For each axis position + min(size, 0) and |size|, in wrapping 32-bit arithmetic.
	Rect2i abs() const { return Rect2i(position + size.min(Vector2i()), size.abs()); }

	constexpr bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	constexpr bool operator!=(const Rect2i &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	// "[P: (x, y), S: (w, h)]".
	operator String() const;
	// Position and size converted to float.
	operator Rect2() const;
};

// The default value is all-zero bits.
template <>
struct is_zero_constructible<Rect2i> : std::true_type {};
