#include "vx_orvane/proto/secure/chacha20.h"

#include "tests/vx_orvane/proto/secure/hex.h"

#include <gtest/gtest.h>

namespace vx::proto::secure {
namespace {

using test::array_from_hex;
using test::from_hex;
using test::text_bytes;
using test::to_hex;

const Key kCountingKey = array_from_hex<32>("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

constexpr std::string_view kSunscreen = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for "
										"the future, sunscreen would be it.";

// RFC 8439 section 2.3.2.
TEST(ChaCha20, BlockMatchesRfc8439) {
	const Nonce nonce = array_from_hex<12>("000000090000004a00000000");
	EXPECT_EQ(to_hex(chacha20_block(kCountingKey, 1, nonce)),
		"10f1e7e4d13b5915500fdd1fa32071c4c7d1f4c733c068030422aa9ac3d46c4e"
		"d2826446079faa0914c2d705d98b02a2b5129cd1de164eb9cbd083e8a2503c4e");
}

// RFC 8439 section 2.4.2: 114 bytes, so the last block is partial.
TEST(ChaCha20, XorMatchesRfc8439) {
	const Nonce nonce = array_from_hex<12>("000000000000004a00000000");
	const auto plain = text_bytes(kSunscreen);
	std::vector<std::uint8_t> data(plain.begin(), plain.end());
	chacha20_xor(kCountingKey, 1, nonce, data);
	EXPECT_EQ(to_hex(data),
		"6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0b"
		"f91b65c5524733ab8f593dabcd62b3571639d624e65152ab8f530c359f0861d8"
		"07ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab7793736"
		"5af90bbf74a35be6b40b8eedf2785e42874d");
	chacha20_xor(kCountingKey, 1, nonce, data);
	EXPECT_TRUE(std::equal(data.begin(), data.end(), plain.begin(), plain.end()));
}

// Long messages go four blocks at a time, the rest one by one; every block
// must still be the keystream block of its own counter.
TEST(ChaCha20, XorUsesConsecutiveBlocksFromTheCounter) {
	const Nonce nonce = array_from_hex<12>("0102030405060708090a0b0c");
	std::vector<std::uint8_t> data(9 * 64 + 5, 0);
	chacha20_xor(kCountingKey, 7, nonce, data);
	for (std::uint32_t block = 0; block < 10; block++) {
		const ChaChaBlock expected = chacha20_block(kCountingKey, 7 + block, nonce);
		const std::size_t take = block < 9 ? 64 : 5;
		EXPECT_TRUE(std::equal(data.begin() + block * 64, data.begin() + block * 64 + take, expected.begin()))
			<< "block " << block;
	}
}

} // namespace
} // namespace vx::proto::secure
