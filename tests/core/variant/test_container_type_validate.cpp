#include "core/variant/container_type_validate.h"

#include "tests/core/error_capture.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

namespace {

ContainerTypeValidate restriction(Variant::Type p_type, const char *p_class = "", const Ref<Script> &p_script = Ref<Script>()) {
	ContainerTypeValidate record;
	record.type = p_type;
	record.class_name = StringName(p_class);
	record.script = p_script;
	record.container_label = "TypedArray";
	return record;
}

TEST(ContainerTypeValidate, UntypedAcceptsEverythingUnchanged) {
	const ContainerTypeValidate untyped;
	EXPECT_STREQ(untyped.container_label, "container");
	for (Variant value : { Variant(), Variant(1), Variant("x"), Variant(Array()) }) {
		const Variant before = value;
		EXPECT_TRUE(untyped.validate(value, "set"));
		EXPECT_TRUE(value.identity_equal(before));
	}
}

TEST(ContainerTypeValidate, StrictConversionsReplaceTheValue) {
	struct Case {
		Variant::Type type;
		Variant value;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::FLOAT, Variant(3), Variant(3.0) },
		{ Variant::INT, Variant(true), Variant(int64_t(1)) },
		{ Variant::INT, Variant(2.9), Variant(int64_t(2)) },
		{ Variant::STRING, Variant(StringName("name")), Variant("name") },
		{ Variant::STRING_NAME, Variant("name"), Variant(StringName("name")) },
		{ Variant::NODE_PATH, Variant("a/b"), Variant(NodePath("a/b")) },
		{ Variant::VECTOR2I, Variant(Vector2(1.5, 2.5)), Variant(Vector2i(1, 2)) },
		{ Variant::COLOR, Variant("#ff0000"), Variant(Color(1, 0, 0, 1)) },
		{ Variant::PACKED_INT32_ARRAY, Variant(Array({ Variant(1), Variant(2.5) })), Variant(PackedInt32Array({ 1, 2 })) },
		{ Variant::ARRAY, Variant(PackedByteArray({ 7 })), Variant(Array({ Variant(7) })) },
	};
	for (const Case &c : cases) {
		Variant value = c.value;
		ErrorCapture capture;
		EXPECT_TRUE(restriction(c.type).validate(value, "set")) << std_utf8(Variant::get_type_name(c.type));
		EXPECT_EQ(value.get_type(), c.type);
		EXPECT_TRUE(value.hash_compare(c.expected)) << std_utf8(value.stringify());
		EXPECT_TRUE(capture.empty());
	}
}

TEST(ContainerTypeValidate, RefusalsNameTheOperationAndContainer) {
	struct Case {
		Variant::Type type;
		Variant value;
		const char *operation;
		const char *message;
	};
	const Case cases[] = {
		{ Variant::INT, Variant(), "set", "Attempted to set a variable of type 'Nil' into a TypedArray of type 'int'." },
		{ Variant::ARRAY, Variant(Dictionary()), "push_back", "Attempted to push_back a variable of type 'Dictionary' into a TypedArray of type 'Array'." },
		{ Variant::PLANE, Variant(Vector3()), "use 'has'", "Attempted to use 'has' a variable of type 'Vector3' into a TypedArray of type 'Plane'." },
		{ Variant::STRING, Variant(1), "set", "Attempted to set a variable of type 'int' into a TypedArray of type 'String'." },
	};
	for (const Case &c : cases) {
		Variant value = c.value;
		ErrorCapture capture;
		EXPECT_FALSE(restriction(c.type).validate(value, c.operation));
		EXPECT_EQ(value.get_type(), c.value.get_type()); // Left unchanged.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: false");
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_NE(capture.last().function.find("ContainerTypeValidate::_internal_validate"), std::string::npos);
	}
}

TEST(ContainerTypeValidate, NilIsANullObject) {
	Variant nil;
	EXPECT_TRUE(restriction(Variant::OBJECT, "TestNode").validate(nil, "set"));
	EXPECT_EQ(nil.get_type(), Variant::NIL);
}

TEST(ContainerTypeValidate, ObjectsMustInheritTheClass) {
	TestNode *node = memnew(TestNode);
	TestNode2D *node2d = memnew(TestNode2D);
	Object *plain = memnew(Object);

	const ContainerTypeValidate nodes = restriction(Variant::OBJECT, "TestNode");
	Variant v_node(node);
	Variant v_node2d(node2d);
	Variant v_plain(plain);
	EXPECT_TRUE(nodes.validate(v_node, "set"));
	EXPECT_TRUE(nodes.validate(v_node2d, "set"));

	ErrorCapture capture;
	EXPECT_FALSE(nodes.validate(v_plain, "set"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: false");
	EXPECT_EQ(capture.last().message, "Attempted to set an object of type 'Object' into a TypedArray, which does not inherit from 'TestNode'.");

	capture.clear();
	EXPECT_FALSE(nodes.validate_object(Variant(1), "set"));
	EXPECT_EQ(capture.last().error, "Condition \"p_variant.get_type() != Variant::OBJECT\" is true. Returning: false");

	// A freed object is never read: it counts as no object.
	memdelete(plain);
	capture.clear();
	EXPECT_TRUE(nodes.validate(v_plain, "set"));
	EXPECT_TRUE(capture.empty());

	memdelete(node);
	memdelete(node2d);
}

TEST(ContainerTypeValidate, ObjectsMustCarryAnInheritingScript) {
	Ref<TestScript> base;
	base.instantiate();
	Ref<TestScript> derived;
	derived.instantiate();
	derived->base = base;
	Ref<TestScript> unrelated;
	unrelated.instantiate();

	const ContainerTypeValidate scripted = restriction(Variant::OBJECT, "TestNode", base);

	TestNode *with_derived = memnew(TestNode);
	with_derived->set_script(Variant(derived));
	TestNode *with_unrelated = memnew(TestNode);
	with_unrelated->set_script(Variant(unrelated));
	TestNode *without = memnew(TestNode);

	Variant ok(with_derived);
	EXPECT_TRUE(scripted.validate(ok, "set"));

	for (TestNode *refused : { with_unrelated, without }) {
		Variant value(refused);
		ErrorCapture capture;
		EXPECT_FALSE(scripted.validate(value, "set"));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Attempted to set an object into a TypedArray, that does not inherit from 'TestScript'.");
	}

	memdelete(with_derived);
	memdelete(with_unrelated);
	memdelete(without);
}

TEST(ContainerTypeValidate, ReferenceAndEquality) {
	const ContainerTypeValidate nil;
	EXPECT_TRUE(nil.can_reference(nil));
	EXPECT_FALSE(nil.can_reference(restriction(Variant::INT)));
	EXPECT_FALSE(restriction(Variant::INT).can_reference(nil));
	EXPECT_TRUE(restriction(Variant::INT).can_reference(restriction(Variant::INT)));

	const ContainerTypeValidate node = restriction(Variant::OBJECT, "TestNode");
	const ContainerTypeValidate node2d = restriction(Variant::OBJECT, "TestNode2D");
	const ContainerTypeValidate any_object = restriction(Variant::OBJECT);
	TestNode2D::get_class_static_name(); // Registers the class chain.
	EXPECT_TRUE(node.can_reference(node2d));
	EXPECT_FALSE(node2d.can_reference(node));
	EXPECT_TRUE(any_object.can_reference(node2d));
	EXPECT_FALSE(node.can_reference(any_object));

	ContainerTypeValidate other_label = restriction(Variant::INT);
	other_label.container_label = "TypedDictionary.Key";
	EXPECT_TRUE(other_label == restriction(Variant::INT));
	EXPECT_FALSE(restriction(Variant::INT) != other_label);
}

} // namespace
