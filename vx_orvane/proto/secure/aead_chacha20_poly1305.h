#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"

namespace vx::proto::secure {

// RFC 8439 section 2.8 AEAD_CHACHA20_POLY1305. A key and nonce pair must
// never seal two different messages.

// Enciphers `plaintext` in place and returns the 16-byte tag over the
// additional data and the ciphertext.
Tag aead_seal(KeySpan key, NonceSpan nonce, ByteSpan additional_data, MutableByteSpan plaintext);

// Checks `tag` over the additional data and the ciphertext, in constant time,
// before anything is deciphered: on a mismatch it returns false and leaves
// `ciphertext` exactly as it was. On a match it deciphers in place.
bool aead_open(KeySpan key, NonceSpan nonce, ByteSpan additional_data, MutableByteSpan ciphertext, TagSpan tag);

} // namespace vx::proto::secure
