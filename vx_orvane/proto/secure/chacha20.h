#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"

namespace vx::proto::secure {

using ChaChaBlock = std::array<std::uint8_t, 64>;

// RFC 8439 section 2.3: one 64-byte keystream block (20 rounds).
ChaChaBlock chacha20_block(KeySpan key, std::uint32_t counter, NonceSpan nonce);

// RFC 8439 section 2.4: XORs `data` in place with the keystream that starts at
// block `counter`. The same call enciphers and deciphers.
void chacha20_xor(KeySpan key, std::uint32_t counter, NonceSpan nonce, MutableByteSpan data);

} // namespace vx::proto::secure
