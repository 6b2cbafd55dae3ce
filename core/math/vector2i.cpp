#include "core/math/vector2i.h"

#include "core/math/vector2.h"
#include "core/string/ustring.h"

Vector2i Vector2i::snapped(const Vector2i &p_step) const {
	return Vector2i(Math::truncate_to_int32(Math::snapped((double)x, (double)p_step.x)), Math::truncate_to_int32(Math::snapped((double)y, (double)p_step.y)));
}

Vector2i::operator String() const {
	return "(" + String::num_int64(x) + ", " + String::num_int64(y) + ")";
}

Vector2i::operator Vector2() const {
	return Vector2((real_t)x, (real_t)y);
}
