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

void Transform3D::operator*=(const Transform3D &p_transform) {
	origin = xform(p_transform.origin);
	basis *= p_transform.basis;
}

Transform3D::operator String() const {
	return "[X: " + String(basis.get_column(0)) + ", Y: " + String(basis.get_column(1)) + ", Z: " + String(basis.get_column(2)) + ", O: " + String(origin) + "]";
}
