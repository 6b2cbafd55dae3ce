#include "vx_orvane/assets/archive_cipher.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx::assets {
namespace {

std::vector<std::uint8_t> from_hex(std::string_view hex) {
	std::vector<std::uint8_t> out;
	for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
		out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
	}
	return out;
}

CipherKey key_from_hex(std::string_view hex) {
	const std::vector<std::uint8_t> bytes = from_hex(hex);
	CipherKey key{};
	std::copy(bytes.begin(), bytes.end(), key.begin());
	return key;
}

TEST(ArchiveCipher, MatchesPublishedDesVectors) {
	struct Case {
		const char *key;
		const char *plain;
		const char *cipher;
	};
	const Case cases[] = {
		{ "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405" },
		{ "0E329232EA6D0D73", "8787878787878787", "0000000000000000" },
		// FIPS 81 example, ECB mode.
		{ "0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815" },
		// Key bytes that differ only in their parity bits give the same schedule.
		{ "0022446688AACCEE", "4E6F772069732074", "3FA40E8A984D4815" },
	};
	for (const Case &c : cases) {
		std::vector<std::uint8_t> block = from_hex(c.plain);
		des_ecb_in_place(block, key_from_hex(c.key), false);
		EXPECT_EQ(block, from_hex(c.cipher)) << c.key;
		des_ecb_in_place(block, key_from_hex(c.key), true);
		EXPECT_EQ(block, from_hex(c.plain)) << c.key;
	}
}

TEST(ArchiveCipher, ShortSpanIsUnchanged) {
	std::vector<std::uint8_t> bytes = { 1, 2, 3, 4, 5, 6, 7 };
	const std::vector<std::uint8_t> before = bytes;
	des_ecb_in_place(bytes, default_cipher_key(), false);
	EXPECT_EQ(bytes, before);
	decipher_in_place(bytes);
	EXPECT_EQ(bytes, before);
}

TEST(ArchiveCipher, WholeBlocksAreIndependentAndTheTailStaysPlain) {
	const CipherKey key = key_from_hex("0123456789ABCDEF");
	std::vector<std::uint8_t> bytes = from_hex("4E6F7720697320744E6F77206973207401020304");
	des_ecb_in_place(bytes, key, false);
	EXPECT_EQ(bytes, from_hex("3FA40E8A984D48153FA40E8A984D481501020304"));
}

TEST(ArchiveCipher, DecipherUsesTheConfiguredKey) {
	std::vector<std::uint8_t> bytes(24);
	for (std::size_t i = 0; i < bytes.size(); i++) {
		bytes[i] = static_cast<std::uint8_t>(i);
	}
	const std::vector<std::uint8_t> plain = bytes;
	des_ecb_in_place(bytes, default_cipher_key(), false);
	EXPECT_NE(bytes, plain);
	decipher_in_place(bytes);
	EXPECT_EQ(bytes, plain);

	const CipherKey other = key_from_hex("0123456789ABCDEF");
	set_cipher_key(other);
	des_ecb_in_place(bytes, other, false);
	decipher_in_place(bytes);
	set_cipher_key(default_cipher_key());
	EXPECT_EQ(bytes, plain);
}

TEST(ArchiveCipher, DefaultKeyIsEightPrintableCharacters) {
	for (std::uint8_t b : default_cipher_key()) {
		EXPECT_GE(b, 0x20);
		EXPECT_LE(b, 0x7E);
	}
}

} // namespace
} // namespace vx::assets
