#include "core/string/translation_domain.h"

#include "core/math/math_funcs.h"

namespace {

// The accented stand-in of an ASCII letter: one code point, or a letter and a
// combining mark. Some are not accented forms of their letter but look alike.
const char32_t *accented_letter(char32_t p_char) {
	static const char32_t *const upper[26] = {
		U"\u00C5", U"\u00DF", U"\u00C7", U"\u00D0", U"\u00C9", U"F\u0301", U"\u011C", U"\u0124", U"\u0128",
		U"\u0134", U"\u0138", U"\u0141", U"\u1E3E", U"\u0439", U"\u00D6", U"\u1E54", U"Q\u0301", U"\u0158",
		U"\u015C", U"\u0166", U"\u0168", U"\u1E7C", U"\u0174", U"X\u0301", U"\u0178", U"\u017D"
	};
	static const char32_t *const lower[26] = {
		U"\u00E1", U"\u1E05", U"\u0107", U"d\u0301", U"\u00E9", U"f\u0301", U"\u01F5", U"h\u0300", U"\u00ED",
		U"\u01F0", U"\u1E31", U"\u0142", U"m\u0300", U"\u1F75", U"\u00F4", U"\u1E55", U"q\u0301", U"\u0155",
		U"\u0161", U"\u0167", U"\u00FC", U"\u1E7D", U"\u0175", U"x\u0301", U"\u00FD", U"\u017A"
	};
	if (p_char >= 'A' && p_char <= 'Z') {
		return upper[p_char - 'A'];
	}
	if (p_char >= 'a' && p_char <= 'z') {
		return lower[p_char - 'a'];
	}
	return nullptr;
}

bool is_vowel(char32_t p_char) {
	switch (p_char) {
		case 'a':
		case 'e':
		case 'i':
		case 'o':
		case 'u':
		case 'A':
		case 'E':
		case 'I':
		case 'O':
		case 'U':
			return true;
		default:
			return false;
	}
}

} // namespace

bool TranslationDomain::_is_placeholder(const String &p_message, int p_index) const {
	if (!pseudolocalization.skip_placeholders_enabled) {
		return false;
	}
	if (p_index > p_message.length() - 2 || p_message[p_index] != '%') {
		return false;
	}
	switch (p_message[p_index + 1]) {
		case 's':
		case 'c':
		case 'd':
		case 'o':
		case 'x':
		case 'X':
		case 'f':
			return true;
		default:
			return false;
	}
}

String TranslationDomain::_get_override_string(const String &p_message) const {
	String res;
	for (int i = 0; i < p_message.length(); i++) {
		if (_is_placeholder(p_message, i)) {
			res += p_message[i];
			res += p_message[i + 1];
			i++;
			continue;
		}
		res += '*';
	}
	return res;
}

String TranslationDomain::_double_vowels(const String &p_message) const {
	String res;
	for (int i = 0; i < p_message.length(); i++) {
		if (_is_placeholder(p_message, i)) {
			res += p_message[i];
			res += p_message[i + 1];
			i++;
			continue;
		}
		res += p_message[i];
		if (is_vowel(p_message[i])) {
			res += p_message[i];
		}
	}
	return res;
}

String TranslationDomain::_replace_with_accented_string(const String &p_message) const {
	String res;
	for (int i = 0; i < p_message.length(); i++) {
		if (_is_placeholder(p_message, i)) {
			res += p_message[i];
			res += p_message[i + 1];
			i++;
			continue;
		}
		const char32_t *accented = accented_letter(p_message[i]);
		if (accented) {
			res += accented;
		} else {
			res += p_message[i];
		}
	}
	return res;
}

String TranslationDomain::_wrap_with_fakebidi_characters(const String &p_message) const {
	// Right-to-left override, and its end around every line and placeholder, so
	// that the text reads backwards while line breaks and placeholders keep
	// their order.
	const char32_t rlo = 0x202E;
	const char32_t pdf = 0x202C;

	String res;
	res += rlo;
	for (int i = 0; i < p_message.length(); i++) {
		if (p_message[i] == '\n') {
			res += pdf;
			res += p_message[i];
			res += rlo;
		} else if (_is_placeholder(p_message, i)) {
			res += pdf;
			res += p_message[i];
			res += p_message[i + 1];
			res += rlo;
			i++;
		} else {
			res += p_message[i];
		}
	}
	res += pdf;
	return res;
}

String TranslationDomain::_add_padding(const String &p_message, int p_length) const {
	const int n = Math::truncate_to_int32(double((float(p_length) * pseudolocalization.expansion_ratio) / 2.0f));
	const String underscores = String("_").repeat(n);
	return pseudolocalization.prefix + underscores + p_message + underscores + pseudolocalization.suffix;
}

StringName TranslationDomain::pseudolocalize(const StringName &p_message) const {
	if (p_message == StringName()) {
		return p_message;
	}

	String message = p_message;
	const int length = message.length();
	if (pseudolocalization.override_enabled) {
		message = _get_override_string(message);
	}
	if (pseudolocalization.double_vowels_enabled) {
		message = _double_vowels(message);
	}
	if (pseudolocalization.accents_enabled) {
		message = _replace_with_accented_string(message);
	}
	if (pseudolocalization.fake_bidi_enabled) {
		message = _wrap_with_fakebidi_characters(message);
	}
	return StringName(_add_padding(message, length));
}
