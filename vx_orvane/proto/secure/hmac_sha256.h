#pragma once

#include "vx_orvane/proto/secure/sha256.h"

namespace vx::proto::secure {

// Streaming RFC 2104 HMAC with SHA-256: a key longer than one block is hashed
// first, a shorter one is padded with zeros.
class HmacSha256 {
public:
	explicit HmacSha256(ByteSpan key);
	~HmacSha256();
	HmacSha256(const HmacSha256 &) = delete;
	HmacSha256 &operator=(const HmacSha256 &) = delete;

	void update(ByteSpan data);
	// The tag of everything given since construction; the context is spent.
	Digest finish();

private:
	Sha256 inner_;
	Sha256 outer_;
};

// The MAC of a message given as one span, or as two spans read as one.
Digest hmac_sha256(ByteSpan key, ByteSpan message);
Digest hmac_sha256(ByteSpan key, ByteSpan first, ByteSpan second);

// RFC 5869 HKDF-Expand for a single 32-byte block: HMAC(prk, label || 0x01).
Digest hkdf_expand_one(KeySpan prk, ByteSpan label);

// XORs `data` with a keystream whose block i (a 32-bit little-endian count
// from 0) is HMAC(key, nonce || i). The same call enciphers and deciphers.
void hmac_keystream_xor(KeySpan key, std::span<const std::uint8_t, 16> nonce, MutableByteSpan data);

} // namespace vx::proto::secure
