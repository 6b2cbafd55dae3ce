#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"

namespace vx::proto::secure {

// True when both spans hold the same bytes. Spans of different lengths are
// unequal at once (lengths are public); otherwise every byte is looked at, so
// the time taken depends only on the length and never on where the first
// difference lies. Tags, proofs and confirmation values go through here.
bool equal_constant_time(ByteSpan a, ByteSpan b);

// Overwrites key material with zeros in a way the optimiser may not drop, so
// that secrets do not linger in freed or reused memory.
void secure_wipe(MutableByteSpan bytes);

} // namespace vx::proto::secure
