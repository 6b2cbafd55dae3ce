#include "vx_orvane/proto/secure/opcode_map.h"

#include "vx_orvane/proto/secure/chacha20.h"
#include "vx_orvane/proto/secure/constant_time.h"

#include <utility>

namespace vx::proto::secure {

namespace {

// Unsigned 16-bit little-endian draws, 32 per keystream block.
class Draws {
public:
	Draws(KeySpan seed, const Nonce &nonce) :
			seed_(seed), nonce_(nonce) {}
	~Draws() { secure_wipe(block_); }

	std::uint32_t next() {
		if (used_ == block_.size()) {
			block_ = chacha20_block(seed_, counter_++, nonce_);
			used_ = 0;
		}
		const std::uint32_t d = block_[used_] | (static_cast<std::uint32_t>(block_[used_ + 1]) << 8);
		used_ += 2;
		return d;
	}

private:
	KeySpan seed_;
	const Nonce &nonce_;
	ChaChaBlock block_{};
	std::size_t used_ = 64;
	std::uint32_t counter_ = 0;
};

} // namespace

OpcodeMap build_opcode_map(KeySpan seed, std::string_view label) {
	Nonce nonce{};
	for (std::size_t i = 0; i < label.size() && i < nonce.size(); i++) {
		nonce[i] = static_cast<std::uint8_t>(label[i]);
	}
	Draws draws(seed, nonce);
	OpcodeMap map;
	for (int i = 0; i < 256; i++) {
		map.forward[i] = static_cast<std::uint8_t>(i);
	}
	for (std::uint32_t n = 255; n >= 1; n--) {
		const std::uint32_t range = n + 1;
		const std::uint32_t limit = 65536 - (65536 % range);
		std::uint32_t d;
		do {
			d = draws.next();
		} while (d >= limit);
		std::swap(map.forward[n], map.forward[d % range]);
	}
	for (int k = 0; k < 256; k++) {
		map.inverse[map.forward[k]] = static_cast<std::uint8_t>(k);
	}
	return map;
}

} // namespace vx::proto::secure
