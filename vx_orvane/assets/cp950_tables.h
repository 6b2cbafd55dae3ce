#pragma once

#include <cstddef>
#include <cstdint>

// The constant tables behind decode_cp950 and encode_cp950 (cp950_tables.cpp,
// written by gen_cp950_tables.py).
namespace vx::assets::cp950 {

// Lead bytes 0x81-0xFE; trail bytes 0x40-0x7E then 0xA1-0xFE.
constexpr std::size_t kLeadCount = 126;
constexpr std::size_t kTrailCount = 157;
constexpr std::size_t kReverseCount = 19712;

// Character of each double-byte code, lead-major; 0 = unmapped.
extern const std::uint16_t kForward[kLeadCount * kTrailCount];

struct ReversePair {
	std::uint16_t unit;
	std::uint16_t code;
};
// One code per character, sorted by character. Codes below 0x100 are the
// single bytes 0x80 and 0xFF.
extern const ReversePair kReverse[kReverseCount];

} // namespace vx::assets::cp950
