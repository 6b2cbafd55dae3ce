#pragma once

#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/typedefs.h"

class String;

// A 2D affine transform: columns[0] is the x axis, columns[1] the y axis and
// columns[2] the origin; a point p maps to x * p.x + y * p.y + origin.
struct Transform2D {
	Vector2 columns[3] = { Vector2(1, 0), Vector2(0, 1), Vector2() };

	constexpr Transform2D() = default;
	constexpr Transform2D(real_t p_xx, real_t p_xy, real_t p_yx, real_t p_yy, real_t p_ox, real_t p_oy) :
			columns{ Vector2(p_xx, p_xy), Vector2(p_yx, p_yy), Vector2(p_ox, p_oy) } {}
	constexpr Transform2D(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin) :
			columns{ p_x, p_y, p_origin } {}
	// x axis (cos r, sin r), y axis (-sin r, cos r).
	Transform2D(real_t p_rotation, const Vector2 &p_origin);
	Transform2D(real_t p_rotation, const Size2 &p_scale, real_t p_skew, const Vector2 &p_origin);

	const Vector2 &operator[](int p_idx) const { return columns[p_idx]; }
	Vector2 &operator[](int p_idx) { return columns[p_idx]; }

	real_t tdotx(const Vector2 &p_v) const { return columns[0][0] * p_v.x + columns[1][0] * p_v.y; }
	real_t tdoty(const Vector2 &p_v) const { return columns[0][1] * p_v.x + columns[1][1] * p_v.y; }

	const Vector2 &get_origin() const { return columns[2]; }
	void set_origin(const Vector2 &p_origin) { columns[2] = p_origin; }

	real_t determinant() const { return columns[0].x * columns[1].y - columns[0].y * columns[1].x; }
	real_t get_rotation() const { return Math::atan2(columns[0].y, columns[0].x); }
	real_t get_skew() const;
	// (|x axis|, |y axis| * sign of the determinant).
	Size2 get_scale() const;

	void invert();
	Transform2D inverse() const;
	void affine_invert();
	// Inverse of a transform with rotation, scale and skew; no check for a zero determinant.
	Transform2D affine_inverse() const;
	Transform2D orthonormalized() const;
	void orthonormalize();
	Transform2D translated(const Vector2 &p_offset) const { return Transform2D(columns[0], columns[1], columns[2] + p_offset); }
	Transform2D translated_local(const Vector2 &p_offset) const { return Transform2D(columns[0], columns[1], columns[2] + basis_xform(p_offset)); }
	Transform2D untranslated() const { return Transform2D(columns[0], columns[1], Vector2()); }
	void translate_local(const Vector2 &p_offset) { columns[2] = columns[2] + basis_xform(p_offset); }
	void translate_local(real_t p_tx, real_t p_ty) { translate_local(Vector2(p_tx, p_ty)); }

	// Rotation about the parent's origin (the origin turns too).
	void rotate(real_t p_angle);
	Transform2D rotated(real_t p_angle) const;
	// Rotation of the basis in its own frame; the origin stays.
	Transform2D rotated_local(real_t p_angle) const;
	// Scales the x and y components of every column, the origin included.
	void scale(const Size2 &p_scale);
	void scale_basis(const Size2 &p_scale);
	Transform2D scaled(const Size2 &p_scale) const;
	Transform2D scaled_local(const Size2 &p_scale) const { return Transform2D(columns[0] * p_scale.x, columns[1] * p_scale.y, columns[2]); }

	// Keep the current scale (and, for set_skew, the y axis length).
	void set_rotation(real_t p_rotation);
	void set_scale(const Size2 &p_scale);
	void set_skew(real_t p_skew);

	// True for a rotation with uniform scale, mirrored or not.
	bool is_conformal() const;
	// Rotation and skew take the shorter way round; scale and origin are linear.
	Transform2D interpolate_with(const Transform2D &p_transform, real_t p_weight) const;
	// Keeps the origin, unit column lengths, x axis toward the target (without skew).
	Transform2D looking_at(const Vector2 &p_target) const;

	Vector2 basis_xform(const Vector2 &p_vec) const { return Vector2(tdotx(p_vec), tdoty(p_vec)); }
	Vector2 basis_xform_inv(const Vector2 &p_vec) const { return Vector2(columns[0].dot(p_vec), columns[1].dot(p_vec)); }
	Vector2 xform(const Vector2 &p_vec) const { return Vector2(tdotx(p_vec), tdoty(p_vec)) + columns[2]; }
	Vector2 xform_inv(const Vector2 &p_vec) const {
		Vector2 v = p_vec - columns[2];
		return Vector2(columns[0].dot(v), columns[1].dot(v));
	}

	// This after the other: the result maps a point through p_transform first.
	Transform2D operator*(const Transform2D &p_transform) const;
	void operator*=(const Transform2D &p_transform);
	Transform2D operator*(real_t p_val) const { return Transform2D(columns[0] * p_val, columns[1] * p_val, columns[2] * p_val); }

	bool is_equal_approx(const Transform2D &p_t) const {
		return columns[0].is_equal_approx(p_t.columns[0]) && columns[1].is_equal_approx(p_t.columns[1]) && columns[2].is_equal_approx(p_t.columns[2]);
	}
	bool is_finite() const { return columns[0].is_finite() && columns[1].is_finite() && columns[2].is_finite(); }
	bool is_same(const Transform2D &p_t) const {
		return columns[0].is_same(p_t.columns[0]) && columns[1].is_same(p_t.columns[1]) && columns[2].is_same(p_t.columns[2]);
	}

	constexpr bool operator==(const Transform2D &p_t) const {
		return columns[0] == p_t.columns[0] && columns[1] == p_t.columns[1] && columns[2] == p_t.columns[2];
	}
	constexpr bool operator!=(const Transform2D &p_t) const { return !(*this == p_t); }

	// "[X: (..), Y: (..), O: (..)]".
	operator String() const;
};
