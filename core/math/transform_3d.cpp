#include "core/math/transform_3d.h"

#include "core/string/ustring.h"

void Transform3D::affine_invert() {
	basis.invert();
	origin = basis.xform(-origin);
}

Transform3D Transform3D::affine_inverse() const {
	Transform3D ret = *this;
	ret.affine_invert();
	return ret;
}

void Transform3D::invert() {
	basis.transpose();
	origin = basis.xform(-origin);
}

Transform3D Transform3D::inverse() const {
	Transform3D ret = *this;
	ret.invert();
	return ret;
}

Transform3D Transform3D::orthonormalized() const {
	Transform3D ret = *this;
	ret.orthonormalize();
	return ret;
}

Plane Transform3D::xform(const Plane &p_plane) const {
	// Normals transform with the inverse transpose so that a scaled basis
	// keeps them perpendicular to the plane.
	Basis b = basis.inverse();
	b.transpose();
	Vector3 point = xform(p_plane.normal * p_plane.d);
	Vector3 normal = b.xform(p_plane.normal).normalized();
	return Plane(normal, normal.dot(point));
}

AABB Transform3D::xform(const AABB &p_aabb) const {
	// Each output axis range is the sum of the extremes of the basis terms.
	Vector3 min = p_aabb.position;
	Vector3 max = p_aabb.position + p_aabb.size;
	Vector3 tmin, tmax;
	for (int i = 0; i < 3; i++) {
		tmin[i] = tmax[i] = origin[i];
		for (int j = 0; j < 3; j++) {
			real_t e = basis[i][j] * min[j];
			real_t f = basis[i][j] * max[j];
			if (e < f) {
				tmin[i] += e;
				tmax[i] += f;
			} else {
				tmin[i] += f;
				tmax[i] += e;
			}
		}
	}
	return AABB(tmin, tmax - tmin);
}

Transform3D Transform3D::orthogonalized() const {
	Transform3D ret = *this;
	ret.orthogonalize();
	return ret;
}

void Transform3D::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated(p_axis, p_angle);
}

Transform3D Transform3D::rotated(const Vector3 &p_axis, real_t p_angle) const {
	// R * this, with the origin turned along.
	const Basis rotation(p_axis, p_angle);
	return Transform3D(rotation * basis, rotation.xform(origin));
}

void Transform3D::rotate_local(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated_local(p_axis, p_angle);
}

Transform3D Transform3D::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
	const Basis rotation(p_axis, p_angle);
	return Transform3D(basis * rotation, origin);
}

void Transform3D::scale(const Vector3 &p_scale) {
	basis.scale(p_scale);
	origin *= p_scale;
}

Transform3D Transform3D::scaled(const Vector3 &p_scale) const {
	return Transform3D(basis.scaled(p_scale), origin * p_scale);
}

Transform3D Transform3D::scaled_local(const Vector3 &p_scale) const {
	return Transform3D(basis.scaled_local(p_scale), origin);
}

void Transform3D::translate_local(const Vector3 &p_translation) {
	origin += basis.xform(p_translation);
}

Transform3D Transform3D::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) const {
	Transform3D t = *this;
	t.basis = Basis::looking_at(p_target - origin, p_up, p_use_model_front);
	return t;
}

void Transform3D::place_looking_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	basis = Basis::looking_at(p_target - p_eye, p_up, p_use_model_front);
	origin = p_eye;
}

Transform3D Transform3D::interpolate_with(const Transform3D &p_transform, real_t p_weight) const {
	const Vector3 src_scale = basis.get_scale();
	const Quaternion src_rot = basis.get_rotation_quaternion();
	const Vector3 dst_scale = p_transform.basis.get_scale();
	const Quaternion dst_rot = p_transform.basis.get_rotation_quaternion();

	Transform3D interp;
	interp.basis.set_quaternion_scale(src_rot.slerp(dst_rot, p_weight).normalized(), src_scale.lerp(dst_scale, p_weight));
	interp.origin = origin.lerp(p_transform.origin, p_weight);
	return interp;
}

void Transform3D::operator*=(const Transform3D &p_transform) {
	origin = xform(p_transform.origin);
	basis *= p_transform.basis;
}

Transform3D::operator String() const {
	return "[X: " + String(basis.get_column(0)) + ", Y: " + String(basis.get_column(1)) + ", Z: " + String(basis.get_column(2)) + ", O: " + String(origin) + "]";
}
