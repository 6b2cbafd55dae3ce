#include "core/math/vector2.h"

#include "core/math/vector2i.h"
#include "core/string/ustring.h"

void Vector2::normalize() {
	if (!is_finite()) {
		x = y = 0;
		return;
	}
	real_t l = x * x + y * y;
	if (l == 0) {
		// Also when the squares underflow.
		x = y = 0;
		return;
	}
	l = Math::sqrt(l);
	x /= l;
	y /= l;
}

Vector2 Vector2::normalized() const {
	Vector2 v = *this;
	v.normalize();
	return v;
}

Vector2 Vector2::rotated(real_t p_by) const {
	real_t sine = Math::sin(p_by);
	real_t cosi = Math::cos(p_by);
	return Vector2(x * cosi - y * sine, x * sine + y * cosi);
}

Vector2 Vector2::reflect(const Vector2 &p_normal) const {
	const real_t d = dot(p_normal);
	return Vector2((2.0f * p_normal.x) * d - x, d * (2.0f * p_normal.y) - y);
}

Vector2 Vector2::slide(const Vector2 &p_normal) const {
	const real_t d = dot(p_normal);
	return Vector2(x - d * p_normal.x, y - d * p_normal.y);
}

Vector2 Vector2::limit_length(real_t p_len) const {
	const real_t l = length();
	Vector2 v = *this;
	if (l > 0 && p_len < l) {
		v.x = (v.x / l) * p_len;
		v.y = (v.y / l) * p_len;
	}
	return v;
}

Vector2 Vector2::move_toward(const Vector2 &p_to, real_t p_delta) const {
	const Vector2 v = p_to - *this;
	const real_t l = v.length();
	if (p_delta >= l || l < (real_t)CMP_EPSILON) {
		return p_to;
	}
	return Vector2((v.x / l) * p_delta + x, (v.y / l) * p_delta + y);
}

Vector2::operator String() const {
	return "(" + String::num_auto(x, true) + ", " + String::num_auto(y, true) + ")";
}

Vector2::operator Vector2i() const {
	return Vector2i(Math::truncate_to_int32(x), Math::truncate_to_int32(y));
}
