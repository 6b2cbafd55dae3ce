#include "core/math/vector4.h"

#include "core/math/vector4i.h"
#include "core/string/ustring.h"

Vector4::Axis Vector4::max_axis_index() const {
	uint32_t max_index = 0;
	real_t max_value = x;
	for (uint32_t i = 1; i < 4; i++) {
		if (operator[](i) > max_value) {
			max_index = i;
			max_value = operator[](i);
		}
	}
	return Vector4::Axis(max_index);
}

Vector4::Axis Vector4::min_axis_index() const {
	uint32_t min_index = 0;
	real_t min_value = x;
	for (uint32_t i = 1; i < 4; i++) {
		if (operator[](i) <= min_value) {
			min_index = i;
			min_value = operator[](i);
		}
	}
	return Vector4::Axis(min_index);
}

void Vector4::normalize() {
	if (!is_finite()) {
		x = y = z = w = 0;
		return;
	}
	real_t l = length_squared();
	if (l == 0) {
		// Also when the squares underflow.
		x = y = z = w = 0;
		return;
	}
	l = Math::sqrt(l);
	x /= l;
	y /= l;
	z /= l;
	w /= l;
}

Vector4 Vector4::normalized() const {
	Vector4 v = *this;
	v.normalize();
	return v;
}

Vector4::operator String() const {
	return "(" + String::num_auto(x, true) + ", " + String::num_auto(y, true) + ", " + String::num_auto(z, true) + ", " + String::num_auto(w, true) + ")";
}

Vector4::operator Vector4i() const {
	return Vector4i(Math::truncate_to_int32(x), Math::truncate_to_int32(y), Math::truncate_to_int32(z), Math::truncate_to_int32(w));
}
