#pragma once

#include "core/math/math_defs.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"
#include "core/typedefs.h"

class String;

// A 3x3 matrix of three rows; element (i, j) is rows[i][j]. The axes are its
// columns, and a vector v maps to (rows[0] . v, rows[1] . v, rows[2] . v).
struct Basis {
	Vector3 rows[3] = {
		Vector3(1, 0, 0),
		Vector3(0, 1, 0),
		Vector3(0, 0, 1)
	};

	constexpr Basis() = default;
	constexpr Basis(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) :
			rows{ Vector3(p_xx, p_xy, p_xz), Vector3(p_yx, p_yy, p_yz), Vector3(p_zx, p_zy, p_zz) } {}
	// From the three axes (the columns).
	constexpr Basis(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) :
			rows{ Vector3(p_x_axis.x, p_y_axis.x, p_z_axis.x), Vector3(p_x_axis.y, p_y_axis.y, p_z_axis.y), Vector3(p_x_axis.z, p_y_axis.z, p_z_axis.z) } {}
	explicit Basis(const Quaternion &p_quaternion) { set_quaternion(p_quaternion); }
	Basis(const Vector3 &p_axis, real_t p_angle) { set_axis_angle(p_axis, p_angle); }

	const Vector3 &operator[](int p_row) const { return rows[p_row]; }
	Vector3 &operator[](int p_row) { return rows[p_row]; }

	Vector3 get_column(int p_index) const { return Vector3(rows[0][p_index], rows[1][p_index], rows[2][p_index]); }
	void set_column(int p_index, const Vector3 &p_value) {
		rows[0][p_index] = p_value.x;
		rows[1][p_index] = p_value.y;
		rows[2][p_index] = p_value.z;
	}
	void set_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
		set_column(0, p_x);
		set_column(1, p_y);
		set_column(2, p_z);
	}
	Vector3 get_main_diagonal() const { return Vector3(rows[0][0], rows[1][1], rows[2][2]); }
	void set_zero() { rows[0] = rows[1] = rows[2] = Vector3(); }

	real_t determinant() const;
	// Inverse by cofactors; a singular matrix gives infinities or NaNs.
	void invert();
	Basis inverse() const;
	void transpose();
	Basis transposed() const;
	// Gram-Schmidt on the columns; a degenerate column becomes zero.
	void orthonormalize();
	Basis orthonormalized() const;

	// The column lengths times the sign of the determinant.
	Vector3 get_scale() const;
	Vector3 get_scale_abs() const;
	// Scaling in the parent frame: diag(s) * B.
	void scale(const Vector3 &p_scale);
	Basis scaled(const Vector3 &p_scale) const;

	// The rotation about a unit axis (not checked).
	void set_axis_angle(const Vector3 &p_axis, real_t p_angle);
	// Rotation in the parent frame: R * B.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Basis rotated(const Vector3 &p_axis, real_t p_angle) const;

	// A non-unit quaternion still yields a pure rotation.
	void set_quaternion(const Quaternion &p_quaternion);
	// The quaternion of a rotation matrix (assumed, not checked).
	Quaternion get_quaternion() const;
	Quaternion get_rotation_quaternion() const;

	// Euler angles in radians, the order naming how the elementary rotations are
	// multiplied from the left (XYZ = Rx * Ry * Rz); p_order is an EulerOrder value.
	// get_euler expects a pure rotation; get_euler_normalized strips scale and
	// mirroring first.
	Vector3 get_euler(EulerOrder p_order = EulerOrder::YXZ) const;
	Vector3 get_euler(int p_order) const { return get_euler(EulerOrder(p_order)); }
	Vector3 get_euler_normalized(EulerOrder p_order = EulerOrder::YXZ) const;
	void set_euler(const Vector3 &p_euler, EulerOrder p_order = EulerOrder::YXZ);
	void set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order = EulerOrder::YXZ);
	static Basis from_euler(const Vector3 &p_euler, EulerOrder p_order = EulerOrder::YXZ) {
		Basis b;
		b.set_euler(p_euler, p_order);
		return b;
	}

	static Basis from_scale(const Vector3 &p_scale) { return Basis(p_scale.x, 0, 0, 0, p_scale.y, 0, 0, 0, p_scale.z); }
	// Scaling in the local frame: B * diag(s), each column times its component.
	void scale_local(const Vector3 &p_scale) { *this = scaled_local(p_scale); }
	Basis scaled_local(const Vector3 &p_scale) const { return *this * from_scale(p_scale); }
	// The rotation of the quaternion followed by a local scale.
	void set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale) {
		set_quaternion(p_quaternion);
		scale_local(p_scale);
	}
	// Orthogonal axes that keep their lengths (Gram-Schmidt, then the old scale).
	void orthogonalize();
	Basis orthogonalized() const;
	// A rotation whose -Z axis (its +Z with p_use_model_front) points along
	// p_target, with +Y as close to p_up as possible. A zero target or up, or a
	// target parallel to up, is reported and gives the identity.
	static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);
	// Jacobi eigen-decomposition of a symmetric basis: this becomes diagonal (the
	// eigenvalues) and the returned rotation holds the eigenvectors in its rows.
	Basis diagonalize();
	// Axis and angle of a rotation basis; a basis with scale gives what the formulas give.
	void get_axis_angle(Vector3 &r_axis, real_t &r_angle) const;

	Vector3 xform(const Vector3 &p_vector) const { return Vector3(rows[0].dot(p_vector), rows[1].dot(p_vector), rows[2].dot(p_vector)); }
	// The transpose applied to the vector.
	Vector3 xform_inv(const Vector3 &p_vector) const {
		return Vector3(
			(rows[0][0] * p_vector.x) + (rows[1][0] * p_vector.y) + (rows[2][0] * p_vector.z),
			(rows[0][1] * p_vector.x) + (rows[1][1] * p_vector.y) + (rows[2][1] * p_vector.z),
			(rows[0][2] * p_vector.x) + (rows[1][2] * p_vector.y) + (rows[2][2] * p_vector.z));
	}

	Basis operator*(const Basis &p_matrix) const;
	void operator*=(const Basis &p_matrix) { *this = *this * p_matrix; }
	Basis operator+(const Basis &p_matrix) const { return Basis(get_column(0) + p_matrix.get_column(0), get_column(1) + p_matrix.get_column(1), get_column(2) + p_matrix.get_column(2)); }
	Basis operator-(const Basis &p_matrix) const { return Basis(get_column(0) - p_matrix.get_column(0), get_column(1) - p_matrix.get_column(1), get_column(2) - p_matrix.get_column(2)); }
	Basis operator*(real_t p_val) const {
		Basis b = *this;
		b.rows[0] *= p_val;
		b.rows[1] *= p_val;
		b.rows[2] *= p_val;
		return b;
	}

	bool is_equal_approx(const Basis &p_basis) const {
		return rows[0].is_equal_approx(p_basis.rows[0]) && rows[1].is_equal_approx(p_basis.rows[1]) && rows[2].is_equal_approx(p_basis.rows[2]);
	}
	bool is_finite() const { return rows[0].is_finite() && rows[1].is_finite() && rows[2].is_finite(); }
	bool is_same(const Basis &p_basis) const { return rows[0].is_same(p_basis.rows[0]) && rows[1].is_same(p_basis.rows[1]) && rows[2].is_same(p_basis.rows[2]); }
	bool is_orthogonal() const;
	bool is_orthonormal() const;
	bool is_rotation() const;

	constexpr bool operator==(const Basis &p_matrix) const { return rows[0] == p_matrix.rows[0] && rows[1] == p_matrix.rows[1] && rows[2] == p_matrix.rows[2]; }
	constexpr bool operator!=(const Basis &p_matrix) const { return !(*this == p_matrix); }

	explicit operator Quaternion() const { return get_quaternion(); }
	// "[X: (..), Y: (..), Z: (..)]", the three axes (columns).
	operator String() const;
};
