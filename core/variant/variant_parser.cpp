#include "core/variant/variant_parser.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/templates/list.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// Collects the characters of one token: short tokens stay in inline storage and
// only longer ones move to a heap String.
class TokenText {
	static constexpr int SHORT_SIZE = 64;
	char32_t short_buffer[SHORT_SIZE + 1];
	String long_buffer;
	int length = 0;

public:
	void append(char32_t p_char) {
		if (length < SHORT_SIZE) {
			short_buffer[length++] = p_char;
			return;
		}
		if (length == SHORT_SIZE) {
			long_buffer = String(short_buffer, SHORT_SIZE);
		}
		long_buffer += p_char;
		length++;
	}

	const char32_t *ptr() {
		if (length <= SHORT_SIZE) {
			short_buffer[length] = 0;
			return short_buffer;
		}
		return long_buffer.get_data();
	}

	int size() const { return length; }

	String as_string() { return String(ptr(), length); }
	double as_double() { return String::to_float(ptr()); }
	int64_t as_int() { return String::to_int(ptr(), length); }
};

bool text_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

bool text_hex_digit(char32_t p_char) {
	return text_digit(p_char) || (p_char >= 'a' && p_char <= 'f') || (p_char >= 'A' && p_char <= 'F');
}

bool text_letter(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z');
}

uint32_t hex_value(char32_t p_char) {
	if (text_digit(p_char)) {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	return p_char - 'A' + 10;
}

// Converts a number token's value to a list element. Floats going to integers
// are truncated toward zero; values outside the integer's range saturate
// instead of being undefined.
template <typename T>
T number_to(const Variant &p_value) {
	if constexpr (std::is_integral_v<T>) {
		if (p_value.get_type() == Variant::FLOAT) {
			const double d = p_value;
			if (std::isnan(d)) {
				return 0;
			}
			if (d <= double(std::numeric_limits<T>::min())) {
				return std::numeric_limits<T>::min();
			}
			if (d >= double(std::numeric_limits<T>::max())) {
				return std::numeric_limits<T>::max();
			}
			return T(d);
		}
		return T(int64_t(p_value));
	} else {
		if (p_value.get_type() == Variant::FLOAT) {
			return T(double(p_value));
		}
		return T(int64_t(p_value));
	}
}

uint8_t number_to_byte(const Variant &p_value) {
	if (p_value.get_type() == Variant::FLOAT) {
		return uint8_t(number_to<int32_t>(p_value));
	}
	return uint8_t(int64_t(p_value));
}

// The special float keywords accepted inside number lists; false for any other
// identifier.
bool special_float(const String &p_id, double &r_value) {
	if (p_id == "inf") {
		r_value = INFINITY;
	} else if (p_id == "-inf" || p_id == "inf_neg") {
		r_value = -INFINITY;
	} else if (p_id == "nan") {
		r_value = NAN;
	} else {
		return false;
	}
	return true;
}

// The names of the value types that typed arrays and dictionaries accept
// (every type but Nil), built once.
const HashMap<String, Variant::Type> &container_type_names() {
	static const HashMap<String, Variant::Type> names = [] {
		HashMap<String, Variant::Type> table;
		for (int i = 1; i < Variant::VARIANT_MAX; i++) {
			table.insert(Variant::get_type_name(Variant::Type(i)), Variant::Type(i));
		}
		return table;
	}();
	return names;
}

} // namespace

/*************************************************************************/
/*  Streams.                                                             */
/*************************************************************************/

char32_t VariantParser::Stream::get_char() {
	if (readahead_pointer < readahead_filled) {
		return readahead_buffer[readahead_pointer++];
	}
	readahead_filled = _read_buffer(readahead_buffer, readahead_enabled ? READAHEAD_SIZE : 1);
	if (readahead_filled == 0) {
		eof = true;
		return 0;
	}
	readahead_pointer = 0;
	return readahead_buffer[readahead_pointer++];
}

bool VariantParser::Stream::is_eof() const {
	if (readahead_enabled) {
		return eof;
	}
	return _is_eof();
}

VariantParser::StreamFile::StreamFile(bool p_readahead_enabled) :
		Stream(p_readahead_enabled) {}

VariantParser::StreamFile::~StreamFile() {}

uint32_t VariantParser::StreamFile::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_COND_V(f.is_null(), 0);

	uint8_t temp[READAHEAD_SIZE];
	const uint32_t count = p_num_chars < READAHEAD_SIZE ? p_num_chars : READAHEAD_SIZE;
	const uint64_t num_read = f->get_buffer(temp, count);
	ERR_FAIL_COND_V(num_read == UINT64_MAX, 0);

	for (uint64_t i = 0; i < num_read; i++) {
		p_buffer[i] = temp[i];
	}
	return uint32_t(num_read);
}

bool VariantParser::StreamFile::_is_eof() const {
	return f.is_null() || f->eof_reached();
}

bool VariantParser::StreamFile::is_utf8() const {
	return true;
}

uint32_t VariantParser::StreamString::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);

	const int available = MAX(s.length() - pos, 0);
	if (available >= int64_t(p_num_chars)) {
		memcpy(p_buffer, s.ptr() + pos, p_num_chars * sizeof(char32_t));
		pos += p_num_chars;
		return p_num_chars;
	}

	// The rest of the string, then a terminating zero.
	if (available) {
		memcpy(p_buffer, s.ptr() + pos, available * sizeof(char32_t));
		pos += available;
	} else {
		// Exhausted: step past the end, so that a stream read without
		// read-ahead reports its end instead of handing out zeros forever.
		pos = s.length() + 1;
	}
	p_buffer[available] = 0;
	return uint32_t(available);
}

bool VariantParser::StreamString::_is_eof() const {
	return pos > s.length();
}

bool VariantParser::StreamString::is_utf8() const {
	return false;
}

/*************************************************************************/
/*  Tokenizer.                                                           */
/*************************************************************************/

const char *VariantParser::tk_name[TOKEN_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"'('",
	"')'",
	"identifier",
	"string",
	"string_name",
	"number",
	"color",
	"':'",
	"','",
	"'.'",
	"'='",
	"EOF",
	"ERROR",
};

static Error token_error(VariantParser::Token &r_token, String &r_err_str, const char *p_message) {
	r_err_str = p_message;
	r_token.type = VariantParser::TOKEN_ERROR;
	return ERR_PARSE_ERROR;
}

Error VariantParser::get_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str) {
	bool string_name = false;

	while (true) {
		char32_t cchar;
		if (p_stream->saved) {
			cchar = p_stream->saved;
			p_stream->saved = 0;
		} else {
			cchar = p_stream->get_char();
			if (p_stream->is_eof()) {
				r_token.type = TOKEN_EOF;
				return OK;
			}
		}

		switch (cchar) {
			case '\n': {
				r_line++;
			} break;
			case 0: {
				r_token.type = TOKEN_EOF;
				return OK;
			}
			case '{': {
				r_token.type = TOKEN_CURLY_OPEN;
				return OK;
			}
			case '}': {
				r_token.type = TOKEN_CURLY_CLOSE;
				return OK;
			}
			case '[': {
				r_token.type = TOKEN_BRACKET_OPEN;
				return OK;
			}
			case ']': {
				r_token.type = TOKEN_BRACKET_CLOSE;
				return OK;
			}
			case '(': {
				r_token.type = TOKEN_PAREN_OPEN;
				return OK;
			}
			case ')': {
				r_token.type = TOKEN_PAREN_CLOSE;
				return OK;
			}
			case ':': {
				r_token.type = TOKEN_COLON;
				return OK;
			}
			case ';': {
				while (true) {
					const char32_t ch = p_stream->get_char();
					if (p_stream->is_eof()) {
						r_token.type = TOKEN_EOF;
						return OK;
					}
					if (ch == '\n') {
						r_line++;
						break;
					}
				}
			} break;
			case ',': {
				r_token.type = TOKEN_COMMA;
				return OK;
			}
			case '.': {
				r_token.type = TOKEN_PERIOD;
				return OK;
			}
			case '=': {
				r_token.type = TOKEN_EQUAL;
				return OK;
			}
			case '#': {
				TokenText color_str;
				color_str.append('#');
				while (true) {
					const char32_t ch = p_stream->get_char();
					if (p_stream->is_eof()) {
						r_token.type = TOKEN_EOF;
						return OK;
					}
					if (text_hex_digit(ch)) {
						color_str.append(ch);
					} else {
						p_stream->saved = ch;
						break;
					}
				}
				r_token.value = Color::html(color_str.as_string());
				r_token.type = TOKEN_COLOR;
				return OK;
			}
			case '@':
			case '&': {
				if (p_stream->get_char() != '"') {
					return token_error(r_token, r_err_str, "Expected '\"' after '&'");
				}
				string_name = true;
				[[fallthrough]];
			}
			case '"': {
				TokenText str;
				char32_t prev = 0;
				while (true) {
					const char32_t ch = p_stream->get_char();
					if (ch == 0) {
						return token_error(r_token, r_err_str, "Unterminated string");
					}
					if (ch == '"') {
						break;
					}
					if (ch == '\\') {
						const char32_t next = p_stream->get_char();
						if (next == 0) {
							return token_error(r_token, r_err_str, "Unterminated string");
						}
						char32_t res = 0;
						switch (next) {
							// The writer escapes the bell and vertical tab characters
							// of string names and packed strings; read them back.
							case 'a':
								res = 7;
								break;
							case 'b':
								res = 8;
								break;
							case 't':
								res = 9;
								break;
							case 'n':
								res = 10;
								break;
							case 'f':
								res = 12;
								break;
							case 'r':
								res = 13;
								break;
							case 'v':
								res = 11;
								break;
							case 'U':
							case 'u': {
								const int digits = next == 'u' ? 4 : 6;
								for (int j = 0; j < digits; j++) {
									const char32_t c = p_stream->get_char();
									if (c == 0) {
										return token_error(r_token, r_err_str, "Unterminated string");
									}
									if (!text_hex_digit(c)) {
										return token_error(r_token, r_err_str, "Malformed hex constant in string");
									}
									res = (res << 4) | hex_value(c);
								}
							} break;
							default: {
								res = next;
							} break;
						}

						// Escaped UTF-16 surrogate pairs make one code point.
						if ((res & 0xfffffc00) == 0xd800) {
							if (prev == 0) {
								prev = res;
								continue;
							}
							return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
						} else if ((res & 0xfffffc00) == 0xdc00) {
							if (prev == 0) {
								return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired trail surrogate");
							}
							res = 0x10000 + ((prev - 0xd800) << 10) + (res - 0xdc00);
							prev = 0;
						}
						if (prev != 0) {
							return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						str.append(res);
					} else {
						if (prev != 0) {
							return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						if (ch == '\n') {
							r_line++;
						}
						str.append(ch);
					}
				}
				if (prev != 0) {
					return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
				}

				String text = str.as_string();
				if (p_stream->is_utf8()) {
					// File streams hand out bytes; the string's bytes are UTF-8.
					const CharString bytes = text.ascii(true);
					text = String();
					text.append_utf8(bytes.get_data(), bytes.length());
				}
				if (string_name) {
					r_token.type = TOKEN_STRING_NAME;
					r_token.value = StringName(text);
				} else {
					r_token.type = TOKEN_STRING;
					r_token.value = text;
				}
				return OK;
			}
			default: {
				if (cchar <= 32) {
					break;
				}

				TokenText token_text;
				if (cchar == '-') {
					token_text.append('-');
					cchar = p_stream->get_char();
				}

				if (text_digit(cchar)) {
					enum ReadingState {
						READING_INT,
						READING_DEC,
						READING_EXP,
					};
					ReadingState reading = READING_INT;
					bool is_float = false;
					bool exp_sign = false;
					bool exp_beg = false;

					char32_t c = cchar;
					while (true) {
						bool done = false;
						switch (reading) {
							case READING_INT: {
								if (c == '.') {
									reading = READING_DEC;
									is_float = true;
								} else if (c == 'e' || c == 'E') {
									reading = READING_EXP;
									is_float = true;
								} else if (!text_digit(c)) {
									done = true;
								}
							} break;
							case READING_DEC: {
								if (c == 'e' || c == 'E') {
									reading = READING_EXP;
								} else if (!text_digit(c)) {
									done = true;
								}
							} break;
							case READING_EXP: {
								if (text_digit(c)) {
									exp_beg = true;
								} else if ((c == '-' || c == '+') && !exp_sign && !exp_beg) {
									exp_sign = true;
								} else {
									done = true;
								}
							} break;
						}
						if (done) {
							break;
						}
						token_text.append(c);
						c = p_stream->get_char();
					}
					p_stream->saved = c;

					r_token.type = TOKEN_NUMBER;
					if (is_float) {
						r_token.value = token_text.as_double();
					} else {
						r_token.value = token_text.as_int();
					}
					return OK;
				}

				if (text_letter(cchar) || cchar == '_') {
					bool first = true;
					while (text_letter(cchar) || cchar == '_' || (!first && text_digit(cchar))) {
						token_text.append(cchar);
						cchar = p_stream->get_char();
						first = false;
					}
					p_stream->saved = cchar;

					r_token.type = TOKEN_IDENTIFIER;
					r_token.value = token_text.as_string();
					return OK;
				}

				return token_error(r_token, r_err_str, "Unexpected character");
			}
		}
	}
}

/*************************************************************************/
/*  Values.                                                              */
/*************************************************************************/

template <typename T>
Error VariantParser::parse_number_list(Stream *p_stream, Vector<T> &r_list, int &r_line, String &r_err_str) {
	Token token;
	Error err = get_token(p_stream, token, r_line, r_err_str);
	if (err) {
		return err;
	}
	if (token.type != TOKEN_PAREN_OPEN) {
		r_err_str = "Expected '(' in constructor";
		return ERR_PARSE_ERROR;
	}

	err = get_token(p_stream, token, r_line, r_err_str);
	if (err) {
		return err;
	}
	if (token.type == TOKEN_PAREN_CLOSE) {
		return OK;
	}

	while (true) {
		double special = 0;
		if (token.type == TOKEN_IDENTIFIER && special_float(token.value, special)) {
			token.type = TOKEN_NUMBER;
			token.value = special;
		}
		if (token.type != TOKEN_NUMBER) {
			r_err_str = "Expected float in constructor";
			return ERR_PARSE_ERROR;
		}
		r_list.push_back(number_to<T>(token.value));

		err = get_token(p_stream, token, r_line, r_err_str);
		if (err) {
			return err;
		}
		if (token.type == TOKEN_PAREN_CLOSE) {
			return OK;
		}
		if (token.type != TOKEN_COMMA) {
			r_err_str = "Expected ',' or ')' in constructor";
			return ERR_PARSE_ERROR;
		}
		err = get_token(p_stream, token, r_line, r_err_str);
		if (err) {
			return err;
		}
	}
}

template Error VariantParser::parse_number_list<int32_t>(Stream *, Vector<int32_t> &, int &, String &);
template Error VariantParser::parse_number_list<int64_t>(Stream *, Vector<int64_t> &, int &, String &);
template Error VariantParser::parse_number_list<float>(Stream *, Vector<float> &, int &, String &);
template Error VariantParser::parse_number_list<double>(Stream *, Vector<double> &, int &, String &);

Error VariantParser::parse_byte_array(Stream *p_stream, Vector<uint8_t> &r_construct, int &r_line, String &r_err_str) {
	Token token;
	Error err = get_token(p_stream, token, r_line, r_err_str);
	if (err) {
		return err;
	}
	if (token.type != TOKEN_PAREN_OPEN) {
		r_err_str = "Expected '(' in constructor";
		return ERR_PARSE_ERROR;
	}

	err = get_token(p_stream, token, r_line, r_err_str);
	if (err) {
		return err;
	}
	if (token.type == TOKEN_PAREN_CLOSE) {
		return OK;
	}

	if (token.type == TOKEN_STRING) {
		const CharString text = String(token.value).ascii(true);
		const int text_len = text.length();
		if (text_len > 0) {
			r_construct.resize(text_len / 4 * 3 + 1);
			size_t written = 0;
			if (CryptoCore::b64_decode(r_construct.ptrw(), size_t(r_construct.size()), &written, reinterpret_cast<const uint8_t *>(text.get_data()), size_t(text_len)) != OK) {
				r_construct.clear();
				r_err_str = "Invalid base64-encoded string";
				return ERR_PARSE_ERROR;
			}
			r_construct.resize(int64_t(written));
		}

		err = get_token(p_stream, token, r_line, r_err_str);
		if (err) {
			return err;
		}
		if (token.type != TOKEN_PAREN_CLOSE) {
			r_err_str = "Expected ')' in constructor";
			return ERR_PARSE_ERROR;
		}
		return OK;
	}

	if (token.type != TOKEN_NUMBER && token.type != TOKEN_IDENTIFIER) {
		r_err_str = "Expected base64 string, or list of numbers in constructor";
		return ERR_PARSE_ERROR;
	}

	while (true) {
		double special = 0;
		if (token.type == TOKEN_IDENTIFIER && special_float(token.value, special)) {
			token.type = TOKEN_NUMBER;
			token.value = special;
		}
		if (token.type != TOKEN_NUMBER) {
			r_err_str = "Expected number in constructor";
			return ERR_PARSE_ERROR;
		}
		r_construct.push_back(number_to_byte(token.value));

		err = get_token(p_stream, token, r_line, r_err_str);
		if (err) {
			return err;
		}
		if (token.type == TOKEN_PAREN_CLOSE) {
			return OK;
		}
		if (token.type != TOKEN_COMMA) {
			r_err_str = "Expected ',' or ')' in constructor";
			return ERR_PARSE_ERROR;
		}
		err = get_token(p_stream, token, r_line, r_err_str);
		if (err) {
			return err;
		}
	}
}

Error VariantParser::_parse_string_list(Stream *p_stream, Vector<String> &r_list, int &r_line, String &r_err_str) {
	Token token;
	Error err = get_token(p_stream, token, r_line, r_err_str);
	if (err) {
		return err;
	}
	if (token.type != TOKEN_PAREN_OPEN) {
		r_err_str = "Expected '('";
		return ERR_PARSE_ERROR;
	}

	while (true) {
		err = get_token(p_stream, token, r_line, r_err_str);
		if (err) {
			return err;
		}
		if (token.type == TOKEN_PAREN_CLOSE) {
			return OK;
		}
		if (token.type != TOKEN_STRING) {
			r_err_str = "Expected string";
			return ERR_PARSE_ERROR;
		}
		r_list.push_back(token.value);

		err = get_token(p_stream, token, r_line, r_err_str);
		if (err) {
			return err;
		}
		if (token.type == TOKEN_PAREN_CLOSE) {
			return OK;
		}
		if (token.type != TOKEN_COMMA) {
			r_err_str = "Expected ',' or ')'";
			return ERR_PARSE_ERROR;
		}
	}
}

// Reads "(" then the given token type; the messages name what was expected.
static Error expect_token(VariantParser::Stream *p_stream, VariantParser::Token &r_token, VariantParser::TokenType p_type, const char *p_message, int &r_line, String &r_err_str) {
	const Error err = VariantParser::get_token(p_stream, r_token, r_line, r_err_str);
	if (err) {
		return err;
	}
	if (r_token.type != p_type) {
		r_err_str = p_message;
		return ERR_PARSE_ERROR;
	}
	return OK;
}

Error VariantParser::parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser) {
	return _parse_value(r_token, r_value, p_stream, r_line, r_err_str, p_res_parser, 0);
}

Error VariantParser::_parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, int p_depth) {
	if (p_depth > MAX_NESTING_DEPTH) {
		r_err_str = vformat("Value nested deeper than %d levels", MAX_NESTING_DEPTH);
		return ERR_PARSE_ERROR;
	}

	switch (r_token.type) {
		case TOKEN_CURLY_OPEN: {
			Dictionary d;
			const Error err = _parse_dictionary_items(d, p_stream, r_line, r_err_str, p_res_parser, p_depth);
			if (err) {
				return err;
			}
			r_value = d;
			return OK;
		}
		case TOKEN_BRACKET_OPEN: {
			Array a;
			const Error err = _parse_array_items(a, p_stream, r_line, r_err_str, p_res_parser, p_depth);
			if (err) {
				return err;
			}
			r_value = a;
			return OK;
		}
		case TOKEN_STRING:
		case TOKEN_STRING_NAME:
		case TOKEN_NUMBER:
		case TOKEN_COLOR: {
			r_value = r_token.value;
			return OK;
		}
		case TOKEN_IDENTIFIER:
			break;
		default: {
			r_err_str = vformat("Expected value, got '%s'", String(tk_name[r_token.type]));
			return ERR_PARSE_ERROR;
		}
	}

	const String id = r_token.value;
	Error err = OK;

	if (id == "true") {
		r_value = true;
	} else if (id == "false") {
		r_value = false;
	} else if (id == "null" || id == "nil") {
		r_value = Variant();
	} else if (id == "inf") {
		r_value = double(INFINITY);
	} else if (id == "-inf" || id == "inf_neg") {
		r_value = double(-INFINITY);
	} else if (id == "nan") {
		r_value = double(NAN);
	} else if (id == "Vector2" || id == "Vector2i" || id == "Rect2" || id == "Rect2i" || id == "Vector3" || id == "Vector3i" || id == "Vector4" || id == "Vector4i" || id == "Color") {
		const bool integer = id.ends_with("i");
		Vector<real_t> reals;
		Vector<int32_t> ints;
		err = integer ? parse_number_list(p_stream, ints, r_line, r_err_str) : parse_number_list(p_stream, reals, r_line, r_err_str);
		if (err) {
			return err;
		}
		const int count = integer ? int(ints.size()) : int(reals.size());
		const real_t *r = reals.ptr();
		const int32_t *n = ints.ptr();
		int expected = 0;
		if (id == "Vector2" || id == "Vector2i") {
			expected = 2;
		} else if (id == "Vector3" || id == "Vector3i") {
			expected = 3;
		} else {
			expected = 4;
		}
		if (count != expected) {
			r_err_str = vformat("Expected %d arguments for constructor", expected);
			return ERR_PARSE_ERROR;
		}
		if (id == "Vector2") {
			r_value = Vector2(r[0], r[1]);
		} else if (id == "Vector2i") {
			r_value = Vector2i(n[0], n[1]);
		} else if (id == "Rect2") {
			r_value = Rect2(Vector2(r[0], r[1]), Vector2(r[2], r[3]));
		} else if (id == "Rect2i") {
			r_value = Rect2i(Vector2i(n[0], n[1]), Vector2i(n[2], n[3]));
		} else if (id == "Vector3") {
			r_value = Vector3(r[0], r[1], r[2]);
		} else if (id == "Vector3i") {
			r_value = Vector3i(n[0], n[1], n[2]);
		} else if (id == "Vector4") {
			r_value = Vector4(r[0], r[1], r[2], r[3]);
		} else if (id == "Vector4i") {
			r_value = Vector4i(n[0], n[1], n[2], n[3]);
		} else {
			r_value = Color(r[0], r[1], r[2], r[3]);
		}
	} else if (id == "Transform2D" || id == "Matrix32" || id == "Plane" || id == "Quaternion" || id == "Quat" || id == "AABB" || id == "Rect3" || id == "Basis" || id == "Matrix3" || id == "Transform3D" || id == "Transform" || id == "Projection") {
		Vector<real_t> args;
		err = parse_number_list(p_stream, args, r_line, r_err_str);
		if (err) {
			return err;
		}
		int expected = 4;
		if (id == "Transform2D" || id == "Matrix32" || id == "AABB" || id == "Rect3") {
			expected = 6;
		} else if (id == "Basis" || id == "Matrix3") {
			expected = 9;
		} else if (id == "Transform3D" || id == "Transform") {
			expected = 12;
		} else if (id == "Projection") {
			expected = 16;
		}
		if (args.size() != expected) {
			r_err_str = vformat("Expected %d arguments for constructor", expected);
			return ERR_PARSE_ERROR;
		}
		const real_t *a = args.ptr();
		if (expected == 6 && (id == "Transform2D" || id == "Matrix32")) {
			Transform2D m;
			m.columns[0] = Vector2(a[0], a[1]);
			m.columns[1] = Vector2(a[2], a[3]);
			m.columns[2] = Vector2(a[4], a[5]);
			r_value = m;
		} else if (expected == 6) {
			r_value = ::AABB(Vector3(a[0], a[1], a[2]), Vector3(a[3], a[4], a[5]));
		} else if (id == "Plane") {
			r_value = Plane(Vector3(a[0], a[1], a[2]), a[3]);
		} else if (expected == 4) {
			r_value = Quaternion(a[0], a[1], a[2], a[3]);
		} else if (expected == 9 || expected == 12) {
			Basis b;
			for (int i = 0; i < 3; i++) {
				b.rows[i] = Vector3(a[i * 3 + 0], a[i * 3 + 1], a[i * 3 + 2]);
			}
			if (expected == 9) {
				r_value = b;
			} else {
				r_value = Transform3D(b, Vector3(a[9], a[10], a[11]));
			}
		} else {
			Projection p;
			for (int i = 0; i < 4; i++) {
				p.columns[i] = Vector4(a[i * 4 + 0], a[i * 4 + 1], a[i * 4 + 2], a[i * 4 + 3]);
			}
			r_value = p;
		}
	} else if (id == "NodePath") {
		err = expect_token(p_stream, r_token, TOKEN_PAREN_OPEN, "Expected '('", r_line, r_err_str);
		if (err) {
			return err;
		}
		err = expect_token(p_stream, r_token, TOKEN_STRING, "Expected string as argument for NodePath()", r_line, r_err_str);
		if (err) {
			return err;
		}
		r_value = NodePath(String(r_token.value));
		return expect_token(p_stream, r_token, TOKEN_PAREN_CLOSE, "Expected ')'", r_line, r_err_str);
	} else if (id == "RID") {
		err = expect_token(p_stream, r_token, TOKEN_PAREN_OPEN, "Expected '('", r_line, r_err_str);
		if (err) {
			return err;
		}
		err = get_token(p_stream, r_token, r_line, r_err_str);
		if (err) {
			return err;
		}
		if (r_token.type == TOKEN_PAREN_CLOSE) {
			r_value = ::RID();
			return OK;
		}
		if (r_token.type != TOKEN_NUMBER) {
			r_err_str = "Expected number as argument or ')'";
			return ERR_PARSE_ERROR;
		}
		r_value = ::RID::from_uint64(number_to<uint64_t>(r_token.value));
		return expect_token(p_stream, r_token, TOKEN_PAREN_CLOSE, "Expected ')'", r_line, r_err_str);
	} else if (id == "Signal" || id == "Callable") {
		err = expect_token(p_stream, r_token, TOKEN_PAREN_OPEN, "Expected '('", r_line, r_err_str);
		if (err) {
			return err;
		}
		err = expect_token(p_stream, r_token, TOKEN_PAREN_CLOSE, "Expected ')'", r_line, r_err_str);
		if (err) {
			return err;
		}
		if (id == "Signal") {
			r_value = Signal();
		} else {
			r_value = Callable();
		}
	} else if (id == "Object") {
		return _parse_object(r_token, r_value, p_stream, r_line, r_err_str, p_res_parser, p_depth);
	} else if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		return _parse_resource(r_token, r_value, p_stream, r_line, r_err_str, p_res_parser);
	} else if (id == "Dictionary") {
		return _parse_typed_dictionary(r_token, r_value, p_stream, r_line, r_err_str, p_res_parser, p_depth);
	} else if (id == "Array") {
		return _parse_typed_array(r_token, r_value, p_stream, r_line, r_err_str, p_res_parser, p_depth);
	} else if (id == "PackedByteArray" || id == "PoolByteArray" || id == "ByteArray") {
		Vector<uint8_t> bytes;
		err = parse_byte_array(p_stream, bytes, r_line, r_err_str);
		if (err) {
			return err;
		}
		r_value = bytes;
	} else if (id == "PackedInt32Array" || id == "PackedIntArray" || id == "PoolIntArray" || id == "IntArray") {
		Vector<int32_t> args;
		err = parse_number_list(p_stream, args, r_line, r_err_str);
		if (err) {
			return err;
		}
		r_value = args;
	} else if (id == "PackedInt64Array") {
		Vector<int64_t> args;
		err = parse_number_list(p_stream, args, r_line, r_err_str);
		if (err) {
			return err;
		}
		r_value = args;
	} else if (id == "PackedFloat32Array" || id == "PackedRealArray" || id == "PoolRealArray" || id == "FloatArray") {
		Vector<float> args;
		err = parse_number_list(p_stream, args, r_line, r_err_str);
		if (err) {
			return err;
		}
		r_value = args;
	} else if (id == "PackedFloat64Array") {
		Vector<double> args;
		err = parse_number_list(p_stream, args, r_line, r_err_str);
		if (err) {
			return err;
		}
		r_value = args;
	} else if (id == "PackedStringArray" || id == "PoolStringArray" || id == "StringArray") {
		Vector<String> strings;
		err = _parse_string_list(p_stream, strings, r_line, r_err_str);
		if (err) {
			return err;
		}
		r_value = strings;
	} else if (id == "PackedVector2Array" || id == "PoolVector2Array" || id == "Vector2Array") {
		Vector<real_t> args;
		err = parse_number_list(p_stream, args, r_line, r_err_str);
		if (err) {
			return err;
		}
		Vector<Vector2> arr;
		const int len = int(args.size()) / 2;
		arr.resize(len);
		Vector2 *w = arr.ptrw();
		for (int i = 0; i < len; i++) {
			w[i] = Vector2(args[i * 2 + 0], args[i * 2 + 1]);
		}
		r_value = arr;
	} else if (id == "PackedVector3Array" || id == "PoolVector3Array" || id == "Vector3Array") {
		Vector<real_t> args;
		err = parse_number_list(p_stream, args, r_line, r_err_str);
		if (err) {
			return err;
		}
		Vector<Vector3> arr;
		const int len = int(args.size()) / 3;
		arr.resize(len);
		Vector3 *w = arr.ptrw();
		for (int i = 0; i < len; i++) {
			w[i] = Vector3(args[i * 3 + 0], args[i * 3 + 1], args[i * 3 + 2]);
		}
		r_value = arr;
	} else if (id == "PackedVector4Array" || id == "PoolVector4Array" || id == "Vector4Array") {
		Vector<real_t> args;
		err = parse_number_list(p_stream, args, r_line, r_err_str);
		if (err) {
			return err;
		}
		Vector<Vector4> arr;
		const int len = int(args.size()) / 4;
		arr.resize(len);
		Vector4 *w = arr.ptrw();
		for (int i = 0; i < len; i++) {
			w[i] = Vector4(args[i * 4 + 0], args[i * 4 + 1], args[i * 4 + 2], args[i * 4 + 3]);
		}
		r_value = arr;
	} else if (id == "PackedColorArray" || id == "PoolColorArray" || id == "ColorArray") {
		Vector<real_t> args;
		err = parse_number_list(p_stream, args, r_line, r_err_str);
		if (err) {
			return err;
		}
		Vector<Color> arr;
		const int len = int(args.size()) / 4;
		arr.resize(len);
		Color *w = arr.ptrw();
		for (int i = 0; i < len; i++) {
			w[i] = Color(args[i * 4 + 0], args[i * 4 + 1], args[i * 4 + 2], args[i * 4 + 3]);
		}
		r_value = arr;
	} else {
		r_err_str = vformat("Unexpected identifier '%s'", id);
		return ERR_PARSE_ERROR;
	}

	return OK;
}

Error VariantParser::_parse_object(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, int p_depth) {
	Error err = expect_token(p_stream, r_token, TOKEN_PAREN_OPEN, "Expected '('", r_line, r_err_str);
	if (err) {
		return err;
	}
	err = expect_token(p_stream, r_token, TOKEN_IDENTIFIER, "Expected identifier with type of object", r_line, r_err_str);
	if (err) {
		return err;
	}

	const String type = r_token.value;
	Object *obj = ClassDB::instantiate(type);
	if (!obj) {
		r_err_str = vformat("Can't instantiate Object() of type '%s'", type);
		return ERR_PARSE_ERROR;
	}

	// A counted object lives through this reference; any other object is freed
	// here when the parse fails, since nothing else owns it yet.
	Ref<RefCounted> ref = Object::cast_to<RefCounted>(obj);
	auto fail = [&](Error p_err) {
		if (ref.is_null()) {
			memdelete(obj);
		}
		return p_err;
	};

	err = expect_token(p_stream, r_token, TOKEN_COMMA, "Expected ',' after object type", r_line, r_err_str);
	if (err) {
		return fail(err);
	}

	bool at_key = true;
	bool need_comma = false;
	String key;
	while (true) {
		if (p_stream->is_eof()) {
			r_err_str = "Unexpected EOF while parsing Object()";
			return fail(ERR_FILE_CORRUPT);
		}

		err = get_token(p_stream, r_token, r_line, r_err_str);
		if (err) {
			return fail(err);
		}

		if (at_key) {
			if (r_token.type == TOKEN_PAREN_CLOSE) {
				r_value = obj;
				return OK;
			}
			if (need_comma) {
				if (r_token.type != TOKEN_COMMA) {
					r_err_str = "Expected ',' or ')'";
					return fail(ERR_PARSE_ERROR);
				}
				need_comma = false;
				continue;
			}
			if (r_token.type != TOKEN_STRING) {
				r_err_str = "Expected property name as string";
				return fail(ERR_PARSE_ERROR);
			}
			key = r_token.value;

			err = expect_token(p_stream, r_token, TOKEN_COLON, "Expected ':'", r_line, r_err_str);
			if (err) {
				return fail(err);
			}
			at_key = false;
		} else {
			Variant v;
			err = _parse_value(r_token, v, p_stream, r_line, r_err_str, p_res_parser, p_depth + 1);
			if (err) {
				return fail(err);
			}
			obj->set(StringName(key), v);
			need_comma = true;
			at_key = true;
		}
	}
}

Error VariantParser::_parse_resource(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser) {
	const String id = r_token.value;

	Error err = expect_token(p_stream, r_token, TOKEN_PAREN_OPEN, "Expected '('", r_line, r_err_str);
	if (err) {
		return err;
	}

	if (p_res_parser) {
		ParseResourceFunc func = nullptr;
		if (id == "Resource") {
			func = p_res_parser->resource_func;
		} else if (id == "ExtResource") {
			func = p_res_parser->ext_resource_func;
		} else {
			func = p_res_parser->sub_resource_func;
		}
		if (func) {
			Ref<Resource> res;
			err = func(p_res_parser->userdata, p_stream, res, r_line, r_err_str);
			if (id == "ExtResource" && (err == ERR_FILE_NOT_FOUND || err == ERR_FILE_CANT_OPEN || err == ERR_CANT_OPEN)) {
				// A missing external resource does not stop the parse.
				err = OK;
			}
			if (err) {
				return err;
			}
			r_value = res;
			return OK;
		}
	}

	err = expect_token(p_stream, r_token, TOKEN_STRING, "Expected string as argument for Resource()", r_line, r_err_str);
	if (err) {
		return err;
	}

	String path;
	String uid_string;
	const String first = r_token.value;
	if (first.begins_with("uid://")) {
		uid_string = first;
	} else {
		path = first;
	}

	err = get_token(p_stream, r_token, r_line, r_err_str);
	if (err) {
		return err;
	}
	if (r_token.type == TOKEN_COMMA) {
		err = expect_token(p_stream, r_token, TOKEN_STRING, "Expected string in Resource reference", r_line, r_err_str);
		if (err) {
			return err;
		}
		const String second = r_token.value;
		if (second.begins_with("uid://")) {
			if (!uid_string.is_empty()) {
				r_err_str = "Two uid:// paths in one Resource reference";
				return ERR_PARSE_ERROR;
			}
			uid_string = second;
		} else {
			if (!path.is_empty()) {
				r_err_str = "Two non-uid paths in one Resource reference";
				return ERR_PARSE_ERROR;
			}
			path = second;
		}
		err = get_token(p_stream, r_token, r_line, r_err_str);
		if (err) {
			return err;
		}
	}

	Ref<Resource> res;
	if (!uid_string.is_empty()) {
		ResourceUID *uids = ResourceUID::get_singleton();
		if (uids) {
			const ResourceUID::ID uid = ResourceUID::text_to_id(uid_string);
			if (uid != ResourceUID::INVALID_ID && uids->has_id(uid)) {
				const String uid_path = uids->get_id_path(uid);
				if (!uid_path.is_empty()) {
					res = ResourceLoader::load(uid_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
				}
			}
		}
	}
	if (res.is_null() && !path.is_empty()) {
		res = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	}
	if (res.is_null()) {
		r_err_str = "Can't load resource at path: " + path + " with uid: " + uid_string;
		return ERR_PARSE_ERROR;
	}

	if (r_token.type != TOKEN_PAREN_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}

	r_value = res;
	return OK;
}

Error VariantParser::_parse_container_type(Token &r_token, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, TokenType p_separator, uint32_t &r_type, StringName &r_class_name, Variant &r_script, bool &r_separator_consumed) {
	r_type = Variant::NIL;
	r_class_name = StringName();
	r_script = Variant();
	r_separator_consumed = false;

	const String name = r_token.value;
	const HashMap<String, Variant::Type> &types = container_type_names();
	HashMap<String, Variant::Type>::ConstIterator found = types.find(name);
	if (found) {
		r_type = found->value;
		return OK;
	}

	if (name == "Resource" || name == "SubResource" || name == "ExtResource") {
		Variant resource;
		const Error err = _parse_resource(r_token, resource, p_stream, r_line, r_err_str, p_res_parser);
		if (err) {
			// The class name Resource followed directly by the separator.
			if (name == "Resource" && err == ERR_PARSE_ERROR && r_err_str == "Expected '('" && r_token.type == p_separator) {
				r_err_str = String();
				r_type = Variant::OBJECT;
				r_class_name = "Resource";
				r_separator_consumed = true;
				return OK;
			}
			return err;
		}
		Ref<Script> script = resource;
		if (script.is_valid() && script->is_valid()) {
			r_type = Variant::OBJECT;
			r_class_name = script->get_instance_base_type();
			r_script = script;
		}
		return OK;
	}

	if (ClassDB::class_exists(name)) {
		r_type = Variant::OBJECT;
		r_class_name = name;
	}
	return OK;
}

Error VariantParser::_parse_typed_dictionary(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, int p_depth) {
	Error err = expect_token(p_stream, r_token, TOKEN_BRACKET_OPEN, "Expected '['", r_line, r_err_str);
	if (err) {
		return err;
	}

	err = expect_token(p_stream, r_token, TOKEN_IDENTIFIER, "Expected type identifier for key", r_line, r_err_str);
	if (err) {
		return err;
	}
	uint32_t key_type = Variant::NIL;
	StringName key_class;
	Variant key_script;
	bool consumed = false;
	err = _parse_container_type(r_token, p_stream, r_line, r_err_str, p_res_parser, TOKEN_COMMA, key_type, key_class, key_script, consumed);
	if (err) {
		return err;
	}
	if (!consumed) {
		err = expect_token(p_stream, r_token, TOKEN_COMMA, "Expected ',' after key type", r_line, r_err_str);
		if (err) {
			return err;
		}
	}

	err = expect_token(p_stream, r_token, TOKEN_IDENTIFIER, "Expected type identifier for value", r_line, r_err_str);
	if (err) {
		return err;
	}
	uint32_t value_type = Variant::NIL;
	StringName value_class;
	Variant value_script;
	err = _parse_container_type(r_token, p_stream, r_line, r_err_str, p_res_parser, TOKEN_BRACKET_CLOSE, value_type, value_class, value_script, consumed);
	if (err) {
		return err;
	}

	Dictionary dict;
	if (key_type != Variant::NIL || value_type != Variant::NIL) {
		dict.set_typed(key_type, key_class, key_script, value_type, value_class, value_script);
	}

	if (!consumed) {
		err = expect_token(p_stream, r_token, TOKEN_BRACKET_CLOSE, "Expected ']'", r_line, r_err_str);
		if (err) {
			return err;
		}
	}
	err = expect_token(p_stream, r_token, TOKEN_PAREN_OPEN, "Expected '('", r_line, r_err_str);
	if (err) {
		return err;
	}
	err = expect_token(p_stream, r_token, TOKEN_CURLY_OPEN, "Expected '{'", r_line, r_err_str);
	if (err) {
		return err;
	}

	Dictionary items;
	err = _parse_dictionary_items(items, p_stream, r_line, r_err_str, p_res_parser, p_depth);
	if (err) {
		return err;
	}

	err = expect_token(p_stream, r_token, TOKEN_PAREN_CLOSE, "Expected ')'", r_line, r_err_str);
	if (err) {
		return err;
	}

	dict.assign(items);
	r_value = dict;
	return OK;
}

Error VariantParser::_parse_typed_array(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, int p_depth) {
	Error err = expect_token(p_stream, r_token, TOKEN_BRACKET_OPEN, "Expected '['", r_line, r_err_str);
	if (err) {
		return err;
	}
	err = expect_token(p_stream, r_token, TOKEN_IDENTIFIER, "Expected type identifier", r_line, r_err_str);
	if (err) {
		return err;
	}

	uint32_t type = Variant::NIL;
	StringName class_name;
	Variant script;
	bool consumed = false;
	err = _parse_container_type(r_token, p_stream, r_line, r_err_str, p_res_parser, TOKEN_BRACKET_CLOSE, type, class_name, script, consumed);
	if (err) {
		return err;
	}

	Array array;
	if (type != Variant::NIL) {
		array.set_typed(type, class_name, script);
	}

	if (!consumed) {
		err = expect_token(p_stream, r_token, TOKEN_BRACKET_CLOSE, "Expected ']'", r_line, r_err_str);
		if (err) {
			return err;
		}
	}
	err = expect_token(p_stream, r_token, TOKEN_PAREN_OPEN, "Expected '('", r_line, r_err_str);
	if (err) {
		return err;
	}
	err = expect_token(p_stream, r_token, TOKEN_BRACKET_OPEN, "Expected '['", r_line, r_err_str);
	if (err) {
		return err;
	}

	Array items;
	err = _parse_array_items(items, p_stream, r_line, r_err_str, p_res_parser, p_depth);
	if (err) {
		return err;
	}

	err = expect_token(p_stream, r_token, TOKEN_PAREN_CLOSE, "Expected ')'", r_line, r_err_str);
	if (err) {
		return err;
	}

	array.assign(items);
	r_value = array;
	return OK;
}

Error VariantParser::parse_array_items(Array &r_array, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser) {
	return _parse_array_items(r_array, p_stream, r_line, r_err_str, p_res_parser, 0);
}

Error VariantParser::_parse_array_items(Array &r_array, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, int p_depth) {
	Token token;
	bool need_comma = false;

	while (true) {
		if (p_stream->is_eof()) {
			r_err_str = "Unexpected EOF while parsing array";
			return ERR_FILE_CORRUPT;
		}

		Error err = get_token(p_stream, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (token.type == TOKEN_BRACKET_CLOSE) {
			return OK;
		}

		if (need_comma) {
			if (token.type != TOKEN_COMMA) {
				r_err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}

		Variant v;
		err = _parse_value(token, v, p_stream, r_line, r_err_str, p_res_parser, p_depth + 1);
		if (err) {
			return err;
		}
		r_array.push_back(v);
		need_comma = true;
	}
}

Error VariantParser::parse_dictionary_items(Dictionary &r_dictionary, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser) {
	return _parse_dictionary_items(r_dictionary, p_stream, r_line, r_err_str, p_res_parser, 0);
}

Error VariantParser::_parse_dictionary_items(Dictionary &r_dictionary, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, int p_depth) {
	bool at_key = true;
	Variant key;
	Token token;
	bool need_comma = false;

	while (true) {
		if (p_stream->is_eof()) {
			r_err_str = "Unexpected EOF while parsing dictionary";
			return ERR_FILE_CORRUPT;
		}

		if (at_key) {
			Error err = get_token(p_stream, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}

			if (token.type == TOKEN_CURLY_CLOSE) {
				return OK;
			}

			if (need_comma) {
				if (token.type != TOKEN_COMMA) {
					r_err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				need_comma = false;
				continue;
			}

			err = _parse_value(token, key, p_stream, r_line, r_err_str, p_res_parser, p_depth + 1);
			if (err) {
				return err;
			}

			err = expect_token(p_stream, token, TOKEN_COLON, "Expected ':'", r_line, r_err_str);
			if (err) {
				return err;
			}
			at_key = false;
		} else {
			Error err = get_token(p_stream, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}

			Variant v;
			err = _parse_value(token, v, p_stream, r_line, r_err_str, p_res_parser, p_depth + 1);
			if (err && err != ERR_FILE_MISSING_DEPENDENCIES) {
				return err;
			}
			r_dictionary[key] = v;
			need_comma = true;
			at_key = true;
		}
	}
}

Error VariantParser::parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_line, ResourceParser *p_res_parser) {
	Token token;
	const Error err = get_token(p_stream, token, r_line, r_err_str);
	if (err) {
		return err;
	}
	if (token.type == TOKEN_EOF) {
		return ERR_FILE_EOF;
	}
	return parse_value(token, r_ret, p_stream, r_line, r_err_str, p_res_parser);
}

/*************************************************************************/
/*  Tags and assignments.                                                */
/*************************************************************************/

Error VariantParser::read_tag(Token &r_token, Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag) {
	r_tag.fields.clear();

	if (r_token.type != TOKEN_BRACKET_OPEN) {
		r_err_str = "Expected '['";
		return ERR_PARSE_ERROR;
	}

	if (p_simple_tag) {
		r_tag.name = "";
		r_tag.fields.clear();
		String name;
		bool escaping = false;

		while (true) {
			const char32_t c = p_stream->get_char();
			if (p_stream->is_eof()) {
				r_err_str = "Unexpected EOF while parsing simple tag";
				return ERR_PARSE_ERROR;
			}
			if (c == ']' && !escaping) {
				break;
			}
			// A backslash escapes the next character even after another one.
			escaping = c == '\\';
			name += c;
		}
		if (p_stream->is_utf8()) {
			// File streams hand out bytes: the name is their UTF-8 decoding.
			const CharString bytes = name.ascii(true);
			name = String();
			name.append_utf8(bytes.get_data(), bytes.length());
		}
		r_tag.name = name.strip_edges();
		return OK;
	}

	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.type != TOKEN_IDENTIFIER) {
		r_err_str = "Expected identifier (tag name)";
		return ERR_PARSE_ERROR;
	}
	r_tag.name = r_token.value;
	bool parsing_tag = true;

	while (true) {
		if (p_stream->is_eof()) {
			r_err_str = vformat("Unexpected EOF while parsing tag '%s'", r_tag.name);
			return ERR_FILE_CORRUPT;
		}

		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.type == TOKEN_BRACKET_CLOSE) {
			break;
		}

		if (parsing_tag && r_token.type == TOKEN_PERIOD) {
			r_tag.name += ".";
			get_token(p_stream, r_token, r_line, r_err_str);
		} else if (parsing_tag && r_token.type == TOKEN_COLON) {
			r_tag.name += ":";
			get_token(p_stream, r_token, r_line, r_err_str);
		} else {
			parsing_tag = false;
		}

		if (r_token.type != TOKEN_IDENTIFIER) {
			r_err_str = "Expected identifier";
			return ERR_PARSE_ERROR;
		}

		const String id = r_token.value;
		if (parsing_tag) {
			r_tag.name += id;
			continue;
		}

		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.type != TOKEN_EQUAL) {
			r_err_str = "Expected '=' after identifier";
			return ERR_PARSE_ERROR;
		}

		get_token(p_stream, r_token, r_line, r_err_str);
		Variant value;
		const Error err = parse_value(r_token, value, p_stream, r_line, r_err_str, p_res_parser);
		if (err) {
			return err;
		}
		r_tag.fields[id] = value;
	}

	return OK;
}

Error VariantParser::parse_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag) {
	Token token;
	get_token(p_stream, token, r_line, r_err_str);

	if (token.type == TOKEN_EOF) {
		return ERR_FILE_EOF;
	}
	if (token.type != TOKEN_BRACKET_OPEN) {
		r_err_str = "Expected '['";
		return ERR_PARSE_ERROR;
	}
	return read_tag(token, p_stream, r_line, r_err_str, r_tag, p_res_parser, p_simple_tag);
}

Error VariantParser::parse_tag_or_assignment(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceParser *p_res_parser, bool p_simple_tag) {
	r_assign = "";
	String what;

	while (true) {
		char32_t c;
		if (p_stream->saved) {
			c = p_stream->saved;
			p_stream->saved = 0;
		} else {
			c = p_stream->get_char();
		}
		if (p_stream->is_eof()) {
			return ERR_FILE_EOF;
		}

		if (c == ';') {
			while (true) {
				const char32_t ch = p_stream->get_char();
				if (p_stream->is_eof()) {
					return ERR_FILE_EOF;
				}
				if (ch == '\n') {
					break;
				}
			}
			r_line++;
			continue;
		}

		if (c == '[' && what.is_empty()) {
			p_stream->saved = '[';
			Token token;
			get_token(p_stream, token, r_line, r_err_str);
			if (token.type == TOKEN_EOF) {
				return ERR_FILE_EOF;
			}
			return read_tag(token, p_stream, r_line, r_err_str, r_tag, p_res_parser, p_simple_tag);
		}

		if (c == '"') {
			p_stream->saved = '"';
			Token tk;
			const Error err = get_token(p_stream, tk, r_line, r_err_str);
			if (err) {
				return err;
			}
			if (tk.type != TOKEN_STRING) {
				r_err_str = "Error reading quoted string";
				return ERR_INVALID_DATA;
			}
			what = tk.value;
			continue;
		}

		if (c == '=') {
			r_assign = what;
			Token token;
			get_token(p_stream, token, r_line, r_err_str);
			return parse_value(token, r_value, p_stream, r_line, r_err_str, p_res_parser);
		}

		if (c > 32) {
			what += c;
		} else if (c == '\n') {
			r_line++;
		}
	}
}

/*************************************************************************/
/*  Writer.                                                              */
/*************************************************************************/

namespace {

// The shortest text that reads back to the same number: as a 32-bit float when
// the value is one, else as a double. 64-bit values (float values and 64-bit
// float arrays) always take the double form, so that they read back unchanged.
String number_text(double p_value, bool p_compat, bool p_double = false) {
	if (p_value == 0.0) {
		return "0";
	}
	if (p_compat && std::isinf(p_value) && p_value < 0) {
		return "inf_neg";
	}
	if (!p_double && std::isfinite(p_value) && std::fabs(p_value) <= double(FLT_MAX)) {
		const float as_float = float(p_value);
		if (double(as_float) == p_value) {
			return String::num_scientific(as_float);
		}
	}
	return String::num_scientific(p_value);
}

String short_escape(const String &p_string) {
	return p_string.replace("\\", "\\\\").replace("\"", "\\\"");
}

struct TextKeyOrder {
	bool operator()(const Variant &p_lhs, const Variant &p_rhs) const {
		if (p_lhs.is_string() && p_rhs.is_string()) {
			return String(p_lhs) < String(p_rhs);
		}
		if (p_lhs.get_type() != p_rhs.get_type()) {
			return p_lhs.get_type() < p_rhs.get_type();
		}
		return p_lhs < p_rhs;
	}
};

struct WriterContext {
	VariantWriter::StoreStringFunc store;
	void *store_ud;
	VariantWriter::EncodeResourceFunc encode;
	void *encode_ud;
	bool compat;

	void put(const String &p_text) const { store(store_ud, p_text); }

	// The path form of a saved resource, or empty when its path is not a
	// resource file.
	static String resource_path_text(const String &p_path) {
		if (!p_path.is_resource_file()) {
			return String();
		}
		const ResourceUID::ID uid = ResourceLoader::get_resource_uid(p_path);
		if (uid != ResourceUID::INVALID_ID) {
			return "Resource(\"" + ResourceUID::id_to_text(uid) + "\", \"" + short_escape(p_path) + "\")";
		}
		return "Resource(\"" + short_escape(p_path) + "\")";
	}

	String container_type(uint32_t p_type, const StringName &p_class_name, const Variant &p_script, const char *p_what, bool p_dictionary) const {
		Ref<Resource> script = p_script;
		if (script.is_valid()) {
			String text;
			if (encode) {
				text = encode(encode_ud, script);
			}
			if (text.is_empty()) {
				text = resource_path_text(script->get_path());
			}
			if (!text.is_empty()) {
				return text;
			}
			ERR_PRINT(vformat("Failed to encode a path to a custom script for %s.", String(p_what)));
			return p_class_name;
		}
		if (p_class_name != StringName()) {
			return p_class_name;
		}
		if (p_dictionary && p_type == Variant::NIL) {
			return "Variant";
		}
		return Variant::get_type_name(Variant::Type(p_type));
	}
};

template <typename T>
void write_ints(const WriterContext &p_ctx, const char *p_name, const Vector<T> &p_data) {
	p_ctx.put(String(p_name) + "(");
	for (int64_t i = 0; i < p_data.size(); i++) {
		if (i > 0) {
			p_ctx.put(", ");
		}
		p_ctx.put(itos(int64_t(p_data[i])));
	}
	p_ctx.put(")");
}

template <typename T>
void write_reals(const WriterContext &p_ctx, const char *p_name, const T *p_data, int64_t p_count) {
	p_ctx.put(String(p_name) + "(");
	for (int64_t i = 0; i < p_count; i++) {
		if (i > 0) {
			p_ctx.put(", ");
		}
		p_ctx.put(number_text(double(p_data[i]), p_ctx.compat, std::is_same_v<T, double>));
	}
	p_ctx.put(")");
}

Error write_value(const WriterContext &p_ctx, const Variant &p_variant, int p_recursion_count);

} // namespace

static String join_numbers(std::initializer_list<real_t> p_values, bool p_compat) {
	String text;
	bool first = true;
	for (const real_t v : p_values) {
		if (!first) {
			text += ", ";
		}
		text += number_text(double(v), p_compat);
		first = false;
	}
	return text;
}

static String join_ints(std::initializer_list<int64_t> p_values) {
	String text;
	bool first = true;
	for (const int64_t v : p_values) {
		if (!first) {
			text += ", ";
		}
		text += itos(v);
		first = false;
	}
	return text;
}

namespace {

Error write_value(const WriterContext &p_ctx, const Variant &p_variant, int p_recursion_count) {
	const bool compat = p_ctx.compat;
	switch (p_variant.get_type()) {
		case Variant::NIL: {
			p_ctx.put("null");
		} break;
		case Variant::BOOL: {
			p_ctx.put(bool(p_variant) ? "true" : "false");
		} break;
		case Variant::INT: {
			p_ctx.put(itos(int64_t(p_variant)));
		} break;
		case Variant::FLOAT: {
			String s = number_text(double(p_variant), compat, true);
			if (s != "inf" && s != "-inf" && s != "nan") {
				if (!s.contains_char('.') && !s.contains_char('e') && !s.contains_char('E')) {
					s += ".0";
				}
			}
			p_ctx.put(s);
		} break;
		case Variant::STRING: {
			p_ctx.put("\"" + short_escape(p_variant) + "\"");
		} break;
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			p_ctx.put("Vector2(" + join_numbers({ v.x, v.y }, compat) + ")");
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			p_ctx.put("Vector2i(" + join_ints({ v.x, v.y }) + ")");
		} break;
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			p_ctx.put("Rect2(" + join_numbers({ r.position.x, r.position.y, r.size.x, r.size.y }, compat) + ")");
		} break;
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			p_ctx.put("Rect2i(" + join_ints({ r.position.x, r.position.y, r.size.x, r.size.y }) + ")");
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			p_ctx.put("Vector3(" + join_numbers({ v.x, v.y, v.z }, compat) + ")");
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			p_ctx.put("Vector3i(" + join_ints({ v.x, v.y, v.z }) + ")");
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			p_ctx.put("Vector4(" + join_numbers({ v.x, v.y, v.z, v.w }, compat) + ")");
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			p_ctx.put("Vector4i(" + join_ints({ v.x, v.y, v.z, v.w }) + ")");
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D m = p_variant;
			p_ctx.put("Transform2D(" + join_numbers({ m.columns[0].x, m.columns[0].y, m.columns[1].x, m.columns[1].y, m.columns[2].x, m.columns[2].y }, compat) + ")");
		} break;
		case Variant::PLANE: {
			const Plane p = p_variant;
			p_ctx.put("Plane(" + join_numbers({ p.normal.x, p.normal.y, p.normal.z, p.d }, compat) + ")");
		} break;
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			p_ctx.put("Quaternion(" + join_numbers({ q.x, q.y, q.z, q.w }, compat) + ")");
		} break;
		case Variant::AABB: {
			const ::AABB a = p_variant;
			p_ctx.put("AABB(" + join_numbers({ a.position.x, a.position.y, a.position.z, a.size.x, a.size.y, a.size.z }, compat) + ")");
		} break;
		case Variant::BASIS: {
			const Basis b = p_variant;
			p_ctx.put("Basis(" + join_numbers({ b.rows[0].x, b.rows[0].y, b.rows[0].z, b.rows[1].x, b.rows[1].y, b.rows[1].z, b.rows[2].x, b.rows[2].y, b.rows[2].z }, compat) + ")");
		} break;
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_variant;
			const Basis &b = t.basis;
			p_ctx.put("Transform3D(" + join_numbers({ b.rows[0].x, b.rows[0].y, b.rows[0].z, b.rows[1].x, b.rows[1].y, b.rows[1].z, b.rows[2].x, b.rows[2].y, b.rows[2].z, t.origin.x, t.origin.y, t.origin.z }, compat) + ")");
		} break;
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			String text = "Projection(";
			for (int i = 0; i < 4; i++) {
				if (i > 0) {
					text += ", ";
				}
				text += join_numbers({ p.columns[i].x, p.columns[i].y, p.columns[i].z, p.columns[i].w }, compat);
			}
			p_ctx.put(text + ")");
		} break;
		case Variant::COLOR: {
			const Color c = p_variant;
			p_ctx.put("Color(" + join_numbers({ c.r, c.g, c.b, c.a }, compat) + ")");
		} break;
		case Variant::STRING_NAME: {
			p_ctx.put("&\"" + String(p_variant).c_escape() + "\"");
		} break;
		case Variant::NODE_PATH: {
			p_ctx.put("NodePath(\"" + String(NodePath(p_variant)).c_escape() + "\")");
		} break;
		case Variant::RID: {
			const ::RID rid = p_variant;
			if (rid.get_id() == 0) {
				p_ctx.put("RID()");
			} else {
				p_ctx.put("RID(" + itos(int64_t(rid.get_id())) + ")");
			}
		} break;
		case Variant::OBJECT: {
			if (unlikely(p_recursion_count > VariantWriter::MAX_RECURSION_DEPTH)) {
				ERR_PRINT("Max recursion reached");
				p_ctx.put("null");
				return OK;
			}

			Object *obj = p_variant.get_validated_object();
			if (!obj) {
				p_ctx.put("null");
				break;
			}

			Ref<Resource> res = Object::cast_to<Resource>(obj);
			if (res.is_valid()) {
				String text;
				if (p_ctx.encode) {
					text = p_ctx.encode(p_ctx.encode_ud, res);
				}
				if (text.is_empty()) {
					text = WriterContext::resource_path_text(res->get_path());
				}
				if (!text.is_empty()) {
					p_ctx.put(text);
					break;
				}
			}

			p_ctx.put("Object(" + String(obj->get_class_name()) + ",");

			List<PropertyInfo> props;
			obj->get_property_list(&props);
			bool first = true;
			for (const PropertyInfo &pi : props) {
				if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE))) {
					continue;
				}
				if (!first) {
					p_ctx.put(",");
				}
				first = false;
				p_ctx.put("\"" + pi.name + "\":");
				write_value(p_ctx, obj->get(pi.name), p_recursion_count + 1);
			}
			p_ctx.put(")\n");
		} break;
		case Variant::CALLABLE: {
			p_ctx.put("Callable()");
		} break;
		case Variant::SIGNAL: {
			p_ctx.put("Signal()");
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			const bool typed = dict.is_typed();
			if (typed) {
				p_ctx.put("Dictionary[");
				p_ctx.put(p_ctx.container_type(dict.get_typed_key_builtin(), dict.get_typed_key_class_name(), dict.get_typed_key_script(), "a dictionary key type", true));
				p_ctx.put(", ");
				p_ctx.put(p_ctx.container_type(dict.get_typed_value_builtin(), dict.get_typed_value_class_name(), dict.get_typed_value_script(), "a dictionary value type", true));
				p_ctx.put("](");
			}

			if (unlikely(p_recursion_count > VariantWriter::MAX_RECURSION_DEPTH)) {
				ERR_PRINT("Max recursion reached");
				p_ctx.put("{}");
			} else {
				LocalVector<Variant> keys;
				const Array key_array = dict.keys();
				for (int i = 0; i < key_array.size(); i++) {
					keys.push_back(key_array[i]);
				}
				if (keys.is_empty()) {
					p_ctx.put("{}");
				} else {
					keys.sort_custom<TextKeyOrder>();
					p_ctx.put("{\n");
					for (uint32_t i = 0; i < keys.size(); i++) {
						write_value(p_ctx, keys[i], p_recursion_count + 1);
						p_ctx.put(": ");
						write_value(p_ctx, dict[keys[i]], p_recursion_count + 1);
						p_ctx.put(i + 1 < keys.size() ? ",\n" : "\n");
					}
					p_ctx.put("}");
				}
			}

			if (typed) {
				p_ctx.put(")");
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;
			const bool typed = array.is_typed();
			if (typed) {
				p_ctx.put("Array[");
				p_ctx.put(p_ctx.container_type(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), "an array type", false));
				p_ctx.put("](");
			}

			if (unlikely(p_recursion_count > VariantWriter::MAX_RECURSION_DEPTH)) {
				ERR_PRINT("Max recursion reached");
				p_ctx.put("[]");
			} else {
				p_ctx.put("[");
				const int size = array.size();
				for (int i = 0; i < size; i++) {
					if (i > 0) {
						p_ctx.put(", ");
					}
					write_value(p_ctx, array[i], p_recursion_count + 1);
				}
				p_ctx.put("]");
			}

			if (typed) {
				p_ctx.put(")");
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			const Vector<uint8_t> data = p_variant;
			p_ctx.put("PackedByteArray(");
			if (!data.is_empty()) {
				if (compat) {
					for (int64_t i = 0; i < data.size(); i++) {
						if (i > 0) {
							p_ctx.put(", ");
						}
						p_ctx.put(itos(data[i]));
					}
				} else {
					p_ctx.put("\"" + CryptoCore::b64_encode(data.ptr(), size_t(data.size())) + "\"");
				}
			}
			p_ctx.put(")");
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			write_ints(p_ctx, "PackedInt32Array", Vector<int32_t>(p_variant));
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			write_ints(p_ctx, "PackedInt64Array", Vector<int64_t>(p_variant));
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			const Vector<float> data = p_variant;
			write_reals(p_ctx, "PackedFloat32Array", data.ptr(), data.size());
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			const Vector<double> data = p_variant;
			write_reals(p_ctx, "PackedFloat64Array", data.ptr(), data.size());
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			const Vector<String> data = p_variant;
			p_ctx.put("PackedStringArray(");
			for (int64_t i = 0; i < data.size(); i++) {
				if (i > 0) {
					p_ctx.put(", ");
				}
				p_ctx.put("\"" + data[i].c_escape() + "\"");
			}
			p_ctx.put(")");
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			const Vector<Vector2> data = p_variant;
			write_reals(p_ctx, "PackedVector2Array", reinterpret_cast<const real_t *>(data.ptr()), data.size() * 2);
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			const Vector<Vector3> data = p_variant;
			write_reals(p_ctx, "PackedVector3Array", reinterpret_cast<const real_t *>(data.ptr()), data.size() * 3);
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			const Vector<Color> data = p_variant;
			write_reals(p_ctx, "PackedColorArray", reinterpret_cast<const float *>(data.ptr()), data.size() * 4);
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			const Vector<Vector4> data = p_variant;
			write_reals(p_ctx, "PackedVector4Array", reinterpret_cast<const real_t *>(data.ptr()), data.size() * 4);
		} break;
		default: {
			ERR_FAIL_V_MSG(ERR_BUG, "Unknown variant type");
		}
	}

	return OK;
}

Error append_to_string(void *p_userdata, const String &p_string) {
	*static_cast<String *>(p_userdata) += p_string;
	return OK;
}

} // namespace

Error VariantWriter::write(const Variant &p_variant, StoreStringFunc p_store_string_func, void *p_store_string_ud, EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count, bool p_compat) {
	ERR_FAIL_NULL_V(p_store_string_func, ERR_INVALID_PARAMETER);
	const WriterContext ctx = { p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_compat };
	return write_value(ctx, p_variant, p_recursion_count);
}

Error VariantWriter::write_to_string(const Variant &p_variant, String &r_string, EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, bool p_compat) {
	r_string = String();
	return write(p_variant, append_to_string, &r_string, p_encode_res_func, p_encode_res_ud, 0, p_compat);
}
