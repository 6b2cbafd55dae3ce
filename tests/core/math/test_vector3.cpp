#include "core/math/vector3.h"

#include "core/math/basis.h"
#include "core/math/vector3i.h"
#include "core/string/ustring.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

TEST(Vector3Text, WholeNumbersKeepATrailingZero) {
	EXPECT_EQ(String(Vector3(0, 2.5f, -3)), "(0.0, 2.5, -3.0)");
	EXPECT_EQ(String(Vector3(0.1f, 123.456f, 1e-7f)), "(0.1, 123.456, 0.0)");
	EXPECT_EQ(String(Vector3i(1, -2, 0)), "(1, -2, 0)");
}

TEST(Vector3Conversion, FloatToIntTruncatesAndBack) {
	EXPECT_EQ(Vector3i(Vector3(-1.7f, 1.7f, 2.9999f)), Vector3i(-1, 1, 2));
	EXPECT_EQ(Vector3i(Vector3(NaN, INF, -INF)), Vector3i(0, INT32_MAX, INT32_MIN));
	EXPECT_EQ(Vector3(Vector3i(1, -2, 3)), Vector3(1, -2, 3));
}

TEST(Vector3Normalize, DegenerateVectorsBecomeZero) {
	EXPECT_TRUE(Vector3(1, 2, 2).normalized().is_equal_approx(Vector3(1.0f / 3, 2.0f / 3, 2.0f / 3)));
	const Vector3 degenerate[] = { Vector3(), Vector3(1e-30f, 1e-30f, 0), Vector3(1, INF, 0), Vector3(0, 0, NaN) };
	for (const Vector3 &v : degenerate) {
		EXPECT_EQ(v.normalized(), Vector3()) << String(v).to_utf8().get_data();
	}
}

TEST(Vector3Comparison, IdentityTreatsNaNAsEqual) {
	EXPECT_TRUE(Vector3(NaN, 1, NaN).is_same(Vector3(NaN, 1, NaN)));
	EXPECT_FALSE(Vector3(NaN, 1, 0).is_same(Vector3(NaN, 1, 1)));
	EXPECT_FALSE(Vector3(NaN, 1, 0).is_equal_approx(Vector3(NaN, 1, 0)));
	EXPECT_TRUE(Vector3(1, 2, 3) < Vector3(1, 2, 4));
	EXPECT_TRUE(Vector3(1, 3, 0) > Vector3(1, 2, 9));
}

TEST(Vector3Octahedron, EncodesUnitVectorsIntoTheUnitSquare) {
	EXPECT_EQ(Vector3(0, 0, 1).octahedron_encode(), Vector2(0.5f, 0.5f));
	EXPECT_EQ(Vector3(0, 0, -1).octahedron_encode(), Vector2(1, 1));
	EXPECT_EQ(Vector3(1, 0, 0).octahedron_encode(), Vector2(1, 0.5f));
	const Vector3 v = Vector3(-0.3f, 0.5f, -0.7f).normalized();
	EXPECT_TRUE(Vector3::octahedron_decode(v.octahedron_encode()).is_equal_approx(v));
}

TEST(Vector3Perpendicular, ZeroVectorReports) {
	const Vector3 p = Vector3(0, 0, 2).get_any_perpendicular();
	EXPECT_TRUE(Math::is_zero_approx(p.dot(Vector3(0, 0, 1))));
	EXPECT_TRUE(p.is_normalized());

	ErrorCapture capture;
	EXPECT_EQ(Vector3().get_any_perpendicular(), Vector3());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"is_zero_approx()\" is true. Returning: Vector3(0, 0, 0)");
	EXPECT_EQ(capture.last().message, "The Vector3 must not be zero.");
}

TEST(Vector3iArithmetic, WrapsInsteadOfOverflowing) {
	EXPECT_EQ(Vector3i(INT32_MAX, 1, 2) * 2, Vector3i(-2, 2, 4));
	EXPECT_EQ(Vector3i(INT32_MIN, 0, 0) - Vector3i(1, 0, 0), Vector3i(INT32_MAX, 0, 0));
	EXPECT_EQ(Vector3i(-4, 5, INT32_MIN).abs(), Vector3i(4, 5, INT32_MIN));
}

} // namespace

namespace {

void expect_near(const Vector3 &p_got, const Vector3 &p_want, const char *p_name) {
	EXPECT_NEAR(p_got.x, p_want.x, 1e-6) << p_name;
	EXPECT_NEAR(p_got.y, p_want.y, 1e-6) << p_name;
	EXPECT_NEAR(p_got.z, p_want.z, 1e-6) << p_name;
}

TEST(Vector3Methods, LimitMoveSnap) {
	expect_near(Vector3(3, 4, 0).limit_length(), Vector3(0.6f, 0.8f, 0), "limit default");
	EXPECT_EQ(Vector3(3, 4, 0).limit_length(5), Vector3(3, 4, 0));
	EXPECT_EQ(Vector3().limit_length(), Vector3());
	expect_near(Vector3().move_toward(Vector3(3, 4, 0), 1), Vector3(0.6f, 0.8f, 0), "move step");
	EXPECT_EQ(Vector3().move_toward(Vector3(3, 4, 0), 5), Vector3(3, 4, 0));
	EXPECT_EQ(Vector3(1, 1, 1).move_toward(Vector3(1, 1, 1.000001f), 0), Vector3(1, 1, 1.000001f));
	expect_near(Vector3().move_toward(Vector3(3, 4, 0), -5), Vector3(-3, -4, 0), "move away");
	EXPECT_EQ(Vector3(1.26f, -1.26f, 0).snapped(Vector3(0.5f, 0.5f, 0.5f)), Vector3(1.5f, -1.5f, 0));
	EXPECT_EQ(Vector3(1.26f, -1.26f, 7).snapped(Vector3(0.5f, 0, 0.5f)), Vector3(1.5f, -1.26f, 7));
	EXPECT_EQ(Vector3(1.26f, 2, 3).snappedf(0), Vector3(1.26f, 2, 3));
	EXPECT_TRUE(Vector3(1.0004f, 0, 0).is_normalized());
	EXPECT_FALSE(Vector3(1.0006f, 0, 0).is_normalized());
	EXPECT_EQ(String(Vector3(1, 2.5f, -3)), "(1.0, 2.5, -3.0)");
	EXPECT_EQ(String(Vector3(-0.0f, 0, 0)), "(0.0, 0.0, 0.0)");
}

TEST(Vector3Methods, OuterAndRotation) {
	const Basis b = Vector3(1, 2, 3).outer(Vector3(4, 5, 6));
	EXPECT_EQ(b.rows[0], Vector3(4, 5, 6));
	EXPECT_EQ(b.rows[1], Vector3(8, 10, 12));
	EXPECT_EQ(b.rows[2], Vector3(12, 15, 18));
	const Vector3 r = Vector3(1, 0, 0).rotated(Vector3(0, 0, 1), (float)Math::PI / 2);
	expect_near(r, Vector3(0, 1, 0), "rotated");
	EXPECT_EQ(r.x, std::cos((float)Math::PI / 2));
	Vector3 in_place(1, 0, 0);
	in_place.rotate(Vector3(0, 0, 1), (float)Math::PI / 2);
	EXPECT_EQ(in_place, r);
}

TEST(Vector3Methods, OctahedralPacking) {
	struct Case {
		Vector2 uv;
		Vector3 want;
	};
	const Case cases[] = {
		{ Vector2(0.5f, 0.5f), Vector3(0, 0, 1) },
		{ Vector2(1, 0.5f), Vector3(1, 0, 0) },
		{ Vector2(0.5f, 1), Vector3(0, 1, 0) },
		{ Vector2(0, 0), Vector3(0, 0, -1) },
		{ Vector2(1, 0), Vector3(0, 0, -1) },
		{ Vector2(0, 1), Vector3(0, 0, -1) },
		{ Vector2(1, 1), Vector3(0, 0, -1) },
	};
	for (const Case &c : cases) {
		expect_near(Vector3::octahedron_decode(c.uv), c.want, String(c.uv).to_utf8().get_data());
	}

	EXPECT_EQ(Vector3(0, 0, 1).octahedron_tangent_encode(1), Vector2(0.5f, 0.75f));
	EXPECT_EQ(Vector3(0, 0, 1).octahedron_tangent_encode(-1), Vector2(0.5f, 0.25f));
	float sign = 0;
	expect_near(Vector3::octahedron_tangent_decode(Vector2(0.5f, 0.75f), &sign), Vector3(0, 0, 1), "tangent +");
	EXPECT_EQ(sign, 1.0f);
	expect_near(Vector3::octahedron_tangent_decode(Vector2(0.5f, 0.25f), &sign), Vector3(0, 0, 1), "tangent -");
	EXPECT_EQ(sign, -1.0f);
	// The plain encoding gives y = 0 here; the bias keeps the sign recoverable.
	const Vector2 down = Vector3(0, -1, 0).octahedron_tangent_encode(1);
	EXPECT_EQ(down, Vector2(0.5f, 0.5f + (1.0f / 32767.0f) * 0.5f));
	EXPECT_GT(down.y, 0.5f);
	const Vector3 back = Vector3::octahedron_tangent_decode(down, &sign);
	EXPECT_EQ(sign, 1.0f);
	EXPECT_NEAR(back.y, -1, 1e-4);
}

} // namespace
