#pragma once

#include "vx_orvane/assets/result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace vx::assets {

// One light shape: width × height intensity bytes, row-major. An empty table
// has width, height and data all zero.
struct LightTable {
	std::int32_t width = 0;
	std::int32_t height = 0;
	std::span<const std::uint8_t> data;
};

// "Source.lmp": sixteen light shapes, one per light size. The tables point
// into `bytes`; moving the record keeps them valid, so it is move-only (a copy
// would point into the original).
struct LightTables {
	std::vector<std::uint8_t> bytes;
	std::array<LightTable, 16> tables{};

	LightTables() = default;
	LightTables(LightTables &&) = default;
	LightTables &operator=(LightTables &&) = default;
	LightTables(const LightTables &) = delete;
	LightTables &operator=(const LightTables &) = delete;
};

// The light buffer of a view with no size set: 320 × 204 bytes.
constexpr std::int32_t kLightBufferWidth = 320;
constexpr std::int32_t kLightBufferHeight = 204;

// Reads "Source.lmp" from the plain "Sprite" archive of `directory`.
Result<LightTables> load_light_tables(const std::filesystem::path &directory);
Result<LightTables> parse_light_tables(std::span<const std::uint8_t> bytes);

// Blends a light shape into a W × H intensity buffer with its top-left corner
// at (x, y), clipped to the buffer. Each covered byte b under a shape byte g
// becomes min(255, b + g - b·g/256), so light only ever adds up.
void add_light(std::span<std::uint8_t> buffer, std::int32_t buffer_width, std::int32_t buffer_height,
	const LightTable &table, std::int32_t x, std::int32_t y);
void add_light_320(std::span<std::uint8_t> buffer, const LightTable &table, std::int32_t x, std::int32_t y);

// Maps a 5-bit channel to its lit value at one of sixteen ambient levels
// (clamped to 0..15): level 0 is the identity, level 15 full brightness.
std::span<const std::uint8_t, 32> ambient_curve(std::int32_t level);

} // namespace vx::assets
