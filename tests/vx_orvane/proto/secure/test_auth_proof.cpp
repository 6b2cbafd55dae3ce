#include "vx_orvane/proto/secure/auth_proof.h"

#include "vx_orvane/proto/secure/hmac_sha256.h"

#include "tests/vx_orvane/proto/secure/hex.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::proto::secure {
namespace {

using test::array_from_hex;

// Each proof is the HMAC of its label, both nonces and (bound forms) the
// binding: 41 bytes for the first forms, 76 for the bound ones.
TEST(AuthProof, EachFormMacsItsLabelNoncesAndBinding) {
	const Key key = array_from_hex<32>("0f0e0d0c0b0a09080706050403020100f0e0d0c0b0a090807060504030201000");
	const AuthNonce server = array_from_hex<16>("101112131415161718191a1b1c1d1e1f");
	const AuthNonce client = array_from_hex<16>("202122232425262728292a2b2c2d2e2f");
	const Bytes32 binding = array_from_hex<32>("3031323334353637383930313233343536373839303132333435363738393031");
	auto message = [&](const std::string &label, bool bound) {
		std::vector<std::uint8_t> m(label.begin(), label.end());
		m.insert(m.end(), server.begin(), server.end());
		m.insert(m.end(), client.begin(), client.end());
		if (bound) {
			m.insert(m.end(), binding.begin(), binding.end());
		}
		return m;
	};
	EXPECT_EQ(message("VX-client", false).size(), 41u);
	EXPECT_EQ(message("VX-client-v2", true).size(), 76u);
	EXPECT_EQ(client_proof(key, server, client), hmac_sha256(key, message("VX-client", false)));
	EXPECT_EQ(client_proof(key, server, client, binding), hmac_sha256(key, message("VX-client-v2", true)));
	EXPECT_EQ(server_proof(key, server, client), hmac_sha256(key, message("VX-server", false)));
	EXPECT_EQ(server_proof(key, server, client, binding), hmac_sha256(key, message("VX-server-v2", true)));

	Bytes32 other_binding = binding;
	other_binding[0] ^= 1;
	EXPECT_NE(client_proof(key, server, client, binding), client_proof(key, server, client, other_binding));
}

} // namespace
} // namespace vx::proto::secure
