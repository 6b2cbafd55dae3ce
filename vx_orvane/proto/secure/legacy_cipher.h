#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"

// The legacy packet cipher: a chained XOR under a 64-bit key per direction,
// used from the server's key packet until the secure channel is up. It only
// obscures the stream; it protects nothing.
namespace vx::proto::secure {

// The high half of every legacy key, fixed by the protocol and shared with the
// server; the low half is the seed of the server's key packet.
constexpr std::uint32_t kLegacyKeyHighHalf = 0x930fd7e2;

constexpr std::uint64_t legacy_key_from_seed(std::uint32_t seed) {
	return (static_cast<std::uint64_t>(kLegacyKeyHighHalf) << 32) | seed;
}

// Both work in place; the key is read as 8 bytes in little-endian order and
// each output byte chains on the previous ciphertext byte.
void legacy_encipher(MutableByteSpan payload, std::uint64_t key);
void legacy_decipher(MutableByteSpan payload, std::uint64_t key);

// After each payload the key of its direction moves on by the payload's
// length, wrapping at 64 bits.
constexpr void legacy_advance(std::uint64_t &key, std::size_t length) {
	key += static_cast<std::uint64_t>(length);
}

} // namespace vx::proto::secure
