#include "vx_orvane/proto/secure/aead_chacha20_poly1305.h"

#include "vx_orvane/proto/secure/chacha20.h"

#include "tests/vx_orvane/proto/secure/hex.h"

#include <gtest/gtest.h>

namespace vx::proto::secure {
namespace {

using test::array_from_hex;
using test::from_hex;
using test::text_bytes;
using test::to_hex;

constexpr std::string_view kSunscreen = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for "
										"the future, sunscreen would be it.";
const Key kKey = array_from_hex<32>("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
const Nonce kNonce = array_from_hex<12>("070000004041424344454647");
const std::vector<std::uint8_t> kAad = from_hex("50515253c0c1c2c3c4c5c6c7");
constexpr const char *kCiphertext =
	"d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d6"
	"3dbea45e8ca9671282fafb69da92728b1a71de0a9e060b2905d6a5b67ecd3b36"
	"92ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc"
	"3ff4def08e4b7a9de576d26586cec64b6116";
constexpr const char *kTag = "1ae10b594f09e26a7e902ecbd0600691";

// RFC 8439 section 2.6.2: the one-time key is the first half of block 0.
TEST(AeadChaCha20Poly1305, OneTimeKeyMatchesRfc8439) {
	const Nonce nonce = array_from_hex<12>("000000000001020304050607");
	const ChaChaBlock block = chacha20_block(kKey, 0, nonce);
	EXPECT_EQ(to_hex(std::span(block).first(32)), "8ad5a08b905f81cc815040274ab29471a833b637e3fd0da508dbb8e2fdd1a646");
}

// RFC 8439 section 2.8.2.
TEST(AeadChaCha20Poly1305, SealMatchesRfc8439) {
	const auto plain = text_bytes(kSunscreen);
	std::vector<std::uint8_t> data(plain.begin(), plain.end());
	const Tag tag = aead_seal(kKey, kNonce, kAad, data);
	EXPECT_EQ(to_hex(data), kCiphertext);
	EXPECT_EQ(to_hex(tag), kTag);
}

TEST(AeadChaCha20Poly1305, OpenDeciphersTheRfc8439Record) {
	std::vector<std::uint8_t> data = from_hex(kCiphertext);
	const Tag tag = array_from_hex<16>(kTag);
	ASSERT_TRUE(aead_open(kKey, kNonce, kAad, data, tag));
	EXPECT_EQ(std::string(data.begin(), data.end()), kSunscreen);
}

// Any single flipped bit, in the tag, the ciphertext or the additional data,
// fails the open and deciphers nothing.
TEST(AeadChaCha20Poly1305, OpenWithAnyFlippedBitFailsAndLeavesTheCiphertext) {
	const std::vector<std::uint8_t> sealed = from_hex(kCiphertext);
	const Tag good_tag = array_from_hex<16>(kTag);
	for (std::size_t bit = 0; bit < 128; bit++) {
		Tag tag = good_tag;
		tag[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
		std::vector<std::uint8_t> data = sealed;
		EXPECT_FALSE(aead_open(kKey, kNonce, kAad, data, tag)) << "tag bit " << bit;
		EXPECT_EQ(data, sealed) << "tag bit " << bit;
	}
	for (std::size_t at : { std::size_t(0), std::size_t(63), sealed.size() - 1 }) {
		std::vector<std::uint8_t> data = sealed;
		data[at] ^= 0x80;
		const std::vector<std::uint8_t> tampered = data;
		EXPECT_FALSE(aead_open(kKey, kNonce, kAad, data, good_tag)) << "ciphertext byte " << at;
		EXPECT_EQ(data, tampered);
	}
	std::vector<std::uint8_t> aad = kAad;
	aad[0] ^= 1;
	std::vector<std::uint8_t> data = sealed;
	EXPECT_FALSE(aead_open(kKey, kNonce, aad, data, good_tag));
	EXPECT_EQ(data, sealed);
}

TEST(AeadChaCha20Poly1305, EmptyPlaintextStillCarriesATag) {
	std::vector<std::uint8_t> empty;
	const Tag tag = aead_seal(kKey, kNonce, kAad, empty);
	EXPECT_TRUE(aead_open(kKey, kNonce, kAad, empty, tag));
	EXPECT_FALSE(aead_open(kKey, kNonce, {}, empty, tag));
}

} // namespace
} // namespace vx::proto::secure
