#include "vx_orvane/proto/secure/chacha20.h"

#include "vx_orvane/proto/secure/constant_time.h"

#include <cstring>

namespace vx::proto::secure {

namespace {

inline std::uint32_t rotl(std::uint32_t x, int n) {
	return (x << n) | (x >> (32 - n));
}

#define VX_CHACHA_QUARTER(a, b, c, d) \
	a += b;                           \
	d = rotl(d ^ a, 16);              \
	c += d;                           \
	b = rotl(b ^ c, 12);              \
	a += b;                           \
	d = rotl(d ^ a, 8);               \
	c += d;                           \
	b = rotl(b ^ c, 7)

void initial_state(std::uint32_t state[16], KeySpan key, std::uint32_t counter, NonceSpan nonce) {
	state[0] = 0x61707865; // "expand 32-byte k"
	state[1] = 0x3320646e;
	state[2] = 0x79622d32;
	state[3] = 0x6b206574;
	for (int i = 0; i < 8; i++) {
		state[4 + i] = detail::load_le32(key.data() + 4 * i);
	}
	state[12] = counter;
	for (int i = 0; i < 3; i++) {
		state[13 + i] = detail::load_le32(nonce.data() + 4 * i);
	}
}

// The 20-round permutation plus the feed-forward, as sixteen words.
void block_words(const std::uint32_t in[16], std::uint32_t out[16]) {
	std::uint32_t x0 = in[0], x1 = in[1], x2 = in[2], x3 = in[3];
	std::uint32_t x4 = in[4], x5 = in[5], x6 = in[6], x7 = in[7];
	std::uint32_t x8 = in[8], x9 = in[9], x10 = in[10], x11 = in[11];
	std::uint32_t x12 = in[12], x13 = in[13], x14 = in[14], x15 = in[15];
	for (int round = 0; round < 10; round++) {
		VX_CHACHA_QUARTER(x0, x4, x8, x12);
		VX_CHACHA_QUARTER(x1, x5, x9, x13);
		VX_CHACHA_QUARTER(x2, x6, x10, x14);
		VX_CHACHA_QUARTER(x3, x7, x11, x15);
		VX_CHACHA_QUARTER(x0, x5, x10, x15);
		VX_CHACHA_QUARTER(x1, x6, x11, x12);
		VX_CHACHA_QUARTER(x2, x7, x8, x13);
		VX_CHACHA_QUARTER(x3, x4, x9, x14);
	}
	out[0] = x0 + in[0];
	out[1] = x1 + in[1];
	out[2] = x2 + in[2];
	out[3] = x3 + in[3];
	out[4] = x4 + in[4];
	out[5] = x5 + in[5];
	out[6] = x6 + in[6];
	out[7] = x7 + in[7];
	out[8] = x8 + in[8];
	out[9] = x9 + in[9];
	out[10] = x10 + in[10];
	out[11] = x11 + in[11];
	out[12] = x12 + in[12];
	out[13] = x13 + in[13];
	out[14] = x14 + in[14];
	out[15] = x15 + in[15];
}

#undef VX_CHACHA_QUARTER

// Four consecutive blocks at once: each word of the four states sits in one
// 4-lane vector (the compilers' portable vector extension, SSE2 or NEON
// underneath). XORs 256 bytes at `p` in place; `x` and `start` are the
// caller's scratch, wiped once when the whole message is done.
typedef std::uint32_t Lanes __attribute__((vector_size(16)));

inline Lanes rotl_lanes(Lanes x, int n) {
	return (x << n) | (x >> (32 - n));
}

inline void quarter_lanes(Lanes &a, Lanes &b, Lanes &c, Lanes &d) {
	a += b;
	d = rotl_lanes(d ^ a, 16);
	c += d;
	b = rotl_lanes(b ^ c, 12);
	a += b;
	d = rotl_lanes(d ^ a, 8);
	c += d;
	b = rotl_lanes(b ^ c, 7);
}

void xor_four_blocks(const std::uint32_t in[16], std::uint8_t *p, Lanes (&x)[16], Lanes (&start)[16]) {
	for (int i = 0; i < 16; i++) {
		start[i] = Lanes{ in[i], in[i], in[i], in[i] };
	}
	start[12] += Lanes{ 0, 1, 2, 3 };
	for (int i = 0; i < 16; i++) {
		x[i] = start[i];
	}
	for (int round = 0; round < 10; round++) {
		quarter_lanes(x[0], x[4], x[8], x[12]);
		quarter_lanes(x[1], x[5], x[9], x[13]);
		quarter_lanes(x[2], x[6], x[10], x[14]);
		quarter_lanes(x[3], x[7], x[11], x[15]);
		quarter_lanes(x[0], x[5], x[10], x[15]);
		quarter_lanes(x[1], x[6], x[11], x[12]);
		quarter_lanes(x[2], x[7], x[8], x[13]);
		quarter_lanes(x[3], x[4], x[9], x[14]);
	}
	for (int i = 0; i < 16; i++) {
		x[i] += start[i];
	}
	for (int l = 0; l < 4; l++) {
		for (int i = 0; i < 16; i++) {
			std::uint8_t *w = p + 64 * l + 4 * i;
			detail::store_le32(w, detail::load_le32(w) ^ x[i][l]);
		}
	}
}

} // namespace

ChaChaBlock chacha20_block(KeySpan key, std::uint32_t counter, NonceSpan nonce) {
	std::uint32_t state[16];
	std::uint32_t words[16];
	initial_state(state, key, counter, nonce);
	block_words(state, words);
	ChaChaBlock block;
	for (int i = 0; i < 16; i++) {
		detail::store_le32(block.data() + 4 * i, words[i]);
	}
	secure_wipe(MutableByteSpan(reinterpret_cast<std::uint8_t *>(state), sizeof(state)));
	secure_wipe(MutableByteSpan(reinterpret_cast<std::uint8_t *>(words), sizeof(words)));
	return block;
}

void chacha20_xor(KeySpan key, std::uint32_t counter, NonceSpan nonce, MutableByteSpan data) {
	std::uint32_t state[16];
	std::uint32_t words[16];
	initial_state(state, key, counter, nonce);
	std::uint8_t *p = data.data();
	std::size_t left = data.size();
	if (left >= 256) {
		Lanes x[16];
		Lanes start[16];
		for (; left >= 256; p += 256, left -= 256) {
			xor_four_blocks(state, p, x, start);
			state[12] += 4;
		}
		secure_wipe(MutableByteSpan(reinterpret_cast<std::uint8_t *>(x), sizeof(x)));
		secure_wipe(MutableByteSpan(reinterpret_cast<std::uint8_t *>(start), sizeof(start)));
	}
	while (left > 0) {
		block_words(state, words);
		state[12]++;
		if (left >= 64) {
			for (int i = 0; i < 16; i++) {
				detail::store_le32(p + 4 * i, detail::load_le32(p + 4 * i) ^ words[i]);
			}
			p += 64;
			left -= 64;
		} else {
			std::uint8_t stream[64];
			for (int i = 0; i < 16; i++) {
				detail::store_le32(stream + 4 * i, words[i]);
			}
			for (std::size_t i = 0; i < left; i++) {
				p[i] ^= stream[i];
			}
			secure_wipe(stream);
			left = 0;
		}
	}
	secure_wipe(MutableByteSpan(reinterpret_cast<std::uint8_t *>(state), sizeof(state)));
	secure_wipe(MutableByteSpan(reinterpret_cast<std::uint8_t *>(words), sizeof(words)));
}

} // namespace vx::proto::secure
