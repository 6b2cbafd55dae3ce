#pragma once

#include "vx_orvane/proto/secure/key_exchange.h"
#include "vx_orvane/proto/secure/secure_channel.h"
#include "vx_orvane/proto/secure/x25519.h"

#include "tests/vx_orvane/proto/secure/hex.h"

// A server with one static key under id 3, fixed ephemeral keys on both
// sides, and a helper that runs the key exchange to an established pair of
// channels.
namespace vx::proto::secure::test {

struct HandshakeKeys {
	Key server_static = array_from_hex<32>("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
	Key server_ephemeral = array_from_hex<32>("c8c0e4b3d8a1f0e6a5b7c9d2e1f3a4b5c6d7e8f9a0b1c2d3e4f5a6b7c8d9eaf1");
	Key client_ephemeral = array_from_hex<32>("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
	std::uint8_t key_id = 3;

	PinnedKeyEntry pinned() const {
		PinnedKeyEntry entry{};
		entry[0] = key_id;
		const Bytes32 pub = x25519_base(server_static);
		std::copy(pub.begin(), pub.end(), entry.begin() + 1);
		return entry;
	}

	std::vector<std::uint8_t> hello(std::vector<std::uint8_t> entries) const {
		const AuthNonce random = array_from_hex<16>("00112233445566778899aabbccddeeff");
		return build_secure_hello(random, entries).value();
	}
};

struct ChannelPair {
	SecureChannel client;
	SecureChannel server;
};

inline ChannelPair establish(const HandshakeKeys &keys = {}) {
	const std::vector<std::uint8_t> hello = keys.hello({ 0, keys.key_id, 255 });
	const PinnedKeyEntry pinned = keys.pinned();
	const KeyExchangeState state = start_key_exchange(hello, std::span(&pinned, 1), keys.client_ephemeral).value();
	const ServerKeyExchange server =
		accept_key_exchange(hello, state.key_exchange, keys.server_static, keys.server_ephemeral).value();
	const KeySchedule schedule = finish_key_exchange(state, server.key_confirm).value();
	ChannelPair pair;
	install_channel(pair.client, schedule, ChannelSide::client);
	install_channel(pair.server, server.schedule, ChannelSide::server);
	return pair;
}

} // namespace vx::proto::secure::test
