// The UTF-8 decoder over arbitrary bytes; decoded text must survive a re-encoding.
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	stderr_printing_enabled = false; // Decoding reports would only slow the search.
	const int len = int(size > 1 << 20 ? 1 << 20 : size);

	String s;
	s.append_utf8(reinterpret_cast<const char *>(data), len);
	// A leading U+FEFF would be read back as a byte-order mark, so skip the check then.
	if (s.is_empty() || s[0] != 0xFEFF) {
		const CharString utf8 = s.to_utf8();
		if (String::utf8(utf8.get_data(), utf8.length()) != s) {
			__builtin_trap();
		}
	}

	// The zero-terminated form with an unknown length.
	std::vector<char> terminated(size_t(len) + 1, 0);
	if (len > 0) {
		memcpy(terminated.data(), data, size_t(len));
	}
	String t = String::utf8(terminated.data());
	(void)t.to_utf16();
	(void)t.ascii(true);
	return 0;
}
