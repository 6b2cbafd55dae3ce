#include "core/string/ustring.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

TEST(StringNumbers, IntegersInAnyBase) {
	struct Case {
		int64_t value;
		int base;
		bool capitals;
		const char *expected;
	} cases[] = {
		{ 0, 10, false, "0" },
		{ 255, 16, false, "ff" },
		{ 255, 16, true, "FF" },
		{ -255, 16, false, "-ff" },
		{ 5, 2, false, "101" },
		{ 35, 36, false, "z" },
		{ INT64_MIN, 10, false, "-9223372036854775808" },
		{ INT64_MAX, 10, false, "9223372036854775807" },
		{ INT64_MIN, 2, false, "-1000000000000000000000000000000000000000000000000000000000000000" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String::num_int64(c.value, c.base, c.capitals), String(c.expected)) << c.expected;
	}
	EXPECT_EQ(String::num_uint64(UINT64_MAX), String("18446744073709551615"));
	EXPECT_EQ(String::num_uint64(UINT64_MAX, 16), String("ffffffffffffffff"));
	EXPECT_EQ(String::num_char_count(INT64_MIN), 20);
	EXPECT_EQ(String::num_char_count(-1), 2);
	EXPECT_EQ(String::num_char_count(0), 1);
	EXPECT_EQ(String::num_char_count(1000), 4);
	EXPECT_EQ(itos(-42), String("-42"));
}

TEST(StringNumbers, BaseOutsideTwoToThirtySixIsReported) {
	ReportCapture capture;
	EXPECT_TRUE(String::num_int64(5, 1).is_empty());
	EXPECT_TRUE(String::num_uint64(5, 37).is_empty());
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"base < 2 || base > 36\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports()[0].message, "Cannot convert to base 1, since the value is less than 2.");
	EXPECT_EQ(capture.reports()[1].message, "Cannot convert to base 37, since the value is greater than 36.");
}

TEST(StringNumbers, FixedPointText) {
	struct Case {
		double value;
		int decimals;
		const char *expected;
	} cases[] = {
		{ 3.14159, 2, "3.14" },
		{ 2.0, 2, "2.0" },
		{ 2.0, 0, "2" },
		{ 0.1, -1, "0.1" },
		{ 1e20, -1, "100000000000000000000.0" },
		{ 1.0, 40, "1.0" },
		{ 1.0 / 3.0, -1, "0.33333333333333" },
		{ 0.1 + 0.2, -1, "0.3" },
		{ 123.456, -1, "123.456" },
		{ -0.5, 3, "-0.5" },
		{ 1.25, 4, "1.25" },
		{ 100.0, 0, "100" },
		{ std::nan(""), 2, "nan" },
		{ std::numeric_limits<double>::infinity(), 2, "inf" },
		{ -std::numeric_limits<double>::infinity(), -1, "-inf" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String::num(c.value, c.decimals), String(c.expected)) << c.expected;
	}
	EXPECT_EQ(real_to_string(0.25), String("0.25"));
	// The fixed buffer cuts very long output instead of overflowing.
	EXPECT_EQ(String::num(1e308, 32).length(), 311);
}

TEST(StringNumbers, AutomaticText) {
	EXPECT_EQ(String::num_auto(5.0), String("5"));
	EXPECT_EQ(String::num_auto(5.0, true), String("5.0"));
	EXPECT_EQ(String::num_auto(-0.0), String("0"));
	EXPECT_EQ(String::num_auto(-0.0, true), String("0.0"));
	EXPECT_EQ(String::num_auto(0.1), String("0.1"));
	EXPECT_EQ(String::num_auto(0.1f), String("0.1"));
	EXPECT_EQ(String::num_auto(1.5f, true), String("1.5"));
	EXPECT_EQ(String::num_auto(1e20), String("100000000000000000000.0"));
	EXPECT_EQ(String::num_auto(-9223372036854775808.0), String("-9223372036854775808"));
	EXPECT_EQ(String::num_auto(std::nan("")), String("nan"));
}

TEST(StringNumbers, ShortestText) {
	struct Case {
		double value;
		const char *expected;
	} cases[] = {
		{ 100.0, "100" },
		{ 1e14, "100000000000000" },
		{ 1e15, "1e+15" },
		{ 0.0001, "0.0001" },
		{ 0.00001, "1e-05" },
		{ 123.456, "123.456" },
		{ 1.5e-7, "1.5e-07" },
		{ 1e300, "1e+300" },
		{ 0.1, "0.1" },
		{ 0.3, "0.3" },
		{ 0.1 + 0.2, "0.30000000000000004" },
		{ 1.7976931348623157e308, "1.7976931348623157e+308" },
		{ -2.5, "-2.5" },
		{ -0.0, "-0" },
		{ 0.0, "0" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String::num_scientific(c.value), String(c.expected)) << c.expected;
	}
	EXPECT_EQ(String::num_scientific(std::nan("")), String("nan"));
	EXPECT_EQ(String::num_scientific(-std::numeric_limits<double>::infinity()), String("-inf"));
	EXPECT_EQ(String::num_scientific(0.1f), String("0.1"));
	EXPECT_EQ(String::num_scientific(16777216.0f), String("16777216"));
	EXPECT_EQ(String::num_scientific(3.4028235e38f), String("3.4028235e+38"));
}

TEST(StringNumbers, ShortestTextReadsBackToTheSameValue) {
	std::mt19937_64 rng(12345);
	for (int i = 0; i < 20000; i++) {
		const uint64_t bits = rng();
		double value;
		memcpy(&value, &bits, sizeof(value));
		if (!std::isfinite(value)) {
			continue;
		}
		const String text = String::num_scientific(value);
		EXPECT_EQ(strtod(text.to_utf8().get_data(), nullptr), value) << std_utf8(text);
		EXPECT_LE(text.length(), 25);

		const uint32_t fbits = uint32_t(bits);
		float fvalue;
		memcpy(&fvalue, &fbits, sizeof(fvalue));
		if (!std::isfinite(fvalue)) {
			continue;
		}
		const String ftext = String::num_scientific(fvalue);
		EXPECT_EQ(strtof(ftext.to_utf8().get_data(), nullptr), fvalue) << std_utf8(ftext);
	}
}

TEST(StringNumbers, HumanizedSizes) {
	struct Case {
		uint64_t size;
		const char *expected;
	} cases[] = {
		{ 0, "0 B" },
		{ 1024, "1024 B" },
		{ 1025, "1.00 KiB" },
		{ 1536, "1.50 KiB" },
		{ 102400, "100.0 KiB" },
		{ 1048576, "1024 KiB" },
		{ 1048577, "1.00 MiB" },
		{ 1073741824ull * 3, "3.00 GiB" },
		{ UINT64_MAX, "16.00 EiB" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String::humanize_size(c.size), String(c.expected)) << c.expected;
	}
}

TEST(StringNumbers, DecimalPaddingAndZeroPadding) {
	EXPECT_EQ(String("1.23456").pad_decimals(2), String("1.23"));
	EXPECT_EQ(String("7").pad_decimals(2), String("7.00"));
	EXPECT_EQ(String("7").pad_decimals(0), String("7"));
	EXPECT_EQ(String("7.5").pad_decimals(0), String("7"));
	EXPECT_EQ(String("7.5").pad_decimals(3), String("7.500"));
	EXPECT_EQ(String(".5").pad_decimals(0), String(""));
	EXPECT_EQ(String("12.5").pad_zeros(4), String("0012.5"));
	EXPECT_EQ(String("-5").pad_zeros(3), String("-005"));
	EXPECT_EQ(String("abc").pad_zeros(2), String("abc00"));
	EXPECT_EQ(String(".5").pad_zeros(3), String(".5"));
	EXPECT_EQ(String("1234").pad_zeros(2), String("1234"));
}

TEST(StringNumbers, TextToInteger) {
	struct Case {
		const char *text;
		int64_t expected;
	} cases[] = {
		{ "", 0 },
		{ "12.9", 12 },
		{ "abc", 0 },
		{ "1a2", 12 },
		{ "--5", 5 },
		{ "-0-5", 5 },
		{ "-12", -12 },
		{ ".5", 0 },
		{ "9223372036854775807", INT64_MAX },
		{ "-9223372036854775808", INT64_MIN },
	};
	ReportCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).to_int(), c.expected) << c.text;
	}
	EXPECT_TRUE(capture.reports().empty());
}

TEST(StringNumbers, IntegerOverflowIsReportedAndClamped) {
	ReportCapture capture;
	EXPECT_EQ(String("9223372036854775808").to_int(), INT64_MAX);
	EXPECT_EQ(String("-9223372036854775809").to_int(), INT64_MIN);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"overflow\" is true. Returning: positive ? 9223372036854775807i64 : (-9223372036854775807i64 - 1)");
	EXPECT_EQ(capture.reports()[0].message, "Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large.");
	EXPECT_EQ(capture.reports()[1].message, "Cannot represent -9223372036854775809 as a 64-bit signed integer, since the value is too small.");
}

TEST(StringNumbers, IntegerFromCharacters) {
	struct Case {
		const char32_t *text;
		int len;
		int64_t expected;
	} cases[] = {
		{ U"x-5", -1, -5 },
		{ U"-x5", -1, 0 },
		{ U"12ab", -1, 12 },
		{ U"+7", -1, 7 },
		{ U"123", 2, 12 },
		{ U"", -1, 0 },
		{ U"5", 0, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String::to_int(c.text, c.len), c.expected);
	}
	ReportCapture capture;
	EXPECT_EQ(String::to_int(U"99999999999999999999", -1, true), INT64_MAX);
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(String::to_int(U"-99999999999999999999"), INT64_MIN);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: sign == 1 ? 9223372036854775807i64 : (-9223372036854775807i64 - 1)");
	EXPECT_EQ(capture.reports()[0].message, "Cannot represent -99999999999999999999 as a 64-bit signed integer, since the value is too small.");
}

TEST(StringNumbers, TextToFloat) {
	struct Case {
		const char *text;
		double expected;
		int end; // Characters taken.
	} cases[] = {
		{ "  1.5e3xyz", 1500.0, 7 },
		{ "1.5e", 1.5, 3 },
		{ "1.5e+", 1.5, 3 },
		{ ".5", 0.5, 2 },
		{ "abc", 0.0, 0 },
		{ "  -", 0.0, 0 },
		{ "-2.25", -2.25, 5 },
		{ "\t\n+3", 3.0, 4 },
		{ "1e-3", 0.001, 4 },
		{ "12.34.5", 12.34, 5 },
		{ "123456789012345678901234", 1.2345678901234568e23, 24 },
	};
	for (const Case &c : cases) {
		const String s = c.text;
		const char32_t *end = nullptr;
		EXPECT_DOUBLE_EQ(String::to_float(s.get_data(), &end), c.expected) << c.text;
		EXPECT_EQ(end - s.get_data(), c.end) << c.text;
		EXPECT_DOUBLE_EQ(s.to_float(), c.expected) << c.text;
	}
	EXPECT_EQ(String().to_float(), 0.0);
	EXPECT_TRUE(std::signbit(String("-0").to_float()));
}

TEST(StringNumbers, HugeExponentsWarnAndSaturate) {
	ReportCapture capture;
	EXPECT_EQ(String("1e600").to_float(), std::numeric_limits<double>::infinity());
	EXPECT_EQ(String("1e-600").to_float(), 0.0);
	EXPECT_EQ(String("1e99999999999999999999999").to_float(), std::numeric_limits<double>::infinity());
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Exponent too high");
	EXPECT_EQ(capture.reports()[0].type, ERROR_TYPE_WARNING);
}

// Text to double rounds correctly at the ends of the range and where the
// rounding hangs on digits far down the text; the shortest text of each value
// reads back to the same bits.
TEST(StringNumbers, ExtremeValuesRoundTripExactly) {
	constexpr double DENORM_MIN = std::numeric_limits<double>::denorm_min();
	constexpr double NORMAL_MIN = std::numeric_limits<double>::min();
	constexpr double MAX = std::numeric_limits<double>::max();
	constexpr double INF = std::numeric_limits<double>::infinity();
	const std::string zeros(900, '0');
	const std::string after_point(400, '0');
	struct Case {
		std::string text;
		double expected;
	} cases[] = {
		{ "5e-324", DENORM_MIN },
		{ "4.9406564584124654e-324", DENORM_MIN },
		{ "-5e-324", -DENORM_MIN },
		{ "2.4703282292062328e-324", DENORM_MIN }, // Just above half the smallest.
		{ "2.4703282292062327e-324", 0.0 }, // Just below: zero, without a report.
		{ "2.2250738585072014e-308", NORMAL_MIN },
		{ "2.225073858507201e-308", 2.225073858507201e-308 }, // Largest subnormal.
		{ "1e+300", 1e300 },
		{ "1e300", 1e300 },
		{ "1.7976931348623157e308", MAX },
		{ "1.7976931348623158e308", MAX }, // Below the midpoint to 2^1024.
		{ "1.7976931348623159e308", INF }, // Above it, without a report.
		{ "0.1", 0.1 },
		{ "9007199254740993", 9007199254740992.0 }, // A tie goes to the even neighbour.
		{ "9007199254740995", 9007199254740996.0 },
		{ "0.000000000000000000000000000001234", 1.234e-30 }, // Leading zeros are no digits.
		{ "0." + after_point + "1e+400", 0.1 },
		{ "1" + zeros + "e-900", 1.0 },
		// A tie broken by a last digit 900 digits further down.
		{ "9007199254740993" + zeros + "1e-901", 9007199254740994.0 },
		{ "9007199254740993" + zeros + "e-900", 9007199254740992.0 },
		{ "123456789012345678901234567890", 1.2345678901234568e29 },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		const String text = String(c.text.c_str());
		const double value = text.to_float();
		EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(c.expected)) << c.text.substr(0, 40);
		EXPECT_EQ(capture.reports().size(), 0u) << c.text.substr(0, 40);
		const char32_t *end = nullptr;
		EXPECT_EQ(std::bit_cast<uint64_t>(String::to_float(text.get_data(), &end)), std::bit_cast<uint64_t>(c.expected));
		EXPECT_EQ(end - text.get_data(), text.length());
		if (std::isfinite(c.expected)) {
			const String shortest = String::num_scientific(c.expected);
			EXPECT_EQ(std::bit_cast<uint64_t>(shortest.to_float()), std::bit_cast<uint64_t>(c.expected)) << std_utf8(shortest);
		}
	}
	EXPECT_EQ(String::num_scientific(DENORM_MIN), String("5e-324"));
	EXPECT_EQ(String::num_scientific(NORMAL_MIN), String("2.2250738585072014e-308"));
	EXPECT_EQ(String::num_scientific(MAX), String("1.7976931348623157e+308"));
}

// Every double's shortest text reads back through to_float to the same bits.
TEST(StringNumbers, ShortestTextReadsBackThroughToFloat) {
	std::mt19937_64 rng(99);
	for (int i = 0; i < 20000; i++) {
		const double value = std::bit_cast<double>(rng());
		if (!std::isfinite(value)) {
			continue;
		}
		const String text = String::num_scientific(value);
		ASSERT_EQ(std::bit_cast<uint64_t>(text.to_float()), std::bit_cast<uint64_t>(value)) << std_utf8(text);
	}
}

TEST(StringNumbers, HexAndBinaryLiterals) {
	struct Case {
		const char *text;
		int64_t hex;
		int64_t bin;
	} cases[] = {
		{ "0xff", 255, 0 },
		{ "FF", 255, 0 },
		{ "-0x10", -16, 0 },
		{ "0b101", 0xB101, 5 },
		{ "101", 0x101, 5 },
		{ "-0B11", -0xB11, -3 },
		{ "", 0, 0 },
		{ "0x8000000000000000", INT64_MAX, 0 },
	};
	ReportCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).hex_to_int(), c.hex) << c.text;
		EXPECT_EQ(String(c.text).bin_to_int(), c.bin) << c.text;
	}
	EXPECT_EQ(String("-0x8000000000000000").hex_to_int(), INT64_MIN);
	EXPECT_EQ(String("-0b1000000000000000000000000000000000000000000000000000000000000000").bin_to_int(), INT64_MIN);
	EXPECT_EQ(String("102").bin_to_int(), 0);
	capture.clear();

	EXPECT_EQ(String("0x").hex_to_int(), 0);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: 0");
	EXPECT_EQ(capture.reports()[0].message, "Invalid hexadecimal notation character \"x\" (U+0078) in string \"0x\".");
	capture.clear();

	EXPECT_EQ(String("0x10000000000000000").hex_to_int(), INT64_MAX);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"overflow\" is true. Returning: sign == 1 ? 9223372036854775807i64 : (-9223372036854775807i64 - 1)");
	EXPECT_EQ(capture.reports()[0].message, "Cannot represent 0x10000000000000000 as a 64-bit signed integer, since the value is too large.");
}

TEST(StringNumbers, HexDecoding) {
	ReportCapture capture;
	const Vector<uint8_t> bytes = String("0aFF").hex_decode();
	ASSERT_EQ(bytes.size(), 2);
	EXPECT_EQ(bytes[0], 0x0A);
	EXPECT_EQ(bytes[1], 0xFF);
	EXPECT_TRUE(String().hex_decode().is_empty());
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_TRUE(String("abc").hex_decode().is_empty());
	EXPECT_TRUE(String("zz").hex_decode().is_empty());
	EXPECT_TRUE(String("0g").hex_decode().is_empty());
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"length() % 2 != 0\" is true. Returning: Vector<uint8_t>()");
	EXPECT_EQ(capture.reports()[0].message, "Hexadecimal string of uneven length.");
	EXPECT_EQ(capture.reports()[1].error, "Method/function failed. Returning: Vector<uint8_t>()");
	EXPECT_EQ(capture.reports()[1].message, "Invalid hexadecimal character \"z\" at index 0.");
	EXPECT_EQ(capture.reports()[2].message, "Invalid hexadecimal character \"g\" at index 1.");

	const uint8_t raw[] = { 0x00, 0x7F, 0xAB };
	EXPECT_EQ(String::hex_encode_buffer(raw, 3), String("007fab"));
	EXPECT_EQ(String::hex_encode_buffer(raw, 3).hex_decode(), Vector<uint8_t>({ 0x00, 0x7F, 0xAB }));
}

TEST(StringNumbers, ValidityTests) {
	struct Case {
		const char *text;
		bool is_int;
		bool is_float;
		bool is_hex;
		bool is_hex_prefixed;
		bool is_numeric;
	} cases[] = {
		{ "", false, false, false, false, false },
		{ "+12", true, true, true, false, false },
		{ "-", false, false, false, false, true },
		{ "+", false, false, false, false, false },
		{ "1 2", false, false, false, false, false },
		{ "1.5e-3", false, true, false, false, false },
		{ "1e", false, true, true, false, false },
		{ "1e+", false, true, false, false, false },
		{ "-.5", false, true, false, false, true },
		{ "1.2.3", false, false, false, false, false },
		{ "e3", false, false, true, false, false },
		{ ".", false, false, false, false, true },
		{ "-.", false, false, false, false, true },
		{ "0x1F", false, false, false, true, false },
		{ "0X1F", false, false, false, false, false },
		{ "0x", false, false, false, false, false },
		{ "-0x1f", false, false, false, true, false },
		{ "1F", false, false, true, false, false },
		{ "12", true, true, true, false, true },
	};
	for (const Case &c : cases) {
		const String s = c.text;
		EXPECT_EQ(s.is_valid_int(), c.is_int) << c.text;
		EXPECT_EQ(s.is_valid_float(), c.is_float) << c.text;
		EXPECT_EQ(s.is_valid_hex_number(false), c.is_hex) << c.text;
		EXPECT_EQ(s.is_valid_hex_number(true), c.is_hex_prefixed) << c.text;
		EXPECT_EQ(s.is_numeric_text(), c.is_numeric) << c.text;
	}
}

TEST(StringNumbers, SplitFloatsAndInts) {
	const Vector<double> floats = String("1.5,x,2").split_floats(",");
	ASSERT_EQ(floats.size(), 3);
	EXPECT_EQ(floats[0], 1.5);
	EXPECT_EQ(floats[1], 0.0);
	EXPECT_EQ(floats[2], 2.0);
	EXPECT_TRUE(String().split_floats(",", true).is_empty());
	EXPECT_EQ(String("1,,2").split_floats(",", false).size(), 2);
	EXPECT_EQ(String("1,,2").split_floats(",", true).size(), 3);
	// Each piece ends at its delimiter, so "3e" does not eat the next piece.
	const Vector<double> cut = String("3e,4").split_floats(",");
	ASSERT_EQ(cut.size(), 2);
	EXPECT_EQ(cut[0], 3.0);
	EXPECT_EQ(cut[1], 4.0);

	Vector<String> delimiters;
	delimiters.push_back(",");
	delimiters.push_back(";;");
	const Vector<float> multi = String("1;;2,3").split_floats_multi(delimiters);
	ASSERT_EQ(multi.size(), 3);
	EXPECT_EQ(multi[0], 1.0f);
	EXPECT_EQ(multi[1], 2.0f);
	EXPECT_EQ(multi[2], 3.0f);

	const Vector<int> ints = String("1, -2,x3,4294967297").split_ints(",");
	ASSERT_EQ(ints.size(), 4);
	EXPECT_EQ(ints[0], 1);
	EXPECT_EQ(ints[1], -2);
	EXPECT_EQ(ints[2], 3);
	EXPECT_EQ(ints[3], 1); // low 32 bits
}

} // namespace
