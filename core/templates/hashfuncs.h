#pragma once

// The hash functions of the engine and the default hashers and comparators of
// its hash tables. Hash values are unsigned 32-bit; their exact values are part
// of the engine's behaviour (tables, names and variants rely on them), so the
// functions here are fixed algorithms, not tunable choices.

#include "core/templates/pair.h"
#include "core/typedefs.h"

#include <cstring>
#include <type_traits>

class String;
struct Vector2i;
struct Vector3i;
struct Vector3;
struct Color;

inline constexpr uint32_t HASH_MURMUR3_SEED = 0x7F07C65;

// djb2 of a zero-terminated 8-bit string (bytes read unsigned).
static _FORCE_INLINE_ uint32_t hash_djb2(const char *p_cstr) {
	const unsigned char *chr = reinterpret_cast<const unsigned char *>(p_cstr);
	uint32_t hash = 5381;
	uint32_t c;
	while ((c = *chr++)) {
		hash = ((hash << 5) + hash) + c; // hash * 33 + c
	}
	return hash;
}

static _FORCE_INLINE_ uint32_t hash_djb2_buffer(const uint8_t *p_buff, int p_len, uint32_t p_prev = 5381) {
	uint32_t hash = p_prev;
	for (int i = 0; i < p_len; i++) {
		hash = ((hash << 5) + hash) + p_buff[i];
	}
	return hash;
}

// djb2 of p_len 32-bit code points. Eight code points are folded at a time,
// h * 33^8 + c0 * 33^7 + ... + c7, the same value modulo 2^32 as eight single
// steps, so the steps no longer wait on each other.
static _FORCE_INLINE_ uint32_t hash_djb2_char32(const char32_t *p_str, int p_len, uint32_t p_prev = 5381) {
	constexpr uint32_t P1 = 33;
	constexpr uint32_t P2 = P1 * 33;
	constexpr uint32_t P3 = P2 * 33;
	constexpr uint32_t P4 = P3 * 33;
	constexpr uint32_t P5 = P4 * 33;
	constexpr uint32_t P6 = P5 * 33;
	constexpr uint32_t P7 = P6 * 33;
	constexpr uint32_t P8 = P7 * 33;
	uint32_t hash = p_prev;
	int i = 0;
	for (; i + 8 <= p_len; i += 8) {
		const char32_t *c = p_str + i;
		hash = hash * P8 + (uint32_t(c[0]) * P7 + uint32_t(c[1]) * P6) + (uint32_t(c[2]) * P5 + uint32_t(c[3]) * P4) +
				(uint32_t(c[4]) * P3 + uint32_t(c[5]) * P2) + (uint32_t(c[6]) * P1 + uint32_t(c[7]));
	}
	for (; i < p_len; i++) {
		hash = hash * 33 + uint32_t(p_str[i]);
	}
	return hash;
}

static _FORCE_INLINE_ uint32_t hash_djb2_one_32(uint32_t p_in, uint32_t p_prev = 5381) {
	return ((p_prev << 5) + p_prev) + p_in;
}

static _FORCE_INLINE_ uint64_t hash_djb2_one_64(uint64_t p_in, uint64_t p_prev = 5381) {
	return ((p_prev << 5) + p_prev) + p_in;
}

// A 64-bit to 32-bit integer mix (Thomas Wang's).
static _FORCE_INLINE_ uint32_t hash_one_uint64(const uint64_t p_int) {
	uint64_t v = p_int;
	v = (~v) + (v << 18); // v = (v << 18) - v - 1;
	v = v ^ (v >> 31);
	v = v * 21; // v = (v + (v << 2)) + (v << 4);
	v = v ^ (v >> 11);
	v = v + (v << 6);
	v = v ^ (v >> 22);
	return uint32_t(v);
}

static _FORCE_INLINE_ uint32_t hash_rotl32(uint32_t p_x, int8_t p_r) {
	return (p_x << p_r) | (p_x >> (32 - p_r));
}

// The MurmurHash3 32-bit finaliser.
static _FORCE_INLINE_ uint32_t hash_fmix32(uint32_t p_h32) {
	p_h32 ^= p_h32 >> 16;
	p_h32 *= 0x85ebca6b;
	p_h32 ^= p_h32 >> 13;
	p_h32 *= 0xc2b2ae35;
	p_h32 ^= p_h32 >> 16;
	return p_h32;
}

// One MurmurHash3 block step (no finaliser).
static _FORCE_INLINE_ uint32_t hash_murmur3_one_32(uint32_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_in *= 0xcc9e2d51;
	p_in = hash_rotl32(p_in, 15);
	p_in *= 0x1b873593;

	p_seed ^= p_in;
	p_seed = hash_rotl32(p_seed, 13);
	p_seed = p_seed * 5 + 0xe6546b64;

	return p_seed;
}

// Two block steps: the low 32 bits, then the high 32 bits.
static _FORCE_INLINE_ uint32_t hash_murmur3_one_64(uint64_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_seed = hash_murmur3_one_32(uint32_t(p_in & 0xFFFFFFFF), p_seed);
	return hash_murmur3_one_32(uint32_t(p_in >> 32), p_seed);
}

// 0.0 and -0.0 hash alike, and so does every NaN.
static _FORCE_INLINE_ uint32_t hash_murmur3_one_float(float p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	uint32_t bits;
	if (p_in == 0.0f) {
		bits = 0;
	} else if (p_in != p_in) {
		bits = 0x7fc00000;
	} else {
		memcpy(&bits, &p_in, sizeof(bits));
	}
	return hash_murmur3_one_32(bits, p_seed);
}

static _FORCE_INLINE_ uint32_t hash_murmur3_one_double(double p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	uint64_t bits;
	if (p_in == 0.0) {
		bits = 0;
	} else if (p_in != p_in) {
		bits = 0x7ff8000000000000ULL;
	} else {
		memcpy(&bits, &p_in, sizeof(bits));
	}
	return hash_murmur3_one_64(bits, p_seed);
}

#ifdef REAL_T_IS_DOUBLE
static _FORCE_INLINE_ uint32_t hash_murmur3_one_real(double p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	return hash_murmur3_one_double(p_in, p_seed);
}
#else
static _FORCE_INLINE_ uint32_t hash_murmur3_one_real(float p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	return hash_murmur3_one_float(p_in, p_seed);
}
#endif

// MurmurHash3 (x86, 32-bit) of a byte buffer.
static _FORCE_INLINE_ uint32_t hash_murmur3_buffer(const void *p_key, int p_length, uint32_t p_seed = HASH_MURMUR3_SEED) {
	const uint8_t *data = static_cast<const uint8_t *>(p_key);
	const int nblocks = p_length / 4;

	uint32_t h1 = p_seed;
	const uint32_t c1 = 0xcc9e2d51;
	const uint32_t c2 = 0x1b873593;

	for (int i = 0; i < nblocks; ++i) {
		// Little-endian block, read bytewise: the buffer need not be aligned.
		const uint8_t *b = data + i * 4;
		uint32_t k1 = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);

		k1 *= c1;
		k1 = hash_rotl32(k1, 15);
		k1 *= c2;

		h1 ^= k1;
		h1 = hash_rotl32(h1, 13);
		h1 = h1 * 5 + 0xe6546b64;
	}

	const uint8_t *tail = data + nblocks * 4;
	uint32_t k1 = 0;
	switch (p_length & 3) {
		case 3:
			k1 ^= uint32_t(tail[2]) << 16;
			[[fallthrough]];
		case 2:
			k1 ^= uint32_t(tail[1]) << 8;
			[[fallthrough]];
		case 1:
			k1 ^= tail[0];
			k1 *= c1;
			k1 = hash_rotl32(k1, 15);
			k1 *= c2;
			h1 ^= k1;
	}

	h1 ^= uint32_t(p_length);
	return hash_fmix32(h1);
}

// The prime capacities of HashMap and HashSet and their 64-bit inverses, which
// turn every modulo into two multiplications.
inline constexpr uint32_t HASH_TABLE_SIZE_MAX = 29;
inline constexpr uint32_t HASH_TABLE_MIN_CAPACITY_INDEX = 2;

inline constexpr uint32_t HASH_TABLE_PRIMES[HASH_TABLE_SIZE_MAX] = {
	5,
	13,
	23,
	47,
	97,
	193,
	389,
	769,
	1543,
	3079,
	6151,
	12289,
	24593,
	49157,
	98317,
	196613,
	393241,
	786433,
	1572869,
	3145739,
	6291469,
	12582917,
	25165843,
	50331653,
	100663319,
	201326611,
	402653189,
	805306457,
	1610612741,
};

// floor((2^64 - 1) / prime) + 1 for each prime.
inline constexpr uint64_t HASH_TABLE_PRIME_INVERSES[HASH_TABLE_SIZE_MAX] = {
	3689348814741910324ULL,
	1418980313362273202ULL,
	802032351030850071ULL,
	392483916461905354ULL,
	190172619316593316ULL,
	95578984837873325ULL,
	47420935922132524ULL,
	23987963684927896ULL,
	11955116055547344ULL,
	5991147799191151ULL,
	2998982941588287ULL,
	1501077717772769ULL,
	750081082979285ULL,
	375261795343686ULL,
	187625172388393ULL,
	93822606204624ULL,
	46909513691883ULL,
	23456218233098ULL,
	11728086747027ULL,
	5864041509391ULL,
	2932024948977ULL,
	1466014921160ULL,
	733007198436ULL,
	366503839517ULL,
	183251896093ULL,
	91625960335ULL,
	45812983922ULL,
	22906489714ULL,
	11453246088ULL,
};

// p_n mod p_d for 32-bit p_n, with p_c the inverse of p_d above.
static _FORCE_INLINE_ uint32_t fastmod(const uint32_t p_n, const uint64_t p_c, const uint32_t p_d) {
	const uint64_t lowbits = p_c * p_n;
	return uint32_t((static_cast<unsigned __int128>(lowbits) * p_d) >> 64);
}

namespace hashfuncs_detail {

template <typename T>
concept HasHashMember = requires(const T &t) {
	{ t.hash() } -> std::convertible_to<uint32_t>;
};

template <typename T>
concept HasGetId = requires(const T &t) {
	{ t.get_id() } -> std::convertible_to<uint64_t>;
};

template <typename T>
concept HasHashCompare = requires(const T &a, const T &b) {
	{ a.hash_compare(b) } -> std::convertible_to<bool>;
};

template <typename T>
concept HasIsSame = requires(const T &a, const T &b) {
	{ a.is_same(b) } -> std::convertible_to<bool>;
};

template <typename>
inline constexpr bool no_default_hash = false;

} // namespace hashfuncs_detail

// The default hash of a key by its type: 32-bit and smaller integers, characters
// and enumerations through hash_fmix32; 64-bit integers, pointers and handles
// through hash_one_uint64; floats and doubles through one MurmurHash3 step; types
// with a hash() member (String, StringName, NodePath, Variant, Callable, 8-bit
// strings) by it; the integer and float vectors and colours component-wise.
struct HashMapHasherDefault {
	static uint32_t hash(const Vector2i &p_vec);
	static uint32_t hash(const Vector3i &p_vec);
	static uint32_t hash(const Vector3 &p_vec);
	static uint32_t hash(const Color &p_color);

	template <typename F, typename S>
	static _FORCE_INLINE_ uint32_t hash(const Pair<F, S> &p_pair) {
		const uint64_t h1 = hash(p_pair.first);
		const uint64_t h2 = hash(p_pair.second);
		return hash_one_uint64((h1 << 32) | h2);
	}

	template <typename T>
	static _FORCE_INLINE_ uint32_t hash(const T &p_key) {
		if constexpr (std::is_pointer_v<T>) {
			return hash_one_uint64(uint64_t(reinterpret_cast<uintptr_t>(p_key)));
		} else if constexpr (std::is_enum_v<T>) {
			return hash_fmix32(uint32_t(p_key));
		} else if constexpr (std::is_same_v<T, float>) {
			return hash_murmur3_one_float(p_key);
		} else if constexpr (std::is_same_v<T, double>) {
			return hash_murmur3_one_double(p_key);
		} else if constexpr (std::is_integral_v<T>) {
			if constexpr (sizeof(T) > sizeof(uint32_t)) {
				return hash_one_uint64(uint64_t(p_key));
			} else {
				return hash_fmix32(uint32_t(p_key));
			}
		} else if constexpr (std::is_same_v<T, String>) {
			// String::hash, inline: string keys are hashed on every lookup.
			return hash_djb2_char32(p_key.ptr(), p_key.length());
		} else if constexpr (hashfuncs_detail::HasHashMember<T>) {
			return p_key.hash();
		} else if constexpr (hashfuncs_detail::HasGetId<T>) {
			return hash_one_uint64(uint64_t(p_key.get_id()));
		} else if constexpr (std::is_convertible_v<T, uint64_t>) {
			return hash_one_uint64(uint64_t(p_key));
		} else {
			static_assert(hashfuncs_detail::no_default_hash<T>, "No default hash for this key type: give the table a hasher.");
			return 0;
		}
	}
};

// Key-code maps hash their unsigned 32-bit keys with the finaliser alone.
struct HashMapHasherKeys {
	static _FORCE_INLINE_ uint32_t hash(uint32_t p_key) { return hash_fmix32(p_key); }
};

// Equality of keys: variants by hash_compare, floats and the float-based types
// as equal or both NaN, everything else by its equality operator.
template <typename T>
struct HashMapComparatorDefault {
	static _FORCE_INLINE_ bool compare(const T &p_lhs, const T &p_rhs) {
		if constexpr (std::is_floating_point_v<T>) {
			return (p_lhs == p_rhs) || (p_lhs != p_lhs && p_rhs != p_rhs);
		} else if constexpr (std::is_same_v<T, String>) {
			// Text equality, inline; copies of one String share their buffer.
			const char32_t *lhs = p_lhs.ptr();
			const char32_t *rhs = p_rhs.ptr();
			if (lhs == rhs) {
				return true;
			}
			const int len = p_lhs.length();
			return len == p_rhs.length() && (len == 0 || memcmp(lhs, rhs, size_t(len) * sizeof(char32_t)) == 0);
		} else if constexpr (hashfuncs_detail::HasHashCompare<T>) {
			return p_lhs.hash_compare(p_rhs);
		} else if constexpr (hashfuncs_detail::HasIsSame<T>) {
			return p_lhs.is_same(p_rhs);
		} else {
			return p_lhs == p_rhs;
		}
	}
};

// True when equal hashes mean equal keys: the default hash of 32-bit and smaller
// integers and enumerations is a bijection (hash_fmix32), so a table may take a
// slot whose stored hash matches without comparing keys. The stored hash 1 is the
// exception: the key hashing to 0 is stored under 1 too.
template <typename Hasher, typename Comparator, typename K>
inline constexpr bool hash_identifies_key = std::is_same_v<Comparator, HashMapComparatorDefault<K>> &&
	(((std::is_integral_v<K> || std::is_enum_v<K>)&&sizeof(K) <= sizeof(uint32_t) && std::is_same_v<Hasher, HashMapHasherDefault>) ||
		(std::is_same_v<K, uint32_t> && std::is_same_v<Hasher, HashMapHasherKeys>));
