#include "core/io/fastlz.h"

#include "tests/core/io/compression_test_inputs.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using compression_test::NamedInput;

// Decompresses from a heap copy of exactly the block's size into a buffer of
// exactly `p_maxout` bytes, so the address checker sees any access past either.
int decompress_exact(const std::vector<uint8_t> &p_block, int p_maxout, std::vector<uint8_t> &r_out) {
	std::unique_ptr<uint8_t[]> in(new uint8_t[p_block.size() + (p_block.empty() ? 1 : 0)]);
	std::copy(p_block.begin(), p_block.end(), in.get());
	std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(p_maxout) + (p_maxout == 0 ? 1 : 0)]);
	const int ret = fastlz_decompress(in.get(), int(p_block.size()), out.get(), p_maxout);
	r_out.assign(out.get(), out.get() + (ret > 0 ? ret : 0));
	return ret;
}

std::vector<uint8_t> compress_at(int p_level, const std::vector<uint8_t> &p_input) {
	std::vector<uint8_t> block(size_t(fastlz_max_compressed_size(int64_t(p_input.size()))));
	const int size = p_level == 0 ? fastlz_compress(p_input.data(), int(p_input.size()), block.data()) : fastlz_compress_level(p_level, p_input.data(), int(p_input.size()), block.data());
	block.resize(size_t(size));
	return block;
}

// Writes blocks instruction by instruction from the format, independent of the
// compressor.
class BlockBuilder {
	std::vector<uint8_t> bytes;
	int level;

public:
	explicit BlockBuilder(int p_level) :
			level(p_level) {}

	BlockBuilder &literals(const std::vector<uint8_t> &p_data) {
		for (size_t at = 0; at < p_data.size(); at += 32) {
			const size_t run = std::min<size_t>(32, p_data.size() - at);
			bytes.push_back(uint8_t(run - 1));
			bytes.insert(bytes.end(), p_data.begin() + long(at), p_data.begin() + long(at + run));
		}
		return *this;
	}
	BlockBuilder &raw(std::initializer_list<uint8_t> p_bytes) {
		bytes.insert(bytes.end(), p_bytes);
		return *this;
	}
	std::vector<uint8_t> build() const {
		std::vector<uint8_t> out = bytes;
		if (level == 2 && !out.empty()) {
			out[0] |= 0x20;
		}
		return out;
	}
};

std::vector<uint8_t> repeat(uint8_t p_byte, size_t p_count) {
	return std::vector<uint8_t>(p_count, p_byte);
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

std::vector<uint8_t> bytes_of(const std::string &p_text) {
	return std::vector<uint8_t>(p_text.begin(), p_text.end());
}

TEST(FastLZ, RoundTripsEveryInputAtEveryLevel) {
	std::vector<NamedInput> inputs = compression_test::standard_inputs();
	// Repeats just inside and just outside each level's reach.
	for (size_t distance : { size_t(8191), size_t(8192), size_t(8193), size_t(73727), size_t(73728) }) {
		std::vector<uint8_t> data = compression_test::random_bytes(distance, uint32_t(distance));
		const std::vector<uint8_t> head(data.begin(), data.begin() + 40);
		data.insert(data.end(), head.begin(), head.end());
		inputs.push_back({ "repeat_at_" + std::to_string(distance), data });
	}
	for (const NamedInput &input : inputs) {
		for (int level : { 0, 1, 2 }) {
			SCOPED_TRACE(input.name + " level " + std::to_string(level));
			const std::vector<uint8_t> block = compress_at(level, input.bytes);
			ASSERT_LE(int64_t(block.size()), fastlz_max_compressed_size(int64_t(input.bytes.size())));
			if (input.bytes.empty()) {
				EXPECT_TRUE(block.empty());
				continue;
			}
			const int expected_level = level != 0 ? level : (input.bytes.size() < 65536 ? 1 : 2);
			EXPECT_EQ((block[0] >> 5) + 1, expected_level);
			std::vector<uint8_t> out;
			ASSERT_EQ(decompress_exact(block, int(input.bytes.size()), out), int(input.bytes.size()));
			EXPECT_TRUE(out == input.bytes);
			// One byte short of room is a failure, not a partial success.
			EXPECT_EQ(decompress_exact(block, int(input.bytes.size()) - 1, out), 0);
		}
	}
}

TEST(FastLZ, CompressesWhatRepeats) {
	const std::vector<uint8_t> runs = compression_test::run_bytes(100000);
	EXPECT_LT(compress_at(1, runs).size(), runs.size() / 50);
	EXPECT_LT(compress_at(2, runs).size(), runs.size() / 100);
	// Level 2 reaches repeats that level 1 cannot.
	const std::vector<uint8_t> far = compression_test::far_repeat_bytes(1024 * 1024);
	EXPECT_LT(compress_at(2, far).size(), compress_at(1, far).size() * 9 / 10);
}

struct HandBlock {
	const char *name;
	std::vector<uint8_t> block;
	std::vector<uint8_t> expected;
};

TEST(FastLZ, DecompressesHandWrittenBlocks) {
	const std::vector<uint8_t> noise300 = compression_test::random_bytes(300, 1);
	const std::vector<uint8_t> noise8192 = compression_test::random_bytes(8192, 2);
	const std::vector<uint8_t> noise9000 = compression_test::random_bytes(9000, 3);
	const std::vector<uint8_t> noise73727 = compression_test::random_bytes(73727, 4);
	auto slice = [](const std::vector<uint8_t> &v, size_t from, size_t len) {
		return std::vector<uint8_t>(v.begin() + long(from), v.begin() + long(from + len));
	};

	const HandBlock cases[] = {
		// Level 1.
		{ "l1 literal run", { 0x02, 'a', 'b', 'c' }, bytes_of("abc") },
		{ "l1 literal run of 32", BlockBuilder(1).literals(repeat('L', 32)).build(), repeat('L', 32) },
		{ "l1 short match", { 0x03, 'a', 'b', 'c', 'd', 0x40, 0x03 }, bytes_of("abcdabcd") },
		{ "l1 match of 3 at distance 2", { 0x01, 'a', 'b', 0x20, 0x01 }, bytes_of("ababa") },
		{ "l1 overlapping run", { 0x00, 'x', 0xC0, 0x00 }, repeat('x', 9) },
		{ "l1 long match", { 0x00, 'y', 0xE0, 0x0B, 0x00 }, repeat('y', 21) },
		{ "l1 match longer than its distance", { 0x09, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0xE0, 0x10, 0x09 }, bytes_of("01234567890123456789012345678901234") },
		{ "l1 longest match", { 0x00, 'q', 0xE0, 0xFF, 0x00 }, repeat('q', 265) },
		{ "l1 literals after a match", { 0x00, 'x', 0x20, 0x00, 0x01, 'y', 'z' }, bytes_of("xxxxyz") },
		{ "l1 offset with high bits", BlockBuilder(1).literals(noise300).raw({ 0x21, 0x2B }).build(), concat(noise300, slice(noise300, 0, 3)) },
		// High bits 31 and low byte 255 mean distance 8192 at level 1, no escape.
		{ "l1 farthest match", BlockBuilder(1).literals(noise8192).raw({ 0x3F, 0xFF }).build(), concat(noise8192, slice(noise8192, 0, 3)) },
		// Level 2.
		{ "l2 literal run", { 0x22, 'a', 'b', 'c' }, bytes_of("abc") },
		{ "l2 short match", { 0x23, 'a', 'b', 'c', 'd', 0xA0, 0x03 }, bytes_of("abcdabcdabc") },
		{ "l2 long match, one length byte", { 0x20, 'z', 0xE0, 0x24, 0x00 }, repeat('z', 1 + 45) },
		{ "l2 long match, continued length", { 0x20, 'z', 0xE0, 0xFF, 0x24, 0x00 }, repeat('z', 1 + 9 + 255 + 36) },
		{ "l2 long match, 255 then 0", { 0x20, 'z', 0xE0, 0xFF, 0x00, 0x00 }, repeat('z', 1 + 264) },
		{ "l2 farthest near match", BlockBuilder(2).literals(slice(noise9000, 0, 8191)).raw({ 0x3F, 0xFE }).build(), concat(slice(noise9000, 0, 8191), slice(noise9000, 0, 3)) },
		{ "l2 far match", BlockBuilder(2).literals(noise9000).raw({ 0x3F, 0xFF, 0x03, 0x28 }).build(), concat(noise9000, slice(noise9000, 0, 3)) },
		{ "l2 far long match", BlockBuilder(2).literals(noise9000).raw({ 0xFF, 0x01, 0xFF, 0x03, 0x28 }).build(), concat(noise9000, slice(noise9000, 0, 10)) },
		{ "l2 farthest match", BlockBuilder(2).literals(noise73727).raw({ 0x5F, 0xFF, 0xFF, 0xFF }).build(), concat(noise73727, slice(noise73727, 0, 4)) },
	};
	for (const HandBlock &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> out;
		ASSERT_EQ(decompress_exact(c.block, int(c.expected.size()), out), int(c.expected.size()));
		EXPECT_TRUE(out == c.expected);
	}
}

struct BadBlock {
	const char *name;
	std::vector<uint8_t> block;
	int maxout;
};

TEST(FastLZ, RejectsMalformedBlocksWithoutOverrun) {
	const std::vector<uint8_t> noise10 = compression_test::random_bytes(10, 5);
	const BadBlock cases[] = {
		{ "empty block", {}, 64 },
		{ "level 3 marker", { 0x40, 'a' }, 64 },
		{ "level 8 marker", { 0xE0, 'a' }, 64 },
		{ "literal run past the end of input", { 0x05, 'a', 'b' }, 64 },
		{ "literal run past the output limit", { 0x04, 'a', 'b', 'c', 'd', 'e' }, 4 },
		{ "match before the start of output", { 0x00, 'a', 0x20, 0x01 }, 64 },
		{ "match with high bits before the start", { 0x01, 'a', 'b', 0x21, 0x00 }, 1024 },
		{ "match missing its offset byte", { 0x00, 'a', 0x20 }, 64 },
		{ "l1 long match missing its length", { 0x00, 'a', 0xE0 }, 64 },
		{ "l1 long match missing its offset", { 0x00, 'a', 0xE0, 0x05 }, 64 },
		{ "match past the output limit", { 0x00, 'x', 0xC0, 0x00 }, 8 },
		{ "l2 length continuation cut short", { 0x20, 'a', 0xE0, 0xFF, 0xFF }, 100000 },
		{ "l2 far match missing both distance bytes", { 0x20, 'a', 0x3F, 0xFF }, 64 },
		{ "l2 far match missing a distance byte", { 0x20, 'a', 0x3F, 0xFF, 0x00 }, 64 },
		{ "l2 far match before the start", BlockBuilder(2).literals(noise10).raw({ 0x3F, 0xFF, 0x00, 0x00 }).build(), 64 },
		{ "l2 huge length", { 0x20, 'a', 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x00 }, 1000 },
	};
	for (const BadBlock &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> out;
		EXPECT_EQ(decompress_exact(c.block, c.maxout, out), 0);
	}
	uint8_t out[16];
	EXPECT_EQ(fastlz_decompress(nullptr, 4, out, 16), 0);
	EXPECT_EQ(fastlz_decompress(out, -1, out + 8, 8), 0);
}

TEST(FastLZ, RandomBlocksStayInBounds) {
	std::mt19937 rng(99);
	std::vector<uint8_t> out;
	for (int i = 0; i < 3000; i++) {
		std::vector<uint8_t> block(1 + rng() % 64);
		for (uint8_t &b : block) {
			b = uint8_t(rng());
		}
		block[0] &= (i % 2 == 0) ? 0x1F : 0x3F;
		const int maxout = int(rng() % 600);
		const int ret = decompress_exact(block, maxout, out);
		EXPECT_GE(ret, 0);
		EXPECT_LE(ret, maxout);
	}
}

TEST(FastLZ, UnknownLevelWritesNothing) {
	const std::vector<uint8_t> input = compression_test::text_bytes(100);
	uint8_t out[256] = {};
	EXPECT_EQ(fastlz_compress_level(3, input.data(), int(input.size()), out), 0);
	EXPECT_EQ(fastlz_compress_level(0, input.data(), int(input.size()), out), 0);
	EXPECT_EQ(out[0], 0);
}

} // namespace
