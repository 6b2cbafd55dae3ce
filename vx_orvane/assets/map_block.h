#pragma once

#include "vx_orvane/assets/result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::assets {

// One object placed in a cell. The cell window splits `value` into value >> 8
// and value & 0xFF. Coordinates are as stored, not range-checked.
struct ObjectPlacement {
	std::uint8_t x = 0;
	std::uint8_t y = 0;
	std::uint8_t layer = 0;
	std::uint32_t value = 0;
};

struct ObjectGroup {
	std::int16_t key = 0;
	std::vector<ObjectPlacement> placements;
};

struct GroupMarker {
	std::uint8_t x = 0;
	std::uint8_t y = 0;
	std::uint16_t group = 0; // index into MapBlock::groups
	std::uint8_t kind = 0;
};

struct BlockLabel {
	std::string name; // bytes as stored, no code-page conversion
	std::uint8_t x = 0;
	std::uint8_t y = 0;
	std::int16_t a = 0;
	std::int16_t b = 0;
	std::int16_t c = 0;
};

struct BlockPoint {
	std::int16_t a = 0;
	std::int16_t b = 0;
	std::uint16_t c = 0;
};

constexpr int kBlockColumns = 128;
constexpr int kBlockRows = 64;
constexpr std::size_t kBlockCells = static_cast<std::size_t>(kBlockColumns) * kBlockRows;

// What a block was read from.
enum : std::uint8_t {
	kBlockFormatS32 = 0,
	kBlockFormatSeg = 1,
	kBlockFormatEmpty = 2,
};

// One map block of 128 columns by 64 rows of cells as read from its file. The
// two grids are held inline (row-major, index y * 128 + x) and filled in one
// pass; the record is moved to its owner.
struct MapBlock {
	std::uint8_t format = kBlockFormatEmpty;
	std::array<std::uint32_t, kBlockCells> tiles{};
	std::array<std::uint16_t, kBlockCells> attributes{};
	std::vector<ObjectPlacement> ground_objects;
	std::vector<ObjectGroup> groups;
	std::vector<GroupMarker> markers;
	std::vector<std::uint32_t> ids;
	std::vector<BlockLabel> labels;
	std::vector<BlockPoint> points;
};

// "%04x%04x" of the block coordinates followed by `extension` (".s32" or ".seg").
std::string block_file_name(std::uint32_t bx, std::uint32_t by, std::string_view extension);

// Reads block (bx, by) of `map` from its map folder: the ".s32" file, else the
// ".seg" file, else the empty block. A missing file is not an error (with a
// stream cache installed it is reported for fetching); a file that was read
// whole but is malformed is.
Result<MapBlock> load_map_block(const std::filesystem::path &client_root, std::uint32_t map, std::uint32_t bx,
	std::uint32_t by);

// Parses the ".s32" (format 0) or ".seg" (format 1) variant; format 2 is
// unsupported. truncated for short data or counts larger than the data,
// malformed for bytes left over after the last list.
Result<MapBlock> parse_map_block(std::span<const std::uint8_t> bytes, std::uint8_t format);

// The block of a place with no file: format 2, tiles 0, every attribute 1.
MapBlock make_empty_block();

} // namespace vx::assets
