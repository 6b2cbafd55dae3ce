#pragma once

#include "core/math/vector4.h"
#include "core/typedefs.h"

class String;
struct Transform3D;

// A 4x4 matrix of four columns; element (column c, row r) is columns[c][r].
// Vectors are column vectors, so the translation lies in columns[3].
struct Projection {
	enum Planes {
		PLANE_NEAR,
		PLANE_FAR,
		PLANE_LEFT,
		PLANE_TOP,
		PLANE_RIGHT,
		PLANE_BOTTOM
	};

	Vector4 columns[4] = {
		Vector4(1, 0, 0, 0),
		Vector4(0, 1, 0, 0),
		Vector4(0, 0, 1, 0),
		Vector4(0, 0, 0, 1)
	};

	constexpr Projection() = default;
	constexpr Projection(const Vector4 &p_x, const Vector4 &p_y, const Vector4 &p_z, const Vector4 &p_w) :
			columns{ p_x, p_y, p_z, p_w } {}
	// Columns 0..2 are the basis axes with w = 0, column 3 the origin with w = 1.
	Projection(const Transform3D &p_transform);

	const Vector4 &operator[](int p_axis) const { return columns[p_axis]; }
	Vector4 &operator[](int p_axis) { return columns[p_axis]; }

	void set_identity();
	void set_zero();

	// Rejects right <= left, top <= bottom and far <= near with a report and
	// leaves the matrix unchanged.
	void set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far);
	void set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar);
	// Returns silently on a zero depth range, field of view or aspect.
	void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov = false);

	static Projection create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far);
	static Projection create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar);
	static Projection create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov = false);
	static real_t get_fovy(real_t p_fovx, real_t p_aspect);

	real_t determinant() const;
	// Gauss-Jordan with partial pivoting; a singular matrix reports and stays unchanged.
	void invert();
	Projection inverse() const;
	Projection flipped_y() const;

	real_t get_z_far() const;
	real_t get_z_near() const;
	real_t get_aspect() const;
	real_t get_fov() const;
	bool is_orthogonal() const;

	Vector4 xform(const Vector4 &p_vec4) const;
	Vector4 xform_inv(const Vector4 &p_vec4) const;

	// The plain matrix product: C = A x B with A the receiver. Each element is
	// summed from 0 in column order in single precision, without fused
	// multiply-add, so -0.0 products give +0.0.
	Projection operator*(const Projection &p_matrix) const;

	bool is_same(const Projection &p_cam) const;

	constexpr bool operator==(const Projection &p_cam) const {
		return columns[0] == p_cam.columns[0] && columns[1] == p_cam.columns[1] && columns[2] == p_cam.columns[2] && columns[3] == p_cam.columns[3];
	}
	constexpr bool operator!=(const Projection &p_cam) const { return !(*this == p_cam); }

	// The basis columns from x, y, z of columns 0..2, the origin from column 3.
	operator Transform3D() const;
	// "[X: (..), Y: (..), Z: (..), W: (..)]".
	operator String() const;
};
