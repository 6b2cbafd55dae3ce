#include "core/io/fastlz.h"

#include "core/os/memory.h"

#include <bit>
#include <cstring>

namespace {

constexpr int LITERAL_RUN_MAX = 32;
constexpr int MATCH_MIN = 3;
// Lengths of 9 and up take the long form (length field 7).
constexpr int LONG_MATCH_MIN = 9;
constexpr int LEVEL1_MATCH_MAX = LONG_MATCH_MIN + 255;
constexpr int64_t LEVEL1_DISTANCE_MAX = 8192;
// Level 2 keeps offset 8191 (high bits 31, low byte 255) as the far-match escape,
// so near matches stop one short of level 1's reach.
constexpr int64_t LEVEL2_NEAR_DISTANCE_MAX = 8191;
constexpr int64_t LEVEL2_FAR_BASE = 8192;
constexpr int64_t LEVEL2_DISTANCE_MAX = LEVEL2_FAR_BASE + 65535;
// A far match costs four bytes before any length bytes; shorter ones do not pay.
constexpr int LEVEL2_FAR_MATCH_MIN = 5;
constexpr int HASH_BITS_MAX = 14;
constexpr int HASH_BITS_MIN = 8;

inline uint32_t load3(const uint8_t *p) {
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

inline uint32_t hash3(uint32_t p_v, int p_bits) {
	return (p_v * 2654435761u) >> (32 - p_bits);
}

// How many bytes at `a` and `b` agree, up to `p_max`. `a` precedes `b`, and both
// ranges lie inside the input.
inline int64_t common_length(const uint8_t *a, const uint8_t *b, int64_t p_max) {
	int64_t len = 0;
	if constexpr (std::endian::native == std::endian::little) {
		while (len + 8 <= p_max) {
			uint64_t x, y;
			memcpy(&x, a + len, 8);
			memcpy(&y, b + len, 8);
			const uint64_t diff = x ^ y;
			if (diff != 0) {
				return len + std::countr_zero(diff) / 8;
			}
			len += 8;
		}
	}
	while (len < p_max && a[len] == b[len]) {
		len++;
	}
	return len;
}

class BlockWriter {
	uint8_t *op;
	const int level;

	void put_long_length_level2(int64_t p_rest) {
		while (p_rest >= 255) {
			*op++ = 255;
			p_rest -= 255;
		}
		*op++ = uint8_t(p_rest);
	}

	// One level-1 instruction; 3 <= p_len <= 264, 1 <= p_distance <= 8192.
	void put_match_level1(int p_len, int64_t p_distance) {
		const uint32_t o = uint32_t(p_distance - 1);
		if (p_len < LONG_MATCH_MIN) {
			*op++ = uint8_t(((p_len - 2) << 5) | (o >> 8));
		} else {
			*op++ = uint8_t((7 << 5) | (o >> 8));
			*op++ = uint8_t(p_len - LONG_MATCH_MIN);
		}
		*op++ = uint8_t(o & 255);
	}

public:
	BlockWriter(uint8_t *p_out, int p_level) :
			op(p_out), level(p_level) {}

	uint8_t *position() const { return op; }

	void put_literals(const uint8_t *p_src, int64_t p_count) {
		while (p_count > 0) {
			const int run = p_count > LITERAL_RUN_MAX ? LITERAL_RUN_MAX : int(p_count);
			*op++ = uint8_t(run - 1);
			memcpy(op, p_src, size_t(run));
			op += run;
			p_src += run;
			p_count -= run;
		}
	}

	void put_match(int64_t p_len, int64_t p_distance) {
		if (level == 1) {
			// Level 1 caps a match at 264; longer ones repeat at the same distance,
			// split so that no piece falls under the minimum.
			while (p_len > 0) {
				int64_t piece = p_len;
				if (piece > LEVEL1_MATCH_MAX) {
					piece = p_len - LEVEL1_MATCH_MAX < MATCH_MIN ? p_len - MATCH_MIN : LEVEL1_MATCH_MAX;
				}
				put_match_level1(int(piece), p_distance);
				p_len -= piece;
			}
			return;
		}
		const int field = p_len < LONG_MATCH_MIN ? int(p_len - 2) : 7;
		if (p_distance <= LEVEL2_NEAR_DISTANCE_MAX) {
			const uint32_t o = uint32_t(p_distance - 1);
			*op++ = uint8_t((field << 5) | (o >> 8));
			if (field == 7) {
				put_long_length_level2(p_len - LONG_MATCH_MIN);
			}
			*op++ = uint8_t(o & 255);
		} else {
			const uint32_t far = uint32_t(p_distance - LEVEL2_FAR_BASE);
			*op++ = uint8_t((field << 5) | 31);
			if (field == 7) {
				put_long_length_level2(p_len - LONG_MATCH_MIN);
			}
			*op++ = 255;
			*op++ = uint8_t(far >> 8);
			*op++ = uint8_t(far & 255);
		}
	}
};

int compress_block(int p_level, const uint8_t *p_in, int64_t p_length, uint8_t *p_out) {
	BlockWriter writer(p_out, p_level);
	const int64_t distance_max = p_level == 1 ? LEVEL1_DISTANCE_MAX : LEVEL2_DISTANCE_MAX;

	// A smaller table for small inputs keeps short blocks cheap to start.
	int bits = int(std::bit_width(uint64_t(p_length)));
	bits = bits < HASH_BITS_MIN ? HASH_BITS_MIN : (bits > HASH_BITS_MAX ? HASH_BITS_MAX : bits);
	const size_t table_bytes = sizeof(int32_t) << bits;
	int32_t *table = p_length >= MATCH_MIN ? static_cast<int32_t *>(Memory::alloc_static(table_bytes)) : nullptr;

	int64_t anchor = 0;
	if (table != nullptr) {
		// Position 0 in every slot: a stale candidate is only ever a hint, checked
		// byte by byte before use.
		memset(table, 0, table_bytes);
		int64_t ip = 1;
		while (ip + MATCH_MIN <= p_length) {
			const uint32_t v = load3(p_in + ip);
			const uint32_t h = hash3(v, bits);
			const int64_t candidate = table[h];
			table[h] = int32_t(ip);
			const int64_t distance = ip - candidate;
			if (distance < 1 || distance > distance_max || load3(p_in + candidate) != v) {
				// Incompressible stretches are crossed in growing steps.
				ip += 1 + ((ip - anchor) >> 6);
				continue;
			}
			const int64_t len = MATCH_MIN + common_length(p_in + candidate + MATCH_MIN, p_in + ip + MATCH_MIN, p_length - ip - MATCH_MIN);
			if (distance > LEVEL2_NEAR_DISTANCE_MAX && p_level == 2 && len < LEVEL2_FAR_MATCH_MIN) {
				ip++;
				continue;
			}
			writer.put_literals(p_in + anchor, ip - anchor);
			writer.put_match(len, distance);
			ip += len;
			anchor = ip;
			// The last positions of a match start the likeliest next ones.
			for (int64_t back = ip - 2; back < ip; back++) {
				if (back + MATCH_MIN <= p_length) {
					table[hash3(load3(p_in + back), bits)] = int32_t(back);
				}
			}
		}
		Memory::free_static(table);
	}
	writer.put_literals(p_in + anchor, p_length - anchor);

	const int64_t size = writer.position() - p_out;
	if (p_level == 2 && size > 0) {
		p_out[0] |= uint8_t(1 << 5);
	}
	return int(size);
}

} // namespace

int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *p_output) {
	if ((p_level != 1 && p_level != 2) || p_length <= 0) {
		return 0;
	}
	return compress_block(p_level, static_cast<const uint8_t *>(p_input), p_length, static_cast<uint8_t *>(p_output));
}

int fastlz_compress(const void *p_input, int p_length, void *p_output) {
	return fastlz_compress_level(p_length < 65536 ? 1 : 2, p_input, p_length, p_output);
}

int fastlz_decompress(const void *p_input, int p_length, void *p_output, int p_maxout) {
	if (p_input == nullptr || p_output == nullptr || p_length <= 0 || p_maxout < 0) {
		return 0;
	}
	const uint8_t *ip = static_cast<const uint8_t *>(p_input);
	const uint8_t *const ip_end = ip + p_length;
	uint8_t *const out = static_cast<uint8_t *>(p_output);
	uint8_t *op = out;
	uint8_t *const op_end = out + p_maxout;

	const int level = (ip[0] >> 5) + 1;
	if (level != 1 && level != 2) {
		return 0;
	}
	// The level bits sit on top of the first instruction, always a literal run.
	uint32_t ctrl = *ip++ & 31;
	for (;;) {
		if (ctrl < 32) {
			const int64_t run = int64_t(ctrl) + 1;
			if (run > ip_end - ip || run > op_end - op) {
				return 0;
			}
			memcpy(op, ip, size_t(run));
			ip += run;
			op += run;
		} else {
			int64_t len = int64_t(ctrl >> 5) + 2;
			int64_t distance = int64_t(ctrl & 31) << 8;
			if (len == LONG_MATCH_MIN) {
				if (level == 1) {
					if (ip >= ip_end) {
						return 0;
					}
					len += *ip++;
				} else {
					uint8_t code;
					do {
						if (ip >= ip_end) {
							return 0;
						}
						code = *ip++;
						len += code;
					} while (code == 255);
				}
			}
			if (ip >= ip_end) {
				return 0;
			}
			const uint8_t low = *ip++;
			distance += int64_t(low) + 1;
			if (level == 2 && low == 255 && (ctrl & 31) == 31) {
				if (ip_end - ip < 2) {
					return 0;
				}
				distance = LEVEL2_FAR_BASE + ((int64_t(ip[0]) << 8) | ip[1]);
				ip += 2;
			}
			if (distance > op - out || len > op_end - op) {
				return 0;
			}
			const uint8_t *ref = op - distance;
			if (distance >= len) {
				memcpy(op, ref, size_t(len));
				op += len;
			} else if (distance == 1) {
				memset(op, *ref, size_t(len));
				op += len;
			} else {
				// Overlapping: a byte may be one this match just wrote. Steps no
				// longer than the distance never read what they write.
				if (distance >= 8) {
					for (; len >= 8; len -= 8) {
						memcpy(op, ref, 8);
						op += 8;
						ref += 8;
					}
				}
				for (int64_t i = 0; i < len; i++) {
					*op++ = *ref++;
				}
			}
		}
		if (ip >= ip_end) {
			break;
		}
		ctrl = *ip++;
	}
	return int(op - out);
}
