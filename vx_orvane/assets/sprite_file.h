#pragma once

#include "vx_orvane/assets/result.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::assets {

// One image placed by a frame: signed offsets, a depth passed through to the
// drawing code, and the index of the image in the file.
struct SpritePart {
	std::int8_t x = 0;
	std::int8_t y = 0;
	std::uint8_t z = 0;
	std::uint16_t image = 0;
};

struct SpriteFileFrame {
	// Handed out unchanged as the four members of the world's screen rectangle.
	std::array<std::int16_t, 4> rect{};
	// Kept with the frame; nothing interprets them.
	std::array<std::int16_t, 2> extra{};
	std::vector<SpritePart> parts;
};

// Where one run-length image lies inside SpriteFile::bytes.
struct SpriteImageRef {
	std::uint32_t offset = 0;
	std::uint32_t size = 0;
};

// A parsed ".spr" file: its frames, its optional 16-bit palette, and the place
// of every run-length image inside its own copy of the file's bytes. Images
// are turned into pixels by decode_set_image (pixel_decoders.h): with a palette
// their pixels are 1-byte palette indexes, without one 2-byte colours.
struct SpriteFile {
	std::vector<std::uint8_t> bytes;
	std::vector<std::uint16_t> palette;
	std::vector<SpriteFileFrame> frames;
	std::vector<SpriteImageRef> images;
};

// Checks the layout of one whole sprite file and records where every image
// lies; truncated or malformed on a bad layout, and nothing else is kept then.
Result<SpriteFile> parse_sprite_file(std::span<const std::uint8_t> data);

} // namespace vx::assets
