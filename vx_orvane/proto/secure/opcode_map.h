#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"

#include <string_view>

namespace vx::proto::secure {

// A per-direction permutation of the opcode byte and its inverse (512 bytes
// on the wire's terms: the permutation, then the inverse).
struct OpcodeMap {
	std::array<std::uint8_t, 256> forward{};
	std::array<std::uint8_t, 256> inverse{};
};

// Shuffles 0-255 with unbiased 16-bit draws from the ChaCha20 keystream of
// `seed`, under a nonce made of the label's first 12 bytes padded with zeros.
OpcodeMap build_opcode_map(KeySpan seed, std::string_view label);

} // namespace vx::proto::secure
