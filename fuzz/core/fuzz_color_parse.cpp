// Colour codes and names from outside text: HTML codes, named colours and the
// combined reader used by rich text.
#include "core/math/color.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	stderr_printing_enabled = false;
	const int len = int(size > 4096 ? 4096 : size);
	const String s = String::utf8(reinterpret_cast<const char *>(data), len);

	const bool valid = Color::html_is_valid(s);
	const Color c = Color::html(s);
	if (valid) {
		for (int i = 0; i < 4; i++) {
			if (!(c[i] >= 0.0f && c[i] <= 1.0f)) {
				__builtin_trap();
			}
		}
		// The code written back reads as the same colour.
		if (!Color::html(c.to_html(true)).is_equal_approx(c)) {
			__builtin_trap();
		}
	} else if (c != Color(0, 0, 0, 1)) {
		__builtin_trap();
	}

	const Color fallback(0.25f, 0.5f, 0.75f, 0.5f);
	const Color from = Color::from_string(s, fallback);
	const int named = Color::find_named_color(s);
	if (valid) {
		if (from != c) {
			__builtin_trap();
		}
	} else if (named >= 0) {
		if (named >= Color::get_named_color_count() || from != Color::get_named_color(named)) {
			__builtin_trap();
		}
	} else if (from != fallback) {
		__builtin_trap();
	}
	(void)Color::named(s);
	return 0;
}
