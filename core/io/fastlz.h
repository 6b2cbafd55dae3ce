#pragma once

#include <cstdint>

// A codec for FastLZ blocks: byte-oriented LZ77 with two levels told apart by the
// top three bits of the block's first byte (000 level 1, 001 level 2).
//
// A block is a sequence of instructions; the first is always a literal run.
//   ctrl < 32            literal run: ctrl + 1 bytes follow verbatim.
//   ctrl >= 32           match: length field l = ctrl >> 5 (1..7), high offset
//                        bits h = ctrl & 31.
//     level 1: l < 7: length l + 2, then one byte o; distance (h << 8) + o + 1.
//              l == 7: one byte e, length 9 + e, then o as above.
//              Distances reach 8192, lengths 264.
//     level 2: as level 1, except that a long length is 9 plus a sum of bytes
//              that continues while a byte is 255, and that h == 31 with
//              o == 255 marks a far match: two more bytes (big-endian) give
//              the distance minus 8192. Distances reach 73727.
// A match may overlap the bytes it produces (distance below length).
//
// The names follow the codec's usual interface, so that callers read as they
// would with it. Lengths are C `int`: blocks hold less than 2 GiB.

// Compresses `p_length` bytes at `p_input` into `p_output` and returns the size
// of the block: level 1 for inputs below 64 KiB, else level 2. The output must
// have room for `fastlz_max_compressed_size(p_length)` bytes (never more than
// 6 % over the input, nor more than 66 bytes for tiny inputs); input and output
// must not overlap. An empty input gives an empty block.
int fastlz_compress(const void *p_input, int p_length, void *p_output);

// As fastlz_compress at an explicit level (1 or 2; any other level gives 0 and
// writes nothing).
int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *p_output);

// Decompresses a block of `p_length` bytes into at most `p_maxout` bytes at
// `p_output` and returns the decompressed size. The block is untrusted: a
// malformed one (unknown level, an instruction cut short, a match reaching
// before the start of the output) or one that would produce more than
// `p_maxout` bytes gives 0, and nothing is read or written outside the two
// buffers. Output already written is left in place.
int fastlz_decompress(const void *p_input, int p_length, void *p_output, int p_maxout);

// The most a block of `p_length` input bytes can take: every byte a literal,
// plus one control byte for each run of up to 32.
constexpr int64_t fastlz_max_compressed_size(int64_t p_length) {
	return p_length + p_length / 32 + 1;
}
