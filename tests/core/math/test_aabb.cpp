#include "core/math/aabb.h"

#include "core/string/ustring.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AABBText, PositionAndSize) {
	EXPECT_EQ(String(AABB(Vector3(0, 0, 0), Vector3(1, 2.5f, 3))), "[P: (0.0, 0.0, 0.0), S: (1.0, 2.5, 3.0)]");
}

TEST(AABBGeometry, MergeIntersectionAndAxes) {
	const AABB a(Vector3(0, 0, 0), Vector3(2, 2, 2));
	EXPECT_EQ(a.merge(AABB(Vector3(-1, 1, 1), Vector3(1, 3, 1))), AABB(Vector3(-1, 0, 0), Vector3(3, 4, 2)));
	// Touching boxes overlap in a zero-size box; separated boxes give the zero box.
	EXPECT_EQ(a.intersection(AABB(Vector3(2, 0, 0), Vector3(1, 1, 1))), AABB(Vector3(2, 0, 0), Vector3(0, 1, 1)));
	EXPECT_EQ(a.intersection(AABB(Vector3(5, 0, 0), Vector3(1, 1, 1))), AABB());
	EXPECT_FALSE(a.intersects(AABB(Vector3(2, 0, 0), Vector3(1, 1, 1))));
	EXPECT_EQ(AABB(Vector3(), Vector3(2, 2, 1)).get_longest_axis_index(), 0);
	EXPECT_EQ(AABB(Vector3(), Vector3(1, 3, 3)).get_longest_axis_index(), 1);
	EXPECT_EQ(AABB(Vector3(), Vector3(2, 1, 1)).get_shortest_axis_index(), 1);
	EXPECT_FALSE(AABB(Vector3(0, 0, 0), Vector3(1, 0, 1)).intersects_plane(Plane(Vector3(0, 1, 0), 0)));
	EXPECT_TRUE(a.intersects_plane(Plane(Vector3(0, 1, 0), 1)));
}

TEST(AABBEdges, TwelveEdgesAndAReportBeyond) {
	const AABB a(Vector3(0, 0, 0), Vector3(1, 2, 3));
	Vector3 from, to;
	a.get_edge(0, from, to);
	EXPECT_EQ(from, Vector3(1, 0, 0));
	EXPECT_EQ(to, Vector3(0, 0, 0));
	a.get_edge(11, from, to);
	EXPECT_EQ(from, Vector3(1, 0, 3));
	EXPECT_EQ(to, Vector3(1, 2, 3));

	ErrorCapture capture;
	a.get_edge(12, from, to);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_edge = 12 is out of bounds (12 = 12).");
	EXPECT_EQ(from, Vector3(1, 0, 3));
}

TEST(AABBComparison, IdentityTreatsNaNAsEqual) {
	const AABB a(Vector3(NAN, 0, 0), Vector3(1, 1, 1));
	EXPECT_TRUE(a.is_same(a));
	EXPECT_FALSE(a == a);
}

} // namespace
