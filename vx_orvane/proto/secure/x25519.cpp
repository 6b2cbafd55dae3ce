#include "vx_orvane/proto/secure/x25519.h"

#include "vx_orvane/proto/secure/constant_time.h"

#include <cstring>

namespace vx::proto::secure {

namespace {

// Field elements mod 2^255 - 19 in five 51-bit limbs. After every operation
// each limb is a little above 2^51 at most, so products fit in 128 bits.
__extension__ typedef unsigned __int128 u128;
using Fe = std::uint64_t[5];

constexpr std::uint64_t kMask51 = (std::uint64_t(1) << 51) - 1;

void fe_copy(Fe h, const Fe f) {
	std::memcpy(h, f, sizeof(Fe));
}

void fe_set(Fe h, std::uint64_t v) {
	h[0] = v;
	h[1] = h[2] = h[3] = h[4] = 0;
}

void fe_carry(Fe h) {
	std::uint64_t c;
	c = h[0] >> 51;
	h[0] &= kMask51;
	h[1] += c;
	c = h[1] >> 51;
	h[1] &= kMask51;
	h[2] += c;
	c = h[2] >> 51;
	h[2] &= kMask51;
	h[3] += c;
	c = h[3] >> 51;
	h[3] &= kMask51;
	h[4] += c;
	c = h[4] >> 51;
	h[4] &= kMask51;
	h[0] += c * 19;
}

void fe_add(Fe h, const Fe f, const Fe g) {
	for (int i = 0; i < 5; i++) {
		h[i] = f[i] + g[i];
	}
	fe_carry(h);
}

// f - g + 4p keeps every limb positive for inputs up to about 2^53.
void fe_sub(Fe h, const Fe f, const Fe g) {
	h[0] = f[0] + 0x1fffffffffffb4 - g[0];
	h[1] = f[1] + 0x1ffffffffffffc - g[1];
	h[2] = f[2] + 0x1ffffffffffffc - g[2];
	h[3] = f[3] + 0x1ffffffffffffc - g[3];
	h[4] = f[4] + 0x1ffffffffffffc - g[4];
	fe_carry(h);
}

void fe_reduce_wide(Fe h, u128 t0, u128 t1, u128 t2, u128 t3, u128 t4) {
	t1 += t0 >> 51;
	std::uint64_t r0 = static_cast<std::uint64_t>(t0) & kMask51;
	t2 += t1 >> 51;
	std::uint64_t r1 = static_cast<std::uint64_t>(t1) & kMask51;
	t3 += t2 >> 51;
	std::uint64_t r2 = static_cast<std::uint64_t>(t2) & kMask51;
	t4 += t3 >> 51;
	std::uint64_t r3 = static_cast<std::uint64_t>(t3) & kMask51;
	std::uint64_t c = static_cast<std::uint64_t>(t4 >> 51);
	std::uint64_t r4 = static_cast<std::uint64_t>(t4) & kMask51;
	r0 += c * 19;
	c = r0 >> 51;
	r0 &= kMask51;
	r1 += c;
	h[0] = r0;
	h[1] = r1;
	h[2] = r2;
	h[3] = r3;
	h[4] = r4;
}

void fe_mul(Fe h, const Fe f, const Fe g) {
	const std::uint64_t f0 = f[0], f1 = f[1], f2 = f[2], f3 = f[3], f4 = f[4];
	const std::uint64_t g0 = g[0], g1 = g[1], g2 = g[2], g3 = g[3], g4 = g[4];
	const std::uint64_t g1_19 = g1 * 19, g2_19 = g2 * 19, g3_19 = g3 * 19, g4_19 = g4 * 19;
	const u128 t0 = u128(f0) * g0 + u128(f1) * g4_19 + u128(f2) * g3_19 + u128(f3) * g2_19 + u128(f4) * g1_19;
	const u128 t1 = u128(f0) * g1 + u128(f1) * g0 + u128(f2) * g4_19 + u128(f3) * g3_19 + u128(f4) * g2_19;
	const u128 t2 = u128(f0) * g2 + u128(f1) * g1 + u128(f2) * g0 + u128(f3) * g4_19 + u128(f4) * g3_19;
	const u128 t3 = u128(f0) * g3 + u128(f1) * g2 + u128(f2) * g1 + u128(f3) * g0 + u128(f4) * g4_19;
	const u128 t4 = u128(f0) * g4 + u128(f1) * g3 + u128(f2) * g2 + u128(f3) * g1 + u128(f4) * g0;
	fe_reduce_wide(h, t0, t1, t2, t3, t4);
}

void fe_sq(Fe h, const Fe f) {
	fe_mul(h, f, f);
}

void fe_sq_times(Fe h, const Fe f, int times) {
	fe_sq(h, f);
	for (int i = 1; i < times; i++) {
		fe_sq(h, h);
	}
}

void fe_mul_small(Fe h, const Fe f, std::uint64_t k) {
	fe_reduce_wide(h, u128(f[0]) * k, u128(f[1]) * k, u128(f[2]) * k, u128(f[3]) * k, u128(f[4]) * k);
}

// z^(p-2) by Fermat's little theorem; 0 maps to 0.
void fe_invert(Fe out, const Fe z) {
	Fe z2, z9, z11, z2_5_0, z2_10_0, z2_20_0, z2_50_0, z2_100_0, t;
	fe_sq(z2, z);
	fe_sq_times(t, z2, 2);
	fe_mul(z9, t, z);
	fe_mul(z11, z9, z2);
	fe_sq(t, z11);
	fe_mul(z2_5_0, t, z9);
	fe_sq_times(t, z2_5_0, 5);
	fe_mul(z2_10_0, t, z2_5_0);
	fe_sq_times(t, z2_10_0, 10);
	fe_mul(z2_20_0, t, z2_10_0);
	fe_sq_times(t, z2_20_0, 20);
	fe_mul(t, t, z2_20_0);
	fe_sq_times(t, t, 10);
	fe_mul(z2_50_0, t, z2_10_0);
	fe_sq_times(t, z2_50_0, 50);
	fe_mul(z2_100_0, t, z2_50_0);
	fe_sq_times(t, z2_100_0, 100);
	fe_mul(t, t, z2_100_0);
	fe_sq_times(t, t, 50);
	fe_mul(t, t, z2_50_0);
	fe_sq_times(t, t, 5);
	fe_mul(out, t, z11);
}

void fe_cswap(Fe f, Fe g, std::uint64_t bit) {
	const std::uint64_t mask = 0 - bit;
	for (int i = 0; i < 5; i++) {
		const std::uint64_t x = (f[i] ^ g[i]) & mask;
		f[i] ^= x;
		g[i] ^= x;
	}
}

void fe_from_bytes(Fe h, const std::uint8_t *s) {
	const std::uint64_t w0 = detail::load_le64(s);
	const std::uint64_t w1 = detail::load_le64(s + 8);
	const std::uint64_t w2 = detail::load_le64(s + 16);
	const std::uint64_t w3 = detail::load_le64(s + 24);
	h[0] = w0 & kMask51;
	h[1] = ((w0 >> 51) | (w1 << 13)) & kMask51;
	h[2] = ((w1 >> 38) | (w2 << 26)) & kMask51;
	h[3] = ((w2 >> 25) | (w3 << 39)) & kMask51;
	h[4] = (w3 >> 12) & kMask51; // drops bit 255
}

void fe_to_bytes(std::uint8_t *s, const Fe f) {
	Fe h;
	fe_copy(h, f);
	fe_carry(h);
	fe_carry(h);
	// Now h < 2^255 + 19 * small; subtract p once when h >= p, chosen by
	// whether h + 19 reaches 2^255.
	Fe t;
	t[0] = h[0] + 19;
	t[1] = h[1] + (t[0] >> 51);
	t[0] &= kMask51;
	t[2] = h[2] + (t[1] >> 51);
	t[1] &= kMask51;
	t[3] = h[3] + (t[2] >> 51);
	t[2] &= kMask51;
	t[4] = h[4] + (t[3] >> 51);
	t[3] &= kMask51;
	const std::uint64_t over = t[4] >> 51;
	t[4] &= kMask51;
	const std::uint64_t mask = 0 - over;
	for (int i = 0; i < 5; i++) {
		h[i] = (t[i] & mask) | (h[i] & ~mask);
	}
	detail::store_le64(s, h[0] | (h[1] << 51));
	detail::store_le64(s + 8, (h[1] >> 13) | (h[2] << 38));
	detail::store_le64(s + 16, (h[2] >> 26) | (h[3] << 25));
	detail::store_le64(s + 24, (h[3] >> 39) | (h[4] << 12));
}

template <std::size_t N>
void wipe_fe(std::uint64_t (&f)[N]) {
	secure_wipe(MutableByteSpan(reinterpret_cast<std::uint8_t *>(f), sizeof(f)));
}

} // namespace

Bytes32 x25519(KeySpan scalar, KeySpan u) {
	std::uint8_t k[32];
	std::memcpy(k, scalar.data(), 32);
	k[0] &= 248;
	k[31] &= 127;
	k[31] |= 64;

	Fe x1, x2, z2, x3, z3;
	Fe a, aa, b, bb, e, c, d, da, cb, t;
	fe_from_bytes(x1, u.data());
	fe_set(x2, 1);
	fe_set(z2, 0);
	fe_copy(x3, x1);
	fe_set(z3, 1);

	std::uint64_t swap = 0;
	for (int bit = 254; bit >= 0; bit--) {
		const std::uint64_t k_t = (k[bit >> 3] >> (bit & 7)) & 1;
		swap ^= k_t;
		fe_cswap(x2, x3, swap);
		fe_cswap(z2, z3, swap);
		swap = k_t;

		fe_add(a, x2, z2);
		fe_sq(aa, a);
		fe_sub(b, x2, z2);
		fe_sq(bb, b);
		fe_sub(e, aa, bb);
		fe_add(c, x3, z3);
		fe_sub(d, x3, z3);
		fe_mul(da, d, a);
		fe_mul(cb, c, b);
		fe_add(t, da, cb);
		fe_sq(x3, t);
		fe_sub(t, da, cb);
		fe_sq(t, t);
		fe_mul(z3, x1, t);
		fe_mul(x2, aa, bb);
		fe_mul_small(t, e, 121665);
		fe_add(t, aa, t);
		fe_mul(z2, e, t);
	}
	fe_cswap(x2, x3, swap);
	fe_cswap(z2, z3, swap);

	fe_invert(t, z2);
	fe_mul(x2, x2, t);
	Bytes32 out;
	fe_to_bytes(out.data(), x2);

	secure_wipe(k);
	wipe_fe(x2);
	wipe_fe(z2);
	wipe_fe(x3);
	wipe_fe(z3);
	wipe_fe(a);
	wipe_fe(aa);
	wipe_fe(b);
	wipe_fe(bb);
	wipe_fe(e);
	wipe_fe(c);
	wipe_fe(d);
	wipe_fe(da);
	wipe_fe(cb);
	wipe_fe(t);
	return out;
}

Bytes32 x25519_base(KeySpan scalar) {
	static constexpr Bytes32 kBasePoint = { 9 };
	return x25519(scalar, kBasePoint);
}

} // namespace vx::proto::secure
