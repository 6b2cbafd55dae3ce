#include "core/variant/variant.h"

#include "core/io/ip_address.h"
#include "tests/core/error_capture.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A value that converts to nothing gives every target's default, silently.
TEST(VariantConversions, UnconvertibleSourcesGiveEveryTargetsDefault) {
	ErrorCapture capture;
	for (const Variant &source : { Variant(), Variant(Callable()), Variant(Signal()) }) {
		EXPECT_EQ(int64_t(source), 0);
		EXPECT_EQ(double(source), 0.0);
		EXPECT_EQ(Vector2(source), Vector2());
		EXPECT_EQ(Vector4i(source), Vector4i());
		EXPECT_EQ(Rect2(source), Rect2());
		EXPECT_EQ(Plane(source), Plane());
		EXPECT_EQ(AABB(source), AABB());
		EXPECT_EQ(Quaternion(source), Quaternion(0, 0, 0, 1));
		EXPECT_EQ(Basis(source), Basis());
		EXPECT_EQ(Transform2D(source), Transform2D());
		EXPECT_EQ(Transform3D(source), Transform3D());
		EXPECT_EQ(Projection(source), Projection());
		EXPECT_EQ(Color(source), Color(0, 0, 0, 1));
		EXPECT_EQ(StringName(source), StringName());
		EXPECT_TRUE(NodePath(source).is_empty());
		EXPECT_EQ(RID(source).get_id(), 0u);
		EXPECT_EQ(ObjectID(source), ObjectID());
		EXPECT_EQ(static_cast<Object *>(source), nullptr);
		EXPECT_EQ(Dictionary(source).size(), 0);
		EXPECT_EQ(Array(source).size(), 0);
		EXPECT_EQ(PackedVector4Array(source).size(), 0);
		EXPECT_EQ(Vector<Plane>(source).size(), 0);
		EXPECT_EQ(Vector<Variant>(source).size(), 0);
	}
	EXPECT_TRUE(capture.empty());
}

TEST(VariantConversions, NumbersTakeTheLowBitsOfTheirWidth) {
	EXPECT_EQ(int8_t(Variant(300)), int8_t(44));
	EXPECT_EQ(uint8_t(Variant(300)), uint8_t(44));
	EXPECT_EQ(int16_t(Variant(300)), int16_t(300));
	EXPECT_EQ(int32_t(Variant(int64_t(4294967297LL))), 1);
	EXPECT_EQ(uint32_t(Variant(int64_t(-1))), 4294967295u);
	EXPECT_EQ(uint64_t(Variant(int64_t(-1))), UINT64_MAX);
}

TEST(VariantConversions, FloatsTruncateTowardZero) {
	EXPECT_EQ(int32_t(Variant(-2.7)), -2);
	EXPECT_EQ(int64_t(Variant(-2.7)), -2);
	EXPECT_EQ(uint32_t(Variant(3000000000.0)), 3000000000u);
	EXPECT_EQ(uint64_t(Variant(1e19)), uint64_t(1e19));
	EXPECT_EQ(uint64_t(Variant(-1.0)), UINT64_MAX);
	EXPECT_EQ(uint8_t(Variant(300.7)), uint8_t(44));
	// Out-of-range and NaN values saturate or give 0 instead of being undefined.
	EXPECT_EQ(int64_t(Variant(NAN)), 0);
	EXPECT_EQ(int32_t(Variant(1e30)), INT32_MAX);
	EXPECT_EQ(int64_t(Variant(-1e30)), INT64_MIN);
}

TEST(VariantConversions, BoolNilAndOtherTypesGiveDefaults) {
	EXPECT_EQ(float(Variant(true)), 1.0f);
	EXPECT_EQ(double(Variant(false)), 0.0);
	EXPECT_EQ(int64_t(Variant()), 0);
	EXPECT_EQ(double(Variant(Vector2(1, 2))), 0.0);
	EXPECT_EQ(int64_t(Variant(Array())), 0);
}

TEST(VariantConversions, StringsAreParsedDirectly) {
	EXPECT_EQ(int64_t(Variant("12abc")), String("12abc").to_int());
	EXPECT_EQ(int32_t(Variant("-7")), -7);
	EXPECT_EQ(double(Variant("2.5")), 2.5);
	EXPECT_EQ(float(Variant("0.5")), 0.5f);
}

TEST(VariantConversions, VectorsConvertAcrossAllSixTypes) {
	EXPECT_EQ(Vector2i(Variant(Vector3(1.9, -1.9, 5))), Vector2i(1, -1));
	// Vector2i goes through single-precision floats; the other integer targets do not.
	EXPECT_EQ(Vector2i(Variant(Vector3i(16777217, 0, 0))), Vector2i(16777216, 0));
	EXPECT_EQ(Vector4i(Variant(Vector3i(16777217, 0, 0))), Vector4i(16777217, 0, 0, 0));
	EXPECT_EQ(Vector3(Variant(Vector2(1, 2))), Vector3(1, 2, 0));
	EXPECT_EQ(Vector4(Variant(Vector3i(1, 2, 3))), Vector4(1, 2, 3, 0));
	EXPECT_EQ(Vector2(Variant(Vector4(1, 2, 3, 4))), Vector2(1, 2));
	EXPECT_EQ(Vector3i(Variant(Vector4(1.5, -2.5, 3.5, 9))), Vector3i(1, -2, 3));
	EXPECT_EQ(Vector3(Variant(Color(1, 1, 1))), Vector3());
	EXPECT_EQ(Vector2(Variant(int64_t(5))), Vector2());
}

TEST(VariantConversions, OtherMathValues) {
	EXPECT_EQ(Rect2i(Variant(Rect2(1.5, 2.5, 3.9, -4.9))), Rect2i(1, 2, 3, -4));
	EXPECT_EQ(Rect2(Variant(Rect2i(1, 2, 3, 4))), Rect2(1, 2, 3, 4));
	EXPECT_EQ(AABB(Variant(Plane(Vector3(0, 1, 0), 1))), AABB());
	EXPECT_EQ(Plane(Variant(AABB())), Plane());
	EXPECT_EQ(Quaternion(Variant(int64_t(1))), Quaternion(0, 0, 0, 1));
	EXPECT_EQ(Basis(Variant(String("x"))), Basis());

	const Quaternion rotation(Vector3(0, 0, 1), 0.5f);
	const Transform3D from_quaternion = Variant(rotation);
	EXPECT_EQ(from_quaternion.origin, Vector3());
	EXPECT_TRUE(from_quaternion.basis.is_equal_approx(Basis(rotation)));
	EXPECT_TRUE(Quaternion(Variant(Basis(rotation))).is_equal_approx(rotation));

	const Transform2D t2(1, 2, 3, 4, 5, 6);
	const Transform3D t3 = Variant(t2);
	EXPECT_EQ(t3.basis.rows[0], Vector3(1, 3, 0));
	EXPECT_EQ(t3.basis.rows[1], Vector3(2, 4, 0));
	EXPECT_EQ(t3.basis.rows[2], Vector3(0, 0, 1));
	EXPECT_EQ(t3.origin, Vector3(5, 6, 0));
	EXPECT_EQ(Transform2D(Variant(t3)), t2);

	const Projection from_basis = Variant(Basis(2, 0, 0, 0, 3, 0, 0, 0, 4));
	EXPECT_EQ(Transform3D(Variant(from_basis)), Transform3D(Basis(2, 0, 0, 0, 3, 0, 0, 0, 4), Vector3()));
	EXPECT_EQ(Projection(Variant(Vector2())), Projection());
}

TEST(VariantConversions, ColorsFromTextAndIntegers) {
	EXPECT_EQ(Color(Variant(int64_t(4278190335LL))), Color(1, 0, 0, 1));
	EXPECT_EQ(Color(Variant(1.0)), Color(0, 0, 0, 1));
	EXPECT_EQ(Color(Variant("#ff0000")), Color(1, 0, 0, 1));
	EXPECT_EQ(Color(Variant("white")), Color(1, 1, 1, 1));

	ErrorCapture capture;
	EXPECT_EQ(Color(Variant("not a colour")), Color(0, 0, 0, 1));
	ASSERT_EQ(capture.count(), 1u);
}

TEST(VariantConversions, NamesPathsAndHandles) {
	EXPECT_EQ(StringName(Variant("name")), StringName("name"));
	EXPECT_EQ(StringName(Variant(int64_t(1))), StringName());
	EXPECT_EQ(String(NodePath(Variant("a/b:c"))), "a/b:c");
	EXPECT_TRUE(NodePath(Variant(1.5)).is_empty());
	EXPECT_EQ(RID(Variant(RID::from_uint64(9))).get_id(), 9u);
	EXPECT_EQ(ObjectID(Variant(int64_t(12))), ObjectID(uint64_t(12)));
	EXPECT_TRUE(Callable(Variant(int64_t(1))).is_null());
	EXPECT_TRUE(Signal(Variant("x")).is_null());
	EXPECT_EQ(Dictionary(Variant(int64_t(1))).size(), 0);
}

TEST(VariantConversions, ObjectsToRidCallGetRidOnLiveObjectsOnly) {
	TestNode *node = memnew(TestNode);
	node->has_get_rid = true;
	node->rid_to_return = RID::from_uint64(77);
	Variant v(node);
	EXPECT_EQ(RID(v).get_id(), 77u);

	TestNode *without = memnew(TestNode);
	EXPECT_EQ(RID(Variant(without)).get_id(), 0u);
	memdelete(without);

	memdelete(node);
	EXPECT_EQ(RID(v).get_id(), 0u); // Freed: never called into.
	EXPECT_NE(static_cast<Object *>(v), nullptr); // The raw pointer is not validated.
}

TEST(VariantConversions, AddressesFromFourNumbersOrFromText) {
	EXPECT_EQ(String(IPAddress(Variant(PackedInt32Array({ 192, 168, 0, 1 })))), "192.168.0.1");
	EXPECT_EQ(String(IPAddress(Variant(PackedFloat64Array({ 10.9, 0, 0, 1 })))), "10.0.0.1");
	EXPECT_EQ(String(IPAddress(Variant("127.0.0.1"))), "127.0.0.1");
	EXPECT_EQ(Variant(IPAddress("10.1.2.3")).get_type(), Variant::STRING);
}

TEST(VariantConversions, ConvertibilityTables) {
	struct Case {
		Variant::Type from;
		Variant::Type to;
		bool lenient;
		bool strict;
	};
	const Case cases[] = {
		{ Variant::NIL, Variant::OBJECT, true, true },
		{ Variant::NIL, Variant::INT, false, false },
		{ Variant::INT, Variant::NIL, true, true },
		{ Variant::OBJECT, Variant::STRING, false, false },
		{ Variant::INT, Variant::STRING, true, false },
		{ Variant::STRING_NAME, Variant::STRING, true, true },
		{ Variant::STRING, Variant::INT, true, false },
		{ Variant::FLOAT, Variant::INT, true, true },
		{ Variant::VECTOR3, Variant::VECTOR2, false, false },
		{ Variant::VECTOR2I, Variant::VECTOR2, true, true },
		{ Variant::TRANSFORM3D, Variant::QUATERNION, false, false },
		{ Variant::PROJECTION, Variant::TRANSFORM3D, true, true },
		{ Variant::INT, Variant::COLOR, true, true },
		{ Variant::OBJECT, Variant::RID, true, true },
		{ Variant::PACKED_BYTE_ARRAY, Variant::ARRAY, true, true },
		{ Variant::PACKED_BYTE_ARRAY, Variant::PACKED_INT32_ARRAY, false, false },
		{ Variant::ARRAY, Variant::PACKED_VECTOR4_ARRAY, true, true },
		{ Variant::DICTIONARY, Variant::ARRAY, false, false },
		{ Variant::VECTOR3, Variant::PLANE, false, false },
		{ Variant::STRING, Variant::CALLABLE, false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::can_convert(c.from, c.to), c.lenient) << c.from << " -> " << c.to;
		EXPECT_EQ(Variant::can_convert_strict(c.from, c.to), c.strict) << c.from << " -> " << c.to;
	}
}

/* Packed arrays, element by element. */

TEST(PackedArrayConversions, NumbersKeepTheRulesOfSingleValues) {
	const PackedByteArray bytes = Variant(PackedFloat64Array({ 1.9, -1.9, 300.7 }));
	EXPECT_EQ(bytes, PackedByteArray({ 1, 255, 44 }));

	const PackedInt32Array ints = Variant(PackedInt64Array({ 4294967297LL }));
	EXPECT_EQ(ints, PackedInt32Array({ 1 }));

	const Variant texts(PackedStringArray({ String("42"), String("-7") }));
	EXPECT_EQ(PackedInt32Array(texts), PackedInt32Array({ 42, -7 }));
	EXPECT_EQ(PackedFloat64Array(texts), PackedFloat64Array({ 42.0, -7.0 }));

	EXPECT_EQ(PackedStringArray(Variant(PackedInt32Array({ 1, -2 }))), PackedStringArray({ String("1"), String("-2") }));
	EXPECT_EQ(PackedFloat32Array(Variant(PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }))), PackedFloat32Array({ 0, 0 }));
}

TEST(PackedArrayConversions, ColoursAndVectors) {
	EXPECT_EQ(PackedColorArray(Variant(PackedInt32Array({ 255 }))), PackedColorArray({ Color(0, 0, 0, 1) }));
	EXPECT_EQ(PackedColorArray(Variant(PackedInt32Array({ -16776961 }))), PackedColorArray({ Color(1, 0, 0, 1) }));
	EXPECT_EQ(PackedColorArray(Variant(PackedStringArray({ String("#ff0000") }))), PackedColorArray({ Color(1, 0, 0, 1) }));

	const Variant v3(PackedVector3Array({ Vector3(1, 2, 3) }));
	EXPECT_EQ(PackedVector2Array(v3), PackedVector2Array({ Vector2(1, 2) }));
	EXPECT_EQ(PackedVector4Array(v3), PackedVector4Array({ Vector4(1, 2, 3, 0) }));
	EXPECT_EQ(PackedColorArray(v3), PackedColorArray({ Color(0, 0, 0, 1) }));
	EXPECT_EQ(PackedVector4Array(Variant(PackedColorArray({ Color(1, 0, 0, 1) }))), PackedVector4Array({ Vector4() }));
}

TEST(PackedArrayConversions, ArraysConvertEachElementByItsOwnType) {
	const Variant mixed(Array({ Variant(true), Variant(2.5), Variant("7"), Variant(Vector2(1, 1)) }));
	EXPECT_EQ(PackedInt32Array(mixed), PackedInt32Array({ 1, 2, 7, 0 }));

	const Variant vectors(Array({ Variant(Vector2i(1, 2)), Variant(Vector4i(1, 2, 3, 4)) }));
	EXPECT_EQ(PackedVector3Array(vectors), PackedVector3Array({ Vector3(1, 2, 0), Vector3(1, 2, 3) }));

	const Array widened = Variant(PackedFloat32Array({ 0.1f }));
	ASSERT_EQ(widened.size(), 1);
	EXPECT_EQ(widened[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(widened[0]), double(0.1f));

	const Array from_bytes = Variant(PackedByteArray({ 200 }));
	EXPECT_EQ(from_bytes[0].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(from_bytes[0]), 200);
}

TEST(PackedArrayConversions, EmptyOrUnrelatedSourcesGiveEmptyResults) {
	EXPECT_EQ(PackedByteArray(Variant(PackedInt32Array())).size(), 0);
	EXPECT_EQ(Array(Variant(PackedStringArray())).size(), 0);
	ErrorCapture capture;
	for (const Variant &source : { Variant(int64_t(5)), Variant("text"), Variant(Dictionary()) }) {
		EXPECT_EQ(PackedByteArray(source).size(), 0);
		EXPECT_EQ(Array(source).size(), 0);
	}
	EXPECT_TRUE(capture.empty());
}

TEST(PackedArrayConversions, SameTypeSharesTheHeldBuffer) {
	const PackedInt32Array original({ 1, 2, 3 });
	const Variant v(original);
	const PackedInt32Array back = v;
	EXPECT_EQ(back.ptr(), original.ptr());
}

} // namespace
