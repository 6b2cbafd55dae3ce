#include "core/math/transform_2d.h"

#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Transform2DText, AxesAndOrigin) {
	EXPECT_EQ(String(Transform2D()), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]");
	EXPECT_EQ(String(Transform2D(1, 2, 3, 4, 5.5f, 6)), "[X: (1.0, 2.0), Y: (3.0, 4.0), O: (5.5, 6.0)]");
}

TEST(Transform2DProduct, AppliesTheRightOperandFirst) {
	const Transform2D rotate((float)Math::PI / 2, Vector2());
	const Transform2D move(0, Vector2(1, 0));
	// Move first, then rotate: (0, 0) -> (1, 0) -> (0, 1).
	EXPECT_TRUE((rotate * move).xform(Vector2()).is_equal_approx(Vector2(0, 1)));
	EXPECT_TRUE((move * rotate).xform(Vector2()).is_equal_approx(Vector2(1, 0)));
}

TEST(Transform2DInverse, AffineInverseUndoesRotationScaleAndOrigin) {
	const Transform2D t(0.3f, Size2(2, 3), 0, Vector2(5, 7));
	const Transform2D identity = t.affine_inverse() * t;
	EXPECT_TRUE(identity.is_equal_approx(Transform2D())) << String(identity).to_utf8().get_data();
	EXPECT_TRUE(t.get_scale().is_equal_approx(Size2(2, 3)));
	EXPECT_EQ(Transform2D(-2, 0, 0, 3, 0, 0).get_scale(), Size2(2, -3));
	EXPECT_EQ(Transform2D(1, 0, 2, 0, 0, 0).get_scale().y, 0.0f);
}

} // namespace

namespace {

const float PI_F = (float)Math::PI;

Transform2D rotation_scale(float p_rotation, Vector2 p_scale, Vector2 p_origin = Vector2()) {
	return Transform2D(p_rotation, p_scale, 0, p_origin);
}

TEST(Transform2DMethods, DeterminantSkewAndConformal) {
	EXPECT_EQ(Transform2D(0, Vector2(1, 1), 0, Vector2()), Transform2D());
	EXPECT_EQ(Transform2D().determinant(), 1);
	Transform2D scaled;
	scaled.scale(Vector2(2, 3));
	EXPECT_EQ(scaled.determinant(), 6);
	EXPECT_LT(Transform2D(1, 0, 0, -1, 0, 0).determinant(), 0);

	EXPECT_EQ(Transform2D().get_skew(), 0);
	// Parallel axes: the dot product may round past 1 and must not give NaN.
	EXPECT_FALSE(std::isnan(Transform2D(1, 1, 1, 1.0000001f, 0, 0).get_skew()));
	EXPECT_NEAR(Transform2D(0, Vector2(1, 1), 0.5f, Vector2()).get_skew(), 0.5f, 1e-6);

	EXPECT_TRUE(rotation_scale(0.7f, Vector2(2, 2)).is_conformal());
	EXPECT_TRUE(Transform2D(2, 0, 0, -2, 0, 0).is_conformal());
	EXPECT_FALSE(rotation_scale(0.7f, Vector2(1, 2)).is_conformal());
}

TEST(Transform2DMethods, InversesUndoTheTransform) {
	const Transform2D rigid(0.6f, Vector2(3, -2));
	EXPECT_TRUE((rigid.inverse() * rigid).is_equal_approx(Transform2D()));
	const Transform2D stretched = rotation_scale(0.6f, Vector2(2, 3), Vector2(1, 1));
	EXPECT_FALSE((stretched.inverse() * stretched).is_equal_approx(Transform2D()));
	EXPECT_TRUE((stretched.affine_inverse() * stretched).is_equal_approx(Transform2D()));
	Transform2D t = rigid;
	t.invert();
	EXPECT_EQ(t, rigid.inverse());
}

TEST(Transform2DMethods, RotateScaleTranslateInParentOrLocalFrame) {
	const Transform2D t(Vector2(1, 0), Vector2(0, 1), Vector2(2, 0));
	EXPECT_TRUE(t.rotated(PI_F / 2).columns[2].is_equal_approx(Vector2(0, 2)));
	EXPECT_EQ(t.rotated_local(PI_F / 2).columns[2], Vector2(2, 0));
	EXPECT_EQ(t.scaled(Vector2(3, 4)), Transform2D(3, 0, 0, 4, 6, 0));
	EXPECT_EQ(t.scaled_local(Vector2(3, 4)), Transform2D(3, 0, 0, 4, 2, 0));
	const Transform2D turned(PI_F, Vector2(2, 0));
	EXPECT_EQ(turned.translated(Vector2(1, 0)).columns[2], Vector2(3, 0));
	EXPECT_TRUE(turned.translated_local(Vector2(1, 0)).columns[2].is_equal_approx(Vector2(1, 0)));
	EXPECT_EQ(turned.untranslated().columns[2], Vector2());
	Transform2D moved = turned;
	moved.translate_local(1, 0);
	EXPECT_EQ(moved, turned.translated_local(Vector2(1, 0)));
	Transform2D rotated = t;
	rotated.rotate(PI_F / 2);
	EXPECT_EQ(rotated, t.rotated(PI_F / 2));
	Transform2D product = t;
	product *= Transform2D(PI_F / 2, Vector2(1, 1));
	EXPECT_EQ(product, t * Transform2D(PI_F / 2, Vector2(1, 1)));
}

TEST(Transform2DMethods, SettersKeepTheOtherParts) {
	Transform2D t = rotation_scale(0.3f, Vector2(2, 3), Vector2(5, 6));
	t.set_rotation(1.0f);
	EXPECT_NEAR(t.get_rotation(), 1.0f, 1e-6);
	EXPECT_TRUE(t.get_scale().is_equal_approx(Vector2(2, 3)));
	EXPECT_EQ(t.columns[2], Vector2(5, 6));

	t.set_scale(Vector2(4, 5));
	EXPECT_TRUE(t.get_scale().is_equal_approx(Vector2(4, 5)));

	Transform2D zero_column(0, 0, 0, 1, 0, 0);
	zero_column.set_scale(Vector2(7, 7));
	EXPECT_EQ(zero_column.columns[0], Vector2());

	Transform2D nan_rotation = rotation_scale(0, Vector2(2, 2));
	nan_rotation.set_rotation(NAN);
	EXPECT_EQ(nan_rotation.columns[0], Vector2());
	EXPECT_EQ(nan_rotation.columns[1], Vector2());

	Transform2D skewed;
	skewed.set_skew(0.25f);
	EXPECT_NEAR(skewed.get_skew(), 0.25f, 1e-6);
	Transform2D flat(1, 0, 2, 0, 0, 0);
	flat.set_skew(0.25f);
	EXPECT_EQ(flat.columns[1], Vector2());
}

TEST(Transform2DMethods, InterpolationTakesTheShorterWay) {
	const Transform2D a = rotation_scale(0.4f, Vector2(2, 3), Vector2(1, 2));
	EXPECT_TRUE(a.interpolate_with(Transform2D(), 0).is_equal_approx(a));
	const Transform2D from = rotation_scale(170 * PI_F / 180, Vector2(1, 1));
	const Transform2D to = rotation_scale(-170 * PI_F / 180, Vector2(1, 1));
	const Transform2D mid = from.interpolate_with(to, 0.5f);
	EXPECT_NEAR(std::fabs(mid.get_rotation()), PI_F, 1e-5);
	const Transform2D halfway = Transform2D().interpolate_with(rotation_scale(0, Vector2(3, 3), Vector2(4, 8)), 0.5f);
	EXPECT_TRUE(halfway.get_scale().is_equal_approx(Vector2(2, 2)));
	EXPECT_EQ(halfway.columns[2], Vector2(2, 4));
}

TEST(Transform2DMethods, LookingAtAndOrthonormalized) {
	const Transform2D t = rotation_scale(0.5f, Vector2(2, 2), Vector2(1, 1));
	const Transform2D look = t.looking_at(Vector2(1, 5));
	EXPECT_EQ(look.columns[2], Vector2(1, 1));
	EXPECT_NEAR(look.columns[0].length(), 1, 1e-5);
	EXPECT_NEAR(look.columns[1].length(), 1, 1e-5);
	EXPECT_NEAR(look.get_rotation(), PI_F / 2, 1e-5);

	const Transform2D o = Transform2D(2, 0, 1, 3, 7, 8).orthonormalized();
	EXPECT_EQ(o, Transform2D(1, 0, 0, 1, 7, 8));
	Transform2D in_place(2, 0, 1, 3, 7, 8);
	in_place.orthonormalize();
	EXPECT_EQ(in_place, o);
}

TEST(Transform2DMethods, SameAndApproxTreatNaNDifferently) {
	const Transform2D n(NAN, 0, 0, 1, 0, 0);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n.is_equal_approx(n));
	EXPECT_FALSE(n.is_finite());
}

} // namespace
