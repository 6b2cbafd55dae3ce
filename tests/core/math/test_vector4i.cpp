#include "core/math/vector4i.h"

#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/math/vector4.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

namespace {

TEST(Vector4iAxisIndex, TiesGoLowForMaxAndHighForMin) {
	EXPECT_EQ(Vector4i(7, 7, 7, 7).max_axis_index(), Vector4i::AXIS_X);
	EXPECT_EQ(Vector4i(7, 7, 7, 7).min_axis_index(), Vector4i::AXIS_W);
	EXPECT_EQ(Vector4i(1, 5, 5, 2).max_axis_index(), Vector4i::AXIS_Y);
	EXPECT_EQ(Vector4i(3, 1, 1, 4).min_axis_index(), Vector4i::AXIS_Z);
	EXPECT_EQ(Vector4i(-1, -2, -3, 9).max_axis_index(), Vector4i::AXIS_W);
	EXPECT_EQ(Vector4i(-9, 0, 0, 0).min_axis_index(), Vector4i::AXIS_X);
}

TEST(Vector4iClamp, LowerBoundIsTestedFirst) {
	EXPECT_EQ(Vector4i(5, -5, 0, 12).clamp(Vector4i(0, 0, 0, 0), Vector4i(10, 10, 10, 10)), Vector4i(5, 0, 0, 10));
	// Inverted bounds: below min gives min, everything else gives max.
	EXPECT_EQ(Vector4i(5, 10, 20, 9).clampi(10, 0), Vector4i(10, 0, 0, 10));
	EXPECT_EQ(Vector4i(INT32_MIN, INT32_MAX, 3, -3).clampi(-3, 3), Vector4i(-3, 3, 3, -3));
}

TEST(Vector4iSnapped, HalvesGoTowardPositiveInfinity) {
	EXPECT_EQ(Vector4i(5, -5, -15, 7).snapped(Vector4i(10, 10, 10, -5)), Vector4i(10, 0, -10, 5));
	EXPECT_EQ(Vector4i(4, -4, 14, 16).snappedi(10), Vector4i(0, 0, 10, 20));
	const Vector4i v(123, -456, INT32_MAX, INT32_MIN);
	EXPECT_EQ(v.snappedi(0), v);
	EXPECT_EQ(v.snapped(Vector4i(0, 0, 0, 0)), v);
}

TEST(Vector4iText, DecimalComponents) {
	EXPECT_EQ(String(Vector4i()), "(0, 0, 0, 0)");
	EXPECT_EQ(String(Vector4i(-1, 2, -3, 40)), "(-1, 2, -3, 40)");
	EXPECT_EQ(String(Vector4i(INT32_MIN, INT32_MAX, 0, 0)), "(-2147483648, 2147483647, 0, 0)");
}

TEST(Vector4iConversion, TruncatesTowardZeroAndRoundsToNearestFloat) {
	EXPECT_EQ(Vector4i(Vector4(1.9f, -1.9f, 0.5f, -0.5f)), Vector4i(1, -1, 0, 0));
	const Vector4 widened = Vector4(Vector4i(16777217, -16777219, 3, 0));
	EXPECT_EQ(widened.x, 16777216.0f);
	EXPECT_EQ(widened.y, -16777220.0f);
	EXPECT_EQ(widened.z, 3.0f);
}

TEST(Vector4iLerp, WeightZeroGivesFromExactlyAndWeightIsNotClamped) {
	const Vector2 from(0.1f, -3.7f);
	EXPECT_EQ(from.lerp(Vector2(1e6f, 42.0f), 0.0f), from);
	EXPECT_EQ(Vector2(0, 10).lerp(Vector2(10, 20), 2.0f), Vector2(20, 30));
	EXPECT_EQ(Math::lerp(0.3f, 1e7f, 0.0f), 0.3f);
	EXPECT_EQ(Math::lerp(1.0f, 3.0f, -0.5f), 0.0f);
}

} // namespace
