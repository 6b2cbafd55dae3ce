#include "core/string/translation_domain.h"

#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/string/translation_server.h"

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

namespace {

int locale_score(const String &p_requested, const String &p_locale) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		return p_requested == p_locale ? 10 : 0;
	}
	return server->compare_locales(p_requested, p_locale);
}

} // namespace

Ref<Translation> TranslationDomain::get_translation_object(const String &p_locale) const {
	Ref<Translation> result;
	int best_score = 0;
	for (const Ref<Translation> &translation : translations) {
		const int score = locale_score(p_locale, translation->get_locale());
		if (score > 0 && score >= best_score) {
			result = translation;
			if (score == 10) {
				break;
			}
			best_score = score;
		}
	}
	return result;
}

// The answer of the best-fitting translation that answers at all: among equal
// scores below an exact match the later translation wins; the first exact
// match that answers ends the search.
template <typename Lookup>
static StringName best_answer(const TranslationDomain::TranslationSet &p_translations, const String &p_locale, Lookup p_lookup) {
	StringName result;
	int best_score = 0;
	for (const Ref<Translation> &translation : p_translations) {
		const int score = locale_score(p_locale, translation->get_locale());
		if (score <= 0 || score < best_score) {
			continue;
		}
		const StringName answer = p_lookup(translation);
		if (answer == StringName()) {
			continue;
		}
		result = answer;
		if (score == 10) {
			break;
		}
		best_score = score;
	}
	return result;
}

StringName TranslationDomain::_get_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_context) const {
	return best_answer(translations, p_locale, [&](const Ref<Translation> &p_translation) {
		return p_translation->get_message(p_message, p_context);
	});
}

StringName TranslationDomain::_get_plural_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return best_answer(translations, p_locale, [&](const Ref<Translation> &p_translation) {
		return p_translation->get_plural_message(p_message, p_message_plural, p_n, p_context);
	});
}

void TranslationDomain::add_translation(const Ref<Translation> &p_translation) {
	ERR_FAIL_COND_MSG(p_translation.is_null(), "Invalid translation provided.");
	translations.insert(p_translation);
}

void TranslationDomain::remove_translation(const Ref<Translation> &p_translation) {
	translations.erase(p_translation);
}

void TranslationDomain::clear() {
	translations.clear();
}

Array TranslationDomain::get_translations_array() const {
	TypedArray<Translation> out;
	for (const Ref<Translation> &translation : translations) {
		out.push_back(translation);
	}
	return out;
}

bool TranslationDomain::_matches(const Ref<Translation> &p_translation, const String &p_locale, bool p_exact) const {
	if (p_exact) {
		return p_translation->get_locale() == p_locale;
	}
	return locale_score(p_locale, p_translation->get_locale()) > 0;
}

bool TranslationDomain::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	for (const Ref<Translation> &translation : translations) {
		if (_matches(translation, p_locale, p_exact)) {
			return true;
		}
	}
	return false;
}

Array TranslationDomain::find_translations(const String &p_locale, bool p_exact) const {
	TypedArray<Translation> out;
	for (const Ref<Translation> &translation : translations) {
		if (_matches(translation, p_locale, p_exact)) {
			out.push_back(translation);
		}
	}
	return out;
}

Vector<String> TranslationDomain::get_loaded_locales() const {
	Vector<String> locales;
	for (const Ref<Translation> &translation : translations) {
		const String locale = translation->get_locale();
		if (!locales.has(locale)) {
			locales.push_back(locale);
		}
	}
	return locales;
}

void TranslationDomain::set_locale_override(const String &p_locale) {
	if (p_locale.is_empty()) {
		locale_override = p_locale;
		return;
	}
	TranslationServer *server = TranslationServer::get_singleton();
	locale_override = server != nullptr ? server->standardize_locale(p_locale, false) : p_locale;
}

StringName TranslationDomain::translate(const StringName &p_message, const StringName &p_context) const {
	if (!enabled) {
		return p_message;
	}
	TranslationServer *server = TranslationServer::get_singleton();
	const String locale = !locale_override.is_empty() ? locale_override : (server != nullptr ? server->get_locale() : String("en"));
	StringName result = _get_message_from_translations(locale, p_message, p_context);
	if (result == StringName() && server != nullptr) {
		const String fallback = server->get_fallback_locale();
		if (fallback.length() >= 2) {
			result = _get_message_from_translations(fallback, p_message, p_context);
		}
	}
	const StringName answer = result == StringName() ? p_message : result;
	return pseudolocalization.enabled ? pseudolocalize(answer) : answer;
}

StringName TranslationDomain::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	const StringName untranslated = p_n == 1 ? p_message : p_message_plural;
	if (!enabled) {
		return untranslated;
	}
	TranslationServer *server = TranslationServer::get_singleton();
	const String locale = !locale_override.is_empty() ? locale_override : (server != nullptr ? server->get_locale() : String("en"));
	StringName result = _get_plural_message_from_translations(locale, p_message, p_message_plural, p_n, p_context);
	if (result == StringName() && server != nullptr) {
		const String fallback = server->get_fallback_locale();
		if (fallback.length() >= 2) {
			result = _get_plural_message_from_translations(fallback, p_message, p_message_plural, p_n, p_context);
		}
	}
	return result == StringName() ? untranslated : result;
}

void TranslationDomain::_bind_methods() {
	ClassDB::bind_method("get_translation_object", &TranslationDomain::get_translation_object);
	ClassDB::bind_method("add_translation", &TranslationDomain::add_translation);
	ClassDB::bind_method("remove_translation", &TranslationDomain::remove_translation);
	ClassDB::bind_method("clear", &TranslationDomain::clear);
	ClassDB::bind_method("get_translations", &TranslationDomain::get_translations_array);
	ClassDB::bind_method("has_translation_for_locale", &TranslationDomain::has_translation_for_locale);
	ClassDB::bind_method("has_translation", &TranslationDomain::has_translation);
	ClassDB::bind_method("find_translations", &TranslationDomain::find_translations);
	ClassDB::bind_method("translate", &TranslationDomain::translate, StringName());
	ClassDB::bind_method("translate_plural", &TranslationDomain::translate_plural, StringName());
	ClassDB::bind_method("get_locale_override", &TranslationDomain::get_locale_override);
	ClassDB::bind_method("set_locale_override", &TranslationDomain::set_locale_override);
	ClassDB::bind_method("is_enabled", &TranslationDomain::is_enabled);
	ClassDB::bind_method("set_enabled", &TranslationDomain::set_enabled);
	ClassDB::bind_method("is_pseudolocalization_enabled", &TranslationDomain::is_pseudolocalization_enabled);
	ClassDB::bind_method("set_pseudolocalization_enabled", &TranslationDomain::set_pseudolocalization_enabled);
	ClassDB::bind_method("is_pseudolocalization_accents_enabled", &TranslationDomain::is_pseudolocalization_accents_enabled);
	ClassDB::bind_method("set_pseudolocalization_accents_enabled", &TranslationDomain::set_pseudolocalization_accents_enabled);
	ClassDB::bind_method("is_pseudolocalization_double_vowels_enabled", &TranslationDomain::is_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method("set_pseudolocalization_double_vowels_enabled", &TranslationDomain::set_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method("is_pseudolocalization_fake_bidi_enabled", &TranslationDomain::is_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method("set_pseudolocalization_fake_bidi_enabled", &TranslationDomain::set_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method("is_pseudolocalization_override_enabled", &TranslationDomain::is_pseudolocalization_override_enabled);
	ClassDB::bind_method("set_pseudolocalization_override_enabled", &TranslationDomain::set_pseudolocalization_override_enabled);
	ClassDB::bind_method("is_pseudolocalization_skip_placeholders_enabled", &TranslationDomain::is_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method("set_pseudolocalization_skip_placeholders_enabled", &TranslationDomain::set_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method("get_pseudolocalization_expansion_ratio", &TranslationDomain::get_pseudolocalization_expansion_ratio);
	ClassDB::bind_method("set_pseudolocalization_expansion_ratio", &TranslationDomain::set_pseudolocalization_expansion_ratio);
	ClassDB::bind_method("get_pseudolocalization_prefix", &TranslationDomain::get_pseudolocalization_prefix);
	ClassDB::bind_method("set_pseudolocalization_prefix", &TranslationDomain::set_pseudolocalization_prefix);
	ClassDB::bind_method("get_pseudolocalization_suffix", &TranslationDomain::get_pseudolocalization_suffix);
	ClassDB::bind_method("set_pseudolocalization_suffix", &TranslationDomain::set_pseudolocalization_suffix);
	ClassDB::bind_method("pseudolocalize", &TranslationDomain::pseudolocalize);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "enabled"), "set_enabled", "is_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_accents_enabled"), "set_pseudolocalization_accents_enabled", "is_pseudolocalization_accents_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_double_vowels_enabled"), "set_pseudolocalization_double_vowels_enabled", "is_pseudolocalization_double_vowels_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_fake_bidi_enabled"), "set_pseudolocalization_fake_bidi_enabled", "is_pseudolocalization_fake_bidi_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_override_enabled"), "set_pseudolocalization_override_enabled", "is_pseudolocalization_override_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_skip_placeholders_enabled"), "set_pseudolocalization_skip_placeholders_enabled", "is_pseudolocalization_skip_placeholders_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pseudolocalization_expansion_ratio"), "set_pseudolocalization_expansion_ratio", "get_pseudolocalization_expansion_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "pseudolocalization_prefix"), "set_pseudolocalization_prefix", "get_pseudolocalization_prefix");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "pseudolocalization_suffix"), "set_pseudolocalization_suffix", "get_pseudolocalization_suffix");
}
