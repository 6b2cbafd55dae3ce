#include "core/io/json.h"

#include "core/os/thread.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Class set-up (the bound methods of JSON) belongs to the main thread.
const bool json_main_thread_marked = [] {
	Thread::make_main_thread();
	return true;
}();

String u8(const char *p_text) {
	return String::utf8(p_text);
}

std::string to_std(const String &p_text) {
	return std_utf8(p_text);
}

/*************************************************************************/
/*  Parsing.                                                             */
/*************************************************************************/

struct ParseFailure {
	const char *text;
	Error error;
	const char *message;
	int line;
};

TEST(JSON, ParseFailuresGiveTheirMessageCodeAndLine) {
	const ParseFailure cases[] = {
		{ "", ERR_PARSE_ERROR, "Unknown error getting token", 0 },
		{ "   \n ", ERR_PARSE_ERROR, "Expected value, got 'EOF'", 1 },
		{ "[1, #]", ERR_PARSE_ERROR, "Unexpected character", 0 },
		{ "[\"abc", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "[\"abc\\", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "[\"\\v\"]", ERR_PARSE_ERROR, "Invalid escape sequence", 0 },
		{ "[\"\\'\"]", ERR_PARSE_ERROR, "Invalid escape sequence", 0 },
		{ "[\"\\u12G4\"]", ERR_PARSE_ERROR, "Malformed hex constant in string", 0 },
		{ "[\"\\u12", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "[\"\\ud83d\"]", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "[\"\\ud83d\\n\"]", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "[\"\\ud83d\\u0041\"]", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "[\"\\ud83d\\uZZZZ\"]", ERR_PARSE_ERROR, "Malformed hex constant in string", 0 },
		{ "[\"\\ude00\"]", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired trail surrogate", 0 },
		{ "[tru]", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'tru'", 0 },
		// The display name of the token fills the quotes of the format.
		{ "[,1]", ERR_PARSE_ERROR, "Expected value, got '',''", 0 },
		{ "[1 2]", ERR_PARSE_ERROR, "Expected ','", 0 },
		{ "[1", ERR_PARSE_ERROR, "Expected ']'", 0 },
		{ "{\"a\":1 \"b\":2}", ERR_PARSE_ERROR, "Expected '}' or ','", 0 },
		{ "{1:2}", ERR_PARSE_ERROR, "Expected key", 0 },
		{ "{\"a\" 1}", ERR_PARSE_ERROR, "Expected ':'", 0 },
		{ "{\"a\":1", ERR_PARSE_ERROR, "Expected '}'", 0 },
		{ "{\"a\":}", ERR_PARSE_ERROR, "Expected value, got ''}''", 0 },
		{ "1 2", ERR_PARSE_ERROR, "Expected 'EOF'", 0 },
		{ "{} x", ERR_PARSE_ERROR, "Expected 'EOF'", 0 },
		{ "-", ERR_PARSE_ERROR, "Expected 'EOF'", 0 },
		{ "[1,\n2,\n#]", ERR_PARSE_ERROR, "Unexpected character", 2 },
		{ "[\"a\nb\", x]", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'x'", 1 },
	};
	for (const ParseFailure &c : cases) {
		Ref<JSON> json;
		json.instantiate();
		ErrorCapture capture;
		EXPECT_EQ(json->parse(u8(c.text)), c.error) << c.text;
		EXPECT_EQ(to_std(json->get_error_message()), c.message) << c.text;
		EXPECT_EQ(json->get_error_line(), c.line) << c.text;
		// The parser stores its error; it prints nothing.
		EXPECT_TRUE(capture.empty()) << c.text;
	}
}

TEST(JSON, ParsesValuesOfEveryKind) {
	const Variant v = JSON::parse_string(u8("{\"a\": [1, -2.5e2, true, false, null, \"s\\u00e9\\ud83d\\ude00\"], \"b\": {}, \"c\": []}"));
	ASSERT_EQ(v.get_type(), Variant::DICTIONARY);
	const Dictionary d = v;
	const Array a = d["a"];
	ASSERT_EQ(a.size(), 6);
	// Every number is a float.
	EXPECT_EQ(a[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(a[0]), 1.0);
	EXPECT_EQ(double(a[1]), -250.0);
	EXPECT_EQ(a[2], Variant(true));
	EXPECT_EQ(a[3], Variant(false));
	EXPECT_EQ(a[4].get_type(), Variant::NIL);
	const String s = a[5];
	ASSERT_EQ(s.length(), 3);
	EXPECT_EQ(s[1], char32_t(0xE9));
	EXPECT_EQ(s[2], char32_t(0x1F600));
	EXPECT_EQ(Dictionary(d["b"]).size(), 0);
	EXPECT_EQ(Array(d["c"]).size(), 0);
}

TEST(JSON, NumbersReadExactlyOnEitherSideOfTheWholeNumberPath) {
	struct Case {
		const char *text;
		double value;
	};
	const Case cases[] = {
		{ "0", 0.0 },
		{ "-7", -7.0 },
		{ "999999999999999", 999999999999999.0 }, // 15 digits
		{ "-999999999999999", -999999999999999.0 },
		{ "9007199254740993", 9007199254740992.0 }, // 16 digits, rounded to even
		{ "12345678901234567890", 12345678901234567890.0 },
		{ "0012", 12.0 },
		{ "15.5", 15.5 },
		{ "15e2", 1500.0 },
		{ "15E-1", 1.5 },
		{ "123456789012345.5", 123456789012345.5 },
	};
	for (const Case &c : cases) {
		const Variant v = JSON::parse_string(u8((std::string("[") + c.text + "]").c_str()));
		ASSERT_EQ(v.get_type(), Variant::ARRAY) << c.text;
		const Variant n = Array(v)[0];
		EXPECT_EQ(n.get_type(), Variant::FLOAT) << c.text;
		EXPECT_EQ(double(n), c.value) << c.text;
	}
	// Negative zero keeps its sign.
	EXPECT_TRUE(std::signbit(double(Array(JSON::parse_string(u8("[-0]")))[0])));
}

TEST(JSON, AcceptsTrailingCommasAndKeepsTheFirstPositionOfARepeatedKey) {
	const Array a = JSON::parse_string("[1, 2,]");
	EXPECT_EQ(a.size(), 2);

	const Dictionary d = JSON::parse_string("{\"x\": 1, \"y\": 2, \"x\": 3,}");
	ASSERT_EQ(d.size(), 2);
	const Array keys = d.keys();
	EXPECT_EQ(String(keys[0]), String("x"));
	EXPECT_EQ(double(d["x"]), 3.0);
}

TEST(JSON, IdentifierFollowedByDigitsIsTwoTokens) {
	Ref<JSON> json;
	json.instantiate();
	EXPECT_EQ(json->parse("[true1]"), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_error_message(), String("Expected ','"));
}

TEST(JSON, NestingLimitIs1024Levels) {
	std::string empty_nest = std::string(1025, '[') + std::string(1025, ']');
	Ref<JSON> json;
	json.instantiate();
	EXPECT_EQ(json->parse(String(empty_nest.c_str())), OK);

	const std::string valued = std::string(1025, '[') + "1" + std::string(1025, ']');
	EXPECT_EQ(json->parse(String(valued.c_str())), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(json->get_error_message(), String("JSON structure is too deep"));
}

TEST(JSON, ErrorStateAndParsedTextFollowTheLastParse) {
	Ref<JSON> json;
	json.instantiate();
	EXPECT_EQ(json->parse("[1]", true), OK);
	EXPECT_EQ(json->get_parsed_text(), String("[1]"));

	EXPECT_EQ(json->parse("\n\n[", false), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_error_line(), 2);
	// The first value failed: the data of the earlier parse stays.
	EXPECT_EQ(Array(json->get_data()).size(), 1);
	EXPECT_EQ(json->get_parsed_text(), String("[1]"));

	EXPECT_EQ(json->parse("2"), OK);
	EXPECT_EQ(json->get_error_line(), 0);
	EXPECT_EQ(json->get_error_message(), String("Expected ']'"));

	EXPECT_EQ(json->parse("3 4"), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_data().get_type(), Variant::NIL);

	json->set_data(5);
	EXPECT_TRUE(json->get_parsed_text().is_empty());
	EXPECT_EQ(int(json->get_data()), 5);
}

TEST(JSON, ParseStringReportsTheLineAndMessage) {
	ErrorCapture capture;
	EXPECT_EQ(JSON::parse_string("[1,\n2").get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"error != Error::OK\" is true. Returning: Variant()");
	EXPECT_EQ(capture.last().message, "Parse JSON failed. Error at line 1: Expected ']'");
}

TEST(JSON, EscapedNulBecomesTheReplacementCharacter) {
	const String s = JSON::parse_string("\"a\\u0000b\"");
	ASSERT_EQ(s.length(), 3);
	EXPECT_EQ(s[1], char32_t(0xFFFD));
}

/*************************************************************************/
/*  Writing.                                                             */
/*************************************************************************/

TEST(JSON, WritesNumbers) {
	struct Case {
		Variant value;
		const char *normal;
		const char *full;
	};
	const Case cases[] = {
		{ 0.0, "0.0", "0.0" },
		{ -0.0, "0.0", "0.0" },
		{ 100.0, "100.0", "100.0" },
		{ int64_t(100), "100", "100" },
		{ int64_t(-9223372036854775807LL - 1), "-9223372036854775808", "-9223372036854775808" },
		{ 0.1, "0.1", "0.1" },
		{ 1.0 / 3.0, "0.333333333333333", "0.3333333333333333" },
		{ 123456.789, "123456.789", "123456.789" },
		{ 1e20, "100000000000000000000.0", "1e+20" },
		{ 1.5e-7, "0.00000015", "1.5e-07" },
		{ INFINITY, "1e99999", "1e99999" },
		{ -INFINITY, "-1e99999", "-1e99999" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(JSON::stringify(c.value)), c.normal) << c.normal;
		EXPECT_EQ(to_std(JSON::stringify(c.value, "", true, true)), c.full) << c.full;
	}
}

TEST(JSON, InfinityReadsBackAsInfinity) {
	ErrorCapture capture;
	const Variant v = JSON::parse_string(JSON::stringify(-INFINITY));
	EXPECT_TRUE(std::isinf(double(v)) && double(v) < 0);
}

TEST(JSON, NaNIsWrittenAsNullWithAOneTimeWarning) {
	ErrorCapture capture;
	Array a;
	a.push_back(NAN);
	a.push_back(NAN);
	EXPECT_EQ(JSON::stringify(a), String("[null,null]"));
	EXPECT_EQ(JSON::stringify(NAN), String("null"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.last().error, "`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
}

TEST(JSON, WritesStringsEscapedAndOtherValuesByTheirText) {
	EXPECT_EQ(to_std(JSON::stringify(u8("q\"b\\s/\b\f\n\r\t\v\x01 é😀"))), "\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\v\x01 é😀\"");
	EXPECT_EQ(to_std(JSON::stringify(Vector2(1, 2))), "\"(1.0, 2.0)\"");
	EXPECT_EQ(to_std(JSON::stringify(StringName("sn"))), "\"sn\"");

	Dictionary d;
	d[1] = "one";
	d[Vector2i(1, 2)] = true;
	EXPECT_EQ(to_std(JSON::stringify(d, "", false)), "{\"1\":\"one\",\"(1, 2)\":true}");

	PackedInt32Array packed;
	packed.push_back(3);
	packed.push_back(4);
	EXPECT_EQ(to_std(JSON::stringify(packed)), "[3,4]");
	// Byte arrays are written as text, not as arrays.
	PackedByteArray bytes;
	bytes.push_back(7);
	EXPECT_EQ(to_std(JSON::stringify(bytes)), "\"[7]\"");
}

TEST(JSON, IndentedLayoutWithSortedKeys) {
	Dictionary d;
	Array b;
	b.push_back(int64_t(1));
	b.push_back(int64_t(2));
	d["b"] = b;
	d["a"] = Variant();
	EXPECT_EQ(to_std(JSON::stringify(d, "\t")), "{\n\t\"a\": null,\n\t\"b\": [\n\t\t1,\n\t\t2\n\t]\n}");
	EXPECT_EQ(to_std(JSON::stringify(d, "", false)), "{\"b\":[1,2],\"a\":null}");
	EXPECT_EQ(to_std(JSON::stringify(d, "  ", false)), "{\n  \"b\": [\n    1,\n    2\n  ],\n  \"a\": null\n}");
}

TEST(JSON, SortsStringKeysByCodePointAndOtherKeysByType) {
	Dictionary d;
	d["ab"] = 1;
	d[StringName("a")] = 2;
	d["B"] = 3;
	d[int64_t(5)] = 4;
	d[int64_t(-1)] = 5;
	d[true] = 6;
	// bool (1) < int (2) < String (4) = StringName (21): strings compare by text.
	EXPECT_EQ(to_std(JSON::stringify(d)), "{\"true\":6,\"-1\":5,\"5\":4,\"B\":3,\"a\":2,\"ab\":1}");
}

TEST(JSON, CyclesBecomeMarkersWithOneError) {
	ErrorCapture capture;
	Array a;
	a.push_back(int64_t(1));
	a.push_back(a);
	a.push_back(int64_t(2));
	EXPECT_EQ(to_std(JSON::stringify(a)), "[1,\"[...]\",2]");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Converting circular structure to JSON.");

	capture.clear();
	Dictionary d;
	d["self"] = d;
	d["x"] = 1;
	EXPECT_EQ(to_std(JSON::stringify(d, "", false)), "{\"self\":\"{...}\",\"x\":1}");
	EXPECT_EQ(capture.count(), 1u);
	// Breaks the reference cycles so that both containers are freed.
	a.clear();
	d.clear();

	// The same container twice side by side is no cycle.
	capture.clear();
	Array inner;
	inner.push_back(int64_t(0));
	Array outer;
	outer.push_back(inner);
	outer.push_back(inner);
	EXPECT_EQ(to_std(JSON::stringify(outer)), "[[0],[0]]");
	EXPECT_TRUE(capture.empty());
}

TEST(JSON, TooDeepValuesAreCutWithAnError) {
	ErrorCapture capture;
	Array root;
	Array cur = root;
	for (int i = 0; i < 1030; i++) {
		Array next;
		cur.push_back(next);
		cur = next;
	}
	const String text = JSON::stringify(root);
	EXPECT_TRUE(text.contains("..."));
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "JSON structure is too deep. Bailing.");
}

TEST(JSON, RecurringAndNearlyAlikeTextsReadBackExactly) {
	// More distinct texts than the reader shares, each several times; texts of
	// one length that agree at the start, middle and end; texts past the shared
	// length; escaped texts equal to plain ones.
	std::vector<std::string> texts;
	for (int i = 0; i < 700; i++) {
		texts.push_back("k" + std::to_string(i));
	}
	for (int i = 0; i < 40; i++) {
		std::string t = "ab0000000000000000cd0000000000000000ef";
		t[5 + i % 10] = char('a' + i / 10);
		texts.push_back(t);
	}
	texts.push_back(std::string(47, 'x'));
	texts.push_back(std::string(48, 'x'));
	texts.push_back(std::string(49, 'x'));
	texts.push_back(std::string(300, 'y'));
	texts.push_back("");
	texts.push_back("z");

	std::string doc = "[";
	std::string object = "{";
	for (int round = 0; round < 3; round++) {
		for (size_t i = 0; i < texts.size(); i++) {
			doc += "\"" + texts[i] + "\",";
			if (round == 0) {
				object += "\"" + texts[i] + "\":" + std::to_string(i) + ",";
			}
		}
	}
	doc += "\"\\u006b1\"]";
	object += "\"\\u006b1\":-1}";

	const Array a = JSON::parse_string(u8(doc.c_str()));
	ASSERT_EQ(a.size(), int(texts.size() * 3 + 1));
	for (int i = 0; i < a.size() - 1; i++) {
		ASSERT_EQ(to_std(a[i]), texts[size_t(i) % texts.size()]) << i;
	}
	EXPECT_EQ(to_std(a[a.size() - 1]), "k1");

	const Dictionary d = JSON::parse_string(u8(object.c_str()));
	ASSERT_EQ(d.size(), int(texts.size()));
	for (size_t i = 0; i < texts.size(); i++) {
		const double expected = texts[i] == "k1" ? -1.0 : double(i);
		ASSERT_EQ(double(d[u8(texts[i].c_str())]), expected) << texts[i];
	}
}

TEST(JSON, DelimitersAndLineBreaksAreFoundAtEveryOffset) {
	// Runs of blanks and plain string parts of every length around the sizes
	// the reader scans in one step, up to the very end of the text.
	for (int n = 0; n < 40; n++) {
		const std::string spaces(size_t(n), ' ');
		const std::string letters(size_t(n), 'a');

		const Variant v = JSON::parse_string(u8(("[" + spaces + "\"" + letters + "\"" + spaces + "]" + spaces).c_str()));
		ASSERT_EQ(v.get_type(), Variant::ARRAY) << n;
		EXPECT_EQ(to_std(Array(v)[0]), letters) << n;

		const Variant escaped = JSON::parse_string(u8(("\"" + letters + "\\\"" + letters + "\"").c_str()));
		EXPECT_EQ(to_std(escaped), letters + "\"" + letters) << n;

		struct Failure {
			std::string text;
			const char *message;
			int line;
		};
		const Failure failures[] = {
			{ "[\"" + letters, "Unterminated string", 0 },
			{ "[\"" + letters + "\n" + letters + "\"," + spaces + "\n" + spaces + "x]", "Expected 'true', 'false', or 'null', got 'x'", 2 },
			{ "[" + spaces + "\n" + spaces + "\n" + spaces, "Expected value, got 'EOF'", 2 },
			{ "[1," + spaces + "\t" + spaces + "#]", "Unexpected character", 0 },
		};
		for (const Failure &f : failures) {
			Ref<JSON> json;
			json.instantiate();
			EXPECT_EQ(json->parse(u8(f.text.c_str())), ERR_PARSE_ERROR) << n << f.text;
			EXPECT_EQ(to_std(json->get_error_message()), f.message) << n << f.text;
			EXPECT_EQ(json->get_error_line(), f.line) << n << f.text;
		}
	}
}

TEST(JSON, WholeNumbersAreWrittenInTheirShortestForm) {
	// Whole numbers have a quicker way to their digits; the text must be the one
	// of the general shortest form.
	std::vector<double> values = { 1.0, -1.0, 7.0, 10.0, 1e14, 999999999999999.0, -999999999999999.0, 1e15, 4503599627370496.0, 9007199254740993.0, 123456789012345.0 };
	for (int e = 0; e < 64; e++) {
		values.push_back(std::ldexp(1.0, e));
		values.push_back(-std::ldexp(1.0, e) + 1.0);
	}
	uint64_t state = 0x9E3779B97F4A7C15ull;
	for (int i = 0; i < 20000; i++) {
		state = state * 6364136223846793005ull + 1442695040888963407ull;
		const int digits = 1 + int((state >> 59) % 16);
		double scale = 1.0;
		for (int d = 0; d < digits; d++) {
			scale *= 10.0;
		}
		values.push_back(std::floor(double(state >> 11) / double(1ull << 53) * scale) * ((state & 1) ? -1.0 : 1.0));
	}
	for (double v : values) {
		if (v == 0.0) {
			continue;
		}
		String expected = String::num_scientific(v);
		if (expected.find_char('.') < 0 && expected.find_char('e') < 0) {
			expected += ".0";
		}
		ASSERT_EQ(to_std(JSON::stringify(v, "", false, true)), to_std(expected)) << v;
	}
}

TEST(JSON, WrittenTextReadsBackTheSameValue) {
	// Full precision keeps every double; the normal form keeps about fifteen
	// significant digits and nothing below 1e-32.
	const char *full_text = "{\"a\":[1.5,\"x\\ny\",true,null,{\"k\":-2e-300}],\"b\":\"😀\",\"c\":1e+300,\"d\":0.30000000000000004}";
	const char *normal_text = "{\"a\":[1.5,\"x\\ny\",true,null,{\"k\":-2e-30}],\"b\":\"😀\",\"c\":1e+300,\"d\":0.3}";
	for (bool full : { false, true }) {
		const Variant v = JSON::parse_string(u8(full ? full_text : normal_text));
		for (const char *indent : { "", "\t" }) {
			const Variant back = JSON::parse_string(JSON::stringify(v, indent, false, full));
			EXPECT_EQ(JSON::stringify(back, "", false, true), JSON::stringify(v, "", false, true)) << full << indent;
		}
	}
}

/*************************************************************************/
/*  The corpus, against python3's json module.                           */
/*************************************************************************/

std::filesystem::path corpus_dir() {
	return std::filesystem::path(__FILE__).parent_path() / "json_corpus";
}

std::string canonical(const Variant &p_value) {
	char buffer[32];
	switch (p_value.get_type()) {
		case Variant::NIL:
			return "n";
		case Variant::BOOL:
			return bool(p_value) ? "t" : "f";
		case Variant::FLOAT: {
			const double d = p_value;
			uint64_t bits = 0;
			memcpy(&bits, &d, sizeof(bits));
			snprintf(buffer, sizeof(buffer), "d%016llx", (unsigned long long)bits);
			return buffer;
		}
		case Variant::STRING: {
			const String s = p_value;
			std::string out = "s";
			for (int i = 0; i < s.length(); i++) {
				snprintf(buffer, sizeof(buffer), i ? ",%x" : "%x", unsigned(s[i]));
				out += buffer;
			}
			return out + ";";
		}
		case Variant::ARRAY: {
			const Array a = p_value;
			std::string out = "[";
			for (int i = 0; i < a.size(); i++) {
				out += (i ? "," : "") + canonical(a[i]);
			}
			return out + "]";
		}
		case Variant::DICTIONARY: {
			const Dictionary d = p_value;
			std::string out = "{";
			bool first = true;
			for (const KeyValue<Variant, Variant> &kv : d) {
				out += (first ? "" : ",") + canonical(kv.key) + ":" + canonical(kv.value);
				first = false;
			}
			return out + "}";
		}
		default:
			return "?";
	}
}

String read_file(const std::filesystem::path &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	const std::string bytes = ss.str();
	return String::utf8(bytes.data(), int(bytes.size()));
}

TEST(JSON, CorpusReadsAsPythonReadsIt) {
	const std::filesystem::path dir = corpus_dir();
	const std::string command = "python3 '" + (dir / "canonical.py").string() + "' '" + dir.string() + "' 2>/dev/null";
	FILE *pipe = popen(command.c_str(), "r");
	if (pipe == nullptr) {
		GTEST_SKIP() << "python3 cannot be started";
	}
	std::string output;
	char chunk[4096];
	size_t n = 0;
	while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
		output.append(chunk, n);
	}
	const int status = pclose(pipe);
	if (status != 0 || output.empty()) {
		GTEST_SKIP() << "python3 is not available";
	}

	std::map<std::string, std::string> expected;
	std::istringstream lines(output);
	std::string line;
	while (std::getline(lines, line)) {
		const size_t tab = line.find('\t');
		ASSERT_NE(tab, std::string::npos) << line;
		expected[line.substr(0, tab)] = line.substr(tab + 1);
	}
	ASSERT_GE(expected.size(), 20u);

	ErrorCapture capture; // The number reader may warn about huge exponents.
	for (const auto &[name, reference] : expected) {
		Ref<JSON> json;
		json.instantiate();
		const Error err = json->parse(read_file(dir / name));
		const std::string ours = err == OK ? canonical(json->get_data()) : "REJECTED";
		EXPECT_EQ(ours, reference) << name << ": " << to_std(json->get_error_message());
		EXPECT_EQ(name.rfind("reject_", 0) == 0, reference == "REJECTED") << name;
	}
}

/*************************************************************************/
/*  Native conversion.                                                   */
/*************************************************************************/

Variant round_trip(const Variant &p_value) {
	// Through the text as well: the JSON-safe form must survive it unchanged.
	const Variant safe = JSON::from_native(p_value);
	const Variant parsed = JSON::parse_string(JSON::stringify(safe, "", true, true));
	return JSON::to_native(parsed);
}

TEST(JSONNative, ScalarsCarryATypePrefix) {
	EXPECT_EQ(JSON::from_native(int64_t(5)), Variant("i:5"));
	EXPECT_EQ(JSON::from_native(5.0), Variant("f:5.0"));
	EXPECT_EQ(JSON::from_native(0.1), Variant("f:0.1"));
	EXPECT_EQ(JSON::from_native(INFINITY), Variant("f:inf"));
	EXPECT_EQ(JSON::from_native(-INFINITY), Variant("f:-inf"));
	EXPECT_EQ(JSON::from_native(NAN), Variant("f:nan"));
	EXPECT_EQ(JSON::from_native(1e-16), Variant("f:0.0"));
	EXPECT_EQ(JSON::from_native("i:x"), Variant("s:i:x"));
	EXPECT_EQ(JSON::from_native(StringName("n")), Variant("sn:n"));
	EXPECT_EQ(JSON::from_native(NodePath("a/b:c")), Variant("np:a/b:c"));
	EXPECT_EQ(JSON::from_native(true), Variant(true));

	const Variant five = JSON::to_native("i:5");
	EXPECT_EQ(five.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(five), 5);
	const Variant fivef = JSON::to_native("f:5.0");
	EXPECT_EQ(fivef.get_type(), Variant::FLOAT);
	EXPECT_TRUE(std::isnan(double(JSON::to_native("f:nan"))));
	EXPECT_EQ(double(JSON::to_native("f:-inf")), -INFINITY);
	EXPECT_EQ(JSON::to_native("sn:n").get_type(), Variant::STRING_NAME);
	EXPECT_EQ(JSON::to_native("np:a/b").get_type(), Variant::NODE_PATH);
}

TEST(JSONNative, EveryTypeRoundTrips) {
	Transform2D t2;
	t2.columns[0] = Vector2(1, 2);
	t2.columns[1] = Vector2(3, 4);
	t2.columns[2] = Vector2(5, 6);
	Basis basis;
	for (int r = 0; r < 3; r++) {
		basis.rows[r] = Vector3(r * 3 + 1, r * 3 + 2, r * 3 + 3);
	}
	Transform3D t3;
	t3.basis = basis;
	t3.origin = Vector3(10, 11, 12);
	Projection proj;
	for (int c = 0; c < 4; c++) {
		proj.columns[c] = Vector4(c * 4 + 1, c * 4 + 2, c * 4 + 3, c * 4 + 4);
	}
	Plane plane;
	plane.normal = Vector3(0, 1, 0);
	plane.d = 2.5f;
	Quaternion quat;
	quat.x = 0.5f;
	quat.y = -0.5f;
	quat.z = 0.25f;
	quat.w = 1;

	PackedByteArray bytes;
	bytes.push_back(0);
	bytes.push_back(255);
	PackedInt32Array i32;
	i32.push_back(-2147483647 - 1);
	PackedInt64Array i64;
	i64.push_back(int64_t(1) << 40);
	PackedFloat32Array f32;
	f32.push_back(1.25f);
	PackedFloat64Array f64;
	f64.push_back(0.1);
	PackedStringArray strings;
	strings.push_back("a");
	strings.push_back("i:1");
	PackedVector2Array v2s;
	v2s.push_back(Vector2(1, 2));
	PackedVector3Array v3s;
	v3s.push_back(Vector3(1, 2, 3));
	PackedColorArray colors;
	colors.push_back(Color(0.5f, 0.25f, 1, 1));
	PackedVector4Array v4s;
	v4s.push_back(Vector4(1, 2, 3, 4));

	Array untyped;
	untyped.push_back(int64_t(1));
	untyped.push_back("a");
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(int64_t(7));
	Dictionary dict;
	dict[int64_t(1)] = Vector2(1, 2);
	dict["k"] = untyped;
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::FLOAT, StringName(), Variant());
	typed_dict["x"] = 1.5;

	const Variant values[] = {
		Variant(), true, int64_t(-42), 2.5, String("text"), StringName("name"), NodePath("/root/a:b"),
		Vector2(1.5f, 2), Vector2i(-1, 2), Rect2(1, 2, 3, 4), Rect2i(1, 2, 3, 4), Vector3(1, 2, 3), Vector3i(1, 2, 3),
		t2, Vector4(1, 2, 3, 4), Vector4i(1, 2, 3, 4), plane, quat, ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), basis, t3, proj,
		Color(0.1f, 0.2f, 0.3f, 0.4f), bytes, i32, i64, f32, f64, strings, v2s, v3s, colors, v4s, untyped, typed, dict, typed_dict
	};
	for (const Variant &v : values) {
		const Variant back = round_trip(v);
		EXPECT_EQ(back.get_type(), v.get_type()) << to_std(Variant::get_type_name(v.get_type()));
		EXPECT_TRUE(back == v) << to_std(Variant::get_type_name(v.get_type())) << ": " << to_std(v.stringify()) << " vs " << to_std(back.stringify());
	}
	const Array typed_back = round_trip(typed);
	EXPECT_TRUE(typed_back.is_typed());
	EXPECT_EQ(typed_back.get_typed_builtin(), uint32_t(Variant::INT));
	const Dictionary typed_dict_back = round_trip(typed_dict);
	EXPECT_EQ(typed_dict_back.get_typed_value_builtin(), uint32_t(Variant::FLOAT));

	// Values of these types carry nothing over.
	EXPECT_EQ(round_trip(Callable()).get_type(), Variant::CALLABLE);
	EXPECT_EQ(round_trip(Signal()).get_type(), Variant::SIGNAL);
	EXPECT_EQ(round_trip(::RID()).get_type(), Variant::RID);
}

TEST(JSONNative, ContainerForms) {
	Array untyped;
	untyped.push_back(int64_t(1));
	untyped.push_back("a");
	EXPECT_EQ(to_std(JSON::stringify(JSON::from_native(untyped))), "[\"i:1\",\"s:a\"]");

	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	EXPECT_EQ(to_std(JSON::stringify(JSON::from_native(typed), "", false)), "{\"type\":\"Array\",\"elem_type\":\"int\",\"args\":[]}");

	EXPECT_EQ(to_std(JSON::stringify(JSON::from_native(Vector2(1.5f, 2)), "", false)), "{\"type\":\"Vector2\",\"args\":[1.5,2.0]}");
	EXPECT_EQ(to_std(JSON::stringify(JSON::from_native(Callable()), "", false)), "{\"type\":\"Callable\"}");
}

struct NativeFailure {
	const char *json;
	const char *error;
	const char *message;
};

TEST(JSONNative, BadFormsFailWithTheirReport) {
	const NativeFailure cases[] = {
		{ "\"x:1\"", "Method/function failed. Returning: Variant()", "Invalid string, the type prefix is not recognized." },
		{ "{\"type\":\"Vector2\",\"args\":[1,2,3]}", "Condition \"args.size() != (2)\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"PackedVector3Array\",\"args\":[1,2]}", "Condition \"args.size() % (3) != 0\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"Vector2\"}", "Condition \"!dict.has(\"args\")\" is true. Returning: Variant()", "" },
		{ "{\"args\":[]}", "Condition \"!dict.has(\"type\")\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"int\"}", "Method/function failed. Returning: Variant()", "Unexpected \"type\": Variant type \"int\" must be represented as a string." },
		{ "{\"type\":\"bool\"}", "Method/function failed. Returning: Variant()", "Unexpected \"type\": Variant type \"bool\" is JSON-compliant." },
		{ "{\"type\":\"NoSuchThing\"}", "Condition \"!ClassDB::class_exists(type_name)\" is true. Returning: Variant()", "Invalid type \"NoSuchThing\"." },
		{ "1", "Method/function failed. Returning: Variant()", "Variant type \"float\" is not JSON-compliant." },
		{ "{\"type\":\"Array\",\"elem_type\":\"Nope\",\"args\":[]}", "Method/function failed. Returning: false", "Invalid type \"Nope\"." },
		{ "{\"type\":\"Dictionary\",\"args\":[1]}", "Condition \"args.size() % (2) != 0\" is true. Returning: Variant()", "" },
	};
	for (const NativeFailure &c : cases) {
		const Variant json = JSON::parse_string(c.json);
		ErrorCapture capture;
		EXPECT_EQ(JSON::to_native(json).get_type(), Variant::NIL) << c.json;
		ASSERT_EQ(capture.count(), 1u) << c.json;
		EXPECT_EQ(capture.last().error, c.error) << c.json;
		EXPECT_EQ(capture.last().message, c.message) << c.json;
	}
}

TEST(JSONNative, ObjectsNeedPermission) {
	Ref<JSON> object;
	object.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(JSON::from_native(Variant(object)).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!p_full_objects\" is true. Returning: Variant()");

	Array typed;
	typed.set_typed(Variant::OBJECT, StringName("JSON"), Variant());
	Dictionary holder;
	holder["typed"] = typed;
	capture.clear();
	const Dictionary converted = JSON::from_native(holder);
	// The bad element becomes Nil; the container itself survives.
	const Array args = converted["args"];
	EXPECT_EQ(args[1].get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(JSONNative, TooDeepContainersComeBackEmpty) {
	Array root;
	Array cur = root;
	for (int i = 0; i < 1100; i++) {
		Array next;
		cur.push_back(next);
		cur = next;
	}
	ErrorCapture capture;
	const Variant safe = JSON::from_native(root);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Variant is too deep. Bailing.");

	// The innermost array of the safe form lies past the limit too.
	capture.clear();
	const Array back = JSON::to_native(safe);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Variant is too deep. Bailing.");
	int depth = 0;
	Array walk = back;
	while (walk.size() == 1) {
		walk = walk[0];
		depth++;
	}
	EXPECT_EQ(depth, 1025);
}

} // namespace
