#pragma once

#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstdint>

// The one place that turns a compression mode number into a codec. Every call is
// one-shot and owns its codec state, so any thread may call at any time; only
// Zstandard decompression shares one context (it is large), behind a lock.
// Sizes and results are 64-bit; a negative result is a failure.
class Compression {
public:
	// The numbers are stored in compressed files and exposed to scripts.
	enum Mode : int32_t {
		MODE_FASTLZ, // FastLZ block; the codec picks its level from the input size.
		MODE_DEFLATE, // Deflate in the zlib wrapper.
		MODE_ZSTD, // One Zstandard frame.
		MODE_GZIP, // Deflate in the gzip wrapper.
		MODE_BROTLI, // Brotli stream, decoding only.
	};

	// Process-wide codec settings, copied once from the project settings at
	// start-up, before other threads run.
	static int32_t zlib_level; // -1 (zlib's default) to 9.
	static int32_t gzip_level; // -1 to 9.
	static int32_t zstd_level; // 1 to 22.
	static bool zstd_long_distance_matching;
	static int32_t zstd_window_log_size; // 10 to 30; used with long-distance matching.
	// The step by which streaming decompression grows its output.
	static int32_t gzip_chunk;

	// Compresses into `p_dst`, which must hold get_max_compressed_buffer_size
	// bytes; returns the bytes written.
	static int64_t compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);
	// The worst-case compressed size of `p_src_size` bytes.
	static int64_t get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode);
	// Decompresses into `p_dst`, whose capacity `p_dst_max_size` is the size the
	// caller expects; returns the bytes produced. The input may be untrusted.
	static int64_t decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);
	// Decompresses a Deflate, gzip or Brotli stream of unknown decompressed size,
	// replacing the contents of `p_dst_vect`. Stops with -5 once the output passes
	// `p_max_dst_size` (below 0: no limit). Returns 0 on success, else a negative
	// zlib-style code with `p_dst_vect` left empty.
	static int64_t decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);
};

// zlib allocation callbacks over the engine allocator, shared by every zlib
// stream of the engine (compression modes, gzip stream, zip archives).
void *zipio_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size);
void zipio_free(void *p_opaque, void *p_address);
