#pragma once

#include "vx_orvane/assets/result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::assets {

class Pak;

// One tile of a group. `offset` is where its pixel data (the bytes after the
// flags byte) starts in TileGroup::bytes. An empty tile is all zero.
struct TileEntry {
	std::uint8_t flags = 0;
	std::uint32_t offset = 0;
	std::uint32_t length = 0;
};

// A ".til" file of the "Tile" paks: variable-length tiles, each a flags byte
// followed by pixel data that decode_tile (pixel_decoders.h) turns into pixels.
struct TileGroup {
	std::vector<std::uint8_t> bytes;
	std::vector<TileEntry> tiles;

	// The pixel data of tile `index`; empty when out of range or the tile has none.
	std::span<const std::uint8_t> tile_data(std::size_t index) const;
};

Result<TileGroup> parse_tile_group(std::span<const std::uint8_t> data);

// Reads "<group>.til" from the extra client's pak when it holds a usable copy
// (at least one tile), otherwise from the main pak. Never fails: an unreadable
// or bad group is an empty group. `pending`, when given, is set to true when a
// streamed pak has requested the file and the caller should try again later.
TileGroup load_tile_group(Pak &main, Pak *extra, std::uint32_t group, bool *pending);

} // namespace vx::assets
