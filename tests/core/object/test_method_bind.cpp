#include "core/object/method_bind.h"

#include "core/object/class_db.h"
#include "tests/core/error_capture.h"
#include "tests/core/object/class_db_test_classes.h"

#include <gtest/gtest.h>

namespace {

class MethodBindTest : public ::testing::Test {
protected:
	ClassDBTestCircle *circle = nullptr;

	void SetUp() override {
		register_class_db_test_classes();
		circle = memnew(ClassDBTestCircle);
	}
	void TearDown() override { memdelete(circle); }

	static MethodBind *method(const char *p_name) {
		MethodBind *bind = ClassDB::get_method(StringName("ClassDBTestCircle"), StringName(p_name));
		EXPECT_NE(bind, nullptr) << p_name;
		return bind;
	}
};

// The three call paths give the same result for the same arguments.
TEST_F(MethodBindTest, VariantValidatedAndPointerCallsAgree) {
	circle->label = "!";
	struct Case {
		const char *method;
		Vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "add", { 2, 5 }, 7 },
		{ "describe", { String("x"), 3 }, String("x3!") },
		{ "toggle", { true }, false },
		{ "flip", { int64_t(ClassDBTestShape::MODE_FILL) }, int64_t(ClassDBTestShape::MODE_OUTLINE) },
		{ "echo", { Vector2(1, 2) }, Vector2(1, 2) },
		{ "get_radius", {}, 1.0 },
		{ "square", { 9 }, 81 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		MethodBind *bind = method(c.method);
		ASSERT_NE(bind, nullptr);

		const Variant *argptrs[4] = {};
		for (int i = 0; i < c.args.size(); i++) {
			argptrs[i] = &c.args[i];
		}
		Callable::CallError ce;
		const Variant by_variant = bind->call(circle, argptrs, c.args.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(by_variant, c.expected);

		Variant validated_result = c.expected; // The caller sets the result type.
		validated_result.zero();
		bind->validated_call(circle, argptrs, &validated_result);
		EXPECT_EQ(validated_result, c.expected);
	}

	// Pointer calls use native slots: 64-bit integers, doubles, bytes, values.
	int64_t a = 40, b = 2, r_int = 0;
	const void *add_args[2] = { &a, &b };
	method("add")->ptrcall(circle, add_args, &r_int);
	EXPECT_EQ(r_int, 42);

	String prefix = "p";
	int64_t times = 7;
	String r_string;
	const void *describe_args[2] = { &prefix, &times };
	method("describe")->ptrcall(circle, describe_args, &r_string);
	EXPECT_EQ(r_string, "p7!");

	uint8_t flag = 1, r_flag = 7;
	const void *toggle_args[1] = { &flag };
	method("toggle")->ptrcall(circle, toggle_args, &r_flag);
	EXPECT_EQ(r_flag, 0);

	double radius = 2.5, r_radius = 0;
	const void *radius_args[1] = { &radius };
	method("set_radius")->ptrcall(circle, radius_args, nullptr);
	method("get_radius")->ptrcall(circle, nullptr, &r_radius);
	EXPECT_EQ(r_radius, 2.5);

	int64_t nine = 9, r_square = 0;
	const void *square_args[1] = { &nine };
	method("square")->ptrcall(nullptr, square_args, &r_square);
	EXPECT_EQ(r_square, 81);

	Object *self = circle;
	Object *r_object = nullptr;
	const void *self_args[1] = { &self };
	method("self_or_null")->ptrcall(circle, self_args, &r_object);
	EXPECT_EQ(r_object, circle);
}

TEST_F(MethodBindTest, DefaultsFillTheLastParameters) {
	Callable::CallError ce;
	const Variant one = 1;
	const Variant *args[1] = { &one };
	EXPECT_EQ(method("add")->call(circle, args, 1, ce), Variant(11));
	EXPECT_EQ(circle->last_add_b, 10);

	Array filled;
	filled.push_back(5);
	circle->last_array = filled;
	const Variant name = StringName("n");
	const Variant *two_args[2] = { &one, &name };
	method("four")->call(circle, two_args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(circle->last_array.is_empty());
	EXPECT_EQ(circle->last_fourth, 0);

	// The static method's only parameter has a default.
	EXPECT_EQ(method("square")->call(nullptr, nullptr, 0, ce), Variant(9));
}

TEST_F(MethodBindTest, TooFewArgumentsAreRefusedWithoutCalling) {
	Callable::CallError ce;
	circle->last_add_b = -1;
	const Variant result = method("add")->call(circle, nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(result, Variant());
	EXPECT_EQ(circle->last_add_b, -1);
}

TEST_F(MethodBindTest, SurplusArgumentsAreIgnoredAndMismatchedOnesConverted) {
	Callable::CallError ce;
	const Variant a = String("12"), b = 3, extra = 99;
	const Variant *args[3] = { &a, &b, &extra };
	EXPECT_EQ(method("add")->call(circle, args, 3, ce), Variant(15));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	const Variant number = 5;
	const Variant *four_args[2] = { &number, &number };
	method("four")->call(circle, four_args, 2, ce); // An int where a StringName goes.
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
}

TEST_F(MethodBindTest, ArgumentTypesAndDescriptions) {
	MethodBind *describe = method("describe");
	EXPECT_EQ(describe->get_argument_count(), 2);
	EXPECT_EQ(describe->get_argument_type(-1), Variant::STRING);
	EXPECT_EQ(describe->get_argument_type(0), Variant::STRING);
	EXPECT_EQ(describe->get_argument_type(1), Variant::INT);
	EXPECT_TRUE(describe->is_const());
	EXPECT_FALSE(describe->is_static());

	EXPECT_EQ(method("echo")->get_return_info().usage, 0x20006u);
	EXPECT_EQ(method("echo")->get_return_info().type, Variant::NIL);
	EXPECT_EQ(method("set_radius")->get_return_info().usage, 6u);
	EXPECT_FALSE(method("set_radius")->has_return());
	EXPECT_EQ(method("flip")->get_return_info().usage, 0x10006u);
	EXPECT_EQ(method("self_or_null")->get_argument_info(0).class_name, StringName("Object"));
	EXPECT_TRUE(method("self_or_null")->returns_raw_object_pointer());
	EXPECT_TRUE(method("square")->is_static());

	ErrorCapture capture;
	const PropertyInfo outside = describe->get_argument_info(2);
	EXPECT_EQ(outside.type, Variant::NIL);
	EXPECT_EQ(outside.usage, 6u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_argument = 2 is out of bounds (get_argument_count() = 2).");
}

TEST_F(MethodBindTest, VarargMethodsSeeTheRawArgumentList) {
	MethodBind *sum = method("sum");
	EXPECT_TRUE(sum->is_vararg());
	Callable::CallError ce;
	const Variant a = 1, b = 2, c = 3, text = String("x");
	const Variant *args[3] = { &a, &b, &c };
	EXPECT_EQ(sum->call(circle, args, 3, ce), Variant(6));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	const Variant *bad[2] = { &a, &text };
	sum->call(circle, bad, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 1);

	EXPECT_EQ(sum->get_argument_info(0).name, "first");
	EXPECT_EQ(sum->get_return_info().usage, 0x20006u);

	ErrorCapture capture;
	Variant result = String("unchanged");
	sum->validated_call(circle, args, &result);
	EXPECT_EQ(result, Variant(String("unchanged")));
	int64_t slot = 17;
	sum->ptrcall(circle, nullptr, &slot);
	EXPECT_EQ(slot, 17);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed.");
	EXPECT_EQ(capture.reports()[0].message, "Validated call can't be used with vararg methods. This is a bug.");
	EXPECT_EQ(capture.reports()[1].message, "ptrcall can't be used with vararg methods. This is a bug.");
}

TEST_F(MethodBindTest, BinderIdsCountUpAndHashesIgnoreTheName) {
	MethodBind *first = create_method_bind(&ClassDBTestCircle::get_label);
	MethodBind *second = create_method_bind(&ClassDBTestCircle::get_label);
	EXPECT_EQ(second->get_method_id(), first->get_method_id() + 1);
	first->set_name(StringName("one"));
	second->set_name(StringName("two"));
	EXPECT_EQ(first->get_hash(), second->get_hash());
	// The same signature without const hashes differently.
	MethodBind *non_const = create_method_bind(&ClassDBTestCircle::get_label_mutable);
	EXPECT_NE(non_const->get_hash(), first->get_hash());
	memdelete(first);
	memdelete(second);
	memdelete(non_const);
}

} // namespace
