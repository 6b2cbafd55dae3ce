#include "core/math/projection.h"

#include "core/error/error_macros.h"
#include "core/math/transform_3d.h"
#include "core/string/ustring.h"

#include <utility>

Projection::Projection(const Transform3D &p_transform) {
	const Basis &b = p_transform.basis;
	const Vector3 &o = p_transform.origin;
	columns[0] = Vector4(b.rows[0][0], b.rows[1][0], b.rows[2][0], 0);
	columns[1] = Vector4(b.rows[0][1], b.rows[1][1], b.rows[2][1], 0);
	columns[2] = Vector4(b.rows[0][2], b.rows[1][2], b.rows[2][2], 0);
	columns[3] = Vector4(o.x, o.y, o.z, 1);
}

void Projection::set_identity() {
	*this = Projection();
}

void Projection::set_zero() {
	for (int i = 0; i < 4; i++) {
		columns[i] = Vector4();
	}
}

void Projection::set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	ERR_FAIL_COND(p_right <= p_left);
	ERR_FAIL_COND(p_top <= p_bottom);
	ERR_FAIL_COND(p_far <= p_near);

	real_t twice_near = p_near * 2;
	set_zero();
	columns[0][0] = twice_near / (p_right - p_left);
	columns[1][1] = twice_near / (p_top - p_bottom);
	columns[2][0] = (p_right + p_left) / (p_right - p_left);
	columns[2][1] = (p_top + p_bottom) / (p_top - p_bottom);
	columns[2][2] = -(p_far + p_near) / (p_far - p_near);
	columns[2][3] = -1;
	columns[3][2] = (p_far * -2) * p_near / (p_far - p_near);
}

void Projection::set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	set_identity();
	columns[0][0] = (real_t)(2.0 / (double)(p_right - p_left));
	columns[3][0] = -((p_right + p_left) / (p_right - p_left));
	columns[1][1] = (real_t)(2.0 / (double)(p_top - p_bottom));
	columns[3][1] = -((p_top + p_bottom) / (p_top - p_bottom));
	columns[2][2] = (real_t)(-2.0 / (double)(p_zfar - p_znear));
	columns[3][2] = -((p_zfar + p_znear) / (p_zfar - p_znear));
	columns[3][3] = 1;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, (real_t)(1.0 / (double)p_aspect));
	}
	real_t radians = (real_t)((Math::PI / 180.0) * ((double)p_fovy_degrees / 2.0));
	real_t delta_z = p_z_far - p_z_near;
	real_t sine = Math::sin(radians);

	if ((delta_z == 0) || (sine == 0) || (p_aspect == 0)) {
		return;
	}
	real_t cotangent = Math::cos(radians) / sine;

	set_identity();
	columns[0][0] = cotangent / p_aspect;
	columns[1][1] = cotangent;
	columns[2][2] = -(p_z_far + p_z_near) / delta_z;
	columns[2][3] = -1;
	columns[3][2] = (p_z_near * -2) * p_z_far / delta_z;
	columns[3][3] = 0;
}

Projection Projection::create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	Projection proj;
	proj.set_frustum(p_left, p_right, p_bottom, p_top, p_near, p_far);
	return proj;
}

Projection Projection::create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	Projection proj;
	proj.set_orthogonal(p_left, p_right, p_bottom, p_top, p_znear, p_zfar);
	return proj;
}

Projection Projection::create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov);
	return proj;
}

real_t Projection::get_fovy(real_t p_fovx, real_t p_aspect) {
	return Math::rad_to_deg(Math::atan(p_aspect * Math::tan(Math::deg_to_rad(p_fovx) * 0.5f)) * 2.0f);
}

real_t Projection::determinant() const {
	// The 24 terms of the full expansion; each takes one element of every
	// column, with distinct rows, and carries the permutation's sign.
	static const int8_t perms[24][4] = {
		{ 3, 2, 1, 0 },
		{ 2, 3, 1, 0 },
		{ 3, 1, 2, 0 },
		{ 1, 3, 2, 0 },
		{ 2, 1, 3, 0 },
		{ 1, 2, 3, 0 },
		{ 3, 2, 0, 1 },
		{ 2, 3, 0, 1 },
		{ 3, 0, 2, 1 },
		{ 0, 3, 2, 1 },
		{ 2, 0, 3, 1 },
		{ 0, 2, 3, 1 },
		{ 3, 1, 0, 2 },
		{ 1, 3, 0, 2 },
		{ 3, 0, 1, 2 },
		{ 0, 3, 1, 2 },
		{ 1, 0, 3, 2 },
		{ 0, 1, 3, 2 },
		{ 2, 1, 0, 3 },
		{ 1, 2, 0, 3 },
		{ 2, 0, 1, 3 },
		{ 0, 2, 1, 3 },
		{ 1, 0, 2, 3 },
		{ 0, 1, 2, 3 },
	};
	real_t sum = 0;
	for (int t = 0; t < 24; t++) {
		const int8_t *p = perms[t];
		int inversions = 0;
		for (int i = 0; i < 4; i++) {
			for (int j = i + 1; j < 4; j++) {
				if (p[i] > p[j]) {
					inversions++;
				}
			}
		}
		real_t term = columns[0][p[0]] * columns[1][p[1]];
		term = term * columns[2][p[2]];
		term = term * columns[3][p[3]];
		if (t == 0) {
			sum = (inversions & 1) ? -term : term;
		} else if (inversions & 1) {
			sum = sum - term;
		} else {
			sum = sum + term;
		}
	}
	return sum;
}

void Projection::invert() {
	// Gauss-Jordan elimination with partial pivoting on [M | I]. Rows are
	// swapped by pointer; the matrix is only written once the inverse exists.
	real_t wtmp[4][8];
	real_t *r0 = wtmp[0];
	real_t *r1 = wtmp[1];
	real_t *r2 = wtmp[2];
	real_t *r3 = wtmp[3];
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			wtmp[i][j] = columns[j][i];
			wtmp[i][4 + j] = (i == j) ? 1 : 0;
		}
	}

	real_t m0, m1, m2, m3, s;

	// Column 0.
	if (Math::abs(r3[0]) > Math::abs(r2[0])) {
		std::swap(r3, r2);
	}
	if (Math::abs(r2[0]) > Math::abs(r1[0])) {
		std::swap(r2, r1);
	}
	if (Math::abs(r1[0]) > Math::abs(r0[0])) {
		std::swap(r1, r0);
	}
	ERR_FAIL_COND(0.0 == r0[0]);

	m1 = r1[0] / r0[0];
	m2 = r2[0] / r0[0];
	m3 = r3[0] / r0[0];
	for (int c = 1; c < 4; c++) {
		s = r0[c];
		r1[c] -= m1 * s;
		r2[c] -= m2 * s;
		r3[c] -= m3 * s;
	}
	for (int c = 4; c < 8; c++) {
		s = r0[c];
		if (s != 0.0f) {
			r1[c] -= m1 * s;
			r2[c] -= m2 * s;
			r3[c] -= m3 * s;
		}
	}

	// Column 1.
	if (Math::abs(r3[1]) > Math::abs(r2[1])) {
		std::swap(r3, r2);
	}
	if (Math::abs(r2[1]) > Math::abs(r1[1])) {
		std::swap(r2, r1);
	}
	ERR_FAIL_COND(0.0 == r1[1]);

	m2 = r2[1] / r1[1];
	m3 = r3[1] / r1[1];
	r2[2] -= m2 * r1[2];
	r3[2] -= m3 * r1[2];
	r2[3] -= m2 * r1[3];
	r3[3] -= m3 * r1[3];
	for (int c = 4; c < 8; c++) {
		s = r1[c];
		if (s != 0.0f) {
			r2[c] -= m2 * s;
			r3[c] -= m3 * s;
		}
	}

	// Column 2.
	if (Math::abs(r3[2]) > Math::abs(r2[2])) {
		std::swap(r3, r2);
	}
	ERR_FAIL_COND(0.0 == r2[2]);

	m3 = r3[2] / r2[2];
	for (int c = 3; c < 8; c++) {
		r3[c] -= m3 * r2[c];
	}

	// Column 3.
	ERR_FAIL_COND(0.0 == r3[3]);

	// Back substitution.
	s = (real_t)(1.0 / (double)r3[3]);
	for (int c = 4; c < 8; c++) {
		r3[c] *= s;
	}

	m2 = r2[3];
	s = (real_t)(1.0 / (double)r2[2]);
	for (int c = 4; c < 8; c++) {
		r2[c] = s * (r2[c] - r3[c] * m2);
	}
	m1 = r1[3];
	for (int c = 4; c < 8; c++) {
		r1[c] -= r3[c] * m1;
	}
	m0 = r0[3];
	for (int c = 4; c < 8; c++) {
		r0[c] -= r3[c] * m0;
	}

	m1 = r1[2];
	s = (real_t)(1.0 / (double)r1[1]);
	for (int c = 4; c < 8; c++) {
		r1[c] = s * (r1[c] - r2[c] * m1);
	}
	m0 = r0[2];
	for (int c = 4; c < 8; c++) {
		r0[c] -= r2[c] * m0;
	}

	m0 = r0[1];
	s = (real_t)(1.0 / (double)r0[0]);
	for (int c = 4; c < 8; c++) {
		r0[c] = s * (r0[c] - r1[c] * m0);
	}

	real_t *rows[4] = { r0, r1, r2, r3 };
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[j][i] = rows[i][4 + j];
		}
	}
}

Projection Projection::inverse() const {
	Projection cm = *this;
	cm.invert();
	return cm;
}

Projection Projection::flipped_y() const {
	Projection proj = *this;
	proj.columns[1] = -proj.columns[1];
	return proj;
}

real_t Projection::get_z_far() const {
	return (columns[3][3] - columns[3][2]) / (columns[2][3] - columns[2][2]);
}

real_t Projection::get_z_near() const {
	return (columns[3][3] + columns[3][2]) / (columns[2][3] + columns[2][2]);
}

real_t Projection::get_aspect() const {
	return columns[1][1] / columns[0][0];
}

real_t Projection::get_fov() const {
	const real_t to_degrees = (real_t)(180.0 / Math::PI);
	if (columns[2][0] == 0) {
		return (2 * Math::atan2(1.0f, columns[0][0])) * to_degrees;
	}
	// An asymmetric frustum: the two half angles differ.
	return (Math::atan2(columns[2][0] + 1, columns[0][0]) - Math::atan2(columns[2][0] - 1, columns[0][0])) * to_degrees;
}

bool Projection::is_orthogonal() const {
	return columns[2][3] == 0.0f;
}

Vector4 Projection::xform(const Vector4 &p_vec4) const {
	return Vector4(
		columns[0][0] * p_vec4.x + columns[1][0] * p_vec4.y + columns[2][0] * p_vec4.z + columns[3][0] * p_vec4.w,
		columns[0][1] * p_vec4.x + columns[1][1] * p_vec4.y + columns[2][1] * p_vec4.z + columns[3][1] * p_vec4.w,
		columns[0][2] * p_vec4.x + columns[1][2] * p_vec4.y + columns[2][2] * p_vec4.z + columns[3][2] * p_vec4.w,
		columns[0][3] * p_vec4.x + columns[1][3] * p_vec4.y + columns[2][3] * p_vec4.z + columns[3][3] * p_vec4.w);
}

Vector4 Projection::xform_inv(const Vector4 &p_vec4) const {
	return Vector4(
		columns[0][0] * p_vec4.x + columns[0][1] * p_vec4.y + columns[0][2] * p_vec4.z + columns[0][3] * p_vec4.w,
		columns[1][0] * p_vec4.x + columns[1][1] * p_vec4.y + columns[1][2] * p_vec4.z + columns[1][3] * p_vec4.w,
		columns[2][0] * p_vec4.x + columns[2][1] * p_vec4.y + columns[2][2] * p_vec4.z + columns[2][3] * p_vec4.w,
		columns[3][0] * p_vec4.x + columns[3][1] * p_vec4.y + columns[3][2] * p_vec4.z + columns[3][3] * p_vec4.w);
}

Projection Projection::operator*(const Projection &p_matrix) const {
	Projection new_matrix;
	for (int j = 0; j < 4; j++) {
		for (int i = 0; i < 4; i++) {
			// One statement per term keeps the compiler from contracting the
			// products into fused multiply-adds.
			real_t ab = 0;
			for (int k = 0; k < 4; k++) {
				const real_t product = columns[k][i] * p_matrix.columns[j][k];
				ab = ab + product;
			}
			new_matrix.columns[j][i] = ab;
		}
	}
	return new_matrix;
}

bool Projection::is_same(const Projection &p_cam) const {
	return columns[0].is_same(p_cam.columns[0]) && columns[1].is_same(p_cam.columns[1]) && columns[2].is_same(p_cam.columns[2]) && columns[3].is_same(p_cam.columns[3]);
}

Projection::operator Transform3D() const {
	Transform3D tr;
	const Vector4 &c0 = columns[0];
	const Vector4 &c1 = columns[1];
	const Vector4 &c2 = columns[2];
	const Vector4 &c3 = columns[3];
	tr.basis.rows[0] = Vector3(c0.x, c1.x, c2.x);
	tr.basis.rows[1] = Vector3(c0.y, c1.y, c2.y);
	tr.basis.rows[2] = Vector3(c0.z, c1.z, c2.z);
	tr.origin = Vector3(c3.x, c3.y, c3.z);
	return tr;
}

Projection::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", Z: " + String(columns[2]) + ", W: " + String(columns[3]) + "]";
}
