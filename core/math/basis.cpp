#include "core/math/basis.h"

#include "core/string/ustring.h"

real_t Basis::determinant() const {
	return rows[0][0] * (rows[1][1] * rows[2][2] - rows[2][1] * rows[1][2]) -
		rows[1][0] * (rows[0][1] * rows[2][2] - rows[2][1] * rows[0][2]) +
		rows[2][0] * (rows[0][1] * rows[1][2] - rows[1][1] * rows[0][2]);
}

void Basis::invert() {
	real_t co[3] = {
		rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1],
		rows[1][2] * rows[2][0] - rows[1][0] * rows[2][2],
		rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0],
	};
	real_t det = rows[0][0] * co[0] + rows[0][1] * co[1] + rows[0][2] * co[2];
	real_t s = 1.0f / det;

	*this = Basis(co[0] * s, (rows[0][2] * rows[2][1] - rows[0][1] * rows[2][2]) * s, (rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1]) * s,
		co[1] * s, (rows[0][0] * rows[2][2] - rows[0][2] * rows[2][0]) * s, (rows[0][2] * rows[1][0] - rows[0][0] * rows[1][2]) * s,
		co[2] * s, (rows[0][1] * rows[2][0] - rows[0][0] * rows[2][1]) * s, (rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0]) * s);
}

Basis Basis::inverse() const {
	Basis inv = *this;
	inv.invert();
	return inv;
}

void Basis::transpose() {
	real_t tmp = rows[0][1];
	rows[0][1] = rows[1][0];
	rows[1][0] = tmp;
	tmp = rows[0][2];
	rows[0][2] = rows[2][0];
	rows[2][0] = tmp;
	tmp = rows[1][2];
	rows[1][2] = rows[2][1];
	rows[2][1] = tmp;
}

Basis Basis::transposed() const {
	Basis tr = *this;
	tr.transpose();
	return tr;
}

void Basis::orthonormalize() {
	Vector3 x = get_column(0);
	Vector3 y = get_column(1);
	Vector3 z = get_column(2);

	x.normalize();
	y = (y - x * (x.dot(y)));
	y.normalize();
	z = (z - x * (x.dot(z)) - y * (y.dot(z)));
	z.normalize();

	set_column(0, x);
	set_column(1, y);
	set_column(2, z);
}

Basis Basis::orthonormalized() const {
	Basis ortho = *this;
	ortho.orthonormalize();
	return ortho;
}

Vector3 Basis::get_scale_abs() const {
	return Vector3(
		Vector3(rows[0][0], rows[1][0], rows[2][0]).length(),
		Vector3(rows[0][1], rows[1][1], rows[2][1]).length(),
		Vector3(rows[0][2], rows[1][2], rows[2][2]).length());
}

Vector3 Basis::get_scale() const {
	// A negative determinant means a mirror; it is reported as a negative scale
	// on every axis so that the rotation part stays a proper rotation.
	real_t det = determinant();
	real_t det_sign = det > 0 ? 1.0f : (det < 0 ? -1.0f : 0.0f);
	return get_scale_abs() * det_sign;
}

void Basis::scale(const Vector3 &p_scale) {
	rows[0] *= p_scale.x;
	rows[1] *= p_scale.y;
	rows[2] *= p_scale.z;
}

Basis Basis::scaled(const Vector3 &p_scale) const {
	Basis m = *this;
	m.scale(p_scale);
	return m;
}

void Basis::set_axis_angle(const Vector3 &p_axis, real_t p_angle) {
	Vector3 axis_sq(p_axis.x * p_axis.x, p_axis.y * p_axis.y, p_axis.z * p_axis.z);
	real_t cosine = Math::cos(p_angle);
	rows[0][0] = axis_sq.x + cosine * (1.0f - axis_sq.x);
	rows[1][1] = axis_sq.y + cosine * (1.0f - axis_sq.y);
	rows[2][2] = axis_sq.z + cosine * (1.0f - axis_sq.z);

	real_t sine = Math::sin(p_angle);
	real_t t = 1 - cosine;

	real_t xyzt = p_axis.x * p_axis.y * t;
	real_t zyxs = p_axis.z * sine;
	rows[0][1] = xyzt - zyxs;
	rows[1][0] = xyzt + zyxs;

	xyzt = p_axis.x * p_axis.z * t;
	zyxs = p_axis.y * sine;
	rows[0][2] = xyzt + zyxs;
	rows[2][0] = xyzt - zyxs;

	xyzt = p_axis.y * p_axis.z * t;
	zyxs = p_axis.x * sine;
	rows[1][2] = xyzt - zyxs;
	rows[2][1] = xyzt + zyxs;
}

void Basis::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated(p_axis, p_angle);
}

Basis Basis::rotated(const Vector3 &p_axis, real_t p_angle) const {
	return Basis(p_axis, p_angle) * (*this);
}

void Basis::set_quaternion(const Quaternion &p_quaternion) {
	real_t d = p_quaternion.length_squared();
	real_t s = 2.0f / d;
	real_t xs = p_quaternion.x * s, ys = p_quaternion.y * s, zs = p_quaternion.z * s;
	real_t wx = p_quaternion.w * xs, wy = p_quaternion.w * ys, wz = p_quaternion.w * zs;
	real_t xx = p_quaternion.x * xs, xy = p_quaternion.x * ys, xz = p_quaternion.x * zs;
	real_t yy = p_quaternion.y * ys, yz = p_quaternion.y * zs, zz = p_quaternion.z * zs;
	*this = Basis(1.0f - (yy + zz), xy - wz, xz + wy,
		xy + wz, 1.0f - (xx + zz), yz - wx,
		xz - wy, yz + wx, 1.0f - (xx + yy));
}

Quaternion Basis::get_quaternion() const {
	// Shepperd's method: the largest of the four candidate divisors keeps the
	// square root away from zero.
	real_t trace = rows[0][0] + rows[1][1] + rows[2][2];
	real_t temp[4];

	if (trace > 0.0f) {
		real_t s = Math::sqrt(trace + 1.0f);
		temp[3] = (s * 0.5f);
		s = 0.5f / s;

		temp[0] = ((rows[2][1] - rows[1][2]) * s);
		temp[1] = ((rows[0][2] - rows[2][0]) * s);
		temp[2] = ((rows[1][0] - rows[0][1]) * s);
	} else {
		int i = rows[0][0] < rows[1][1] ? (rows[1][1] < rows[2][2] ? 2 : 1) : (rows[0][0] < rows[2][2] ? 2 : 0);
		int j = (i + 1) % 3;
		int k = (i + 2) % 3;

		real_t s = Math::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
		temp[i] = s * 0.5f;
		s = 0.5f / s;

		temp[3] = (rows[k][j] - rows[j][k]) * s;
		temp[j] = (rows[j][i] + rows[i][j]) * s;
		temp[k] = (rows[k][i] + rows[i][k]) * s;
	}

	return Quaternion(temp[0], temp[1], temp[2], temp[3]);
}

Quaternion Basis::get_rotation_quaternion() const {
	Basis m = orthonormalized();
	real_t det = m.determinant();
	if (det < 0) {
		// A mirrored basis holds a rotation times -1.
		m = m * -1.0f;
	}
	return m.get_quaternion();
}

Basis Basis::operator*(const Basis &p_matrix) const {
	Basis result;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			result.rows[i][j] = rows[i][0] * p_matrix.rows[0][j] + rows[i][1] * p_matrix.rows[1][j] + rows[i][2] * p_matrix.rows[2][j];
		}
	}
	return result;
}

bool Basis::is_orthogonal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_orthonormal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_equal_approx(x.length_squared(), 1.0f) && Math::is_equal_approx(y.length_squared(), 1.0f) && Math::is_equal_approx(z.length_squared(), 1.0f) &&
		Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_rotation() const {
	return is_orthonormal() && Math::is_equal_approx(determinant(), 1.0f, (real_t)UNIT_EPSILON);
}

Basis Basis::diagonalize() {
	const int ite_max = 1024;
	real_t off_matrix_norm_2 = rows[0][1] * rows[0][1] + rows[0][2] * rows[0][2] + rows[1][2] * rows[1][2];
	const real_t epsilon = (real_t)(CMP_EPSILON * CMP_EPSILON);
	int ite = 0;
	Basis acc_rot;
	while (off_matrix_norm_2 > epsilon && ite++ < ite_max) {
		const real_t el01_2 = rows[0][1] * rows[0][1];
		const real_t el02_2 = rows[0][2] * rows[0][2];
		const real_t el12_2 = rows[1][2] * rows[1][2];
		int i;
		int j;
		if (el01_2 > el02_2) {
			if (el12_2 > el01_2) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 1;
			}
		} else {
			if (el12_2 > el02_2) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 2;
			}
		}

		real_t angle;
		if (Math::is_equal_approx(rows[j][j], rows[i][i])) {
			angle = (real_t)(Math::PI / 4);
		} else {
			angle = 0.5f * Math::atan(2 * rows[i][j] / (rows[j][j] - rows[i][i]));
		}

		Basis rot;
		rot.rows[i][i] = rot.rows[j][j] = Math::cos(angle);
		rot.rows[i][j] = -(rot.rows[j][i] = Math::sin(angle));

		off_matrix_norm_2 -= rows[i][j] * rows[i][j];

		*this = rot * *this * rot.transposed();
		acc_rot = rot * acc_rot;
	}
	return acc_rot;
}

void Basis::get_axis_angle(Vector3 &r_axis, real_t &r_angle) const {
	const real_t epsilon = (real_t)CMP_EPSILON;
	const double epsilon2 = CMP_EPSILON;
	if (Math::abs(rows[0][1] - rows[1][0]) < epsilon && Math::abs(rows[0][2] - rows[2][0]) < epsilon && Math::abs(rows[1][2] - rows[2][1]) < epsilon) {
		// A symmetric rotation matrix is the identity or a half turn.
		const bool off_diagonal_zero = Math::abs(rows[0][1]) < epsilon && Math::abs(rows[1][0]) < epsilon && Math::abs(rows[0][2]) < epsilon &&
			Math::abs(rows[2][0]) < epsilon && Math::abs(rows[1][2]) < epsilon && Math::abs(rows[2][1]) < epsilon;
		if (off_diagonal_zero && std::fabs((double)rows[0][0] + (double)rows[1][1] + (double)rows[2][2] - 3.0) < 3 * epsilon2) {
			r_axis = Vector3(0, 1, 0);
			r_angle = 0;
			return;
		}
		r_angle = (real_t)Math::PI;
		const real_t xx = (rows[0][0] + 1) / 2;
		const real_t yy = (rows[1][1] + 1) / 2;
		const real_t zz = (rows[2][2] + 1) / 2;
		const real_t xy = (rows[0][1] + rows[1][0]) / 4;
		const real_t xz = (rows[0][2] + rows[2][0]) / 4;
		const real_t yz = (rows[1][2] + rows[2][1]) / 4;
		const real_t r = (real_t)Math::SQRT12;
		if ((xx > yy) && (xx > zz)) {
			if ((double)xx < epsilon2) {
				r_axis = Vector3(0, r, r);
			} else {
				const real_t x = Math::sqrt(xx);
				r_axis = Vector3(x, xy / x, xz / x);
			}
		} else if (yy > zz) {
			if ((double)yy < epsilon2) {
				r_axis = Vector3(r, 0, r);
			} else {
				const real_t y = Math::sqrt(yy);
				r_axis = Vector3(xy / y, y, yz / y);
			}
		} else {
			if ((double)zz < epsilon2) {
				r_axis = Vector3(r, r, 0);
			} else {
				const real_t z = Math::sqrt(zz);
				r_axis = Vector3(xz / z, yz / z, z);
			}
		}
		return;
	}

	real_t s = Math::sqrt((rows[2][1] - rows[1][2]) * (rows[2][1] - rows[1][2]) + (rows[0][2] - rows[2][0]) * (rows[0][2] - rows[2][0]) + (rows[1][0] - rows[0][1]) * (rows[1][0] - rows[0][1]));
	double sd = s;
	if (std::fabs(sd) < epsilon2) {
		sd = 1;
	}
	r_axis = Vector3((real_t)((double)(rows[2][1] - rows[1][2]) / sd), (real_t)((double)(rows[0][2] - rows[2][0]) / sd), (real_t)((double)(rows[1][0] - rows[0][1]) / sd));
	const real_t c = (rows[0][0] + rows[1][1] + rows[2][2] - 1) / 2;
	r_angle = c < -1 ? (real_t)Math::PI : (c > 1 ? 0.0f : Math::acos(c));
}

Basis::operator String() const {
	return "[X: " + String(get_column(0)) + ", Y: " + String(get_column(1)) + ", Z: " + String(get_column(2)) + "]";
}

Vector3 Basis::get_euler(EulerOrder p_order) const {
	// Past this pivot the middle angle is within four float steps of a right
	// angle: the other two angles can no longer be told apart (gimbal lock).
	const real_t threshold = 1.0f - 0.00000025f;
	const real_t half_pi = 1.5707964f;
	const Basis &m = *this;
	// A NaN pivot falls through both comparisons into the upper-lock branch.
	auto lock_low = [&](real_t p) { return p <= -threshold; };
	auto normal = [&](real_t p) { return p > -threshold && p < threshold; };

	switch (p_order) {
		case EulerOrder::XYZ: {
			const real_t p = m[0][2];
			if (normal(p)) {
				if (m[1][0] == 0 && m[0][1] == 0 && m[1][2] == 0 && m[2][1] == 0 && m[1][1] == 1) {
					return Vector3(0, std::atan2(m[0][2], m[0][0]), 0);
				}
				return Vector3(std::atan2(-m[1][2], m[2][2]), std::asin(p), std::atan2(-m[0][1], m[0][0]));
			}
			return Vector3(std::atan2(m[2][1], m[1][1]), lock_low(p) ? -half_pi : half_pi, 0);
		}
		case EulerOrder::XZY: {
			const real_t p = m[0][1];
			if (normal(p)) {
				return Vector3(std::atan2(m[2][1], m[1][1]), std::atan2(m[0][2], m[0][0]), std::asin(-p));
			}
			return Vector3(-std::atan2(m[1][2], m[2][2]), 0, lock_low(p) ? half_pi : -half_pi);
		}
		case EulerOrder::YXZ: {
			const real_t p = m[1][2];
			if (normal(p)) {
				if (m[1][0] == 0 && m[0][1] == 0 && m[0][2] == 0 && m[2][0] == 0 && m[0][0] == 1) {
					return Vector3(std::atan2(-p, m[1][1]), 0, 0);
				}
				return Vector3(std::asin(-p), std::atan2(m[0][2], m[2][2]), std::atan2(m[1][0], m[1][1]));
			}
			if (lock_low(p)) {
				return Vector3(half_pi, std::atan2(m[0][1], m[0][0]), 0);
			}
			return Vector3(-half_pi, -std::atan2(m[0][1], m[0][0]), 0);
		}
		case EulerOrder::YZX: {
			const real_t p = m[1][0];
			if (normal(p)) {
				return Vector3(std::atan2(-m[1][2], m[1][1]), std::atan2(-m[2][0], m[0][0]), std::asin(p));
			}
			return Vector3(std::atan2(m[2][1], m[2][2]), 0, lock_low(p) ? -half_pi : half_pi);
		}
		case EulerOrder::ZXY: {
			const real_t p = m[2][1];
			if (normal(p)) {
				return Vector3(std::asin(p), std::atan2(-m[2][0], m[2][2]), std::atan2(-m[0][1], m[1][1]));
			}
			return Vector3(lock_low(p) ? -half_pi : half_pi, std::atan2(m[0][2], m[0][0]), 0);
		}
		case EulerOrder::ZYX: {
			const real_t p = m[2][0];
			if (normal(p)) {
				return Vector3(std::atan2(m[2][1], m[2][2]), std::asin(-p), std::atan2(m[1][0], m[0][0]));
			}
			return Vector3(0, lock_low(p) ? half_pi : -half_pi, -std::atan2(m[0][1], m[1][1]));
		}
	}
	ERR_FAIL_V_MSG(Vector3(), "Invalid parameter for get_euler(order)");
}

Vector3 Basis::get_euler_normalized(EulerOrder p_order) const {
	Basis m = orthonormalized();
	if (m.determinant() < 0) {
		m = m * real_t(-1);
	}
	return m.get_euler(p_order);
}

void Basis::set_euler(const Vector3 &p_euler, EulerOrder p_order) {
	const real_t cx = std::cos(p_euler.x), sx = std::sin(p_euler.x);
	const real_t cy = std::cos(p_euler.y), sy = std::sin(p_euler.y);
	const real_t cz = std::cos(p_euler.z), sz = std::sin(p_euler.z);
	// Full products, literal zeros and ones included, so that signed zeros and
	// NaNs come through as a general product gives them.
	const Basis xmat(1, 0, 0, 0, cx, -sx, 0, sx, cx);
	const Basis ymat(cy, 0, sy, 0, 1, 0, -sy, 0, cy);
	const Basis zmat(cz, -sz, 0, sz, cz, 0, 0, 0, 1);

	switch (p_order) {
		case EulerOrder::XYZ:
			*this = xmat * (ymat * zmat);
			return;
		case EulerOrder::XZY:
			*this = (xmat * zmat) * ymat;
			return;
		case EulerOrder::YXZ:
			*this = (ymat * xmat) * zmat;
			return;
		case EulerOrder::YZX:
			*this = (ymat * zmat) * xmat;
			return;
		case EulerOrder::ZXY:
			*this = (zmat * xmat) * ymat;
			return;
		case EulerOrder::ZYX:
			*this = (zmat * ymat) * xmat;
			return;
	}
	ERR_FAIL_MSG("Invalid Euler order parameter.");
}

void Basis::set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order) {
	*this = from_scale(p_scale);
	Basis m;
	m.set_euler(p_euler, p_order);
	*this = m * (*this);
}

void Basis::orthogonalize() {
	const Vector3 scl = get_scale();
	orthonormalize();
	scale_local(scl);
}

Basis Basis::orthogonalized() const {
	Basis b = *this;
	b.orthogonalize();
	return b;
}

Basis Basis::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	ERR_FAIL_COND_V_MSG(p_target.is_zero_approx(), Basis(), "The target vector can't be zero.");
	ERR_FAIL_COND_V_MSG(p_up.is_zero_approx(), Basis(), "The up vector can't be zero.");
	Vector3 v_z = p_target.normalized();
	if (!p_use_model_front) {
		v_z = -v_z;
	}
	Vector3 v_x = p_up.cross(v_z);
	ERR_FAIL_COND_V_MSG(v_x.is_zero_approx(), Basis(), "The target vector and up vector can't be parallel to each other.");
	v_x.normalize();
	const Vector3 v_y = v_z.cross(v_x);
	return Basis(v_x, v_y, v_z);
}
