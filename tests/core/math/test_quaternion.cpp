#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(QuaternionText, NoTrailingZeroOnWholeNumbers) {
	EXPECT_EQ(String(Quaternion()), "(0, 0, 0, 1)");
	EXPECT_EQ(String(Quaternion(0.5f, -0.5f, 0.25f, 2)), "(0.5, -0.5, 0.25, 2)");
}

TEST(QuaternionConstruction, AxisLengthIsDividedOut) {
	EXPECT_EQ(Quaternion(Vector3(), 1.0f), Quaternion(0, 0, 0, 0));
	const Quaternion q(Vector3(0, 2, 0), (float)Math::PI / 2);
	EXPECT_TRUE(q.is_equal_approx(Quaternion(0, std::sin((float)Math::PI / 4), 0, std::cos((float)Math::PI / 4))));
}

TEST(QuaternionSlerp, TakesTheShorterArc) {
	const Quaternion identity;
	EXPECT_TRUE(identity.slerp(-identity, 0.5f).is_equal_approx(identity));
	const Quaternion quarter(Vector3(0, 0, 1), (float)Math::PI / 2);
	EXPECT_TRUE(identity.slerp(quarter, 0.5f).is_equal_approx(Quaternion(Vector3(0, 0, 1), (float)Math::PI / 4)));
	// Nearly equal orientations blend linearly.
	const Quaternion close(0, 0, 0.000001f, 1);
	EXPECT_EQ(identity.slerp(close, 0.5f), Quaternion(0, 0, 0.0000005f, 1));
}

TEST(QuaternionProduct, ComposesRotations) {
	const Quaternion a(Vector3(1, 0, 0), 0.4f);
	const Quaternion b(Vector3(0, 1, 0), 1.1f);
	const Vector3 v(1, 2, 3);
	EXPECT_TRUE((a * b).xform(v).is_equal_approx(a.xform(b.xform(v))));
	EXPECT_TRUE((a * a.inverse()).is_equal_approx(Quaternion()));
	EXPECT_TRUE(Quaternion(NAN, 0, 0, 1).is_same(Quaternion(NAN, 0, 0, 1)));
}

} // namespace

namespace {

const float PI_F = (float)Math::PI;
const Quaternion Z90(0, 0, 0.70710677f, 0.70710677f);

void expect_near(const Quaternion &p_got, const Quaternion &p_want, const char *p_name, float p_tolerance = 1e-6f) {
	EXPECT_NEAR(p_got.x, p_want.x, p_tolerance) << p_name;
	EXPECT_NEAR(p_got.y, p_want.y, p_tolerance) << p_name;
	EXPECT_NEAR(p_got.z, p_want.z, p_tolerance) << p_name;
	EXPECT_NEAR(p_got.w, p_want.w, p_tolerance) << p_name;
}

TEST(QuaternionMethods, AnglesAndAxes) {
	EXPECT_EQ(Quaternion(0, 0, 1, 0).angle_to(Quaternion(0, 0, -1, 0)), 0);
	EXPECT_EQ(Quaternion().angle_to(Quaternion(0, 0, 0, -1)), 0);
	// Rounding of the unit length shows through acos near 1.
	EXPECT_NEAR(Z90.angle_to(-Z90), 0, 1e-3);
	EXPECT_NEAR(Quaternion().angle_to(Z90), PI_F / 2, 1e-6);
	EXPECT_EQ(Quaternion().get_angle(), 0);
	EXPECT_EQ(Quaternion(0, 0, 0, -1).get_angle(), 6.2831855f);
	EXPECT_EQ(Quaternion(0, 0, 0, 1.0000001f).get_angle(), 0);
	EXPECT_EQ(Quaternion(0, 0, 0, -1.0000001f).get_angle(), 6.2831855f);
	EXPECT_EQ(Quaternion().get_axis(), Vector3());
	const Vector3 axis = Z90.get_axis();
	EXPECT_NEAR(axis.z, 1, 1e-6);
	EXPECT_EQ(Quaternion(0, 0, 0, 0.5f).get_axis(), Vector3());
	EXPECT_TRUE(Quaternion(0, 0, 0, 1.0004f).is_normalized());
	EXPECT_FALSE(Quaternion(0, 0, 0, 1.0006f).is_normalized());
	EXPECT_FALSE(Quaternion(NAN, 0, 0, 1).is_normalized());
	EXPECT_EQ(String(Quaternion(0.5f, 0, 0, 0.8660254f)), "(0.5, 0, 0, 0.866025)");
	EXPECT_EQ(String(Quaternion(-0.0f, 0, 0, 1)), "(0, 0, 0, 1)");
}

TEST(QuaternionMethods, ExpLogAndEuler) {
	expect_near(Quaternion(0, 0, PI_F / 2, 0).exp(), Z90, "exp");
	EXPECT_EQ(Quaternion(0, 0, 0, 5).exp(), Quaternion());
	EXPECT_EQ(Quaternion(0, 0.000001f, 0, 0).exp(), Quaternion());
	EXPECT_EQ(Quaternion(INFINITY, 0, 0, 0).exp(), Quaternion());
	EXPECT_EQ(Quaternion(NAN, 1, 0, 0).exp(), Quaternion());
	EXPECT_EQ(Quaternion().log(), Quaternion(0, 0, 0, 0));
	EXPECT_EQ(Quaternion(0, 0, 0, -1).log(), Quaternion(0, 0, 0, 0));
	for (float a : { 0.5f, 2.0f, 4.0f, 6.0f }) {
		const Quaternion q(Vector3(0, 0, 1), a);
		expect_near(q.log(), Quaternion(0, 0, a, 0), "log", 2e-5f);
		expect_near(q.log().exp(), q, "exp of log", 2e-6f);
	}
	expect_near(Quaternion::from_euler(Vector3(0, PI_F / 2, 0)), Quaternion(0, 0.70710677f, 0, 0.70710677f), "from_euler");
	Quaternion n(0, 0, 0, 2);
	n.normalize();
	EXPECT_EQ(n, Quaternion());
	Quaternion zero(0, 0, 0, 0);
	zero.normalize();
	EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z) && std::isnan(zero.w));
}

TEST(QuaternionInterpolation, SlerpniFollowsTheDirectArc) {
	for (float w : { 0.0f, 0.3f, 1.0f }) {
		EXPECT_EQ(Z90.slerpni(Z90, w), Z90);
		EXPECT_EQ(Z90.slerpni(-Z90, w), Z90);
	}
	expect_near(Quaternion().slerpni(Z90, 0.5f), Quaternion(0, 0, 0.38268343f, 0.9238795f), "half");
	expect_near(Quaternion().slerpni(Z90, 0), Quaternion(), "start");
	expect_near(Quaternion().slerpni(Z90, 1), Z90, "end");
	// 120 degrees written with negative w: the uncorrected path sweeps 240 degrees.
	const Quaternion far(0, 0, -0.8660254f, -0.5f);
	const Quaternion mid = Quaternion().slerpni(far, 0.5f);
	EXPECT_NEAR(mid.get_angle(), 2 * PI_F / 3, 1e-5);
	EXPECT_NEAR(Quaternion().slerp(far, 0.5f).get_angle(), PI_F / 3, 1e-5);
}

TEST(QuaternionInterpolation, CubicFormsPassThroughTheKeys) {
	const Quaternion a(Vector3(0, 1, 0), 0.3f);
	const Quaternion b(Vector3(1, 0, 0), 0.9f);
	const Quaternion pre(Vector3(0, 0, 1), -0.4f);
	const Quaternion post(Vector3(1, 1, 0).normalized(), 1.2f);
	expect_near(a.spherical_cubic_interpolate(b, pre, post, 0), Basis(a).get_rotation_quaternion(), "start", 1e-5f);
	const Quaternion end = a.spherical_cubic_interpolate(b, pre, post, 1);
	EXPECT_NEAR(std::fabs(end.dot(b)), 1, 1e-5);
	for (float w : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f }) {
		expect_near(a.spherical_cubic_interpolate_in_time(b, pre, post, w, 1, -1, 2), a.spherical_cubic_interpolate(b, pre, post, w), "timed", 1e-5f);
	}
	// Same rotation everywhere, including a negated and a doubled key.
	for (float w : { 0.0f, 0.4f, 1.0f }) {
		const Quaternion q = a.spherical_cubic_interpolate(-a, a * 2.0f, a, w);
		EXPECT_NEAR(std::fabs(q.dot(a)), 1, 1e-5);
		const Quaternion t = a.spherical_cubic_interpolate_in_time(a, -a, a, w, 0, 0, 0);
		EXPECT_NEAR(std::fabs(t.dot(a)), 1, 1e-5);
	}
}

} // namespace
