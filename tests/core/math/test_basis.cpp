#include "core/math/basis.h"

#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float HALF_PI = (float)(Math::PI / 2);

TEST(BasisText, ListsTheAxes) {
	EXPECT_EQ(String(Basis()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]");
	// The axes are the columns.
	EXPECT_EQ(String(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.0)]");
}

TEST(BasisQuaternion, KnownRotationsConvertBothWays) {
	struct Case {
		Vector3 axis;
		float angle;
	};
	const Case cases[] = {
		{ Vector3(1, 0, 0), 0.7f },
		{ Vector3(0, 1, 0), -2.0f },
		{ Vector3(0, 0, 1), HALF_PI },
		{ Vector3(1, 1, 1).normalized(), 2.5f },
		// Near a half turn the trace is negative and another branch runs.
		{ Vector3(0.2f, -0.9f, 0.4f).normalized(), 3.1f },
		{ Vector3(0, 0, 1), (float)Math::PI },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << String(c.axis).to_utf8().get_data() << " " << c.angle);
		const Quaternion q(c.axis, c.angle);
		const Basis from_axis(c.axis, c.angle);
		EXPECT_TRUE(Basis(q).is_equal_approx(from_axis)) << String(Basis(q)).to_utf8().get_data();
		const Quaternion back = from_axis.get_quaternion();
		// q and -q are the same rotation.
		EXPECT_TRUE(back.is_equal_approx(q) || back.is_equal_approx(-q)) << String(back).to_utf8().get_data();
		const Vector3 v(0.3f, -1.2f, 2);
		EXPECT_TRUE(q.xform(v).is_equal_approx(from_axis.xform(v)));
	}
}

TEST(BasisQuaternion, HalfTurnAboutXTakesTheNegativeTraceBranch) {
	EXPECT_EQ(Basis(1, 0, 0, 0, -1, 0, 0, 0, -1).get_quaternion(), Quaternion(1, 0, 0, 0));
	EXPECT_EQ(Basis(-1, 0, 0, 0, -1, 0, 0, 0, -1).get_rotation_quaternion(), Quaternion());
	// A non-unit quaternion still gives a pure rotation.
	EXPECT_TRUE(Basis(Quaternion(0, 0, 2, 2)).is_equal_approx(Basis(Vector3(0, 0, 1), HALF_PI)));
}

TEST(BasisScale, SignFollowsTheDeterminant) {
	EXPECT_EQ(Basis(2, 0, 0, 0, 3, 0, 0, 0, -4).get_scale(), Vector3(-2, -3, -4));
	EXPECT_EQ(Basis(2, 0, 0, 0, 0, 0, 0, 0, 1).get_scale(), Vector3(0, 0, 0));
	EXPECT_EQ(Basis(2, 0, 0, 0, 3, 0, 0, 0, -4).get_scale_abs(), Vector3(2, 3, 4));
	EXPECT_EQ(Basis(1, 2, 3, 4, 5, 6, 7, 8, 10).determinant(), -3.0f);
}

TEST(BasisInverse, CofactorInverseAndOrthonormalization) {
	const Basis b(2, 1, 0, 0, 3, 1, 1, 0, 4);
	EXPECT_TRUE((b * b.inverse()).is_equal_approx(Basis()));
	EXPECT_TRUE((b.inverse() * b).is_equal_approx(Basis()));
	EXPECT_TRUE(b.orthonormalized().is_orthonormal());
	EXPECT_EQ(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9).transposed(), Basis(1, 4, 7, 2, 5, 8, 3, 6, 9));

	// A zero column stays zero instead of becoming NaN.
	const Basis degenerate = Basis(1, 0, 0, 0, 0, 0, 0, 0, 1).orthonormalized();
	EXPECT_TRUE(degenerate.is_finite());
	EXPECT_EQ(degenerate.get_column(1), Vector3());
}

TEST(BasisComparison, IdentityTreatsNaNAsEqual) {
	Basis a;
	a.rows[1][2] = NAN;
	EXPECT_TRUE(a.is_same(a));
	EXPECT_FALSE(a == a);
	EXPECT_FALSE(a.is_equal_approx(a));
	EXPECT_FALSE(a.is_same(Basis()));
}

} // namespace

namespace {

TEST(BasisMethods, FromScaleAndText) {
	const Basis b = Basis::from_scale(Vector3(2, 3, 4));
	EXPECT_EQ(b, Basis(2, 0, 0, 0, 3, 0, 0, 0, 4));
	EXPECT_EQ(String(Basis()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]");
}

TEST(BasisMethods, DiagonalizeFindsPrincipalAxes) {
	Basis m(2, 1, 0, 1, 2, 0, 0, 0, 3);
	const Basis rot = m.diagonalize();
	const float r = 0.70710677f;
	EXPECT_TRUE(rot.is_equal_approx(Basis(r, -r, 0, r, r, 0, 0, 0, 1))) << String(rot).to_utf8().get_data();
	EXPECT_NEAR(m.rows[0][0], 1, 1e-5);
	EXPECT_NEAR(m.rows[1][1], 3, 1e-5);
	EXPECT_NEAR(m.rows[2][2], 3, 1e-5);
	EXPECT_NEAR(m.rows[0][1], 0, 1e-5);

	Basis diagonal = Basis::from_scale(Vector3(1, 2, 3));
	EXPECT_EQ(diagonal.diagonalize(), Basis());
	EXPECT_EQ(diagonal, Basis::from_scale(Vector3(1, 2, 3)));

	// A general symmetric matrix: acc * input * acc^T is the new diagonal form.
	const Basis input(4, 1, 2, 1, 3, 0.5f, 2, 0.5f, 1);
	Basis work = input;
	const Basis acc = work.diagonalize();
	EXPECT_TRUE((acc * input * acc.transposed()).is_equal_approx(work));
	EXPECT_NEAR(work.rows[0][1], 0, 1e-4);
	EXPECT_NEAR(work.rows[0][2], 0, 1e-4);
	EXPECT_NEAR(work.rows[1][2], 0, 1e-4);
}

TEST(BasisMethods, AxisAngleOfRotations) {
	struct Case {
		const char *name;
		Basis basis;
		Vector3 axis;
		float angle;
	};
	const Case cases[] = {
		{ "identity", Basis(), Vector3(0, 1, 0), 0 },
		{ "half turn about x", Basis::from_scale(Vector3(1, -1, -1)), Vector3(1, 0, 0), (float)Math::PI },
		{ "half turn about y", Basis::from_scale(Vector3(-1, 1, -1)), Vector3(0, 1, 0), (float)Math::PI },
		{ "quarter turn about z", Basis(0, -1, 0, 1, 0, 0, 0, 0, 1), Vector3(0, 0, 1), HALF_PI },
		{ "0.7 about y", Basis(Vector3(0, 1, 0), 0.7f), Vector3(0, 1, 0), 0.7f },
	};
	for (const Case &c : cases) {
		Vector3 axis;
		float angle = -1;
		c.basis.get_axis_angle(axis, angle);
		EXPECT_TRUE(axis.is_equal_approx(c.axis)) << c.name << ": " << String(axis).to_utf8().get_data();
		EXPECT_NEAR(angle, c.angle, 1e-6) << c.name;
	}
}

} // namespace
