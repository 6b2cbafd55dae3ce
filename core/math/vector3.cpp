#include "core/math/vector3.h"

#include "core/error/error_macros.h"
#include "core/math/basis.h"
#include "core/math/vector3i.h"
#include "core/string/ustring.h"

void Vector3::normalize() {
	if (!is_finite()) {
		x = y = z = 0;
		return;
	}
	real_t l = x * x + y * y + z * z;
	if (l == 0) {
		// Also when the squares underflow.
		x = y = z = 0;
		return;
	}
	l = Math::sqrt(l);
	x /= l;
	y /= l;
	z /= l;
}

Vector3 Vector3::normalized() const {
	Vector3 v = *this;
	v.normalize();
	return v;
}

Vector3 Vector3::rotated(const Vector3 &p_axis, real_t p_angle) const {
	return Basis(p_axis, p_angle).xform(*this);
}

Vector3 Vector3::get_any_perpendicular() const {
	// Crossing with the axis of the smallest component keeps the result well
	// conditioned.
	ERR_FAIL_COND_V_MSG(is_zero_approx(), Vector3(0, 0, 0), "The Vector3 must not be zero.");
	if (Math::abs(x) <= Math::abs(y) && Math::abs(x) <= Math::abs(z)) {
		return cross(Vector3(1, 0, 0)).normalized();
	}
	return cross(Vector3(0, 1, 0)).normalized();
}

Vector2 Vector3::octahedron_encode() const {
	Vector3 n = *this;
	n /= Math::abs(n.x) + Math::abs(n.y) + Math::abs(n.z);
	Vector2 o;
	if (n.z >= 0.0f) {
		o.x = n.x;
		o.y = n.y;
	} else {
		o.x = (1.0f - Math::abs(n.y)) * (n.x >= 0.0f ? 1.0f : -1.0f);
		o.y = (1.0f - Math::abs(n.x)) * (n.y >= 0.0f ? 1.0f : -1.0f);
	}
	o.x = o.x * 0.5f + 0.5f;
	o.y = o.y * 0.5f + 0.5f;
	return o;
}

Vector3 Vector3::octahedron_decode(const Vector2 &p_oct) {
	Vector2 f(p_oct.x * 2.0f - 1.0f, p_oct.y * 2.0f - 1.0f);
	Vector3 n(f.x, f.y, 1.0f - Math::abs(f.x) - Math::abs(f.y));
	const real_t t = CLAMP(-n.z, 0.0f, 1.0f);
	n.x += n.x >= 0 ? -t : t;
	n.y += n.y >= 0 ? -t : t;
	return n.normalized();
}

Vector2 Vector3::octahedron_tangent_encode(float p_sign) const {
	Vector2 res = octahedron_encode();
	const real_t bias = 1.0f / 32767.0f;
	res.y = MAX(res.y, bias);
	res.y = res.y * 0.5f + 0.5f;
	res.y = p_sign >= 0.0f ? res.y : 1.0f - res.y;
	return res;
}

Vector3 Vector3::octahedron_tangent_decode(const Vector2 &p_oct, float *r_sign) {
	Vector2 oct_compressed = p_oct;
	oct_compressed.y = oct_compressed.y * 2.0f - 1.0f;
	if (r_sign != nullptr) {
		*r_sign = oct_compressed.y >= 0.0f ? 1.0f : -1.0f;
	}
	oct_compressed.y = Math::abs(oct_compressed.y);
	return octahedron_decode(oct_compressed);
}

Vector3 Vector3::limit_length(real_t p_len) const {
	const real_t l = length();
	Vector3 v = *this;
	if (l > 0 && p_len < l) {
		v.x = (v.x / l) * p_len;
		v.y = (v.y / l) * p_len;
		v.z = (v.z / l) * p_len;
	}
	return v;
}

Vector3 Vector3::move_toward(const Vector3 &p_to, real_t p_delta) const {
	const Vector3 v = p_to - *this;
	const real_t l = v.length();
	if (p_delta >= l || l < (real_t)CMP_EPSILON) {
		return p_to;
	}
	return Vector3((v.x / l) * p_delta + x, (v.y / l) * p_delta + y, (v.z / l) * p_delta + z);
}

Basis Vector3::outer(const Vector3 &p_with) const {
	Basis b;
	b.rows[0] = Vector3(x * p_with.x, x * p_with.y, x * p_with.z);
	b.rows[1] = Vector3(y * p_with.x, y * p_with.y, y * p_with.z);
	b.rows[2] = Vector3(z * p_with.x, z * p_with.y, z * p_with.z);
	return b;
}

Vector3 Vector3::snapped(const Vector3 &p_step) const {
	return Vector3(
		(real_t)Math::snapped((double)x, (double)p_step.x),
		(real_t)Math::snapped((double)y, (double)p_step.y),
		(real_t)Math::snapped((double)z, (double)p_step.z));
}

Vector3::operator String() const {
	return "(" + String::num_auto(x, true) + ", " + String::num_auto(y, true) + ", " + String::num_auto(z, true) + ")";
}

Vector3::operator Vector3i() const {
	return Vector3i(Math::truncate_to_int32(x), Math::truncate_to_int32(y), Math::truncate_to_int32(z));
}
