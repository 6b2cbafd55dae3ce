#include "core/string/ustring.h"

#include "core/variant/variant.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct FormatResult {
	String text;
	bool error = true;
};

FormatResult format(const char *p_format, std::vector<Variant> p_args) {
	FormatResult result;
	result.text = String::utf8(p_format).sprintf(Span<Variant>(p_args.data(), p_args.size()), &result.error);
	return result;
}

struct SprintfCase {
	const char *format;
	std::vector<Variant> args;
	const char *expected;
};

TEST(StringSprintf, Conversions) {
	const double inf = std::numeric_limits<double>::infinity();
	const SprintfCase cases[] = {
		{ "%5d", { Variant(42) }, "   42" },
		{ "%-5d|", { Variant(42) }, "42   |" },
		{ "%05d", { Variant(-42) }, "-0042" },
		{ "%+d", { Variant(5) }, "+5" },
		{ "%x", { Variant(255) }, "ff" },
		{ "%X", { Variant(255) }, "FF" },
		{ "%o", { Variant(8) }, "10" },
		{ "%x", { Variant(-255) }, "-ff" },
		{ "%ux", { Variant(-1) }, "ffffffff" },
		{ "%ud", { Variant(-1) }, "18446744073709551615" },
		{ "%d", { Variant(INT64_MIN) }, "-9223372036854775808" },
		{ "%ud %d", { Variant(-1), Variant(-1) }, "18446744073709551615 -1" },
		{ "%d", { Variant(2.9) }, "2" },
		{ "%f", { Variant(1) }, "1.000000" },
		{ "%.2f", { Variant(3.14159) }, "3.14" },
		{ "%08.3f", { Variant(-3.5) }, "-003.500" },
		{ "%f", { Variant(-0.0) }, "-0.000000" },
		{ "%+.1f", { Variant(2) }, "+2.0" },
		{ "%010f", { Variant(-inf) }, "      -inf" },
		{ "%v", { Variant(Vector2(1, -2)) }, "(1.000000, -2.000000)" },
		{ "%5.1v", { Variant(Vector2(1, -2)) }, "(  1.0,  -2.0)" },
		{ "%.0v", { Variant(Vector4i(1, 2, 3, 4)) }, "(1, 2, 3, 4)" },
		{ "%c", { Variant(65) }, "A" },
		{ "%3c", { Variant(65) }, "  A" },
		{ "%c", { Variant("z") }, "z" },
		{ "%5s", { Variant(3) }, "    3" },
		{ "%05s", { Variant("x") }, "    x" },
		{ "%.1s", { Variant("long") }, "long" },
		{ "%-3s|", { Variant("a") }, "a  |" },
		{ "%2$s %1$s", { Variant("a"), Variant("b") }, "b a" },
		{ "%*d", { Variant(5), Variant(42) }, "   42" },
		{ "%*d", { Variant(-5), Variant(42) }, "42" },
		{ "%.*f", { Variant(1), Variant(2.75) }, "2.8" },
		{ "%%", {}, "%" },
		{ "%5%", {}, "%" },
		{ "", {}, "" },
		{ "plain", {}, "plain" },
		{ "%s and %s", { Variant("x"), Variant(Array({ Variant(1) })) }, "x and [1]" },
	};
	for (const SprintfCase &c : cases) {
		const FormatResult result = format(c.format, c.args);
		EXPECT_FALSE(result.error) << c.format;
		EXPECT_EQ(result.text, String::utf8(c.expected)) << c.format;
	}
}

TEST(StringSprintf, Errors) {
	const SprintfCase cases[] = {
		{ "%c", { Variant("ab") }, "%c requires number or single-character string" },
		{ "%c", { Variant(55296) }, "unsigned integer is invalid Unicode character" },
		{ "%c", { Variant(-1) }, "unsigned integer is lower than minimum" },
		{ "%c", { Variant(0x110000) }, "unsigned integer is greater than maximum" },
		{ "%c", { Variant(1.5f), Variant() }, "not all arguments converted during string formatting" },
		{ "%s %1$s", { Variant("a"), Variant("b") }, "not all arguments converted during string formatting" },
		{ "abc", { Variant(1) }, "not all arguments converted during string formatting" },
		{ "%", {}, "incomplete format" },
		{ "ab%5", { Variant(1) }, "incomplete format" },
		{ "%q", { Variant(1) }, "unsupported format character" },
		{ "%.2.3f", { Variant(1.0) }, "too many decimal points in format" },
		{ "%d", {}, "not enough arguments for format string" },
		{ "%3$s", { Variant("a") }, "not enough arguments for format string" },
		{ "%d", { Variant("1") }, "a number is required" },
		{ "%f", { Variant(Vector2()) }, "a number is required" },
		{ "%*d", { Variant("5"), Variant(1) }, "* wants number or vector" },
		{ "%v", { Variant(1) }, "%v requires a vector type (Vector2/3/4/2i/3i/4i)" },
		{ "%99999999999d", { Variant(1) }, "width or precision too large in format" },
		{ "%.99999999999f", { Variant(1.0) }, "width or precision too large in format" },
		{ "%*d", { Variant(INT32_MIN), Variant(1) }, "width or precision too large in format" },
		{ "%*99999999d", { Variant(-3), Variant(1) }, "width or precision too large in format" },
	};
	for (const SprintfCase &c : cases) {
		const FormatResult result = format(c.format, c.args);
		EXPECT_TRUE(result.error) << c.format;
		EXPECT_EQ(result.text, String::utf8(c.expected)) << c.format;
	}
}

TEST(StringSprintf, ZeroFlagAfterMinusWarnsOnce) {
	ErrorCapture capture;
	const FormatResult result = format("%-05d", { Variant(7) });
	EXPECT_FALSE(result.error);
	EXPECT_EQ(result.text, "7    ");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.last().error, "'0' flag ignored with '-' flag in string format");
}

TEST(StringSprintf, NullErrorFlagIsAllowed) {
	const Variant args[] = { Variant(1) };
	EXPECT_EQ(String("%d").sprintf(Span<Variant>(args, 1), nullptr), "1");
}

TEST(Vformat, FormatsEngineValues) {
	enum Sample {
		SAMPLE = 7,
	};
	EXPECT_EQ(vformat("%s-%d-%s-%.1f-%d", String("a"), 3, StringName("n"), 0.5f, SAMPLE), "a-3-n-0.5-7");
	EXPECT_EQ(vformat("no values"), "no values");
	EXPECT_EQ(vformat("%d", uint64_t(5)), "5");
}

TEST(Vformat, ReportsAFormattingErrorAndGivesEmpty) {
	ErrorCapture capture;
	EXPECT_EQ(vformat("%d %d", 1), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"error\" is true. Returning: String()");
	EXPECT_EQ(capture.last().message, "Formatting error in string \"%d %d\": not enough arguments for format string.");
	EXPECT_NE(capture.last().function.find("vformat"), std::string::npos);
}

/* Named and numbered placeholders. */

TEST(StringFormat, ArraysDictionariesAndPatterns) {
	EXPECT_EQ(String("{0} and {1}").format(Variant(Array({ Variant("a"), Variant("b") }))), "a and b");
	EXPECT_EQ(String("{name}").format(Variant(Dictionary({ { Variant("name"), Variant("x") } }))), "x");
	EXPECT_EQ(String("{0} {1}").format(Variant(Array({ Variant("{1}"), Variant("x") }))), "x x");
	EXPECT_EQ(String("%s, %s").format(Variant(Array({ Variant("a"), Variant("b") })), "%s"), "a, b");
	EXPECT_EQ(String("{who} {n}").format(Variant(Array({ Variant(Array({ Variant("who"), Variant("me") })), Variant(Array({ Variant("n"), Variant(2) })) }))), "me 2");
	EXPECT_EQ(String("$x$").format(Variant(Dictionary({ { Variant("x"), Variant(1.0) } })), "$_$"), "1.0");
}

TEST(StringFormat, ReportsWhatItCannotUse) {
	ErrorCapture capture;
	EXPECT_EQ(String("{0}").format(Variant(Array({ Variant(Array({ Variant(1), Variant(2), Variant(3) })) }))), "{0}");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Invalid format: the inner Array at index 0 needs to contain only 2 elements, as a key-value pair.");

	capture.clear();
	EXPECT_EQ(String("{0}").format(Variant(5)), "{0}");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Invalid type: use Array, Dictionary or Object.");
}

TEST(StringFormat, ObjectsFillTheirProperties) {
	TestNode *node = memnew(TestNode);
	node->add_property("hp", Variant(10));
	node->add_property("name", Variant("orc"));
	const Variant v(node);
	EXPECT_EQ(String("{name}: {hp}").format(v), "orc: 10");
	memdelete(node);

	ErrorCapture capture;
	EXPECT_EQ(String("{name}").format(v), "{name}");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"obj\" is null.");
}

} // namespace
