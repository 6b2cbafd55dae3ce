#include "core/math/rect2i.h"

#include "core/math/rect2.h"
#include "core/string/ustring.h"

Rect2i Rect2i::intersection(const Rect2i &p_rect) const {
	if (!intersects(p_rect)) {
		return Rect2i();
	}
	Rect2i result;
	result.position = p_rect.position.max(position);
	Point2i p_rect_end = p_rect.position + p_rect.size;
	Point2i end = position + size;
	result.size = p_rect_end.min(end) - result.position;
	return result;
}

Rect2i Rect2i::merge(const Rect2i &p_rect) const {
	Rect2i result;
	result.position = p_rect.position.min(position);
	result.size = (p_rect.position + p_rect.size).max(position + size);
	result.size = result.size - result.position;
	return result;
}

Rect2i Rect2i::expand(const Vector2i &p_vector) const {
	Vector2i begin = position.min(p_vector);
	Vector2i end = (position + size).max(p_vector);
	return Rect2i(begin, end - begin);
}

Rect2i::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}

Rect2i::operator Rect2() const {
	return Rect2(Vector2(position), Vector2(size));
}
