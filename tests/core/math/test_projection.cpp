#include "core/math/projection.h"

#include "core/math/transform_3d.h"
#include "core/string/ustring.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Element (column c, row r) of A is 4c + r + 1.
Projection counting_matrix() {
	return Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
}

Projection mixing_matrix() {
	return Projection(Vector4(1, 0, 2, 0), Vector4(0, 1, 0, 3), Vector4(1, 1, 1, 1), Vector4(-1, 0, 0, 2));
}

void expect_same_matrix(const Projection &p_actual, const Projection &p_expected) {
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			EXPECT_EQ(p_actual.columns[c][r], p_expected.columns[c][r]) << "column " << c << " row " << r;
		}
	}
}

TEST(ProjectionProduct, MatchesHandComputedProduct) {
	// Column j of A x B is A applied to column j of B: for instance column 0
	// is 1 * A.c0 + 2 * A.c2 and column 3 is -A.c0 + 2 * A.c3.
	const Projection expected(Vector4(19, 22, 25, 28), Vector4(44, 48, 52, 56), Vector4(28, 32, 36, 40), Vector4(25, 26, 27, 28));
	expect_same_matrix(counting_matrix() * mixing_matrix(), expected);
}

TEST(ProjectionProduct, LeftOperandIsAppliedLast) {
	const Projection a = counting_matrix();
	const Projection b = mixing_matrix();
	const Vector4 v(0.5, -1, 2, 3);
	const Vector4 via_product = (a * b).xform(v);
	const Vector4 stepwise = a.xform(b.xform(v));
	EXPECT_TRUE(via_product.is_equal_approx(stepwise));

	// B x A differs: its first column is B applied to (1, 2, 3, 4).
	EXPECT_EQ((b * a).columns[0], Vector4(0, 5, 5, 17));
	EXPECT_NE(a * b, b * a);
}

TEST(ProjectionProduct, IdentityIsNeutralOnBothSides) {
	const Projection identity;
	const Projection b(Vector4(0.1f, -2.5f, 3e7f, 1e-7f), Vector4(-0.0f, 4, 5, 6), Vector4(7, 8.125f, 9, 10), Vector4(11, 12, -13, 0.3f));
	expect_same_matrix(identity * b, b);
	expect_same_matrix(b * identity, b);
}

TEST(ProjectionProduct, SumStartsFromPositiveZero) {
	// Every product term is -0.0; a sum seeded with the first term would keep
	// the negative sign, a sum seeded with 0 gives +0.0.
	const Vector4 negative_zeros(-0.0f, -0.0f, -0.0f, -0.0f);
	const Projection a(negative_zeros, negative_zeros, negative_zeros, negative_zeros);
	const Projection c = a * Projection();
	for (int col = 0; col < 4; col++) {
		for (int row = 0; row < 4; row++) {
			EXPECT_EQ(c.columns[col][row], 0.0f);
			EXPECT_FALSE(std::signbit(c.columns[col][row])) << "column " << col << " row " << row;
		}
	}
}

TEST(ProjectionProduct, NonFiniteElementsPropagate) {
	Projection a;
	a.columns[0][0] = std::numeric_limits<float>::quiet_NaN();
	const Projection c = a * Projection();
	// Row 0 of A meets every column of B (0 * NaN is NaN); the other rows stay exact.
	for (int col = 0; col < 4; col++) {
		EXPECT_TRUE(std::isnan(c.columns[col][0])) << "column " << col;
		for (int row = 1; row < 4; row++) {
			EXPECT_EQ(c.columns[col][row], col == row ? 1.0f : 0.0f);
		}
	}

	Projection inf_matrix;
	inf_matrix.columns[1][1] = std::numeric_limits<float>::infinity();
	const Projection d = inf_matrix * inf_matrix;
	EXPECT_EQ(d.columns[1][1], std::numeric_limits<float>::infinity());
	EXPECT_TRUE(std::isnan(d.columns[0][1])); // inf * 0
}

TEST(ProjectionTransformConversion, RoundTripsTheBasisColumnsAndOrigin) {
	const Transform3D t(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12));
	const Projection p(t);
	EXPECT_EQ(p.columns[0], Vector4(1, 4, 7, 0));
	EXPECT_EQ(p.columns[1], Vector4(2, 5, 8, 0));
	EXPECT_EQ(p.columns[2], Vector4(3, 6, 9, 0));
	EXPECT_EQ(p.columns[3], Vector4(10, 11, 12, 1));
	EXPECT_EQ(Transform3D(p), t);

	// The w components are dropped.
	Projection q = p;
	q.columns[0].w = 5;
	q.columns[3].w = 7;
	EXPECT_EQ(Transform3D(q), t);
	EXPECT_EQ(Transform3D(Projection()), Transform3D());
}

TEST(ProjectionText, ListsTheFourColumns) {
	EXPECT_EQ(String(Projection()), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]");
}

TEST(ProjectionDeterminant, HandComputedValues) {
	EXPECT_EQ(Projection(Vector4(2, 0, 0, 0), Vector4(0, 3, 0, 0), Vector4(0, 0, 4, 0), Vector4(0, 0, 0, 5)).determinant(), 120.0f);
	EXPECT_EQ(counting_matrix().determinant(), 0.0f);
	// Swapping two columns flips the sign.
	EXPECT_EQ(Projection(Vector4(0, 1, 0, 0), Vector4(1, 0, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)).determinant(), -1.0f);
}

TEST(ProjectionInverse, InverseTimesMatrixIsIdentity) {
	const Projection p = Projection::create_perspective(70, 1.5f, 0.1f, 100);
	const Projection product = p * p.inverse();
	for (int c = 0; c < 4; c++) {
		EXPECT_TRUE(product.columns[c].is_equal_approx(Projection().columns[c])) << String(product).to_utf8().get_data();
	}
	expect_same_matrix(Projection().inverse(), Projection());
}

TEST(ProjectionInverse, SingularMatrixReportsAndStaysUnchanged) {
	Projection singular = counting_matrix();
	singular.columns[0] = Vector4();
	const Projection before = singular;
	ErrorCapture capture;
	singular.invert();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"0.0 == r0[0]\" is true.");
	expect_same_matrix(singular, before);

	// A rank-deficient matrix fails at a later pivot.
	capture.clear();
	Projection rank_two = counting_matrix();
	rank_two.invert();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error.rfind("Condition \"0.0 == r", 0), 0u) << capture.last().error;
	expect_same_matrix(rank_two, counting_matrix());
}

TEST(ProjectionFrustum, RejectsEmptyRangesInOrder) {
	struct Case {
		float left, right, bottom, top, near_plane, far_plane;
		const char *error;
	};
	const Case cases[] = {
		{ 1, 1, -1, 1, 1, 10, "Condition \"p_right <= p_left\" is true." },
		{ -1, 1, 2, 1, 1, 10, "Condition \"p_top <= p_bottom\" is true." },
		{ -1, 1, -1, 1, 10, 10, "Condition \"p_far <= p_near\" is true." },
		{ 2, 1, 2, 1, 10, 1, "Condition \"p_right <= p_left\" is true." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Projection p = counting_matrix();
		p.set_frustum(c.left, c.right, c.bottom, c.top, c.near_plane, c.far_plane);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
		expect_same_matrix(p, counting_matrix());
	}

	const Projection f = Projection::create_frustum(-1, 1, -1, 1, 1, 3);
	EXPECT_EQ(f.columns[0][0], 1.0f);
	EXPECT_EQ(f.columns[2][2], -2.0f);
	EXPECT_EQ(f.columns[2][3], -1.0f);
	EXPECT_EQ(f.columns[3][2], -3.0f);
	EXPECT_EQ(f.columns[3][3], 0.0f);
}

TEST(ProjectionPerspective, EncodesNearFarAspectAndFov) {
	const Projection p = Projection::create_perspective(90, 1, 1, 101);
	EXPECT_NEAR(p.columns[0][0], 1.0f, 1e-6f);
	EXPECT_NEAR(p.columns[1][1], 1.0f, 1e-6f);
	EXPECT_FLOAT_EQ(p.columns[2][2], -1.02f);
	EXPECT_EQ(p.columns[2][3], -1.0f);
	EXPECT_FLOAT_EQ(p.columns[3][2], -2.02f);
	EXPECT_EQ(p.columns[3][3], 0.0f);
	EXPECT_NEAR(p.get_z_near(), 1.0f, 1e-4f);
	EXPECT_NEAR(p.get_z_far(), 101.0f, 1e-2f);
	EXPECT_NEAR(p.get_aspect(), 1.0f, 1e-6f);
	EXPECT_NEAR(p.get_fov(), 90.0f, 1e-4f);

	// A zero depth range leaves the matrix as it was.
	Projection unchanged = counting_matrix();
	unchanged.set_perspective(90, 1, 5, 5);
	expect_same_matrix(unchanged, counting_matrix());
}

TEST(ProjectionSameness, NaNIsTheSameAsNaN) {
	Projection a;
	a.columns[2][1] = std::numeric_limits<float>::quiet_NaN();
	const Projection b = a;
	EXPECT_TRUE(a.is_same(b));
	EXPECT_FALSE(a == b);
	Projection c = a;
	c.columns[0][0] = 2;
	EXPECT_FALSE(a.is_same(c));
}

} // namespace
