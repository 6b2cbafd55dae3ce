#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// What a new character may look like. The server applies the same rules, so
// the client refuses a creation that would only come back rejected; the
// scripts' creation draft uses the same table for its stat points.
namespace vx::proto {

// A character list has at most this many slots.
inline constexpr std::size_t kMaxCharacterSlots = 3;
// Names are 1 to 12 bytes of wire text.
inline constexpr std::size_t kMaxCharacterNameBytes = 12;
inline constexpr std::uint8_t kCharacterClassCount = 4;
inline constexpr std::size_t kCharacterStatCount = 6;
// The six stats together may not exceed this.
inline constexpr unsigned kMaxCharacterStatTotal = 75;

using CharacterStats = std::array<std::uint8_t, kCharacterStatCount>;

// Per class, the lowest and highest value of each stat, in the order the
// create packet carries the stats.
struct ClassStatLimits {
	CharacterStats minimum;
	CharacterStats maximum;
};

inline constexpr std::array<ClassStatLimits, kCharacterClassCount> kClassStatLimits = { {
	{ { 13, 10, 10, 11, 13, 10 }, { 20, 18, 18, 18, 18, 18 } },
	{ { 16, 12, 14, 9, 12, 8 }, { 20, 16, 18, 13, 16, 12 } },
	{ { 11, 12, 12, 12, 9, 12 }, { 18, 18, 18, 18, 16, 18 } },
	{ { 8, 7, 12, 12, 8, 12 }, { 20, 18, 18, 18, 18, 18 } },
} };

// True when the class exists, every stat lies within its class's limits and
// the stats add up to at most kMaxCharacterStatTotal.
constexpr bool character_stats_valid(std::uint8_t char_class, const CharacterStats &stats) {
	if (char_class >= kCharacterClassCount) {
		return false;
	}
	const ClassStatLimits &limits = kClassStatLimits[char_class];
	unsigned total = 0;
	for (std::size_t i = 0; i < kCharacterStatCount; i++) {
		if (stats[i] < limits.minimum[i] || stats[i] > limits.maximum[i]) {
			return false;
		}
		total += stats[i];
	}
	return total <= kMaxCharacterStatTotal;
}

} // namespace vx::proto
