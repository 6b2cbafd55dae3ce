#include "vx_orvane/proto/secure/key_exchange.h"

#include "vx_orvane/proto/secure/constant_time.h"
#include "vx_orvane/proto/secure/hmac_sha256.h"
#include "vx_orvane/proto/secure/random_bytes.h"
#include "vx_orvane/proto/secure/x25519.h"

#include <algorithm>
#include <string_view>

namespace vx::proto::secure {

namespace {

ByteSpan text_bytes(std::string_view text) {
	return ByteSpan(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

bool all_zero(const Bytes32 &value) {
	std::uint8_t acc = 0;
	for (std::uint8_t b : value) {
		acc |= b;
	}
	return acc == 0;
}

} // namespace

KeyExchangeState::~KeyExchangeState() {
	secure_wipe(ephemeral_private);
}

void KeyExchangeState::clear() {
	secure_wipe(ephemeral_private);
	hello.clear();
	key_exchange.fill(0);
	server_static.fill(0);
	binding_marker = false;
	opcode_map_marker = false;
	valid = false;
}

KeySchedule::~KeySchedule() {
	secure_wipe(c2s_key);
	secure_wipe(s2c_key);
	secure_wipe(binding);
	secure_wipe(opmap_seed);
	secure_wipe(confirm);
}

Digest transcript_hash(ByteSpan hello, ByteSpan key_exchange, KeySpan server_ephemeral, KeySpan server_static) {
	Sha256 hash;
	hash.update(text_bytes("VX-secure-v1"));
	hash.update(hello);
	hash.update(key_exchange);
	hash.update(server_ephemeral);
	hash.update(server_static);
	return hash.finish();
}

KeySchedule derive_key_schedule(KeySpan transcript, KeySpan ss_static, KeySpan ss_eph) {
	Digest prk = hmac_sha256(transcript, ss_static, ss_eph);
	KeySchedule schedule;
	schedule.c2s_key = hkdf_expand_one(prk, text_bytes("c2s"));
	schedule.s2c_key = hkdf_expand_one(prk, text_bytes("s2c"));
	schedule.binding = hkdf_expand_one(prk, text_bytes("binding"));
	schedule.opmap_seed = hkdf_expand_one(prk, text_bytes("opmap"));
	Key confirm_key = hkdf_expand_one(prk, text_bytes("confirm"));
	schedule.confirm = hmac_sha256(confirm_key, transcript);
	secure_wipe(confirm_key);
	secure_wipe(prk);
	return schedule;
}

SecureResult<KeyExchangeState> start_key_exchange(ByteSpan hello, std::span<const PinnedKeyEntry> pinned_keys,
	KeySpan ephemeral_private) {
	const SecureResult<SecureHello> parsed = parse_secure_hello(hello);
	if (!parsed) {
		return parsed.error();
	}
	// The server's order decides between several pinned ids.
	const PinnedKeyEntry *chosen = nullptr;
	for (std::uint8_t id : parsed->listed()) {
		if (!is_key_id(id)) {
			continue;
		}
		const auto match = std::find_if(pinned_keys.begin(), pinned_keys.end(),
			[id](const PinnedKeyEntry &entry) { return entry[0] == id; });
		if (match != pinned_keys.end()) {
			chosen = &*match;
			break;
		}
	}
	if (chosen == nullptr) {
		return SecureError::no_pinned_key;
	}
	KeyExchangeState state;
	state.hello.assign(hello.begin(), hello.end());
	std::copy(ephemeral_private.begin(), ephemeral_private.end(), state.ephemeral_private.begin());
	std::copy(chosen->begin() + 1, chosen->end(), state.server_static.begin());
	const Bytes32 client_public = x25519_base(state.ephemeral_private);
	state.key_exchange = build_secure_key_exchange((*chosen)[0], client_public);
	state.binding_marker = parsed->binding_marker;
	state.opcode_map_marker = parsed->opcode_map_marker;
	state.valid = true;
	return state;
}

SecureResult<KeyExchangeState> start_key_exchange(ByteSpan hello, std::span<const PinnedKeyEntry> pinned_keys) {
	Key ephemeral;
	if (!random_bytes(ephemeral)) {
		return SecureError::no_randomness;
	}
	SecureResult<KeyExchangeState> state = start_key_exchange(hello, pinned_keys, ephemeral);
	secure_wipe(ephemeral);
	return state;
}

SecureResult<KeySchedule> finish_key_exchange(const KeyExchangeState &state, ByteSpan key_confirm) {
	if (!state.valid) {
		return SecureError::no_key_exchange;
	}
	const SecureResult<SecureKeyConfirm> confirm = parse_secure_key_confirm(key_confirm);
	if (!confirm) {
		return confirm.error();
	}
	Bytes32 ss_static = x25519(state.ephemeral_private, state.server_static);
	Bytes32 ss_eph = x25519(state.ephemeral_private, confirm->server_public);
	SecureError error = SecureError::weak_shared_secret;
	if (!all_zero(ss_static) && !all_zero(ss_eph)) {
		const Digest th = transcript_hash(state.hello, state.key_exchange, confirm->server_public, state.server_static);
		KeySchedule schedule = derive_key_schedule(th, ss_static, ss_eph);
		if (equal_constant_time(schedule.confirm, confirm->confirm)) {
			secure_wipe(ss_static);
			secure_wipe(ss_eph);
			return schedule;
		}
		error = SecureError::confirm_mismatch;
	}
	secure_wipe(ss_static);
	secure_wipe(ss_eph);
	return error;
}

SecureResult<ServerKeyExchange> accept_key_exchange(ByteSpan hello, ByteSpan key_exchange, KeySpan server_static_private,
	KeySpan server_ephemeral_private) {
	const SecureResult<SecureKeyExchange> message = parse_secure_key_exchange(key_exchange);
	if (!message) {
		return message.error();
	}
	Bytes32 ss_static = x25519(server_static_private, message->client_public);
	Bytes32 ss_eph = x25519(server_ephemeral_private, message->client_public);
	if (all_zero(ss_static) || all_zero(ss_eph)) {
		secure_wipe(ss_static);
		secure_wipe(ss_eph);
		return SecureError::weak_shared_secret;
	}
	const Bytes32 server_public = x25519_base(server_ephemeral_private);
	const Bytes32 server_static = x25519_base(server_static_private);
	const Digest th = transcript_hash(hello, key_exchange, server_public, server_static);
	ServerKeyExchange result;
	result.schedule = derive_key_schedule(th, ss_static, ss_eph);
	result.key_confirm = build_secure_key_confirm(server_public, result.schedule.confirm);
	secure_wipe(ss_static);
	secure_wipe(ss_eph);
	return result;
}

} // namespace vx::proto::secure
