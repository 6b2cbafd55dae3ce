#include "core/math/vector4.h"

#include "core/math/vector4i.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(Vector4Text, FourComponents) {
	EXPECT_EQ(String(Vector4(1, 2, 3, 4)), "(1.0, 2.0, 3.0, 4.0)");
	EXPECT_EQ(String(Vector4(0.5f, -1, 0, 1e6f)), "(0.5, -1.0, 0.0, 1000000.0)");
	EXPECT_EQ(String(Vector4i(1, -2, 3, -4)), "(1, -2, 3, -4)");
}

TEST(Vector4Conversion, TruncatesAndWidens) {
	EXPECT_EQ(Vector4i(Vector4(-1.5f, 1.5f, NaN, 0.999f)), Vector4i(-1, 1, 0, 0));
	EXPECT_EQ(Vector4(Vector4i(1, 2, 3, -4)), Vector4(1, 2, 3, -4));
}

TEST(Vector4Queries, AxisIndicesAndNormalization) {
	EXPECT_EQ(Vector4(1, 3, 3, 0).max_axis_index(), Vector4::AXIS_Y);
	EXPECT_EQ(Vector4(0, 0, 5, 5).min_axis_index(), Vector4::AXIS_Y);
	EXPECT_EQ(Vector4().normalized(), Vector4());
	EXPECT_EQ(Vector4(1, NaN, 0, 0).normalized(), Vector4());
	EXPECT_EQ(Vector4(0, 3, 0, 4).normalized(), Vector4(0, 0.6f, 0, 0.8f));
	EXPECT_FALSE(Vector4(0.00001f, 0, 0, 0).is_zero_approx());
	EXPECT_TRUE(Vector4(0.000009f, 0, 0, 0).is_zero_approx());
	EXPECT_TRUE(Vector4(NaN, 1, 2, NaN).is_same(Vector4(NaN, 1, 2, NaN)));
	EXPECT_FALSE(Vector4(NaN, 1, 2, 3).is_same(Vector4(0, 1, 2, 3)));
}

} // namespace
