#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/error_capture.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

Variant call(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant base = p_base;
	Variant ret;
	base.call_builtin(StringName(p_method), pointers.data(), int(pointers.size()), ret, r_error);
	return ret;
}

Variant call(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
	Callable::CallError error;
	const Variant ret = call(p_base, p_method, p_args, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

PackedStringArray strings(std::initializer_list<const char *> p_items) {
	PackedStringArray array;
	for (const char *item : p_items) {
		array.push_back(String(item));
	}
	return array;
}

TEST(VariantCall, BuiltinMethodsComputeOnTheirValue) {
	Dictionary dict;
	dict["a"] = 1;
	dict["b"] = 2;
	Array array;
	array.push_back(3);
	array.push_back("x");

	const struct {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	} cases[] = {
		{ "hello", "length", {}, 5 },
		{ "", "length", {}, 0 },
		{ "Hello", "to_upper", {}, "HELLO" },
		{ "Hello", "to_lower", {}, "hello" },
		{ "hello", "begins_with", { "he" }, true },
		{ "hello", "begins_with", { "lo" }, false },
		{ "hello", "find", { "l" }, 2 },
		{ "hello", "find", { "l", 3 }, 3 },
		{ "hello", "find", { "z" }, -1 },
		{ "hello", "substr", { 1 }, "ello" },
		{ "hello", "substr", { 1, 2 }, "el" },
		{ "a,b,,c", "split", { "," }, strings({ "a", "b", "", "c" }) },
		{ "a,b,,c", "split", { ",", false }, strings({ "a", "b", "c" }) },
		{ "a,b,c", "split", { ",", true, 1 }, strings({ "a", "b,c" }) },
		{ "abc", "split", {}, strings({ "a", "b", "c" }) },
		{ "", "is_empty", {}, true },
		{ "x", "is_empty", {}, false },
		{ array, "size", {}, 2 },
		{ array, "has", { "x" }, true },
		{ array, "has", { 4 }, false },
		{ Array(), "is_empty", {}, true },
		{ dict, "size", {}, 2 },
		{ dict, "has", { "b" }, true },
		{ dict, "keys", {}, dict.keys() },
		{ dict, "values", {}, dict.values() },
		{ dict, "get", { "a" }, 1 },
		{ dict, "get", { "z" }, Variant() },
		{ dict, "get", { "z", 9 }, 9 },
		{ Vector2(3, 4), "length", {}, 5.0 },
		{ Vector2(3, 4), "normalized", {}, Vector2(0.6, 0.8) },
		{ Vector2(0, 0), "normalized", {}, Vector2() },
		{ Vector2(1, 2), "dot", { Vector2(3, 4) }, 11.0 },
		{ Vector3(2, 3, 6), "length", {}, 7.0 },
		{ Vector3(0, 0, 5), "normalized", {}, Vector3(0, 0, 1) },
		{ Vector3(1, 2, 3), "dot", { Vector3(4, 5, 6) }, 32.0 },
	};
	for (const auto &c : cases) {
		const Variant ret = call(c.base, c.method, c.args);
		EXPECT_EQ(ret.get_type(), c.expected.get_type()) << c.method << " on " << text(c.base.stringify());
		EXPECT_EQ(ret, c.expected) << c.method << " on " << text(c.base.stringify()) << " gave " << text(ret.stringify());
	}
}

TEST(VariantCall, MutatingMethodsChangeSharedStorage) {
	Array array;
	Variant base = array;
	const Variant value = 7;
	const Variant *args[] = { &value };
	Variant ret = "previous";
	Callable::CallError error;
	base.call_builtin(StringName("append"), args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	ASSERT_EQ(array.size(), 1);
	EXPECT_EQ(array[0], Variant(7));

	// The const dispatch refuses it and leaves everything as it was.
	ret = "previous";
	base.call_builtin_const(StringName("append"), args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(array.size(), 1);
	EXPECT_EQ(ret, Variant("previous"));
	base.call_builtin_const(StringName("size"), nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant(1));
}

TEST(VariantCall, RefusedCallsReportThroughTheCallError) {
	Callable::CallError error;
	Variant ret = "untouched";
	Variant base = "hello";

	base.call_builtin(StringName("no_such_method"), nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(ret, Variant("untouched"));

	// Too few arguments for the parameters without defaults.
	base.call_builtin(StringName("begins_with"), nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	EXPECT_EQ(ret, Variant("untouched"));
	base.call_builtin(StringName("substr"), nullptr, -3, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);

	// Extra arguments are ignored.
	EXPECT_EQ(call("hello", "length", { 1, 2 }), Variant(5));

	// Numbers have no built-in methods; null objects have no instance.
	call(Variant(5), "length", {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	call(Variant(static_cast<Object *>(nullptr)), "length", {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST(VariantCall, ObjectValuesCallTheObject) {
	TestNode *node = memnew(TestNode);
	node->has_get_rid = true;
	node->rid_to_return = ::RID::from_uint64(42);
	Callable::CallError error;
	const Variant ret = call(Variant(node), "get_rid", {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant(::RID::from_uint64(42)));
	EXPECT_FALSE(Variant::has_builtin_method(Variant::OBJECT, StringName("get_rid")));
	memdelete(node);
}

TEST(VariantCall, QueriesDescribeTheRegisteredMethods) {
	EXPECT_TRUE(Variant::has_builtin_method(Variant::STRING, StringName("length")));
	EXPECT_TRUE(Variant::has_builtin_method(Variant::VECTOR3, StringName("dot")));
	EXPECT_FALSE(Variant::has_builtin_method(Variant::INT, StringName("length")));
	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING, StringName("size")));

	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, StringName("length")), 0);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, StringName("find")), 2);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, StringName("split")), 3);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::DICTIONARY, StringName("get")), 2);

	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, StringName("split"), 0), Variant::STRING);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, StringName("split"), 1), Variant::BOOL);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, StringName("split"), 2), Variant::INT);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::ARRAY, StringName("has"), 0), Variant::NIL);

	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING, StringName("split")), Variant::PACKED_STRING_ARRAY);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::VECTOR2, StringName("length")), Variant::FLOAT);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::DICTIONARY, StringName("get")), Variant::NIL);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::ARRAY, StringName("append")), Variant::NIL);

	EXPECT_TRUE(Variant::is_builtin_method_const(Variant::ARRAY, StringName("size")));
	EXPECT_FALSE(Variant::is_builtin_method_const(Variant::ARRAY, StringName("append")));
}

TEST(VariantCall, SignatureHashFoldsFlagsAndTypesNotTheName) {
	// A const method returning int without arguments.
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, StringName("length")), 3173160232u);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::ARRAY, StringName("size")), 3173160232u);
	EXPECT_NE(Variant::get_builtin_method_hash(Variant::STRING, StringName("find")), 3173160232u);
	EXPECT_NE(Variant::get_builtin_method_hash(Variant::STRING, StringName("to_upper")), Variant::get_builtin_method_hash(Variant::STRING, StringName("length")));
}

TEST(VariantCall, BadQueriesReportAndFail) {
	ErrorCapture capture;
	EXPECT_FALSE(Variant::has_builtin_method(Variant::Type(39), StringName("length")));
	EXPECT_EQ(capture.last().error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::Type(40), StringName("length")), 0u);
	EXPECT_EQ(capture.last().error, "Index p_type = 40 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::Type(39), StringName("length")), 0);
	EXPECT_EQ(capture.last().error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");

	capture.clear();
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, StringName("nope")), 0);
	EXPECT_EQ(capture.last().error, "Parameter \"method\" is null.");
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, StringName("find"), 2), Variant::NIL);
	EXPECT_EQ(capture.last().error, "Index p_argument = 2 is out of bounds (method->argument_count = 2).");
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, StringName("length"), 0), Variant::NIL);
	EXPECT_EQ(capture.last().error, "Index p_argument = 0 is out of bounds (method->argument_count = 0).");

	// A missing method is an ordinary answer of has_builtin_method.
	capture.clear();
	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING, StringName("nope")));
	EXPECT_EQ(capture.count(), 0u);
}

} // namespace
