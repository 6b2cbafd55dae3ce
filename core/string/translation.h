#pragma once

#include "core/io/resource.h"
#include "core/object/ovvirtual_method.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

class PluralRules;

// The translated messages of one locale. A message is known by its context and
// source text and holds one translated form, or one form per plural form.
// Scripts and extension classes may override the two lookups (_get_message,
// _get_plural_message).
class Translation : public Resource {
	OVCLASS(Translation, Resource);

public:
	struct MessageKey {
		StringName msgctxt;
		StringName msgid;

		bool operator==(const MessageKey &p_other) const { return msgctxt == p_other.msgctxt && msgid == p_other.msgid; }
		static uint32_t hash(const MessageKey &p_key);
	};

private:
	String locale = "en";
	HashMap<MessageKey, Vector<StringName>, MessageKey> translation_map;
	mutable PluralRules *plural_rules_cache = nullptr;
	String plural_rules_override;

	void _check_for_incompatibility(const String &p_msgctxt, const String &p_msgid) const;
	PluralRules *_get_plural_rules() const;
	void _clear_plural_rules_cache() const;

protected:
	static void _bind_methods();

	OVVIRTUAL_METHOD(Translation, _get_message, METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST, StringName, StringName, StringName)
	OVVIRTUAL_METHOD(Translation, _get_plural_message, METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST, StringName, StringName, StringName, int32_t, StringName)

public:
	void set_locale(const String &p_locale);
	String get_locale() const { return locale; }

	virtual PackedStringArray _get_message_list() const;
	virtual Dictionary _get_messages() const;
	virtual void _set_messages(const Dictionary &p_messages);

	virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName());
	virtual void add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context = StringName());
	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const;
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const;
	virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName());
	virtual void get_message_list(List<StringName> *r_messages) const;
	virtual int get_message_count() const;
	virtual Vector<String> get_translated_message_list() const;

	void set_plural_rules_override(const String &p_rules);
	String get_plural_rules_override() const { return plural_rules_override; }

	// The number of plural forms of the rules in effect.
	int get_plural_form_count() const;

	Translation() {}
	~Translation() override;
};
