#include "core/math/vector2.h"

#include "core/math/vector2i.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

TEST(Vector2Text, WholeNumbersKeepATrailingZero) {
	EXPECT_EQ(String(Vector2(1, 2)), "(1.0, 2.0)");
	EXPECT_EQ(String(Vector2(3.5f, -0.25f)), "(3.5, -0.25)");
	EXPECT_EQ(String(Vector2(-0.0f, 1234567)), "(0.0, 1234567.0)");
	EXPECT_EQ(String(Vector2(NaN, -INF)), "(nan, -inf)");
	EXPECT_EQ(String(Vector2i(-3, 2147483647)), "(-3, 2147483647)");
}

TEST(Vector2Conversion, FloatToIntTruncatesTowardZero) {
	EXPECT_EQ(Vector2i(Vector2(-1.7f, 1.7f)), Vector2i(-1, 1));
	EXPECT_EQ(Vector2i(Vector2(-0.5f, 0.99f)), Vector2i(0, 0));
	// Beyond the integer range and NaN, where a plain cast is undefined.
	EXPECT_EQ(Vector2i(Vector2(1e10f, -1e10f)), Vector2i(INT32_MAX, INT32_MIN));
	EXPECT_EQ(Vector2i(Vector2(NaN, 3)), Vector2i(0, 3));
	EXPECT_EQ(Vector2(Vector2i(-7, 16777217)), Vector2(-7, 16777216.0f));
}

TEST(Vector2Normalize, DegenerateVectorsBecomeZero) {
	EXPECT_EQ(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f));
	const Vector2 degenerate[] = { Vector2(0, 0), Vector2(3e-30f, 0), Vector2(INF, 1), Vector2(NaN, 1) };
	for (const Vector2 &v : degenerate) {
		EXPECT_EQ(v.normalized(), Vector2()) << String(v).to_utf8().get_data();
	}
	EXPECT_TRUE(Vector2(-5, 12).normalized().is_normalized());
}

TEST(Vector2Comparison, ApproximateAndIdentity) {
	EXPECT_TRUE(Vector2(100000, 0).is_equal_approx(Vector2(100000.9f, 0)));
	EXPECT_FALSE(Vector2(0, 0).is_equal_approx(Vector2(0.00001f, 0)));
	EXPECT_FALSE(Vector2(NaN, 0).is_equal_approx(Vector2(NaN, 0)));
	EXPECT_TRUE(Vector2(NaN, 1).is_same(Vector2(NaN, 1)));
	EXPECT_FALSE(Vector2(NaN, 1) == Vector2(NaN, 1));
	EXPECT_TRUE(Vector2(-0.0f, 0).is_same(Vector2(0, 0)));
	EXPECT_TRUE(Vector2(0.000009f, -0.000009f).is_zero_approx());
	EXPECT_TRUE(Vector2(1, 2) < Vector2(1, 3));
	EXPECT_TRUE(Vector2(0, 9) < Vector2(1, 0));
}

TEST(Vector2Arithmetic, RoundsHalvesAwayFromZero) {
	EXPECT_EQ(Vector2(-2.5f, 2.5f).round(), Vector2(-3, 3));
	EXPECT_EQ(Vector2(0.49999997f, -0.5f).round(), Vector2(0, -1));
	EXPECT_EQ(Vector2(1, 2).cross(Vector2(3, 4)), -2.0f);
	EXPECT_EQ(Vector2(1, 2).dot(Vector2(3, 4)), 11.0f);
	EXPECT_TRUE(Vector2(1, 0).rotated((float)Math::PI / 2).is_equal_approx(Vector2(0, 1)));
	EXPECT_EQ(2.0f * Vector2(1, -2) + Vector2(1, 1), Vector2(3, -3));
}

TEST(Vector2iArithmetic, WrapsInsteadOfOverflowing) {
	EXPECT_EQ(Vector2i(-3, 5).abs(), Vector2i(3, 5));
	EXPECT_EQ(Vector2i(INT32_MIN, 1).abs(), Vector2i(INT32_MIN, 1));
	EXPECT_EQ(Vector2i(INT32_MAX, 0) + Vector2i(1, 0), Vector2i(INT32_MIN, 0));
	EXPECT_EQ(-Vector2i(INT32_MIN, 2), Vector2i(INT32_MIN, -2));
	EXPECT_EQ(Vector2i(INT32_MIN, 7) / -1, Vector2i(INT32_MIN, -7));
	EXPECT_EQ(Vector2i(INT32_MIN, 7) % -1, Vector2i(0, 0));
	EXPECT_EQ(Vector2i(7, -7) / 2, Vector2i(3, -3));
	EXPECT_EQ(Vector2i(3, 4).length_squared(), 25);
}

} // namespace

namespace {

struct Vector2Case {
	const char *name;
	Vector2 got;
	Vector2 want;
};

void expect_cases(const std::vector<Vector2Case> &p_cases) {
	for (const Vector2Case &c : p_cases) {
		EXPECT_TRUE(c.got.is_same(c.want)) << c.name << ": got " << String(c.got).to_utf8().get_data() << ", want " << String(c.want).to_utf8().get_data();
	}
}

TEST(Vector2Methods, ComputeAsDefinedTable) {
	expect_cases({
		{ "reflect", Vector2(1, -1).reflect(Vector2(0, 1)), Vector2(-1, -1) },
		{ "bounce", Vector2(1, -1).bounce(Vector2(0, 1)), Vector2(1, 1) },
		{ "reflect scales with normal", Vector2(1, 0).reflect(Vector2(2, 0)), Vector2(7, 0) },
		{ "slide", Vector2(3, -4).slide(Vector2(0, 1)), Vector2(3, 0) },
		{ "project", Vector2(2, 3).project(Vector2(4, 0)), Vector2(2, 0) },
		{ "limit default", Vector2(3, 4).limit_length(), Vector2(0.6f, 0.8f) },
		{ "limit equal", Vector2(3, 4).limit_length(5), Vector2(3, 4) },
		{ "limit zero", Vector2().limit_length(), Vector2() },
		{ "move reaches", Vector2(0, 0).move_toward(Vector2(3, 4), 5), Vector2(3, 4) },
		{ "move step", Vector2(0, 0).move_toward(Vector2(3, 4), 1), Vector2(0.6f, 0.8f) },
		{ "move tiny distance", Vector2(1, 1).move_toward(Vector2(1, 1.000001f), 0), Vector2(1, 1.000001f) },
		{ "move away", Vector2(0, 0).move_toward(Vector2(3, 4), -5), Vector2(-3, -4) },
		{ "posmod positive", Vector2(-1, 4).posmod(3), Vector2(2, 1) },
		{ "posmod negative", Vector2(1, -4).posmod(-3), Vector2(-2, -1) },
		{ "posmod positive zeros", Vector2(-1, 0).posmod(1), Vector2(0, 0) },
		{ "posmodv", Vector2(-1, 7).posmodv(Vector2(3, 4)), Vector2(2, 3) },
		{ "sign", Vector2(NaN, -0.0f).sign(), Vector2(0, 0) },
		{ "sign nonzero", Vector2(-2, 5).sign(), Vector2(-1, 1) },
		{ "clamp crossing below", Vector2(0, 0).clamp(Vector2(5, 5), Vector2(1, 1)), Vector2(5, 5) },
		{ "clamp crossing", Vector2(7, 3).clamp(Vector2(5, 5), Vector2(1, 1)), Vector2(1, 5) },
		{ "clamp NaN passes", Vector2(NaN, 9).clamp(Vector2(0, 0), Vector2(1, 1)), Vector2(NaN, 1) },
		{ "clampf", Vector2(-3, 0.5f).clampf(0, 1), Vector2(0, 0.5f) },
		{ "snapped", Vector2(1.26f, -1.26f).snapped(Vector2(0.5f, 0)), Vector2(1.5f, -1.26f) },
		{ "snappedf zero", Vector2(1.26f, 3).snappedf(0), Vector2(1.26f, 3) },
		{ "from_angle", Vector2::from_angle(0), Vector2(1, 0) },
	});
	// posmod must hand back +0.0, not -0.0.
	EXPECT_FALSE(std::signbit(Vector2(-1, 0).posmod(1).x));
	// The projection onto the zero vector divides 0 by 0.
	EXPECT_FALSE(Vector2(1, 1).project(Vector2()).is_finite());
}

TEST(Vector2Methods, TestsAndAngles) {
	EXPECT_TRUE(Vector2(1, 0).is_normalized());
	EXPECT_TRUE(Vector2(0.6f, 0.8f).is_normalized());
	EXPECT_TRUE(Vector2(1.0004f, 0).is_normalized());
	EXPECT_FALSE(Vector2(1.0006f, 0).is_normalized());
	EXPECT_FALSE(Vector2(NaN, 0).is_normalized());
	EXPECT_TRUE(Vector2(NaN, 1).is_same(Vector2(NaN, 1)));
	EXPECT_FALSE(Vector2(0, 1).is_same(Vector2(NaN, 1)));
	EXPECT_TRUE(Vector2(0.0f, 1).is_same(Vector2(-0.0f, 1)));
	EXPECT_FLOAT_EQ(Vector2(1, 0).angle_to(Vector2(0, 1)), (float)Math::PI / 2);
	EXPECT_FLOAT_EQ(Vector2(0, 1).angle_to(Vector2(1, 0)), -(float)Math::PI / 2);
	EXPECT_FLOAT_EQ(Vector2(1, 1).angle_to_point(Vector2(1, 3)), (float)Math::PI / 2);
}

TEST(Vector2iMethods, ClampLengthAndSnap) {
	EXPECT_EQ(Vector2i(0, 9).clamp(Vector2i(5, 5), Vector2i(1, 1)), Vector2i(5, 1));
	EXPECT_EQ(Vector2i(-4, 4).clampi(-2, 2), Vector2i(-2, 2));
	EXPECT_EQ(Vector2i(2147483647, 0).length_squared(), int64_t(2147483647) * 2147483647);
	EXPECT_DOUBLE_EQ(Vector2i(3, 4).length(), 5.0);
	EXPECT_EQ(Vector2i(7, -7).snappedi(5), Vector2i(5, -5));
	EXPECT_EQ(Vector2i(7, -8).snappedi(0), Vector2i(7, -8));
	EXPECT_EQ(Vector2i(8, 12).snapped(Vector2i(5, 10)), Vector2i(10, 10));
	EXPECT_EQ(String(Vector2i(1, -2)), "(1, -2)");
	EXPECT_EQ(String(Vector2(1, 2.5f)), "(1.0, 2.5)");
}

} // namespace
