#pragma once

#include "vx_orvane/assets/result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::assets {

struct SpriteFile;

// A decoded picture: 8-bit RGBA, row-major, pixels never written left at 0
// (transparent black). The offsets are the anchor of a run-length image, which
// the drawing code applies; diamond tiles have none.
struct DecodedImage {
	std::int8_t offset_x = 0;
	std::int8_t offset_y = 0;
	std::int32_t width = 0;
	std::int32_t height = 0;
	std::vector<std::uint8_t> rgba;
};

// A 5-bit channel widened to 8 bits so that 31 becomes 255.
constexpr std::uint8_t expand_channel5(unsigned v) {
	return static_cast<std::uint8_t>(((v & 31u) << 3) | ((v & 31u) >> 2));
}

// Writes the R, G, B bytes of a 5:5:5 colour word (bit 15 carries no colour)
// and an opaque alpha.
inline void write_colour(std::uint8_t *dst, std::uint16_t colour) {
	dst[0] = expand_channel5(colour >> 10);
	dst[1] = expand_channel5(colour >> 5);
	dst[2] = expand_channel5(colour);
	dst[3] = 255;
}

// Size of a diamond floor tile half: 23 rows of 2, 4, ... 24, 22, ... 2 colours.
constexpr int kDiamondWidth = 24;
constexpr int kDiamondHeight = 23;
constexpr std::size_t kDiamondBytes = 576;

// Decodes one diamond tile of exactly 576 bytes; its rows hug the left edge
// when `align_left`, the right edge otherwise.
Result<DecodedImage> decode_diamond_tile(std::span<const std::uint8_t> data, bool align_left);

// Decodes a run-length image. With an empty palette every pixel is a 2-byte
// colour; otherwise a 1-byte index into `palette`.
Result<DecodedImage> decode_run_image(std::span<const std::uint8_t> data, std::span<const std::uint16_t> palette);

// A tile of a tile group: kind bit 2 set means a run-length image without
// palette, otherwise a diamond tile.
Result<DecodedImage> decode_tile(std::uint8_t kind, std::span<const std::uint8_t> data, bool align_left);

// Bytes taken by the run-length image at `start` (header and rows), or 0 when
// it runs past the end of `data`. The width is not looked at.
std::uint64_t run_image_size(std::span<const std::uint8_t> data, std::uint64_t start, unsigned bytes_per_pixel);

// Decodes image `index` of a sprite file with the file's palette; not_found
// past the end of its image table.
Result<DecodedImage> decode_set_image(const SpriteFile &set, std::size_t index);

} // namespace vx::assets
