#include "vx_orvane/proto/secure/poly1305.h"

#include "vx_orvane/proto/secure/constant_time.h"

#include <cstring>

namespace vx::proto::secure {

namespace {

template <typename T, std::size_t N>
void wipe_words(T (&words)[N]) {
	secure_wipe(MutableByteSpan(reinterpret_cast<std::uint8_t *>(words), sizeof(words)));
}

} // namespace

Poly1305::Poly1305(KeySpan key) {
	const std::uint8_t *k = key.data();
	// r is clamped as it is split into 26-bit limbs.
	r_[0] = detail::load_le32(k + 0) & 0x3ffffff;
	r_[1] = (detail::load_le32(k + 3) >> 2) & 0x3ffff03;
	r_[2] = (detail::load_le32(k + 6) >> 4) & 0x3ffc0ff;
	r_[3] = (detail::load_le32(k + 9) >> 6) & 0x3f03fff;
	r_[4] = (detail::load_le32(k + 12) >> 8) & 0x00fffff;
	for (int i = 0; i < 4; i++) {
		s_[i] = detail::load_le32(k + 16 + 4 * i);
	}
}

Poly1305::~Poly1305() {
	wipe_words(r_);
	wipe_words(s_);
	wipe_words(h_);
	secure_wipe(buffer_);
}

void Poly1305::blocks(const std::uint8_t *m, std::size_t size, std::uint32_t high_bit) {
	const std::uint64_t r0 = r_[0], r1 = r_[1], r2 = r_[2], r3 = r_[3], r4 = r_[4];
	const std::uint64_t s1 = r1 * 5, s2 = r2 * 5, s3 = r3 * 5, s4 = r4 * 5;
	std::uint32_t h0 = h_[0], h1 = h_[1], h2 = h_[2], h3 = h_[3], h4 = h_[4];
	for (; size >= kBlockSize; m += kBlockSize, size -= kBlockSize) {
		h0 += detail::load_le32(m + 0) & 0x3ffffff;
		h1 += (detail::load_le32(m + 3) >> 2) & 0x3ffffff;
		h2 += (detail::load_le32(m + 6) >> 4) & 0x3ffffff;
		h3 += (detail::load_le32(m + 9) >> 6) & 0x3ffffff;
		h4 += (detail::load_le32(m + 12) >> 8) | high_bit;

		const std::uint64_t d0 = h0 * r0 + h1 * s4 + h2 * s3 + h3 * s2 + std::uint64_t(h4) * s1;
		std::uint64_t d1 = h0 * r1 + h1 * r0 + h2 * s4 + h3 * s3 + std::uint64_t(h4) * s2;
		std::uint64_t d2 = h0 * r2 + h1 * r1 + h2 * r0 + h3 * s4 + std::uint64_t(h4) * s3;
		std::uint64_t d3 = h0 * r3 + h1 * r2 + h2 * r1 + h3 * r0 + std::uint64_t(h4) * s4;
		std::uint64_t d4 = h0 * r4 + h1 * r3 + h2 * r2 + h3 * r1 + std::uint64_t(h4) * r0;

		std::uint64_t c = d0 >> 26;
		h0 = static_cast<std::uint32_t>(d0) & 0x3ffffff;
		d1 += c;
		c = d1 >> 26;
		h1 = static_cast<std::uint32_t>(d1) & 0x3ffffff;
		d2 += c;
		c = d2 >> 26;
		h2 = static_cast<std::uint32_t>(d2) & 0x3ffffff;
		d3 += c;
		c = d3 >> 26;
		h3 = static_cast<std::uint32_t>(d3) & 0x3ffffff;
		d4 += c;
		c = d4 >> 26;
		h4 = static_cast<std::uint32_t>(d4) & 0x3ffffff;
		h0 += static_cast<std::uint32_t>(c) * 5;
		c = h0 >> 26;
		h0 &= 0x3ffffff;
		h1 += static_cast<std::uint32_t>(c);
	}
	h_[0] = h0;
	h_[1] = h1;
	h_[2] = h2;
	h_[3] = h3;
	h_[4] = h4;
}

void Poly1305::update(ByteSpan data) {
	const std::uint8_t *p = data.data();
	std::size_t left = data.size();
	if (left == 0) {
		return; // an empty span may carry a null pointer
	}
	if (buffered_ > 0) {
		const std::size_t take = left < kBlockSize - buffered_ ? left : kBlockSize - buffered_;
		std::memcpy(buffer_ + buffered_, p, take);
		buffered_ += take;
		p += take;
		left -= take;
		if (buffered_ < kBlockSize) {
			return;
		}
		blocks(buffer_, kBlockSize, 1u << 24);
		buffered_ = 0;
	}
	const std::size_t whole = left & ~(kBlockSize - 1);
	if (whole > 0) {
		blocks(p, whole, 1u << 24);
		p += whole;
		left -= whole;
	}
	if (left > 0) {
		std::memcpy(buffer_, p, left);
		buffered_ = left;
	}
}

Tag Poly1305::finish() {
	if (buffered_ > 0) {
		// The short last block carries its 1 bit right after the data.
		buffer_[buffered_] = 1;
		std::memset(buffer_ + buffered_ + 1, 0, kBlockSize - buffered_ - 1);
		blocks(buffer_, kBlockSize, 0);
		buffered_ = 0;
	}

	std::uint32_t h0 = h_[0], h1 = h_[1], h2 = h_[2], h3 = h_[3], h4 = h_[4];
	std::uint32_t c = h1 >> 26;
	h1 &= 0x3ffffff;
	h2 += c;
	c = h2 >> 26;
	h2 &= 0x3ffffff;
	h3 += c;
	c = h3 >> 26;
	h3 &= 0x3ffffff;
	h4 += c;
	c = h4 >> 26;
	h4 &= 0x3ffffff;
	h0 += c * 5;
	c = h0 >> 26;
	h0 &= 0x3ffffff;
	h1 += c;

	// g = h + 5 - 2^130; keep g when it does not borrow, i.e. when h >= p,
	// chosen with masks rather than a branch.
	std::uint32_t g0 = h0 + 5;
	c = g0 >> 26;
	g0 &= 0x3ffffff;
	std::uint32_t g1 = h1 + c;
	c = g1 >> 26;
	g1 &= 0x3ffffff;
	std::uint32_t g2 = h2 + c;
	c = g2 >> 26;
	g2 &= 0x3ffffff;
	std::uint32_t g3 = h3 + c;
	c = g3 >> 26;
	g3 &= 0x3ffffff;
	std::uint32_t g4 = h4 + c - (1u << 26);

	std::uint32_t mask = (g4 >> 31) - 1; // all ones when g4 did not borrow
	g0 &= mask;
	g1 &= mask;
	g2 &= mask;
	g3 &= mask;
	g4 &= mask;
	mask = ~mask;
	h0 = (h0 & mask) | g0;
	h1 = (h1 & mask) | g1;
	h2 = (h2 & mask) | g2;
	h3 = (h3 & mask) | g3;
	h4 = (h4 & mask) | g4;

	// h mod 2^128, as four 32-bit words, plus s.
	h0 = (h0 | (h1 << 26)) & 0xffffffff;
	h1 = ((h1 >> 6) | (h2 << 20)) & 0xffffffff;
	h2 = ((h2 >> 12) | (h3 << 14)) & 0xffffffff;
	h3 = ((h3 >> 18) | (h4 << 8)) & 0xffffffff;

	std::uint64_t f = std::uint64_t(h0) + s_[0];
	h0 = static_cast<std::uint32_t>(f);
	f = std::uint64_t(h1) + s_[1] + (f >> 32);
	h1 = static_cast<std::uint32_t>(f);
	f = std::uint64_t(h2) + s_[2] + (f >> 32);
	h2 = static_cast<std::uint32_t>(f);
	f = std::uint64_t(h3) + s_[3] + (f >> 32);
	h3 = static_cast<std::uint32_t>(f);

	Tag tag;
	detail::store_le32(tag.data() + 0, h0);
	detail::store_le32(tag.data() + 4, h1);
	detail::store_le32(tag.data() + 8, h2);
	detail::store_le32(tag.data() + 12, h3);

	wipe_words(r_);
	wipe_words(s_);
	wipe_words(h_);
	return tag;
}

Tag poly1305(KeySpan key, ByteSpan data) {
	Poly1305 mac(key);
	mac.update(data);
	return mac.finish();
}

} // namespace vx::proto::secure
