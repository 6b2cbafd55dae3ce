// Bytes from a peer or a file decoded as a binary variant, objects refused and
// allowed; whatever decodes is encoded again, and the re-encoding must decode
// to the same number of bytes it claims.
#include "core/io/marshalls.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "fuzz/core/fuzz_core_setup.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();

	if (size > (1 << 20)) {
		return 0;
	}

	for (bool allow_objects : { false, true }) {
		Variant value;
		int used = 0;
		if (decode_variant(value, data, int(size), &used, allow_objects) != OK) {
			continue;
		}
		if (used < 4 || (used % 4) != 0) {
			abort();
		}

		int len = 0;
		if (encode_variant(value, nullptr, len, allow_objects) != OK) {
			continue;
		}
		std::vector<uint8_t> again(size_t(len) + 1);
		int written = 0;
		if (encode_variant(value, again.data(), written, allow_objects) != OK || written != len) {
			abort();
		}
		Variant back;
		int used_again = 0;
		if (decode_variant(back, again.data(), len, &used_again, allow_objects) != OK || used_again != len) {
			abort();
		}
	}
	return 0;
}
