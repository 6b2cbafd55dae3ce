#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"

namespace vx::proto::secure {

// RFC 7748 X25519: the scalar is clamped, the top bit of the u-coordinate is
// ignored, and the ladder runs in constant time. A low-order u gives all zero
// bytes, which callers must refuse as a shared secret.
Bytes32 x25519(KeySpan scalar, KeySpan u);

// The public key of a private scalar: x25519 with the base point u = 9.
Bytes32 x25519_base(KeySpan scalar);

} // namespace vx::proto::secure
