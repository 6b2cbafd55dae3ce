#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"

namespace vx::proto::secure {

// RFC 8439 section 2.5 one-time authenticator. The key must never be used for
// two messages; the AEAD derives a fresh one per nonce.
class Poly1305 {
public:
	static constexpr std::size_t kBlockSize = 16;

	explicit Poly1305(KeySpan key);
	~Poly1305();
	Poly1305(const Poly1305 &) = delete;
	Poly1305 &operator=(const Poly1305 &) = delete;

	void update(ByteSpan data);
	// The tag of everything given; the context is spent and wiped.
	Tag finish();

private:
	void blocks(const std::uint8_t *data, std::size_t size, std::uint32_t high_bit);

	std::uint32_t r_[5];
	std::uint32_t s_[4];
	std::uint32_t h_[5] = {};
	std::uint8_t buffer_[kBlockSize] = {};
	std::size_t buffered_ = 0;
};

Tag poly1305(KeySpan key, ByteSpan data);

} // namespace vx::proto::secure
