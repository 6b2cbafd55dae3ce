#pragma once

// Console printing: plain lines to standard output, error lines to the error
// stream, BBCode rich text turned into ANSI escape sequences, raw text, and
// verbose lines. Printed text goes to the OS and its logger, and every line is
// also handed to the registered print handlers. Before the OS exists, after it
// is gone, and for a print made from inside another print on the same thread,
// text goes straight to the standard streams instead.

#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/span.h"

#include <type_traits>

class Variant;

// When false, print_line, print_line_rich and everything built on them print
// nothing and call no handler. The standard logger reads it too.
extern bool stdout_printing_enabled;
// When false, print_error_line prints nothing and the logger's error records are silenced.
extern bool stderr_printing_enabled;

// Receives the printed text without its line end, whether it was an error
// line, and whether it was rich (then the text is the unconverted BBCode).
typedef void (*PrintHandlerFunc)(void *p_userdata, const String &p_string, bool p_error, bool p_rich);

// One registration in the print handler list. The registrant owns the record
// and keeps it alive while it is registered; a record must not be added twice.
struct PrintHandler {
	PrintHandlerFunc printfunc = nullptr;
	void *userdata = nullptr;
	PrintHandler *next = nullptr;
};

// Registers at the head of the list: the most recent handler is called first.
void add_print_handler(PrintHandler *p_handler);
// Unregisters; a record that is not registered is reported.
void remove_print_handler(const PrintHandler *p_handler);

// Writes "%s\n" straight to the standard output or error stream, after the
// re-entrance line when p_reentrant is set.
void print_fallback(const String &p_string, bool p_stderr, bool p_reentrant);

void print_line(const String &p_string);
inline void print_line(const char *p_string) {
	print_line(String(p_string));
}
void print_error_line(const String &p_string);
inline void print_error_line(const char *p_string) {
	print_error_line(String(p_string));
}
// Converts the BBCode tags and ends the line with the reset sequence ESC "[0m".
void print_line_rich(const String &p_string);
// The text on standard output without a line end; no handler is called.
void print_raw(const String &p_string);

// The subset of BBCode that the console understands, turned into ANSI escape
// sequences. Unknown and unterminated tags are copied unchanged. The reset
// sequence is not appended here.
String rich_text_to_ansi(const String &p_text);

// The texts of the values joined by single spaces; empty for no value.
template <typename V>
String join_variant_strings(Span<V> p_values) {
	String result;
	for (uint64_t i = 0; i < p_values.size(); i++) {
		if (i > 0) {
			result += " ";
		}
		result += String(p_values[i]);
	}
	return result;
}

// Names Variant through the template argument, so that this header needs no
// complete Variant; the caller that prints values includes variant.h.
template <typename T>
struct PrintVariantOf {
	using type = Variant;
};

// One or more values of any type that converts to a Variant, joined by spaces.
// A single String-like argument takes the plain print_line above.
template <typename T, typename... Args>
requires(sizeof...(Args) > 0 || !std::is_convertible_v<const T &, String>) void print_line(const T &p_first, const Args &...p_args) {
	using V = typename PrintVariantOf<T>::type;
	const V values[] = { V(p_first), V(p_args)... };
	print_line(join_variant_strings(Span<V>(values, 1 + sizeof...(Args))));
}

// print_line of the values, only when verbose output was requested; nothing
// is built otherwise.
template <typename... Args>
void print_verbose(const Args &...p_args) {
	if (is_print_verbose_enabled()) {
		print_line(p_args...);
	}
}
