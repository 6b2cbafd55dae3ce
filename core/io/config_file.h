#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

class FileAccess;

// Named sections of named values, read from and written to a small text form:
// "[section]" headers followed by key=value lines whose values use the text
// syntax for values. Files may be plain or encrypted with a key or a password.
//
// No stored value is nil (setting nil erases the key) and no section is empty;
// sections and keys keep the order in which they were first created, except
// that the section with the empty name always comes first.
class ConfigFile : public RefCounted {
	OVCLASS(ConfigFile, RefCounted);

	HashMap<String, HashMap<String, Variant>> values;

	Error _internal_load(const String &p_path, Ref<FileAccess> p_file);
	Error _internal_save(Ref<FileAccess> p_file);
	template <typename Store>
	void _write_text(Store &&p_store) const;
	Error _parse(const String &p_source, VariantParser::Stream *p_stream);

protected:
	static void _bind_methods();

public:
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;

	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;

	PackedStringArray get_sections() const;
	PackedStringArray get_section_keys(const String &p_section) const;
	void get_sections(List<String> *r_sections) const;
	void get_section_keys(const String &p_section, List<String> *r_keys) const;

	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);

	// Reading adds to what is held: sections and keys not named in the input
	// keep their values.
	Error load(const String &p_path);
	Error parse(const String &p_data);
	Error save(const String &p_path);

	String encode_to_text() const;

	Error load_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error load_encrypted_pass(const String &p_path, const String &p_pass);

	Error save_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error save_encrypted_pass(const String &p_path, const String &p_pass);

	void clear();
};
