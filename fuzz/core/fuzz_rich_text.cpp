// The BBCode subset of rich console printing, turned into ANSI sequences.
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	stderr_printing_enabled = false;
	const int len = int(size > 65536 ? 65536 : size);
	const String s = String::utf8(reinterpret_cast<const char *>(data), len);

	const String out = rich_text_to_ansi(s);
	// Text without a "[" has no tag and passes unchanged.
	if (!s.contains_char('[') && out != s) {
		__builtin_trap();
	}
	// Every character outside the tags is kept, so nothing shrinks but tags.
	if (!s.contains_char(']') && out != s) {
		__builtin_trap();
	}
	return 0;
}
