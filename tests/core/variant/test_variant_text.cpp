#include "core/variant/variant.h"

#include "core/templates/hashfuncs.h"
#include "tests/core/error_capture.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

TEST(VariantText, TypeNamesAndLookupByName) {
	EXPECT_EQ(Variant::get_type_name(Variant::NIL), "Nil");
	EXPECT_EQ(Variant::get_type_name(Variant::VECTOR2I), "Vector2i");
	EXPECT_EQ(Variant::get_type_name(Variant::PACKED_VECTOR4_ARRAY), "PackedVector4Array");
	EXPECT_EQ(Variant::get_type_name(Variant::VARIANT_MAX), "");
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		EXPECT_EQ(Variant::get_type_by_name(Variant::get_type_name(Variant::Type(i))), Variant::Type(i));
	}
	EXPECT_EQ(Variant::get_type_by_name("vector2i"), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_type_by_name(""), Variant::VARIANT_MAX);
}

TEST(VariantText, ScalarsAndMathValues) {
	struct Case {
		Variant value;
		const char *text;
	};
	const Case cases[] = {
		{ Variant(), "<null>" },
		{ Variant(true), "true" },
		{ Variant(int64_t(-3)), "-3" },
		{ Variant(1.0), "1.0" },
		{ Variant(0.5), "0.5" },
		{ Variant("plain \"text\""), "plain \"text\"" },
		{ Variant(Vector2(1, 2.5)), "(1.0, 2.5)" },
		{ Variant(Vector3i(1, -2, 3)), "(1, -2, 3)" },
		{ Variant(Rect2(1, 2, 3, 4)), "[P: (1.0, 2.0), S: (3.0, 4.0)]" },
		{ Variant(StringName("name")), "name" },
		{ Variant(NodePath("/a/b:c")), "/a/b:c" },
		{ Variant(RID::from_uint64(12)), "RID(12)" },
		{ Variant(static_cast<const Object *>(nullptr)), "<Object#null>" },
		{ Variant(Callable()), "null::null" },
		{ Variant(Signal(ObjectID(), StringName("pressed"))), "null::[signal]pressed" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.stringify(), String::utf8(c.text)) << c.text;
		EXPECT_EQ(String(c.value), String::utf8(c.text));
	}
}

TEST(VariantText, ContainersQuoteTheirStringLikeElements) {
	EXPECT_EQ(Variant(Dictionary()).stringify(), "{  }");
	EXPECT_EQ(Variant(Array()).stringify(), "[]");
	EXPECT_EQ(Variant(Dictionary({ { Variant("a"), Variant(1) } })).stringify(), "{ \"a\": 1 }");
	EXPECT_EQ(Variant(Array({ Variant("q\"x"), Variant(StringName("n")), Variant(NodePath("p")), Variant(2) })).stringify(), "[\"q\\\"x\", &\"n\", ^\"p\", 2]");
	EXPECT_EQ(Variant(PackedStringArray({ String("x") })).stringify(), "[\"x\"]");
	EXPECT_EQ(Variant(PackedFloat32Array({ 2.0f })).stringify(), "[2.0]");
	EXPECT_EQ(Variant(PackedByteArray({ 1, 2 })).stringify(), "[1, 2]");
}

TEST(VariantText, ObjectsShowTheirOwnText) {
	TestNode *node = memnew(TestNode);
	const String expected = "<TestNode#" + itos(int64_t(uint64_t(node->get_instance_id()))) + ">";
	EXPECT_EQ(Variant(node).stringify(), expected);
	memdelete(node);

	TestResource *resource = memnew(TestResource);
	const Variant held(resource);
	// The top bit of a reference-counted object's id prints as a negative number.
	EXPECT_TRUE(held.stringify().begins_with("<TestResource#-"));
}

TEST(VariantText, SelfContainingArrayIsCutAtTheRecursionLimit) {
	Array self;
	self.push_back(Variant(1));
	self.push_back(Variant(self));

	ErrorCapture capture;
	const String text = Variant(self).stringify();
	self.clear(); // Breaks the cycle so the storage can be freed.

	EXPECT_TRUE(text.begins_with("[1, [1, [1, "));
	EXPECT_TRUE(text.contains("[...]"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"recursion_count > 100\" is true. Returning: \"[...]\"");
	EXPECT_EQ(capture.last().message, "Maximum array recursion reached!");
}

TEST(VariantText, SelfContainingDictionaryIsCutAtTheRecursionLimit) {
	Dictionary self;
	self[Variant("me")] = Variant(self);

	ErrorCapture capture;
	const String text = Variant(self).stringify();
	self.clear();

	EXPECT_TRUE(text.contains("{ ... }"));
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"recursion_count > 100\" is true. Returning: \"{ ... }\"");
	EXPECT_EQ(capture.last().message, "Maximum dictionary recursion reached!");
}

/* Hashing. */

TEST(VariantHash, GoldenValues) {
	EXPECT_EQ(Variant(PackedByteArray()).hash(), 0x208CCBEEu);
	EXPECT_EQ(Variant(PackedStringArray()).hash(), 0x7F07C65u);
	EXPECT_EQ(Variant(Array()).hash(), 0xF4627479u);
	EXPECT_EQ(Variant(Dictionary()).hash(), hash_fmix32(0x176E7B6Du));
	EXPECT_EQ(Variant().hash(), 0u);
	EXPECT_EQ(Variant(true).hash(), 1u);
	EXPECT_EQ(Variant(int64_t(5)).hash(), hash_one_uint64(5));
	EXPECT_EQ(Variant("abc").hash(), 193485963u);
	EXPECT_EQ(Variant(StringName("abc")).hash(), 193485963u);
	EXPECT_EQ(Variant(Vector2i(1, 2)).hash(), hash_fmix32(hash_murmur3_one_32(2, hash_murmur3_one_32(1, HASH_MURMUR3_SEED))));
}

TEST(VariantHash, FloatsHashLikeTheyCompare) {
	EXPECT_EQ(Variant(0.0).hash(), Variant(-0.0).hash());
	uint64_t bits_a = 0x7FF8000000000001ULL;
	uint64_t bits_b = 0xFFF8000000000000ULL;
	double nan_a;
	double nan_b;
	memcpy(&nan_a, &bits_a, sizeof(double));
	memcpy(&nan_b, &bits_b, sizeof(double));
	EXPECT_EQ(Variant(nan_a).hash(), Variant(nan_b).hash());
	EXPECT_EQ(Variant(Vector3(0, -0.0f, 1)).hash(), Variant(Vector3(-0.0f, 0, 1)).hash());
	EXPECT_EQ(Variant(PackedFloat32Array({ -0.0f })).hash(), Variant(PackedFloat32Array({ 0.0f })).hash());
}

TEST(VariantHash, ContainersHashByContentAndOrder) {
	EXPECT_EQ(Variant(Array({ Variant(1), Variant("x") })).hash(), Variant(Array({ Variant(1), Variant("x") })).hash());
	EXPECT_NE(Variant(Array({ Variant(1), Variant(2) })).hash(), Variant(Array({ Variant(2), Variant(1) })).hash());
	EXPECT_EQ(Variant(PackedInt32Array({ 1, 2 })).hash(), hash_murmur3_buffer(PackedInt32Array({ 1, 2 }).ptr(), 8, HASH_MURMUR3_SEED));
}

/* Comparison. */

TEST(VariantCompare, HashCompareHasNoConversionAndEqualNaNs) {
	EXPECT_TRUE(Variant(NAN).hash_compare(Variant(NAN), 0, true));
	EXPECT_FALSE(Variant(NAN).hash_compare(Variant(NAN), 0, false));
	EXPECT_TRUE(Variant(Vector2(NAN, 0)).hash_compare(Variant(Vector2(NAN, 0)), 0, false));
	EXPECT_FALSE(Variant(int64_t(1)).hash_compare(Variant(1.0)));
	EXPECT_TRUE(Variant(0.0).hash_compare(Variant(-0.0)));
	EXPECT_FALSE(Variant("a").hash_compare(Variant(StringName("a"))));
	EXPECT_TRUE(Variant(PackedInt32Array({ 1 })).hash_compare(Variant(PackedInt32Array({ 1 }))));
	EXPECT_TRUE(Variant(PackedFloat64Array({ NAN })).hash_compare(Variant(PackedFloat64Array({ NAN }))));
	EXPECT_TRUE(Variant().hash_compare(Variant()));
}

TEST(VariantCompare, StringLikeComparatorJoinsStringsAndNames) {
	EXPECT_TRUE(StringLikeVariantComparator::compare(Variant("a"), Variant(StringName("a"))));
	EXPECT_TRUE(StringLikeVariantComparator::compare(Variant(StringName("a")), Variant("a")));
	EXPECT_FALSE(StringLikeVariantComparator::compare(Variant("a"), Variant(StringName("b"))));
	EXPECT_TRUE(StringLikeVariantOrder::compare(Variant(StringName("a")), Variant("b")));
}

TEST(VariantCompare, IdentityIsTheSameContainerOrHolder) {
	const Array shared({ Variant(1) });
	EXPECT_TRUE(Variant(shared).identity_equal(Variant(shared)));
	EXPECT_FALSE(Variant(shared).identity_equal(Variant(Array({ Variant(1) }))));
	const Variant packed(PackedByteArray({ 1 }));
	EXPECT_TRUE(packed.identity_equal(Variant(packed)));
	EXPECT_FALSE(packed.identity_equal(Variant(PackedByteArray({ 1 }))));
	EXPECT_TRUE(Variant("same").identity_equal(Variant("same")));
}

TEST(VariantCompare, OrderingByTypeThenValue) {
	EXPECT_TRUE(Variant(int64_t(5)) < Variant("a"));
	EXPECT_FALSE(Variant("a") < Variant(int64_t(5)));
	EXPECT_TRUE(Variant(int64_t(1)) < Variant(int64_t(2)));
	EXPECT_TRUE(Variant("B") < Variant("a"));
	EXPECT_FALSE(Variant(Dictionary()) < Variant(Dictionary()));
	EXPECT_TRUE(Variant(Array({ Variant(1), Variant(2) })) < Variant(Array({ Variant(1), Variant(3) })));
	EXPECT_TRUE(Variant(Vector2(1, 3)) < Variant(Vector2(2, 0)));
	EXPECT_FALSE(Variant(Vector2(1, NAN)) < Variant(Vector2(1, 5)));
}

TEST(VariantCompare, EqualityThroughTheOperatorTable) {
	EXPECT_TRUE(Variant() == Variant());
	EXPECT_FALSE(Variant() == Variant(int64_t(0)));
	EXPECT_TRUE(Variant(int64_t(1)) == Variant(1.0));
	EXPECT_TRUE(Variant(int64_t(9007199254740993LL)) == Variant(9007199254740992.0));
	EXPECT_FALSE(Variant(NAN) == Variant(NAN));
	EXPECT_TRUE(Variant("a") == Variant(StringName("a")));
	EXPECT_FALSE(Variant(PackedFloat64Array({ 0.0 })) == Variant(PackedFloat64Array({ -0.0 })));
	EXPECT_FALSE(Variant(int64_t(1)) == Variant("1"));

	TestNode *a = memnew(TestNode);
	TestNode *b = memnew(TestNode);
	const Variant va(a);
	const Variant vb(b);
	EXPECT_FALSE(va == vb);
	memdelete(a);
	memdelete(b);
	EXPECT_TRUE(va == vb); // Two freed objects are both no object.
	EXPECT_TRUE(va == Variant());
}

TEST(VariantCompare, ZeroValues) {
	struct Case {
		Variant value;
		bool zero;
	};
	const Case cases[] = {
		{ Variant(), true },
		{ Variant(false), true },
		{ Variant(-0.0), true },
		{ Variant(NAN), false },
		{ Variant(""), true },
		{ Variant(StringName()), true },
		{ Variant(NodePath()), true },
		{ Variant(Color(0, 0, 0, 0)), false },
		{ Variant(Color(0, 0, 0, 1)), true },
		{ Variant(Quaternion()), true },
		{ Variant(Transform3D()), true },
		{ Variant(Transform3D(Basis(), Vector3(0, 0, 1))), false },
		{ Variant(RID()), true },
		{ Variant(Callable()), true },
		{ Variant(Signal(ObjectID(), StringName("s"))), false },
		{ Variant(Array()), true },
		{ Variant(PackedByteArray({ 0 })), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.is_zero(), c.zero) << std_utf8(c.value.stringify());
		EXPECT_EQ(c.value.booleanize(), !c.zero);
	}
}

/* Call errors. */

TEST(VariantCallErrors, KindsInWords) {
	Callable::CallError ce;
	EXPECT_EQ(Variant::get_call_error_text(StringName("f"), nullptr, 0, ce), "Call OK");

	ce.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
	ce.expected = 2;
	const Variant one(1);
	const Variant *args[] = { &one };
	TestNode *node = memnew(TestNode);
	EXPECT_EQ(Variant::get_call_error_text(node, StringName("f"), args, 1, ce), "'TestNode::f': Method expected 2 argument(s), but called with 1");
	memdelete(node);

	ce.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	ce.argument = 0;
	ce.expected = Variant::STRING;
	EXPECT_EQ(Variant::get_call_error_text(StringName("g"), args, 1, ce), "'g': Cannot convert argument 1 from int to String");
	EXPECT_EQ(Variant::get_call_error_text(StringName("g"), nullptr, 1, ce), "'g': Cannot convert argument 1 from [missing argptr, type unknown] to String");

	ce.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	EXPECT_EQ(Variant::get_call_error_text(StringName("h"), nullptr, 0, ce), "'h': Instance is null");
}

// A custom callable that drops trailing arguments.
class UnbindingCallable : public CallableCustom {
public:
	int unbound = 2;

	uint32_t hash() const override { return 1; }
	String get_text() const override { return "unbinding"; }
	CompareEqualFunc get_equal_function() const override {
		return [](const CallableCustom *a, const CallableCustom *b) { return a == b; };
	}
	CompareLessFunc get_less_function() const override {
		return [](const CallableCustom *a, const CallableCustom *b) { return a < b; };
	}
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &, Callable::CallError &r_call_error) const override { r_call_error.error = Callable::CallError::CALL_OK; }
	int get_unbound_arguments_count() const override { return unbound; }
};

TEST(VariantCallErrors, CallableThatUnbindsMoreThanGiven) {
	const Callable callable(memnew(UnbindingCallable));
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	const Variant one(1);
	const Variant *args[] = { &one };
	EXPECT_EQ(Variant::get_callable_error_text(callable, args, 1, ce), "Callable unbinds 2 arguments, but called with 1");
}

} // namespace
