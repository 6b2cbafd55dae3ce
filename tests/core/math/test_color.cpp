#include "core/math/color.h"

#include "core/math/ok_color.h"
#include "core/string/ustring.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

void expect_color_near(const Color &p_actual, const Color &p_expected, float p_tolerance) {
	EXPECT_NEAR(p_actual.r, p_expected.r, p_tolerance);
	EXPECT_NEAR(p_actual.g, p_expected.g, p_tolerance);
	EXPECT_NEAR(p_actual.b, p_expected.b, p_tolerance);
	EXPECT_NEAR(p_actual.a, p_expected.a, p_tolerance);
}

struct PackCase {
	Color color;
	uint32_t argb32;
	uint32_t abgr32;
	uint32_t rgba32;
	uint64_t argb64;
	uint64_t abgr64;
};

TEST(ColorPacking, PacksEachLayout) {
	const PackCase cases[] = {
		{ Color(1, 0, 0, 1), 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFFFFFF00000000ull, 0xFFFF00000000FFFFull },
		{ Color(0, 0, 1, 0), 0x000000FFu, 0x00FF0000u, 0x0000FF00u, 0x000000000000FFFFull, 0x0000FFFF00000000ull },
		// 127.5 and 32767.5 round away from zero.
		{ Color(0.5f, 0, 0, 1), 0xFF800000u, 0xFF000080u, 0x800000FFu, 0xFFFF800000000000ull, 0xFFFF000000008000ull },
		// Out of range wraps instead of saturating: 382.5 -> 383 -> 127; -51 -> 205.
		{ Color(1.5f, -0.2f, 0, 1), 0xFF7FCD00u, 0xFF00CD7Fu, 0x7FCD00FFu, 0xFFFF7FFFCCCD0000ull, 0xFFFF0000CCCD7FFFull },
		// NaN packs as 0.
		{ Color(NaN, 1, 1, 1), 0xFF00FFFFu, 0xFFFFFF00u, 0x00FFFFFFu, 0xFFFF0000FFFFFFFFull, 0xFFFFFFFFFFFF0000ull },
	};
	for (const PackCase &c : cases) {
		SCOPED_TRACE(String(c.color).to_utf8().get_data());
		EXPECT_EQ(c.color.to_argb32(), c.argb32);
		EXPECT_EQ(c.color.to_abgr32(), c.abgr32);
		EXPECT_EQ(c.color.to_rgba32(), c.rgba32);
		EXPECT_EQ(c.color.to_argb64(), c.argb64);
		EXPECT_EQ(c.color.to_abgr64(), c.abgr64);
	}
	EXPECT_EQ(Color(1, 0, 0, 1).to_argb32(), 4294901760u);
	EXPECT_EQ(Color(1, 0, 0, 1).to_abgr32(), 4278190335u);
}

TEST(ColorPacking, HexUnpacksBytesAndWords) {
	expect_color_near(Color::hex(0xff000080), Color(1, 0, 0, 128 / 255.0f), 0);
	EXPECT_EQ(Color::hex(0x336699cc), Color(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0xcc / 255.0f));
	EXPECT_EQ(Color::hex64(0xffff00000000ffffull), Color(1, 0, 0, 1));
	EXPECT_EQ(Color::hex64(0x8000000000000000ull).r, 32768 / 65535.0f);
	// Packing and unpacking are inverse for byte-exact colours.
	EXPECT_EQ(Color::hex(0x12345678).to_rgba32(), 0x12345678u);
}

struct HsvCase {
	float h, s, v, alpha;
	Color expected;
};

TEST(ColorHsv, SetsFromHueSaturationValue) {
	const HsvCase cases[] = {
		{ 0.0f, 1, 1, 1, Color(1, 0, 0, 1) },
		{ 1.0f / 6.0f, 1, 1, 1, Color(1, 1, 0, 1) },
		{ 1.0f / 3.0f, 1, 1, 0.5f, Color(0, 1, 0, 0.5f) },
		{ 0.5f, 1, 1, 1, Color(0, 1, 1, 1) },
		{ 2.0f / 3.0f, 1, 1, 1, Color(0, 0, 1, 1) },
		{ 5.0f / 6.0f, 1, 1, 1, Color(1, 0, 1, 1) },
		// Hue 1 is hue 0.
		{ 1.0f, 1, 1, 1, Color(1, 0, 0, 1) },
		{ 0.25f, 0.5f, 0.8f, 1, Color(0.6f, 0.8f, 0.4f, 1) },
		// Saturation 0 is grey whatever the hue.
		{ 0.7f, 0, 0.3f, 0, Color(0.3f, 0.3f, 0.3f, 0) },
		{ 123.0f, 0, 1, 1, Color(1, 1, 1, 1) },
		// A negative hue lands in the last sector: -0.1 behaves as 0.9.
		{ -0.1f, 1, 1, 1, Color(1, 0, 0.6f, 1) },
	};
	for (const HsvCase &c : cases) {
		SCOPED_TRACE(testing::Message() << "h=" << c.h << " s=" << c.s << " v=" << c.v);
		expect_color_near(Color::from_hsv(c.h, c.s, c.v, c.alpha), c.expected, 1e-5f);
	}
}

TEST(ColorHsv, GettersInvertSetHsv) {
	const Color c = Color::from_hsv(0.3f, 0.6f, 0.9f);
	EXPECT_NEAR(c.get_h(), 0.3f, 1e-5f);
	EXPECT_NEAR(c.get_s(), 0.6f, 1e-5f);
	EXPECT_NEAR(c.get_v(), 0.9f, 1e-6f);
	EXPECT_EQ(Color(0, 0, 0, 1).get_s(), 0.0f);
	EXPECT_EQ(Color(1, 0.5f, 0, 1).get_s(), 1.0f);
	EXPECT_EQ(Color(0.2f, 0.7f, 0.4f, 0).get_v(), 0.7f);
}

TEST(ColorOkhsl, KnownValuesOfPrimaries) {
	// sRGB red is Oklab (0.62796, 0.22486, 0.12585): its Okhsl hue is the
	// angle of (a, b), its lightness the toe of L, and it lies on the gamut
	// edge, so its saturation is 1.
	const OkHSL red = srgb_to_okhsl({ 1, 0, 0 });
	EXPECT_NEAR(red.h, 0.08118f, 2e-4f);
	EXPECT_NEAR(red.s, 1.0f, 2e-3f);
	EXPECT_NEAR(red.l, 0.56809f, 2e-4f);

	const OkRGB fully_saturated[] = { { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 0 }, { 0, 1, 1 }, { 1, 0, 1 } };
	for (const OkRGB &c : fully_saturated) {
		EXPECT_NEAR(srgb_to_okhsl(c).s, 1.0f, 5e-3f) << c.r << " " << c.g << " " << c.b;
	}

	// White has Oklab lightness 1 and the toe keeps 1 at 1.
	EXPECT_NEAR(srgb_to_okhsl({ 1, 1, 1 }).l, 1.0f, 1e-4f);
	const OkHSL black = srgb_to_okhsl({ 0, 0, 0 });
	EXPECT_EQ(black.h, 0.0f);
	EXPECT_EQ(black.s, 0.0f);
	EXPECT_EQ(black.l, 0.0f);
}

TEST(ColorOkhsl, RoundTripsThroughSrgb) {
	const OkRGB colors[] = {
		{ 1, 0, 0 },
		{ 0, 1, 0 },
		{ 0, 0, 1 },
		{ 0.2f, 0.4f, 0.6f },
		{ 0.9f, 0.1f, 0.5f },
		{ 0.05f, 0.3f, 0.02f },
		{ 0.75f, 0.75f, 0.2f },
		{ 0.01f, 0.01f, 0.02f },
		{ 0.5f, 0.45f, 0.4f },
	};
	for (const OkRGB &c : colors) {
		SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
		const OkRGB back = okhsl_to_srgb(srgb_to_okhsl(c));
		EXPECT_NEAR(back.r, c.r, 5e-4f);
		EXPECT_NEAR(back.g, c.g, 5e-4f);
		EXPECT_NEAR(back.b, c.b, 5e-4f);
	}
}

TEST(ColorOkhsl, LightnessEndsAreWhiteAndBlack) {
	for (float h : { 0.0f, 0.3f, 0.9f }) {
		for (float s : { 0.0f, 0.5f, 1.0f }) {
			const OkRGB white = okhsl_to_srgb({ h, s, 1 });
			const OkRGB black = okhsl_to_srgb({ h, s, 0 });
			EXPECT_TRUE(white.r == 1 && white.g == 1 && white.b == 1);
			EXPECT_TRUE(black.r == 0 && black.g == 0 && black.b == 0);
		}
	}
	// Saturation 0 is a grey of the given lightness.
	const OkRGB grey = okhsl_to_srgb({ 0.4f, 0, 0.5f });
	EXPECT_NEAR(grey.r, grey.g, 1e-5f);
	EXPECT_NEAR(grey.g, grey.b, 1e-5f);
}

TEST(ColorOkhsl, SetOkHslClampsAndStoresAlpha) {
	Color c;
	c.set_ok_hsl(0.3f, 0.7f, 1, 2);
	EXPECT_EQ(c, Color(1, 1, 1, 1));
	c.set_ok_hsl(0.3f, 0.7f, 0, -1);
	EXPECT_EQ(c, Color(0, 0, 0, 0));

	// Over-saturated requests leave the gamut; set_ok_hsl clamps them.
	c.set_ok_hsl(0.6f, 3.0f, 0.5f, 0.25f);
	for (int i = 0; i < 4; i++) {
		EXPECT_GE(c[i], 0.0f);
		EXPECT_LE(c[i], 1.0f);
	}
	EXPECT_EQ(c.a, 0.25f);

	const Color from = Color::from_ok_hsl(0.25f, 0.6f, 0.4f, 0.5f);
	EXPECT_NEAR(from.get_ok_hsl_h(), 0.25f, 1e-3f);
	EXPECT_NEAR(from.get_ok_hsl_s(), 0.6f, 1e-3f);
	EXPECT_NEAR(from.get_ok_hsl_l(), 0.4f, 1e-3f);
	EXPECT_EQ(from.a, 0.5f);
}

TEST(ColorOkhsl, GettersReplaceNaNAndClamp) {
	// White sits at lightness 1, where the raw saturation is 0 / 0.
	EXPECT_TRUE(std::isnan(srgb_to_okhsl({ 1, 1, 1 }).s));
	const Color white(1, 1, 1, 1);
	EXPECT_EQ(white.get_ok_hsl_s(), 0.0f);
	EXPECT_NEAR(white.get_ok_hsl_l(), 1.0f, 1e-4f);
	// Greys keep (almost) no saturation.
	EXPECT_NEAR(Color(0.5f, 0.5f, 0.5f).get_ok_hsl_s(), 0.0f, 1e-5f);
	// Over-bright and negative inputs are clamped to 0..1.
	EXPECT_EQ(Color(4, 4, 4).get_ok_hsl_l(), 1.0f);
	EXPECT_EQ(Color(-1, -1, -1).get_ok_hsl_l(), 0.0f);
}

TEST(ColorOkhsv, ConvertsToSrgb) {
	const float red_hue = srgb_to_okhsl({ 1, 0, 0 }).h;
	const OkRGB red = okhsv_to_srgb({ red_hue, 1, 1 });
	EXPECT_NEAR(red.r, 1.0f, 5e-3f);
	EXPECT_NEAR(red.g, 0.0f, 5e-3f);
	EXPECT_NEAR(red.b, 0.0f, 5e-3f);

	const OkRGB white = okhsv_to_srgb({ 0.7f, 0, 1 });
	EXPECT_NEAR(white.r, 1.0f, 1e-3f);
	EXPECT_NEAR(white.g, 1.0f, 1e-3f);
	EXPECT_NEAR(white.b, 1.0f, 1e-3f);

	// Value 0 is black, not the 0 / 0 of the toe compensation.
	for (float s : { 0.0f, 0.5f, 1.0f }) {
		const OkRGB black = okhsv_to_srgb({ 0.2f, s, 0 });
		EXPECT_TRUE(black.r == 0 && black.g == 0 && black.b == 0) << s;
	}

	// Halving the value darkens without changing the hue.
	const OkRGB half = okhsv_to_srgb({ red_hue, 1, 0.5f });
	EXPECT_LT(half.r, 0.6f);
	EXPECT_GT(half.r, 0.2f);
	EXPECT_NEAR(srgb_to_okhsl(half).h, red_hue, 1e-3f);
}

struct HexDigitCase {
	int index;
	int value;
};

TEST(ColorHexDigit, ReadsOneDigitAtAnIndex) {
	const String text = "#Fa";
	const HexDigitCase cases[] = { { 1, 15 }, { 2, 10 }, { 0, -1 }, { 3, -1 } };
	for (const HexDigitCase &c : cases) {
		EXPECT_EQ(parse_hex_digit_at(text, c.index), c.value) << c.index;
	}

	const String all = String("0123456789abcdefABCDEFgG/:@`") + String::chr(0xE9) + String::chr(0xFF10);
	const int expected[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1 };
	for (int i = 0; i < all.length(); i++) {
		EXPECT_EQ(parse_hex_digit_at(all, i), expected[i]) << i;
	}
}

TEST(ColorHexDigitDeathTest, IndexBeyondTheTerminatorIsFatal) {
	const String text = "ab";
	EXPECT_DEATH((void)parse_hex_digit_at(text, 3), "FATAL: Index p_index = 3 is out of bounds \\(size\\(\\) = 3\\)");
	EXPECT_DEATH((void)parse_hex_digit_at(text, -1), "FATAL: Index p_index = -1 is out of bounds");
	EXPECT_DEATH((void)parse_hex_digit_at(String(), 1), "FATAL: Index p_index = 1 is out of bounds \\(size\\(\\) = 0\\)");
	EXPECT_EQ(parse_hex_digit_at(String(), 0), -1);
}

struct HtmlCase {
	const char *code;
	Color expected;
};

TEST(ColorHtml, ParsesEveryCodeLength) {
	const HtmlCase cases[] = {
		{ "#fff", Color(1, 1, 1, 1) },
		{ "fff", Color(1, 1, 1, 1) },
		{ "#f80", Color(1, 8 / 15.0f, 0, 1) },
		{ "abcd", Color(10 / 15.0f, 11 / 15.0f, 12 / 15.0f, 13 / 15.0f) },
		{ "#ff000080", Color(1, 0, 0, 128 / 255.0f) },
		{ "#ABCDEF", Color(0xAB / 255.0f, 0xCD / 255.0f, 0xEF / 255.0f, 1) },
		{ "00ff0000", Color(0, 1, 0, 0) },
	};
	for (const HtmlCase &c : cases) {
		EXPECT_EQ(Color::html(c.code), c.expected) << c.code;
		EXPECT_TRUE(Color::html_is_valid(c.code)) << c.code;
	}
}

struct ValidityCase {
	const char *code;
	bool valid;
};

TEST(ColorHtml, ValidityMatchesTheParser) {
	const ValidityCase cases[] = {
		{ "#ABCDEF", true },
		{ "abcd", true },
		{ "#123", true },
		{ "12345678", true },
		{ "#abcde", false },
		{ "12345g", false },
		{ "", false },
		{ "#", false },
		{ "##fff", false },
		{ "#12", false },
		{ "123456789", false },
		{ " fff", false },
		{ "fff ", false },
		{ "#-12", false },
	};
	for (const ValidityCase &c : cases) {
		EXPECT_EQ(Color::html_is_valid(c.code), c.valid) << c.code;
	}
	EXPECT_FALSE(Color::html_is_valid(String("#ff") + String::chr(0xE9)));
}

TEST(ColorHtml, TextFormOfHtml) {
	EXPECT_EQ(Color(1, 0.5f, 0, 1).to_html(), "ff8000ff");
	EXPECT_EQ(Color(1, 0.5f, 0, 1).to_html(false), "ff8000");
	EXPECT_EQ(Color(-0.2f, 1.7f, NaN, 0.0f).to_html(), "00ff0000");
	EXPECT_EQ(Color::html(Color(0.2f, 0.4f, 0.6f, 0.8f).to_html()), Color(0.2f, 0.4f, 0.6f, 0.8f));
}

struct HtmlErrorCase {
	String code;
	const char *error;
};

TEST(ColorHtml, RejectsBadCodesWithTheirReport) {
	const char *length_error = "Method/function failed. Returning: Color()";
	const HtmlErrorCase cases[] = {
		{ "#", length_error },
		{ "#12345", length_error },
		{ "1234567", length_error },
		{ "#123456789", length_error },
		{ "#1g0000", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "#g10000", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "#00g000", "Condition \"g < 0.0f\" is true. Returning: Color()" },
		{ "#0000g0", "Condition \"b < 0.0f\" is true. Returning: Color()" },
		{ "#0000000g", "Condition \"a < 0.0f\" is true. Returning: Color()" },
		{ "12g", "Condition \"b < 0.0f\" is true. Returning: Color()" },
		{ "#ff ", "Condition \"b < 0.0f\" is true. Returning: Color()" },
		{ String("f") + String::chr(0xE9) + "0", "Condition \"g < 0.0f\" is true. Returning: Color()" },
		// The first invalid component is the one reported.
		{ "#zzzz", "Condition \"r < 0.0f\" is true. Returning: Color()" },
	};
	for (const HtmlErrorCase &c : cases) {
		SCOPED_TRACE(c.code.to_utf8().get_data());
		ErrorCapture capture;
		EXPECT_EQ(Color::html(c.code), Color(0, 0, 0, 1));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, std::string("Invalid color code: ") + c.code.to_utf8().get_data() + ".");
		EXPECT_FALSE(Color::html_is_valid(c.code));
	}

	ErrorCapture capture;
	EXPECT_EQ(Color::html(""), Color(0, 0, 0, 1));
	EXPECT_TRUE(capture.empty());
}

TEST(ColorNames, UnknownNameReports) {
	ErrorCapture capture;
	EXPECT_EQ(Color::named("nope"), Color(0, 0, 0, 1));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Color()");
	EXPECT_EQ(capture.last().message, "Invalid color name: nope.");

	capture.clear();
	EXPECT_EQ(Color::named("nope", Color(1, 1, 1, 1)), Color(1, 1, 1, 1));
	EXPECT_EQ(Color::from_string("nope", Color(1, 1, 1, 1)), Color(1, 1, 1, 1));
	EXPECT_TRUE(capture.empty());
}

TEST(ColorNames, IndexOutsideTheTableReports) {
	ErrorCapture capture;
	EXPECT_EQ(Color::get_named_color(146), Color(0, 0, 0, 1));
	EXPECT_EQ(Color::get_named_color(-1), Color(0, 0, 0, 1));
	EXPECT_EQ(Color::get_named_color_name(146), "");
	const std::vector<std::string> errors = capture.errors();
	ASSERT_EQ(errors.size(), 3u);
	EXPECT_EQ(errors[0], "Index p_idx = 146 is out of bounds (get_named_color_count() = 146).");
	EXPECT_EQ(errors[1], "Index p_idx = -1 is out of bounds (get_named_color_count() = 146).");
	EXPECT_EQ(errors[2], errors[0]);
}

TEST(ColorNames, FindsRowsIgnoringSeparatorsAndCase) {
	EXPECT_EQ(Color::get_named_color_count(), 146);
	const char *light_blue_spellings[] = { "light blue", "LightBlue", "LIGHT_BLUE", "light-blue", "Light.Blue'" };
	for (const char *name : light_blue_spellings) {
		EXPECT_EQ(Color::find_named_color(name), 63) << name;
	}
	EXPECT_EQ(Color::find_named_color("dark_slate-gray"), Color::find_named_color("DARK_SLATE_GRAY"));
	EXPECT_EQ(Color::get_named_color_name(Color::find_named_color("dark_slate-gray")), "DARK_SLATE_GRAY");
	EXPECT_EQ(Color::find_named_color("nope"), -1);
	EXPECT_EQ(Color::find_named_color(""), -1);

	EXPECT_EQ(Color::get_named_color_name(0), "ALICE_BLUE");
	EXPECT_EQ(Color::get_named_color_name(134), "TRANSPARENT");
	EXPECT_EQ(Color::get_named_color(134), Color(1, 1, 1, 0));
	EXPECT_EQ(Color::get_named_color_name(145), "YELLOW_GREEN");
	// The X11 values, with the CSS ones under WEB_.
	EXPECT_EQ(Color::named("gray"), Color(0xbe / 255.0f, 0xbe / 255.0f, 0xbe / 255.0f));
	EXPECT_EQ(Color::named("web gray"), Color(0x80 / 255.0f, 0x80 / 255.0f, 0x80 / 255.0f));
	EXPECT_EQ(Color::named("aqua"), Color::named("cyan"));
}

TEST(ColorFromString, HtmlThenNameThenDefault) {
	const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
	EXPECT_EQ(Color::from_string("#ff0000", fallback), Color(1, 0, 0, 1));
	EXPECT_EQ(Color::from_string("ff0000", fallback), Color(1, 0, 0, 1));
	EXPECT_EQ(Color::from_string("red", fallback), Color(1, 0, 0, 1));
	EXPECT_EQ(Color::from_string("Medium Sea Green", fallback), Color(0x3c / 255.0f, 0xb3 / 255.0f, 0x71 / 255.0f));
	EXPECT_EQ(Color::from_string("nope", fallback), fallback);
	EXPECT_EQ(Color::from_string("", fallback), fallback);
	EXPECT_EQ(Color::from_string("#12345", fallback), fallback);
	// "fade" is a valid code before it could be a name.
	EXPECT_EQ(Color::from_string("fade", fallback), Color(1, 10 / 15.0f, 13 / 15.0f, 14 / 15.0f));
}

TEST(ColorText, FourNumbersWithUpToFourDecimals) {
	EXPECT_EQ(String(Color(1, 0.5f, 0.25f, 1)), "(1.0, 0.5, 0.25, 1.0)");
	EXPECT_EQ(String(Color(0.123456f, 0, -2, 0.00004f)), "(0.1235, 0.0, -2.0, 0.0)");
	EXPECT_EQ(String(Color()), "(0.0, 0.0, 0.0, 1.0)");
}

TEST(ColorComparison, SameTreatsNaNAsEqualApproxDoesNot) {
	EXPECT_TRUE(Color(1, 0, 0, 1).is_equal_approx(Color(1.000009f, 0, 0, 1)));
	EXPECT_FALSE(Color(0, 0, 0, 1).is_equal_approx(Color(0.00001f, 0, 0, 1)));
	EXPECT_FALSE(Color(NaN, 0, 0, 1).is_equal_approx(Color(NaN, 0, 0, 1)));
	EXPECT_TRUE(Color(NaN, 0, NaN, 1).is_same(Color(NaN, 0, NaN, 1)));
	EXPECT_FALSE(Color(NaN, 0, 0, 1).is_same(Color(0, 0, 0, 1)));
	EXPECT_FALSE(Color(NaN, 0, 0, 1) == Color(NaN, 0, 0, 1));
}

TEST(ColorHexPair, ComponentsAndPairs) {
	const struct {
		float component;
		const char *hex;
	} components[] = { { 0.5f, "80" }, { 1.2f, "ff" }, { -0.1f, "00" }, { 0.0f, "00" }, { 1.0f, "ff" }, { NaN, "00" } };
	for (const auto &c : components) {
		EXPECT_EQ(component_to_hex(c.component), String(c.hex)) << c.component;
	}
	EXPECT_EQ(parse_hex_pair("7f", 0), 127);
	EXPECT_EQ(parse_hex_pair("#FFa0", 3), 160);
	EXPECT_EQ(parse_hex_pair("1z", 0), -1);
	EXPECT_EQ(parse_hex_pair("z1", 0), -1);
}

TEST(ColorHsv, HueWrapsAroundBothWays) {
	expect_color_near(Color::from_hsv(1.0f, 1, 1), Color::from_hsv(0.0f, 1, 1), 1e-6f);
	expect_color_near(Color::from_hsv(-0.1f, 0.5f, 0.8f), Color::from_hsv(0.9f, 0.5f, 0.8f), 1e-5f);
	EXPECT_EQ(Color::from_hsv(0.3f, 0, 0.25f, 0.5f), Color(0.25f, 0.25f, 0.25f, 0.5f));
	EXPECT_EQ(Color(0.4f, 0.4f, 0.4f).get_h(), 0.0f);
	EXPECT_FLOAT_EQ(Color(0, 0, 1).get_h(), 2.0f / 3.0f);
}

TEST(ColorRgbe9995, SharedExponentScalesEachChannel) {
	EXPECT_EQ(Color::from_rgbe9995(0), Color(0, 0, 0, 1));
	// Exponent 24 scales by 1: channels read as their integers.
	const uint32_t packed = (24u << 27) | (3u << 18) | (2u << 9) | 1u;
	EXPECT_EQ(Color::from_rgbe9995(packed), Color(1, 2, 3, 1));
	// Exponent 15 with 256 in red: 256 * 2^-9 = 0.5.
	EXPECT_EQ(Color::from_rgbe9995((15u << 27) | 256u), Color(0.5f, 0, 0, 1));
}

TEST(ColorClamp, MinimumFirstThenMaximum) {
	EXPECT_EQ(Color(-1, 0.5f, 2, 0.5f).clamp(), Color(0, 0.5f, 1, 0.5f));
	EXPECT_EQ(Color(0.1f, 0.9f, 0.5f, 1).clamp(Color(0.2f, 0, 0, 0), Color(1, 0.8f, 1, 1)), Color(0.2f, 0.8f, 0.5f, 1));
	EXPECT_EQ(Color(NaN, 0, 0, 1).clamp().r, 1.0f);
}

TEST(ColorOkhsv, FromOkHsvClampsAndKeepsAlpha) {
	const Color white = Color::from_ok_hsv(0.3f, 0, 1, 0.25f);
	expect_color_near(white, Color(1, 1, 1, 0.25f), 1e-3f);
	const Color clamped = Color::from_ok_hsv(0.1f, 1, 1, 3.0f);
	EXPECT_EQ(clamped.a, 1.0f);
	for (float c : { clamped.r, clamped.g, clamped.b }) {
		EXPECT_GE(c, 0.0f);
		EXPECT_LE(c, 1.0f);
	}
}

} // namespace
