#include "vx_orvane/assets/archive_cipher.h"

#include <mutex>

#ifndef VX_ASSETS_CIPHER_KEY_HEX
#error "VX_ASSETS_CIPHER_KEY_HEX must come from the build configuration"
#endif

namespace vx::assets {

namespace {

// The tables of the DES standard. Entries are 1-based bit positions counted
// from the most significant bit of the input.

constexpr std::uint8_t initial_permutation[64] = {
	58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
	62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
	57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3,
	61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7
};

constexpr std::uint8_t final_permutation[64] = {
	40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
	38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
	36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
	34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9, 49, 17, 57, 25
};

constexpr std::uint8_t expansion[48] = {
	32, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9,
	8, 9, 10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
	16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25,
	24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1
};

constexpr std::uint8_t permutation_p[32] = {
	16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
	2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25
};

constexpr std::uint8_t permuted_choice_1[56] = {
	57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18,
	10, 2, 59, 51, 43, 35, 27, 19, 11, 3, 60, 52, 44, 36,
	63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22,
	14, 6, 61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4
};

constexpr std::uint8_t permuted_choice_2[48] = {
	14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10,
	23, 19, 12, 4, 26, 8, 16, 7, 27, 20, 13, 2,
	41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
	44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32
};

constexpr std::uint8_t rotations[16] = { 1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1 };

constexpr std::uint8_t s_boxes[8][64] = {
	{ 14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7,
		0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
		4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0,
		15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13 },
	{ 15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10,
		3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
		0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15,
		13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9 },
	{ 10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8,
		13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
		13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7,
		1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12 },
	{ 7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15,
		13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
		10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4,
		3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14 },
	{ 2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9,
		14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
		4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14,
		11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3 },
	{ 12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11,
		10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
		9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6,
		4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13 },
	{ 4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1,
		13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
		1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2,
		6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12 },
	{ 13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7,
		1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
		7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8,
		2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11 },
};

// Picks table.size() bits out of an in_bits-wide value (held in the low bits
// of `in`) and packs them, first table entry most significant.
template <std::size_t N>
constexpr std::uint64_t permute(std::uint64_t in, unsigned in_bits, const std::uint8_t (&table)[N]) {
	std::uint64_t out = 0;
	for (std::size_t i = 0; i < N; i++) {
		out = (out << 1) | ((in >> (in_bits - table[i])) & 1u);
	}
	return out;
}

// One round function value per S-box and 6-bit input, with permutation P
// already applied, so a round is eight look-ups.
struct SpTable {
	std::uint32_t values[8][64];
};

constexpr SpTable make_sp_table() {
	SpTable table{};
	for (unsigned box = 0; box < 8; box++) {
		for (unsigned six = 0; six < 64; six++) {
			const unsigned row = ((six >> 4) & 2u) | (six & 1u);
			const unsigned column = (six >> 1) & 15u;
			const std::uint64_t nibble = s_boxes[box][row * 16 + column];
			const std::uint64_t placed = nibble << (28 - 4 * box);
			table.values[box][six] = static_cast<std::uint32_t>(permute(placed, 32, permutation_p));
		}
	}
	return table;
}

constexpr SpTable sp_table = make_sp_table();

using RoundKeys = std::array<std::uint64_t, 16>;

RoundKeys derive_round_keys(const CipherKey &key) {
	std::uint64_t k = 0;
	for (std::uint8_t b : key) {
		k = (k << 8) | b;
	}
	const std::uint64_t cd = permute(k, 64, permuted_choice_1);
	std::uint32_t c = static_cast<std::uint32_t>(cd >> 28) & 0x0FFFFFFFu;
	std::uint32_t d = static_cast<std::uint32_t>(cd) & 0x0FFFFFFFu;
	RoundKeys keys{};
	for (unsigned round = 0; round < 16; round++) {
		const unsigned r = rotations[round];
		c = ((c << r) | (c >> (28 - r))) & 0x0FFFFFFFu;
		d = ((d << r) | (d >> (28 - r))) & 0x0FFFFFFFu;
		const std::uint64_t joined = (static_cast<std::uint64_t>(c) << 28) | d;
		keys[round] = permute(joined, 56, permuted_choice_2);
	}
	return keys;
}

std::uint32_t feistel(std::uint32_t right, std::uint64_t round_key) {
	const std::uint64_t mixed = permute(right, 32, expansion) ^ round_key;
	std::uint32_t out = 0;
	for (unsigned box = 0; box < 8; box++) {
		const unsigned six = static_cast<unsigned>(mixed >> (42 - 6 * box)) & 63u;
		out |= sp_table.values[box][six];
	}
	return out;
}

std::uint64_t process_block(std::uint64_t block, const RoundKeys &keys, bool decipher) {
	const std::uint64_t permuted = permute(block, 64, initial_permutation);
	std::uint32_t left = static_cast<std::uint32_t>(permuted >> 32);
	std::uint32_t right = static_cast<std::uint32_t>(permuted);
	for (unsigned round = 0; round < 16; round++) {
		const std::uint64_t k = keys[decipher ? 15 - round : round];
		const std::uint32_t next = left ^ feistel(right, k);
		left = right;
		right = next;
	}
	const std::uint64_t swapped = (static_cast<std::uint64_t>(right) << 32) | left;
	return permute(swapped, 64, final_permutation);
}

CipherKey key_from_hex(std::uint64_t packed) {
	CipherKey key{};
	for (int i = 7; i >= 0; i--) {
		key[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(packed);
		packed >>= 8;
	}
	return key;
}

struct KeySetting {
	std::mutex mutex;
	CipherKey key = key_from_hex(VX_ASSETS_CIPHER_KEY_HEX);
};

KeySetting &key_setting() {
	static KeySetting instance;
	return instance;
}

} // namespace

CipherKey default_cipher_key() {
	return key_from_hex(VX_ASSETS_CIPHER_KEY_HEX);
}

void set_cipher_key(const CipherKey &key) {
	KeySetting &s = key_setting();
	std::lock_guard lock(s.mutex);
	s.key = key;
}

void decipher_in_place(std::span<std::uint8_t> bytes) {
	CipherKey key;
	{
		KeySetting &s = key_setting();
		std::lock_guard lock(s.mutex);
		key = s.key;
	}
	des_ecb_in_place(bytes, key, true);
}

void des_ecb_in_place(std::span<std::uint8_t> bytes, const CipherKey &key, bool decipher) {
	if (bytes.size() < 8) {
		return;
	}
	const RoundKeys keys = derive_round_keys(key);
	const std::size_t whole = bytes.size() / 8 * 8;
	for (std::size_t at = 0; at < whole; at += 8) {
		std::uint64_t block = 0;
		for (std::size_t i = 0; i < 8; i++) {
			block = (block << 8) | bytes[at + i];
		}
		block = process_block(block, keys, decipher);
		for (std::size_t i = 8; i-- > 0;) {
			bytes[at + i] = static_cast<std::uint8_t>(block);
			block >>= 8;
		}
	}
}

} // namespace vx::assets
