#pragma once

// Writers of the client's picture, map and sound files for the tests, built
// from the file layouts the readers expect (fixture_writer.h has the archives).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx::assets::test {

// ---------------------------------------------------------------------------
// Run-length images

struct RunLayout {
	std::uint8_t skip = 0; // halved by the reader
	std::vector<std::uint16_t> pixels; // colours, or palette indexes (low byte)
};

struct RunImageLayout {
	std::int8_t offset_x = 0;
	std::int8_t offset_y = 0;
	std::uint8_t width = 0;
	std::vector<std::vector<RunLayout>> rows;
};

// bytes_per_pixel 2 writes colours, 1 palette indexes.
std::vector<std::uint8_t> build_run_image(const RunImageLayout &layout, unsigned bytes_per_pixel);

// A width × rows image of full rows, pixel (x, y) = colour_at(x, y).
RunImageLayout solid_run_image(std::uint8_t width, std::uint8_t rows, std::uint16_t seed);

// ---------------------------------------------------------------------------
// Sprite files (".spr")

struct SpritePartLayout {
	std::int8_t x = 0;
	std::int8_t y = 0;
	std::uint8_t z = 0;
	std::uint16_t image = 0;
};

struct SpriteFrameLayout {
	std::array<std::int16_t, 4> rect{};
	std::array<std::int16_t, 2> extra{};
	std::vector<SpritePartLayout> parts;
};

struct SpriteFileLayout {
	bool tag = true; // "SPR_0"
	std::optional<std::vector<std::uint16_t>> palette; // written with a count byte (256 as 0)
	std::vector<SpriteFrameLayout> frames;
	// Encoded images, laid one after another in the data block.
	std::vector<std::vector<std::uint8_t>> images;
};

struct SpriteFileImage {
	std::vector<std::uint8_t> bytes;
	// Where each image starts in `bytes`.
	std::vector<std::uint32_t> image_starts;
};

SpriteFileImage build_sprite_file(const SpriteFileLayout &layout);

// ---------------------------------------------------------------------------
// Tile groups (".til")

struct TileLayout {
	std::uint8_t flags = 0;
	std::vector<std::uint8_t> data; // after the flags byte
	bool empty = false; // no bytes at all (equal neighbouring offsets)
};

std::vector<std::uint8_t> build_tile_group(const std::vector<TileLayout> &tiles, std::uint32_t first_offset = 0);

// 576 bytes of diamond tile colours, colour i = seed + i.
std::vector<std::uint8_t> diamond_tile_bytes(std::uint16_t seed);

// ---------------------------------------------------------------------------
// Map blocks (".s32" / ".seg")

struct PlacementLayout {
	std::uint8_t x = 0;
	std::uint8_t y = 0;
	std::uint8_t layer = 0;
	std::uint32_t value = 0;
};

struct GroupLayout {
	std::int16_t key = 0;
	std::vector<PlacementLayout> placements;
};

struct MarkerLayout {
	std::uint8_t x = 0;
	std::uint8_t y = 0;
	std::uint16_t group = 0;
	std::uint8_t kind = 0;
};

struct LabelLayout {
	std::string name;
	std::uint8_t x = 0;
	std::uint8_t y = 0;
	std::int16_t a = 0;
	std::int16_t b = 0;
	std::int16_t c = 0;
};

struct PointLayout {
	std::int16_t a = 0;
	std::int16_t b = 0;
	std::uint16_t c = 0;
};

struct MapBlockLayout {
	std::vector<std::uint32_t> tiles; // 8192 values, or empty for tile i = i * 7
	std::vector<PlacementLayout> ground_objects;
	std::vector<std::uint16_t> attributes; // 8192 values, or empty for attribute i = i % 251
	std::vector<GroupLayout> groups;
	std::vector<MarkerLayout> markers;
	std::vector<std::uint32_t> ids;
	std::optional<std::vector<LabelLayout>> labels; // absent: the file ends after the ids
	std::optional<std::vector<PointLayout>> points; // needs labels
};

// format 0 writes the ".s32" widths, 1 the ".seg" widths (values cut to them).
std::vector<std::uint8_t> build_map_block(const MapBlockLayout &layout, std::uint8_t format);

// ---------------------------------------------------------------------------
// Light tables ("Source.lmp")

struct LightShapeLayout {
	std::int32_t width = 0;
	std::int32_t height = 0;
	std::vector<std::uint8_t> data; // width × height bytes
};

// Tables laid out after the 192-byte header in order.
std::vector<std::uint8_t> build_light_tables(const std::array<LightShapeLayout, 16> &shapes);

// ---------------------------------------------------------------------------
// Pictures and sounds

std::vector<std::uint8_t> build_img(std::uint16_t width, std::uint16_t height, std::uint16_t keyed, std::uint16_t key,
	const std::vector<std::uint16_t> &colours);

// A canonical 44-byte-header WAV with the given samples.
std::vector<std::uint8_t> build_wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
	std::uint16_t bits, const std::vector<std::uint8_t> &samples);

} // namespace vx::assets::test
