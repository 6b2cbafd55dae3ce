#include "core/math/expression.h"

#include "core/math/vector2.h"
#include "core/variant/dictionary.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string u8(const String &p_text) {
	return p_text.to_utf8().get_data();
}

// The value of a text that must parse and run.
Variant run(const String &p_text, const Vector<String> &p_names = Vector<String>(), const Array &p_inputs = Array()) {
	Ref<Expression> e;
	e.instantiate();
	EXPECT_EQ(e->parse(p_text, p_names), OK) << u8(p_text) << ": " << u8(e->get_error_text());
	const Variant value = e->execute(p_inputs);
	EXPECT_FALSE(e->has_execute_failed()) << u8(p_text) << ": " << u8(e->get_error_text());
	return value;
}

// The error of a text that must not parse.
std::string parse_error(const String &p_text) {
	Ref<Expression> e;
	e.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(e->parse(p_text), ERR_INVALID_PARAMETER) << u8(p_text);
	return u8(e->get_error_text());
}

// The error of a text that parses but fails when run.
std::string execute_error(const String &p_text, const Array &p_inputs = Array()) {
	Ref<Expression> e;
	e.instantiate();
	EXPECT_EQ(e->parse(p_text), OK) << u8(p_text) << ": " << u8(e->get_error_text());
	ErrorCapture capture;
	e->execute(p_inputs, nullptr, false);
	EXPECT_TRUE(e->has_execute_failed()) << u8(p_text);
	EXPECT_TRUE(capture.empty());
	return u8(e->get_error_text());
}

TEST(ExpressionEvaluation, OperatorsBindByPriorityAndAssociateLeft) {
	const struct {
		const char *text;
		int64_t value;
	} cases[] = {
		{ "1 + 2 * 3", 7 },
		{ "10 - 4 - 3", 3 },
		{ "-2 * 3", -6 },
		{ "- -4", 4 },
		{ "7 / 2", 3 },
		{ "-7 / 2", -3 },
		{ "7 % 3", 1 },
		{ "-7 % 3", -1 },
		{ "7 % -3", 1 },
		{ "(1 + 2) * 3", 9 },
		{ "((((5))))", 5 },
		{ "9223372036854775807 + 1", INT64_MIN },
		{ "1 2", 1 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(int64_t(run(c.text)), c.value) << c.text;
	}
}

TEST(ExpressionEvaluation, ComparisonsAndLogicGiveBooleans) {
	const struct {
		const char *text;
		bool value;
	} cases[] = {
		{ "1 < 2 && 3 >= 3", true },
		{ "1 > 2 || 2 <= 1", false },
		{ "not 1 == 2", true },
		{ "!true", false },
		{ "1 != 1.0", false },
		{ "2 == 2.0 and 0.5 < 1", true },
		{ "true > false", true },
		{ "null != 0", true },
		{ "0 or 0.0", false },
		{ "3 and 0.5", true },
	};
	for (const auto &c : cases) {
		const Variant v = run(c.text);
		ASSERT_EQ(v.get_type(), Variant::BOOL) << c.text;
		EXPECT_EQ(bool(v), c.value) << c.text;
	}
	EXPECT_EQ(double(run("7.0 / 2")), 3.5);
	EXPECT_EQ(double(run("1 + 0.5")), 1.5);
}

TEST(ExpressionEvaluation, ReadsConstantsOfEveryForm) {
	EXPECT_EQ(int64_t(run("0x1F")), 31);
	EXPECT_EQ(int64_t(run("0b101")), 5);
	EXPECT_EQ(double(run(".5")), 0.5);
	EXPECT_EQ(double(run("2.5e-2")), 0.025);
	EXPECT_EQ(double(run("1.2.3")), 1.2);
	EXPECT_EQ(double(run("PI")), 3.141592653589793);
	EXPECT_EQ(run("null").get_type(), Variant::NIL);
	EXPECT_EQ(u8(run("'say \"hi\"'")), "say \"hi\"");
	EXPECT_EQ(u8(run("\"it's\\n\\\"\"")), "it's\n\"");
	EXPECT_EQ(run("'\\u00e9'"), Variant(String(U"\u00e9")));
	EXPECT_EQ(run("'\\ud83d\\ude00'"), Variant(String(U"\U0001F600")));
	EXPECT_EQ(run("'\\U01F600'"), Variant(String(U"\U0001F600")));
}

TEST(ExpressionEvaluation, InputsAreNamedOrNumbered) {
	Array inputs;
	inputs.push_back(21);
	EXPECT_EQ(int64_t(run("x * 2", { "x" }, inputs)), 42);

	Array two;
	two.push_back(5);
	two.push_back(6);
	EXPECT_EQ(int64_t(run("$1", Vector<String>(), two)), 6);
	EXPECT_EQ(int64_t(run("b - a", { "a", "b" }, two)), 1);

	EXPECT_EQ(execute_error("$0"), "Invalid input 0 (not passed) in expression");
}

TEST(ExpressionEvaluation, BuildsContainersAndValues) {
	const Array array = run("[1, 'two', [3],]");
	ASSERT_EQ(array.size(), 3);
	EXPECT_EQ(int64_t(array[0]), 1);
	EXPECT_EQ(u8(array[1]), "two");

	const Dictionary dict = run("{1: 2, 1: 3,}");
	EXPECT_EQ(dict.size(), 1);
	EXPECT_EQ(int64_t(dict[1]), 3);

	EXPECT_EQ(Vector2(run("Vector2()")), Vector2());
	EXPECT_EQ(int64_t(run("int(7)")), 7);
	EXPECT_EQ(execute_error("Vector2(1, 2, 3)"), "Invalid arguments to construct 'Vector2'");
}

TEST(ExpressionEvaluation, FailuresNameTheirCause) {
	EXPECT_EQ(execute_error("1 / 0"), "Invalid operands to operator /, int and int.");
	EXPECT_EQ(execute_error("5 % 0"), "Invalid operands to operator %, int and int.");
	EXPECT_EQ(execute_error("1 + 'a'"), "Invalid operands to operator +, int and String.");
	EXPECT_EQ(execute_error("name"), "self can't be used because instance is null (not passed)");
	EXPECT_EQ(execute_error("(5)[0]"), "Invalid index of type int for base type int");
	EXPECT_EQ(execute_error("(5).foo"), "Invalid named index 'foo' for base type int");
	EXPECT_EQ(execute_error("[1].size()"), "On call to 'size':");
}

TEST(ExpressionParse, MalformedTextsGiveTheFirstError) {
	const struct {
		const char *text;
		const char *error;
	} cases[] = {
		{ "", "Expected expression." },
		{ "   ", "Expected expression." },
		{ "1 +", "Expected expression." },
		{ "~5", "Expected expression." },
		{ "a=b", "Expected '='" },
		{ "a =", "Expected '='" },
		{ "(1", "Expected ')'" },
		{ "[1 2]", "Expected ',' or ']'" },
		{ "{1 2}", "Expected ':'" },
		{ "{1: 2 3}", "Expected ',' or '}'" },
		{ "f(1 2)", "Expected ',' or ')'" },
		{ "Vector2", "Expected '('" },
		{ "x.", "Expected identifier after '.'" },
		{ "x[1", "Expected ']' at end of index." },
		{ "a * not b", "Unexpected two consecutive operators." },
		{ "a == not b", "Unexpected two consecutive operators." },
		{ "#", "Unexpected character." },
		{ "n ? 1 : 2", "Unexpected character." },
		{ "$", "Expected number after '$'" },
		{ "$x", "Expected number after '$'" },
		{ "'abc", "Unterminated String" },
		{ "'\\u00", "Unterminated String" },
		{ "'\\u00G0'", "Malformed hex constant in string" },
		{ "'\\ud83d'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\ude00'", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		{ "a ~ b", "Yet another parser bug...." },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(parse_error(c.text), c.error) << c.text;
	}
}

TEST(ExpressionParse, DeepOrLongTextsFailWithoutExhaustingTheStack) {
	String nested;
	for (int i = 0; i < 5000; i++) {
		nested += "(";
	}
	nested += "1";
	EXPECT_EQ(parse_error(nested), "Expression is too deeply nested.");

	String chain = "1";
	for (int i = 0; i < 5000; i++) {
		chain += "+1";
	}
	EXPECT_EQ(execute_error(chain), "Expression is too deeply nested.");

	String shorter = "1";
	for (int i = 0; i < 500; i++) {
		shorter += "+1";
	}
	EXPECT_EQ(int64_t(run(shorter)), 501);
}

TEST(ExpressionState, ExecuteRefusesUntilAParseSucceeds) {
	Ref<Expression> e;
	e.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(e->execute().get_type(), Variant::NIL);
		EXPECT_FALSE(e->has_execute_failed());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"error_set\" is true. Returning: Variant()");
		EXPECT_EQ(capture.last().message, "There was previously a parse error: .");
	}

	ASSERT_EQ(e->parse("1 + 2"), OK);
	EXPECT_EQ(int64_t(e->execute()), 3);
	EXPECT_EQ(int64_t(e->execute()), 3);

	// A failed parse drops the old tree.
	EXPECT_EQ(e->parse("1 +"), ERR_INVALID_PARAMETER);
	ErrorCapture capture;
	EXPECT_EQ(e->execute().get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().message, "There was previously a parse error: Expected expression..");
}

TEST(ExpressionState, AFailedRunReportsWhenAskedAndKeepsItsMessage) {
	Ref<Expression> e;
	e.instantiate();
	ASSERT_EQ(e->parse("10 / x", { "x" }), OK);

	Array zero;
	zero.push_back(0);
	{
		ErrorCapture capture;
		EXPECT_EQ(e->execute(zero).get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_show_error\" is true. Returning: Variant()");
		EXPECT_EQ(capture.last().message, "Invalid operands to operator /, int and int.");
	}
	EXPECT_TRUE(e->has_execute_failed());

	Array two;
	two.push_back(2);
	EXPECT_EQ(int64_t(e->execute(two)), 5);
	EXPECT_FALSE(e->has_execute_failed());
	EXPECT_EQ(e->get_error_text(), "Invalid operands to operator /, int and int.");
}

} // namespace
