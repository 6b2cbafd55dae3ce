// The base64 decoder over arbitrary text: it must stay inside the buffer it is
// given, and whatever it accepts must come back unchanged through the encoder.
#include "core/crypto/crypto_core.h"
#include "core/string/ustring.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// The documented bound, in a block of exactly that size so that the address
	// checker sees any write past it.
	std::vector<uint8_t> out((size + 3) / 4 * 3);
	size_t written = 0;
	if (CryptoCore::b64_decode(out.data(), out.size(), &written, data, size) != OK) {
		if (written != 0) {
			__builtin_trap();
		}
		return 0;
	}
	if (written > out.size()) {
		__builtin_trap();
	}

	const String text = CryptoCore::b64_encode(out.data(), written);
	const CharString ascii = text.ascii();
	std::vector<uint8_t> again((size_t(ascii.length()) + 3) / 4 * 3);
	size_t written_again = 0;
	if (CryptoCore::b64_decode(again.data(), again.size(), &written_again, reinterpret_cast<const uint8_t *>(ascii.get_data()), size_t(ascii.length())) != OK) {
		__builtin_trap();
	}
	if (written_again != written || (written > 0 && memcmp(again.data(), out.data(), written) != 0)) {
		__builtin_trap();
	}

	// A destination one byte short must be refused, not overrun.
	if (written > 0) {
		std::vector<uint8_t> small(written - 1);
		size_t written_small = 0;
		if (CryptoCore::b64_decode(small.data(), small.size(), &written_small, data, size) == OK) {
			__builtin_trap();
		}
	}
	return 0;
}
