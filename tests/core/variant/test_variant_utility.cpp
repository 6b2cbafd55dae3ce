#include "core/variant/variant_utility.h"

#include "core/io/marshalls.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"

#include <gtest/gtest.h>

namespace {

class UtilityPlain : public Object {
	OVCLASS(UtilityPlain, Object);
};

TEST(VariantUtility, VarToBytesEncodesWithoutAndWithObjects) {
	const PackedByteArray one = VariantUtilityFunctions::var_to_bytes(Variant(int64_t(1)));
	const uint8_t expected[] = { 2, 0, 0, 0, 1, 0, 0, 0 };
	ASSERT_EQ(one.size(), 8);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(one[i], expected[i]);
	}

	Ref<RefCounted> counted;
	counted.instantiate();
	const PackedByteArray as_id = VariantUtilityFunctions::var_to_bytes(Variant(counted));
	ASSERT_EQ(as_id.size(), 12);
	EXPECT_EQ(decode_uint32(as_id.ptr()), 0x00010018u);
	EXPECT_EQ(decode_uint64(as_id.ptr() + 4), uint64_t(counted->get_instance_id()));
}

TEST(VariantUtility, VarToBytesWithObjectsIsEmptyWhenTheClassCannotBeCreated) {
	// UtilityPlain is not registered, so it cannot be created by name.
	UtilityPlain *plain = memnew(UtilityPlain);
	EXPECT_EQ(VariantUtilityFunctions::var_to_bytes_with_objects(Variant(plain)).size(), 0);
	EXPECT_EQ(VariantUtilityFunctions::var_to_bytes(Variant(plain)).size(), 12);
	memdelete(plain);
}

TEST(VariantUtility, WeakrefNamesLiveObjectsAndRefusesOtherValues) {
	Callable::CallError ce;
	Ref<WeakRef> empty = VariantUtilityFunctions::weakref(Variant(), ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_TRUE(empty.is_valid());
	EXPECT_EQ(empty->get_ref().get_type(), Variant::NIL);

	Ref<RefCounted> counted;
	counted.instantiate();
	Ref<WeakRef> to_counted = VariantUtilityFunctions::weakref(Variant(counted), ce);
	ASSERT_TRUE(to_counted.is_valid());
	EXPECT_EQ(to_counted->get_ref().get_validated_object(), counted.ptr());
	// A weak reference does not keep the object alive.
	EXPECT_EQ(counted->get_reference_count(), 1);

	UtilityPlain *plain = memnew(UtilityPlain);
	const Variant held(plain);
	Ref<WeakRef> to_plain = VariantUtilityFunctions::weakref(held, ce);
	EXPECT_EQ(to_plain->get_ref().get_validated_object(), plain);
	memdelete(plain);
	EXPECT_EQ(to_plain->get_ref().get_type(), Variant::NIL);

	Ref<WeakRef> to_freed = VariantUtilityFunctions::weakref(held, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(to_freed->get_ref().get_type(), Variant::NIL);

	const Variant refused = VariantUtilityFunctions::weakref(Variant(5), ce);
	EXPECT_EQ(refused.get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::OBJECT));
}

struct WrapCase {
	Variant value, min, max, expected;
};

TEST(VariantUtility, WrapKeepsIntsAndFallsBackToFloats) {
	const WrapCase cases[] = {
		{ 5, 0, 3, 2 },
		{ -1, 0, 3, 2 },
		{ 7, 3, 3, 3 },
		{ 5.5, 0, 3, 2.5 },
		{ 5, 0.0, 3, 2.0 },
		{ int64_t(4294967301LL), 0, 3, 2 },
		{ -7, -3, 3, -1 },
	};
	for (const WrapCase &c : cases) {
		Callable::CallError ce;
		const Variant got = VariantUtilityFunctions::wrap(c.value, c.min, c.max, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(got.get_type(), c.expected.get_type()) << c.value.stringify().to_utf8().get_data();
		EXPECT_EQ(got, c.expected);
	}
}

TEST(VariantUtility, WrapRefusesNonNumbersNamingTheArgument) {
	Callable::CallError ce;
	EXPECT_EQ(VariantUtilityFunctions::wrap("x", 0, 3, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::FLOAT));

	VariantUtilityFunctions::wrap(5, "x", 3, ce);
	EXPECT_EQ(ce.argument, 1);
	EXPECT_EQ(ce.expected, int(Variant::INT));

	VariantUtilityFunctions::wrap(5.0, 0, Vector2(), ce);
	EXPECT_EQ(ce.argument, 2);
	EXPECT_EQ(ce.expected, int(Variant::FLOAT));
}

TEST(VariantUtility, WrapfSnapsToMinNearMax) {
	EXPECT_EQ(VariantUtilityFunctions::wrapf(3.0, 0.0, 3.0), 0.0);
	EXPECT_EQ(VariantUtilityFunctions::wrapf(2.999999, 0.0, 3.0), 0.0);
	EXPECT_EQ(VariantUtilityFunctions::wrapf(7.0, 2.0, 2.000001), 2.0);
	EXPECT_DOUBLE_EQ(VariantUtilityFunctions::wrapf(-0.5, 0.0, 2.0), 1.5);
	EXPECT_DOUBLE_EQ(VariantUtilityFunctions::wrapf(1.25, 0.0, 2.0), 1.25);
}

} // namespace
