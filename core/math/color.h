#pragma once

#include "core/math/math_funcs.h"
#include "core/typedefs.h"

#include <cstdint>

class String;

// An RGBA colour of four floats, nominally 0..1 but never clamped. The
// default, and the result of every failed parse, is opaque black.
struct Color {
	float r = 0;
	float g = 0;
	float b = 0;
	float a = 1;

	constexpr Color() = default;
	constexpr Color(float p_r, float p_g, float p_b, float p_a = 1.0f) :
			r(p_r), g(p_g), b(p_b), a(p_a) {}
	constexpr Color(const Color &p_c, float p_a) :
			r(p_c.r), g(p_c.g), b(p_c.b), a(p_a) {}

	const float &operator[](int p_idx) const {
		switch (p_idx) {
			case 0:
				return r;
			case 1:
				return g;
			case 2:
				return b;
			default:
				return a;
		}
	}
	float &operator[](int p_idx) {
		switch (p_idx) {
			case 0:
				return r;
			case 1:
				return g;
			case 2:
				return b;
			default:
				return a;
		}
	}

	// Packing: each component times 255 (or 65535), rounded half away from
	// zero, low 8 (or 16) bits kept, so values outside 0..1 wrap.
	uint32_t to_rgba32() const;
	uint32_t to_argb32() const;
	uint32_t to_abgr32() const;
	uint64_t to_rgba64() const;
	uint64_t to_argb64() const;
	uint64_t to_abgr64() const;
	// Lower-case "rrggbb" or "rrggbbaa" without "#"; components clamped to 0..255.
	String to_html(bool p_alpha = true) const;

	float get_h() const;
	float get_s() const;
	float get_v() const;
	void set_h(float p_h) { set_hsv(p_h, get_s(), get_v(), a); }
	void set_s(float p_s) { set_hsv(get_h(), p_s, get_v(), a); }
	void set_v(float p_v) { set_hsv(get_h(), get_s(), p_v, a); }
	// Hue in turns; saturation exactly 0 gives grey.
	void set_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	static Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	// OKHSL components of the colour taken as sRGB; NaN becomes 0, others are clamped to 0..1.
	float get_ok_hsl_h() const;
	float get_ok_hsl_s() const;
	float get_ok_hsl_l() const;
	void set_ok_hsl_h(float p_h) { set_ok_hsl(p_h, get_ok_hsl_s(), get_ok_hsl_l(), a); }
	void set_ok_hsl_s(float p_s) { set_ok_hsl(get_ok_hsl_h(), p_s, get_ok_hsl_l(), a); }
	void set_ok_hsl_l(float p_l) { set_ok_hsl(get_ok_hsl_h(), get_ok_hsl_s(), p_l, a); }
	// From OKHSL and alpha; r, g, b and alpha clamped to 0..1.
	void set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	static Color from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	// From OKHSV and alpha; r, g, b and alpha clamped to 0..1.
	static Color from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	// From the shared-exponent format: 9 bits each of red, green and blue, then
	// a 5-bit exponent; alpha 1.
	static Color from_rgbe9995(uint32_t p_rgbe);

	uint8_t get_r8() const { return (uint8_t)CLAMP(Math::round(r * 255.0f), 0.0f, 255.0f); }
	uint8_t get_g8() const { return (uint8_t)CLAMP(Math::round(g * 255.0f), 0.0f, 255.0f); }
	uint8_t get_b8() const { return (uint8_t)CLAMP(Math::round(b * 255.0f), 0.0f, 255.0f); }
	uint8_t get_a8() const { return (uint8_t)CLAMP(Math::round(a * 255.0f), 0.0f, 255.0f); }
	void set_r8(int32_t p_r8) { r = (float)CLAMP(p_r8, 0, 255) / 255.0f; }
	void set_g8(int32_t p_g8) { g = (float)CLAMP(p_g8, 0, 255) / 255.0f; }
	void set_b8(int32_t p_b8) { b = (float)CLAMP(p_b8, 0, 255) / 255.0f; }
	void set_a8(int32_t p_a8) { a = (float)CLAMP(p_a8, 0, 255) / 255.0f; }

	void invert() {
		r = 1.0f - r;
		g = 1.0f - g;
		b = 1.0f - b;
	}
	Color inverted() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, a); }
	// Per component: the minimum when it is above the value, else the smaller of
	// the value and the maximum (so NaN clamps to the maximum).
	Color clamp(const Color &p_min = Color(0, 0, 0, 0), const Color &p_max = Color(1, 1, 1, 1)) const {
		return Color(_clamp_component(r, p_min.r, p_max.r), _clamp_component(g, p_min.g, p_max.g), _clamp_component(b, p_min.b, p_max.b), _clamp_component(a, p_min.a, p_max.a));
	}
	static float _clamp_component(float p_value, float p_min, float p_max) {
		return p_min > p_value ? p_min : (p_value < p_max ? p_value : p_max);
	}
	Color lerp(const Color &p_to, float p_weight) const {
		return Color(Math::lerp(r, p_to.r, p_weight), Math::lerp(g, p_to.g, p_weight), Math::lerp(b, p_to.b, p_weight), Math::lerp(a, p_to.a, p_weight));
	}
	float get_luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
	Color srgb_to_linear() const;
	Color linear_to_srgb() const;

	// "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" ("#" optional). A bad code
	// reports "Invalid color code: <code>." and gives opaque black.
	static Color html(const String &p_rgba);
	// True exactly when html() would accept the code; reports nothing.
	static bool html_is_valid(const String &p_color);
	// A named colour; an unknown name reports "Invalid color name: <name>." and gives opaque black.
	static Color named(const String &p_name);
	// A named colour, or p_default (no report).
	static Color named(const String &p_name, const Color &p_default);
	// An HTML code, else a colour name, else p_default; reports nothing.
	static Color from_string(const String &p_string, const Color &p_default);
	// 0xRRGGBBAA, each byte / 255.
	static Color hex(uint32_t p_hex);
	// 0xRRRRGGGGBBBBAAAA, each 16-bit group / 65535.
	static Color hex64(uint64_t p_hex);
	static Color from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8 = 255);

	// Row of the named-colour table, -1 when none matches. Spaces, "-", "_",
	// "'" and "." are ignored, and so is letter case.
	static int find_named_color(const String &p_name);
	static int get_named_color_count();
	static String get_named_color_name(int p_idx);
	static Color get_named_color(int p_idx);

	// The tolerance follows this colour's components.
	bool is_equal_approx(const Color &p_color) const {
		return Math::is_equal_approx(r, p_color.r) && Math::is_equal_approx(g, p_color.g) && Math::is_equal_approx(b, p_color.b) && Math::is_equal_approx(a, p_color.a);
	}
	// Equal, or NaN in both, component by component.
	bool is_same(const Color &p_color) const {
		return Math::is_same(r, p_color.r) && Math::is_same(g, p_color.g) && Math::is_same(b, p_color.b) && Math::is_same(a, p_color.a);
	}

	constexpr Color operator+(const Color &p_c) const { return Color(r + p_c.r, g + p_c.g, b + p_c.b, a + p_c.a); }
	constexpr Color operator-(const Color &p_c) const { return Color(r - p_c.r, g - p_c.g, b - p_c.b, a - p_c.a); }
	constexpr Color operator*(const Color &p_c) const { return Color(r * p_c.r, g * p_c.g, b * p_c.b, a * p_c.a); }
	constexpr Color operator/(const Color &p_c) const { return Color(r / p_c.r, g / p_c.g, b / p_c.b, a / p_c.a); }
	constexpr Color operator*(float p_s) const { return Color(r * p_s, g * p_s, b * p_s, a * p_s); }
	constexpr Color operator/(float p_s) const { return Color(r / p_s, g / p_s, b / p_s, a / p_s); }
	constexpr Color operator-() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, 1.0f - a); }
	Color &operator+=(const Color &p_c) { return *this = *this + p_c; }
	Color &operator-=(const Color &p_c) { return *this = *this - p_c; }
	Color &operator*=(const Color &p_c) { return *this = *this * p_c; }
	Color &operator/=(const Color &p_c) { return *this = *this / p_c; }
	Color &operator*=(float p_s) { return *this = *this * p_s; }
	Color &operator/=(float p_s) { return *this = *this / p_s; }

	constexpr bool operator==(const Color &p_c) const { return r == p_c.r && g == p_c.g && b == p_c.b && a == p_c.a; }
	constexpr bool operator!=(const Color &p_c) const { return !(*this == p_c); }
	// Ordered by r, then g, b, a.
	constexpr bool operator<(const Color &p_c) const {
		if (r != p_c.r) {
			return r < p_c.r;
		}
		if (g != p_c.g) {
			return g < p_c.g;
		}
		if (b != p_c.b) {
			return b < p_c.b;
		}
		return a < p_c.a;
	}

	// "(r, g, b, a)", each by String::num with 4 decimals.
	operator String() const;
};

constexpr Color operator*(float p_scalar, const Color &p_color) {
	return p_color * p_scalar;
}

// Value 0..15 of the hexadecimal digit at p_index of p_text, -1 for any other
// character. p_index may equal the length (the terminating 0, giving -1).
int parse_hex_digit_at(const String &p_text, int p_index);
// The two digits at p_index read as one byte, -1 when either is not hexadecimal.
int parse_hex_pair(const String &p_text, int p_index);
// A component as two lower-case hexadecimal digits: times 255, rounded half
// away from zero, clamped to 0..255 (NaN gives "00").
String component_to_hex(float p_component);
