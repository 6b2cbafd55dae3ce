#include "core/math/basis.h"

#include "core/string/ustring.h"
#include "tests/core/error_capture.h"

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

namespace {

const EulerOrder ALL_ORDERS[] = { EulerOrder::XYZ, EulerOrder::XZY, EulerOrder::YXZ, EulerOrder::YZX, EulerOrder::ZXY, EulerOrder::ZYX };

TEST(BasisEuler, ComposeThenDecomposeGivesTheAnglesBackInEveryOrder) {
	// Every component below a quarter turn: inside the principal ranges whichever
	// component is the middle one.
	const Vector3 angles[] = {
		Vector3(0.3f, -0.5f, 1.2f),
		Vector3(-1.5f, 1.1f, -0.4f),
		Vector3(0, 0.2f, 0),
	};
	// Outside them the angles come back as another triple of the same rotation.
	const Vector3 wide(3.0f, -1.4f, 2.9f);
	for (EulerOrder order : ALL_ORDERS) {
		SCOPED_TRACE(testing::Message() << "order " << int(order));
		for (const Vector3 &a : angles) {
			SCOPED_TRACE(String(a).to_utf8().get_data());
			const Basis b = Basis::from_euler(a, order);
			EXPECT_TRUE(b.is_rotation());
			EXPECT_TRUE(b.get_euler(order).is_equal_approx(a)) << String(b.get_euler(order)).to_utf8().get_data();
		}
		const Basis b = Basis::from_euler(wide, order);
		EXPECT_TRUE(Basis::from_euler(b.get_euler(order), order).is_equal_approx(b));
		EXPECT_EQ(Basis().get_euler(order), Vector3());
	}
}

TEST(BasisEuler, OrderNamesTheLeftToRightProduct) {
	const Vector3 a(0.4f, -0.7f, 1.3f);
	const Basis x = Basis(Vector3(1, 0, 0), a.x);
	const Basis y = Basis(Vector3(0, 1, 0), a.y);
	const Basis z = Basis(Vector3(0, 0, 1), a.z);
	EXPECT_TRUE(Basis::from_euler(a, EulerOrder::XYZ).is_equal_approx(x * y * z));
	EXPECT_TRUE(Basis::from_euler(a, EulerOrder::YXZ).is_equal_approx(y * x * z));
	EXPECT_TRUE(Basis::from_euler(a, EulerOrder::ZYX).is_equal_approx(z * y * x));
}

TEST(BasisEuler, PureRotationsTakeTheExactShortcuts) {
	const Vector3 xyz = Basis::from_euler(Vector3(0, 0.3f, 0), EulerOrder::XYZ).get_euler(EulerOrder::XYZ);
	EXPECT_EQ(xyz.x, 0.0f);
	EXPECT_FLOAT_EQ(xyz.y, 0.3f);
	EXPECT_EQ(xyz.z, 0.0f);
	const Vector3 yxz = Basis::from_euler(Vector3(0.3f, 0, 0), EulerOrder::YXZ).get_euler(EulerOrder::YXZ);
	EXPECT_FLOAT_EQ(yxz.x, 0.3f);
	EXPECT_EQ(yxz.y, 0.0f);
	EXPECT_EQ(yxz.z, 0.0f);
}

TEST(BasisEuler, GimbalLockFixesTheMiddleAngle) {
	// A quarter turn about Y puts r02 at 1: XYZ is locked, YXZ is not.
	Basis b;
	b.set_euler(Vector3(0, HALF_PI, 0), EulerOrder::YXZ);
	const Vector3 locked = b.get_euler(EulerOrder::XYZ);
	EXPECT_FLOAT_EQ(locked.y, 1.5707964f);
	EXPECT_EQ(locked.z, 0.0f);
	EXPECT_FLOAT_EQ(locked.x, std::atan2(b[2][1], b[1][1]));
	EXPECT_TRUE(b.get_euler(EulerOrder::YXZ).is_equal_approx(Vector3(0, HALF_PI, 0)));
}

TEST(BasisEuler, InvalidOrderIsReportedAndChangesNothing) {
	ErrorCapture capture;
	const Basis rotated = Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f));
	EXPECT_EQ(rotated.get_euler(6), Vector3());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Vector3()");
	EXPECT_EQ(capture.last().message, "Invalid parameter for get_euler(order)");
	EXPECT_EQ(rotated.get_euler(-1), Vector3());

	Basis b = rotated;
	b.set_euler(Vector3(1, 1, 1), EulerOrder(7));
	EXPECT_EQ(b, rotated);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Invalid Euler order parameter.");
}

TEST(BasisEuler, NormalizedReadsTheRotationOfAScaledOrMirroredBasis) {
	const Vector3 a(0.5f, -0.3f, 0.8f);
	Basis b;
	b.set_euler_scale(a, Vector3(-2, -2, -2));
	EXPECT_TRUE(b.get_euler_normalized().is_equal_approx(a)) << String(b.get_euler_normalized()).to_utf8().get_data();
	// Columns carry the scale.
	EXPECT_TRUE(b.get_column(1).is_equal_approx(Basis::from_euler(a).get_column(1) * -2));
}

TEST(QuaternionEuler, ReadsTheAnglesOfAnyLengthQuaternion) {
	const Vector3 a(0.25f, 1.0f, -0.6f);
	const Quaternion q = Quaternion::from_euler(a);
	EXPECT_TRUE(q.get_euler().is_equal_approx(a));
	// A quaternion that is not of unit length describes the same rotation.
	EXPECT_TRUE((q * 3.0f).get_euler().is_equal_approx(a));
	EXPECT_TRUE(q.get_euler(int(EulerOrder::ZYX)).is_equal_approx(Basis(q).get_euler(EulerOrder::ZYX)));
}

} // namespace
