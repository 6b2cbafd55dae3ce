#include "vx_orvane/proto/secure/hmac_sha256.h"

#include "tests/vx_orvane/proto/secure/hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::proto::secure {
namespace {

using test::array_from_hex;
using test::from_hex;
using test::text_bytes;
using test::to_hex;

struct HmacVector {
	std::vector<std::uint8_t> key;
	std::vector<std::uint8_t> data;
	const char *mac; // RFC 4231 case 5 gives only the first 16 bytes
};

std::vector<std::uint8_t> bytes_of(std::string_view text) {
	const auto span = text_bytes(text);
	return std::vector<std::uint8_t>(span.begin(), span.end());
}

TEST(HmacSha256, MatchesRfc4231Vectors) {
	const HmacVector vectors[] = {
		{ std::vector<std::uint8_t>(20, 0x0b), bytes_of("Hi There"),
			"b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
		{ bytes_of("Jefe"), bytes_of("what do ya want for nothing?"),
			"5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
		{ std::vector<std::uint8_t>(20, 0xaa), std::vector<std::uint8_t>(50, 0xdd),
			"773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe" },
		{ from_hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::vector<std::uint8_t>(50, 0xcd),
			"82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b" },
		{ std::vector<std::uint8_t>(20, 0x0c), bytes_of("Test With Truncation"), "a3b6167473100ee06e0c796c2955552b" },
		{ std::vector<std::uint8_t>(131, 0xaa), bytes_of("Test Using Larger Than Block-Size Key - Hash Key First"),
			"60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
		{ std::vector<std::uint8_t>(131, 0xaa),
			bytes_of("This is a test using a larger than block-size key and a larger than block-size data. "
					 "The key needs to be hashed before being used by the HMAC algorithm."),
			"9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2" },
	};
	int index = 1;
	for (const HmacVector &v : vectors) {
		const std::string mac = to_hex(hmac_sha256(v.key, v.data));
		EXPECT_EQ(mac.substr(0, std::string(v.mac).size()), v.mac) << "RFC 4231 case " << index;
		index++;
	}
}

TEST(HmacSha256, KeyLongerThanABlockIsHashedFirst) {
	std::vector<std::uint8_t> key(65);
	for (std::size_t i = 0; i < key.size(); i++) {
		key[i] = static_cast<std::uint8_t>(i);
	}
	const Digest hashed_key = sha256(key);
	EXPECT_EQ(hmac_sha256(key, text_bytes("message")), hmac_sha256(hashed_key, text_bytes("message")));
	// A 64-byte key is used as it is, not hashed.
	key.resize(64);
	EXPECT_NE(hmac_sha256(key, text_bytes("message")), hmac_sha256(sha256(key), text_bytes("message")));
}

TEST(HmacSha256, TwoSpansReadAsOneMessage) {
	const auto key = text_bytes("key");
	EXPECT_EQ(hmac_sha256(key, text_bytes("hello "), text_bytes("world")), hmac_sha256(key, text_bytes("hello world")));
	HmacSha256 mac(key);
	mac.update(text_bytes("hel"));
	mac.update(text_bytes("lo world"));
	EXPECT_EQ(mac.finish(), hmac_sha256(key, text_bytes("hello world")));
}

// RFC 5869 cases 1 and 3: the PRK is HMAC(salt, IKM), and the first 32
// bytes of the OKM are one expand block.
TEST(HkdfExpandOne, MatchesRfc5869FirstBlock) {
	struct Case {
		std::vector<std::uint8_t> salt;
		std::vector<std::uint8_t> info;
		const char *prk;
		const char *okm_first_32;
	};
	const std::vector<std::uint8_t> ikm(22, 0x0b);
	const Case cases[] = {
		{ from_hex("000102030405060708090a0b0c"), from_hex("f0f1f2f3f4f5f6f7f8f9"),
			"077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5",
			"3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf" },
		{ {}, {}, "19ef24a32c717b167f33a91d6f648bdf96596776afdb6377ac434c1c293ccb04",
			"8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d" },
	};
	for (const Case &c : cases) {
		const Digest prk = hmac_sha256(c.salt, ikm);
		EXPECT_EQ(to_hex(prk), c.prk);
		EXPECT_EQ(to_hex(hkdf_expand_one(prk, c.info)), c.okm_first_32);
	}
}

TEST(HkdfExpandOne, IsHmacOfLabelAndOne) {
	const Key prk = array_from_hex<32>("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
	const std::uint8_t message[] = { 'c', '2', 's', 0x01 };
	EXPECT_EQ(hkdf_expand_one(prk, text_bytes("c2s")), hmac_sha256(prk, message));
}

TEST(HmacKeystreamXor, BlocksAreHmacOfNonceAndLittleEndianCounter) {
	const Key key = array_from_hex<32>("1f1e1d1c1b1a191817161514131211100f0e0d0c0b0a09080706050403020100");
	const auto nonce = array_from_hex<16>("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
	std::vector<std::uint8_t> data(70, 0); // two whole blocks and a short third
	hmac_keystream_xor(key, nonce, data);
	for (std::uint8_t block = 0; block < 3; block++) {
		std::vector<std::uint8_t> message(nonce.begin(), nonce.end());
		message.insert(message.end(), { block, 0, 0, 0 });
		const Digest expected = hmac_sha256(key, message);
		const std::size_t take = block < 2 ? 32 : 6;
		EXPECT_TRUE(std::equal(data.begin() + block * 32, data.begin() + block * 32 + take, expected.begin()))
			<< "block " << int(block);
	}
	// A second pass restores the input.
	hmac_keystream_xor(key, nonce, data);
	EXPECT_EQ(data, std::vector<std::uint8_t>(70, 0));
}

} // namespace
} // namespace vx::proto::secure
