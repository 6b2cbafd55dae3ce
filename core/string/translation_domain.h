#pragma once

#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/translation.h"
#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/variant/typed_array.h"

// A set of translations with its own switch, an optional locale override and
// pseudolocalization settings. Messages are translated by the translation whose
// locale fits the requested one best. Pseudolocalization rewrites text so that
// it stays readable but looks foreign, optionally longer and marked
// right-to-left, so that untranslated strings and layouts that cannot grow
// stand out.
class TranslationDomain : public RefCounted {
	OVCLASS(TranslationDomain, RefCounted);

public:
	struct TranslationHasher {
		static uint32_t hash(const Ref<Translation> &p_translation) { return hash_one_uint64(uint64_t(uintptr_t(p_translation.ptr()))); }
	};
	using TranslationSet = HashSet<Ref<Translation>, TranslationHasher>;

private:
	bool enabled = true;
	String locale_override;
	TranslationSet translations;

	// The best answer among the translations for one locale.
	StringName _get_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_context) const;
	StringName _get_plural_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const;
	bool _matches(const Ref<Translation> &p_translation, const String &p_locale, bool p_exact) const;

	struct PseudolocalizationConfig {
		bool enabled = false;
		bool accents_enabled = true;
		bool double_vowels_enabled = false;
		bool fake_bidi_enabled = false;
		bool override_enabled = false;
		bool skip_placeholders_enabled = true;
		float expansion_ratio = 0.0f;
		String prefix = "[";
		String suffix = "]";
	};

	PseudolocalizationConfig pseudolocalization;

	// A printf placeholder ("%s", "%d", ...) starts at p_index and is to be kept.
	bool _is_placeholder(const String &p_message, int p_index) const;

	String _get_override_string(const String &p_message) const;
	String _double_vowels(const String &p_message) const;
	String _replace_with_accented_string(const String &p_message) const;
	String _wrap_with_fakebidi_characters(const String &p_message) const;
	String _add_padding(const String &p_message, int p_length) const;

protected:
	static void _bind_methods();

public:
	Ref<Translation> get_translation_object(const String &p_locale) const;
	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	void clear();
	const TranslationSet &get_translations() const { return translations; }
	// Arrays typed to Translation.
	Array get_translations_array() const;
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	bool has_translation(const Ref<Translation> &p_translation) const { return translations.has(p_translation); }
	Array find_translations(const String &p_locale, bool p_exact) const;
	// The distinct locales of the translations, in set order.
	Vector<String> get_loaded_locales() const;

	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;

	String get_locale_override() const { return locale_override; }
	void set_locale_override(const String &p_locale);
	bool is_enabled() const { return enabled; }
	void set_enabled(bool p_enabled) { enabled = p_enabled; }

	bool is_pseudolocalization_enabled() const { return pseudolocalization.enabled; }
	void set_pseudolocalization_enabled(bool p_enabled) { pseudolocalization.enabled = p_enabled; }
	bool is_pseudolocalization_accents_enabled() const { return pseudolocalization.accents_enabled; }
	void set_pseudolocalization_accents_enabled(bool p_enabled) { pseudolocalization.accents_enabled = p_enabled; }
	bool is_pseudolocalization_double_vowels_enabled() const { return pseudolocalization.double_vowels_enabled; }
	void set_pseudolocalization_double_vowels_enabled(bool p_enabled) { pseudolocalization.double_vowels_enabled = p_enabled; }
	bool is_pseudolocalization_fake_bidi_enabled() const { return pseudolocalization.fake_bidi_enabled; }
	void set_pseudolocalization_fake_bidi_enabled(bool p_enabled) { pseudolocalization.fake_bidi_enabled = p_enabled; }
	bool is_pseudolocalization_override_enabled() const { return pseudolocalization.override_enabled; }
	void set_pseudolocalization_override_enabled(bool p_enabled) { pseudolocalization.override_enabled = p_enabled; }
	bool is_pseudolocalization_skip_placeholders_enabled() const { return pseudolocalization.skip_placeholders_enabled; }
	void set_pseudolocalization_skip_placeholders_enabled(bool p_enabled) { pseudolocalization.skip_placeholders_enabled = p_enabled; }
	float get_pseudolocalization_expansion_ratio() const { return pseudolocalization.expansion_ratio; }
	void set_pseudolocalization_expansion_ratio(float p_ratio) { pseudolocalization.expansion_ratio = p_ratio; }
	String get_pseudolocalization_prefix() const { return pseudolocalization.prefix; }
	void set_pseudolocalization_prefix(const String &p_prefix) { pseudolocalization.prefix = p_prefix; }
	String get_pseudolocalization_suffix() const { return pseudolocalization.suffix; }
	void set_pseudolocalization_suffix(const String &p_suffix) { pseudolocalization.suffix = p_suffix; }

	// Applies the transform whether or not pseudolocalization is enabled; the
	// empty message stays empty.
	StringName pseudolocalize(const StringName &p_message) const;

	TranslationDomain() {}
};
