#include "core/math/color.h"

#include "core/error/error_macros.h"
#include "core/math/ok_color.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

#include "core/math/color_names.inc"

namespace {

constexpr int NAMED_COLOR_COUNT = sizeof(named_colors) / sizeof(named_colors[0]);

// One packed component: scaled, rounded half away from zero, and only the
// low bits kept by the caller, so out-of-range values wrap. NaN, infinities
// and magnitudes beyond 64 bits, where a cast would be undefined, pack as 0.
uint64_t pack_component(float p_component, float p_scale) {
	float v = Math::round(p_component * p_scale);
	if (!(v > -9.2e18f && v < 9.2e18f)) {
		return 0;
	}
	return (uint64_t)(int64_t)v;
}

void append_hex_byte(String &r_text, float p_component) {
	r_text += component_to_hex(p_component);
}

float okhsl_component(float p_value) {
	if (Math::is_nan(p_value)) {
		return 0.0f;
	}
	return CLAMP(p_value, 0.0f, 1.0f);
}

} // namespace

// A bad second digit must not yield first * 16 - 1.
int parse_hex_pair(const String &p_text, int p_index) {
	const int high = parse_hex_digit_at(p_text, p_index);
	const int low = parse_hex_digit_at(p_text, p_index + 1);
	if (high < 0 || low < 0) {
		return -1;
	}
	return high * 16 + low;
}

String component_to_hex(float p_component) {
	static const char hex_digits[] = "0123456789abcdef";
	int v = 0;
	if (!Math::is_nan(p_component)) {
		v = (int)CLAMP(Math::round(p_component * 255.0f), 0.0f, 255.0f);
	}
	const char32_t digits[3] = { (char32_t)hex_digits[v >> 4], (char32_t)hex_digits[v & 0xF], 0 };
	return String(digits);
}

int parse_hex_digit_at(const String &p_text, int p_index) {
	// The index equal to the length reads the terminating 0 (an empty text has
	// no buffer to read it from); any other index outside the text is fatal.
	const char32_t c = (p_index == 0 && p_text.is_empty()) ? U'\0' : p_text.get(p_index);
	if (c >= '0' && c <= '9') {
		return c - '0';
	}
	if (c >= 'a' && c <= 'f') {
		return c - 'a' + 10;
	}
	if (c >= 'A' && c <= 'F') {
		return c - 'A' + 10;
	}
	return -1;
}

uint32_t Color::to_rgba32() const {
	uint32_t c = pack_component(r, 255.0f) & 0xFF;
	c <<= 8;
	c |= pack_component(g, 255.0f) & 0xFF;
	c <<= 8;
	c |= pack_component(b, 255.0f) & 0xFF;
	c <<= 8;
	c |= pack_component(a, 255.0f) & 0xFF;
	return c;
}

uint32_t Color::to_argb32() const {
	uint32_t c = pack_component(a, 255.0f) & 0xFF;
	c <<= 8;
	c |= pack_component(r, 255.0f) & 0xFF;
	c <<= 8;
	c |= pack_component(g, 255.0f) & 0xFF;
	c <<= 8;
	c |= pack_component(b, 255.0f) & 0xFF;
	return c;
}

uint32_t Color::to_abgr32() const {
	uint32_t c = pack_component(a, 255.0f) & 0xFF;
	c <<= 8;
	c |= pack_component(b, 255.0f) & 0xFF;
	c <<= 8;
	c |= pack_component(g, 255.0f) & 0xFF;
	c <<= 8;
	c |= pack_component(r, 255.0f) & 0xFF;
	return c;
}

uint64_t Color::to_rgba64() const {
	uint64_t c = pack_component(r, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= pack_component(g, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= pack_component(b, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= pack_component(a, 65535.0f) & 0xFFFF;
	return c;
}

uint64_t Color::to_argb64() const {
	uint64_t c = pack_component(a, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= pack_component(r, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= pack_component(g, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= pack_component(b, 65535.0f) & 0xFFFF;
	return c;
}

uint64_t Color::to_abgr64() const {
	uint64_t c = pack_component(a, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= pack_component(b, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= pack_component(g, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= pack_component(r, 65535.0f) & 0xFFFF;
	return c;
}

String Color::to_html(bool p_alpha) const {
	String txt;
	append_hex_byte(txt, r);
	append_hex_byte(txt, g);
	append_hex_byte(txt, b);
	if (p_alpha) {
		append_hex_byte(txt, a);
	}
	return txt;
}

float Color::get_h() const {
	float min = MIN(r, g);
	min = MIN(min, b);
	float max = MAX(r, g);
	max = MAX(max, b);

	float delta = max - min;
	if (delta == 0.0f) {
		return 0.0f;
	}

	float h;
	if (r == max) {
		h = (g - b) / delta; // Between yellow and magenta.
	} else if (g == max) {
		h = 2 + (b - r) / delta; // Between cyan and yellow.
	} else {
		h = 4 + (r - g) / delta; // Between magenta and cyan.
	}

	h /= 6.0f;
	if (h < 0.0f) {
		h += 1.0f;
	}
	return h;
}

float Color::get_s() const {
	float min = MIN(r, g);
	min = MIN(min, b);
	float max = MAX(r, g);
	max = MAX(max, b);
	float delta = max - min;
	return (max != 0.0f) ? (delta / max) : 0.0f;
}

float Color::get_v() const {
	float max = MAX(r, g);
	max = MAX(max, b);
	return max;
}

void Color::set_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	int i;
	float f, p, q, t;
	a = p_alpha;

	if (p_s == 0.0f) {
		r = g = b = p_v;
		return;
	}

	p_h *= 6.0f;
	p_h = Math::fmod(p_h, 6.0f);
	i = Math::truncate_to_int32(Math::floor(p_h));

	f = p_h - i;
	p = p_v * (1.0f - p_s);
	q = p_v * (1.0f - p_s * f);
	t = p_v * (1.0f - p_s * (1.0f - f));

	switch (i) {
		case 0: // Red is the dominant colour.
			r = p_v;
			g = t;
			b = p;
			break;
		case 1: // Green is the dominant colour.
			r = q;
			g = p_v;
			b = p;
			break;
		case 2:
			r = p;
			g = p_v;
			b = t;
			break;
		case 3: // Blue is the dominant colour.
			r = p;
			g = q;
			b = p_v;
			break;
		case 4:
			r = t;
			g = p;
			b = p_v;
			break;
		default: // Red is the dominant colour; also every negative hue.
			r = p_v;
			g = p;
			b = q;
			break;
	}
}

Color Color::from_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

float Color::get_ok_hsl_h() const {
	return okhsl_component(srgb_to_okhsl({ r, g, b }).h);
}

float Color::get_ok_hsl_s() const {
	return okhsl_component(srgb_to_okhsl({ r, g, b }).s);
}

float Color::get_ok_hsl_l() const {
	return okhsl_component(srgb_to_okhsl({ r, g, b }).l);
}

void Color::set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	OkRGB rgb = okhsl_to_srgb({ p_h, p_s, p_l });
	r = rgb.r;
	g = rgb.g;
	b = rgb.b;
	a = p_alpha;
	*this = clamp();
}

Color Color::from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	Color c;
	c.set_ok_hsl(p_h, p_s, p_l, p_alpha);
	return c;
}

Color Color::from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	const OkRGB rgb = okhsv_to_srgb({ p_h, p_s, p_v });
	return Color(rgb.r, rgb.g, rgb.b, p_alpha).clamp();
}

Color Color::from_rgbe9995(uint32_t p_rgbe) {
	const float r = float(p_rgbe & 0x1ff);
	const float g = float((p_rgbe >> 9) & 0x1ff);
	const float b = float((p_rgbe >> 18) & 0x1ff);
	const float e = float(p_rgbe >> 27);
	const float m = Math::pow(2.0f, e - 15.0f - 9.0f);
	return Color(r * m, g * m, b * m, 1.0f);
}

Color Color::srgb_to_linear() const {
	return Color(
		r < 0.04045f ? r * (1.0f / 12.92f) : Math::pow((r + 0.055f) * (1.0f / (1.0f + 0.055f)), 2.4f),
		g < 0.04045f ? g * (1.0f / 12.92f) : Math::pow((g + 0.055f) * (1.0f / (1.0f + 0.055f)), 2.4f),
		b < 0.04045f ? b * (1.0f / 12.92f) : Math::pow((b + 0.055f) * (1.0f / (1.0f + 0.055f)), 2.4f),
		a);
}

Color Color::linear_to_srgb() const {
	return Color(
		r < 0.0031308f ? 12.92f * r : (1.0f + 0.055f) * Math::pow(r, 1.0f / 2.4f) - 0.055f,
		g < 0.0031308f ? 12.92f * g : (1.0f + 0.055f) * Math::pow(g, 1.0f / 2.4f) - 0.055f,
		b < 0.0031308f ? 12.92f * b : (1.0f + 0.055f) * Math::pow(b, 1.0f / 2.4f) - 0.055f,
		a);
}

Color Color::html(const String &p_rgba) {
	if (p_rgba.length() == 0) {
		return Color();
	}

	const int from = p_rgba[0] == '#' ? 1 : 0;
	const int digits = p_rgba.length() - from;

	bool alpha = false;
	bool two_digits = false;
	switch (digits) {
		case 3:
			break;
		case 4:
			alpha = true;
			break;
		case 6:
			two_digits = true;
			break;
		case 8:
			alpha = true;
			two_digits = true;
			break;
		default:
			ERR_FAIL_V_MSG(Color(), "Invalid color code: " + p_rgba + ".");
	}

	float r, g, b, a = 1.0f;
	if (two_digits) {
		r = parse_hex_pair(p_rgba, from + 0) / 255.0f;
		g = parse_hex_pair(p_rgba, from + 2) / 255.0f;
		b = parse_hex_pair(p_rgba, from + 4) / 255.0f;
		if (alpha) {
			a = parse_hex_pair(p_rgba, from + 6) / 255.0f;
		}
	} else {
		r = parse_hex_digit_at(p_rgba, from + 0) / 15.0f;
		g = parse_hex_digit_at(p_rgba, from + 1) / 15.0f;
		b = parse_hex_digit_at(p_rgba, from + 2) / 15.0f;
		if (alpha) {
			a = parse_hex_digit_at(p_rgba, from + 3) / 15.0f;
		}
	}
	ERR_FAIL_COND_V_MSG(r < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(g < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(b < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(a < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");

	return Color(r, g, b, a);
}

bool Color::html_is_valid(const String &p_color) {
	const int len = p_color.length();
	if (len == 0) {
		return false;
	}
	const int from = p_color[0] == '#' ? 1 : 0;
	const int digits = len - from;
	if (digits != 3 && digits != 4 && digits != 6 && digits != 8) {
		return false;
	}
	for (int i = from; i < len; i++) {
		if (parse_hex_digit_at(p_color, i) < 0) {
			return false;
		}
	}
	return true;
}

int Color::find_named_color(const String &p_name) {
	// Words may be joined by any separator and in any case: "light blue",
	// "LightBlue" and "LIGHT_BLUE" name the same row.
	const String name = p_name.remove_chars(" -_'.").to_upper();

	static const HashMap<String, int> names_map = [] {
		HashMap<String, int> map;
		for (int i = 0; i < NAMED_COLOR_COUNT; i++) {
			map[String(named_colors[i].name).remove_char('_')] = i;
		}
		return map;
	}();

	const int *idx = names_map.getptr(name);
	return idx ? *idx : -1;
}

int Color::get_named_color_count() {
	return NAMED_COLOR_COUNT;
}

String Color::get_named_color_name(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), String());
	return named_colors[p_idx].name;
}

Color Color::get_named_color(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), Color());
	return named_colors[p_idx].color;
}

Color Color::named(const String &p_name) {
	int idx = find_named_color(p_name);
	if (idx == -1) {
		ERR_FAIL_V_MSG(Color(), "Invalid color name: " + p_name + ".");
	}
	return named_colors[idx].color;
}

Color Color::named(const String &p_name, const Color &p_default) {
	int idx = find_named_color(p_name);
	if (idx == -1) {
		return p_default;
	}
	return named_colors[idx].color;
}

Color Color::from_string(const String &p_string, const Color &p_default) {
	if (html_is_valid(p_string)) {
		return html(p_string);
	}
	return named(p_string, p_default);
}

Color Color::hex(uint32_t p_hex) {
	float a = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	float b = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	float g = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	float r = (p_hex & 0xFF) / 255.0f;
	return Color(r, g, b, a);
}

Color Color::hex64(uint64_t p_hex) {
	float a = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	float b = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	float g = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	float r = (p_hex & 0xFFFF) / 65535.0f;
	return Color(r, g, b, a);
}

Color Color::from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8) {
	return Color(p_r8 / 255.0f, p_g8 / 255.0f, p_b8 / 255.0f, p_a8 / 255.0f);
}

Color::operator String() const {
	return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " + String::num(a, 4) + ")";
}
