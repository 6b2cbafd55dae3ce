#include "vx_orvane/proto/secure/hmac_sha256.h"

#include "vx_orvane/proto/secure/constant_time.h"

#include <cstring>

namespace vx::proto::secure {

HmacSha256::HmacSha256(ByteSpan key) {
	std::uint8_t block[Sha256::kBlockSize] = {};
	if (key.size() > Sha256::kBlockSize) {
		Digest hashed = sha256(key);
		std::memcpy(block, hashed.data(), hashed.size());
		secure_wipe(hashed);
	} else if (!key.empty()) {
		std::memcpy(block, key.data(), key.size());
	}
	std::uint8_t pad[Sha256::kBlockSize];
	for (std::size_t i = 0; i < sizeof(pad); i++) {
		pad[i] = block[i] ^ 0x36;
	}
	inner_.update(pad);
	for (std::size_t i = 0; i < sizeof(pad); i++) {
		pad[i] = block[i] ^ 0x5c;
	}
	outer_.update(pad);
	secure_wipe(pad);
	secure_wipe(block);
}

HmacSha256::~HmacSha256() = default;

void HmacSha256::update(ByteSpan data) {
	inner_.update(data);
}

Digest HmacSha256::finish() {
	Digest inner = inner_.finish();
	outer_.update(inner);
	secure_wipe(inner);
	return outer_.finish();
}

Digest hmac_sha256(ByteSpan key, ByteSpan message) {
	HmacSha256 mac(key);
	mac.update(message);
	return mac.finish();
}

Digest hmac_sha256(ByteSpan key, ByteSpan first, ByteSpan second) {
	HmacSha256 mac(key);
	mac.update(first);
	mac.update(second);
	return mac.finish();
}

Digest hkdf_expand_one(KeySpan prk, ByteSpan label) {
	static constexpr std::uint8_t kFirstBlock[1] = { 0x01 };
	return hmac_sha256(prk, label, kFirstBlock);
}

void hmac_keystream_xor(KeySpan key, std::span<const std::uint8_t, 16> nonce, MutableByteSpan data) {
	std::uint8_t counter[4];
	std::size_t offset = 0;
	for (std::uint32_t block = 0; offset < data.size(); block++) {
		detail::store_le32(counter, block);
		Digest stream = hmac_sha256(key, nonce, counter);
		const std::size_t take = data.size() - offset < stream.size() ? data.size() - offset : stream.size();
		for (std::size_t i = 0; i < take; i++) {
			data[offset + i] ^= stream[i];
		}
		offset += take;
		secure_wipe(stream);
	}
}

} // namespace vx::proto::secure
