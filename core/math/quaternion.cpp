#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "core/string/ustring.h"

Quaternion::Quaternion(const Vector3 &p_axis, real_t p_angle) {
	real_t d = p_axis.length();
	if (d == 0) {
		x = 0;
		y = 0;
		z = 0;
		w = 0;
	} else {
		real_t sin_angle = Math::sin(p_angle * 0.5f);
		real_t cos_angle = Math::cos(p_angle * 0.5f);
		real_t s = sin_angle / d;
		x = p_axis.x * s;
		y = p_axis.y * s;
		z = p_axis.z * s;
		w = cos_angle;
	}
}

Quaternion::Quaternion(const Basis &p_basis) {
	*this = p_basis.get_quaternion();
}

namespace {

// acos with the argument clamped: pi below -1, 0 above 1, NaN stays NaN.
real_t clamped_acos(real_t p_x) {
	if (p_x < -1) {
		return (real_t)Math::PI;
	}
	if (p_x > 1) {
		return 0;
	}
	return Math::acos(p_x);
}

bool is_unit(real_t p_length_squared) {
	return Math::is_equal_approx(p_length_squared, 1.0f, (real_t)UNIT_EPSILON);
}

// The sign bit decides, so -0.0 counts as negative.
bool has_sign(real_t p_x) {
	return std::signbit(p_x);
}

// Catmull-Rom through p_pre, p_from, p_to, p_post at equal spacing.
real_t cubic_interpolate(real_t p_from, real_t p_to, real_t p_pre, real_t p_post, real_t p_weight) {
	return 0.5f *
		((p_from * 2.0f) +
			(-p_pre + p_to) * p_weight +
			(2.0f * p_pre - 5.0f * p_from + 4.0f * p_to - p_post) * (p_weight * p_weight) +
			(-p_pre + 3.0f * p_from - 3.0f * p_to + p_post) * (p_weight * p_weight * p_weight));
}

// Barry-Goldman evaluation for keys at arbitrary times; the start key is at time 0.
real_t cubic_interpolate_in_time(real_t p_from, real_t p_to, real_t p_pre, real_t p_post, real_t p_weight,
	real_t p_to_t, real_t p_pre_t, real_t p_post_t) {
	const real_t t = Math::lerp(0.0f, p_to_t, p_weight);
	const real_t a1 = Math::lerp(p_pre, p_from, p_pre_t == 0 ? 0.0f : (t - p_pre_t) / -p_pre_t);
	const real_t a2_k = p_to_t == 0 ? 0.5f : t / p_to_t;
	const real_t a2 = Math::lerp(p_from, p_to, a2_k);
	const real_t a3 = Math::lerp(p_to, p_post, p_post_t - p_to_t == 0 ? 1.0f : (t - p_to_t) / (p_post_t - p_to_t));
	const real_t b1 = Math::lerp(a1, a2, p_to_t - p_pre_t == 0 ? 0.0f : (t - p_pre_t) / (p_to_t - p_pre_t));
	const real_t b2 = Math::lerp(a2, a3, p_post_t == 0 ? 1.0f : t / p_post_t);
	return Math::lerp(b1, b2, a2_k);
}

Quaternion rotation_form(const Quaternion &p_q) {
	return Basis(p_q).get_rotation_quaternion();
}

} // namespace

Vector3 Quaternion::get_axis() const {
	if ((double)Math::abs(w) > 1.0 - CMP_EPSILON) {
		return Vector3(x, y, z);
	}
	real_t r = 1.0f / Math::sqrt(1 - w * w);
	return Vector3(x * r, y * r, z * r);
}

real_t Quaternion::get_angle() const {
	return 2 * clamped_acos(w);
}

real_t Quaternion::angle_to(const Quaternion &p_to) const {
	const real_t d = dot(p_to);
	return clamped_acos(d * d * 2 - 1);
}

Quaternion Quaternion::exp() const {
	const Vector3 v(x, y, z);
	const real_t theta = v.length();
	const Vector3 u = v.normalized();
	if ((double)theta < CMP_EPSILON || !is_unit(u.length_squared())) {
		return Quaternion(0, 0, 0, 1);
	}
	return Quaternion(u, theta);
}

Quaternion Quaternion::log() const {
	const Vector3 axis = get_axis();
	const real_t angle = get_angle();
	return Quaternion(axis.x * angle, axis.y * angle, axis.z * angle, 0);
}

Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
	const real_t half_a1 = p_euler.y * 0.5f;
	const real_t half_a2 = p_euler.x * 0.5f;
	const real_t half_a3 = p_euler.z * 0.5f;
	const real_t cos_a1 = Math::cos(half_a1);
	const real_t sin_a1 = Math::sin(half_a1);
	const real_t cos_a2 = Math::cos(half_a2);
	const real_t sin_a2 = Math::sin(half_a2);
	const real_t cos_a3 = Math::cos(half_a3);
	const real_t sin_a3 = Math::sin(half_a3);
	return Quaternion(
		sin_a1 * cos_a2 * sin_a3 + cos_a1 * sin_a2 * cos_a3,
		sin_a1 * cos_a2 * cos_a3 - cos_a1 * sin_a2 * sin_a3,
		-sin_a1 * sin_a2 * cos_a3 + cos_a1 * cos_a2 * sin_a3,
		sin_a1 * sin_a2 * sin_a3 + cos_a1 * cos_a2 * cos_a3);
}

Quaternion Quaternion::slerpni(const Quaternion &p_to, real_t p_weight) const {
	const real_t d = dot(p_to);
	if (Math::abs(d) > 0.9999f) {
		return *this;
	}
	const real_t theta = clamped_acos(d);
	const real_t sin_t = 1.0f / Math::sin(theta);
	const real_t new_factor = Math::sin(theta * p_weight) * sin_t;
	const real_t inv_factor = Math::sin((1.0f - p_weight) * theta) * sin_t;
	return Quaternion(
		inv_factor * x + new_factor * p_to.x,
		inv_factor * y + new_factor * p_to.y,
		inv_factor * z + new_factor * p_to.z,
		inv_factor * w + new_factor * p_to.w);
}

namespace {

// Aligns the four keys to their rotation forms and to the shortest paths from the start.
void align_cubic_keys(Quaternion &r_from, Quaternion &r_pre, Quaternion &r_to, Quaternion &r_post) {
	r_from = rotation_form(r_from);
	r_pre = rotation_form(r_pre);
	r_to = rotation_form(r_to);
	r_post = rotation_form(r_post);
	if (has_sign(r_from.dot(r_pre))) {
		r_pre = -r_pre;
	}
	const bool flip_to = has_sign(r_from.dot(r_to));
	if (flip_to) {
		r_to = -r_to;
		if (r_to.dot(r_post) <= 0) {
			r_post = -r_post;
		}
	} else if (has_sign(r_to.dot(r_post))) {
		r_post = -r_post;
	}
}

} // namespace

Quaternion Quaternion::spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const {
	Quaternion from_q = *this;
	Quaternion pre_q = p_pre_a;
	Quaternion to_q = p_b;
	Quaternion post_q = p_post_b;
	align_cubic_keys(from_q, pre_q, to_q, post_q);

	Quaternion ln_to = (from_q.inverse() * to_q).log();
	Quaternion ln_pre = (from_q.inverse() * pre_q).log();
	Quaternion ln_post = (from_q.inverse() * post_q).log();
	Quaternion ln(
		cubic_interpolate(0, ln_to.x, ln_pre.x, ln_post.x, p_weight),
		cubic_interpolate(0, ln_to.y, ln_pre.y, ln_post.y, p_weight),
		cubic_interpolate(0, ln_to.z, ln_pre.z, ln_post.z, p_weight),
		0);
	const Quaternion q1 = from_q * ln.exp();

	const Quaternion ln_from2 = (to_q.inverse() * from_q).log();
	ln_pre = (to_q.inverse() * pre_q).log();
	ln_post = (to_q.inverse() * post_q).log();
	ln = Quaternion(
		cubic_interpolate(ln_from2.x, 0, ln_pre.x, ln_post.x, p_weight),
		cubic_interpolate(ln_from2.y, 0, ln_pre.y, ln_post.y, p_weight),
		cubic_interpolate(ln_from2.z, 0, ln_pre.z, ln_post.z, p_weight),
		0);
	const Quaternion q2 = to_q * ln.exp();

	return q1.slerp(q2, p_weight);
}

Quaternion Quaternion::spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight,
	real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	Quaternion from_q = *this;
	Quaternion pre_q = p_pre_a;
	Quaternion to_q = p_b;
	Quaternion post_q = p_post_b;
	align_cubic_keys(from_q, pre_q, to_q, post_q);

	Quaternion ln_to = (from_q.inverse() * to_q).log();
	Quaternion ln_pre = (from_q.inverse() * pre_q).log();
	Quaternion ln_post = (from_q.inverse() * post_q).log();
	Quaternion ln(
		cubic_interpolate_in_time(0, ln_to.x, ln_pre.x, ln_post.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
		cubic_interpolate_in_time(0, ln_to.y, ln_pre.y, ln_post.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
		cubic_interpolate_in_time(0, ln_to.z, ln_pre.z, ln_post.z, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
		0);
	const Quaternion q1 = from_q * ln.exp();

	const Quaternion ln_from = (to_q.inverse() * from_q).log();
	ln_pre = (to_q.inverse() * pre_q).log();
	ln_post = (to_q.inverse() * post_q).log();
	ln = Quaternion(
		cubic_interpolate_in_time(ln_from.x, 0, ln_pre.x, ln_post.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
		cubic_interpolate_in_time(ln_from.y, 0, ln_pre.y, ln_post.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
		cubic_interpolate_in_time(ln_from.z, 0, ln_pre.z, ln_post.z, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
		0);
	const Quaternion q2 = to_q * ln.exp();

	return q1.slerp(q2, p_weight);
}

Quaternion Quaternion::slerp(const Quaternion &p_to, real_t p_weight) const {
	Quaternion to1;
	real_t omega, cosom, sinom, scale0, scale1;

	cosom = dot(p_to);

	// Along the shorter arc.
	if (cosom < 0.0f) {
		cosom = -cosom;
		to1 = -p_to;
	} else {
		to1 = p_to;
	}

	if ((1.0f - cosom) > (real_t)CMP_EPSILON) {
		omega = Math::acos(cosom);
		sinom = Math::sin(omega);
		scale0 = (real_t)(Math::sin((1.0 - (double)p_weight) * (double)omega) / (double)sinom);
		scale1 = Math::sin(p_weight * omega) / sinom;
	} else {
		// Nearly the same orientation: a linear blend avoids dividing by ~0.
		scale0 = 1.0f - p_weight;
		scale1 = p_weight;
	}
	return Quaternion(
		scale0 * x + scale1 * to1.x,
		scale0 * y + scale1 * to1.y,
		scale0 * z + scale1 * to1.z,
		scale0 * w + scale1 * to1.w);
}

Vector3 Quaternion::xform(const Vector3 &p_v) const {
	Vector3 u(x, y, z);
	Vector3 uv = u.cross(p_v);
	return p_v + ((uv * w) + u.cross(uv)) * 2.0f;
}

void Quaternion::operator*=(const Quaternion &p_q) {
	real_t xx = w * p_q.x + x * p_q.w + y * p_q.z - z * p_q.y;
	real_t yy = w * p_q.y + y * p_q.w + z * p_q.x - x * p_q.z;
	real_t zz = w * p_q.z + z * p_q.w + x * p_q.y - y * p_q.x;
	w = w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z;
	x = xx;
	y = yy;
	z = zz;
}

Quaternion::operator String() const {
	return "(" + String::num_auto(x, false) + ", " + String::num_auto(y, false) + ", " + String::num_auto(z, false) + ", " + String::num_auto(w, false) + ")";
}

Vector3 Quaternion::get_euler(int p_order) const {
	return Basis(*this).get_euler(p_order);
}
