#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"
#include "vx_orvane/proto/secure/key_exchange.h"
#include "vx_orvane/proto/secure/opcode_map.h"
#include "vx_orvane/proto/secure/secure_error.h"

#include <vector>

namespace vx::proto::secure {

constexpr std::size_t kRecordTagSize = 16;
// The largest record a frame can carry (a 16-bit length that counts its own
// two bytes).
constexpr std::size_t kMaxRecordSize = 65535 - 2;

enum class ChannelSide : std::uint8_t {
	client,
	server,
};

// The established channel of one connection: a ChaCha20-Poly1305 key and a
// record counter per direction, the binding value for the bound proofs, and
// the opcode maps. A record that fails to open marks the channel failed for
// good; the connection must be made anew.
struct SecureChannel {
	Key send_key{};
	Key recv_key{};
	std::uint64_t send_counter = 0;
	std::uint64_t recv_counter = 0;
	bool failed = false;
	Bytes32 binding{};
	OpcodeMap send_map;
	OpcodeMap recv_map;
	bool send_map_on = false;
	bool recv_map_on = false;

	SecureChannel() = default;
	SecureChannel(const SecureChannel &) = default;
	SecureChannel &operator=(const SecureChannel &) = default;
	~SecureChannel();
};

// Fills the channel from the key schedule: the client sends under c2s and
// receives under s2c, the server the other way round. Counters start at 0
// and both maps start switched off.
void install_channel(SecureChannel &channel, const KeySchedule &schedule, ChannelSide side);

// The nonce of record `counter`: four zero bytes, then the counter as a
// 64-bit little-endian integer.
Nonce record_nonce(std::uint64_t counter);

// Appends the sealed record of `payload` (ciphertext then 16-byte tag) to
// `frame`. With the send map on, the first byte is mapped before sealing.
void seal_record(SecureChannel &channel, ByteSpan payload, std::vector<std::uint8_t> &frame);

// Opens one record into `plaintext`. Fails with channel_failed once an earlier
// record failed, with truncated for a record of 16 bytes or fewer (no
// payload), with oversized past kMaxRecordSize, and with bad_tag when the tag
// does not match; any failure marks the channel failed and leaves
// `plaintext` empty. With the receive map on, the first byte is mapped back.
Outcome<void, SecureError> open_record(SecureChannel &channel, ByteSpan record, std::vector<std::uint8_t> &plaintext);

} // namespace vx::proto::secure
