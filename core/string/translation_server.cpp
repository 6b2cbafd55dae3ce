#include "core/string/translation_server.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/char_utils.h"
#include "core/string/locales.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"

TranslationServer *TranslationServer::singleton = nullptr;

Vector<TranslationServer::LocaleScriptInfo> TranslationServer::locale_script_info;
HashMap<String, String> TranslationServer::language_map;
HashMap<String, String> TranslationServer::script_map;
HashMap<String, String> TranslationServer::locale_rename_map;
HashMap<String, String> TranslationServer::country_name_map;
HashMap<String, String> TranslationServer::country_rename_map;
HashMap<String, String> TranslationServer::variant_map;
HashMap<String, HashSet<String>> TranslationServer::language_script_map;
HashMap<String, String> TranslationServer::plural_rules_map;
HashMap<String, int> TranslationServer::num_system_map;

namespace {

// "Latn": one ASCII capital, then three ASCII small letters.
bool is_script_code(const String &p_text) {
	return p_text.length() == 4 && is_ascii_upper_case(p_text[0]) && is_ascii_lower_case(p_text[1]) && is_ascii_lower_case(p_text[2]) && is_ascii_lower_case(p_text[3]);
}

// "US": two ASCII capitals.
bool is_country_code(const String &p_text) {
	return p_text.length() == 2 && is_ascii_upper_case(p_text[0]) && is_ascii_upper_case(p_text[1]);
}

} // namespace

void TranslationServer::init_locale_info() {
	language_map.clear();
	for (const LocaleNameEntry &entry : language_list) {
		language_map[String(entry.code)] = String::utf8(entry.name);
	}

	locale_script_info.clear();
	for (const LocaleScriptEntry &entry : locale_script_list) {
		LocaleScriptInfo info;
		info.name = entry.name;
		info.script = entry.script;
		info.default_country = entry.default_country;
		const Vector<String> supported_countries = String(entry.supported_countries).split(",", false);
		for (const String &country : supported_countries) {
			info.supported_countries.insert(country);
		}
		locale_script_info.push_back(info);
	}

	script_map.clear();
	for (const LocaleNameEntry &entry : script_list) {
		script_map[String(entry.code)] = String::utf8(entry.name);
	}

	variant_map.clear();
	for (const LocaleVariantEntry &entry : locale_variants) {
		variant_map[String(entry.variant)] = String(entry.language);
	}

	locale_rename_map.clear();
	for (const LocaleRenameEntry &entry : locale_renames) {
		if (entry.new_name[0] != '\0') {
			locale_rename_map[String(entry.old_name)] = String(entry.new_name);
		}
	}

	language_script_map.clear();
	for (const LocaleLanguageScriptsEntry &entry : language_script_list) {
		const String language = entry.language;
		if (!language_script_map.has(language)) {
			language_script_map[language] = HashSet<String>();
		}
		HashSet<String> &scripts = language_script_map[language];
		const Vector<String> script_codes = String(entry.scripts).split(" ");
		for (const String &script : script_codes) {
			scripts.insert(script);
		}
	}

	country_name_map.clear();
	for (const LocaleNameEntry &entry : country_names) {
		country_name_map[String(entry.code)] = String::utf8(entry.name);
	}

	country_rename_map.clear();
	for (const LocaleRenameEntry &entry : country_renames) {
		if (entry.new_name[0] != '\0') {
			country_rename_map[String(entry.old_name)] = String(entry.new_name);
		}
	}

	plural_rules_map.clear();
	for (const LocalePluralRuleEntry &entry : plural_rules_list) {
		const Vector<String> locales = String(entry.locales).split(" ");
		for (const String &code : locales) {
			plural_rules_map[code] = String(entry.rule);
		}
	}

	num_system_map.clear();
	const int num_systems = int(sizeof(num_system_list) / sizeof(num_system_list[0]));
	for (int i = 0; i < num_systems; i++) {
		const Vector<String> locales = String(num_system_list[i].locales).split(" ");
		for (const String &code : locales) {
			num_system_map[code] = i;
		}
	}
}

/*************************************************************************/
/*  Locales.                                                             */
/*************************************************************************/

TranslationServer::Locale::operator String() const {
	String out = language;
	if (!script.is_empty()) {
		out = out + "_" + script;
	}
	if (!country.is_empty()) {
		out = out + "_" + country;
	}
	if (!variant.is_empty()) {
		out = out + "_" + variant;
	}
	return out;
}

TranslationServer::Locale::Locale(const String &p_locale, bool p_add_defaults) {
	const String univ_locale = p_locale.replace_char('-', '_');

	// The parts before the first "@", separated by "_"; empty parts count.
	const int at = univ_locale.find_char('@');
	const String base = at == -1 ? univ_locale : univ_locale.substr(0, at);
	const Vector<String> locale_elements = base.split("_");

	language = locale_elements[0];
	if (locale_elements.size() >= 2) {
		if (is_script_code(locale_elements[1])) {
			script = locale_elements[1];
		}
		if (is_country_code(locale_elements[1])) {
			country = locale_elements[1];
		}
	}
	if (locale_elements.size() >= 3) {
		if (is_country_code(locale_elements[2])) {
			country = locale_elements[2];
		} else {
			const String candidate = locale_elements[2].to_lower();
			const String *owner = variant_map.getptr(candidate);
			if (owner && *owner == language) {
				variant = candidate;
			}
		}
	}
	if (locale_elements.size() >= 4) {
		const String candidate = locale_elements[3].to_lower();
		const String *owner = variant_map.getptr(candidate);
		if (owner && *owner == language) {
			variant = candidate;
		}
	}

	// The modifiers after "@": a script name ends the walk; variants of this
	// language are taken, the last one winning.
	if (at != -1) {
		const int next_at = univ_locale.find_char('@', at + 1);
		const String modifiers = next_at == -1 ? univ_locale.substr(at + 1) : univ_locale.substr(at + 1, next_at - at - 1);
		const Vector<String> words = modifiers.split(";");
		for (const String &word : words) {
			const String mod = word.to_lower();
			if (mod == "cyrillic") {
				script = "Cyrl";
				break;
			} else if (mod == "latin") {
				script = "Latn";
				break;
			} else if (mod == "devanagari") {
				script = "Deva";
				break;
			}
			const String *owner = variant_map.getptr(mod);
			if (owner && *owner == language) {
				variant = mod;
			}
		}
	}

	const String *new_language = locale_rename_map.getptr(language);
	if (new_language) {
		language = *new_language;
	}
	const String *new_country = country_rename_map.getptr(country);
	if (new_country) {
		country = *new_country;
	}
	if (!script_map.has(script)) {
		script = "";
	}

	if (p_add_defaults) {
		if (script.is_empty()) {
			for (const LocaleScriptInfo &info : locale_script_info) {
				if (info.name == language && (country.is_empty() || info.supported_countries.has(country))) {
					script = info.script;
					break;
				}
			}
		}
		if (!script.is_empty() && country.is_empty()) {
			for (const LocaleScriptInfo &info : locale_script_info) {
				if (info.name == language && info.script == script) {
					country = info.default_country;
					break;
				}
			}
		}
	}
}

String TranslationServer::standardize_locale(const String &p_locale, bool p_add_defaults) const {
	return Locale(p_locale, p_add_defaults);
}

int TranslationServer::compare_locales(const String &p_locale_a, const String &p_locale_b) {
	if (p_locale_a == p_locale_b) {
		return 10;
	}

	const String cache_key = p_locale_a + "|" + p_locale_b;
	const int *cached = locale_compare_cache.getptr(cache_key);
	if (cached) {
		return *cached;
	}

	const Locale locale_a(p_locale_a, true);
	const Locale locale_b(p_locale_b, true);

	int score = 0;
	if (locale_a == locale_b) {
		score = 10;
	} else if (locale_a.language != locale_b.language) {
		score = 0;
	} else {
		score = 5;
		if (!locale_a.script.is_empty() && !locale_b.script.is_empty()) {
			score = locale_a.script == locale_b.script ? 6 : 4;
		}
		if (!locale_a.country.is_empty() && !locale_b.country.is_empty()) {
			score += locale_a.country == locale_b.country ? 1 : -1;
		}
		if (!locale_a.variant.is_empty() && !locale_b.variant.is_empty()) {
			score += locale_a.variant == locale_b.variant ? 1 : -1;
		}
	}

	locale_compare_cache.insert(cache_key, score);
	return score;
}

String TranslationServer::get_locale_name(const String &p_locale) const {
	const Vector<String> locale_elements = standardize_locale(p_locale).split("_");
	const String &lang_code = locale_elements[0];

	String script_code;
	String country_code;
	if (locale_elements.size() >= 2) {
		if (is_script_code(locale_elements[1])) {
			script_code = locale_elements[1];
		}
		if (is_country_code(locale_elements[1])) {
			country_code = locale_elements[1];
		}
	}
	if (locale_elements.size() >= 3) {
		if (is_country_code(locale_elements[2])) {
			country_code = locale_elements[2];
		}
	}

	String name = get_language_name(lang_code);
	if (!script_code.is_empty()) {
		name = name + " (" + get_script_name(script_code) + ")";
	}
	if (!country_code.is_empty()) {
		name = name + ", " + get_country_name(country_code);
	}
	return name;
}

String TranslationServer::get_plural_rules(const String &p_locale) const {
	// The code as given first, so that an obsolete code keeps a rule of its own.
	const String *rule = plural_rules_map.getptr(p_locale);
	if (rule) {
		return *rule;
	}

	const Locale l(p_locale, false);
	if (!l.country.is_empty()) {
		rule = plural_rules_map.getptr(l.language + "_" + l.country);
		if (rule) {
			return *rule;
		}
	}
	rule = plural_rules_map.getptr(l.language);
	if (rule) {
		return *rule;
	}
	return String();
}

bool TranslationServer::locale_uses_script(const String &p_locale, const String &p_script) const {
	const Locale l(p_locale, true);
	if (l.script == p_script) {
		return true;
	}
	const HashSet<String> *scripts = language_script_map.getptr(l.language);
	return scripts && scripts->has(p_script);
}

/*************************************************************************/
/*  Reference tables.                                                    */
/*************************************************************************/

PackedStringArray TranslationServer::get_all_languages() const {
	PackedStringArray languages;
	for (const KeyValue<String, String> &E : language_map) {
		languages.push_back(E.key);
	}
	return languages;
}

String TranslationServer::get_language_name(const String &p_language) const {
	const String *name = language_map.getptr(p_language);
	return name ? *name : p_language;
}

PackedStringArray TranslationServer::get_all_scripts() const {
	PackedStringArray scripts;
	for (const KeyValue<String, String> &E : script_map) {
		scripts.push_back(E.key);
	}
	return scripts;
}

String TranslationServer::get_script_name(const String &p_script) const {
	const String *name = script_map.getptr(p_script);
	return name ? *name : p_script;
}

PackedStringArray TranslationServer::get_all_countries() const {
	PackedStringArray countries;
	for (const KeyValue<String, String> &E : country_name_map) {
		countries.push_back(E.key);
	}
	return countries;
}

String TranslationServer::get_country_name(const String &p_country) const {
	const String *name = country_name_map.getptr(p_country);
	return name ? *name : p_country;
}

/*************************************************************************/
/*  Number text.                                                         */
/*************************************************************************/

String TranslationServer::format_number(const String &p_string, const String &p_locale) const {
	ERR_FAIL_COND_V(p_locale.is_empty(), p_string);
	const int *system = num_system_map.getptr(p_locale);
	if (!system) {
		return p_string;
	}
	const LocaleNumberSystemEntry &ns = num_system_list[*system];

	String res = p_string.replace("e", String(ns.exponent_lower));
	res = res.replace("E", String(ns.exponent_upper));
	char32_t *data = res.ptrw();
	for (int j = 0; j < res.length(); j++) {
		if (data[j] >= '0' && data[j] <= '9') {
			data[j] = ns.digits[data[j] - '0'];
		} else if (data[j] == '.' || data[j] == ',') {
			data[j] = ns.digits[10];
		}
	}
	return res;
}

String TranslationServer::parse_number(const String &p_string, const String &p_locale) const {
	ERR_FAIL_COND_V(p_locale.is_empty(), p_string);
	const int *system = num_system_map.getptr(p_locale);
	if (!system) {
		return p_string;
	}
	const LocaleNumberSystemEntry &ns = num_system_list[*system];

	String res = p_string.replace(String(ns.exponent_lower), "e");
	res = res.replace(String(ns.exponent_upper), "E");
	char32_t *data = res.ptrw();
	for (int j = 0; j < res.length(); j++) {
		if (data[j] == ns.digits[10]) {
			data[j] = '.';
			continue;
		}
		for (int k = 0; k < 10; k++) {
			if (data[j] == ns.digits[k]) {
				data[j] = char32_t('0' + k);
				break;
			}
		}
	}
	return res;
}

String TranslationServer::get_percent_sign(const String &p_locale) const {
	ERR_FAIL_COND_V(p_locale.is_empty(), "%");
	const int *system = num_system_map.getptr(p_locale);
	if (!system) {
		return "%";
	}
	return String(num_system_list[*system].percent_sign);
}

/*************************************************************************/
/*  Translation and pseudolocalization.                                  */
/*************************************************************************/

void TranslationServer::_locale_changed() {
	// Resources loaded through translation remaps follow the language, then
	// the running main loop is told.
	ResourceLoader::reload_translation_remaps();
	OS *os = OS::get_singleton();
	if (os != nullptr) {
		MainLoop *main_loop = os->get_main_loop();
		if (main_loop != nullptr) {
			main_loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
		}
	}
}

void TranslationServer::set_locale(const String &p_locale) {
	ERR_FAIL_COND_MSG(p_locale.is_empty(), "Locale cannot be an empty string.");
	const String standardized = standardize_locale(p_locale);
	if (standardized == locale) {
		return;
	}
	locale = standardized;
	_locale_changed();
}

String TranslationServer::get_tool_locale() {
	const TranslationDomain::TranslationSet translations = main_domain->get_translations();
	Ref<Translation> best;
	int best_score = 0;
	for (const Ref<Translation> &translation : translations) {
		const int score = compare_locales(locale, translation->get_locale());
		if (score > 0 && score >= best_score) {
			best = translation;
			best_score = score;
			if (score == 10) {
				return locale;
			}
		}
	}
	return best.is_valid() ? best->get_locale() : fallback;
}

StringName TranslationServer::translate(const StringName &p_message, const StringName &p_context) const {
	return main_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return main_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

void TranslationServer::add_translation(const Ref<Translation> &p_translation) {
	main_domain->add_translation(p_translation);
}

void TranslationServer::remove_translation(const Ref<Translation> &p_translation) {
	main_domain->remove_translation(p_translation);
}

Ref<Translation> TranslationServer::get_translation_object(const String &p_locale) {
	return main_domain->get_translation_object(p_locale);
}

Array TranslationServer::get_translations() const {
	return main_domain->get_translations_array();
}

Array TranslationServer::find_translations(const String &p_locale, bool p_exact) const {
	return main_domain->find_translations(p_locale, p_exact);
}

bool TranslationServer::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	return main_domain->has_translation_for_locale(p_locale, p_exact);
}

bool TranslationServer::has_translation(const Ref<Translation> &p_translation) const {
	return main_domain->has_translation(p_translation);
}

void TranslationServer::clear() {
	main_domain->clear();
}

PackedStringArray TranslationServer::get_loaded_locales() const {
	return main_domain->get_loaded_locales();
}

Ref<TranslationDomain> TranslationServer::get_or_add_domain(const StringName &p_domain) {
	if (p_domain == StringName()) {
		return main_domain;
	}
	const Ref<TranslationDomain> *domain = custom_domains.getptr(p_domain);
	if (domain != nullptr) {
		if (domain->is_valid()) {
			return *domain;
		}
		ERR_PRINT("Bug (please report): Found invalid translation domain.");
	}
	Ref<TranslationDomain> created;
	created.instantiate();
	custom_domains[p_domain] = created;
	return created;
}

bool TranslationServer::has_domain(const StringName &p_domain) const {
	return p_domain == StringName() || custom_domains.has(p_domain);
}

void TranslationServer::remove_domain(const StringName &p_domain) {
	ERR_FAIL_COND_MSG(p_domain == StringName(), "Cannot remove main translation domain.");
	custom_domains.erase(p_domain);
}

void TranslationServer::load_locale_settings() {
	const String test = String(GLOBAL_DEF("internationalization/locale/test", "")).strip_edges();
	if (!test.is_empty()) {
		set_locale(test);
	} else {
		OS *os = OS::get_singleton();
		set_locale(os != nullptr ? os->get_locale() : String("en"));
	}
	fallback = GLOBAL_DEF("internationalization/locale/fallback", "en");

	main_domain->set_pseudolocalization_enabled(GLOBAL_DEF("internationalization/pseudolocalization/use_pseudolocalization", false));
	main_domain->set_pseudolocalization_accents_enabled(GLOBAL_DEF("internationalization/pseudolocalization/replace_with_accents", true));
	main_domain->set_pseudolocalization_double_vowels_enabled(GLOBAL_DEF("internationalization/pseudolocalization/double_vowels", false));
	main_domain->set_pseudolocalization_fake_bidi_enabled(GLOBAL_DEF("internationalization/pseudolocalization/fake_bidi", false));
	main_domain->set_pseudolocalization_override_enabled(GLOBAL_DEF("internationalization/pseudolocalization/override", false));
	main_domain->set_pseudolocalization_expansion_ratio(float(GLOBAL_DEF("internationalization/pseudolocalization/expansion_ratio", 0.0)));
	main_domain->set_pseudolocalization_prefix(GLOBAL_DEF("internationalization/pseudolocalization/prefix", "["));
	main_domain->set_pseudolocalization_suffix(GLOBAL_DEF("internationalization/pseudolocalization/suffix", "]"));
	main_domain->set_pseudolocalization_skip_placeholders_enabled(GLOBAL_DEF("internationalization/pseudolocalization/skip_placeholders", true));
}

void TranslationServer::load_project_translations(const Ref<TranslationDomain> &p_domain) {
	ERR_FAIL_COND(p_domain.is_null());
	p_domain->clear();
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting("internationalization/locale/translations")) {
		return;
	}
	const PackedStringArray paths = settings->get_setting_with_override("internationalization/locale/translations");
	for (const String &path : paths) {
		const Ref<Translation> translation = ResourceLoader::load(path);
		if (translation.is_valid()) {
			p_domain->add_translation(translation);
		}
	}
}

bool TranslationServer::is_pseudolocalization_enabled() const {
	return main_domain->is_pseudolocalization_enabled();
}

void TranslationServer::set_pseudolocalization_enabled(bool p_enabled) {
	main_domain->set_pseudolocalization_enabled(p_enabled);
	_locale_changed();
}

void TranslationServer::reload_pseudolocalization() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr) {
		main_domain->set_pseudolocalization_accents_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/replace_with_accents"));
		main_domain->set_pseudolocalization_double_vowels_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/double_vowels"));
		main_domain->set_pseudolocalization_fake_bidi_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/fake_bidi"));
		main_domain->set_pseudolocalization_override_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/override"));
		main_domain->set_pseudolocalization_expansion_ratio(float(settings->get_setting_with_override("internationalization/pseudolocalization/expansion_ratio")));
		main_domain->set_pseudolocalization_prefix(settings->get_setting_with_override("internationalization/pseudolocalization/prefix"));
		main_domain->set_pseudolocalization_suffix(settings->get_setting_with_override("internationalization/pseudolocalization/suffix"));
		main_domain->set_pseudolocalization_skip_placeholders_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/skip_placeholders"));
	}
	_locale_changed();
}

StringName TranslationServer::pseudolocalize(const StringName &p_message) const {
	return main_domain->pseudolocalize(p_message);
}

void TranslationServer::_bind_methods() {
	ClassDB::bind_method("set_locale", &TranslationServer::set_locale);
	ClassDB::bind_method("get_locale", &TranslationServer::get_locale);
	ClassDB::bind_method("get_tool_locale", &TranslationServer::get_tool_locale);
	ClassDB::bind_method("compare_locales", &TranslationServer::compare_locales);
	ClassDB::bind_method("standardize_locale", &TranslationServer::standardize_locale, false);
	ClassDB::bind_method("get_all_languages", &TranslationServer::get_all_languages);
	ClassDB::bind_method("get_language_name", &TranslationServer::get_language_name);
	ClassDB::bind_method("get_all_scripts", &TranslationServer::get_all_scripts);
	ClassDB::bind_method("get_script_name", &TranslationServer::get_script_name);
	ClassDB::bind_method("get_all_countries", &TranslationServer::get_all_countries);
	ClassDB::bind_method("get_country_name", &TranslationServer::get_country_name);
	ClassDB::bind_method("get_locale_name", &TranslationServer::get_locale_name);
	ClassDB::bind_method("get_plural_rules", &TranslationServer::get_plural_rules);
	ClassDB::bind_method("translate", &TranslationServer::translate, StringName());
	ClassDB::bind_method("translate_plural", &TranslationServer::translate_plural, StringName());
	ClassDB::bind_method("add_translation", &TranslationServer::add_translation);
	ClassDB::bind_method("remove_translation", &TranslationServer::remove_translation);
	ClassDB::bind_method("get_translation_object", &TranslationServer::get_translation_object);
	ClassDB::bind_method("get_translations", &TranslationServer::get_translations);
	ClassDB::bind_method("find_translations", &TranslationServer::find_translations);
	ClassDB::bind_method("has_translation_for_locale", &TranslationServer::has_translation_for_locale);
	ClassDB::bind_method("has_translation", &TranslationServer::has_translation);
	ClassDB::bind_method("has_domain", &TranslationServer::has_domain);
	ClassDB::bind_method("get_or_add_domain", &TranslationServer::get_or_add_domain);
	ClassDB::bind_method("remove_domain", &TranslationServer::remove_domain);
	ClassDB::bind_method("clear", &TranslationServer::clear);
	ClassDB::bind_method("get_loaded_locales", &TranslationServer::get_loaded_locales);
	ClassDB::bind_method("format_number", &TranslationServer::format_number);
	ClassDB::bind_method("get_percent_sign", &TranslationServer::get_percent_sign);
	ClassDB::bind_method("parse_number", &TranslationServer::parse_number);
	ClassDB::bind_method("is_pseudolocalization_enabled", &TranslationServer::is_pseudolocalization_enabled);
	ClassDB::bind_method("set_pseudolocalization_enabled", &TranslationServer::set_pseudolocalization_enabled);
	ClassDB::bind_method("reload_pseudolocalization", &TranslationServer::reload_pseudolocalization);
	ClassDB::bind_method("pseudolocalize", &TranslationServer::pseudolocalize);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
}

TranslationServer::TranslationServer() {
	main_domain.instantiate();
	ERR_FAIL_COND_MSG(singleton != nullptr, "TranslationServer already exists.");
	singleton = this;
	init_locale_info();
}

TranslationServer::~TranslationServer() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
