#include "core/io/json.h"

#include "core/error/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

const char *JSON::tk_name[TK_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"identifier",
	"string",
	"number",
	"':'",
	"','",
	"EOF",
};

/*************************************************************************/
/*  Reading.                                                             */
/*************************************************************************/

static _FORCE_INLINE_ bool json_is_digit(char32_t c) {
	return c >= '0' && c <= '9';
}

static _FORCE_INLINE_ bool json_is_ascii_letter(char32_t c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value of a hexadecimal digit, -1 for anything else.
static _FORCE_INLINE_ int json_hex_value(char32_t c) {
	if (c >= '0' && c <= '9') {
		return int(c - '0');
	}
	if (c >= 'a' && c <= 'f') {
		return int(c - 'a' + 10);
	}
	if (c >= 'A' && c <= 'F') {
		return int(c - 'A' + 10);
	}
	return -1;
}

static String json_string_from(const char32_t *p_chars, int p_len) {
	String s;
	s.append_utf32_unchecked(p_chars, p_len);
	return s;
}

static _FORCE_INLINE_ bool json_text_is(const char32_t *p_chars, int p_len, const char *p_word) {
	for (int i = 0; i < p_len; i++) {
		if (p_word[i] == 0 || p_chars[i] != char32_t(uint8_t(p_word[i]))) {
			return false;
		}
	}
	return p_word[p_len] == 0;
}

// Reads the four hexadecimal digits at p_str; the text's terminator ends the
// scan before any read past it.
static Error json_read_hex4(const char32_t *p_str, char32_t &r_value, String &r_err_str) {
	char32_t value = 0;
	for (int j = 0; j < 4; j++) {
		const char32_t c = p_str[j];
		if (c == 0) {
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		const int digit = json_hex_value(c);
		if (digit < 0) {
			r_err_str = "Malformed hex constant in string";
			return ERR_PARSE_ERROR;
		}
		value = (value << 4) | char32_t(digit);
	}
	r_value = value;
	return OK;
}

// Reads a number where the core decimal reader would (a sign, digits with at
// most one point, an exponent only when digits follow it) and returns the code
// points consumed, 0 when no digit is present. The value is the correctly
// rounded double of that text; the core reader, which scales by powers of ten,
// loses precision far from 1 (5e-324 would read as 0), so it only decides the
// values that do not fit a double (with its warning for huge exponents).
static int json_read_number(const char32_t *p_str, Variant &r_value) {
	const char32_t *p = p_str;
	const bool negative = *p == '-';
	if (negative) {
		p++;
	}
	// Whole numbers of up to 15 digits, the most common by far, are exact in a
	// double: they need no decimal reader.
	{
		const char32_t *q = p;
		uint64_t whole = 0;
		while (json_is_digit(*q) && q - p < 16) {
			whole = whole * 10 + uint64_t(*q - '0');
			q++;
		}
		const int count = int(q - p);
		if (count > 0 && count <= 15 && *q != '.' && *q != 'e' && *q != 'E' && !json_is_digit(*q)) {
			const double value = double(whole);
			r_value = negative ? -value : value;
			return int(q - p_str);
		}
	}
	bool point = false;
	bool digits = false;
	while (true) {
		if (json_is_digit(*p)) {
			digits = true;
		} else if (*p == '.' && !point) {
			point = true;
		} else {
			break;
		}
		p++;
	}
	if (!digits) {
		r_value = 0.0;
		return 0;
	}
	if (*p == 'e' || *p == 'E') {
		const char32_t *e = p + 1;
		if (*e == '-' || *e == '+') {
			e++;
		}
		if (json_is_digit(*e)) {
			while (json_is_digit(*e)) {
				e++;
			}
			p = e;
		}
	}

	const int len = int(p - p_str);
	char small[64];
	LocalVector<char> large;
	char *text = small;
	if (len > int(sizeof(small))) {
		large.resize(uint32_t(len));
		text = large.ptr();
	}
	// "+" in the exponent is all from_chars refuses of the text above.
	int n = 0;
	for (int i = 0; i < len; i++) {
		if (p_str[i] != '+') {
			text[n++] = char(p_str[i]);
		}
	}
	double value = 0.0;
	const std::from_chars_result res = std::from_chars(text, text + n, value);
	if (res.ec != std::errc() || res.ptr != text + n) {
		value = String::to_float(p_str);
	}
	r_value = value;
	return len;
}

// A space, tab, carriage return or line feed.
static _FORCE_INLINE_ bool json_is_blank(char32_t c) {
	constexpr uint64_t BLANKS = (uint64_t(1) << ' ') | (uint64_t(1) << '\t') | (uint64_t(1) << '\r') | (uint64_t(1) << '\n');
	return c <= ' ' && ((BLANKS >> c) & 1) != 0;
}

// The first index from p_index on that does not hold a space (indented text
// is mostly spaces). Whole blocks are compared only where they end before the
// terminator at p_len.
static _FORCE_INLINE_ int json_skip_spaces(const char32_t *p_str, int p_index, int p_len) {
#ifdef __SSE2__
	const __m128i spaces = _mm_set1_epi32(' ');
	// Indentation comes in runs: sixteen code points at a time, their four
	// comparisons packed into one byte mask.
	while (p_index + 16 <= p_len) {
		const __m128i *blocks = reinterpret_cast<const __m128i *>(p_str + p_index);
		const __m128i low = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(blocks), spaces), _mm_cmpeq_epi32(_mm_loadu_si128(blocks + 1), spaces));
		const __m128i high = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(blocks + 2), spaces), _mm_cmpeq_epi32(_mm_loadu_si128(blocks + 3), spaces));
		const int mask = _mm_movemask_epi8(_mm_packs_epi16(low, high));
		if (mask != 0xFFFF) {
			return p_index + __builtin_ctz(~unsigned(mask));
		}
		p_index += 16;
	}
	while (p_index + 4 <= p_len) {
		const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p_str + p_index));
		const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(block, spaces)));
		if (mask != 0xF) {
			return p_index + __builtin_ctz(~unsigned(mask));
		}
		p_index += 4;
	}
#else
	(void)p_len;
#endif
	while (p_str[p_index] == ' ') {
		p_index++;
	}
	return p_index;
}

// The first index from p_index on that holds a quote, a backslash, a line
// break or the terminator: what ends the plain part of a string.
static _FORCE_INLINE_ int json_skip_plain(const char32_t *p_str, int p_index, int p_len) {
#ifdef __SSE2__
	const __m128i quote = _mm_set1_epi32('"');
	const __m128i backslash = _mm_set1_epi32('\\');
	const __m128i line_break = _mm_set1_epi32('\n');
	const __m128i zero = _mm_setzero_si128();
	while (p_index + 4 <= p_len) {
		const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p_str + p_index));
		const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(block, quote), _mm_cmpeq_epi32(block, backslash)),
				_mm_or_si128(_mm_cmpeq_epi32(block, line_break), _mm_cmpeq_epi32(block, zero)));
		const int mask = _mm_movemask_ps(_mm_castsi128_ps(hits));
		if (mask != 0) {
			return p_index + __builtin_ctz(unsigned(mask));
		}
		p_index += 4;
	}
#else
	(void)p_len;
#endif
	while (true) {
		const char32_t c = p_str[p_index];
		if (c == '"' || c == '\\' || c == '\n' || c == 0) {
			return p_index;
		}
		p_index++;
	}
}

// Texts that recur in a document (keys above all) are made into a String once
// and shared by every value that holds them: a String copies on write, so the
// sharing cannot be seen through the values. Long texts are not worth a lookup.
// The table is a cache of pairs of entries: a text is looked for in its pair
// only, and a new text takes the pair's first place, pushing the older one
// out, so that the texts still recurring stay however many others pass. It has
// a fixed size and lives on the stack (a heap block of this size would make the
// allocator tidy its free lists on every document), so a document of unique
// texts costs little more than without it.
class JSONStringCache {
	struct Entry {
		uint32_t hash = 0; // 0 marks a free place.
		String text;
	};

	static constexpr uint32_t PAIRS = 512;

	Entry entries[PAIRS * 2];

	// From the length and up to six code points (the first, middle and last
	// pairs): recurring texts are found by the comparison that follows, and a
	// hash over every code point would cost more than the lookup saves.
	static _FORCE_INLINE_ uint32_t _hash(const char32_t *p_chars, int p_len) {
		uint64_t h = uint64_t(p_len) * 0x9E3779B97F4A7C15ull;
		if (p_len >= 2) {
			uint64_t first, middle, last;
			memcpy(&first, p_chars, sizeof(first));
			memcpy(&middle, p_chars + (p_len - 2) / 2, sizeof(middle));
			memcpy(&last, p_chars + p_len - 2, sizeof(last));
			h ^= first * 0xC2B2AE3D27D4EB4Full;
			h ^= middle * 0x165667B19E3779F9ull;
			h ^= last * 0x27D4EB2F165667C5ull;
		} else {
			h ^= uint64_t(p_chars[0]) * 0xC2B2AE3D27D4EB4Full;
		}
		// Texts alike but for a few code points (numbered keys) must still
		// land in different pairs: every bit of the mix reaches the low ones.
		h ^= h >> 33;
		h *= 0xFF51AFD7ED558CCDull;
		h ^= h >> 33;
		return uint32_t(h) | 1;
	}

	static _FORCE_INLINE_ bool _holds(const Entry &p_entry, uint32_t p_hash, const char32_t *p_chars, int p_len) {
		return p_entry.hash == p_hash && p_entry.text.length() == p_len && memcmp(p_entry.text.get_data(), p_chars, size_t(p_len) * sizeof(char32_t)) == 0;
	}

public:
	static constexpr int MAX_LENGTH = 48;

	// Sets r_value to the String of the code points.
	void assign(Variant &r_value, const char32_t *p_chars, int p_len) {
		if (p_len > MAX_LENGTH) {
			r_value = json_string_from(p_chars, p_len);
			return;
		}
		if (p_len == 0) {
			r_value = String();
			return;
		}
		const uint32_t hash = _hash(p_chars, p_len);
		Entry *pair = &entries[(hash % PAIRS) * 2];
		if (_holds(pair[0], hash, p_chars, p_len)) {
			r_value = pair[0].text;
			return;
		}
		if (_holds(pair[1], hash, p_chars, p_len)) {
			// The text found last comes first.
			std::swap(pair[0].hash, pair[1].hash);
			std::swap(pair[0].text, pair[1].text);
			r_value = pair[0].text;
			return;
		}
		String text = json_string_from(p_chars, p_len);
		r_value = text;
		pair[1].hash = pair[0].hash;
		pair[1].text = std::move(pair[0].text);
		pair[0].hash = hash;
		pair[0].text = std::move(text);
	}
};

// One reading of one text. The values of an open array or object wait on one
// shared stack until the closing bracket, and the container is then made at
// its final size in one step.
class JSON::Parser {
	const char32_t *str = nullptr;
	int len = 0;
	int index = 0;

	TokenType tk_type = TK_EOF;
	// A string's or number's value.
	Variant tk_value;
	// Where an identifier stands in the text.
	int tk_start = 0;
	int tk_len = 0;

	LocalVector<Variant> pending;
	LocalVector<char32_t> unescaped;
	JSONStringCache strings;

	Error _read_escaped_string(int p_start);

public:
	int line = 0;
	String &err_str;

	_FORCE_INLINE_ Error get_token();
	Error parse_value(Variant &r_value, int p_depth);
	Error parse_array(Variant &r_value, int p_depth);
	Error parse_object(Variant &r_value, int p_depth);

	_FORCE_INLINE_ TokenType token_type() const { return tk_type; }
	_FORCE_INLINE_ bool at_end() const { return index >= len; }

	Parser(const String &p_text, String &r_err_str) :
			str(p_text.get_data()), len(p_text.length()), err_str(r_err_str) {
		pending.reserve(32);
	}
};

// The rest of a string from the first backslash on; the text before it
// starts at p_start.
Error JSON::Parser::_read_escaped_string(int p_start) {
	unescaped.clear();
	for (int i = p_start; i < index; i++) {
		unescaped.push_back(str[i]);
	}
	while (true) {
		char32_t s = str[index];
		if (s == 0) {
			err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		if (s == '"') {
			break;
		}
		if (s == '\\') {
			index++;
			const char32_t next = str[index];
			char32_t res = 0;
			switch (next) {
				case 0:
					err_str = "Unterminated string";
					return ERR_PARSE_ERROR;
				case '"':
				case '\\':
				case '/':
					res = next;
					break;
				case 'b':
					res = 8;
					break;
				case 'f':
					res = 12;
					break;
				case 'n':
					res = 10;
					break;
				case 'r':
					res = 13;
					break;
				case 't':
					res = 9;
					break;
				case 'u': {
					Error err = json_read_hex4(str + index + 1, res, err_str);
					if (err != OK) {
						return err;
					}
					index += 4;
					if (res >= 0xD800 && res <= 0xDBFF) {
						// A lead surrogate must be followed directly by a trail.
						if (str[index + 1] != '\\' || str[index + 2] != 'u') {
							err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
							return ERR_PARSE_ERROR;
						}
						char32_t trail = 0;
						err = json_read_hex4(str + index + 3, trail, err_str);
						if (err != OK) {
							return err;
						}
						if (trail < 0xDC00 || trail > 0xDFFF) {
							err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
							return ERR_PARSE_ERROR;
						}
						res = 0x10000 + ((res - 0xD800) << 10) + (trail - 0xDC00);
						index += 6;
					} else if (res >= 0xDC00 && res <= 0xDFFF) {
						err_str = "Invalid UTF-16 sequence in string, unpaired trail surrogate";
						return ERR_PARSE_ERROR;
					} else if (res == 0) {
						// A NUL inside a String would end it for every reader
						// that stops at the terminator.
						res = 0xFFFD;
					}
				} break;
				default:
					err_str = "Invalid escape sequence";
					return ERR_PARSE_ERROR;
			}
			unescaped.push_back(res);
		} else {
			if (s == '\n') {
				line++;
			}
			unescaped.push_back(s);
		}
		index++;
	}
	tk_type = TK_STRING;
	strings.assign(tk_value, unescaped.ptr(), int(unescaped.size()));
	index++;
	return OK;
}

Error JSON::Parser::get_token() {
	if (len < 1) {
		err_str = "Unknown error getting token";
		return ERR_PARSE_ERROR;
	}

	// Every scan below stops at the text's terminating NUL, which lies at len.
	while (true) {
		char32_t c = str[index];
		// Blanks between tokens, the most frequent characters of indented text.
		while (json_is_blank(c)) {
			if (c == '\n') {
				line++;
			} else if (c == ' ') {
				index = json_skip_spaces(str, index, len);
				c = str[index];
				continue;
			}
			c = str[++index];
		}
		switch (c) {
			case 0:
				tk_type = TK_EOF;
				return OK;
			case '{':
				tk_type = TK_CURLY_BRACKET_OPEN;
				index++;
				return OK;
			case '}':
				tk_type = TK_CURLY_BRACKET_CLOSE;
				index++;
				return OK;
			case '[':
				tk_type = TK_BRACKET_OPEN;
				index++;
				return OK;
			case ']':
				tk_type = TK_BRACKET_CLOSE;
				index++;
				return OK;
			case ':':
				tk_type = TK_COLON;
				index++;
				return OK;
			case ',':
				tk_type = TK_COMMA;
				index++;
				return OK;
			case '"': {
				index++;
				const int start = index;
				// Plain strings (no escapes) are taken from the text in one piece.
				while (true) {
					index = json_skip_plain(str, index, len);
					const char32_t s = str[index];
					if (s == '"') {
						tk_type = TK_STRING;
						strings.assign(tk_value, str + start, index - start);
						index++;
						return OK;
					}
					if (s == 0) {
						err_str = "Unterminated string";
						return ERR_PARSE_ERROR;
					}
					if (s == '\\') {
						break;
					}
					if (s == '\n') {
						line++;
					}
					index++;
				}
				return _read_escaped_string(start);
			}
			default:
				if (c <= 32) {
					index++;
					break;
				}
				if (c == '-' || json_is_digit(c)) {
					index += json_read_number(str + index, tk_value);
					tk_type = TK_NUMBER;
					return OK;
				}
				if (json_is_ascii_letter(c)) {
					tk_start = index;
					while (json_is_ascii_letter(str[index])) {
						index++;
					}
					tk_len = index - tk_start;
					tk_type = TK_IDENTIFIER;
					return OK;
				}
				err_str = "Unexpected character";
				return ERR_PARSE_ERROR;
		}
	}
}

// Reads the value that starts with the current token. r_value is set only
// when the whole value was read.
Error JSON::Parser::parse_value(Variant &r_value, int p_depth) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}

	switch (tk_type) {
		case TK_CURLY_BRACKET_OPEN:
			return parse_object(r_value, p_depth + 1);
		case TK_BRACKET_OPEN:
			return parse_array(r_value, p_depth + 1);
		case TK_IDENTIFIER: {
			const char32_t *id = str + tk_start;
			if (json_text_is(id, tk_len, "true")) {
				r_value = true;
			} else if (json_text_is(id, tk_len, "false")) {
				r_value = false;
			} else if (json_text_is(id, tk_len, "null")) {
				r_value = Variant();
			} else {
				err_str = vformat("Expected 'true', 'false', or 'null', got '%s'", json_string_from(id, tk_len));
				return ERR_PARSE_ERROR;
			}
			return OK;
		}
		case TK_STRING:
		case TK_NUMBER:
			// The token is spent: its value moves on without a count change.
			r_value = std::move(tk_value);
			return OK;
		default:
			err_str = vformat("Expected value, got '%s'", String(tk_name[tk_type]));
			return ERR_PARSE_ERROR;
	}
}

Error JSON::Parser::parse_array(Variant &r_value, int p_depth) {
	const uint32_t base = pending.size();
	bool need_comma = false;

	while (index < len) {
		Error err = get_token();
		if (err != OK) {
			return err;
		}

		if (tk_type == TK_BRACKET_CLOSE) {
			Array &array = VariantInternal::make_array(r_value);
			const int count = int(pending.size() - base);
			if (count > 0) {
				array.resize(count);
				for (int i = 0; i < count; i++) {
					array[i] = std::move(pending[base + uint32_t(i)]);
				}
				pending.resize(base);
			}
			return OK;
		}

		if (need_comma) {
			if (tk_type != TK_COMMA) {
				err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}

		// Read into a local: the nested values grow the pending stack.
		Variant v;
		err = parse_value(v, p_depth);
		if (err != OK) {
			return err;
		}
		pending.push_back(std::move(v));
		need_comma = true;
	}

	err_str = "Expected ']'";
	return ERR_PARSE_ERROR;
}

// Keys and values wait on the pending stack in turns.
Error JSON::Parser::parse_object(Variant &r_value, int p_depth) {
	const uint32_t base = pending.size();
	bool at_key = true;
	bool need_comma = false;

	while (index < len) {
		if (at_key) {
			Error err = get_token();
			if (err != OK) {
				return err;
			}

			if (tk_type == TK_CURLY_BRACKET_CLOSE) {
				Dictionary &object = VariantInternal::make_dictionary(r_value);
				const uint32_t count = pending.size() - base;
				if (count > 0) {
					// Past the smallest table, room for every pair at once saves
					// the rehashes of growing one pair at a time.
					const uint32_t pairs = count / 2;
					if (pairs > 12) {
						object.reserve(int(pairs + pairs / 3 + 1));
					}
					for (uint32_t i = base; i < pending.size(); i += 2) {
						object.set_moved(std::move(pending[i]), std::move(pending[i + 1]));
					}
					pending.resize(base);
				}
				return OK;
			}

			if (need_comma) {
				if (tk_type != TK_COMMA) {
					err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				need_comma = false;
				continue;
			}

			if (tk_type != TK_STRING) {
				err_str = "Expected key";
				return ERR_PARSE_ERROR;
			}

			pending.push_back(std::move(tk_value));
			err = get_token();
			if (err != OK) {
				return err;
			}
			if (tk_type != TK_COLON) {
				err_str = "Expected ':'";
				return ERR_PARSE_ERROR;
			}
			at_key = false;
		} else {
			Error err = get_token();
			if (err != OK) {
				return err;
			}

			Variant v;
			err = parse_value(v, p_depth);
			if (err != OK) {
				return err;
			}
			pending.push_back(std::move(v));
			need_comma = true;
			at_key = true;
		}
	}

	err_str = "Expected '}'";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_text(const String &p_text, Variant &r_value, String &r_err_str, int &r_err_line) {
	Parser parser(p_text, r_err_str);

	Error err = parser.get_token();
	if (err == OK) {
		err = parser.parse_value(r_value, 0);
	}

	// Nothing but blanks may follow the document.
	if (err == OK && !parser.at_end()) {
		err = parser.get_token();
		if (err != OK || parser.token_type() != TK_EOF) {
			r_err_str = "Expected 'EOF'";
			r_err_line = parser.line;
			r_value = Variant();
			return ERR_PARSE_ERROR;
		}
	}

	r_err_line = parser.line;
	return err;
}

Error JSON::parse(const String &p_json_string, bool p_keep_text) {
	Error err = _parse_text(p_json_string, data, err_str, err_line);
	if (err == OK) {
		err_line = 0;
	}
	if (p_keep_text) {
		text = p_json_string;
	}
	return err;
}

void JSON::set_data(const Variant &p_data) {
	data = p_data;
	text.clear();
}

Variant JSON::parse_string(const String &p_json_string) {
	Ref<JSON> json;
	json.instantiate();
	Error error = _parse_text(p_json_string, json->data, json->err_str, json->err_line);
	ERR_FAIL_COND_V_MSG(error != Error::OK, Variant(), vformat("Parse JSON failed. Error at line %d: %s", json->err_line, json->err_str));
	return json->data;
}

/*************************************************************************/
/*  Writing.                                                             */
/*************************************************************************/

// The text being written, as code points straight into the String that is
// handed back: no piece of it is a String of its own.
class JSON::Writer {
	String text;
	char32_t *base = nullptr;
	int used = 0;
	int room = 0;

	_NO_INLINE_ void _grow(int p_more) {
		int64_t wanted = MAX<int64_t>(int64_t(room) * 2, 4096);
		wanted = MAX<int64_t>(wanted, int64_t(used) + p_more);
		// The whole text must stay within a String's length.
		CRASH_COND_MSG(wanted >= int64_t(INT32_MAX), "JSON text too long.");
		const Error err = text.resize(int(wanted) + 1);
		CRASH_COND_MSG(err != OK, "Out of memory");
		base = text.ptrw();
		room = int(wanted);
	}

public:
	// Room for p_count more code points: write them from the returned position,
	// then hand the position after the last one to end_write.
	_FORCE_INLINE_ char32_t *begin_write(int p_count) {
		if (unlikely(p_count > room - used)) {
			_grow(p_count);
		}
		return base + used;
	}
	_FORCE_INLINE_ void end_write(const char32_t *p_end) { used = int(p_end - base); }

	_FORCE_INLINE_ void put(char32_t p_char) {
		char32_t *w = begin_write(1);
		*w = p_char;
		used++;
	}

	_FORCE_INLINE_ void put_ascii(const char *p_text, int p_len) {
		char32_t *w = begin_write(p_len);
		for (int i = 0; i < p_len; i++) {
			w[i] = char32_t(uint8_t(p_text[i]));
		}
		used += p_len;
	}

	void put_ascii(const char *p_text) {
		put_ascii(p_text, int(strlen(p_text)));
	}

	void put(const String &p_text) {
		const int len = p_text.length();
		if (len == 0) {
			return;
		}
		char32_t *w = begin_write(len);
		memcpy(w, p_text.ptr(), size_t(len) * sizeof(char32_t));
		used += len;
	}

	void put_repeated(const String &p_text, int p_count) {
		for (int i = 0; i < p_count; i++) {
			put(p_text);
		}
	}

	// A JSON string of the text, escaped as String::json_escape does.
	void put_quoted(const String &p_text) {
		const char32_t *s = p_text.get_data();
		const int len = p_text.length();
		// Each code point takes two places at most.
		char32_t *w = begin_write(len * 2 + 2);
		*w++ = '"';
		for (int i = 0; i < len; i++) {
			const char32_t c = s[i];
			if (likely(c > '"' && c != '\\')) {
				*w++ = c;
				continue;
			}
			switch (c) {
				case '\\':
					*w++ = '\\';
					*w++ = '\\';
					break;
				case 8:
					*w++ = '\\';
					*w++ = 'b';
					break;
				case 12:
					*w++ = '\\';
					*w++ = 'f';
					break;
				case 10:
					*w++ = '\\';
					*w++ = 'n';
					break;
				case 13:
					*w++ = '\\';
					*w++ = 'r';
					break;
				case 9:
					*w++ = '\\';
					*w++ = 't';
					break;
				case 11:
					*w++ = '\\';
					*w++ = 'v';
					break;
				case '"':
					*w++ = '\\';
					*w++ = '"';
					break;
				default:
					*w++ = c;
					break;
			}
		}
		*w++ = '"';
		end_write(w);
	}

	void put_int(int64_t p_value) {
		char digits[24];
		const std::to_chars_result res = std::to_chars(digits, digits + sizeof(digits), p_value);
		put_ascii(digits, int(res.ptr - digits));
	}

	String result() {
		if (used == 0) {
			return String();
		}
		text.resize(used + 1);
		base = nullptr;
		room = 0;
		used = 0;
		return std::move(text);
	}
};

// Printed once in the life of the process, for the first NaN written.
static std::atomic<bool> json_nan_warned{ false };

// Whether an identity is on the path from the root to the value being written.
static _FORCE_INLINE_ bool json_on_path(const LocalVector<const void *> &p_path, const void *p_id) {
	for (const void *id : p_path) {
		if (id == p_id) {
			return true;
		}
	}
	return false;
}

void JSON::_stringify(Writer &r_writer, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, LocalVector<const void *> &p_path, bool p_full_precision) {
	if (p_cur_indent > Variant::MAX_RECURSION_DEPTH) {
		r_writer.put_ascii("...");
		ERR_FAIL_MSG("JSON structure is too deep. Bailing.");
	}

	const bool indented = !p_indent.is_empty();

	switch (p_var.get_type()) {
		case Variant::NIL:
			r_writer.put_ascii("null", 4);
			return;
		case Variant::BOOL:
			if (p_var.operator bool()) {
				r_writer.put_ascii("true", 4);
			} else {
				r_writer.put_ascii("false", 5);
			}
			return;
		case Variant::INT:
			r_writer.put_int(VariantInternal::get_int(p_var));
			return;
		case Variant::FLOAT: {
			const double num = VariantInternal::get_float(p_var);
			if (num == 0) {
				r_writer.put_ascii("0.0", 3);
				return;
			}
			if (std::isinf(num)) {
				r_writer.put_ascii(num > 0 ? "1e99999" : "-1e99999");
				return;
			}
			if (std::isnan(num)) {
				if (!json_nan_warned.exchange(true)) {
					WARN_PRINT("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
				}
				r_writer.put_ascii("null", 4);
				return;
			}
			if (p_full_precision) {
				// A whole number below 10^15 is exact in a double, and its shortest
				// text is its integer digits (the form String::num_scientific
				// gives it, without exponent up to 15 digits).
				if (std::fabs(num) < 1e15 && num == std::trunc(num)) {
					r_writer.put_int(int64_t(num));
					r_writer.put_ascii(".0", 2);
					return;
				}
				const String text = String::num_scientific(num);
				r_writer.put(text);
				if (text.find_char('.') < 0 && text.find_char('e') < 0) {
					r_writer.put_ascii(".0", 2);
				}
				return;
			}
			const int decimals = MAX(1, 14 - int(std::floor(std::log10(std::fabs(num)))));
			r_writer.put(String::num(num, decimals));
			return;
		}
		case Variant::DICTIONARY: {
			// A handle of its own keeps the pairs alive while values that are
			// objects run their text conversion.
			const Dictionary d = VariantInternal::get<Dictionary>(p_var);
			const void *id = d.id();
			if (json_on_path(p_path, id)) {
				r_writer.put_ascii("\"{...}\"");
				ERR_FAIL_MSG("Converting circular structure to JSON.");
			}
			if (d.is_empty()) {
				r_writer.put_ascii("{}", 2);
				return;
			}

			r_writer.put('{');
			if (indented) {
				r_writer.put('\n');
			}
			p_path.push_back(id);

			bool first = true;
			auto write_pair = [&](const Variant &p_key, const Variant &p_value) {
				if (!first) {
					r_writer.put(',');
					if (indented) {
						r_writer.put('\n');
					}
				}
				first = false;
				if (indented) {
					r_writer.put_repeated(p_indent, p_cur_indent + 1);
				}
				if (p_key.get_type() == Variant::STRING) {
					r_writer.put_quoted(VariantInternal::get<String>(p_key));
				} else {
					r_writer.put_quoted(p_key.operator String());
				}
				r_writer.put(':');
				if (indented) {
					r_writer.put(' ');
				}
				_stringify(r_writer, p_value, p_indent, p_cur_indent + 1, p_sort_keys, p_path, p_full_precision);
			};

			if (p_sort_keys) {
				LocalVector<Variant> keys = d.get_key_vector();
				SortArray<Variant, StringLikeVariantOrder> sorter;
				sorter.sort(keys.ptr(), int64_t(keys.size()));
				for (const Variant &key : keys) {
					const Variant *value = d.getptr(key);
					write_pair(key, value ? *value : Variant());
				}
			} else {
				for (const KeyValue<Variant, Variant> &kv : d) {
					write_pair(kv.key, kv.value);
				}
			}

			if (indented) {
				r_writer.put('\n');
				r_writer.put_repeated(p_indent, p_cur_indent);
			}
			r_writer.put('}');
			p_path.remove_at(p_path.size() - 1);
			return;
		}
		case Variant::ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY: {
			const Array a = p_var.get_type() == Variant::ARRAY ? VariantInternal::get<Array>(p_var) : p_var.operator Array();
			if (a.is_empty()) {
				r_writer.put_ascii("[]", 2);
				return;
			}
			// The element storage identifies the array: an array on the current
			// path that holds itself shows up with the same storage again.
			const void *id = a.element_view().ptr();
			if (json_on_path(p_path, id)) {
				r_writer.put_ascii("\"[...]\"");
				ERR_FAIL_MSG("Converting circular structure to JSON.");
			}

			r_writer.put('[');
			if (indented) {
				r_writer.put('\n');
			}
			p_path.push_back(id);

			const int size = a.size();
			for (int i = 0; i < size; i++) {
				if (i > 0) {
					r_writer.put(',');
					if (indented) {
						r_writer.put('\n');
					}
				}
				if (indented) {
					r_writer.put_repeated(p_indent, p_cur_indent + 1);
				}
				_stringify(r_writer, a[i], p_indent, p_cur_indent + 1, p_sort_keys, p_path, p_full_precision);
			}

			if (indented) {
				r_writer.put('\n');
				r_writer.put_repeated(p_indent, p_cur_indent);
			}
			r_writer.put(']');
			p_path.remove_at(p_path.size() - 1);
			return;
		}
		case Variant::STRING:
			r_writer.put_quoted(VariantInternal::get<String>(p_var));
			return;
		default:
			r_writer.put_quoted(p_var.operator String());
			return;
	}
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	Writer writer;
	LocalVector<const void *> path;
	_stringify(writer, p_var, p_indent, 0, p_sort_keys, path, p_full_precision);
	return writer.result();
}

/*************************************************************************/
/*  Script interface.                                                    */
/*************************************************************************/

void JSON::_bind_methods() {
	ClassDB::bind_static_method("JSON", "stringify", &JSON::stringify, DEFVAL(""), DEFVAL(true), DEFVAL(false));
	ClassDB::bind_static_method("JSON", "parse_string", &JSON::parse_string);
	ClassDB::bind_method("parse", &JSON::parse, DEFVAL(false));

	ClassDB::bind_method("get_data", &JSON::get_data);
	ClassDB::bind_method("set_data", &JSON::set_data);
	ClassDB::bind_method("get_parsed_text", &JSON::get_parsed_text);
	ClassDB::bind_method("get_error_line", &JSON::get_error_line);
	ClassDB::bind_method("get_error_message", &JSON::get_error_message);

	ClassDB::bind_static_method("JSON", "from_native", &JSON::from_native, DEFVAL(false));
	ClassDB::bind_static_method("JSON", "to_native", &JSON::to_native, DEFVAL(false));

	ADD_PROPERTY(PropertyInfo(Variant::NIL, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_data", "get_data");
}

/*************************************************************************/
/*  Conversion to and from the JSON-safe form.                           */
/*************************************************************************/

static const char *json_type_key = "type";
static const char *json_args_key = "args";
static const char *json_props_key = "props";

static Dictionary json_tagged(Variant::Type p_type) {
	Dictionary d;
	d[json_type_key] = Variant::get_type_name(p_type);
	return d;
}

// The values of a packed array as JSON values of the stored type.
template <typename P, typename S>
static Array json_packed_args(const Variant &p_variant) {
	const P packed = p_variant;
	Array args;
	for (const auto &v : packed) {
		args.push_back(S(v));
	}
	return args;
}

static Dictionary json_tagged_args(Variant::Type p_type, const Array &p_args) {
	Dictionary d = json_tagged(p_type);
	d[json_args_key] = p_args;
	return d;
}

static _FORCE_INLINE_ void json_push_reals(Array &r_args, std::initializer_list<real_t> p_values) {
	for (real_t v : p_values) {
		r_args.push_back(double(v));
	}
}

static _FORCE_INLINE_ void json_push_ints(Array &r_args, std::initializer_list<int64_t> p_values) {
	for (int64_t v : p_values) {
		r_args.push_back(v);
	}
}

// A script can be named in the JSON-safe form only by a resource path.
static String json_script_path(const Ref<Script> &p_script) {
	const String path = p_script->get_path();
	if (path.is_empty() || !path.begins_with("res://")) {
		return String();
	}
	return path;
}

bool JSON::_encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerTypeInfo &p_type, bool p_full_objects) {
	if (p_type.type == Variant::NIL) {
		return true;
	}
	if (p_type.script.is_valid()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		const String path = json_script_path(p_type.script);
		ERR_FAIL_COND_V_MSG(path.is_empty(), false, "Failed to encode a path to a custom script for a container type.");
		r_dict[p_key] = path;
	} else if (p_type.class_name != StringName()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		r_dict[p_key] = String(p_type.class_name);
	} else {
		r_dict[p_key] = Variant::get_type_name(p_type.type);
	}
	return true;
}

Variant JSON::from_native(const Variant &p_variant, bool p_full_objects) {
	return _from_native(p_variant, p_full_objects, 0);
}

// The types without nested values, kept out of the recursive converter so that
// its stack frame stays small at a thousand levels.
static _NO_INLINE_ Variant json_leaf_from_native(const Variant &p_variant) {
	const Variant::Type type = p_variant.get_type();
	switch (type) {
		case Variant::INT:
			return String("i:") + p_variant.operator String();
		case Variant::FLOAT:
			return String("f:") + p_variant.operator String();
		case Variant::STRING:
			return String("s:") + p_variant.operator String();
		case Variant::STRING_NAME:
			return String("sn:") + p_variant.operator String();
		case Variant::NODE_PATH:
			return String("np:") + p_variant.operator String();

		case Variant::RID:
		case Variant::CALLABLE:
		case Variant::SIGNAL:
			return json_tagged(type);

		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			Array args;
			json_push_reals(args, { v.x, v.y });
			return json_tagged_args(type, args);
		}
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			Array args;
			json_push_ints(args, { v.x, v.y });
			return json_tagged_args(type, args);
		}
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			Array args;
			json_push_reals(args, { r.position.x, r.position.y, r.size.x, r.size.y });
			return json_tagged_args(type, args);
		}
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			Array args;
			json_push_ints(args, { r.position.x, r.position.y, r.size.x, r.size.y });
			return json_tagged_args(type, args);
		}
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			Array args;
			json_push_reals(args, { v.x, v.y, v.z });
			return json_tagged_args(type, args);
		}
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			Array args;
			json_push_ints(args, { v.x, v.y, v.z });
			return json_tagged_args(type, args);
		}
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			Array args;
			json_push_reals(args, { t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y });
			return json_tagged_args(type, args);
		}
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			Array args;
			json_push_reals(args, { v.x, v.y, v.z, v.w });
			return json_tagged_args(type, args);
		}
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			Array args;
			json_push_ints(args, { v.x, v.y, v.z, v.w });
			return json_tagged_args(type, args);
		}
		case Variant::PLANE: {
			const Plane p = p_variant;
			Array args;
			json_push_reals(args, { p.normal.x, p.normal.y, p.normal.z, p.d });
			return json_tagged_args(type, args);
		}
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			Array args;
			json_push_reals(args, { q.x, q.y, q.z, q.w });
			return json_tagged_args(type, args);
		}
		case Variant::AABB: {
			const ::AABB b = p_variant;
			Array args;
			json_push_reals(args, { b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z });
			return json_tagged_args(type, args);
		}
		case Variant::BASIS: {
			const Basis b = p_variant;
			Array args;
			json_push_reals(args, { b.rows[0].x, b.rows[1].x, b.rows[2].x, b.rows[0].y, b.rows[1].y, b.rows[2].y, b.rows[0].z, b.rows[1].z, b.rows[2].z });
			return json_tagged_args(type, args);
		}
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_variant;
			const Basis &b = t.basis;
			Array args;
			json_push_reals(args, { b.rows[0].x, b.rows[1].x, b.rows[2].x, b.rows[0].y, b.rows[1].y, b.rows[2].y, b.rows[0].z, b.rows[1].z, b.rows[2].z, t.origin.x, t.origin.y, t.origin.z });
			return json_tagged_args(type, args);
		}
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			Array args;
			for (int i = 0; i < 4; i++) {
				json_push_reals(args, { p.columns[i].x, p.columns[i].y, p.columns[i].z, p.columns[i].w });
			}
			return json_tagged_args(type, args);
		}
		case Variant::COLOR: {
			const Color c = p_variant;
			Array args;
			json_push_reals(args, { c.r, c.g, c.b, c.a });
			return json_tagged_args(type, args);
		}

		case Variant::PACKED_BYTE_ARRAY:
			return json_tagged_args(type, json_packed_args<PackedByteArray, int64_t>(p_variant));
		case Variant::PACKED_INT32_ARRAY:
			return json_tagged_args(type, json_packed_args<PackedInt32Array, int64_t>(p_variant));
		case Variant::PACKED_INT64_ARRAY:
			return json_tagged_args(type, json_packed_args<PackedInt64Array, int64_t>(p_variant));
		case Variant::PACKED_FLOAT32_ARRAY:
			return json_tagged_args(type, json_packed_args<PackedFloat32Array, double>(p_variant));
		case Variant::PACKED_FLOAT64_ARRAY:
			return json_tagged_args(type, json_packed_args<PackedFloat64Array, double>(p_variant));
		case Variant::PACKED_STRING_ARRAY:
			return json_tagged_args(type, json_packed_args<PackedStringArray, String>(p_variant));
		case Variant::PACKED_VECTOR2_ARRAY: {
			const PackedVector2Array packed = p_variant;
			Array args;
			for (const Vector2 &v : packed) {
				json_push_reals(args, { v.x, v.y });
			}
			return json_tagged_args(type, args);
		}
		case Variant::PACKED_VECTOR3_ARRAY: {
			const PackedVector3Array packed = p_variant;
			Array args;
			for (const Vector3 &v : packed) {
				json_push_reals(args, { v.x, v.y, v.z });
			}
			return json_tagged_args(type, args);
		}
		case Variant::PACKED_COLOR_ARRAY: {
			const PackedColorArray packed = p_variant;
			Array args;
			for (const Color &v : packed) {
				json_push_reals(args, { v.r, v.g, v.b, v.a });
			}
			return json_tagged_args(type, args);
		}
		case Variant::PACKED_VECTOR4_ARRAY: {
			const PackedVector4Array packed = p_variant;
			Array args;
			for (const Vector4 &v : packed) {
				json_push_reals(args, { v.x, v.y, v.z, v.w });
			}
			return json_tagged_args(type, args);
		}

		default:
			break;
	}
	ERR_FAIL_V_MSG(Variant(), vformat("Unhandled Variant type \"%s\".", Variant::get_type_name(type)));
}

// Objects are converted apart from the containers, for the same reason.
static _NO_INLINE_ Variant json_object_from_native(const Variant &p_variant, bool p_full_objects, int p_depth) {
	ERR_FAIL_COND_V(!p_full_objects, Variant());
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");

	const Object *obj = p_variant.get_validated_object();
	if (obj == nullptr) {
		return Variant();
	}
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), Variant());

	List<PropertyInfo> property_list;
	obj->get_property_list(&property_list);

	Array props;
	for (const PropertyInfo &pi : property_list) {
		if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		Variant value;
		if (pi.name == "script") {
			const Ref<Script> script = obj->get_script();
			if (script.is_valid()) {
				const String path = json_script_path(script);
				ERR_FAIL_COND_V_MSG(path.is_empty(), Variant(), "Failed to encode a path to a custom script.");
				value = path;
			}
		} else {
			value = obj->get(pi.name);
		}
		props.push_back(String(pi.name));
		props.push_back(JSON::_from_native(value, p_full_objects, p_depth + 1));
	}

	Dictionary ret;
	ret[json_type_key] = String(obj->get_class_name());
	ret[json_props_key] = props;
	return ret;
}

Variant JSON::_from_native(const Variant &p_variant, bool p_full_objects, int p_depth) {
	const Variant::Type type = p_variant.get_type();
	switch (type) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_variant;

		case Variant::OBJECT:
			return json_object_from_native(p_variant, p_full_objects, p_depth);

		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;

			Dictionary ret;
			ret[json_type_key] = Variant::get_type_name(type);
			if (!_encode_container_type(ret, "key_type", dict.get_key_type_info(), p_full_objects)) {
				return Variant();
			}
			if (!_encode_container_type(ret, "value_type", dict.get_value_type_info(), p_full_objects)) {
				return Variant();
			}

			Array args;
			ret[json_args_key] = args;
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");

			for (const KeyValue<Variant, Variant> &kv : dict) {
				args.push_back(_from_native(kv.key, p_full_objects, p_depth + 1));
				args.push_back(_from_native(kv.value, p_full_objects, p_depth + 1));
			}
			return ret;
		}

		case Variant::ARRAY: {
			const Array arr = p_variant;

			Variant ret;
			Array args;
			if (arr.is_typed()) {
				Dictionary d;
				d[json_type_key] = Variant::get_type_name(type);
				ContainerTypeInfo elem;
				elem.type = Variant::Type(arr.get_typed_builtin());
				elem.class_name = arr.get_typed_class_name();
				elem.script = arr.get_typed_script();
				if (!_encode_container_type(d, "elem_type", elem, p_full_objects)) {
					return Variant();
				}
				d[json_args_key] = args;
				ret = d;
			} else {
				ret = args;
			}

			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");

			const int size = arr.size();
			for (int i = 0; i < size; i++) {
				args.push_back(_from_native(arr[i], p_full_objects, p_depth + 1));
			}
			return ret;
		}

		default:
			return json_leaf_from_native(p_variant);
	}
}

// Frees an object made by the conversion when the conversion fails before a
// reference holds it: nothing else would. Reference-counted objects are held by
// the result value from the start and need no help.
struct JSONUnownedObjectGuard {
	Object *object = nullptr;

	~JSONUnownedObjectGuard() {
		if (object != nullptr && !object->is_ref_counted()) {
			memdelete(object);
		}
	}
};

bool JSON::_decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerTypeInfo &r_type, bool p_allow_objects) {
	if (!p_dict.has(p_key)) {
		return true;
	}

	const String type_name = p_dict[p_key];
	const Variant::Type builtin = Variant::get_type_by_name(type_name);
	if (builtin < Variant::VARIANT_MAX && builtin != Variant::OBJECT) {
		r_type.type = builtin;
		return true;
	}
	if (ClassDB::class_exists(type_name)) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		r_type.type = Variant::OBJECT;
		r_type.class_name = type_name;
		return true;
	}
	if (type_name.begins_with("res://")) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		ERR_FAIL_COND_V_MSG(!ResourceLoader::exists(type_name, "Script"), false, vformat("Invalid script path \"%s\".", type_name));
		const Ref<Script> script = ResourceLoader::load(type_name, "Script");
		ERR_FAIL_COND_V_MSG(script.is_null(), false, vformat("Can't load script at path \"%s\".", type_name));
		r_type.type = Variant::OBJECT;
		r_type.class_name = script->get_instance_base_type();
		r_type.script = script;
		return true;
	}
	ERR_FAIL_V_MSG(false, vformat("Invalid type \"%s\".", type_name));
}

Variant JSON::to_native(const Variant &p_json, bool p_allow_objects) {
	return _to_native(p_json, p_allow_objects, 0);
}

#define JSON_LOAD_ARGS(m_count)                                        \
	ERR_FAIL_COND_V(!dict.has("args"), Variant());              \
	const Array args = dict[json_args_key];                            \
	ERR_FAIL_COND_V(args.size() != (m_count), Variant());

#define JSON_LOAD_ARGS_MULTIPLE_OF(m_count)                            \
	ERR_FAIL_COND_V(!dict.has("args"), Variant());              \
	const Array args = dict[json_args_key];                            \
	ERR_FAIL_COND_V(args.size() % (m_count) != 0, Variant());

#define JSON_LOAD_ARGS_ANY()                                           \
	ERR_FAIL_COND_V(!dict.has("args"), Variant());              \
	const Array args = dict[json_args_key];

// A packed array of the given element type, each value converted from its
// stored JSON value.
template <typename P, typename E>
static P json_packed(const Array &p_args) {
	P packed;
	packed.resize(p_args.size());
	for (int i = 0; i < p_args.size(); i++) {
		packed.set(i, p_args[i].operator E());
	}
	return packed;
}

static _FORCE_INLINE_ real_t json_real(const Array &p_args, int p_index) {
	return real_t(p_args[p_index].operator double());
}

static _FORCE_INLINE_ int32_t json_int32(const Array &p_args, int p_index) {
	return p_args[p_index].operator int32_t();
}

// The tagged types without nested values, apart from the recursive converter
// so that its stack frame stays small at a thousand levels.
static _NO_INLINE_ Variant json_leaf_to_native(const Dictionary &dict, Variant::Type type, const String &type_name) {
	switch (type) {
		case Variant::NIL:
		case Variant::BOOL:
			ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" is JSON-compliant.", json_type_key, type_name));
			break;
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" must be represented as a string.", json_type_key, type_name));
			break;

		case Variant::RID:
			return ::RID();
		case Variant::CALLABLE:
			return Callable();
		case Variant::SIGNAL:
			return Signal();

		case Variant::VECTOR2: {
			JSON_LOAD_ARGS(2);
			return Vector2(json_real(args, 0), json_real(args, 1));
		}
		case Variant::VECTOR2I: {
			JSON_LOAD_ARGS(2);
			return Vector2i(json_int32(args, 0), json_int32(args, 1));
		}
		case Variant::RECT2: {
			JSON_LOAD_ARGS(4);
			return Rect2(json_real(args, 0), json_real(args, 1), json_real(args, 2), json_real(args, 3));
		}
		case Variant::RECT2I: {
			JSON_LOAD_ARGS(4);
			return Rect2i(json_int32(args, 0), json_int32(args, 1), json_int32(args, 2), json_int32(args, 3));
		}
		case Variant::VECTOR3: {
			JSON_LOAD_ARGS(3);
			return Vector3(json_real(args, 0), json_real(args, 1), json_real(args, 2));
		}
		case Variant::VECTOR3I: {
			JSON_LOAD_ARGS(3);
			return Vector3i(json_int32(args, 0), json_int32(args, 1), json_int32(args, 2));
		}
		case Variant::TRANSFORM2D: {
			JSON_LOAD_ARGS(6);
			Transform2D t;
			t.columns[0] = Vector2(json_real(args, 0), json_real(args, 1));
			t.columns[1] = Vector2(json_real(args, 2), json_real(args, 3));
			t.columns[2] = Vector2(json_real(args, 4), json_real(args, 5));
			return t;
		}
		case Variant::VECTOR4: {
			JSON_LOAD_ARGS(4);
			return Vector4(json_real(args, 0), json_real(args, 1), json_real(args, 2), json_real(args, 3));
		}
		case Variant::VECTOR4I: {
			JSON_LOAD_ARGS(4);
			return Vector4i(json_int32(args, 0), json_int32(args, 1), json_int32(args, 2), json_int32(args, 3));
		}
		case Variant::PLANE: {
			JSON_LOAD_ARGS(4);
			Plane p;
			p.normal = Vector3(json_real(args, 0), json_real(args, 1), json_real(args, 2));
			p.d = json_real(args, 3);
			return p;
		}
		case Variant::QUATERNION: {
			JSON_LOAD_ARGS(4);
			Quaternion q;
			q.x = json_real(args, 0);
			q.y = json_real(args, 1);
			q.z = json_real(args, 2);
			q.w = json_real(args, 3);
			return q;
		}
		case Variant::AABB: {
			JSON_LOAD_ARGS(6);
			return ::AABB(Vector3(json_real(args, 0), json_real(args, 1), json_real(args, 2)), Vector3(json_real(args, 3), json_real(args, 4), json_real(args, 5)));
		}
		case Variant::BASIS: {
			JSON_LOAD_ARGS(9);
			Basis b;
			for (int col = 0; col < 3; col++) {
				for (int row = 0; row < 3; row++) {
					b.rows[row][col] = json_real(args, col * 3 + row);
				}
			}
			return b;
		}
		case Variant::TRANSFORM3D: {
			JSON_LOAD_ARGS(12);
			Transform3D t;
			for (int col = 0; col < 3; col++) {
				for (int row = 0; row < 3; row++) {
					t.basis.rows[row][col] = json_real(args, col * 3 + row);
				}
			}
			t.origin = Vector3(json_real(args, 9), json_real(args, 10), json_real(args, 11));
			return t;
		}
		case Variant::PROJECTION: {
			JSON_LOAD_ARGS(16);
			Projection p;
			for (int col = 0; col < 4; col++) {
				p.columns[col] = Vector4(json_real(args, col * 4 + 0), json_real(args, col * 4 + 1), json_real(args, col * 4 + 2), json_real(args, col * 4 + 3));
			}
			return p;
		}
		case Variant::COLOR: {
			JSON_LOAD_ARGS(4);
			return Color(json_real(args, 0), json_real(args, 1), json_real(args, 2), json_real(args, 3));
		}

		case Variant::PACKED_BYTE_ARRAY: {
			JSON_LOAD_ARGS_ANY();
			return json_packed<PackedByteArray, uint8_t>(args);
		}
		case Variant::PACKED_INT32_ARRAY: {
			JSON_LOAD_ARGS_ANY();
			return json_packed<PackedInt32Array, int32_t>(args);
		}
		case Variant::PACKED_INT64_ARRAY: {
			JSON_LOAD_ARGS_ANY();
			return json_packed<PackedInt64Array, int64_t>(args);
		}
		case Variant::PACKED_FLOAT32_ARRAY: {
			JSON_LOAD_ARGS_ANY();
			return json_packed<PackedFloat32Array, float>(args);
		}
		case Variant::PACKED_FLOAT64_ARRAY: {
			JSON_LOAD_ARGS_ANY();
			return json_packed<PackedFloat64Array, double>(args);
		}
		case Variant::PACKED_STRING_ARRAY: {
			JSON_LOAD_ARGS_ANY();
			return json_packed<PackedStringArray, String>(args);
		}
		case Variant::PACKED_VECTOR2_ARRAY: {
			JSON_LOAD_ARGS_MULTIPLE_OF(2);
			PackedVector2Array packed;
			packed.resize(args.size() / 2);
			for (int i = 0; i < packed.size(); i++) {
				packed.set(i, Vector2(json_real(args, i * 2 + 0), json_real(args, i * 2 + 1)));
			}
			return packed;
		}
		case Variant::PACKED_VECTOR3_ARRAY: {
			JSON_LOAD_ARGS_MULTIPLE_OF(3);
			PackedVector3Array packed;
			packed.resize(args.size() / 3);
			for (int i = 0; i < packed.size(); i++) {
				packed.set(i, Vector3(json_real(args, i * 3 + 0), json_real(args, i * 3 + 1), json_real(args, i * 3 + 2)));
			}
			return packed;
		}
		case Variant::PACKED_COLOR_ARRAY: {
			JSON_LOAD_ARGS_MULTIPLE_OF(4);
			PackedColorArray packed;
			packed.resize(args.size() / 4);
			for (int i = 0; i < packed.size(); i++) {
				packed.set(i, Color(json_real(args, i * 4 + 0), json_real(args, i * 4 + 1), json_real(args, i * 4 + 2), json_real(args, i * 4 + 3)));
			}
			return packed;
		}
		case Variant::PACKED_VECTOR4_ARRAY: {
			JSON_LOAD_ARGS_MULTIPLE_OF(4);
			PackedVector4Array packed;
			packed.resize(args.size() / 4);
			for (int i = 0; i < packed.size(); i++) {
				packed.set(i, Vector4(json_real(args, i * 4 + 0), json_real(args, i * 4 + 1), json_real(args, i * 4 + 2), json_real(args, i * 4 + 3)));
			}
			return packed;
		}

		default:
			break;
	}
	ERR_FAIL_V_MSG(Variant(), vformat("Invalid type \"%s\".", type_name));
}

// An object of a registered class with its stored properties.
static _NO_INLINE_ Variant json_object_to_native(const Dictionary &dict, const String &type_name, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(!ClassDB::class_exists(type_name), Variant(), vformat("Invalid type \"%s\".", type_name));
	ERR_FAIL_COND_V(!p_allow_objects, Variant());
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
	ERR_FAIL_COND_V(!dict.has("props"), Variant());

	const Array props = dict[json_props_key];
	ERR_FAIL_COND_V(props.size() % 2 != 0, Variant());

	ERR_FAIL_COND_V(!ClassDB::can_instantiate(dict["type"]), Variant());

	Object *obj = ClassDB::instantiate(type_name);
	ERR_FAIL_NULL_V(obj, Variant());

	// Held first, so that setters and scripts run during the
	// assignments cannot free a reference-counted object.
	JSONUnownedObjectGuard guard;
	guard.object = obj;
	Variant ret;
	if (obj->is_ref_counted()) {
		const Ref<RefCounted> holder(static_cast<RefCounted *>(obj));
		ret = holder;
	} else {
		ret = obj;
	}

	for (int i = 0; i < props.size() / 2; i++) {
		const StringName name = props[i * 2 + 0];
		const Variant value = JSON::_to_native(props[i * 2 + 1], p_allow_objects, p_depth + 1);

		if (name == "script" && value.get_type() != Variant::NIL) {
			const String path = value;
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), Variant(), vformat("Invalid script path \"%s\".", path));
			const Ref<Script> script = ResourceLoader::load(path, "Script");
			ERR_FAIL_COND_V_MSG(script.is_null(), Variant(), vformat("Can't load script at path \"%s\".", path));
			obj->set_script(script);
		} else {
			obj->set(name, value);
		}
	}
	guard.object = nullptr;
	return ret;
}

Variant JSON::_to_native(const Variant &p_json, bool p_allow_objects, int p_depth) {
	switch (p_json.get_type()) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_json;

		case Variant::STRING: {
			const String s = p_json;
			if (s.begins_with("i:")) {
				return s.substr(2).to_int();
			} else if (s.begins_with("f:")) {
				const String sub = s.substr(2);
				if (sub == "inf") {
					return INFINITY;
				} else if (sub == "-inf") {
					return -INFINITY;
				} else if (sub == "nan") {
					return NAN;
				}
				return String::to_float(sub.get_data());
			} else if (s.begins_with("s:")) {
				return s.substr(2);
			} else if (s.begins_with("sn:")) {
				return StringName(s.substr(3));
			} else if (s.begins_with("np:")) {
				return NodePath(s.substr(3));
			}
			ERR_FAIL_V_MSG(Variant(), "Invalid string, the type prefix is not recognized.");
			break;
		}

		case Variant::ARRAY: {
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Array(), "Variant is too deep. Bailing.");
			const Array arr = p_json;
			Array ret;
			ret.resize(arr.size());
			for (int i = 0; i < arr.size(); i++) {
				ret[i] = _to_native(arr[i], p_allow_objects, p_depth + 1);
			}
			return ret;
		}

		case Variant::DICTIONARY: {
			const Dictionary dict = p_json;
			ERR_FAIL_COND_V(!dict.has("type"), Variant());

			const String type_name = dict[json_type_key];
			const Variant::Type type = Variant::get_type_by_name(type_name);

			switch (type) {
				case Variant::DICTIONARY: {
					JSON_LOAD_ARGS_MULTIPLE_OF(2);

					ContainerTypeInfo key_type;
					if (!_decode_container_type(dict, "key_type", key_type, p_allow_objects)) {
						return Variant();
					}
					ContainerTypeInfo value_type;
					if (!_decode_container_type(dict, "value_type", value_type, p_allow_objects)) {
						return Variant();
					}

					Dictionary ret;
					if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
						ret.set_typed(key_type, value_type);
					}

					ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");

					for (int i = 0; i < args.size() / 2; i++) {
						ret[_to_native(args[i * 2 + 0], p_allow_objects, p_depth + 1)] = _to_native(args[i * 2 + 1], p_allow_objects, p_depth + 1);
					}
					return ret;
				}

				case Variant::ARRAY: {
					JSON_LOAD_ARGS_ANY();

					ContainerTypeInfo elem_type;
					if (!_decode_container_type(dict, "elem_type", elem_type, p_allow_objects)) {
						return Variant();
					}

					Array ret;
					if (elem_type.type != Variant::NIL) {
						ret.set_typed(uint32_t(elem_type.type), elem_type.class_name, elem_type.script);
					}

					ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");

					ret.resize(args.size());
					for (int i = 0; i < args.size(); i++) {
						ret[i] = _to_native(args[i], p_allow_objects, p_depth + 1);
					}
					return ret;
				}

				case Variant::OBJECT:
				case Variant::VARIANT_MAX:
					return json_object_to_native(dict, type_name, p_allow_objects, p_depth);

				default:
					return json_leaf_to_native(dict, type, type_name);
			}
			ERR_FAIL_V_MSG(Variant(), vformat("Invalid type \"%s\".", type_name));
		}

		default:
			break;
	}
	ERR_FAIL_V_MSG(Variant(), vformat("Variant type \"%s\" is not JSON-compliant.", Variant::get_type_name(p_json.get_type())));
}

#undef JSON_LOAD_ARGS
#undef JSON_LOAD_ARGS_MULTIPLE_OF
#undef JSON_LOAD_ARGS_ANY
