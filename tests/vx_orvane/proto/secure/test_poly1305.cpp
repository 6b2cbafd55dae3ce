#include "vx_orvane/proto/secure/poly1305.h"

#include "tests/vx_orvane/proto/secure/hex.h"

#include <gtest/gtest.h>

namespace vx::proto::secure {
namespace {

using test::array_from_hex;
using test::text_bytes;
using test::to_hex;

// RFC 8439 section 2.5.2.
TEST(Poly1305, MatchesRfc8439) {
	const Key key = array_from_hex<32>("85d6be7857556d337f4452fe42d506a80103808afb0db2fd4abff6af4149f51b");
	EXPECT_EQ(to_hex(poly1305(key, text_bytes("Cryptographic Forum Research Group"))), "a8061dc1305136c6c22b8baf0c0127a9");
}

// RFC 8439 appendix A.3 vectors aimed at the carries and the final reduction.
TEST(Poly1305, FinalReductionEdgeCases) {
	struct Case {
		const char *key;
		const char *message;
		const char *tag;
	};
	const Case cases[] = {
		// A.3 #5: r = 2, s = 0, message of all ones.
		{ "0200000000000000000000000000000000000000000000000000000000000000",
			"ffffffffffffffffffffffffffffffff", "03000000000000000000000000000000" },
		// A.3 #6: r = 2, s = all ones; the sum wraps past 2^128.
		{ "02000000000000000000000000000000ffffffffffffffffffffffffffffffff",
			"02000000000000000000000000000000", "03000000000000000000000000000000" },
		// A.3 #7: a carry out of an all-ones limb.
		{ "0100000000000000000000000000000000000000000000000000000000000000",
			"fffffffffffffffffffffffffffffffff0ffffffffffffffffffffffffffffff"
			"11000000000000000000000000000000",
			"05000000000000000000000000000000" },
		// A.3 #8: the polynomial part comes out as exactly 2^130 - 5.
		{ "0100000000000000000000000000000000000000000000000000000000000000",
			"fffffffffffffffffffffffffffffffffbfefefefefefefefefefefefefefefe"
			"01010101010101010101010101010101",
			"00000000000000000000000000000000" },
	};
	for (const Case &c : cases) {
		const Key key = array_from_hex<32>(c.key);
		const auto message = test::from_hex(c.message);
		EXPECT_EQ(to_hex(poly1305(key, message)), c.tag) << c.message;
	}
}

TEST(Poly1305, PiecesOfAnySizeGiveTheSameTag) {
	const Key key = array_from_hex<32>("85d6be7857556d337f4452fe42d506a80103808afb0db2fd4abff6af4149f51b");
	std::vector<std::uint8_t> message(100);
	for (std::size_t i = 0; i < message.size(); i++) {
		message[i] = static_cast<std::uint8_t>(i * 13);
	}
	const Tag expected = poly1305(key, message);
	for (std::size_t piece : { 1, 5, 15, 16, 17, 33 }) {
		Poly1305 mac(key);
		for (std::size_t at = 0; at < message.size(); at += piece) {
			mac.update(std::span(message).subspan(at, std::min(piece, message.size() - at)));
		}
		EXPECT_EQ(mac.finish(), expected) << "piece " << piece;
	}
}

} // namespace
} // namespace vx::proto::secure
