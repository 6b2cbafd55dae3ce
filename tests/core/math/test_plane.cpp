#include "core/math/plane.h"

#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PlaneText, DistanceWithoutTrailingZero) {
	EXPECT_EQ(String(Plane(Vector3(0, 1, 0), 2)), "[N: (0.0, 1.0, 0.0), D: 2]");
	EXPECT_EQ(String(Plane(Vector3(1, 0, 0), -0.5f)), "[N: (1.0, 0.0, 0.0), D: -0.5]");
}

TEST(PlaneGeometry, NormalizeAndIntersect) {
	EXPECT_EQ(Plane(0, 0, 0, 5).normalized(), Plane(0, 0, 0, 0));
	EXPECT_EQ(Plane(0, 3, 4, 10).normalized(), Plane(0, 0.6f, 0.8f, 2));

	Vector3 point;
	EXPECT_TRUE(Plane(1, 0, 0, 1).intersect_3(Plane(0, 1, 0, 2), Plane(0, 0, 1, 3), &point));
	EXPECT_EQ(point, Vector3(1, 2, 3));
	EXPECT_FALSE(Plane(1, 0, 0, 1).intersect_3(Plane(1, 0, 0, 2), Plane(0, 0, 1, 3), &point));

	const Plane ground(Vector3(0, 1, 0), 0);
	EXPECT_TRUE(ground.intersects_segment(Vector3(0, 5, 0), Vector3(0, 0, 0), &point));
	EXPECT_EQ(point, Vector3(0, 0, 0));
	EXPECT_FALSE(ground.intersects_segment(Vector3(0, 5, 0), Vector3(1, 5, 0), &point));
	EXPECT_TRUE(ground.is_point_over(Vector3(0, 0.1f, 0)));
}

TEST(PlaneComparison, IdentityTreatsNaNAsEqual) {
	EXPECT_TRUE(Plane(0, 1, 0, NAN).is_same(Plane(0, 1, 0, NAN)));
	EXPECT_FALSE(Plane(0, 1, 0, NAN).is_same(Plane(0, 1, 0, 0)));
	EXPECT_FALSE(Plane(0, 1, 0, NAN) == Plane(0, 1, 0, NAN));
}

} // namespace
