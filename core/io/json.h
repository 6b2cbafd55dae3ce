#pragma once

#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <cstdint>

struct ContainerTypeInfo;
class Dictionary;
class Array;

// JSON text to values and back. An instance parses a text and keeps the value,
// the message and the line of the last failure; the static forms parse or write
// in one call. Every JSON number reads as a float. The writer guards against
// containers that hold themselves and never fails: what it cannot write becomes
// a marker, with a printed error.
//
// from_native and to_native turn any value into a JSON-safe form that keeps its
// type (scalars as type-prefixed strings, the other types as tagged
// dictionaries) and back; objects travel only when the caller allows it.
class JSON : public Resource {
	OVCLASS(JSON, Resource);

public:
	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_IDENTIFIER,
		TK_STRING,
		TK_NUMBER,
		TK_COLON,
		TK_COMMA,
		TK_EOF,
		TK_MAX
	};

	struct Token {
		TokenType type = TK_EOF;
		Variant value;
	};

private:
	String text;
	Variant data;
	String err_str;
	int err_line = 0;

	static const char *tk_name[TK_MAX];

	class Parser;
	static Error _parse_text(const String &p_text, Variant &r_value, String &r_err_str, int &r_err_line);

	class Writer;
	static void _stringify(Writer &r_writer, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, LocalVector<const void *> &p_path, bool p_full_precision);

	static bool _encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerTypeInfo &p_type, bool p_full_objects);
	static bool _decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerTypeInfo &r_type, bool p_allow_objects);

protected:
	static void _bind_methods();

public:
	Error parse(const String &p_json_string, bool p_keep_text = false);
	String get_parsed_text() const { return text; }

	Variant get_data() const { return data; }
	void set_data(const Variant &p_data);

	int get_error_line() const { return err_line; }
	String get_error_message() const { return err_str; }

	// p_indent empty writes one line without spaces; otherwise each member stands
	// on its own line, indented by p_indent per level.
	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);
	// The value of a whole text, or Nil with a printed error.
	static Variant parse_string(const String &p_json_string);

	static Variant from_native(const Variant &p_variant, bool p_full_objects = false);
	static Variant to_native(const Variant &p_json, bool p_allow_objects = false);
	static Variant _from_native(const Variant &p_variant, bool p_full_objects, int p_depth);
	static Variant _to_native(const Variant &p_json, bool p_allow_objects, int p_depth);

	JSON() {}
};
