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
	// Gram-Schmidt on the basis, keeping the axis lengths.
	void orthogonalize() { basis.orthogonalize(); }
	Transform3D orthogonalized() const;

	// Rotation about a unit axis in the parent's space (origin turns too).
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Transform3D rotated(const Vector3 &p_axis, real_t p_angle) const;
	// Rotation about a unit axis in the local space (origin kept).
	void rotate_local(const Vector3 &p_axis, real_t p_angle);
	Transform3D rotated_local(const Vector3 &p_axis, real_t p_angle) const;

	// Scaling in the parent's space (basis rows and origin times s).
	void scale(const Vector3 &p_scale);
	Transform3D scaled(const Vector3 &p_scale) const;
	// Scaling in the local space (basis columns times s, origin kept).
	void scale_basis(const Vector3 &p_scale) { basis.scale(p_scale); }
	Transform3D scaled_local(const Vector3 &p_scale) const;

	// Moves the origin along the transform's own axes.
	void translate_local(real_t p_tx, real_t p_ty, real_t p_tz) { translate_local(Vector3(p_tx, p_ty, p_tz)); }
	void translate_local(const Vector3 &p_translation);
	Transform3D translated(const Vector3 &p_offset) const { return Transform3D(basis, origin + p_offset); }
	Transform3D translated_local(const Vector3 &p_offset) const { return Transform3D(basis, origin + basis.xform(p_offset)); }

	// The basis turned so that -Z (or +Z with p_use_model_front) faces p_target.
	Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false) const;
	void set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false) {
		place_looking_at(p_eye, p_target, p_up, p_use_model_front);
	}
	void place_looking_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);

	// Scale, rotation (shorter arc) and origin blended separately.
	Transform3D interpolate_with(const Transform3D &p_transform, real_t p_weight) const;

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
