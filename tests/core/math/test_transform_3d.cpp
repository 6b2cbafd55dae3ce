#include "core/math/transform_3d.h"

#include "core/string/ustring.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Transform3DText, AxesAndOrigin) {
	EXPECT_EQ(String(Transform3D()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 0.0, 0.0)]");
	EXPECT_EQ(String(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(0.5f, 0, -1))),
		"[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.0), O: (0.5, 0.0, -1.0)]");
}

TEST(Transform3DInverse, AffineInverseHandlesScaleAndShear) {
	const Transform3D t(Basis(2, 0.5f, 0, 0, 3, 0, 0.25f, 0, 1), Vector3(1, -2, 3));
	EXPECT_TRUE((t.affine_inverse() * t).is_equal_approx(Transform3D()));
	EXPECT_TRUE((t * t.affine_inverse()).is_equal_approx(Transform3D()));

	const Transform3D rigid(Basis(Vector3(0, 1, 0), 0.8f), Vector3(4, 5, 6));
	EXPECT_TRUE((rigid.inverse() * rigid).is_equal_approx(Transform3D()));
	// The transposing inverse is wrong for a scaled basis.
	EXPECT_FALSE((t.inverse() * t).is_equal_approx(Transform3D()));
}

TEST(Transform3DProduct, AppliesTheRightOperandFirst) {
	const Transform3D move(Basis(), Vector3(1, 0, 0));
	const Transform3D turn(Basis(Vector3(0, 0, 1), (float)Math::PI / 2), Vector3());
	EXPECT_TRUE((turn * move).xform(Vector3()).is_equal_approx(Vector3(0, 1, 0)));
	EXPECT_TRUE((move * turn).xform(Vector3()).is_equal_approx(Vector3(1, 0, 0)));
	const Vector3 p(3, -1, 2);
	EXPECT_TRUE(turn.xform_inv(turn.xform(p)).is_equal_approx(p));
}

TEST(Transform3DRotation, ParentSpaceTurnsTheOriginLocalSpaceKeepsIt) {
	const Transform3D t(Basis(), Vector3(1, 0, 0));
	const real_t quarter = real_t(Math::PI / 2);
	const Transform3D parent = t.rotated(Vector3(0, 1, 0), quarter);
	EXPECT_TRUE(parent.origin.is_equal_approx(Vector3(0, 0, -1)));
	const Transform3D local = t.rotated_local(Vector3(0, 1, 0), quarter);
	EXPECT_TRUE(local.origin.is_equal_approx(Vector3(1, 0, 0)));
	EXPECT_TRUE(local.basis.is_equal_approx(parent.basis));

	Transform3D in_place = t;
	in_place.rotate(Vector3(0, 1, 0), quarter);
	EXPECT_TRUE(in_place.is_equal_approx(parent));

	// Local rotation composes on the right of a non-trivial basis.
	const Transform3D scaled(Basis::from_scale(Vector3(2, 1, 1)), Vector3());
	EXPECT_TRUE(scaled.rotated_local(Vector3(0, 0, 1), quarter).basis.is_equal_approx(scaled.basis * Basis(Vector3(0, 0, 1), quarter)));
	EXPECT_TRUE(scaled.rotated(Vector3(0, 0, 1), quarter).basis.is_equal_approx(Basis(Vector3(0, 0, 1), quarter) * scaled.basis));
}

TEST(Transform3DTranslation, LocalOffsetsFollowTheBasis) {
	const Transform3D t(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 1, 1));
	EXPECT_TRUE(t.translated_local(Vector3(1, 0, 0)).origin.is_equal_approx(Vector3(3, 1, 1)));
	EXPECT_TRUE(t.translated(Vector3(1, 0, 0)).origin.is_equal_approx(Vector3(2, 1, 1)));
	Transform3D moved = t;
	moved.translate_local(0, 1, 0);
	EXPECT_TRUE(moved.origin.is_equal_approx(Vector3(1, 3, 1)));
	EXPECT_EQ(moved.basis, t.basis);
}

TEST(Transform3DScale, ParentScaleMovesTheOriginLocalScaleDoesNot) {
	const Transform3D t(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3));
	const Vector3 s(2, 3, 4);
	const Transform3D parent = t.scaled(s);
	EXPECT_EQ(parent.basis, Basis(2, 4, 6, 12, 15, 18, 28, 32, 36));
	EXPECT_EQ(parent.origin, Vector3(2, 6, 12));
	Transform3D in_place = t;
	in_place.scale(s);
	EXPECT_EQ(in_place, parent);

	const Transform3D local = t.scaled_local(s);
	EXPECT_EQ(local.basis, Basis(2, 6, 12, 8, 15, 24, 14, 24, 36));
	EXPECT_EQ(local.origin, t.origin);
}

TEST(Transform3DLookAt, FacesTheTargetWithMinusZ) {
	const Transform3D t(Basis(), Vector3(1, 0, 0));
	const Transform3D looking = t.looking_at(Vector3(1, 0, -5));
	EXPECT_TRUE(looking.basis.is_equal_approx(Basis()));
	EXPECT_EQ(looking.origin, t.origin);

	const Transform3D side = t.looking_at(Vector3(5, 0, 0));
	EXPECT_TRUE((-side.basis.get_column(2)).is_equal_approx(Vector3(1, 0, 0)));
	const Transform3D front = t.looking_at(Vector3(5, 0, 0), Vector3(0, 1, 0), true);
	EXPECT_TRUE(front.basis.get_column(2).is_equal_approx(Vector3(1, 0, 0)));

	{
		ErrorCapture capture;
		EXPECT_EQ(t.looking_at(t.origin).basis, Basis());
		EXPECT_EQ(capture.last().message, "The target vector can't be zero.");
		EXPECT_EQ(t.looking_at(Vector3(1, 5, 0)).basis, Basis());
		EXPECT_EQ(capture.last().message, "The target vector and up vector can't be parallel to each other.");
	}

	Transform3D placed;
	placed.place_looking_at(Vector3(0, 0, 3), Vector3(0, 0, 0));
	EXPECT_EQ(placed.origin, Vector3(0, 0, 3));
	EXPECT_TRUE(placed.basis.is_equal_approx(Basis()));
}

TEST(Transform3DOrthogonal, OrthogonalizeKeepsAxisLengths) {
	Transform3D t(Basis(Vector3(2, 0, 0), Vector3(0.5f, 3, 0), Vector3(0, 0, 4)), Vector3(1, 2, 3));
	const Vector3 lengths = t.basis.get_scale();
	t.orthogonalize();
	EXPECT_TRUE(t.basis.is_orthogonal());
	EXPECT_TRUE(t.basis.get_scale().is_equal_approx(lengths));
	EXPECT_TRUE(t.basis.get_column(1).normalized().is_equal_approx(Vector3(0, 1, 0)));
	EXPECT_EQ(t.origin, Vector3(1, 2, 3));
	t.orthonormalize();
	EXPECT_TRUE(t.basis.is_orthonormal());
}

TEST(Transform3DInterpolation, EndsMatchTheirTransforms) {
	const Transform3D a(Basis(Vector3(0, 1, 0), 0.3f).scaled_local(Vector3(1, 2, 3)), Vector3(1, 2, 3));
	const Transform3D b(Basis(Vector3(1, 0, 0), 1.2f).scaled_local(Vector3(2, 2, 2)), Vector3(-4, 0, 8));
	EXPECT_TRUE(a.interpolate_with(b, 0).is_equal_approx(a));
	EXPECT_TRUE(a.interpolate_with(b, 1).is_equal_approx(b));
	const Transform3D mid = a.interpolate_with(b, 0.5f);
	EXPECT_TRUE(mid.origin.is_equal_approx(Vector3(-1.5f, 1, 5.5f)));
	EXPECT_TRUE(mid.basis.get_scale().is_equal_approx(Vector3(1.5f, 2, 2.5f)));
}

TEST(Transform3DCompare, SameTreatsNanAsEqualApproxDoesNot) {
	Transform3D a;
	a.origin.y = NAN;
	Transform3D b = a;
	EXPECT_TRUE(a.is_same(b));
	EXPECT_FALSE(a.is_equal_approx(b));
	EXPECT_FALSE(a.is_finite());
	EXPECT_TRUE(Transform3D().is_finite());
}

} // namespace
