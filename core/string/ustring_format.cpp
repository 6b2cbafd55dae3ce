#include "core/string/ustring.h"

#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <cmath>

namespace {

// The pieces used for filling and signs, built once and shared by every call.
struct FormatPieces {
	const String zero = "0";
	const String space = " ";
	const String minus = "-";
	const String plus = "+";
};

const FormatPieces &format_pieces() {
	static const FormatPieces pieces;
	return pieces;
}

// Widths and precisions beyond this (either sign: "*" can give a negative one,
// and digits may follow it) would only build enormous texts from a few bytes of
// format, or overflow; such a format is refused.
constexpr int FORMAT_MAX_FIELD = 1 << 16;

_FORCE_INLINE_ bool is_vector_type(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			return true;
		default:
			return false;
	}
}

// Fills to the pad width: on the right when left-justified, else on the left.
_FORCE_INLINE_ String pad_to(const String &p_text, int p_width, const String &p_pad, bool p_left_justified) {
	return p_left_justified ? p_text.rpad(p_width, p_pad) : p_text.lpad(p_width, p_pad);
}

// The text of one real number: its magnitude with the precision's decimals,
// filled to the width, with the sign in front of the digits or of the fill.
String format_real(double p_value, bool p_negative, bool p_show_sign, int p_width, int p_precision, bool p_zero_fill, bool p_left_justified) {
	const FormatPieces &pieces = format_pieces();
	const bool is_finite = std::isfinite(p_value);

	String str = String::num(std::fabs(p_value), p_precision);
	if (is_finite) {
		str = str.pad_decimals(p_precision);
	}
	const int number_len = str.length();

	const bool signed_number = p_negative || p_show_sign;
	const int pad_width = signed_number ? p_width - 1 : p_width;
	const bool fill_with_zeros = p_zero_fill && is_finite;
	str = pad_to(str, pad_width, fill_with_zeros ? pieces.zero : pieces.space, p_left_justified);

	if (signed_number) {
		const String &sign = p_negative ? pieces.minus : pieces.plus;
		if (p_left_justified || fill_with_zeros) {
			str = str.insert(0, sign);
		} else {
			str = str.insert(str.length() - number_len, sign);
		}
	}
	return str;
}

} // namespace

String String::sprintf(const Span<Variant> &p_args, bool *r_error) const {
	if (r_error) {
		*r_error = true;
	}

	const FormatPieces &pieces = format_pieces();
	const uint64_t arg_count = p_args.size();

	String formatted;
	LocalVector<bool> used;
	used.resize(uint32_t(arg_count));
	for (uint32_t i = 0; i < used.size(); i++) {
		used[i] = false;
	}

	uint64_t value_index = 0;
	bool in_format = false;

	// The state of the current directive.
	int min_chars = 0;
	int min_decimals = 6;
	bool in_decimals = false;
	bool pad_with_zeros = false;
	bool left_justified = false;
	bool show_sign = false;
	bool as_unsigned = false;
	int64_t explicit_arg = -1;

	// The argument of "*" or of a conversion: the explicit one when "$" set one,
	// else the next in sequence.
	const Variant *arg = nullptr;
	auto take_argument = [&]() -> bool {
		const uint64_t index = explicit_arg >= 0 ? uint64_t(explicit_arg) : value_index;
		if (index >= arg_count) {
			return false;
		}
		arg = &p_args[index];
		used[uint32_t(index)] = true;
		if (explicit_arg < 0) {
			value_index++;
		}
		return true;
	};

	const char32_t *text = get_data();
	const int len = length();
	int plain_start = 0;

	for (int pos = 0; pos < len; pos++) {
		const char32_t c = text[pos];

		if (!in_format) {
			if (c == '%') {
				// The plain run before the directive, validated as appended text.
				formatted.append_utf32(text + plain_start, pos - plain_start);
				in_format = true;
				min_chars = 0;
				min_decimals = 6;
				in_decimals = false;
				pad_with_zeros = false;
				left_justified = false;
				show_sign = false;
				as_unsigned = false;
				explicit_arg = -1;
			}
			continue;
		}

		switch (c) {
			case '%': { // Replace %% with %.
				formatted += char32_t('%');
				in_format = false;
			} break;

			case 'd': // Integer (signed).
			case 'o': // Octal.
			case 'x': // Hexadecimal (lowercase).
			case 'X': { // Hexadecimal (uppercase).
				if (!take_argument()) {
					return "not enough arguments for format string";
				}
				if (!arg->is_num()) {
					return "a number is required";
				}

				const int64_t value = *arg;
				int base = 16;
				bool capitalize = false;
				switch (c) {
					case 'd':
						base = 10;
						break;
					case 'o':
						base = 8;
						break;
					case 'x':
						break;
					case 'X':
						capitalize = true;
						break;
				}

				String str;
				if (as_unsigned) {
					uint64_t uvalue = uint64_t(value);
					if (base == 16 && value < 0 && value >= -2147483648LL) {
						// A 32-bit value shows as its own 32-bit pattern.
						uvalue &= 0xFFFFFFFFULL;
					}
					str = String::num_uint64(uvalue, base, capitalize);
				} else if (value == INT64_MIN) {
					str = String::num_int64(value, base, capitalize).substr(1);
				} else {
					str = String::num_int64(value < 0 ? -value : value, base, capitalize);
				}
				const bool negative = value < 0 && !as_unsigned;
				const int number_len = str.length();

				const int pad_width = (negative || show_sign) ? min_chars - 1 : min_chars;
				str = pad_to(str, pad_width, pad_with_zeros ? pieces.zero : pieces.space, left_justified);

				if (show_sign || negative) {
					const String &sign = negative ? pieces.minus : pieces.plus;
					if (left_justified || pad_with_zeros) {
						str = str.insert(0, sign);
					} else {
						str = str.insert(str.length() - number_len, sign);
					}
				}

				formatted += str;
				in_format = false;
			} break;

			case 'f': { // Float.
				if (!take_argument()) {
					return "not enough arguments for format string";
				}
				if (!arg->is_num()) {
					return "a number is required";
				}

				const double value = *arg;
				formatted += format_real(value, std::signbit(value), show_sign, min_chars, min_decimals, pad_with_zeros, left_justified);
				in_format = false;
			} break;

			case 'v': { // Vector2/3/4/2i/3i/4i.
				if (!take_argument()) {
					return "not enough arguments for format string";
				}

				int count = 0;
				switch (arg->get_type()) {
					case Variant::VECTOR2:
					case Variant::VECTOR2I:
						count = 2;
						break;
					case Variant::VECTOR3:
					case Variant::VECTOR3I:
						count = 3;
						break;
					case Variant::VECTOR4:
					case Variant::VECTOR4I:
						count = 4;
						break;
					default:
						return "%v requires a vector type (Vector2/3/4/2i/3i/4i)";
				}

				const Vector4 vec = *arg;
				String str = "(";
				for (int i = 0; i < count; i++) {
					const double component = vec[i];
					// Only "-" is ever shown, and only for a value below 0.
					str += format_real(component, component < 0, false, min_chars, min_decimals, pad_with_zeros, left_justified);
					if (i < count - 1) {
						str += ", ";
					}
				}
				str += ")";

				formatted += str;
				in_format = false;
			} break;

			case 's': { // String.
				if (!take_argument()) {
					return "not enough arguments for format string";
				}

				const String str = *arg;
				formatted += pad_to(str, min_chars, pieces.space, left_justified);
				in_format = false;
			} break;

			case 'c': {
				if (!take_argument()) {
					return "not enough arguments for format string";
				}

				String str;
				if (arg->is_num()) {
					const int32_t value = *arg;
					if (value < 0) {
						return "unsigned integer is lower than minimum";
					} else if (value >= 0xD800 && value <= 0xDFFF) {
						return "unsigned integer is invalid Unicode character";
					} else if (value > 0x10FFFF) {
						return "unsigned integer is greater than maximum";
					}
					const char32_t code_point = char32_t(value);
					str.append_utf32(&code_point, 1);
				} else if (arg->get_type() == Variant::STRING && arg->operator String().length() == 1) {
					str = *arg;
				} else {
					return "%c requires number or single-character string";
				}

				formatted += pad_to(str, min_chars, pieces.space, left_justified);
				in_format = false;
			} break;

			case '-': { // Left justify.
				left_justified = true;
			} break;

			case '+': { // Show + if positive.
				show_sign = true;
			} break;

			case 'u': { // Treat as unsigned (for int/hex).
				as_unsigned = true;
			} break;

			case '0':
			case '1':
			case '2':
			case '3':
			case '4':
			case '5':
			case '6':
			case '7':
			case '8':
			case '9': {
				const int n = int(c - '0');
				if (in_decimals) {
					min_decimals = min_decimals * 10 + n;
					if (min_decimals > FORMAT_MAX_FIELD || min_decimals < -FORMAT_MAX_FIELD) {
						return "width or precision too large in format";
					}
				} else {
					if (c == '0' && min_chars == 0) {
						if (left_justified) {
							WARN_PRINT("'0' flag ignored with '-' flag in string format");
						} else {
							pad_with_zeros = true;
						}
					} else {
						min_chars = min_chars * 10 + n;
						if (min_chars > FORMAT_MAX_FIELD || min_chars < -FORMAT_MAX_FIELD) {
							return "width or precision too large in format";
						}
					}
				}
			} break;

			case '$': { // Explicit argument index, from 1.
				if (min_chars > 0) {
					explicit_arg = min_chars - 1;
				}
				min_chars = 0;
				pad_with_zeros = false;
			} break;

			case '.': { // Float/Vector separator.
				if (in_decimals) {
					return "too many decimal points in format";
				}
				in_decimals = true;
				min_decimals = 0; // We want to add the value manually.
			} break;

			case '*': { // Dynamic width, based on value.
				if (!take_argument()) {
					return "not enough arguments for format string";
				}
				if (!arg->is_num() && !is_vector_type(arg->get_type())) {
					return "* wants number or vector";
				}

				const int size = *arg;
				if (size > FORMAT_MAX_FIELD || size < -FORMAT_MAX_FIELD) {
					return "width or precision too large in format";
				}
				if (in_decimals) {
					min_decimals = size;
				} else {
					min_chars = size;
				}
			} break;

			default: {
				return "unsupported format character";
			}
		}

		if (!in_format) {
			plain_start = pos + 1;
		}
	}

	if (in_format) {
		return "incomplete format";
	}
	formatted.append_utf32(text + plain_start, len - plain_start);

	for (uint32_t i = 0; i < used.size(); i++) {
		if (!used[i]) {
			return "not all arguments converted during string formatting";
		}
	}

	if (r_error) {
		*r_error = false;
	}
	return formatted;
}

String String::format(const Variant &values, const String &placeholder) const {
	String new_string = *this;

	if (values.get_type() == Variant::ARRAY) {
		Array values_arr = values;

		for (int i = 0; i < values_arr.size(); i++) {
			if (values_arr[i].get_type() == Variant::ARRAY) {
				// A key and its value: [["name", "Robot"], [0, "zero"]].
				Array value_arr = values_arr[i];
				if (value_arr.size() == 2) {
					const String key = value_arr[0];
					const String val = value_arr[1];
					new_string = new_string.replace(placeholder.replace("_", key), val);
				} else {
					ERR_PRINT(vformat("Invalid format: the inner Array at index %d needs to contain only 2 elements, as a key-value pair.", i));
				}
			} else {
				// Plain values: ["Robot", "Logis", "rookie"].
				const String val = values_arr[i];
				if (placeholder.contains("_")) {
					new_string = new_string.replace(placeholder.replace("_", itos(i)), val);
				} else {
					// Successive plain values fill successive occurrences.
					new_string = new_string.replace_first(placeholder, val);
				}
			}
		}
	} else if (values.get_type() == Variant::DICTIONARY) {
		Dictionary d = values;
		for (const KeyValue<Variant, Variant> &kv : d) {
			new_string = new_string.replace(placeholder.replace("_", String(kv.key)), String(kv.value));
		}
	} else if (values.get_type() == Variant::OBJECT) {
		Object *obj = values.get_validated_object();
		ERR_FAIL_NULL_V(obj, new_string);

		List<PropertyInfo> props;
		obj->get_property_list(&props);
		for (const PropertyInfo &E : props) {
			new_string = new_string.replace(placeholder.replace("_", E.name), String(obj->get(E.name)));
		}
	} else {
		ERR_PRINT(String("Invalid type: use Array, Dictionary or Object."));
	}

	return new_string;
}
