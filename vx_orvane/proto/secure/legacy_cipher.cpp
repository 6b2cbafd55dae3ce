#include "vx_orvane/proto/secure/legacy_cipher.h"

namespace vx::proto::secure {

void legacy_encipher(MutableByteSpan payload, std::uint64_t key) {
	if (payload.empty()) {
		return;
	}
	std::uint8_t k[8];
	detail::store_le64(k, key);
	payload[0] ^= k[0];
	for (std::size_t i = 1; i < payload.size(); i++) {
		payload[i] ^= payload[i - 1] ^ k[i & 7];
	}
}

void legacy_decipher(MutableByteSpan payload, std::uint64_t key) {
	if (payload.empty()) {
		return;
	}
	std::uint8_t k[8];
	detail::store_le64(k, key);
	std::uint8_t previous = payload[0];
	payload[0] ^= k[0];
	for (std::size_t i = 1; i < payload.size(); i++) {
		const std::uint8_t cipher = payload[i];
		payload[i] ^= k[i & 7] ^ previous;
		previous = cipher;
	}
}

} // namespace vx::proto::secure
