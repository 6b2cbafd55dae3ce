#include "vx_orvane/proto/secure/constant_time.h"

#include <cstring>

namespace vx::proto::secure {

namespace {

// Hides a value from the optimiser so that it cannot turn the accumulation
// below into a comparison with an early exit.
inline std::uint64_t opaque(std::uint64_t v) {
#if defined(__GNUC__)
	__asm__(""
			: "+r"(v));
#endif
	return v;
}

} // namespace

bool equal_constant_time(ByteSpan a, ByteSpan b) {
	if (a.size() != b.size()) {
		return false;
	}
	const std::size_t size = a.size();
	std::uint64_t diff = 0;
	std::size_t i = 0;
	// 32-byte chunks, four 64-bit lanes XORed and ORed together.
	for (; i + 32 <= size; i += 32) {
		std::uint64_t x[4];
		std::uint64_t y[4];
		std::memcpy(x, a.data() + i, 32);
		std::memcpy(y, b.data() + i, 32);
		diff = opaque(diff | (x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3]));
	}
	for (; i < size; i++) {
		diff = opaque(diff | static_cast<std::uint64_t>(a[i] ^ b[i]));
	}
	return diff == 0;
}

void secure_wipe(MutableByteSpan bytes) {
	if (bytes.empty()) {
		return;
	}
#if defined(__GNUC__)
	std::memset(bytes.data(), 0, bytes.size());
	// The barrier claims to read the memory, so the stores cannot be dropped
	// as dead.
	__asm__ __volatile__(""
						 :
						 : "r"(bytes.data())
						 : "memory");
#else
	volatile std::uint8_t *p = bytes.data();
	for (std::size_t i = 0; i < bytes.size(); i++) {
		p[i] = 0;
	}
#endif
}

} // namespace vx::proto::secure
