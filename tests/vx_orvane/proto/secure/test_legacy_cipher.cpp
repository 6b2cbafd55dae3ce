#include "vx_orvane/proto/secure/legacy_cipher.h"

#include "tests/vx_orvane/proto/secure/hex.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vx::proto::secure {
namespace {

using test::to_hex;

TEST(LegacyCipher, KeyIsTheSeedUnderTheFixedHighHalf) {
	EXPECT_EQ(legacy_key_from_seed(0x12345678), 0x930fd7e212345678ull);
	EXPECT_EQ(legacy_key_from_seed(0), static_cast<std::uint64_t>(kLegacyKeyHighHalf) << 32);
}

// Worked by hand with key bytes 01 02 03 04 05 06 07 08 (little-endian):
// c0 = 10^01 = 11; c1 = 20^11^02 = 33; c2 = 30^33^03 = 00; ... k[i mod 8]
// repeats from byte 8.
TEST(LegacyCipher, EnciphersByChainingOnThePreviousCiphertextByte) {
	const std::uint64_t key = 0x0807060504030201ull;
	std::vector<std::uint8_t> data = { 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xa0 };
	legacy_encipher(data, key);
	EXPECT_EQ(to_hex(data), "113300441177008819bb");
	legacy_decipher(data, key);
	EXPECT_EQ(to_hex(data), "102030405060708090a0");
}

TEST(LegacyCipher, DecipherUndoesEncipherForEveryLength) {
	const std::uint64_t key = legacy_key_from_seed(0xdeadbeef);
	for (std::size_t length = 0; length < 40; length++) {
		std::vector<std::uint8_t> data(length);
		for (std::size_t i = 0; i < length; i++) {
			data[i] = static_cast<std::uint8_t>(i * 37 + 1);
		}
		const std::vector<std::uint8_t> original = data;
		legacy_encipher(data, key);
		if (length > 1) {
			EXPECT_NE(data, original) << length;
		}
		legacy_decipher(data, key);
		EXPECT_EQ(data, original) << length;
	}
}

TEST(LegacyCipher, KeyAdvancesByThePayloadLengthAndWraps) {
	std::uint64_t key = 100;
	legacy_advance(key, 5118);
	EXPECT_EQ(key, 5218u);
	key = std::numeric_limits<std::uint64_t>::max() - 1;
	legacy_advance(key, 3);
	EXPECT_EQ(key, 1u);
}

} // namespace
} // namespace vx::proto::secure
