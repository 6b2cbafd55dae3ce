#include "core/string/ustring.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

namespace {

struct CompareCase {
	const char *a;
	const char *b;
	int expected;
};

TEST(StringCompare, PlainOrderTreatsEmptyAndPrefixes) {
	const CompareCase cases[] = {
		{ "", "", 0 },
		{ "", "a", -1 },
		{ "a", "", 1 },
		{ "a", "a", 0 },
		{ "a", "ab", -1 },
		{ "ab", "a", 1 },
		{ "ab", "b", -1 },
		{ "B", "a", -1 },
	};
	for (const CompareCase &c : cases) {
		EXPECT_EQ(String(c.a).casecmp_to(c.b), c.expected) << c.a << " vs " << c.b;
	}
	EXPECT_EQ(String("B").nocasecmp_to("a"), 1);
	EXPECT_EQ(String("abc").nocasecmp_to("ABC"), 0);
}

TEST(StringCompare, NaturalOrderComparesDigitRunsByValue) {
	const CompareCase cases[] = {
		{ "file2", "file10", -1 },
		{ "file10", "file2", 1 },
		{ "file007", "file7", 0 },
		{ "x007y", "x7z", -1 },
		{ "a", "a1", -1 },
		{ ".hidden", "abc", -1 },
		{ ".hidden", "", -1 },
		{ "abc", ".hidden", 1 },
		{ ".", ".", 0 },
		{ "..", ".", 1 },
		{ "", "", 0 },
		{ "1", "a", -1 },
		{ "a", "1", 1 },
	};
	for (const CompareCase &c : cases) {
		EXPECT_EQ(String(c.a).naturalcasecmp_to(c.b), c.expected) << c.a << " vs " << c.b;
	}
	EXPECT_EQ(String("File2").naturalnocasecmp_to("file10"), -1);
	EXPECT_EQ(String("File2").naturalcasecmp_to("file10"), -1); // "F" < "f"
	EXPECT_EQ(String("b").naturalcasecmp_to("A"), 1);
	EXPECT_EQ(String("b").naturalnocasecmp_to("A"), 1);
	EXPECT_EQ(String("a").naturalnocasecmp_to("B"), -1);
}

TEST(StringCompare, FileOrderPutsUnderscoresAfterDots) {
	const CompareCase cases[] = {
		{ "_a", "a", -1 },
		{ ".a", "_a", -1 },
		{ "_a", ".a", 1 },
		{ "__a", "_b", -1 },
		{ "a", "_a", 1 },
		{ "file2", "file10", -1 },
	};
	for (const CompareCase &c : cases) {
		EXPECT_EQ(String(c.a).filecasecmp_to(c.b), c.expected) << c.a << " vs " << c.b;
	}
	EXPECT_EQ(String("_B").filenocasecmp_to("_a"), 1);
}

TEST(StringSearch, FindHonoursStartAndNeedleLength) {
	const String s = "abcabc";
	struct Case {
		const char *needle;
		int from;
		int expected;
	} cases[] = {
		{ "bc", 0, 1 },
		{ "bc", 2, 4 },
		{ "bc", 5, -1 },
		{ "bc", -1, 4 }, // -1 is the last place the needle fits
		{ "bc", -2, 4 },
		{ "bc", -4, 1 },
		{ "abc", -1, 3 },
		{ "", 0, -1 },
		{ "", 3, -1 },
		{ "abcabcd", 0, -1 },
		{ "c", -1, 5 },
		{ "a", 6, -1 },
		{ "zz", -100, -1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(s.find(String(c.needle), c.from), c.expected) << c.needle << " from " << c.from;
		EXPECT_EQ(s.find(c.needle, c.from), c.expected) << "C string " << c.needle << " from " << c.from;
	}
	EXPECT_EQ(String().find_char('a', -1), -1);
	EXPECT_EQ(s.find_char('c', -1), 5);
	EXPECT_EQ(s.find_char('a', 1), 3);
	EXPECT_EQ(s.find(String("x"), INT32_MIN), -1);
}

TEST(StringSearch, RfindDoesNotClampAStartBeyondTheEnd) {
	const String s = "abcabc";
	EXPECT_EQ(s.rfind("bc"), 4);
	EXPECT_EQ(s.rfind("bc", 3), 1);
	EXPECT_EQ(s.rfind("c", 10), -1);
	EXPECT_EQ(s.rfind(""), -1);
	EXPECT_EQ(s.rfind_char('a'), 3);
	EXPECT_EQ(s.rfind_char('a', 2), 0);
	EXPECT_EQ(s.rfind_char('a', 6), -1);
	EXPECT_EQ(s.rfindn("BC"), 4);
}

TEST(StringSearch, CaseInsensitiveSearchUsesTheCaseTables) {
	const String s = String::utf8("Ab\xC3\x89x"); // A b É x
	EXPECT_EQ(s.findn("b"), 1);
	EXPECT_EQ(s.findn(String::utf8("\xC3\xA9")), 2); // é matches É
	EXPECT_EQ(s.findn("AB"), 0);
	EXPECT_TRUE(s.containsn("aB"));
	EXPECT_FALSE(s.contains("aB"));
}

TEST(StringSearch, HighBytesOfCStringsMatchOnlyThroughPlainFind) {
	const String s = String::utf8("x\xC3\xA9y"); // x é y
	EXPECT_EQ(s.find("\xE9"), 1);
	EXPECT_EQ(s.find("\xE9y"), 1);
	EXPECT_EQ(s.findn("\xE9"), -1);
	EXPECT_FALSE(String::utf8("\xC3\xA9").begins_with("\xE9"));
	EXPECT_FALSE(String::utf8("\xC3\xA9").ends_with("\xE9"));
	EXPECT_TRUE(s.begins_with("x"));
	EXPECT_TRUE(s.ends_with("y"));
}

TEST(StringSearch, PrefixAndSuffixEdges) {
	EXPECT_TRUE(String("abc").begins_with(String()));
	EXPECT_TRUE(String("abc").ends_with(String()));
	EXPECT_TRUE(String().begins_with(""));
	EXPECT_FALSE(String().begins_with("a"));
	EXPECT_FALSE(String("abc").begins_with((const char *)nullptr));
	EXPECT_FALSE(String("abc").ends_with((const char *)nullptr));
	EXPECT_FALSE(String("ab").begins_with("abc"));
	EXPECT_FALSE(String("ab").ends_with("abc"));
	EXPECT_TRUE(String("abc").ends_with("bc"));
}

TEST(StringSearch, FindFirstOfStringsTakesTheEarliestPositionThenKeyOrder) {
	Vector<String> keys;
	keys.push_back("cd");
	keys.push_back("bc");
	keys.push_back("b");
	int key = -1;
	EXPECT_EQ(String("abcd").find_first_of_strings(keys, 0, &key), 1);
	EXPECT_EQ(key, 1);
	EXPECT_EQ(String("abcd").find_first_of_strings(keys, 2, &key), 2);
	EXPECT_EQ(key, 0);
	EXPECT_EQ(String("abcd").find_first_of_strings(keys, -1), -1);
	EXPECT_EQ(String("abcd").find_first_of_strings(Vector<String>()), -1);
}

TEST(StringSearch, CountFindsNonOverlappingOccurrencesInARange) {
	EXPECT_EQ(String("aaaa").count("aa"), 2);
	EXPECT_EQ(String("aaaa").count("aa", 1, 3), 1);
	EXPECT_EQ(String("aaaa").count(""), 0);
	EXPECT_EQ(String("aa").count("aaa"), 0);
	EXPECT_EQ(String("aaaa").count("a", 3, 2), 0);
	EXPECT_EQ(String("aaaa").count("a", -1), 0);
	EXPECT_EQ(String("AaAa").countn("aa"), 2);
}

TEST(StringSearch, SubsequenceWalksTheOtherStringOnce) {
	EXPECT_TRUE(String("").is_subsequence_of("abc"));
	EXPECT_TRUE(String("ac").is_subsequence_of("abc"));
	EXPECT_FALSE(String("ca").is_subsequence_of("abc"));
	EXPECT_FALSE(String("abcd").is_subsequence_of("abc"));
	EXPECT_TRUE(String("AC").is_subsequence_ofn("abc"));
	EXPECT_FALSE(String("AC").is_subsequence_of("abc"));
}

TEST(StringSearch, WildcardMatching) {
	struct Case {
		const char *text;
		const char *pattern;
		bool expected;
	} cases[] = {
		{ "notes.txt", "*.txt", true },
		{ "notes.txt", "*.TXT", false },
		{ "abc", "a?c", true },
		{ "a.c", "a?c", false },
		{ "abc", "", false },
		{ "", "*", false },
		{ "abc", "*", true },
		{ "abc", "a*", true },
		{ "abc", "*c", true },
		{ "abc", "*b", false },
		{ "aXbXc", "a*b*c", true },
		{ "aXbXd", "a*b*c", false },
		{ "mississippi", "*sip*", true },
		{ "ab", "ab?", false },
		{ "ab", "ab*", true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).match(c.pattern), c.expected) << c.text << " ~ " << c.pattern;
	}
	EXPECT_TRUE(String("notes.txt").matchn("*.TXT"));
}

TEST(StringSearch, WildcardMatchingOfLongTextUsesNoDeepRecursion) {
	const String text = String("a").repeat(200000) + "b";
	EXPECT_TRUE(text.match("*a*b"));
	EXPECT_FALSE(text.match("*c*"));
}

TEST(StringSearch, BigramsAndSimilarity) {
	EXPECT_EQ(std_strings(String("abc").bigrams()), (std::vector<std::string>{ "ab", "bc" }));
	EXPECT_TRUE(String("a").bigrams().is_empty());
	EXPECT_FLOAT_EQ(String("a").similarity("a"), 1.0f);
	EXPECT_FLOAT_EQ(String("a").similarity("b"), 0.0f);
	EXPECT_FLOAT_EQ(String("abc").similarity("abd"), 0.5f); // ab shared: 2 * 1 / (2 + 2)
	EXPECT_FLOAT_EQ(String("aaa").similarity("aa"), 2.0f * 2.0f / 3.0f);
}

TEST(StringCase, MappingUsesSimpleOneToOneMappings) {
	EXPECT_EQ(String::utf8("\xC3\x9F").to_upper(), String::utf8("\xC3\x9F")); // ß has no single upper case
	EXPECT_EQ(String::chr(0x130).to_lower(), String("i"));
	EXPECT_EQ(String("Hello, World").to_upper(), String("HELLO, WORLD"));
	EXPECT_EQ(String("Hello, World").to_lower(), String("hello, world"));
	EXPECT_EQ(String::char_to_upper(0x1E943), char32_t(0x1E921));
	EXPECT_EQ(String::char_to_lower(0x1E921), char32_t(0x1E943));
	EXPECT_EQ(String::char_to_upper(0), char32_t(0));
	EXPECT_EQ(String::char_to_upper('1'), char32_t('1'));
}

TEST(StringCase, CaseTablesMatchTheUnicodeData) {
	// Spot checks at table edges and of properties without mappings.
	EXPECT_TRUE(is_unicode_upper_case('A'));
	EXPECT_TRUE(is_unicode_upper_case(0x24B6)); // circled capital A
	EXPECT_FALSE(is_unicode_upper_case('a'));
	EXPECT_TRUE(is_unicode_lower_case(0xDF));
	EXPECT_FALSE(is_unicode_lower_case('1'));
	EXPECT_EQ(unicode_to_upper('a'), char32_t('A'));
	EXPECT_EQ(unicode_to_lower('A'), char32_t('a'));
	EXPECT_EQ(unicode_to_upper(0xB5), char32_t(0x39C));
}

TEST(StringCase, CompoundWordForms) {
	struct Case {
		const char *input;
		const char *words;
		const char *capitalized;
		const char *camel;
		const char *pascal;
		const char *snake;
		const char *kebab;
	} cases[] = {
		{ "XMLParser", "xml parser", "Xml Parser", "xmlParser", "XmlParser", "xml_parser", "xml-parser" },
		{ "helloWorld2D", "hello world 2d", "Hello World 2d", "helloWorld2d", "HelloWorld2d", "hello_world_2d", "hello-world-2d" },
		{ "snake_case-name", "snake case name", "Snake Case Name", "snakeCaseName", "SnakeCaseName", "snake_case_name", "snake-case-name" },
		{ "hello__world", "hello  world", "Hello World", "helloWorld", "HelloWorld", "hello__world", "hello--world" },
		{ "Hello World", "hello world", "Hello World", "helloWorld", "HelloWorld", "hello_world", "hello-world" },
		{ "_private", " private", "Private", "private", "Private", "_private", "-private" },
		{ "v2Beta", "v 2 beta", "V 2 Beta", "v2Beta", "V2Beta", "v_2_beta", "v-2-beta" },
		{ "", "", "", "", "", "", "" },
	};
	for (const Case &c : cases) {
		const String s = c.input;
		EXPECT_EQ(s.split_compound_words(), String(c.words)) << c.input;
		EXPECT_EQ(s.capitalize(), String(c.capitalized)) << c.input;
		EXPECT_EQ(s.to_camel_case(), String(c.camel)) << c.input;
		EXPECT_EQ(s.to_pascal_case(), String(c.pascal)) << c.input;
		EXPECT_EQ(s.to_snake_case(), String(c.snake)) << c.input;
		EXPECT_EQ(s.to_kebab_case(), String(c.kebab)) << c.input;
	}
}

} // namespace
