#include "vx_orvane/proto/secure/secure_messages.h"

#include <algorithm>
#include <optional>

namespace vx::proto::secure {

namespace {

// Checks the opcode, the sub-type and the exact size of a fixed-size 0x80
// message; nothing when the payload has its form.
std::optional<SecureError> check_fixed(ByteSpan payload, std::uint8_t subtype, std::size_t size) {
	if (payload.size() < 2 || payload[0] != kSecureOpcode) {
		return SecureError::not_secure_message;
	}
	if (payload[1] != subtype) {
		return SecureError::wrong_subtype;
	}
	if (payload.size() < size) {
		return SecureError::truncated;
	}
	if (payload.size() > size) {
		return SecureError::oversized;
	}
	return std::nullopt;
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N> &to, const std::uint8_t *from) {
	std::copy(from, from + N, to.begin());
}

} // namespace

SecureResult<SecureMessageKind> secure_message_kind(ByteSpan payload) {
	if (payload.size() < 2 || payload[0] != kSecureOpcode || payload[1] > 3) {
		return SecureError::not_secure_message;
	}
	return static_cast<SecureMessageKind>(payload[1]);
}

SecureResult<SecureHello> parse_secure_hello(ByteSpan payload) {
	if (payload.size() < 2 || payload[0] != kSecureOpcode) {
		return SecureError::not_secure_message;
	}
	if (payload[1] != static_cast<std::uint8_t>(SecureMessageKind::hello)) {
		return SecureError::wrong_subtype;
	}
	if (payload.size() < kHelloFixedSize) {
		return SecureError::truncated;
	}
	if (payload[2] != kSecureVersion) {
		return SecureError::wrong_version;
	}
	const std::uint8_t count = payload[19];
	if (count == 0 || count > kMaxHelloEntries) {
		return SecureError::bad_key_count;
	}
	if (payload.size() < kHelloFixedSize + count) {
		return SecureError::truncated;
	}
	if (payload.size() > kHelloFixedSize + count) {
		return SecureError::oversized;
	}
	SecureHello hello;
	copy_into(hello.server_random, payload.data() + 3);
	hello.count = count;
	for (std::size_t i = 0; i < count; i++) {
		const std::uint8_t entry = payload[kHelloFixedSize + i];
		hello.entries[i] = entry;
		hello.binding_marker |= entry == kBindingMarker;
		hello.opcode_map_marker |= entry == kOpcodeMapMarker;
	}
	return hello;
}

SecureResult<SecureKeyExchange> parse_secure_key_exchange(ByteSpan payload) {
	if (const auto error = check_fixed(payload, 1, kKeyExchangeSize)) {
		return *error;
	}
	SecureKeyExchange message;
	message.key_id = payload[2];
	copy_into(message.client_public, payload.data() + 3);
	return message;
}

SecureResult<SecureKeyConfirm> parse_secure_key_confirm(ByteSpan payload) {
	if (const auto error = check_fixed(payload, 1, kKeyConfirmSize)) {
		return *error;
	}
	SecureKeyConfirm message;
	copy_into(message.server_public, payload.data() + 2);
	copy_into(message.confirm, payload.data() + 34);
	return message;
}

SecureResult<std::uint8_t> parse_secure_features(ByteSpan payload) {
	if (const auto error = check_fixed(payload, 3, kFeaturesSize)) {
		return *error;
	}
	return payload[2];
}

SecureResult<std::vector<std::uint8_t>> build_secure_hello(AuthNonceSpan server_random, ByteSpan entries) {
	if (entries.empty()) {
		return SecureError::truncated;
	}
	if (entries.size() > kMaxHelloEntries) {
		return SecureError::oversized;
	}
	std::vector<std::uint8_t> payload;
	payload.reserve(kHelloFixedSize + entries.size());
	payload.push_back(kSecureOpcode);
	payload.push_back(static_cast<std::uint8_t>(SecureMessageKind::hello));
	payload.push_back(kSecureVersion);
	payload.insert(payload.end(), server_random.begin(), server_random.end());
	payload.push_back(static_cast<std::uint8_t>(entries.size()));
	payload.insert(payload.end(), entries.begin(), entries.end());
	return payload;
}

std::array<std::uint8_t, kKeyExchangeSize> build_secure_key_exchange(std::uint8_t key_id, KeySpan client_public) {
	std::array<std::uint8_t, kKeyExchangeSize> payload;
	payload[0] = kSecureOpcode;
	payload[1] = static_cast<std::uint8_t>(SecureMessageKind::key);
	payload[2] = key_id;
	std::copy(client_public.begin(), client_public.end(), payload.begin() + 3);
	return payload;
}

std::array<std::uint8_t, kKeyConfirmSize> build_secure_key_confirm(KeySpan server_public, KeySpan confirm) {
	std::array<std::uint8_t, kKeyConfirmSize> payload;
	payload[0] = kSecureOpcode;
	payload[1] = static_cast<std::uint8_t>(SecureMessageKind::key);
	std::copy(server_public.begin(), server_public.end(), payload.begin() + 2);
	std::copy(confirm.begin(), confirm.end(), payload.begin() + 34);
	return payload;
}

std::array<std::uint8_t, 2> build_secure_decline() {
	return { kSecureOpcode, static_cast<std::uint8_t>(SecureMessageKind::decline) };
}

std::array<std::uint8_t, kFeaturesSize> build_secure_features(std::uint8_t flag) {
	return { kSecureOpcode, static_cast<std::uint8_t>(SecureMessageKind::features), flag };
}

SecureResult<AuthMessage> parse_auth_message(ByteSpan payload) {
	if (payload.size() < 2 || payload[0] != kAuthServerOpcode) {
		return SecureError::not_secure_message;
	}
	static constexpr std::size_t kSizes[3] = { 18, 34, 2 };
	const std::uint8_t subtype = payload[1];
	if (subtype > 2) {
		return SecureError::wrong_subtype;
	}
	if (payload.size() < kSizes[subtype]) {
		return SecureError::truncated;
	}
	if (payload.size() > kSizes[subtype]) {
		return SecureError::oversized;
	}
	AuthMessage message;
	message.kind = static_cast<AuthMessageKind>(subtype);
	if (message.kind == AuthMessageKind::challenge) {
		copy_into(message.server_nonce, payload.data() + 2);
	} else if (message.kind == AuthMessageKind::proof) {
		copy_into(message.proof, payload.data() + 2);
	}
	return message;
}

SecureResult<ClientAuth> parse_client_auth(ByteSpan payload) {
	if (payload.empty() || payload[0] != kAuthClientOpcode) {
		return SecureError::not_secure_message;
	}
	if (payload.size() < 49) {
		return SecureError::truncated;
	}
	if (payload.size() > 49) {
		return SecureError::oversized;
	}
	ClientAuth message;
	copy_into(message.client_nonce, payload.data() + 1);
	copy_into(message.proof, payload.data() + 17);
	return message;
}

std::array<std::uint8_t, 18> build_auth_challenge(AuthNonceSpan server_nonce) {
	std::array<std::uint8_t, 18> payload;
	payload[0] = kAuthServerOpcode;
	payload[1] = static_cast<std::uint8_t>(AuthMessageKind::challenge);
	std::copy(server_nonce.begin(), server_nonce.end(), payload.begin() + 2);
	return payload;
}

std::array<std::uint8_t, 34> build_auth_proof(KeySpan proof) {
	std::array<std::uint8_t, 34> payload;
	payload[0] = kAuthServerOpcode;
	payload[1] = static_cast<std::uint8_t>(AuthMessageKind::proof);
	std::copy(proof.begin(), proof.end(), payload.begin() + 2);
	return payload;
}

std::array<std::uint8_t, 2> build_auth_reject() {
	return { kAuthServerOpcode, static_cast<std::uint8_t>(AuthMessageKind::reject) };
}

std::array<std::uint8_t, 49> build_client_auth(AuthNonceSpan client_nonce, KeySpan proof) {
	std::array<std::uint8_t, 49> payload;
	payload[0] = kAuthClientOpcode;
	std::copy(client_nonce.begin(), client_nonce.end(), payload.begin() + 1);
	std::copy(proof.begin(), proof.end(), payload.begin() + 17);
	return payload;
}

} // namespace vx::proto::secure
