#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"
#include "vx_orvane/proto/secure/secure_messages.h"

// Keyed proofs of the mutual authentication, HMAC-SHA256 under the
// pre-shared authentication key. The bound forms also cover the secure
// channel's binding value, so a proof cannot be replayed on another channel.
namespace vx::proto::secure {

// HMAC(key, "VX-client" || server_nonce || client_nonce)
Digest client_proof(KeySpan auth_key, AuthNonceSpan server_nonce, AuthNonceSpan client_nonce);
// HMAC(key, "VX-client-v2" || server_nonce || client_nonce || binding)
Digest client_proof(KeySpan auth_key, AuthNonceSpan server_nonce, AuthNonceSpan client_nonce, KeySpan binding);
// HMAC(key, "VX-server" || server_nonce || client_nonce)
Digest server_proof(KeySpan auth_key, AuthNonceSpan server_nonce, AuthNonceSpan client_nonce);
// HMAC(key, "VX-server-v2" || server_nonce || client_nonce || binding)
Digest server_proof(KeySpan auth_key, AuthNonceSpan server_nonce, AuthNonceSpan client_nonce, KeySpan binding);

} // namespace vx::proto::secure
