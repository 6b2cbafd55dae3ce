// IP addresses from outside text (host names, peer addresses, settings).
#include "core/io/ip_address.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	stderr_printing_enabled = false;
	const int len = int(size > 4096 ? 4096 : size);
	const String s = String::utf8(reinterpret_cast<const char *>(data), len);

	const bool valid = IPAddress::is_valid_ip_address(s);
	const IPAddress ip(s);
	if (valid != ip.is_valid()) {
		__builtin_trap();
	}
	if (valid) {
		// The text form reads back to the same address.
		const String text = ip;
		if (!IPAddress::is_valid_ip_address(text) || IPAddress(text) != ip) {
			__builtin_trap();
		}
	}

	if (size >= 16) {
		uint32_t words[4];
		memcpy(words, data, sizeof(words));
		const IPAddress v6(words[0], words[1], words[2], words[3], true);
		if (IPAddress(String(v6)) != v6) {
			__builtin_trap();
		}
	}
	return 0;
}
