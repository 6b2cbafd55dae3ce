#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class TranslationDomain;
class Translation;

// The process-wide translation service: the current and fallback locale, the
// locale model (parsing, standardizing, comparing and naming locale codes), the
// reference tables of language, script and country names and plural rules, and
// number text in locales with their own digits. While no translation is loaded,
// every message translates to itself. The one instance registers itself as the
// singleton for its lifetime; callers test for it first.
class TranslationServer : public Object {
	OVCLASS(TranslationServer, Object);

public:
	// One row of the locale-script table: a language written in a script, in
	// the listed countries, with the country assumed when none is given.
	struct LocaleScriptInfo {
		String name;
		String script;
		String default_country;
		HashSet<String> supported_countries;
	};

	// A locale code parsed into its parts; an empty String is an absent part.
	// Parsing never fails: unknown scripts and variants are dropped, languages
	// and countries pass through (renamed when obsolete).
	struct Locale {
		String language;
		String script;
		String country;
		String variant;

		bool operator==(const Locale &p_locale) const {
			return language == p_locale.language && script == p_locale.script && country == p_locale.country && variant == p_locale.variant;
		}

		// The canonical code: language[_Script][_COUNTRY][_variant].
		operator String() const;

		// With p_add_defaults, a missing script and country are filled from the
		// locale-script table where the language has a usual one.
		Locale(const String &p_locale, bool p_add_defaults);
	};

private:
	static TranslationServer *singleton;

	String locale = "en";
	String fallback;
	Ref<TranslationDomain> main_domain;
	HashMap<StringName, Ref<TranslationDomain>> custom_domains;

	// What every change of the effective language is followed by.
	void _locale_changed();

	// Scores of compared pairs, keyed "a|b" as passed; it only grows.
	HashMap<String, int> locale_compare_cache;

	// The locale tables: built when the server is constructed, read-only after.
	static Vector<LocaleScriptInfo> locale_script_info;
	static HashMap<String, String> language_map;
	static HashMap<String, String> script_map;
	static HashMap<String, String> locale_rename_map;
	static HashMap<String, String> country_name_map;
	static HashMap<String, String> country_rename_map;
	static HashMap<String, String> variant_map;
	static HashMap<String, HashSet<String>> language_script_map;
	static HashMap<String, String> plural_rules_map;
	static HashMap<String, int> num_system_map;

	static void init_locale_info();

protected:
	static void _bind_methods();

public:
	static TranslationServer *get_singleton() { return singleton; }

	/* Locale state. */

	String get_locale() const { return locale; }
	String get_fallback_locale() const { return fallback; }
	// Standardizes and stores the locale; the running main loop hears of a change.
	void set_locale(const String &p_locale);
	// The loaded translation locale that fits the current locale best.
	String get_tool_locale();

	/* Translations, through the main domain unless a domain is named. */

	// The translated message, or the message itself when no translation applies.
	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	Ref<Translation> get_translation_object(const String &p_locale);
	Array get_translations() const;
	Array find_translations(const String &p_locale, bool p_exact) const;
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	bool has_translation(const Ref<Translation> &p_translation) const;
	void clear();
	PackedStringArray get_loaded_locales() const;

	// The empty name is the main domain.
	Ref<TranslationDomain> get_or_add_domain(const StringName &p_domain);
	bool has_domain(const StringName &p_domain) const;
	void remove_domain(const StringName &p_domain);

	/* Start-up. */

	// Locale, fallback and pseudolocalization from the project settings.
	void load_locale_settings();
	// Replaces the domain's translations by those the project lists.
	void load_project_translations(const Ref<TranslationDomain> &p_domain);

	/* Locales. */

	String standardize_locale(const String &p_locale, bool p_add_defaults = false) const;
	// How well two locales fit: 0 for different languages, 10 for the same
	// locale, between for the same language with parts that differ or are missing.
	int compare_locales(const String &p_locale_a, const String &p_locale_b);
	// A display name such as "Serbian (Latin), Serbia".
	String get_locale_name(const String &p_locale) const;
	// The gettext plural-forms rule of a locale, or an empty String.
	String get_plural_rules(const String &p_locale) const;
	// Whether the locale's language is written in the script.
	bool locale_uses_script(const String &p_locale, const String &p_script) const;

	/* Reference tables. */

	PackedStringArray get_all_languages() const;
	String get_language_name(const String &p_language) const;
	PackedStringArray get_all_scripts() const;
	String get_script_name(const String &p_script) const;
	PackedStringArray get_all_countries() const;
	String get_country_name(const String &p_country) const;

	/* Number text of locales with their own digits. */

	// ASCII number text ("12.5", "1e+10") in the locale's digits, decimal
	// separator and exponent; unchanged for locales without a number system.
	String format_number(const String &p_string, const String &p_locale) const;
	// The reverse of format_number, always with "." and "e".
	String parse_number(const String &p_string, const String &p_locale) const;
	String get_percent_sign(const String &p_locale) const;

	/* Pseudolocalization of the main domain. */

	bool is_pseudolocalization_enabled() const;
	void set_pseudolocalization_enabled(bool p_enabled);
	// Re-reads the pseudolocalization settings into the main domain.
	void reload_pseudolocalization();
	StringName pseudolocalize(const StringName &p_message) const;

	TranslationServer();
	~TranslationServer() override;
};
