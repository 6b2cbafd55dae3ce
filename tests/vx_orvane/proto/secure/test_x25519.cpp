#include "vx_orvane/proto/secure/x25519.h"

#include "tests/vx_orvane/proto/secure/hex.h"

#include <gtest/gtest.h>

namespace vx::proto::secure {
namespace {

using test::array_from_hex;
using test::to_hex;

// RFC 7748 section 5.2.
TEST(X25519, MatchesRfc7748Vectors) {
	struct Case {
		const char *scalar;
		const char *u;
		const char *out;
	};
	const Case cases[] = {
		{ "a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
			"e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
			"c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552" },
		// The u-coordinate has its top bit set, which must be ignored.
		{ "4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
			"e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
			"95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_hex(x25519(array_from_hex<32>(c.scalar), array_from_hex<32>(c.u))), c.out);
	}
}

// RFC 7748 section 5.2, iterated: k and u start at 9, then k <- X25519(k, u)
// and u <- the old k.
TEST(X25519, IteratedVectorHoldsAfterOneAndAThousandRounds) {
	Bytes32 k = { 9 };
	Bytes32 u = { 9 };
	for (int i = 1; i <= 1000; i++) {
		const Bytes32 next = x25519(k, u);
		u = k;
		k = next;
		if (i == 1) {
			EXPECT_EQ(to_hex(k), "422c8e7a6227d7bca1350b3e2bb7279f7897b87bb6854b783c60e80311ae3079");
		}
	}
	EXPECT_EQ(to_hex(k), "684cf59ba83309552800ef566f2f4d3c1c3887c49360e3875f2eb94d99532c51");
}

// RFC 7748 section 6.1.
TEST(X25519, DiffieHellmanMatchesRfc7748) {
	const Key alice = array_from_hex<32>("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
	const Key bob = array_from_hex<32>("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
	const Bytes32 alice_public = x25519_base(alice);
	const Bytes32 bob_public = x25519_base(bob);
	EXPECT_EQ(to_hex(alice_public), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
	EXPECT_EQ(to_hex(bob_public), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
	const char *shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
	EXPECT_EQ(to_hex(x25519(alice, bob_public)), shared);
	EXPECT_EQ(to_hex(x25519(bob, alice_public)), shared);
}

// Low-order points give the all-zero output that callers refuse.
TEST(X25519, LowOrderPointsGiveAllZero) {
	const Key scalar = array_from_hex<32>("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
	const Bytes32 zero{};
	EXPECT_EQ(x25519(scalar, zero), zero);
	Bytes32 one = { 1 };
	EXPECT_EQ(x25519(scalar, one), zero);
	// p itself (2^255 - 19) is 0 in the field.
	const Bytes32 p = array_from_hex<32>("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
	EXPECT_EQ(x25519(scalar, p), zero);
}

} // namespace
} // namespace vx::proto::secure
