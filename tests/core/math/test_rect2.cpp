#include "core/math/rect2.h"

#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Rect2Text, PositionAndSize) {
	EXPECT_EQ(String(Rect2(1, 2, 3.5f, 4)), "[P: (1.0, 2.0), S: (3.5, 4.0)]");
	EXPECT_EQ(String(Rect2i(1, -2, 3, 4)), "[P: (1, -2), S: (3, 4)]");
}

TEST(Rect2Conversion, TruncatesAndWidens) {
	EXPECT_EQ(Rect2i(Rect2(-1.5f, 2.7f, 3.9f, -0.1f)), Rect2i(-1, 2, 3, 0));
	EXPECT_EQ(Rect2(Rect2i(1, 2, 3, 4)), Rect2(1, 2, 3, 4));
}

TEST(Rect2Geometry, OverlapIsStrict) {
	const Rect2 r(0, 0, 10, 10);
	EXPECT_FALSE(r.intersects(Rect2(10, 0, 5, 5)));
	EXPECT_TRUE(r.intersects(Rect2(9, 0, 5, 5)));
	EXPECT_EQ(r.intersection(Rect2(5, 5, 10, 10)), Rect2(5, 5, 5, 5));
	EXPECT_EQ(r.intersection(Rect2(20, 20, 1, 1)), Rect2());
	EXPECT_EQ(r.merge(Rect2(-5, 2, 1, 1)), Rect2(-5, 0, 15, 10));
	EXPECT_EQ(r.expand(Vector2(12, -1)), Rect2(0, -1, 12, 11));
	EXPECT_TRUE(r.has_point(Vector2(0, 0)));
	EXPECT_FALSE(r.has_point(Vector2(10, 5)));
}

TEST(Rect2Geometry, TransformedOverlapAgreesWithPlainOverlapUnderIdentity) {
	const Rect2 r(0, 0, 10, 10);
	EXPECT_FALSE(r.intersects_transformed(Transform2D(), Rect2(10, 0, 5, 5)));
	EXPECT_TRUE(r.intersects_transformed(Transform2D(), Rect2(9, 0, 5, 5)));
	// A square turned by 45 degrees around (12, 5): its corner reaches x = 9.9.
	const Transform2D turned((float)Math::PI / 4, Vector2(12, 5));
	EXPECT_TRUE(r.intersects_transformed(turned, Rect2(-1.5f, -1.5f, 3, 3)));
	EXPECT_FALSE(r.intersects_transformed(turned, Rect2(-1, -1, 2, 2)));
}

TEST(Rect2Geometry, SegmentHitsReportPointAndNormal) {
	const Rect2 r(0, 0, 10, 10);
	Vector2 pos, normal;
	EXPECT_TRUE(r.intersects_segment(Vector2(-5, 5), Vector2(5, 5), &pos, &normal));
	EXPECT_EQ(pos, Vector2(0, 5));
	EXPECT_EQ(normal, Vector2(-1, 0));
	EXPECT_FALSE(r.intersects_segment(Vector2(15, 5), Vector2(20, 5)));
	EXPECT_TRUE(r.intersects_segment(Vector2(5, 5), Vector2(6, 5), &pos, &normal));
	EXPECT_EQ(pos, Vector2(5, 5));
	EXPECT_EQ(normal, Vector2(0, 0));
}

TEST(Rect2iGeometry, AbsGivesNonNegativeSize) {
	EXPECT_EQ(Rect2i(10, 10, -4, 6).abs(), Rect2i(6, 10, 4, 6));
	EXPECT_EQ(Rect2i(1, 2, 3, 4).abs(), Rect2i(1, 2, 3, 4));
	EXPECT_EQ(Rect2(10, 10, -4, 6).abs(), Rect2(6, 10, 4, 6));
	// Wrapping, not undefined: the size of -2147483648 stays itself.
	EXPECT_EQ(Rect2i(0, 0, INT32_MIN, 1).abs(), Rect2i(INT32_MIN, 0, INT32_MIN, 1));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).intersection(Rect2i(5, -5, 10, 10)), Rect2i(5, 0, 5, 5));
	EXPECT_EQ(Rect2i(0, 0, 2, 2).grow_individual(1, 2, 3, 4), Rect2i(-1, -2, 6, 8));
}

} // namespace
