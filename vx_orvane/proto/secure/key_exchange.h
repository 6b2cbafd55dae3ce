#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"
#include "vx_orvane/proto/secure/secure_error.h"
#include "vx_orvane/proto/secure/secure_messages.h"

#include <vector>

// The secure handshake's key exchange: the client answers the server's hello
// with an ephemeral X25519 key against a pinned server key, and both sides
// derive the same key schedule from the static and ephemeral shared secrets
// and a hash of the whole transcript.
namespace vx::proto::secure {

// A server key the client trusts: key id (1-254) then the server's static
// X25519 public key.
using PinnedKeyEntry = std::array<std::uint8_t, 33>;

// Key ids run 1-254; 0 and 255 are the hello's markers.
constexpr bool is_key_id(std::uint8_t entry) {
	return entry != kBindingMarker && entry != kOpcodeMapMarker;
}

// Everything the client keeps between sending its key exchange and reading
// the server's confirmation. The ephemeral private key is wiped on
// destruction and by clear().
struct KeyExchangeState {
	std::vector<std::uint8_t> hello; // the server's hello payload, byte for byte
	std::array<std::uint8_t, kKeyExchangeSize> key_exchange{}; // the payload sent back
	Key ephemeral_private{};
	Bytes32 server_static{}; // the chosen pinned public key
	bool binding_marker = false;
	bool opcode_map_marker = false;
	bool valid = false;

	KeyExchangeState() = default;
	KeyExchangeState(const KeyExchangeState &) = default;
	KeyExchangeState(KeyExchangeState &&) = default;
	KeyExchangeState &operator=(const KeyExchangeState &) = default;
	KeyExchangeState &operator=(KeyExchangeState &&) = default;
	~KeyExchangeState();

	// Discards the state: the session does this once the exchange has ended.
	void clear();
};

// Five 32-byte values, in the order the key schedule produces them.
struct KeySchedule {
	Key c2s_key{};
	Key s2c_key{};
	Bytes32 binding{};
	Key opmap_seed{};
	Digest confirm{};

	KeySchedule() = default;
	KeySchedule(const KeySchedule &) = default;
	KeySchedule &operator=(const KeySchedule &) = default;
	~KeySchedule();
};

// SHA-256 of "VX-secure-v1", the hello, the key exchange, the server's
// ephemeral public key and the chosen pinned public key, in that order.
Digest transcript_hash(ByteSpan hello, ByteSpan key_exchange, KeySpan server_ephemeral, KeySpan server_static);

// PRK = HMAC(th, ss_static || ss_eph); each key is one HKDF-Expand block of
// PRK under its label; confirm = HMAC(E("confirm"), th).
KeySchedule derive_key_schedule(KeySpan transcript, KeySpan ss_static, KeySpan ss_eph);

// Parses the hello, chooses the first key id of the server's list that is
// pinned, draws an ephemeral key and builds the SecureKeyExchange payload
// (state.key_exchange). Fails when the hello is malformed, when no id is
// pinned, or when no randomness can be had; the caller then follows its
// policy (plain, or close).
SecureResult<KeyExchangeState> start_key_exchange(ByteSpan hello, std::span<const PinnedKeyEntry> pinned_keys);
// The same with a given ephemeral private key, for reproducible exchanges.
SecureResult<KeyExchangeState> start_key_exchange(ByteSpan hello, std::span<const PinnedKeyEntry> pinned_keys,
	KeySpan ephemeral_private);

// Checks the server's SecureKeyConfirm against the state and gives the key
// schedule. Any defect fails: a malformed message, an all-zero shared secret
// or a confirmation value that differs (compared in constant time).
SecureResult<KeySchedule> finish_key_exchange(const KeyExchangeState &state, ByteSpan key_confirm);

// The server's half, for peers that speak to this client: given the hello it
// sent, the client's SecureKeyExchange, the static private key of the id the
// client chose and a fresh ephemeral private key, it derives the schedule and
// the SecureKeyConfirm payload to send.
struct ServerKeyExchange {
	KeySchedule schedule;
	std::array<std::uint8_t, kKeyConfirmSize> key_confirm{};
};
SecureResult<ServerKeyExchange> accept_key_exchange(ByteSpan hello, ByteSpan key_exchange, KeySpan server_static_private,
	KeySpan server_ephemeral_private);

} // namespace vx::proto::secure
