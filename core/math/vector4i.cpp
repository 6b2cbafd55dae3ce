#include "core/math/vector4i.h"

#include "core/math/vector4.h"
#include "core/string/ustring.h"

namespace {

int32_t clamp_component(int32_t p_value, int32_t p_min, int32_t p_max) {
	if (p_value < p_min) {
		return p_min;
	}
	return p_value > p_max ? p_max : p_value;
}

int32_t snap_component(int32_t p_value, int32_t p_step) {
	return Math::truncate_to_int32(Math::snapped((double)p_value, (double)p_step));
}

} // namespace

Vector4i::Vector4i(const Vector4 &p_vec4) :
		x(Math::truncate_to_int32(p_vec4.x)),
		y(Math::truncate_to_int32(p_vec4.y)),
		z(Math::truncate_to_int32(p_vec4.z)),
		w(Math::truncate_to_int32(p_vec4.w)) {}

Vector4i Vector4i::clamp(const Vector4i &p_min, const Vector4i &p_max) const {
	return Vector4i(clamp_component(x, p_min.x, p_max.x), clamp_component(y, p_min.y, p_max.y),
			clamp_component(z, p_min.z, p_max.z), clamp_component(w, p_min.w, p_max.w));
}

Vector4i Vector4i::clampi(int32_t p_min, int32_t p_max) const {
	return clamp(Vector4i(p_min, p_min, p_min, p_min), Vector4i(p_max, p_max, p_max, p_max));
}

Vector4i::Axis Vector4i::max_axis_index() const {
	int axis = 0;
	int32_t best = x;
	for (int i = 1; i < AXIS_COUNT; i++) {
		if ((*this)[i] > best) {
			best = (*this)[i];
			axis = i;
		}
	}
	return Axis(axis);
}

Vector4i::Axis Vector4i::min_axis_index() const {
	int axis = 0;
	int32_t best = x;
	for (int i = 1; i < AXIS_COUNT; i++) {
		if ((*this)[i] <= best) {
			best = (*this)[i];
			axis = i;
		}
	}
	return Axis(axis);
}

Vector4i Vector4i::snapped(const Vector4i &p_step) const {
	return Vector4i(snap_component(x, p_step.x), snap_component(y, p_step.y), snap_component(z, p_step.z), snap_component(w, p_step.w));
}

Vector4i Vector4i::snappedi(int32_t p_step) const {
	return snapped(Vector4i(p_step, p_step, p_step, p_step));
}

Vector4i::operator String() const {
	return "(" + int_to_string(x) + ", " + int_to_string(y) + ", " + int_to_string(z) + ", " + int_to_string(w) + ")";
}

Vector4i::operator Vector4() const {
	return Vector4((real_t)x, (real_t)y, (real_t)z, (real_t)w);
}
