// Delta patches carried by content packs. Byte 0 and 1 give the length of the
// old file, which follows; the rest is the patch.
#include "core/io/delta_encoding.h"
#include "core/string/print_string.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	stderr_printing_enabled = false;
	if (size < 2) {
		return 0;
	}
	size_t old_size = size_t(data[0]) | size_t(data[1]) << 8;
	if (old_size > size - 2) {
		old_size = size - 2;
	}
	const Span<uint8_t> old_data(data + 2, old_size);
	const Span<uint8_t> delta(data + 2 + old_size, size - 2 - old_size);
	Vector<uint8_t> new_data;
	DeltaEncoding::decode_delta(old_data, delta, new_data);
	return 0;
}
