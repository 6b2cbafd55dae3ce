#include "core/string/ustring.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string CRITICAL = "Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): ";
const std::string PLAIN = "Unicode parsing error: ";

constexpr uint32_t R = 0xFFFD;

struct Utf8Case {
	std::string bytes;
	int len; // -2: the byte count of bytes
	std::vector<uint32_t> expected;
	Error error;
	Lines reports;
};

// The decoding table keeps one case a line.
// clang-format off
TEST(StringEncodings, Utf8DecodingReportsAndReplaces) {
	const Utf8Case cases[] = {
		{ "\xC3\xA9", -2, { 0xE9 }, OK, {} },
		{ "a\xE2\x82\xAC\xF0\x9F\x98\x80", -2, { 'a', 0x20AC, 0x1F600 }, OK, {} },
		{ "\xC0\x80", -2, { R, R }, ERR_INVALID_DATA, { PLAIN + "Overlong encoding (c0 80)", CRITICAL + "Invalid UTF-8 leading byte (80)" } },
		{ "\xE2\x82", -2, { R, R }, ERR_INVALID_DATA, { CRITICAL + "Missing e2 82 UTF-8 continuation byte", CRITICAL + "Invalid UTF-8 leading byte (82)" } },
		{ "\xED\xA0\x80", -2, { R, R, R }, ERR_INVALID_DATA, { PLAIN + "Byte a0 is not a correct continuation byte after ed", CRITICAL + "Invalid UTF-8 leading byte (a0)", CRITICAL + "Invalid UTF-8 leading byte (80)" } },
		{ "\xF4\x90\x80\x80", -2, { R, R, R, R }, ERR_INVALID_DATA, { PLAIN + "Byte 90 is not a correct continuation byte after f4", CRITICAL + "Invalid UTF-8 leading byte (90)", CRITICAL + "Invalid UTF-8 leading byte (80)", CRITICAL + "Invalid UTF-8 leading byte (80)" } },
		{ "\xF5\x80\x80\x80", -2, { R, R, R, R }, ERR_INVALID_DATA, { CRITICAL + "Invalid unicode codepoint (1310720)", CRITICAL + "Invalid UTF-8 leading byte (80)", CRITICAL + "Invalid UTF-8 leading byte (80)", CRITICAL + "Invalid UTF-8 leading byte (80)" } },
		{ "\xC3", -2, { R }, ERR_INVALID_DATA, { CRITICAL + "Missing c3 UTF-8 continuation byte" } },
		{ "\xC3" "A", -2, { R, 'A' }, ERR_INVALID_DATA, { PLAIN + "Byte 41 is not a correct continuation byte after c3" } },
		{ "\xE2\x82" "A", -2, { R, 'A' }, ERR_INVALID_DATA, { PLAIN + "Byte 41 is not a correct continuation byte after e2 82" } },
		{ "\xF0\x9F\x98", -2, { R, R, R }, ERR_INVALID_DATA, { CRITICAL + "Missing f0 9f 98 UTF-8 continuation byte", CRITICAL + "Invalid UTF-8 leading byte (9f)", CRITICAL + "Invalid UTF-8 leading byte (98)" } },
		{ "\xF0\x9F" "A", -2, { R, 'A' }, ERR_INVALID_DATA, { PLAIN + "Byte 41 is not a correct continuation byte after f0 9f" } },
		{ "\xF0\x9F\x98" "A", -2, { R, 'A' }, ERR_INVALID_DATA, { PLAIN + "Byte 41 is not a correct continuation byte after f0 9f 98" } },
		{ "\xE0\x80\x80", -2, { R, R, R }, ERR_INVALID_DATA, { PLAIN + "Byte 80 is not a correct continuation byte after e0", CRITICAL + "Invalid UTF-8 leading byte (80)", CRITICAL + "Invalid UTF-8 leading byte (80)" } },
		{ "\xFF", -2, { R }, ERR_INVALID_DATA, { CRITICAL + "Invalid UTF-8 leading byte (ff)" } },
		{ "\xEF\xBB\xBF" "A", -1, { 'A' }, OK, {} },
		{ "\xEF\xBB\xBF" "A", 4, { 'A' }, OK, {} },
		{ "\xEF\xBB\xBF" "A", 3, {}, OK, {} },
		{ "\xEF\xBB\xBF" "A", 2, { R, R }, ERR_INVALID_DATA, { CRITICAL + "Missing ef bb UTF-8 continuation byte", CRITICAL + "Invalid UTF-8 leading byte (bb)" } },
		{ std::string("ab\0cd", 5), 5, { 'a', 'b' }, OK, {} },
		{ "", -1, {}, OK, {} },
		{ "a", -1, { 'a' }, OK, {} },
		{ "ab", 1, { 'a' }, OK, {} },
		// Long ASCII runs, a 0 byte and a bad byte inside and after them.
		{ std::string("abcdefg\0hij", 11), 11, { 'a', 'b', 'c', 'd', 'e', 'f', 'g' }, OK, {} },
		{ "abcdefgh\xFFxyz", -2, { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', R, 'x', 'y', 'z' }, ERR_INVALID_DATA, { CRITICAL + "Invalid UTF-8 leading byte (ff)" } },
		{ "abcdefgh", 6, { 'a', 'b', 'c', 'd', 'e', 'f' }, OK, {} },
	};
	for (const Utf8Case &c : cases) {
		ReportCapture capture;
		String s;
		const Error err = s.append_utf8(c.bytes.data(), c.len == -2 ? int(c.bytes.size()) : c.len);
		EXPECT_EQ(err, c.error) << c.bytes;
		EXPECT_EQ(code_points(s), c.expected) << c.bytes;
		EXPECT_EQ(capture.error_lines(), c.reports) << c.bytes;
	}
}
// clang-format on

TEST(StringEncodings, Utf8AppendsToExistingTextAndRejectsNull) {
	String s = "x";
	EXPECT_EQ(s.append_utf8("\xC3\xA9"), OK);
	EXPECT_EQ(code_points(s), (std::vector<uint32_t>{ 'x', 0xE9 }));
	EXPECT_EQ(s.append_utf8(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(s.length(), 2);
	EXPECT_EQ(String::utf8(nullptr), String());
}

TEST(StringEncodings, Latin1AndAscii) {
	ReportCapture capture;
	EXPECT_EQ(code_points(String("caf\xE9")), (std::vector<uint32_t>{ 'c', 'a', 'f', 0xE9 }));
	EXPECT_EQ(String((const char *)nullptr), String());

	String s;
	s.append_latin1(std::string("a\0b", 3).data(), 3);
	EXPECT_EQ(code_points(s), (std::vector<uint32_t>{ 'a', R, 'b' }));
	EXPECT_EQ(capture.error_lines(), (Lines{ CRITICAL + "Unexpected NUL character" }));
	capture.clear();

	String a;
	EXPECT_EQ(a.append_ascii(std::string("a\0b", 3).data(), 3), OK);
	EXPECT_EQ(code_points(a), (std::vector<uint32_t>{ 'a', R, 'b' }));
	EXPECT_EQ(a.append_ascii("\xE9", 1), ERR_INVALID_DATA);
	EXPECT_EQ(code_points(a), (std::vector<uint32_t>{ 'a', R, 'b', R }));
	EXPECT_EQ(capture.error_lines(), (Lines{ CRITICAL + "Unexpected NUL character", CRITICAL + "Invalid ASCII codepoint (e9)" }));
}

TEST(StringEncodings, Utf16DecodingKeepsLoneSurrogates) {
	struct Case {
		std::u16string units;
		bool little_endian;
		std::vector<uint32_t> expected;
		Error error;
		Lines reports;
	} cases[] = {
		{ u"\xD83D\xDE00", true, { 0x1F600 }, OK, {} },
		{ u"a\xDE00", true, { 'a', 0xDE00 }, ERR_PARSE_ERROR, { PLAIN + "Unpaired trail surrogate (61 [lead?] de00)" } },
		{ u"\xDE00", true, { 0xDE00 }, ERR_PARSE_ERROR, { PLAIN + "Unpaired trail surrogate (0 [lead?] de00)" } },
		{ u"\xD800\xD801\xDC00", true, { 0xD800, 0x10400 }, ERR_PARSE_ERROR, { PLAIN + "Unpaired lead surrogate (d800 [trail?] d801)" } },
		{ u"x\xD83D", true, { 'x', 0xD83D }, ERR_PARSE_ERROR, { PLAIN + "Unpaired lead surrogate (d83d [eol])" } },
		{ u"\xD800"
		  u"a",
			true, { 0xD800, 'a' }, OK, {} },
		{ u"\xFEFF"
		  u"ab",
			true, { 'a', 'b' }, OK, {} },
		{ u"\x6100\x6200", false, { 'a', 'b' }, OK, {} },
		{ u"\xFFFE\x6100\x6200", true, { 'a', 'b' }, OK, {} },
		{ u"\xFEFF\x0061", false, { 'a' }, OK, {} },
		{ u"", true, {}, OK, {} },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		String s;
		EXPECT_EQ(s.append_utf16(c.units.data(), int(c.units.size()), c.little_endian), c.error);
		EXPECT_EQ(code_points(s), c.expected);
		EXPECT_EQ(capture.error_lines(), c.reports);
	}
	EXPECT_EQ(String().append_utf16(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(code_points(String::utf16(u"ab\0cd")), (std::vector<uint32_t>{ 'a', 'b' }));

	// Big-endian bytes that begin with a byte-order mark decode under the little-endian default.
	const uint8_t be[] = { 0xFE, 0xFF, 0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00 };
	char16_t units[4];
	memcpy(units, be, sizeof(be));
	EXPECT_EQ(code_points(String::utf16(units, 4)), (std::vector<uint32_t>{ 'A', 0x1F600 }));
}

TEST(StringEncodings, Utf32ValidationReplacesInvalidValues) {
	ReportCapture capture;
	String s;
	const char32_t values[] = { 'a', 0, 0xD800, 0x110000, 0x10FFFF };
	EXPECT_EQ(s.append_utf32(values, 5), ERR_PARSE_ERROR);
	EXPECT_EQ(code_points(s), (std::vector<uint32_t>{ 'a', R, R, R, 0x10FFFF }));
	EXPECT_EQ(capture.error_lines(), (Lines{ CRITICAL + "Unexpected NUL character", CRITICAL + "Unpaired surrogate (d800)", CRITICAL + "Invalid unicode codepoint (110000)" }));
	capture.clear();

	String t;
	t += char32_t(0);
	EXPECT_EQ(code_points(t), (std::vector<uint32_t>{ R }));
	EXPECT_EQ(capture.error_lines(), (Lines{ CRITICAL + "Unexpected NUL character" }));
	EXPECT_EQ(String().append_utf32(values, 0), OK);
}

TEST(StringEncodings, EncodersReportWhatTheyCannotRepresent) {
	ReportCapture capture;
	const String e_acute = String::chr(0xE9);
	EXPECT_EQ(std::string(e_acute.ascii().get_data()), " ");
	EXPECT_EQ(capture.error_lines(), (Lines{ PLAIN + "Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1" }));
	capture.clear();
	EXPECT_EQ(std::string(e_acute.ascii(true).get_data()), "\xE9");
	EXPECT_TRUE(capture.error_lines().empty());

	const String big = from_code_points({ 0x110000 });
	const Char16String u16 = big.to_utf16();
	ASSERT_EQ(u16.length(), 1);
	EXPECT_EQ(u16.get_data()[0], char16_t(0xFFFD));
	EXPECT_EQ(capture.error_lines(), (Lines{ CRITICAL + "Invalid unicode codepoint (110000), cannot represent as UTF-16" }));
	capture.clear();

	const String huge = from_code_points({ 0x80000000 });
	EXPECT_EQ(std::string(huge.to_utf8().get_data()), "\xEF\xBF\xBD");
	EXPECT_EQ(capture.error_lines(), (Lines{ CRITICAL + "Invalid unicode codepoint (80000000), cannot represent as UTF-8", CRITICAL + "Non scalar value (80000000)" }));
	capture.clear();

	const String surrogate = from_code_points({ 0xD800 });
	EXPECT_EQ(std::string(surrogate.to_utf8().get_data()), "\xED\xA0\x80");
	EXPECT_TRUE(capture.error_lines().empty());
	EXPECT_EQ(surrogate.to_utf16().get_data()[0], char16_t(0xD800));
	EXPECT_EQ(capture.error_lines(), (Lines{ PLAIN + "Unpaired surrogate (d800)" }));
	capture.clear();

	const String five = from_code_points({ 0x200000, 0x7FFFFFFF });
	EXPECT_EQ(std::string(five.to_utf8().get_data()), "\xF8\x88\x80\x80\x80\xFD\xBF\xBF\xBF\xBF\xBF");
	EXPECT_EQ(capture.error_lines(), (Lines{ PLAIN + "Invalid unicode codepoint (200000)", PLAIN + "Invalid unicode codepoint (7fffffff)" }));
}

TEST(StringEncodings, Utf8LengthMapAndRoundTrip) {
	const String s = from_code_points({ 0x61, 0xE9, 0x20AC, 0x1F600 });
	Vector<uint8_t> map;
	const CharString utf8 = s.to_utf8(&map);
	EXPECT_EQ(std::string(utf8.get_data()), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
	EXPECT_EQ(map, Vector<uint8_t>({ 1, 2, 3, 4 }));
	EXPECT_EQ(String::utf8(utf8.get_data()), s);
	EXPECT_EQ(String::utf16(s.to_utf16().get_data()), s);

	Vector<uint8_t> untouched;
	untouched.push_back(9);
	EXPECT_TRUE(String().to_utf8(&untouched).is_empty());
	EXPECT_EQ(untouched.size(), 1);
}

TEST(StringEncodings, ByteBuffers) {
	const String s = from_code_points({ 'A', 0xE9, 0x1F600 });
	EXPECT_EQ(s.to_utf8_buffer(), Vector<uint8_t>({ 0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80 }));
	EXPECT_EQ(s.to_utf16_buffer(), Vector<uint8_t>({ 0x41, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE }));
	EXPECT_EQ(s.to_utf32_buffer(), Vector<uint8_t>({ 0x41, 0, 0, 0, 0xE9, 0, 0, 0, 0x00, 0xF6, 0x01, 0x00 }));
	if (sizeof(wchar_t) == 2) {
		EXPECT_EQ(s.to_wchar_buffer(), s.to_utf16_buffer());
	} else {
		EXPECT_EQ(s.to_wchar_buffer(), s.to_utf32_buffer());
	}
	EXPECT_EQ(String("Ab").to_ascii_buffer(), Vector<uint8_t>({ 'A', 'b' }));
	EXPECT_TRUE(String().to_utf8_buffer().is_empty());
	EXPECT_TRUE(String().to_utf16_buffer().is_empty());
	EXPECT_TRUE(String().to_utf32_buffer().is_empty());
	EXPECT_TRUE(String().to_ascii_buffer().is_empty());
	EXPECT_TRUE(String("x").to_multibyte_char_buffer("CP1252").is_empty());
}

TEST(StringStorage, EmptyFormsAreEquivalent) {
	String no_buffer;
	String terminator_only = "x";
	terminator_only.resize(1);
	EXPECT_TRUE(no_buffer.is_empty());
	EXPECT_TRUE(terminator_only.is_empty());
	EXPECT_EQ(no_buffer, terminator_only);
	EXPECT_EQ(no_buffer.hash(), terminator_only.hash());
	EXPECT_EQ(no_buffer.get_data()[0], char32_t(0));
	EXPECT_FALSE(no_buffer < terminator_only);
	EXPECT_FALSE(terminator_only < no_buffer);
}

TEST(StringStorage, CopiesShareUntilWritten) {
	String a = "hello";
	String b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	b.ptrw()[0] = 'j';
	EXPECT_EQ(a, String("hello"));
	EXPECT_EQ(b, String("jello"));

	const String empty;
	EXPECT_EQ((empty + a).ptr(), a.ptr());
	String c;
	c += a;
	EXPECT_EQ(c.ptr(), a.ptr());
	String self = "ab";
	self += self;
	EXPECT_EQ(self, String("abab"));
}

TEST(StringOperators, EqualityAndOrder) {
	EXPECT_EQ(String("abc"), "abc");
	EXPECT_TRUE("abc" == String("abc"));
	EXPECT_TRUE("abd" != String("abc"));
	EXPECT_EQ(String::chr(0xE9), "\xE9");
	EXPECT_NE(String("ab"), "abc");
	EXPECT_TRUE(String("abc") == U"abc");
	EXPECT_TRUE(String("abc") != U"ab");
	EXPECT_TRUE(String("ab") != U"abc");

	struct Case {
		const char *a;
		const char *b;
		bool less;
	} cases[] = {
		{ "", "", false },
		{ "", "a", true },
		{ "a", "", false },
		{ "ab", "b", true },
		{ "a", "ab", true },
		{ "ab", "a", false },
		{ "a", "a", false },
	};
	for (const Case &c : cases) {
		const String a = c.a;
		const String b = c.b;
		EXPECT_EQ(a < b, c.less) << c.a << " < " << c.b;
		EXPECT_EQ(b > a, c.less) << c.a << " < " << c.b;
		EXPECT_EQ(a >= b, !c.less) << c.a << " < " << c.b;
		EXPECT_EQ(b <= a, !c.less) << c.a << " < " << c.b;
	}
	EXPECT_TRUE(from_code_points({ 0x7FFFFFFF }) < from_code_points({ 0x80000000 }));
}

TEST(StringOperators, Concatenation) {
	EXPECT_EQ(String("ab") + String("cd"), String("abcd"));
	EXPECT_EQ(String("ab") + "\xE9", String::utf8("ab\xC3\xA9"));
	EXPECT_EQ("x" + String("y"), String("xy"));
	EXPECT_EQ(String("a") + char32_t(0x1F600), from_code_points({ 'a', 0x1F600 }));
	String s = "a";
	s += "b";
	s += U"c";
	s += L"d";
	s += char32_t('e');
	EXPECT_EQ(s, String("abcde"));
	EXPECT_EQ(String(L"w\u00e9"), String::utf8("w\xC3\xA9"));
}

TEST(StringAccess, UnicodeAtChecksTheIndex) {
	ReportCapture capture;
	const String s = "abc";
	EXPECT_EQ(s.unicode_at(2), char32_t('c'));
	EXPECT_EQ(s.unicode_at(3), char32_t(0));
	EXPECT_EQ(s.unicode_at(-1), char32_t(0));
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Index p_idx = 3 is out of bounds (length() = 3).");
	EXPECT_EQ(capture.reports()[1].error, "Index p_idx = -1 is out of bounds (length() = 3).");
	EXPECT_EQ(s[3], char32_t(0));
	EXPECT_EQ(String()[0], char32_t(0));
}

TEST(StringAccessDeathTest, IndexPastTheTerminatorIsFatal) {
	const String s = "abc";
	EXPECT_DEATH((void)s[4], "p_index");
}

TEST(StringDigests, KnownValues) {
	EXPECT_EQ(String().md5_text(), String("d41d8cd98f00b204e9800998ecf8427e"));
	EXPECT_EQ(String("abc").md5_text(), String("900150983cd24fb0d6963f7d28e17f72"));
	EXPECT_EQ(String().sha1_text(), String("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
	EXPECT_EQ(String("abc").sha1_text(), String("a9993e364706816aba3e25717850c26c9cd0d89d"));
	EXPECT_EQ(String("abc").sha256_text(), String("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
	// The digest is of the UTF-8 form.
	EXPECT_EQ(String::chr(0xE9).md5_text(), String::hex_encode_buffer(String::chr(0xE9).md5_buffer().ptr(), 16));
	EXPECT_EQ(String("abc").sha256_buffer().size(), 32);
	EXPECT_EQ(String("abc").sha1_buffer().size(), 20);
	const Vector<uint8_t> md5 = String("abc").md5_buffer();
	EXPECT_EQ(String::hex_of_md5(md5.ptr()), String("900150983cd24fb0d6963f7d28e17f72"));
	EXPECT_EQ(String::hex_encode_buffer(nullptr, 0), String());
}

TEST(StringHashes, Djb2) {
	EXPECT_EQ(String().hash(), 5381u);
	EXPECT_EQ(String("abc").hash(), 193485963u);
	EXPECT_EQ(String::hash("abc"), 193485963u);
	EXPECT_EQ(String::hash("caf\xE9"), String("caf\xE9").hash());
	EXPECT_EQ(String("abc").hash64(), 193485963ull);
	EXPECT_EQ(String::hash(U"abc", 2), String("ab").hash());
}


TEST(StringUtf8, LongAsciiRunsMeetOtherBytesAtEveryOffset) {
	// The ASCII runs are taken in blocks: a two-byte character, a three-byte
	// character or a NUL at every place of a block, and tails of every length.
	for (int prefix = 0; prefix < 40; prefix++) {
		for (int suffix = 0; suffix < 20; suffix += 3) {
			const std::string head(size_t(prefix), 'a');
			const std::string tail(size_t(suffix), 'z');
			for (const std::string &middle : { std::string("\xC3\xA9"), std::string("\xE2\x82\xAC"), std::string("~") }) {
				const std::string bytes = head + middle + tail;
				const String s = String::utf8(bytes.c_str(), int(bytes.size()));
				const char32_t expected_middle = middle.size() == 2 ? char32_t(0xE9) : middle.size() == 3 ? char32_t(0x20AC) : char32_t('~');
				ASSERT_EQ(s.length(), prefix + 1 + suffix) << prefix << " " << suffix;
				for (int i = 0; i < s.length(); i++) {
					const char32_t expected = i < prefix ? char32_t('a') : i == prefix ? expected_middle : char32_t('z');
					ASSERT_EQ(s[i], expected) << prefix << " " << suffix << " " << i;
				}
				const CharString back = s.to_utf8();
				ASSERT_EQ(std::string(back.get_data(), size_t(back.length())), bytes) << prefix << " " << suffix;
			}
			// A NUL ends the text even when a length says more.
			const std::string with_nul = head + std::string(1, '\0') + tail;
			EXPECT_EQ(String::utf8(with_nul.c_str(), int(with_nul.size())).length(), prefix) << prefix << " " << suffix;
		}
	}
	// Code points past ASCII in every lane of a block are written in full.
	for (int at = 0; at < 40; at++) {
		String s;
		for (int i = 0; i < 40; i++) {
			s += i == at ? char32_t(0x1F600) : char32_t('b');
		}
		const CharString utf8 = s.to_utf8();
		ASSERT_EQ(utf8.length(), 43) << at;
		EXPECT_EQ(String::utf8(utf8.get_data(), utf8.length()), s) << at;
	}
}

} // namespace
