#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"

namespace vx::proto::secure {

// Fills `out` from the operating system's random device, read as 32-bit
// values each spread over 4 bytes in little-endian order. Returns false,
// with `out` zeroed, when the device cannot be opened or read; callers must
// then not go on with a key or nonce.
[[nodiscard]] bool random_bytes(MutableByteSpan out);

} // namespace vx::proto::secure
