#include "core/math/expression.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/string/char_utils.h"
#include "core/variant/dictionary.h"

#include <cmath>
#include <limits>

const char *Expression::token_name[TK_MAX] = {
	"CURLY BRACKET OPEN",
	"CURLY BRACKET CLOSE",
	"BRACKET OPEN",
	"BRACKET CLOSE",
	"PARENTHESIS OPEN",
	"PARENTHESIS CLOSE",
	"IDENTIFIER",
	"BUILTIN FUNC",
	"SELF",
	"CONSTANT",
	"BASIC TYPE",
	"COLON",
	"COMMA",
	"PERIOD",
	"OP IN",
	"OP EQUAL",
	"OP NOT EQUAL",
	"OP LESS",
	"OP LESS EQUAL",
	"OP GREATER",
	"OP GREATER EQUAL",
	"OP AND",
	"OP OR",
	"OP NOT",
	"OP ADD",
	"OP SUB",
	"OP MUL",
	"OP DIV",
	"OP MOD",
	"OP POW",
	"OP SHIFT LEFT",
	"OP SHIFT RIGHT",
	"OP BIT AND",
	"OP BIT OR",
	"OP BIT XOR",
	"OP BIT INVERT",
	"OP INPUT",
	"EOF",
	"ERROR"
};

namespace {

constexpr int MAX_EXECUTE_DEPTH = 1024;

/* Operator cells of the scalar types. The Variant operator table answers every
   pair it holds; the cells below are what the table defines for nil, bool, int,
   float and object operands, computed here for pairs it does not hold yet. */

bool scalar_truth(const Variant &p_value, bool &r_ok) {
	switch (p_value.get_type()) {
		case Variant::NIL:
			return false;
		case Variant::BOOL:
			return bool(p_value);
		case Variant::INT:
			return int64_t(p_value) != 0;
		case Variant::FLOAT:
			return double(p_value) != 0.0;
		case Variant::OBJECT:
			return p_value.get_validated_object() != nullptr;
		default:
			r_ok = false;
			return false;
	}
}

bool is_number(Variant::Type p_type) {
	return p_type == Variant::INT || p_type == Variant::FLOAT;
}

// Three-way comparison of two numbers (int with int exactly, anything else as
// doubles); false when either is not a number. NaN compares as unordered.
enum class Order {
	LESS,
	EQUAL,
	GREATER,
	UNORDERED
};

bool compare_numbers(const Variant &p_a, const Variant &p_b, Order &r_order) {
	if (!is_number(p_a.get_type()) || !is_number(p_b.get_type())) {
		return false;
	}
	if (p_a.get_type() == Variant::INT && p_b.get_type() == Variant::INT) {
		const int64_t a = p_a;
		const int64_t b = p_b;
		r_order = a < b ? Order::LESS : (a > b ? Order::GREATER : Order::EQUAL);
		return true;
	}
	const double a = p_a.get_type() == Variant::INT ? double(int64_t(p_a)) : double(p_a);
	const double b = p_b.get_type() == Variant::INT ? double(int64_t(p_b)) : double(p_b);
	if (a < b) {
		r_order = Order::LESS;
	} else if (a > b) {
		r_order = Order::GREATER;
	} else if (a == b) {
		r_order = Order::EQUAL;
	} else {
		r_order = Order::UNORDERED;
	}
	return true;
}

double as_double(const Variant &p_value) {
	return p_value.get_type() == Variant::INT ? double(int64_t(p_value)) : double(p_value);
}

// Integer arithmetic wraps around in two's complement, as the engine's int does.
int64_t wrap(uint64_t p_value) {
	return int64_t(p_value);
}

bool evaluate_scalar_cell(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	const Variant::Type ta = p_a.get_type();
	const Variant::Type tb = p_b.get_type();
	const bool both_int = ta == Variant::INT && tb == Variant::INT;
	const bool both_numbers = is_number(ta) && is_number(tb);
	Order order = Order::UNORDERED;
	r_valid = true;

	switch (p_op) {
		case Variant::OP_NOT_EQUAL: {
			const bool a_simple = ta == Variant::BOOL || is_number(ta);
			const bool b_simple = tb == Variant::BOOL || is_number(tb);
			if (ta == Variant::NIL && tb == Variant::NIL) {
				r_ret = false;
				return true;
			}
			if ((ta == Variant::NIL && b_simple) || (a_simple && tb == Variant::NIL)) {
				r_ret = true;
				return true;
			}
			if (ta == Variant::BOOL && tb == Variant::BOOL) {
				r_ret = bool(p_a) != bool(p_b);
				return true;
			}
			if (compare_numbers(p_a, p_b, order)) {
				r_ret = order != Order::EQUAL;
				return true;
			}
			return false;
		}
		case Variant::OP_LESS:
		case Variant::OP_GREATER: {
			if (ta == Variant::BOOL && tb == Variant::BOOL) {
				const int a = bool(p_a) ? 1 : 0;
				const int b = bool(p_b) ? 1 : 0;
				r_ret = p_op == Variant::OP_LESS ? a < b : a > b;
				return true;
			}
			if (compare_numbers(p_a, p_b, order)) {
				r_ret = p_op == Variant::OP_LESS ? order == Order::LESS : order == Order::GREATER;
				return true;
			}
			return false;
		}
		case Variant::OP_LESS_EQUAL:
		case Variant::OP_GREATER_EQUAL: {
			if (compare_numbers(p_a, p_b, order)) {
				if (p_op == Variant::OP_LESS_EQUAL) {
					r_ret = order == Order::LESS || order == Order::EQUAL;
				} else {
					r_ret = order == Order::GREATER || order == Order::EQUAL;
				}
				return true;
			}
			return false;
		}
		case Variant::OP_ADD:
		case Variant::OP_SUBTRACT:
		case Variant::OP_MULTIPLY: {
			if (both_int) {
				const uint64_t a = uint64_t(int64_t(p_a));
				const uint64_t b = uint64_t(int64_t(p_b));
				r_ret = wrap(p_op == Variant::OP_ADD ? a + b : (p_op == Variant::OP_SUBTRACT ? a - b : a * b));
				return true;
			}
			if (both_numbers) {
				const double a = as_double(p_a);
				const double b = as_double(p_b);
				r_ret = p_op == Variant::OP_ADD ? a + b : (p_op == Variant::OP_SUBTRACT ? a - b : a * b);
				return true;
			}
			return false;
		}
		case Variant::OP_DIVIDE: {
			if (both_int) {
				const int64_t a = p_a;
				const int64_t b = p_b;
				if (b == 0) {
					r_ret = "Division by zero error";
					r_valid = false;
					return true;
				}
				// The one quotient that does not fit wraps like every other overflow.
				r_ret = (b == -1) ? wrap(0 - uint64_t(a)) : a / b;
				return true;
			}
			if (both_numbers) {
				r_ret = as_double(p_a) / as_double(p_b);
				return true;
			}
			return false;
		}
		case Variant::OP_MODULE: {
			if (both_int) {
				const int64_t a = p_a;
				const int64_t b = p_b;
				if (b == 0) {
					r_ret = "Modulo by zero error";
					r_valid = false;
					return true;
				}
				r_ret = (b == -1) ? int64_t(0) : a % b;
				return true;
			}
			return false;
		}
		case Variant::OP_NEGATE:
		case Variant::OP_POSITIVE: {
			if (tb != Variant::NIL) {
				return false;
			}
			if (ta == Variant::INT) {
				r_ret = p_op == Variant::OP_NEGATE ? wrap(0 - uint64_t(int64_t(p_a))) : int64_t(p_a);
				return true;
			}
			if (ta == Variant::FLOAT) {
				r_ret = p_op == Variant::OP_NEGATE ? -double(p_a) : double(p_a);
				return true;
			}
			return false;
		}
		case Variant::OP_AND:
		case Variant::OP_OR:
		case Variant::OP_XOR: {
			bool ok = true;
			const bool a = scalar_truth(p_a, ok);
			const bool b = scalar_truth(p_b, ok);
			if (!ok || (p_op != Variant::OP_OR && ta == Variant::NIL && tb == Variant::NIL)) {
				return false;
			}
			r_ret = p_op == Variant::OP_AND ? (a && b) : (p_op == Variant::OP_OR ? (a || b) : (a != b));
			return true;
		}
		case Variant::OP_NOT: {
			if (tb != Variant::NIL) {
				return false;
			}
			bool ok = true;
			const bool a = scalar_truth(p_a, ok);
			r_ret = ok ? !a : p_a.is_zero();
			return true;
		}
		default:
			return false;
	}
}

void evaluate_operator(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	if (Variant::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type()) == Variant::NIL) {
		if (evaluate_scalar_cell(p_op, p_a, p_b, r_ret, r_valid)) {
			return;
		}
	}
	r_valid = true;
	Variant::evaluate(p_op, p_a, p_b, r_ret, r_valid);
}

} // namespace

/*************************************************************************/
/*  Tokenizer.                                                           */
/*************************************************************************/

void Expression::_set_error(const String &p_err) {
	if (error_set) {
		return;
	}
	error_text = p_err;
	error_set = true;
}

Error Expression::_get_token(Token &r_token) {
	const int len = expression_text.length();

	// Take: the next character, or 0 at the end of the text.
	auto take = [&]() -> char32_t {
		if (read_offset >= len) {
			return 0;
		}
		return expression_text[read_offset++];
	};
	auto peek = [&]() -> char32_t {
		return read_offset < len ? expression_text[read_offset] : 0;
	};
	auto fail = [&](const char *p_message) -> Error {
		_set_error(p_message);
		r_token.type = TK_ERROR;
		return ERR_PARSE_ERROR;
	};

	while (true) {
		if (read_offset >= len) {
			r_token.type = TK_EOF;
			return OK;
		}
		const char32_t cchar = take();

		switch (cchar) {
			case 0: {
				r_token.type = TK_EOF;
				return OK;
			}
			case '{': {
				r_token.type = TK_CURLY_BRACKET_OPEN;
				return OK;
			}
			case '}': {
				r_token.type = TK_CURLY_BRACKET_CLOSE;
				return OK;
			}
			case '[': {
				r_token.type = TK_BRACKET_OPEN;
				return OK;
			}
			case ']': {
				r_token.type = TK_BRACKET_CLOSE;
				return OK;
			}
			case '(': {
				r_token.type = TK_PARENTHESIS_OPEN;
				return OK;
			}
			case ')': {
				r_token.type = TK_PARENTHESIS_CLOSE;
				return OK;
			}
			case ':': {
				r_token.type = TK_COLON;
				return OK;
			}
			case ',': {
				r_token.type = TK_COMMA;
				return OK;
			}
			case '+': {
				r_token.type = TK_OP_ADD;
				return OK;
			}
			case '-': {
				r_token.type = TK_OP_SUB;
				return OK;
			}
			case '/': {
				r_token.type = TK_OP_DIV;
				return OK;
			}
			case '%': {
				r_token.type = TK_OP_MOD;
				return OK;
			}
			case '^': {
				r_token.type = TK_OP_BIT_XOR;
				return OK;
			}
			case '~': {
				r_token.type = TK_OP_BIT_INVERT;
				return OK;
			}
			case '=': {
				if (take() == '=') {
					r_token.type = TK_OP_EQUAL;
					return OK;
				}
				return fail("Expected '='");
			}
			case '!': {
				if (peek() == '=') {
					read_offset++;
					r_token.type = TK_OP_NOT_EQUAL;
				} else {
					r_token.type = TK_OP_NOT;
				}
				return OK;
			}
			case '<': {
				if (peek() == '=') {
					read_offset++;
					r_token.type = TK_OP_LESS_EQUAL;
				} else if (peek() == '<') {
					read_offset++;
					r_token.type = TK_OP_SHIFT_LEFT;
				} else {
					r_token.type = TK_OP_LESS;
				}
				return OK;
			}
			case '>': {
				if (peek() == '=') {
					read_offset++;
					r_token.type = TK_OP_GREATER_EQUAL;
				} else if (peek() == '>') {
					read_offset++;
					r_token.type = TK_OP_SHIFT_RIGHT;
				} else {
					r_token.type = TK_OP_GREATER;
				}
				return OK;
			}
			case '*': {
				if (peek() == '*') {
					read_offset++;
					r_token.type = TK_OP_POW;
				} else {
					r_token.type = TK_OP_MUL;
				}
				return OK;
			}
			case '&': {
				if (peek() == '&') {
					read_offset++;
					r_token.type = TK_OP_AND;
				} else {
					r_token.type = TK_OP_BIT_AND;
				}
				return OK;
			}
			case '|': {
				if (peek() == '|') {
					read_offset++;
					r_token.type = TK_OP_OR;
				} else {
					r_token.type = TK_OP_BIT_OR;
				}
				return OK;
			}
			case '$': {
				r_token.type = TK_INPUT;
				if (!is_digit(peek())) {
					return fail("Expected number after '$'");
				}
				// Indices past the 32-bit range saturate instead of overflowing.
				int64_t index = 0;
				while (is_digit(peek())) {
					index = MIN<int64_t>(index * 10 + int64_t(take() - '0'), std::numeric_limits<int32_t>::max());
				}
				r_token.value = int(index);
				return OK;
			}
			case '\'':
			case '"': {
				String str;
				char32_t pending_lead = 0;
				while (true) {
					const char32_t ch = take();
					if (ch == 0) {
						return fail("Unterminated String");
					}
					if (ch == cchar) {
						if (pending_lead != 0) {
							return fail("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						break;
					}
					if (ch != '\\') {
						if (pending_lead != 0) {
							return fail("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						str += ch;
						continue;
					}

					const char32_t next = take();
					if (next == 0) {
						return fail("Unterminated String");
					}
					char32_t res = 0;
					switch (next) {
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
						case 'U':
						case 'u': {
							const int hex_len = next == 'U' ? 6 : 4;
							for (int j = 0; j < hex_len; j++) {
								const char32_t c = take();
								if (c == 0) {
									return fail("Unterminated String");
								}
								if (!is_hex_digit(c)) {
									return fail("Malformed hex constant in string");
								}
								res = (res << 4) | char32_t(hex_digit_value(c));
							}
						} break;
						default:
							res = next;
							break;
					}

					if ((res & 0xfffffc00) == 0xd800) {
						if (pending_lead != 0) {
							return fail("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						pending_lead = res;
						continue;
					}
					if ((res & 0xfffffc00) == 0xdc00) {
						if (pending_lead == 0) {
							return fail("Invalid UTF-16 sequence in string, unpaired trail surrogate");
						}
						res = (pending_lead << 10UL) + res - ((0xd800 << 10UL) + 0xdc00 - 0x10000);
						pending_lead = 0;
					} else if (pending_lead != 0) {
						return fail("Invalid UTF-16 sequence in string, unpaired lead surrogate");
					}
					str += res;
				}
				r_token.type = TK_CONSTANT;
				r_token.value = str;
				return OK;
			}
			default:
				break;
		}

		if (cchar <= 32) {
			continue;
		}

		const char32_t next_char = peek();
		if (is_digit(cchar) || (cchar == '.' && is_digit(next_char))) {
			enum {
				READING_BIN,
				READING_HEX,
				READING_INT,
				READING_DEC,
				READING_EXP,
				READING_DONE,
			} reading = READING_INT;

			String num;
			char32_t c = cchar;
			bool is_float = false;
			bool is_first_char = true;
			bool bin_seen = false;
			bool hex_seen = false;
			bool exp_sign_seen = false;
			bool exp_digit_seen = false;

			while (true) {
				switch (reading) {
					case READING_INT: {
						if (is_digit(c)) {
							if (is_first_char && c == '0') {
								if (next_char == 'b' || next_char == 'B') {
									reading = READING_BIN;
								} else if (next_char == 'x' || next_char == 'X') {
									reading = READING_HEX;
								}
							}
						} else if (c == '.') {
							reading = READING_DEC;
							is_float = true;
						} else if (c == 'e' || c == 'E') {
							reading = READING_EXP;
							is_float = true;
						} else {
							reading = READING_DONE;
						}
					} break;
					case READING_BIN: {
						if (bin_seen && !is_binary_digit(c)) {
							reading = READING_DONE;
						} else if (c == 'b' || c == 'B') {
							bin_seen = true;
						}
					} break;
					case READING_HEX: {
						if (hex_seen && !is_hex_digit(c)) {
							reading = READING_DONE;
						} else if (c == 'x' || c == 'X') {
							hex_seen = true;
						}
					} break;
					case READING_DEC: {
						if (is_digit(c)) {
						} else if (c == 'e' || c == 'E') {
							reading = READING_EXP;
						} else {
							reading = READING_DONE;
						}
					} break;
					case READING_EXP: {
						if (is_digit(c)) {
							exp_digit_seen = true;
						} else if ((c == '-' || c == '+') && !exp_sign_seen && !exp_digit_seen) {
							exp_sign_seen = true;
						} else {
							reading = READING_DONE;
						}
					} break;
					case READING_DONE:
						break;
				}

				if (reading == READING_DONE) {
					break;
				}
				num += c;
				c = take();
				is_first_char = false;
			}

			if (c != 0) {
				read_offset--;
			}

			r_token.type = TK_CONSTANT;
			if (is_float) {
				r_token.value = num.to_float();
			} else if (bin_seen) {
				r_token.value = num.bin_to_int();
			} else if (hex_seen) {
				r_token.value = num.hex_to_int();
			} else {
				r_token.value = num.to_int();
			}
			return OK;
		}

		if (is_unicode_identifier_start(cchar) || cchar == '_') {
			String id = String::chr(cchar);
			while (is_unicode_identifier_continue(peek())) {
				id += take();
			}

			if (id == "in") {
				r_token.type = TK_OP_IN;
			} else if (id == "null") {
				r_token.type = TK_CONSTANT;
				r_token.value = Variant();
			} else if (id == "true") {
				r_token.type = TK_CONSTANT;
				r_token.value = true;
			} else if (id == "false") {
				r_token.type = TK_CONSTANT;
				r_token.value = false;
			} else if (id == "PI") {
				r_token.type = TK_CONSTANT;
				r_token.value = Math::PI;
			} else if (id == "TAU") {
				r_token.type = TK_CONSTANT;
				r_token.value = Math::TAU;
			} else if (id == "INF") {
				r_token.type = TK_CONSTANT;
				r_token.value = std::numeric_limits<double>::infinity();
			} else if (id == "NAN") {
				r_token.type = TK_CONSTANT;
				r_token.value = std::numeric_limits<double>::quiet_NaN();
			} else if (id == "not") {
				r_token.type = TK_OP_NOT;
			} else if (id == "or") {
				r_token.type = TK_OP_OR;
			} else if (id == "and") {
				r_token.type = TK_OP_AND;
			} else if (id == "self") {
				r_token.type = TK_SELF;
			} else {
				const Variant::Type type = Variant::get_type_by_name(id);
				if (type < Variant::VARIANT_MAX) {
					r_token.type = TK_BASIC_TYPE;
					r_token.value = int(type);
				} else {
					r_token.type = TK_IDENTIFIER;
					r_token.value = id;
				}
			}
			return OK;
		}

		if (cchar == '.') {
			r_token.type = TK_PERIOD;
			return OK;
		}

		return fail("Unexpected character.");
	}
}

/*************************************************************************/
/*  Parser.                                                              */
/*************************************************************************/

bool Expression::_parse_arguments(Vector<ENode *> &r_arguments) {
	Token tk;
	while (true) {
		int cofs = read_offset;
		_get_token(tk);
		if (tk.type == TK_PARENTHESIS_CLOSE) {
			return true;
		}
		read_offset = cofs;

		ENode *argument = _parse_expression();
		if (!argument) {
			return false;
		}
		r_arguments.push_back(argument);

		cofs = read_offset;
		_get_token(tk);
		if (tk.type == TK_COMMA) {
			// Another argument, or a trailing comma before ")".
		} else if (tk.type == TK_PARENTHESIS_CLOSE) {
			read_offset = cofs;
		} else {
			_set_error("Expected ',' or ')'");
		}
	}
}

Expression::ENode *Expression::_parse_expression() {
	if (parse_depth >= MAX_PARSE_DEPTH) {
		_set_error("Expression is too deeply nested.");
		return nullptr;
	}
	struct DepthGuard {
		int &depth;
		explicit DepthGuard(int &p_depth) :
				depth(p_depth) { depth++; }
		~DepthGuard() { depth--; }
	} guard(parse_depth);

	Vector<ExpressionNode> expression;

	while (true) {
		// An operand, after any prefix operators.
		Token tk;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}

		ENode *expr = nullptr;

		switch (tk.type) {
			case TK_CURLY_BRACKET_OPEN: {
				DictionaryNode *dn = make_node<DictionaryNode>();
				while (true) {
					int cofs = read_offset;
					_get_token(tk);
					if (tk.type == TK_CURLY_BRACKET_CLOSE) {
						break;
					}
					read_offset = cofs;

					ENode *key = _parse_expression();
					if (!key) {
						return nullptr;
					}
					dn->entries.push_back(key);

					_get_token(tk);
					if (tk.type != TK_COLON) {
						_set_error("Expected ':'");
						return nullptr;
					}

					ENode *value = _parse_expression();
					if (!value) {
						return nullptr;
					}
					dn->entries.push_back(value);

					cofs = read_offset;
					_get_token(tk);
					if (tk.type == TK_COMMA) {
						// Another entry, or a trailing comma before "}".
					} else if (tk.type == TK_CURLY_BRACKET_CLOSE) {
						read_offset = cofs;
					} else {
						_set_error("Expected ',' or '}'");
					}
				}
				expr = dn;
			} break;
			case TK_BRACKET_OPEN: {
				ArrayNode *an = make_node<ArrayNode>();
				while (true) {
					int cofs = read_offset;
					_get_token(tk);
					if (tk.type == TK_BRACKET_CLOSE) {
						break;
					}
					read_offset = cofs;

					ENode *element = _parse_expression();
					if (!element) {
						return nullptr;
					}
					an->elements.push_back(element);

					cofs = read_offset;
					_get_token(tk);
					if (tk.type == TK_COMMA) {
						// Another element, or a trailing comma before "]".
					} else if (tk.type == TK_BRACKET_CLOSE) {
						read_offset = cofs;
					} else {
						_set_error("Expected ',' or ']'");
					}
				}
				expr = an;
			} break;
			case TK_PARENTHESIS_OPEN: {
				ENode *inner = _parse_expression();
				if (error_set) {
					return nullptr;
				}
				_get_token(tk);
				if (tk.type != TK_PARENTHESIS_CLOSE) {
					_set_error("Expected ')'");
					return nullptr;
				}
				expr = inner;
			} break;
			case TK_IDENTIFIER: {
				const String identifier = tk.value;

				const int cofs = read_offset;
				_get_token(tk);
				if (tk.type == TK_PARENTHESIS_OPEN) {
					// A name followed by "(" is always a method of the base instance.
					CallNode *func_call = make_node<CallNode>();
					func_call->method = StringName(identifier);
					func_call->base = make_node<SelfNode>();
					if (!_parse_arguments(func_call->arguments)) {
						return nullptr;
					}
					expr = func_call;
				} else {
					read_offset = cofs;

					int input_index = -1;
					for (int i = 0; i < input_names.size(); i++) {
						if (input_names[i] == identifier) {
							input_index = i;
							break;
						}
					}

					if (input_index != -1) {
						InputNode *input = make_node<InputNode>();
						input->index = input_index;
						expr = input;
					} else {
						NamedIndexNode *index = make_node<NamedIndexNode>();
						index->base = make_node<SelfNode>();
						index->name = StringName(identifier);
						expr = index;
					}
				}
			} break;
			case TK_INPUT: {
				InputNode *input = make_node<InputNode>();
				input->index = int32_t(tk.value);
				expr = input;
			} break;
			case TK_SELF: {
				expr = make_node<SelfNode>();
			} break;
			case TK_CONSTANT: {
				ConstantNode *constant = make_node<ConstantNode>();
				constant->value = tk.value;
				expr = constant;
			} break;
			case TK_BASIC_TYPE: {
				const Variant::Type bt = Variant::Type(int(tk.value));

				_get_token(tk);
				if (tk.type != TK_PARENTHESIS_OPEN) {
					_set_error("Expected '('");
					return nullptr;
				}

				ConstructorNode *constructor = make_node<ConstructorNode>();
				constructor->data_type = bt;
				if (!_parse_arguments(constructor->arguments)) {
					return nullptr;
				}
				expr = constructor;
			} break;
			case TK_OP_SUB: {
				ExpressionNode e;
				e.is_op = true;
				e.op = Variant::OP_NEGATE;
				expression.push_back(e);
				continue;
			}
			case TK_OP_NOT: {
				ExpressionNode e;
				e.is_op = true;
				e.op = Variant::OP_NOT;
				expression.push_back(e);
				continue;
			}
			default: {
				_set_error("Expected expression.");
				return nullptr;
			}
		}

		// Indexing, member access and method calls on the operand.
		while (true) {
			const int cofs2 = read_offset;
			_get_token(tk);
			if (error_set) {
				return nullptr;
			}

			bool done = false;
			switch (tk.type) {
				case TK_BRACKET_OPEN: {
					IndexNode *index = make_node<IndexNode>();
					index->base = expr;

					ENode *what = _parse_expression();
					if (!what) {
						return nullptr;
					}
					index->index_node = what;

					_get_token(tk);
					if (tk.type != TK_BRACKET_CLOSE) {
						_set_error("Expected ']' at end of index.");
						return nullptr;
					}
					expr = index;
				} break;
				case TK_PERIOD: {
					_get_token(tk);
					if (tk.type != TK_IDENTIFIER && tk.type != TK_BUILTIN_FUNC) {
						_set_error("Expected identifier after '.'");
						return nullptr;
					}
					const StringName identifier = StringName(String(tk.value));

					const int cofs = read_offset;
					_get_token(tk);
					if (tk.type == TK_PARENTHESIS_OPEN) {
						CallNode *func_call = make_node<CallNode>();
						func_call->method = identifier;
						func_call->base = expr;
						if (!_parse_arguments(func_call->arguments)) {
							return nullptr;
						}
						expr = func_call;
					} else {
						read_offset = cofs;
						NamedIndexNode *index = make_node<NamedIndexNode>();
						index->base = expr;
						index->name = identifier;
						expr = index;
					}
				} break;
				default: {
					read_offset = cofs2;
					done = true;
				} break;
			}

			if (done) {
				break;
			}
		}

		{
			ExpressionNode e;
			e.is_op = false;
			e.node = expr;
			expression.push_back(e);
		}

		// An operator continues the list; anything else ends it.
		const int cofs = read_offset;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}

		Variant::Operator op = Variant::OP_MAX;
		switch (tk.type) {
			case TK_OP_IN:
				op = Variant::OP_IN;
				break;
			case TK_OP_EQUAL:
				op = Variant::OP_EQUAL;
				break;
			case TK_OP_NOT_EQUAL:
				op = Variant::OP_NOT_EQUAL;
				break;
			case TK_OP_LESS:
				op = Variant::OP_LESS;
				break;
			case TK_OP_LESS_EQUAL:
				op = Variant::OP_LESS_EQUAL;
				break;
			case TK_OP_GREATER:
				op = Variant::OP_GREATER;
				break;
			case TK_OP_GREATER_EQUAL:
				op = Variant::OP_GREATER_EQUAL;
				break;
			case TK_OP_AND:
				op = Variant::OP_AND;
				break;
			case TK_OP_OR:
				op = Variant::OP_OR;
				break;
			case TK_OP_NOT:
				op = Variant::OP_NOT;
				break;
			case TK_OP_ADD:
				op = Variant::OP_ADD;
				break;
			case TK_OP_SUB:
				op = Variant::OP_SUBTRACT;
				break;
			case TK_OP_MUL:
				op = Variant::OP_MULTIPLY;
				break;
			case TK_OP_DIV:
				op = Variant::OP_DIVIDE;
				break;
			case TK_OP_MOD:
				op = Variant::OP_MODULE;
				break;
			case TK_OP_POW:
				op = Variant::OP_POWER;
				break;
			case TK_OP_SHIFT_LEFT:
				op = Variant::OP_SHIFT_LEFT;
				break;
			case TK_OP_SHIFT_RIGHT:
				op = Variant::OP_SHIFT_RIGHT;
				break;
			case TK_OP_BIT_AND:
				op = Variant::OP_BIT_AND;
				break;
			case TK_OP_BIT_OR:
				op = Variant::OP_BIT_OR;
				break;
			case TK_OP_BIT_XOR:
				op = Variant::OP_BIT_XOR;
				break;
			case TK_OP_BIT_INVERT:
				op = Variant::OP_BIT_NEGATE;
				break;
			default:
				break;
		}

		if (op == Variant::OP_MAX) {
			read_offset = cofs;
			break;
		}

		ExpressionNode e;
		e.is_op = true;
		e.op = op;
		expression.push_back(e);
	}

	// Reduce the list, tightest-binding operator first; among equals the
	// leftmost, so every binary operator associates to the left.
	while (expression.size() > 1) {
		int next_op = -1;
		int min_priority = 0xFFFFF;
		bool is_unary = false;

		for (int i = 0; i < expression.size(); i++) {
			if (!expression[i].is_op) {
				continue;
			}

			int priority = 0;
			bool unary = false;
			switch (expression[i].op) {
				case Variant::OP_POWER:
					priority = 0;
					break;
				case Variant::OP_BIT_NEGATE:
					priority = 1;
					unary = true;
					break;
				case Variant::OP_NEGATE:
					priority = 2;
					unary = true;
					break;
				case Variant::OP_MULTIPLY:
				case Variant::OP_DIVIDE:
				case Variant::OP_MODULE:
					priority = 3;
					break;
				case Variant::OP_ADD:
				case Variant::OP_SUBTRACT:
					priority = 4;
					break;
				case Variant::OP_SHIFT_LEFT:
				case Variant::OP_SHIFT_RIGHT:
					priority = 5;
					break;
				case Variant::OP_BIT_AND:
					priority = 6;
					break;
				case Variant::OP_BIT_XOR:
					priority = 7;
					break;
				case Variant::OP_BIT_OR:
					priority = 8;
					break;
				case Variant::OP_LESS:
				case Variant::OP_LESS_EQUAL:
				case Variant::OP_GREATER:
				case Variant::OP_GREATER_EQUAL:
				case Variant::OP_EQUAL:
				case Variant::OP_NOT_EQUAL:
					priority = 9;
					break;
				case Variant::OP_IN:
					priority = 11;
					break;
				case Variant::OP_NOT:
					priority = 12;
					unary = true;
					break;
				case Variant::OP_AND:
					priority = 13;
					break;
				case Variant::OP_OR:
					priority = 14;
					break;
				default: {
					_set_error("Parser bug, invalid operator in expression: " + itos(expression[i].op));
					return nullptr;
				}
			}

			if (priority < min_priority) {
				next_op = i;
				min_priority = priority;
				is_unary = unary;
			}
		}

		if (next_op == -1) {
			_set_error("Yet another parser bug....");
			ERR_FAIL_V(nullptr);
		}

		if (is_unary) {
			int expr_pos = next_op;
			while (expression[expr_pos].is_op) {
				expr_pos++;
				if (expr_pos == expression.size()) {
					_set_error("Unexpected end of expression...");
					return nullptr;
				}
			}

			// A run of prefix operators applies innermost first.
			for (int i = expr_pos - 1; i >= next_op; i--) {
				OperatorNode *op = make_node<OperatorNode>();
				op->op = expression[i].op;
				op->operands[0] = expression[i + 1].node;
				op->operands[1] = nullptr;
				expression.write[i].is_op = false;
				expression.write[i].node = op;
				expression.remove_at(i + 1);
			}
		} else {
			if (next_op < 1 || next_op >= (expression.size() - 1)) {
				_set_error("Parser bug...");
				ERR_FAIL_V(nullptr);
			}

			OperatorNode *op = make_node<OperatorNode>();
			op->op = expression[next_op].op;

			if (expression[next_op - 1].is_op) {
				_set_error("Parser bug...");
				ERR_FAIL_V(nullptr);
			}
			if (expression[next_op + 1].is_op) {
				// An operator where an operand must be ("a * not b").
				_set_error("Unexpected two consecutive operators.");
				return nullptr;
			}

			op->operands[0] = expression[next_op - 1].node;
			op->operands[1] = expression[next_op + 1].node;

			expression.write[next_op - 1].node = op;
			expression.remove_at(next_op);
			expression.remove_at(next_op);
		}
	}

	return expression[0].node;
}

/*************************************************************************/
/*  Evaluation.                                                          */
/*************************************************************************/

bool Expression::_execute_node(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, String &r_error_str, bool p_const_calls_only) {
	// The tree's height follows the length of the text (a long chain of binary
	// operators), so its walk is bounded like the parse.
	thread_local int depth = 0;
	if (depth >= MAX_EXECUTE_DEPTH) {
		r_error_str = "Expression is too deeply nested.";
		return true;
	}
	struct DepthGuard {
		DepthGuard() { depth++; }
		~DepthGuard() { depth--; }
	} guard;

	switch (p_node->type) {
		case ENode::TYPE_INPUT: {
			const InputNode *in = static_cast<const InputNode *>(p_node);
			if (in->index < 0 || in->index >= p_inputs.size()) {
				r_error_str = vformat(translate_text("Invalid input %d (not passed) in expression"), in->index);
				return true;
			}
			r_ret = p_inputs[in->index];
		} break;
		case ENode::TYPE_CONSTANT: {
			const ConstantNode *c = static_cast<const ConstantNode *>(p_node);
			r_ret = c->value;
		} break;
		case ENode::TYPE_SELF: {
			if (!p_instance) {
				r_error_str = translate_text("self can't be used because instance is null (not passed)");
				return true;
			}
			r_ret = p_instance;
		} break;
		case ENode::TYPE_OPERATOR: {
			const OperatorNode *op = static_cast<const OperatorNode *>(p_node);

			Variant a;
			if (_execute_node(p_inputs, p_instance, op->operands[0], a, r_error_str, p_const_calls_only)) {
				return true;
			}

			Variant b;
			if (op->operands[1]) {
				if (_execute_node(p_inputs, p_instance, op->operands[1], b, r_error_str, p_const_calls_only)) {
					return true;
				}
			}

			bool valid = true;
			evaluate_operator(op->op, a, b, r_ret, valid);
			if (!valid) {
				r_error_str = vformat(translate_text("Invalid operands to operator %s, %s and %s."), Variant::get_operator_name(op->op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_INDEX: {
			const IndexNode *index = static_cast<const IndexNode *>(p_node);

			Variant base;
			if (_execute_node(p_inputs, p_instance, index->base, base, r_error_str, p_const_calls_only)) {
				return true;
			}

			Variant idx;
			if (_execute_node(p_inputs, p_instance, index->index_node, idx, r_error_str, p_const_calls_only)) {
				return true;
			}

			// Keyed and indexed reads of values are not available to expressions.
			r_error_str = vformat(translate_text("Invalid index of type %s for base type %s"), Variant::get_type_name(idx.get_type()), Variant::get_type_name(base.get_type()));
			return true;
		}
		case ENode::TYPE_NAMED_INDEX: {
			const NamedIndexNode *index = static_cast<const NamedIndexNode *>(p_node);

			Variant base;
			if (_execute_node(p_inputs, p_instance, index->base, base, r_error_str, p_const_calls_only)) {
				return true;
			}

			// Members are read from objects only: their properties.
			bool valid = false;
			Object *obj = base.get_validated_object();
			if (obj) {
				r_ret = obj->get(index->name, &valid);
			}
			if (!valid) {
				r_error_str = vformat(translate_text("Invalid named index '%s' for base type %s"), String(index->name), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_ARRAY: {
			const ArrayNode *array = static_cast<const ArrayNode *>(p_node);

			Array arr;
			arr.resize(array->elements.size());
			for (int i = 0; i < array->elements.size(); i++) {
				Variant value;
				if (_execute_node(p_inputs, p_instance, array->elements[i], value, r_error_str, p_const_calls_only)) {
					return true;
				}
				arr[i] = value;
			}
			r_ret = arr;
		} break;
		case ENode::TYPE_DICTIONARY: {
			const DictionaryNode *dictionary = static_cast<const DictionaryNode *>(p_node);

			Dictionary d;
			for (int i = 0; i + 1 < dictionary->entries.size(); i += 2) {
				Variant key;
				if (_execute_node(p_inputs, p_instance, dictionary->entries[i + 0], key, r_error_str, p_const_calls_only)) {
					return true;
				}

				Variant value;
				if (_execute_node(p_inputs, p_instance, dictionary->entries[i + 1], value, r_error_str, p_const_calls_only)) {
					return true;
				}

				d[key] = value;
			}
			r_ret = d;
		} break;
		case ENode::TYPE_CONSTRUCTOR: {
			const ConstructorNode *constructor = static_cast<const ConstructorNode *>(p_node);

			Vector<Variant> arr;
			Vector<const Variant *> argp;
			arr.resize(constructor->arguments.size());
			argp.resize(constructor->arguments.size());

			for (int i = 0; i < constructor->arguments.size(); i++) {
				Variant value;
				if (_execute_node(p_inputs, p_instance, constructor->arguments[i], value, r_error_str, p_const_calls_only)) {
					return true;
				}
				arr.write[i] = value;
			}
			for (int i = 0; i < arr.size(); i++) {
				argp.write[i] = &arr[i];
			}

			Callable::CallError ce;
			Variant::construct(constructor->data_type, r_ret, argp.ptrw(), argp.size(), ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat(translate_text("Invalid arguments to construct '%s'"), Variant::get_type_name(constructor->data_type));
				return true;
			}
		} break;
		case ENode::TYPE_CALL: {
			const CallNode *call = static_cast<const CallNode *>(p_node);

			Variant base;
			if (_execute_node(p_inputs, p_instance, call->base, base, r_error_str, p_const_calls_only)) {
				return true;
			}
			for (int i = 0; i < call->arguments.size(); i++) {
				Variant value;
				if (_execute_node(p_inputs, p_instance, call->arguments[i], value, r_error_str, p_const_calls_only)) {
					return true;
				}
			}

			// Method calls on values are not available to expressions.
			r_error_str = vformat(translate_text("On call to '%s':"), String(call->method));
			return true;
		}
		case ENode::TYPE_BUILTIN_FUNC:
			// The parser builds no such node.
			break;
	}
	return false;
}

/*************************************************************************/
/*  Interface.                                                           */
/*************************************************************************/

void Expression::_free_chain() {
	// Node by node: a long chain must not recurse.
	while (node_chain) {
		ENode *next = node_chain->next;
		memdelete(node_chain);
		node_chain = next;
	}
	root = nullptr;
}

Error Expression::parse(const String &p_expression, const Vector<String> &p_input_names) {
	_free_chain();

	error_text = "";
	error_set = false;
	read_offset = 0;
	parse_depth = 0;

	input_names = p_input_names;
	expression_text = p_expression;

	root = _parse_expression();
	if (error_set) {
		_free_chain();
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

Variant Expression::execute(const Array &p_inputs, Object *p_base, bool p_show_error, bool p_const_calls_only) {
	ERR_FAIL_COND_V_MSG(error_set, Variant(), vformat("There was previously a parse error: %s.", error_text));

	execute_failed = false;
	Variant output;
	String error_txt;
	const bool err = _execute_node(p_inputs, p_base, root, output, error_txt, p_const_calls_only);
	if (err) {
		execute_failed = true;
		error_text = error_txt;
		ERR_FAIL_COND_V_MSG(p_show_error, Variant(), error_text);
	}

	return output;
}

Expression::~Expression() {
	_free_chain();
}
