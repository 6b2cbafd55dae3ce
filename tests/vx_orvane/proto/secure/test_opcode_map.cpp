#include "vx_orvane/proto/secure/opcode_map.h"

#include "vx_orvane/proto/secure/chacha20.h"

#include "tests/vx_orvane/proto/secure/hex.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx::proto::secure {
namespace {

using test::array_from_hex;
using test::to_hex;

const Key kSeed = array_from_hex<32>("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

TEST(OpcodeMap, IsAPermutationWithItsInverse) {
	const OpcodeMap map = build_opcode_map(kSeed, "c2s");
	std::array<std::uint8_t, 256> sorted = map.forward;
	std::sort(sorted.begin(), sorted.end());
	for (int i = 0; i < 256; i++) {
		EXPECT_EQ(sorted[i], i);
		EXPECT_EQ(map.inverse[map.forward[i]], i);
	}
}

TEST(OpcodeMap, LabelAndSeedGiveDifferentMaps) {
	EXPECT_NE(build_opcode_map(kSeed, "c2s").forward, build_opcode_map(kSeed, "s2c").forward);
	Key other = kSeed;
	other[31] ^= 1;
	EXPECT_NE(build_opcode_map(kSeed, "c2s").forward, build_opcode_map(other, "c2s").forward);
	// Only the first 12 bytes of a label make the nonce.
	EXPECT_EQ(build_opcode_map(kSeed, "abcdefghijklX").forward, build_opcode_map(kSeed, "abcdefghijklY").forward);
}

// The first swap takes the first 16-bit draw of keystream block 0 under the
// label's nonce: table[255] comes from index d mod 256.
TEST(OpcodeMap, FirstSwapUsesTheFirstDrawOfTheKeystream) {
	Nonce nonce{};
	nonce[0] = 'c';
	nonce[1] = '2';
	nonce[2] = 's';
	const ChaChaBlock block = chacha20_block(kSeed, 0, nonce);
	const std::uint32_t d = block[0] | (block[1] << 8); // 65536 mod 256 is 0: never rejected
	EXPECT_EQ(build_opcode_map(kSeed, "c2s").forward[255], d % 256);
}

// Both ends must build the same map from the same seed: pinned.
TEST(OpcodeMap, MapOfAFixedSeedIsStable) {
	const OpcodeMap map = build_opcode_map(kSeed, "c2s");
	EXPECT_EQ(to_hex(std::span(map.forward).first(16)), "6fa853df5ed0773bd9edf784f2abe1aa");
}

} // namespace
} // namespace vx::proto::secure
