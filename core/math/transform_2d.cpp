#include "core/math/transform_2d.h"

#include "core/string/ustring.h"

Transform2D::Transform2D(real_t p_rotation, const Vector2 &p_origin) {
	real_t cr = Math::cos(p_rotation);
	real_t sr = Math::sin(p_rotation);
	columns[0] = Vector2(cr, sr);
	columns[1] = Vector2(-sr, cr);
	columns[2] = p_origin;
}

Transform2D::Transform2D(real_t p_rotation, const Size2 &p_scale, real_t p_skew, const Vector2 &p_origin) {
	columns[0] = Vector2(Math::cos(p_rotation) * p_scale.x, Math::sin(p_rotation) * p_scale.x);
	columns[1] = Vector2(-Math::sin(p_rotation + p_skew) * p_scale.y, Math::cos(p_rotation + p_skew) * p_scale.y);
	columns[2] = p_origin;
}

namespace {

// acos with the argument clamped, so rounding just past +-1 gives 0 or pi instead of NaN.
real_t clamped_acos(real_t p_x) {
	if (p_x < -1) {
		return (real_t)Math::PI;
	}
	if (p_x > 1) {
		return 0;
	}
	return Math::acos(p_x);
}

// Shortest-way angle interpolation; diff and dist keep the sign fmod gives.
real_t lerp_angle(real_t p_from, real_t p_to, real_t p_weight) {
	const real_t tau = (real_t)Math::TAU;
	const real_t diff = Math::fmod(p_to - p_from, tau);
	const real_t dist = Math::fmod(2.0f * diff, tau) - diff;
	return dist * p_weight + p_from;
}

} // namespace

real_t Transform2D::get_skew() const {
	const real_t det = determinant();
	const real_t d = columns[0].normalized().dot(columns[1].normalized() * Math::sign(det));
	return clamped_acos(d) - (real_t)Math::PI * 0.5f;
}

bool Transform2D::is_conformal() const {
	if (Math::is_equal_approx(columns[0].x, columns[1].y) && Math::is_equal_approx(columns[0].y, -columns[1].x)) {
		return true;
	}
	return Math::is_equal_approx(columns[0].x, -columns[1].y) && Math::is_equal_approx(columns[0].y, columns[1].x);
}

void Transform2D::orthonormalize() {
	Vector2 x = columns[0];
	x.normalize();
	const real_t d = x.dot(columns[1]);
	Vector2 y(columns[1].x - x.x * d, columns[1].y - x.y * d);
	y.normalize();
	columns[0] = x;
	columns[1] = y;
}

void Transform2D::operator*=(const Transform2D &p_transform) {
	columns[2] = xform(p_transform.columns[2]);
	const Vector2 x = basis_xform(p_transform.columns[0]);
	const Vector2 y = basis_xform(p_transform.columns[1]);
	columns[0] = x;
	columns[1] = y;
}

void Transform2D::rotate(real_t p_angle) {
	*this = Transform2D(p_angle, Vector2()) * (*this);
}

Transform2D Transform2D::rotated(real_t p_angle) const {
	return Transform2D(p_angle, Vector2()) * (*this);
}

Transform2D Transform2D::rotated_local(real_t p_angle) const {
	return (*this) * Transform2D(p_angle, Vector2());
}

void Transform2D::scale(const Size2 &p_scale) {
	scale_basis(p_scale);
	columns[2] *= p_scale;
}

void Transform2D::scale_basis(const Size2 &p_scale) {
	columns[0].x *= p_scale.x;
	columns[0].y *= p_scale.y;
	columns[1].x *= p_scale.x;
	columns[1].y *= p_scale.y;
}

Transform2D Transform2D::scaled(const Size2 &p_scale) const {
	Transform2D t = *this;
	t.scale(p_scale);
	return t;
}

void Transform2D::set_rotation(real_t p_rotation) {
	const Size2 scale = get_scale();
	const real_t cr = Math::cos(p_rotation);
	const real_t sr = Math::sin(p_rotation);
	columns[0] = Vector2(cr, sr);
	columns[1] = Vector2(-sr, cr);
	columns[0].normalize();
	columns[1].normalize();
	columns[0] *= scale.x;
	columns[1] *= scale.y;
}

void Transform2D::set_scale(const Size2 &p_scale) {
	columns[0].normalize();
	columns[1].normalize();
	columns[0] *= p_scale.x;
	columns[1] *= p_scale.y;
}

void Transform2D::set_skew(real_t p_skew) {
	const real_t det = determinant();
	const Vector2 n = columns[0].rotated((real_t)Math::PI * 0.5f + p_skew).normalized();
	const real_t k = columns[1].length() * Math::sign(det);
	columns[1] = Vector2(k * n.x, k * n.y);
}

Transform2D Transform2D::interpolate_with(const Transform2D &p_transform, real_t p_weight) const {
	const Vector2 o1 = columns[2];
	const Vector2 o2 = p_transform.columns[2];
	const Vector2 origin(o1.x + (o2.x - o1.x) * p_weight, o1.y + (o2.y - o1.y) * p_weight);
	const Size2 s1 = get_scale();
	const Size2 s2 = p_transform.get_scale();
	const Size2 scale(s1.x + (s2.x - s1.x) * p_weight, s1.y + (s2.y - s1.y) * p_weight);
	const real_t rotation = lerp_angle(get_rotation(), p_transform.get_rotation(), p_weight);
	const real_t skew = lerp_angle(get_skew(), p_transform.get_skew(), p_weight);
	return Transform2D(rotation, scale, skew, origin);
}

Transform2D Transform2D::looking_at(const Vector2 &p_target) const {
	Transform2D result(get_rotation(), columns[2]);
	const Vector2 p = affine_inverse().xform(p_target);
	const Size2 s = get_scale();
	const real_t a = Math::atan2(p.y * s.y, p.x * s.x);
	result.set_rotation(result.get_rotation() + a);
	return result;
}

Size2 Transform2D::get_scale() const {
	real_t det = determinant();
	real_t det_sign = det > 0 ? 1.0f : (det < 0 ? -1.0f : 0.0f);
	return Size2(columns[0].length(), det_sign * columns[1].length());
}

void Transform2D::invert() {
	// Only correct for orthonormal transforms: the basis is transposed.
	real_t tmp = columns[0][1];
	columns[0][1] = columns[1][0];
	columns[1][0] = tmp;
	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::inverse() const {
	Transform2D inv = *this;
	inv.invert();
	return inv;
}

void Transform2D::affine_invert() {
	real_t det = determinant();
	real_t idet = 1.0f / det;

	real_t tmp = columns[0][0];
	columns[0][0] = columns[1][1];
	columns[1][1] = tmp;
	columns[0] = Vector2(columns[0].x * idet, columns[0].y * -idet);
	columns[1] = Vector2(columns[1].x * -idet, columns[1].y * idet);

	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::affine_inverse() const {
	Transform2D inv = *this;
	inv.affine_invert();
	return inv;
}

Transform2D Transform2D::orthonormalized() const {
	Transform2D t = *this;
	Vector2 x = t.columns[0];
	Vector2 y = t.columns[1];
	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();
	t.columns[0] = x;
	t.columns[1] = y;
	return t;
}

Transform2D Transform2D::operator*(const Transform2D &p_transform) const {
	Transform2D t;
	t.columns[2] = xform(p_transform.columns[2]);
	t.columns[0] = Vector2(tdotx(p_transform.columns[0]), tdoty(p_transform.columns[0]));
	t.columns[1] = Vector2(tdotx(p_transform.columns[1]), tdoty(p_transform.columns[1]));
	return t;
}

Transform2D::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", O: " + String(columns[2]) + "]";
}
