#include "core/string/translation.h"

#include "core/object/class_db.h"
#include "core/string/plural_rules.h"
#include "core/string/translation_server.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"

namespace {

const char32_t EOT = 0x04;

const char *const DEFAULT_PLURAL_RULES = "nplurals=2; plural=(n != 1);";

} // namespace

uint32_t Translation::MessageKey::hash(const MessageKey &p_key) {
	uint32_t h = hash_murmur3_one_32(p_key.msgctxt.hash());
	return hash_fmix32(hash_murmur3_one_32(p_key.msgid.hash(), h));
}

void Translation::_check_for_incompatibility(const String &p_msgctxt, const String &p_msgid) const {
	// These only warn: the message is stored all the same, but gettext tools
	// treat EOT as the context separator.
	if (p_msgctxt.is_empty() && p_msgid.is_empty()) {
		WARN_PRINT("Both context and the untranslated string are empty. This may cause issues with the translation system and external tools.");
	}
	if (p_msgctxt.find_char(EOT) != -1) {
		WARN_PRINT(vformat("Found EOT character (0x04) within context '%s'. This may cause issues with the translation system and external tools.", p_msgctxt));
	}
	if (p_msgid.find_char(EOT) != -1) {
		WARN_PRINT(vformat("Found EOT character (0x04) within untranslated string '%s'. This may cause issues with the translation system and external tools.", p_msgid));
	}
}

void Translation::_clear_plural_rules_cache() const {
	if (plural_rules_cache != nullptr) {
		memdelete(plural_rules_cache);
		plural_rules_cache = nullptr;
	}
}

PluralRules *Translation::_get_plural_rules() const {
	if (plural_rules_cache != nullptr) {
		return plural_rules_cache;
	}
	if (!plural_rules_override.is_empty()) {
		plural_rules_cache = PluralRules::parse(plural_rules_override);
	}
	if (plural_rules_cache == nullptr) {
		const TranslationServer *server = TranslationServer::get_singleton();
		if (server != nullptr) {
			const String rules = server->get_plural_rules(locale);
			if (!rules.is_empty()) {
				plural_rules_cache = PluralRules::parse(rules);
			}
		}
	}
	if (plural_rules_cache == nullptr) {
		plural_rules_cache = PluralRules::parse(DEFAULT_PLURAL_RULES);
	}
	return plural_rules_cache;
}

void Translation::set_locale(const String &p_locale) {
	const TranslationServer *server = TranslationServer::get_singleton();
	locale = server != nullptr ? server->standardize_locale(p_locale, false) : p_locale;
	// An override fixes the rules whatever the locale.
	if (plural_rules_override.is_empty()) {
		_clear_plural_rules_cache();
	}
}

void Translation::set_plural_rules_override(const String &p_rules) {
	plural_rules_override = p_rules;
	_clear_plural_rules_cache();
}

int Translation::get_plural_form_count() const {
	PluralRules *rules = _get_plural_rules();
	ERR_FAIL_NULL_V(rules, 0);
	return rules->get_nplurals();
}

void Translation::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	_check_for_incompatibility(p_context, p_src_text);
	Vector<StringName> forms;
	forms.push_back(p_xlated_text);
	translation_map[{ p_context, p_src_text }] = forms;
}

void Translation::add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context) {
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.is_empty(), "Parameter vector p_plural_xlated_texts passed in is empty.");
	Vector<StringName> forms;
	forms.resize(p_plural_xlated_texts.size());
	for (int64_t i = 0; i < p_plural_xlated_texts.size(); i++) {
		forms.write[i] = StringName(p_plural_xlated_texts[i]);
	}
	_check_for_incompatibility(p_context, p_src_text);
	translation_map[{ p_context, p_src_text }] = forms;
}

StringName Translation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	StringName ret;
	if (_ovvirtual__get_message_call(&ret, p_src_text, p_context)) {
		return ret;
	}
	const Vector<StringName> *forms = translation_map.getptr({ p_context, p_src_text });
	if (forms == nullptr) {
		return StringName();
	}
	return (*forms)[0];
}

StringName Translation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	// The overrides see negative counts too.
	StringName ret;
	if (_ovvirtual__get_plural_message_call(&ret, p_src_text, p_plural_text, int32_t(p_n), p_context)) {
		return ret;
	}
	ERR_FAIL_COND_V_MSG(p_n < 0, StringName(), "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for details on translating negative numbers.");

	const Vector<StringName> *msgstrs = translation_map.getptr({ p_context, p_src_text });
	if (msgstrs == nullptr) {
		return StringName();
	}
	PluralRules *rules = _get_plural_rules();
	ERR_FAIL_NULL_V(rules, StringName());
	const int index = rules->get_plural_index(p_n);
	ERR_FAIL_INDEX_V_MSG(index, msgstrs->size(), StringName(), "Plural index returned or number of plural translations is not valid.");
	return (*msgstrs)[index];
}

void Translation::erase_message(const StringName &p_src_text, const StringName &p_context) {
	translation_map.erase({ p_context, p_src_text });
}

void Translation::get_message_list(List<StringName> *r_messages) const {
	for (const KeyValue<MessageKey, Vector<StringName>> &E : translation_map) {
		if (E.key.msgctxt == StringName()) {
			r_messages->push_back(E.key.msgid);
		} else {
			r_messages->push_back(String(E.key.msgctxt) + String::chr(EOT) + String(E.key.msgid));
		}
	}
}

PackedStringArray Translation::_get_message_list() const {
	List<StringName> messages;
	get_message_list(&messages);
	PackedStringArray out;
	for (const StringName &message : messages) {
		out.push_back(message);
	}
	return out;
}

int Translation::get_message_count() const {
	return int(translation_map.size());
}

Vector<String> Translation::get_translated_message_list() const {
	Vector<String> out;
	for (const KeyValue<MessageKey, Vector<StringName>> &E : translation_map) {
		for (const StringName &form : E.value) {
			out.push_back(form);
		}
	}
	return out;
}

Dictionary Translation::_get_messages() const {
	Dictionary messages;
	for (const KeyValue<MessageKey, Vector<StringName>> &E : translation_map) {
		Array key;
		key.push_back(E.key.msgctxt);
		key.push_back(E.key.msgid);
		Array forms;
		for (const StringName &form : E.value) {
			forms.push_back(form);
		}
		messages[key] = forms;
	}
	return messages;
}

void Translation::_set_messages(const Dictionary &p_messages) {
	translation_map.clear();
	for (const KeyValue<Variant, Variant> &E : p_messages) {
		const Variant::Type key_type = E.key.get_type();
		if (key_type == Variant::STRING || key_type == Variant::STRING_NAME) {
			// The earlier form: source text to translated text, no context.
			const StringName msgid = E.key;
			_check_for_incompatibility(String(), msgid);
			Vector<StringName> forms;
			forms.push_back(E.value.get_type() == Variant::STRING || E.value.get_type() == Variant::STRING_NAME ? StringName(E.value) : StringName());
			translation_map[{ StringName(), msgid }] = forms;
		} else if (key_type == Variant::ARRAY) {
			const Array key = E.key;
			// A key without both parts cannot name a message.
			if (key.size() < 2) {
				ERR_PRINT(vformat("Invalid message key in messages dictionary: expected [context, source text], got %d element(s).", key.size()));
				continue;
			}
			const StringName msgctxt = key[0];
			const StringName msgid = key[1];
			Array storage_value;
			if (E.value.get_type() == Variant::ARRAY || (E.value.get_type() >= Variant::PACKED_BYTE_ARRAY && E.value.get_type() <= Variant::PACKED_VECTOR4_ARRAY)) {
				storage_value = E.value;
			}
			ERR_CONTINUE_MSG(storage_value.is_empty(), vformat("No translated strings for untranslated string '%s' with context '%s'.", msgid, msgctxt));
			Vector<StringName> forms;
			for (int i = 0; i < storage_value.size(); i++) {
				forms.push_back(storage_value[i]);
			}
			_check_for_incompatibility(msgctxt, msgid);
			translation_map[{ msgctxt, msgid }] = forms;
		} else {
			WARN_PRINT(vformat("Invalid key type in messages dictionary: %s.", Variant::get_type_name(key_type)));
		}
	}
}

Translation::~Translation() {
	_clear_plural_rules_cache();
}

void Translation::_bind_methods() {
	ClassDB::bind_method("set_locale", &Translation::set_locale);
	ClassDB::bind_method("get_locale", &Translation::get_locale);
	ClassDB::bind_method("add_message", &Translation::add_message, StringName());
	ClassDB::bind_method("add_plural_message", &Translation::add_plural_message, StringName());
	ClassDB::bind_method("get_message", &Translation::get_message, StringName());
	ClassDB::bind_method("get_plural_message", &Translation::get_plural_message, StringName());
	ClassDB::bind_method("erase_message", &Translation::erase_message, StringName());
	ClassDB::bind_method("get_message_list", &Translation::_get_message_list);
	ClassDB::bind_method("get_translated_message_list", &Translation::get_translated_message_list);
	ClassDB::bind_method("get_message_count", &Translation::get_message_count);
	ClassDB::bind_method("_set_messages", &Translation::_set_messages);
	ClassDB::bind_method("_get_messages", &Translation::_get_messages);
	ClassDB::bind_method("set_plural_rules_override", &Translation::set_plural_rules_override);
	ClassDB::bind_method("get_plural_rules_override", &Translation::get_plural_rules_override);

	ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "messages", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_messages", "_get_messages");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "locale", PROPERTY_HINT_LOCALE_ID), "set_locale", "get_locale");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "plural_rules_override"), "set_plural_rules_override", "get_plural_rules_override");
}
