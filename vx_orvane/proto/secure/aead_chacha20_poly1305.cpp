#include "vx_orvane/proto/secure/aead_chacha20_poly1305.h"

#include "vx_orvane/proto/secure/chacha20.h"
#include "vx_orvane/proto/secure/constant_time.h"
#include "vx_orvane/proto/secure/poly1305.h"

namespace vx::proto::secure {

namespace {

// The MAC input: additional data and ciphertext, each padded with zeros to a
// multiple of 16, then both lengths as 64-bit little-endian integers.
Tag compute_tag(KeySpan key, NonceSpan nonce, ByteSpan additional_data, ByteSpan ciphertext) {
	static constexpr std::uint8_t kZeros[16] = {};
	ChaChaBlock first = chacha20_block(key, 0, nonce);
	Poly1305 mac(KeySpan(first.data(), 32));
	secure_wipe(first);
	mac.update(additional_data);
	mac.update(ByteSpan(kZeros, (16 - additional_data.size() % 16) % 16));
	mac.update(ciphertext);
	mac.update(ByteSpan(kZeros, (16 - ciphertext.size() % 16) % 16));
	std::uint8_t lengths[16];
	detail::store_le64(lengths, additional_data.size());
	detail::store_le64(lengths + 8, ciphertext.size());
	mac.update(lengths);
	return mac.finish();
}

} // namespace

Tag aead_seal(KeySpan key, NonceSpan nonce, ByteSpan additional_data, MutableByteSpan plaintext) {
	chacha20_xor(key, 1, nonce, plaintext);
	return compute_tag(key, nonce, additional_data, plaintext);
}

bool aead_open(KeySpan key, NonceSpan nonce, ByteSpan additional_data, MutableByteSpan ciphertext, TagSpan tag) {
	Tag expected = compute_tag(key, nonce, additional_data, ciphertext);
	const bool match = equal_constant_time(expected, tag);
	secure_wipe(expected);
	if (!match) {
		return false;
	}
	chacha20_xor(key, 1, nonce, ciphertext);
	return true;
}

} // namespace vx::proto::secure
