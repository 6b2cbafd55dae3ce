// The UTF-16 decoder over arbitrary units in either byte order; decoded text
// must survive a re-encoding.
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	stderr_printing_enabled = false;
	if (size < 1) {
		return 0;
	}
	const bool little_endian = data[0] & 1;
	const size_t units = (size - 1) / 2 > (1 << 19) ? (1 << 19) : (size - 1) / 2;
	std::vector<char16_t> buffer(units + 1, 0);
	if (units > 0) {
		memcpy(buffer.data(), data + 1, units * 2);
	}

	String s;
	s.append_utf16(buffer.data(), int(units), little_endian);
	if (s.is_empty() || (s[0] != 0xFEFF && s[0] != 0xFFFE)) {
		const Char16String utf16 = s.to_utf16();
		if (String::utf16(utf16.get_data(), utf16.length()) != s) {
			__builtin_trap();
		}
	}
	(void)String::utf16(buffer.data(), -1, !little_endian);
	(void)s.to_utf8();
	return 0;
}
