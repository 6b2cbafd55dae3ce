#include "core/string/ustring.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

namespace {

// The result shares the receiver's buffer: nothing was copied.
bool shares_buffer(const String &p_a, const String &p_b) {
	return p_a.ptr() != nullptr && p_a.ptr() == p_b.ptr();
}

TEST(StringEditing, CuttingOut) {
	const String abc = "abc";
	EXPECT_EQ(abc.substr(1), String("bc"));
	EXPECT_EQ(abc.substr(1, 10), String("bc"));
	EXPECT_EQ(abc.substr(-1, 2), String());
	EXPECT_EQ(abc.substr(3), String());
	EXPECT_EQ(abc.substr(1, 0), String());
	EXPECT_TRUE(shares_buffer(abc.substr(0, 3), abc));
	EXPECT_FALSE(shares_buffer(abc.substr(0, 2), abc));

	EXPECT_EQ(abc.left(-1), String("ab"));
	EXPECT_EQ(abc.right(-1), String("bc"));
	EXPECT_EQ(abc.left(0), String());
	EXPECT_EQ(abc.right(0), String());
	EXPECT_EQ(abc.left(5), String("abc"));
	EXPECT_TRUE(shares_buffer(abc.right(3), abc));
	EXPECT_EQ(abc.right(2), String("bc"));
	EXPECT_EQ(String().left(-1), String());
}

TEST(StringEditing, EraseAndInsert) {
	const String abc = "abc";
	EXPECT_EQ(abc.erase(1, 1), String("ac"));
	EXPECT_EQ(abc.erase(1, 0), String("abc"));
	EXPECT_EQ(abc.erase(1, 100), String("a"));
	EXPECT_EQ(abc.erase(1, INT32_MAX), String("a"));
	EXPECT_EQ(abc.erase(10, 1), String("abc"));

	EXPECT_EQ(abc.insert(10, "x"), String("abcx"));
	EXPECT_EQ(abc.insert(1, "xy"), String("axybc"));
	EXPECT_EQ(abc.insert(0, "x"), String("xabc"));
	ReportCapture capture;
	EXPECT_TRUE(shares_buffer(abc.insert(-1, "x"), abc));
	EXPECT_TRUE(shares_buffer(abc.insert(1, ""), abc));
	EXPECT_TRUE(capture.reports().empty());
}

TEST(StringEditing, NegativeEraseArgumentsAreReported) {
	ReportCapture capture;
	EXPECT_EQ(String("abc").erase(-1, 1), String());
	EXPECT_EQ(String("abc").erase(0, -2), String());
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_pos < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports()[0].message, "Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"p_chars < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports()[1].message, "Invalid character count for `String.erase()`: -2. Character count must be positive or zero.");
}

TEST(StringEditing, Replacing) {
	struct Case {
		const char *text;
		const char *key;
		const char *with;
		const char *expected;
	} cases[] = {
		{ "aaa", "aa", "b", "ba" },
		{ "abcabc", "bc", "", "aa" },
		{ "abc", "", "x", "abc" },
		{ "", "a", "x", "" },
		{ "abc", "abc", "", "" },
		{ "a.b.c", ".", "::", "a::b::c" },
		{ "ABC", "b", "x", "ABC" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).replace(String(c.key), String(c.with)), String(c.expected)) << c.text;
		EXPECT_EQ(String(c.text).replace(c.key, c.with), String(c.expected)) << c.text;
	}
	EXPECT_EQ(String("ABC").replacen("b", "x"), String("AxC"));
	EXPECT_EQ(String("aXa").replacen("A", "b"), String("bXb"));
	const String unchanged = "abc";
	EXPECT_TRUE(shares_buffer(unchanged.replace("z", "y"), unchanged));

	EXPECT_EQ(String("aaa").replace_first("a", "b"), String("baa"));
	EXPECT_EQ(String("aaa").replace_first(String("a"), String("bc")), String("bcaa"));
	EXPECT_EQ(String("abc").replace_first("", "x"), String("abc"));
	EXPECT_EQ(String("a").replace_first("a", ""), String());
}

TEST(StringEditing, ReplacingAndRemovingCharacters) {
	const String s = "a-b_c";
	EXPECT_EQ(s.replace_char('-', ' '), String("a b_c"));
	EXPECT_TRUE(shares_buffer(s.replace_char('z', ' '), s));
	EXPECT_TRUE(shares_buffer(s.replace_char(0, ' '), s));
	EXPECT_EQ(s.replace_chars("-_", '.'), String("a.b.c"));
	EXPECT_EQ(s.replace_chars(String("-_"), '.'), String("a.b.c"));
	EXPECT_EQ(s.replace_chars("-", '.'), String("a.b_c"));
	EXPECT_TRUE(shares_buffer(s.replace_chars("xyz", '.'), s));
	EXPECT_EQ(s.remove_char('-'), String("ab_c"));
	EXPECT_EQ(s.remove_chars("-_"), String("abc"));
	EXPECT_EQ(String("---").remove_char('-'), String());
	EXPECT_EQ(String("-_").remove_chars("-_"), String());
	EXPECT_TRUE(shares_buffer(s.remove_chars(String("xy")), s));
	EXPECT_TRUE(shares_buffer(s.remove_char(0), s));
}

TEST(StringEditing, NulReplacementsAreRefused) {
	ReportCapture capture;
	const String s = "abc";
	EXPECT_TRUE(shares_buffer(s.replace_char('a', 0), s));
	EXPECT_TRUE(shares_buffer(s.replace_chars("ab", 0), s));
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_with == 0\" is true. Returning: *this");
	EXPECT_EQ(capture.reports()[0].message, "`with` must not be the NUL character.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"p_with == 0\" is true. Returning: p_this");
}

TEST(StringEditing, RepeatingAndPadding) {
	const String ab = "ab";
	EXPECT_EQ(ab.repeat(3), String("ababab"));
	EXPECT_EQ(ab.repeat(0), String());
	EXPECT_TRUE(shares_buffer(ab.repeat(1), ab));
	EXPECT_EQ(String("x").repeat(1000).length(), 1000);
	EXPECT_EQ(String("xyz").repeat(7), String("xyzxyzxyzxyzxyzxyzxyz"));

	ReportCapture capture;
	EXPECT_EQ(ab.repeat(-1), String());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_count < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports()[0].message, "Parameter count should be a positive number.");
	capture.clear();
	EXPECT_EQ(ab.repeat(INT32_MAX), String());
	EXPECT_EQ(capture.reports().size(), 1u);

	const String seven = "7";
	EXPECT_EQ(seven.lpad(3, "0"), String("007"));
	EXPECT_EQ(seven.lpad(3, "ab"), String("abab7"));
	EXPECT_EQ(seven.lpad(3, ""), String("7"));
	EXPECT_EQ(seven.rpad(3), String("7  "));
	EXPECT_TRUE(shares_buffer(seven.rpad(1, "0"), seven));
}

TEST(StringEditing, ReversingAndTrimming) {
	EXPECT_EQ(String("abc").reverse(), String("cba"));
	EXPECT_EQ(String("a").reverse(), String("a"));

	const String padded = String::utf8("\t\n a b \xC2\xA0 \n");
	EXPECT_EQ(padded.strip_edges(), String::utf8("a b \xC2\xA0"));
	EXPECT_EQ(padded.strip_edges(true, false), String::utf8("a b \xC2\xA0 \n"));
	EXPECT_EQ(padded.strip_edges(false, true), String::utf8("\t\n a b \xC2\xA0"));
	EXPECT_TRUE(shares_buffer(padded.strip_edges(false, false), padded));
	EXPECT_EQ(String(" \t ").strip_edges(), String());
	EXPECT_EQ(String(" \t ").strip_edges(false, true), String());

	EXPECT_EQ(String("xxaxx").lstrip("x"), String("axx"));
	EXPECT_EQ(String("xxaxx").rstrip("x"), String("xxa"));
	EXPECT_EQ(String("xyaxy").lstrip("yx"), String("axy"));
	EXPECT_EQ(String("a").lstrip(""), String("a"));
	EXPECT_EQ(String("a\x1b[1mb\n").strip_escapes(), String("a[1mb"));

	EXPECT_EQ(String("prefix_name").trim_prefix("prefix_"), String("name"));
	EXPECT_EQ(String("prefix_name").trim_prefix(String("prefix_")), String("name"));
	EXPECT_EQ(String("name.txt").trim_suffix(".txt"), String("name"));
	EXPECT_EQ(String("name.txt").trim_suffix(String(".txt")), String("name"));
	EXPECT_EQ(String("abc").trim_prefix("abc"), String());
	EXPECT_EQ(String("abc").trim_suffix(String("abc")), String());
	EXPECT_EQ(String("abc").trim_prefix("x"), String("abc"));
	EXPECT_EQ(String("abc").trim_suffix(""), String("abc"));
}

TEST(StringEditing, IndentAndDedent) {
	EXPECT_EQ(String("a\n\nb").indent("  "), String("  a\n\n  b"));
	EXPECT_EQ(String("a\nb\n").indent("\t"), String("\ta\n\tb\n"));
	EXPECT_EQ(String().indent("  "), String());

	EXPECT_EQ(String("    a\n      b\n  c").dedent(), String("a\n  b\nc"));
	EXPECT_EQ(String("  a\n   \n  b\n").dedent(), String("a\n\nb\n"));
	EXPECT_EQ(String("  a\n  ").dedent(), String("a\n"));
	EXPECT_EQ(String("a").dedent(), String("a"));
}

TEST(StringEditing, Quoting) {
	EXPECT_EQ(String("a").quote(), String("\"a\""));
	EXPECT_EQ(String("a").quote("'"), String("'a'"));
	EXPECT_TRUE(String("\"").is_quoted());
	EXPECT_EQ(String("\"").unquote(), String());
	EXPECT_TRUE(String("'a'").is_quoted());
	EXPECT_EQ(String("'a'").unquote(), String("a"));
	EXPECT_FALSE(String("\"a'").is_quoted());
	EXPECT_EQ(String("\"a'").unquote(), String("\"a'"));
}

TEST(StringSplitting, SplitAndRsplit) {
	const String s = "a,b,,c";
	EXPECT_EQ(std_strings(s.split(",")), (std::vector<std::string>{ "a", "b", "", "c" }));
	EXPECT_EQ(std_strings(s.split(",", false)), (std::vector<std::string>{ "a", "b", "c" }));
	EXPECT_EQ(std_strings(s.split(",", true, 1)), (std::vector<std::string>{ "a", "b,,c" }));
	EXPECT_EQ(std_strings(s.split(String(","), false, 2)), (std::vector<std::string>{ "a", "b", "c" }));
	EXPECT_EQ(std_strings(s.split(",", true, 2)), (std::vector<std::string>{ "a", "b", ",c" }));
	EXPECT_EQ(std_strings(s.rsplit(",", true, 1)), (std::vector<std::string>{ "a,b,", "c" }));
	EXPECT_EQ(std_strings(s.rsplit(",")), (std::vector<std::string>{ "a", "b", "", "c" }));
	EXPECT_EQ(std_strings(s.rsplit(",", false)), (std::vector<std::string>{ "a", "b", "c" }));

	EXPECT_EQ(std_strings(String().split(",")), (std::vector<std::string>{ "" }));
	EXPECT_TRUE(String().split(",", false).is_empty());
	EXPECT_EQ(std_strings(String("abc").split("")), (std::vector<std::string>{ "a", "b", "c" }));
	EXPECT_EQ(std_strings(String("abc").rsplit("")), (std::vector<std::string>{ "a", "b", "c" }));
	EXPECT_EQ(std_strings(String().rsplit("", false)), (std::vector<std::string>{ "" }));
	EXPECT_EQ(std_strings(String(",a,").split(",")), (std::vector<std::string>{ "", "a", "" }));
	EXPECT_EQ(std_strings(String("a::b").split("::")), (std::vector<std::string>{ "a", "b" }));

	EXPECT_EQ(std_strings(String("a  b c").split_spaces(1)), (std::vector<std::string>{ "a", "b c" }));
	EXPECT_EQ(std_strings(String(" a\tb\n").split_spaces()), (std::vector<std::string>{ "a", "b" }));
	EXPECT_TRUE(String().split_spaces().is_empty());
}

TEST(StringSplitting, SlicesAndJoin) {
	EXPECT_EQ(String("a,b").get_slice(",", 1), String("b"));
	EXPECT_EQ(String("a,b").get_slice(String(","), 2), String());
	EXPECT_EQ(String("abc").get_slice(",", 5), String("abc"));
	EXPECT_EQ(String("a,,b").get_slice(",", 2), String("b"));
	EXPECT_EQ(String("abc").get_slice("", 0), String());
	EXPECT_EQ(String("abc").get_slice((const char *)nullptr, 0), String());
	EXPECT_EQ(String("abc").get_slice(",", -1), String());
	EXPECT_EQ(String("abc").get_slicec(',', 1), String());
	EXPECT_EQ(String("abc").get_slicec(',', 0), String("abc"));
	EXPECT_EQ(String("a,b,c").get_slicec(',', 2), String("c"));

	EXPECT_EQ(String("a,b,c").get_slice_count(","), 3);
	EXPECT_EQ(String("abc").get_slice_count(String(",")), 1);
	EXPECT_EQ(String().get_slice_count(","), 0);
	EXPECT_EQ(String("abc").get_slice_count(""), 0);

	Vector<String> parts;
	EXPECT_EQ(String(",").join(parts), String());
	parts.push_back("a");
	EXPECT_TRUE(shares_buffer(String(",").join(parts), parts[0]));
	parts.push_back("b");
	EXPECT_EQ(String(",").join(parts), String("a,b"));
	EXPECT_EQ(String(", ").join(parts), String("a, b"));
}

} // namespace
