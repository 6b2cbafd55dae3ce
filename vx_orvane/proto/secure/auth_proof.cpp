#include "vx_orvane/proto/secure/auth_proof.h"

#include "vx_orvane/proto/secure/hmac_sha256.h"

#include <string_view>

namespace vx::proto::secure {

namespace {

Digest proof(KeySpan auth_key, std::string_view label, AuthNonceSpan server_nonce, AuthNonceSpan client_nonce,
	ByteSpan binding) {
	HmacSha256 mac(auth_key);
	mac.update(ByteSpan(reinterpret_cast<const std::uint8_t *>(label.data()), label.size()));
	mac.update(server_nonce);
	mac.update(client_nonce);
	mac.update(binding);
	return mac.finish();
}

} // namespace

Digest client_proof(KeySpan auth_key, AuthNonceSpan server_nonce, AuthNonceSpan client_nonce) {
	return proof(auth_key, "VX-client", server_nonce, client_nonce, {});
}

Digest client_proof(KeySpan auth_key, AuthNonceSpan server_nonce, AuthNonceSpan client_nonce, KeySpan binding) {
	return proof(auth_key, "VX-client-v2", server_nonce, client_nonce, binding);
}

Digest server_proof(KeySpan auth_key, AuthNonceSpan server_nonce, AuthNonceSpan client_nonce) {
	return proof(auth_key, "VX-server", server_nonce, client_nonce, {});
}

Digest server_proof(KeySpan auth_key, AuthNonceSpan server_nonce, AuthNonceSpan client_nonce, KeySpan binding) {
	return proof(auth_key, "VX-server-v2", server_nonce, client_nonce, binding);
}

} // namespace vx::proto::secure
