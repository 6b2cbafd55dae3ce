#include "core/math/transform_3d.h"

#include "core/string/ustring.h"

#include <gtest/gtest.h>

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

} // namespace
