#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"
#include "vx_orvane/proto/secure/secure_error.h"

#include <vector>

// The secure handshake messages (opcode 0x80) and the mutual authentication
// messages (117 from the server, 116 from the client), parsed from and built
// into plain payloads. Parsers accept only the exact form of each message.
namespace vx::proto::secure {

constexpr std::uint8_t kSecureOpcode = 0x80;
constexpr std::uint8_t kAuthServerOpcode = 117;
constexpr std::uint8_t kAuthClientOpcode = 116;

constexpr std::uint8_t kSecureVersion = 1;
// Entries of a hello's list that are not key ids.
constexpr std::uint8_t kBindingMarker = 0;
constexpr std::uint8_t kOpcodeMapMarker = 255;
constexpr std::size_t kMaxHelloEntries = 8;
constexpr std::size_t kHelloFixedSize = 20;
constexpr std::size_t kKeyExchangeSize = 35;
constexpr std::size_t kKeyConfirmSize = 66;
constexpr std::size_t kFeaturesSize = 3;
// Bit of the features flag: the sender now maps the opcode of what it sends.
constexpr std::uint8_t kFeatureOpcodeMap = 0x01;

using AuthNonce = std::array<std::uint8_t, 16>;
using AuthNonceSpan = std::span<const std::uint8_t, 16>;

// Sub-type of a 0x80 message (its second byte).
enum class SecureMessageKind : std::uint8_t {
	hello = 0,
	key = 1, // SecureKeyExchange from the client, SecureKeyConfirm from the server
	decline = 2,
	features = 3,
};

// The sub-type of a secure message; not_secure_message for a payload shorter
// than 2 bytes, without 0x80 first, or with a sub-type above 3.
SecureResult<SecureMessageKind> secure_message_kind(ByteSpan payload);

struct SecureHello {
	AuthNonce server_random{};
	std::uint8_t count = 0;
	// Markers and key ids in the server's order; only the first `count` count.
	std::array<std::uint8_t, kMaxHelloEntries> entries{};
	bool binding_marker = false;
	bool opcode_map_marker = false;

	ByteSpan listed() const { return ByteSpan(entries.data(), count); }
};

struct SecureKeyExchange {
	std::uint8_t key_id = 0;
	Bytes32 client_public{};
};

struct SecureKeyConfirm {
	Bytes32 server_public{};
	Bytes32 confirm{};
};

// 0x80 0x00, version 1, 16 random bytes, count 1-8, then exactly count entries.
SecureResult<SecureHello> parse_secure_hello(ByteSpan payload);
// 0x80 0x01, key id, 32-byte public key: exactly 35 bytes (read by servers).
SecureResult<SecureKeyExchange> parse_secure_key_exchange(ByteSpan payload);
// 0x80 0x01, 32-byte public key, 32-byte confirmation: exactly 66 bytes.
SecureResult<SecureKeyConfirm> parse_secure_key_confirm(ByteSpan payload);
// 0x80 0x03 and the flag byte: exactly 3 bytes. Gives the flag byte.
SecureResult<std::uint8_t> parse_secure_features(ByteSpan payload);

// Fails with truncated when `entries` is empty and oversized past 8 entries.
SecureResult<std::vector<std::uint8_t>> build_secure_hello(AuthNonceSpan server_random, ByteSpan entries);
std::array<std::uint8_t, kKeyExchangeSize> build_secure_key_exchange(std::uint8_t key_id, KeySpan client_public);
std::array<std::uint8_t, kKeyConfirmSize> build_secure_key_confirm(KeySpan server_public, KeySpan confirm);
std::array<std::uint8_t, 2> build_secure_decline();
std::array<std::uint8_t, kFeaturesSize> build_secure_features(std::uint8_t flag);

enum class AuthMessageKind : std::uint8_t {
	challenge = 0,
	proof = 1,
	reject = 2,
};

// A server authentication message; `server_nonce` is filled for a challenge,
// `proof` for a proof.
struct AuthMessage {
	AuthMessageKind kind = AuthMessageKind::reject;
	AuthNonce server_nonce{};
	Digest proof{};
};

struct ClientAuth {
	AuthNonce client_nonce{};
	Digest proof{};
};

// 117 then sub-type 0 (18 bytes), 1 (34 bytes) or 2 (2 bytes), nothing else.
SecureResult<AuthMessage> parse_auth_message(ByteSpan payload);
// 116, client nonce, proof: exactly 49 bytes (read by servers).
SecureResult<ClientAuth> parse_client_auth(ByteSpan payload);

std::array<std::uint8_t, 18> build_auth_challenge(AuthNonceSpan server_nonce);
std::array<std::uint8_t, 34> build_auth_proof(KeySpan proof);
std::array<std::uint8_t, 2> build_auth_reject();
std::array<std::uint8_t, 49> build_client_auth(AuthNonceSpan client_nonce, KeySpan proof);

} // namespace vx::proto::secure
