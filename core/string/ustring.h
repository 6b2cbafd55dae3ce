#pragma once

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/string/char_utils.h"
#include "core/templates/cowdata.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

class String;
class Variant;

/*************************************************************************/
/*  CharStringT: 8-bit and 16-bit zero-terminated text on a CowData.     */
/*************************************************************************/

// The size of a non-empty CharStringT counts its terminating zero; an empty
// one has no buffer (or only the terminator) and reads as "".
template <typename T>
class CharStringT {
	friend class String;

	CowData<T> _cowdata;
	static constexpr T _null = 0;

public:
	_FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ const T *get_data() const { return size() ? ptr() : &_null; }

	_FORCE_INLINE_ int size() const { return int(_cowdata.size()); }
	_FORCE_INLINE_ int length() const { return size() ? size() - 1 : 0; }
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	Error resize(int p_size) { return _cowdata.resize(p_size); }

	_FORCE_INLINE_ T get(int p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(int p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ const T &operator[](int p_index) const {
		// An empty string has no buffer, yet its terminator at index 0 reads as 0.
		if (unlikely(p_index == 0 && _cowdata.size() == 0)) {
			return _null;
		}
		return _cowdata.get(p_index);
	}

	_FORCE_INLINE_ CharStringT() {}
	_FORCE_INLINE_ CharStringT(const CharStringT &p_str) = default;
	_FORCE_INLINE_ CharStringT(CharStringT &&p_str) = default;
	_FORCE_INLINE_ CharStringT &operator=(const CharStringT &p_str) = default;
	_FORCE_INLINE_ CharStringT &operator=(CharStringT &&p_str) = default;
	CharStringT(const T *p_cstr) { copy_from(p_cstr); }
	CharStringT &operator=(const T *p_cstr) {
		copy_from(p_cstr);
		return *this;
	}

	bool operator==(const CharStringT &p_other) const {
		const int len = length();
		if (len != p_other.length()) {
			return false;
		}
		return len == 0 || memcmp(ptr(), p_other.ptr(), len * sizeof(T)) == 0;
	}
	bool operator!=(const CharStringT &p_other) const { return !(*this == p_other); }
	bool operator<(const CharStringT &p_other) const {
		const T *a = get_data();
		const T *b = p_other.get_data();
		while (*a && *a == *b) {
			a++;
			b++;
		}
		return *a < *b;
	}

	CharStringT &operator+=(T p_char) {
		const int len = length();
		resize(len + 2);
		T *dst = ptrw();
		dst[len] = p_char;
		dst[len + 1] = 0;
		return *this;
	}

	// Copies a zero-terminated string; null or "" leaves the string empty.
	void copy_from(const T *p_cstr) {
		if (!p_cstr || !p_cstr[0]) {
			resize(0);
			return;
		}
		size_t len = 0;
		while (p_cstr[len]) {
			len++;
		}
		Error err = resize(int(len + 1));
		ERR_FAIL_COND_MSG(err != OK, "Failed to copy C-string.");
		memcpy(ptrw(), p_cstr, (len + 1) * sizeof(T));
	}

	// djb2 over the units (XOR form), the hash of 8-bit text keys.
	uint32_t hash() const {
		uint32_t h = 5381;
		for (const T *c = get_data(); *c; c++) {
			h = (h * 33) ^ uint32_t(std::make_unsigned_t<T>(*c));
		}
		return h;
	}
};

using CharString = CharStringT<char>;
using Char16String = CharStringT<char16_t>;

template <typename T>
struct is_zero_constructible<CharStringT<T>> : std::true_type {};

/*************************************************************************/
/*  String: UTF-32 text on a CowData<char32_t>.                          */
/*************************************************************************/

// The engine's one text type. A non-empty String's buffer holds its code
// points and a terminating 0; an empty String has no buffer or a buffer of
// the terminator alone. Every operation leaves the receiver unchanged and,
// where the result equals the receiver, shares its buffer.
class String {
	CowData<char32_t> _cowdata;
	static constexpr char32_t _null = 0;
	static constexpr char32_t _replacement_char = 0xFFFD;

	bool _base_compare(const char32_t *p_needle, int p_from, int p_len) const;
	int _count(const String &p_string, int p_from, int p_to, bool p_case_insensitive) const;
	String _separate_compound_words() const;
	String _camelcase_to_underscore() const;

public:
	enum {
		npos = -1,
	};

	/* Storage and access. */

	_FORCE_INLINE_ char32_t *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const char32_t *ptr() const { return _cowdata.ptr(); }
	// Never null: the empty String reads as one shared terminator.
	_FORCE_INLINE_ const char32_t *get_data() const { return size() ? ptr() : &_null; }

	_FORCE_INLINE_ int size() const { return int(_cowdata.size()); }
	_FORCE_INLINE_ int length() const {
		const int s = size();
		return s ? s - 1 : 0;
	}
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	_FORCE_INLINE_ void clear() { _cowdata.resize(0); }

	// Resizes the buffer (its size counts the terminator) and writes the
	// terminator at its new end; the code points before it are left as they are.
	Error resize(int p_size);

	_FORCE_INLINE_ char32_t get(int p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(int p_index, char32_t p_char) { _cowdata.set(p_index, p_char); }
	// Index length() reads the terminator; any other index outside the text is fatal.
	_FORCE_INLINE_ const char32_t &operator[](int p_index) const {
		// An empty string has no buffer, yet its terminator at index 0 reads as 0.
		if (unlikely(p_index == 0 && _cowdata.size() == 0)) {
			return _null;
		}
		return _cowdata.get(p_index);
	}
	char32_t unicode_at(int p_idx) const;

	/* Construction and appending. */

	String() {}
	String(const String &p_str) = default;
	String(String &&p_str) = default;
	String &operator=(const String &p_str) = default;
	String &operator=(String &&p_str) = default;

	String(const char *p_cstr); // Latin-1, null gives the empty String.
	String(const char *p_cstr, int p_clip_to_len);
	String(const wchar_t *p_wstr);
	String(const char32_t *p_str);
	String(const char32_t *p_str, int p_clip_to_len);

	String &operator=(const char *p_cstr);
	String &operator=(const wchar_t *p_wstr);
	String &operator=(const char32_t *p_str);

	static String chr(char32_t p_char);
	static String latin1(const char *p_cstr, int p_len = -1);
	static String utf8(const char *p_utf8, int p_len = -1);
	static String utf8(Span<uint8_t> p_bytes);
	static String utf16(const char16_t *p_utf16, int p_len = -1, bool p_default_little_endian = true);
	static String utf32(const char32_t *p_utf32, int p_len);

	void append_latin1(const char *p_cstr);
	void append_latin1(const char *p_cstr, int p_len);
	Error append_ascii(const char *p_cstr, int p_len);
	Error append_utf8(const char *p_utf8, int p_len = -1);
	Error append_utf16(const char16_t *p_utf16, int p_len = -1, bool p_default_little_endian = true);
	Error append_utf32(const char32_t *p_utf32, int p_len);
	void append_utf32_unchecked(const char32_t *p_utf32, int p_len);

	static void report_unicode_error(const String &p_message, bool p_critical = false);

	/* Operators. */

	bool operator==(const String &p_str) const;
	bool operator!=(const String &p_str) const { return !(*this == p_str); }
	bool operator==(const char *p_cstr) const;
	bool operator!=(const char *p_cstr) const { return !(*this == p_cstr); }
	bool operator==(const char32_t *p_str) const;
	bool operator!=(const char32_t *p_str) const { return !(*this == p_str); }
	bool operator<(const String &p_str) const;
	bool operator<=(const String &p_str) const { return !(p_str < *this); }
	bool operator>(const String &p_str) const { return p_str < *this; }
	bool operator>=(const String &p_str) const { return !(*this < p_str); }

	String operator+(const String &p_str) const;
	String operator+(const char *p_cstr) const;
	String operator+(char32_t p_char) const;

	String &operator+=(const String &p_str);
	String &operator+=(const char *p_cstr);
	String &operator+=(const char32_t *p_str);
	String &operator+=(const wchar_t *p_wstr);
	String &operator+=(char32_t p_char);

	/* Encodings. */

	CharString ascii(bool p_allow_extended = false) const;
	CharString to_utf8(Vector<uint8_t> *r_ch_length_map = nullptr) const;
	Char16String to_utf16() const;

	Vector<uint8_t> to_ascii_buffer() const;
	Vector<uint8_t> to_utf8_buffer() const;
	Vector<uint8_t> to_utf16_buffer() const;
	Vector<uint8_t> to_utf32_buffer() const;
	Vector<uint8_t> to_wchar_buffer() const;
	Vector<uint8_t> to_multibyte_char_buffer(const String &p_encoding = String()) const;

	/* Digests and hashes. */

	String md5_text() const;
	String sha1_text() const;
	String sha256_text() const;
	Vector<uint8_t> md5_buffer() const;
	Vector<uint8_t> sha1_buffer() const;
	Vector<uint8_t> sha256_buffer() const;
	static String hex_encode_buffer(const uint8_t *p_buffer, int p_len);
	static String hex_of_md5(const uint8_t *p_md5);

	// djb2 of the code points; the byte form gives the same value for Latin-1 text.
	uint32_t hash() const;
	uint64_t hash64() const;
	static uint32_t hash(const char *p_cstr);
	static uint32_t hash(const char *p_cstr, int p_len);
	static uint32_t hash(const char32_t *p_str);
	static uint32_t hash(const char32_t *p_str, int p_len);

	/* Comparison. */

	signed char casecmp_to(const String &p_str) const;
	signed char nocasecmp_to(const String &p_str) const;
	signed char naturalcasecmp_to(const String &p_str) const;
	signed char naturalnocasecmp_to(const String &p_str) const;
	signed char filecasecmp_to(const String &p_str) const;
	signed char filenocasecmp_to(const String &p_str) const;

	/* Search. */

	int find(const String &p_str, int p_from = 0) const;
	int find(const char *p_str, int p_from = 0) const;
	int find_char(char32_t p_char, int p_from = 0) const;
	int findn(const String &p_str, int p_from = 0) const;
	int findn(const char *p_str, int p_from = 0) const;
	int rfind(const String &p_str, int p_from = -1) const;
	int rfind_char(char32_t p_char, int p_from = -1) const;
	int rfindn(const String &p_str, int p_from = -1) const;
	int find_first_of_strings(const Vector<String> &p_strings, int p_from = 0, int *r_key = nullptr) const;
	bool contains(const String &p_str) const { return find(p_str) != -1; }
	bool contains(const char *p_str) const { return find(p_str) != -1; }
	bool contains_char(char32_t p_char) const { return find_char(p_char) != -1; }
	bool containsn(const String &p_str) const { return findn(p_str) != -1; }
	int count(const String &p_string, int p_from = 0, int p_to = 0) const;
	int countn(const String &p_string, int p_from = 0, int p_to = 0) const;
	bool begins_with(const String &p_string) const;
	bool begins_with(const char *p_string) const;
	bool ends_with(const String &p_string) const;
	bool ends_with(const char *p_string) const;
	bool is_subsequence_of(const String &p_string) const;
	bool is_subsequence_ofn(const String &p_string) const;
	bool match(const String &p_wildcard) const;
	bool matchn(const String &p_wildcard) const;
	Vector<String> bigrams() const;
	float similarity(const String &p_string) const;

	/* Case. */

	String to_lower() const;
	String to_upper() const;
	static char32_t char_to_lower(char32_t p_char);
	static char32_t char_to_upper(char32_t p_char);
	String split_compound_words() const;
	String capitalize() const;
	String to_camel_case() const;
	String to_pascal_case() const;
	String to_snake_case() const;
	String to_kebab_case() const;

	/* Numbers. */

	static String num_int64(int64_t p_num, int p_base = 10, bool p_capitalize_hex = false);
	static String num_uint64(uint64_t p_num, int p_base = 10, bool p_capitalize_hex = false);
	static int num_char_count(int64_t p_num);
	static String num(double p_num, int p_decimals = -1);
	static String num_auto(double p_num, bool p_trailing_zero = false);
	static String num_auto(float p_num, bool p_trailing_zero = false);
	static String num_scientific(double p_num);
	static String num_scientific(float p_num);
	static String humanize_size(uint64_t p_size);
	String pad_decimals(int p_digits) const;
	String pad_zeros(int p_digits) const;

	int64_t to_int() const;
	static int64_t to_int(const char32_t *p_str, int p_len = -1, bool p_clamp = false);
	double to_float() const;
	static double to_float(const char32_t *p_str, const char32_t **r_end = nullptr);
	int64_t hex_to_int() const;
	int64_t bin_to_int() const;
	Vector<uint8_t> hex_decode() const;

	bool is_valid_int() const;
	bool is_valid_float() const;
	bool is_valid_hex_number(bool p_with_prefix) const;
	bool is_numeric_text() const;

	/* Editing. */

	String substr(int p_from, int p_chars = -1) const;
	String left(int p_len) const;
	String right(int p_len) const;
	String erase(int p_pos, int p_chars = 1) const;
	String insert(int p_at_pos, const String &p_string) const;
	String replace(const String &p_key, const String &p_with) const;
	String replace(const char *p_key, const char *p_with) const;
	String replacen(const String &p_key, const String &p_with) const;
	String replace_first(const String &p_key, const String &p_with) const;
	String replace_first(const char *p_key, const char *p_with) const;
	String replace_char(char32_t p_key, char32_t p_with) const;
	String replace_chars(const String &p_keys, char32_t p_with) const;
	String replace_chars(const char *p_keys, char32_t p_with) const;
	String remove_char(char32_t p_what) const;
	String remove_chars(const String &p_chars) const;
	String remove_chars(const char *p_chars) const;
	String repeat(int p_count) const;
	String lpad(int p_min_length, const String &p_character = " ") const;
	String rpad(int p_min_length, const String &p_character = " ") const;
	String reverse() const;
	String strip_edges(bool p_left = true, bool p_right = true) const;
	String lstrip(const String &p_chars) const;
	String rstrip(const String &p_chars) const;
	String strip_escapes() const;
	String trim_prefix(const String &p_prefix) const;
	String trim_prefix(const char *p_prefix) const;
	String trim_suffix(const String &p_suffix) const;
	String trim_suffix(const char *p_suffix) const;
	String indent(const String &p_prefix) const;
	String dedent() const;
	String quote(const String &p_quotechar = "\"") const;
	String unquote() const;
	bool is_quoted() const;

	Vector<String> split(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split_spaces(int p_maxsplit = 0) const;
	Vector<double> split_floats(const String &p_splitter, bool p_allow_empty = true) const;
	Vector<float> split_floats_multi(const Vector<String> &p_splitters, bool p_allow_empty = true) const;
	Vector<int> split_ints(const String &p_splitter, bool p_allow_empty = true) const;
	String get_slice(const String &p_splitter, int p_slice) const;
	String get_slice(const char *p_splitter, int p_slice) const;
	String get_slicec(char32_t p_splitter, int p_slice) const;
	int get_slice_count(const String &p_splitter) const;
	int get_slice_count(const char *p_splitter) const;
	String join(const Vector<String> &p_parts) const;

	/* Paths, URLs, escapes and validation. */

	String get_base_dir() const;
	String get_file() const;
	String get_basename() const;
	String get_extension() const;
	String path_join(const String &p_file) const;
	String simplify_path() const;
	bool is_absolute_path() const;
	bool is_relative_path() const { return !is_absolute_path(); }
	bool is_network_share_path() const;
	bool is_resource_file() const;
	String relative_path_to(const String &p_path) const;
	String relative_path_to_file(const String &p_path) const;
	Error parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const;
	String uri_encode() const;
	String uri_decode() const;
	String uri_file_decode() const;
	String c_escape() const;
	String c_escape_multiline() const;
	String c_unescape() const;
	String json_escape() const;
	String xml_escape(bool p_escape_quotes = false) const;
	String xml_unescape() const;
	String encode_property_name() const;
	String validate_node_name() const;
	String validate_filename() const;
	String validate_unicode_identifier() const;
	bool is_valid_filename() const;
	bool is_valid_ascii_identifier() const;
	bool is_valid_unicode_identifier() const;
	bool is_valid_html_color() const;
	bool is_valid_ip_address() const;

	/* Formatting (core/string/ustring_format.cpp). */

	String sprintf(const Span<Variant> &p_args, bool *r_error) const;
	String format(const Variant &p_values, const String &p_placeholder = "{_}") const;
};

template <>
struct is_zero_constructible<String> : std::true_type {};

bool operator==(const char *p_chr, const String &p_str);
bool operator!=(const char *p_chr, const String &p_str);
String operator+(const char *p_chr, const String &p_str);
String operator+(char32_t p_chr, const String &p_str);

String itos(int64_t p_val);
String uitos(uint64_t p_val);
String int_to_string(int64_t p_val);
String uint_to_string(uint64_t p_val);
String real_to_string(double p_val);

// Decimal text to double (the engine's own locale-free reader); r_end, when
// given, receives the position just after the last character taken.
template <typename C>
double built_in_strtod(const C *p_string, C **r_end = nullptr);

// The text translated by the translation server, or the text itself when
// there is none.
String translate_text(const String &p_text, const String &p_context = String());

// Sorting helpers for containers of Strings.
struct NoCaseComparator {
	bool operator()(const String &p_a, const String &p_b) const { return p_a.nocasecmp_to(p_b) < 0; }
};

struct NaturalNoCaseComparator {
	bool operator()(const String &p_a, const String &p_b) const { return p_a.naturalnocasecmp_to(p_b) < 0; }
};

struct FileNoCaseComparator {
	bool operator()(const String &p_a, const String &p_b) const { return p_a.filenocasecmp_to(p_b) < 0; }
};
