#pragma once

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/typedefs.h"

class String;

// A 3D affine transform: a point p maps to basis * p + origin.
struct Transform3D {
	Basis basis;
	Vector3 origin;

	constexpr Transform3D() = default;
	constexpr Transform3D(const Basis &p_basis, const Vector3 &p_origin = Vector3()) :
			basis(p_basis), origin(p_origin) {}
	constexpr Transform3D(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z, const Vector3 &p_origin) :
			basis(p_x, p_y, p_z), origin(p_origin) {}
	constexpr Transform3D(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz, real_t p_ox, real_t p_oy, real_t p_oz) :
			basis(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz), origin(p_ox, p_oy, p_oz) {}

	const Basis &get_basis() const { return basis; }
	void set_basis(const Basis &p_basis) { basis = p_basis; }
	const Vector3 &get_origin() const { return origin; }
	void set_origin(const Vector3 &p_origin) { origin = p_origin; }

	// Basis inverted by cofactors, origin moved along.
	void affine_invert();
	Transform3D affine_inverse() const;
	// Basis transposed: correct only for orthonormal bases.
	void invert();
	Transform3D inverse() const;
	void orthonormalize() { basis.orthonormalize(); }
	Transform3D orthonormalized() const;
	Transform3D translated(const Vector3 &p_offset) const { return Transform3D(basis, origin + p_offset); }

	Vector3 xform(const Vector3 &p_vector) const { return basis.xform(p_vector) + origin; }
	Vector3 xform_inv(const Vector3 &p_vector) const { return basis.xform_inv(p_vector - origin); }
	Plane xform(const Plane &p_plane) const;
	AABB xform(const AABB &p_aabb) const;

	// The result applies p_transform first.
	void operator*=(const Transform3D &p_transform);
	Transform3D operator*(const Transform3D &p_transform) const {
		Transform3D t = *this;
		t *= p_transform;
		return t;
	}

	bool is_equal_approx(const Transform3D &p_transform) const { return basis.is_equal_approx(p_transform.basis) && origin.is_equal_approx(p_transform.origin); }
	bool is_finite() const { return basis.is_finite() && origin.is_finite(); }
	bool is_same(const Transform3D &p_transform) const { return basis.is_same(p_transform.basis) && origin.is_same(p_transform.origin); }

	constexpr bool operator==(const Transform3D &p_transform) const { return basis == p_transform.basis && origin == p_transform.origin; }
	constexpr bool operator!=(const Transform3D &p_transform) const { return !(*this == p_transform); }

	// "[X: (..), Y: (..), Z: (..), O: (..)]".
	operator String() const;
};
