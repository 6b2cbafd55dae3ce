#pragma once

#include <cstdint>

// Character classes used by String. Digits, letters and hex digits are the
// ASCII ones only; the Unicode classes are binary searches over the constant
// tables of char_tables.cpp.

struct CharPair {
	char32_t from;
	char32_t to;
};

// An inclusive range of code points.
struct CharRange {
	char32_t first;
	char32_t last;
};

namespace char_tables {
extern const CharPair upper_case_pairs[1505];
extern const CharPair lower_case_pairs[1488];
extern const CharRange upper_case_ranges[660];
extern const CharRange lower_case_ranges[677];
extern const CharRange xid_start_ranges[692];
extern const CharRange xid_continue_ranges[806];
} // namespace char_tables

constexpr bool is_digit(char32_t c) {
	return c >= '0' && c <= '9';
}

constexpr bool is_hex_digit(char32_t c) {
	return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr bool is_binary_digit(char32_t c) {
	return c == '0' || c == '1';
}

constexpr bool is_ascii_upper_case(char32_t c) {
	return c >= 'A' && c <= 'Z';
}

constexpr bool is_ascii_lower_case(char32_t c) {
	return c >= 'a' && c <= 'z';
}

constexpr bool is_ascii_alphabet_char(char32_t c) {
	return is_ascii_upper_case(c) || is_ascii_lower_case(c);
}

constexpr bool is_ascii_alphanumeric_char(char32_t c) {
	return is_ascii_alphabet_char(c) || is_digit(c);
}

constexpr bool is_ascii_identifier_char(char32_t c) {
	return is_ascii_alphanumeric_char(c) || c == '_';
}

// The Unicode White_Space characters; String's own edge trimming uses the
// wider "code points 0 to 32" rule instead.
constexpr bool is_unicode_whitespace(char32_t c) {
	return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
		(c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
		c == 0x3000;
}

// Value of a hexadecimal digit, -1 for any other character.
constexpr int hex_digit_value(char32_t c) {
	if (is_digit(c)) {
		return int(c - '0');
	}
	if (c >= 'a' && c <= 'f') {
		return int(c - 'a') + 10;
	}
	if (c >= 'A' && c <= 'F') {
		return int(c - 'A') + 10;
	}
	return -1;
}

bool is_unicode_upper_case(char32_t c);
bool is_unicode_lower_case(char32_t c);
bool is_unicode_identifier_start(char32_t c);
bool is_unicode_identifier_continue(char32_t c);

// Simple one-to-one case mappings; a code point without one maps to itself.
char32_t unicode_to_upper(char32_t c);
char32_t unicode_to_lower(char32_t c);
