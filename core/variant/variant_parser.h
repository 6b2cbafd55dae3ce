#pragma once

#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <cstdint>

class FileAccess;

// The engine's text syntax for values: the reader used by text resources and
// scenes, the text project file, configuration files and the conversion of a
// string to a value. Everything is static; the state of one read lives in the
// stream, the current token and the caller's line counter.
class VariantParser {
public:
	// Hands out the characters of a file or a string one at a time, with a
	// read-ahead buffer and one pushed-back character (`saved`).
	struct Stream {
		static constexpr uint32_t READAHEAD_SIZE = 2048;

	private:
		char32_t readahead_buffer[READAHEAD_SIZE];
		uint32_t readahead_pointer = 0;
		uint32_t readahead_filled = 0;
		bool eof = false;

	protected:
		bool readahead_enabled = true;

		// Writes up to p_num_chars characters and returns how many; 0 at the end.
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) = 0;
		// Only asked when read-ahead is off.
		virtual bool _is_eof() const = 0;

	public:
		// One pushed-back character; 0 = none. Read and written directly by
		// get_token and the tag reader.
		char32_t saved = 0;

		// The next character, or 0 once the input is exhausted (and then the
		// end-of-input flag is set).
		char32_t get_char();
		// True when the characters are the bytes of UTF-8 text, false when they
		// are whole code points.
		virtual bool is_utf8() const = 0;
		bool is_eof() const;

		explicit Stream(bool p_readahead_enabled = true) :
				readahead_enabled(p_readahead_enabled) {}
		virtual ~Stream() {}
	};

	// Reads an open file; its bytes are widened to characters and decoded as
	// UTF-8 once per string token.
	struct StreamFile : public Stream {
	protected:
		uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		bool _is_eof() const override;

	public:
		Ref<FileAccess> f;

		bool is_utf8() const override;

		explicit StreamFile(bool p_readahead_enabled = true);
		~StreamFile() override;
	};

	// Reads the code points of a String.
	struct StreamString : public Stream {
	private:
		int pos = 0;

	protected:
		uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		bool _is_eof() const override;

	public:
		String s;

		bool is_utf8() const override;

		explicit StreamString(bool p_readahead_enabled = true) :
				Stream(p_readahead_enabled) {}
	};

	// Called after the opening parenthesis of a resource reference; reads the
	// arguments and the closing parenthesis itself.
	typedef Error (*ParseResourceFunc)(void *p_userdata, Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str);

	// The resource callbacks of the scene and resource file readers; a null
	// callback (or a null record) means the reference is read by path or id.
	struct ResourceParser {
		void *userdata = nullptr;
		ParseResourceFunc resource_func = nullptr;
		ParseResourceFunc ext_resource_func = nullptr;
		ParseResourceFunc sub_resource_func = nullptr;
	};

	enum TokenType {
		TOKEN_CURLY_OPEN,
		TOKEN_CURLY_CLOSE,
		TOKEN_BRACKET_OPEN,
		TOKEN_BRACKET_CLOSE,
		TOKEN_PAREN_OPEN,
		TOKEN_PAREN_CLOSE,
		TOKEN_IDENTIFIER,
		TOKEN_STRING,
		TOKEN_STRING_NAME,
		TOKEN_NUMBER,
		TOKEN_COLOR,
		TOKEN_COLON,
		TOKEN_COMMA,
		TOKEN_PERIOD,
		TOKEN_EQUAL,
		TOKEN_EOF,
		TOKEN_ERROR,
		TOKEN_MAX
	};

	// Only identifier, string, string-name, number and colour tokens set the
	// value; other tokens leave the previous value in place.
	struct Token {
		TokenType type = TOKEN_EOF;
		Variant value;
	};

	// A section header: its name and, for a full tag, its field = value pairs.
	struct Tag {
		String name;
		HashMap<String, Variant> fields;
	};

	// Nested arrays, dictionaries, objects and typed containers deeper than this
	// are refused, so that hostile input cannot exhaust the stack.
	static constexpr int MAX_NESTING_DEPTH = 1024;

	// Display names of the token types, as error messages show them.
	static const char *tk_name[TOKEN_MAX];

	static Error get_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str);

	// Reads one whole value; ERR_FILE_EOF when the input ends before it.
	static Error parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_line, ResourceParser *p_res_parser = nullptr);
	// Reads the rest of the value that begins with r_token (already read). On
	// return r_token holds the last token read.
	static Error parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser = nullptr);

	static Error parse_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false);
	// Reads whichever comes next: a header (r_assign comes back empty) or a
	// key = value line. ERR_FILE_EOF at the end of the input.
	static Error parse_tag_or_assignment(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false);

	template <typename T>
	static Error parse_number_list(Stream *p_stream, Vector<T> &r_list, int &r_line, String &r_err_str);
	static Error parse_byte_array(Stream *p_stream, Vector<uint8_t> &r_construct, int &r_line, String &r_err_str);
	static Error parse_array_items(Array &r_array, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser);
	static Error parse_dictionary_items(Dictionary &r_dictionary, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser);

private:
	static Error read_tag(Token &r_token, Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag);

	static Error _parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, int p_depth);
	static Error _parse_array_items(Array &r_array, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, int p_depth);
	static Error _parse_dictionary_items(Dictionary &r_dictionary, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, int p_depth);
	static Error _parse_object(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, int p_depth);
	static Error _parse_resource(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser);
	static Error _parse_container_type(Token &r_token, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, TokenType p_separator, uint32_t &r_type, StringName &r_class_name, Variant &r_script, bool &r_separator_consumed);
	static Error _parse_typed_dictionary(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, int p_depth);
	static Error _parse_typed_array(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, int p_depth);
	static Error _parse_string_list(Stream *p_stream, Vector<String> &r_list, int &r_line, String &r_err_str);
};

// Writes a value in the text syntax that VariantParser reads back, one piece at
// a time through a store function.
class VariantWriter {
public:
	typedef Error (*StoreStringFunc)(void *p_userdata, const String &p_string);
	// The complete text to write for a resource, or an empty text to let the
	// writer fall back to the resource's path or its inline form.
	typedef String (*EncodeResourceFunc)(void *p_userdata, const Ref<Resource> &p_resource);

	// Objects, dictionaries and arrays deeper than this are written as null, {}
	// and [].
	static constexpr int MAX_RECURSION_DEPTH = 100;

	// p_compat keeps the output readable by older readers: inf_neg for negative
	// infinity and byte arrays as number lists.
	static Error write(const Variant &p_variant, StoreStringFunc p_store_string_func, void *p_store_string_ud, EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count = 0, bool p_compat = true);
	static Error write_to_string(const Variant &p_variant, String &r_string, EncodeResourceFunc p_encode_res_func = nullptr, void *p_encode_res_ud = nullptr, bool p_compat = true);
};
