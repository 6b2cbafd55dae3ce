// Compressed payloads from outside (compressed files, packets, byte arrays).
// Byte 0 picks the mode (low bits) and, with its top bit, a round trip of the
// payload instead of a decompression; bytes 1-2 give the expected size.
#include "core/io/compression.h"
#include "core/string/print_string.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	stderr_printing_enabled = false;
	if (size < 3) {
		return 0;
	}
	const Compression::Mode mode = Compression::Mode(data[0] % 5);
	const bool round_trip = (data[0] & 0x80) != 0 && mode != Compression::MODE_BROTLI;
	const int64_t capacity = int64_t(data[1]) | (int64_t(data[2]) << 8);
	const uint8_t *payload = data + 3;
	const int64_t payload_size = int64_t(size - 3);

	if (round_trip) {
		const int64_t bound = Compression::get_max_compressed_buffer_size(payload_size, mode);
		std::unique_ptr<uint8_t[]> packed(new uint8_t[size_t(bound)]);
		const int64_t packed_size = Compression::compress(packed.get(), payload, payload_size, mode);
		if (packed_size < 0 || packed_size > bound) {
			__builtin_trap();
		}
		std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(payload_size)]);
		if (Compression::decompress(out.get(), payload_size, packed.get(), packed_size, mode) != payload_size || memcmp(out.get(), payload, size_t(payload_size)) != 0) {
			__builtin_trap();
		}
		return 0;
	}

	// Exactly the room asked for, so that any write past it is caught.
	std::unique_ptr<uint8_t[]> dst(new uint8_t[size_t(capacity)]);
	const int64_t ret = Compression::decompress(dst.get(), capacity, payload, payload_size, mode);
	if (ret > capacity) {
		__builtin_trap();
	}
	if (mode == Compression::MODE_DEFLATE || mode == Compression::MODE_GZIP || mode == Compression::MODE_BROTLI) {
		Vector<uint8_t> grown;
		const int64_t err = Compression::decompress_dynamic(&grown, 1 << 20, payload, payload_size, mode);
		if (err > 0 || (err < 0 && !grown.is_empty()) || grown.size() > (1 << 20)) {
			__builtin_trap();
		}
	}
	return 0;
}
