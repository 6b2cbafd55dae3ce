#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"

namespace vx::proto::secure {

// Streaming FIPS 180-4 SHA-256. Data may arrive in pieces of any size; a
// partial block is completed first, whole blocks are hashed straight from the
// input and the rest waits in the block buffer.
class Sha256 {
public:
	static constexpr std::size_t kBlockSize = 64;
	static constexpr std::size_t kDigestSize = 32;

	Sha256();
	~Sha256();
	Sha256(const Sha256 &) = default;
	Sha256 &operator=(const Sha256 &) = default;

	void update(ByteSpan data);
	// Pads, returns the digest and leaves the context ready for a new message.
	Digest finish();

private:
	void reset();

	std::uint32_t state_[8];
	std::uint8_t buffer_[kBlockSize];
	std::size_t buffered_ = 0;
	std::uint64_t total_ = 0;
};

Digest sha256(ByteSpan data);

} // namespace vx::proto::secure
