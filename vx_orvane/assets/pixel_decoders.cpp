#include "vx_orvane/assets/pixel_decoders.h"

#include "vx_orvane/assets/byte_cursor.h"
#include "vx_orvane/assets/sprite_file.h"

#include <algorithm>
#include <cstring>

namespace vx::assets {

namespace {

constexpr int diamond_row_width(int row) {
	return row < 12 ? 2 * (row + 1) : 2 * (23 - row);
}

// A colour word as the four RGBA bytes in memory order, stored in one go.
inline std::uint32_t packed_rgba(std::uint16_t colour) {
	const std::uint32_t r = expand_channel5(colour >> 10u);
	const std::uint32_t g = expand_channel5(colour >> 5u);
	const std::uint32_t b = expand_channel5(colour);
	const std::uint8_t bytes[4] = { static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255 };
	std::uint32_t packed;
	std::memcpy(&packed, bytes, 4);
	return packed;
}

// Every 15-bit colour as packed RGBA (bit 15 carries no colour): one load per
// pixel instead of three channel expansions. Built once, 128 KB.
const std::uint32_t *colour_lookup() {
	static const std::vector<std::uint32_t> table = [] {
		std::vector<std::uint32_t> t(32768);
		for (std::uint32_t c = 0; c < t.size(); c++) {
			t[c] = packed_rgba(static_cast<std::uint16_t>(c));
		}
		return t;
	}();
	return table.data();
}

} // namespace

Result<DecodedImage> decode_diamond_tile(std::span<const std::uint8_t> data, bool align_left) {
	if (data.size() < kDiamondBytes) {
		return Error::truncated;
	}
	if (data.size() > kDiamondBytes) {
		return Error::malformed;
	}
	DecodedImage image;
	image.width = kDiamondWidth;
	image.height = kDiamondHeight;
	image.rgba.assign(static_cast<std::size_t>(kDiamondWidth) * kDiamondHeight * 4, 0);
	const std::uint8_t *src = data.data();
	for (int row = 0; row < kDiamondHeight; row++) {
		const int w = diamond_row_width(row);
		const int first = align_left ? 0 : kDiamondWidth - w;
		std::uint8_t *dst = image.rgba.data() + (static_cast<std::size_t>(row) * kDiamondWidth + first) * 4;
		for (int i = 0; i < w; i++) {
			write_colour(dst, load_u16(src));
			dst += 4;
			src += 2;
		}
	}
	return image;
}

Result<DecodedImage> decode_run_image(std::span<const std::uint8_t> data, std::span<const std::uint16_t> palette) {
	if (data.size() <= 3) {
		return Error::truncated;
	}
	const std::size_t n = data.size();
	const std::size_t pixel_bytes = palette.empty() ? 2 : 1;
	const int width = data[2];
	const int rows = data[3];

	// Validation pass: every length is known to fit before a pixel is written.
	std::size_t p = 4;
	int widest = 0;
	for (int y = 0; y < rows; y++) {
		if (p >= n) {
			return Error::truncated;
		}
		const unsigned runs = data[p++];
		int row_width = 0;
		for (unsigned r = 0; r < runs; r++) {
			if (n - p < 2) {
				return Error::truncated;
			}
			const unsigned skip = data[p];
			const unsigned count = data[p + 1];
			p += 2;
			const std::size_t run_bytes = count * pixel_bytes;
			if (n - p < run_bytes) {
				return Error::truncated;
			}
			p += run_bytes;
			row_width += static_cast<int>(skip / 2 + count);
		}
		widest = std::max(widest, row_width);
	}
	if (widest > width) {
		return Error::malformed;
	}

	DecodedImage image;
	image.offset_x = static_cast<std::int8_t>(data[0]);
	image.offset_y = static_cast<std::int8_t>(data[1]);
	image.width = width;
	image.height = rows;
	if (width == 0 || rows == 0) {
		return image;
	}
	image.rgba.assign(static_cast<std::size_t>(width) * rows * 4, 0);
	// A palette has at most 256 entries worth converting once; an index byte
	// can reach no further.
	std::uint32_t colour_table[256];
	const std::span<const std::uint32_t> colours(colour_table, std::min<std::size_t>(palette.size(), 256));
	for (std::size_t i = 0; i < colours.size(); i++) {
		colour_table[i] = packed_rgba(palette[i]);
	}
	const std::uint32_t *lookup = palette.empty() ? colour_lookup() : nullptr;
	p = 4;
	for (int y = 0; y < rows; y++) {
		const unsigned runs = data[p++];
		std::uint8_t *row = image.rgba.data() + static_cast<std::size_t>(y) * width * 4;
		int x = 0;
		for (unsigned r = 0; r < runs; r++) {
			x += data[p] / 2;
			const unsigned count = data[p + 1];
			p += 2;
			std::uint8_t *dst = row + static_cast<std::size_t>(x) * 4;
			if (palette.empty()) {
				for (unsigned i = 0; i < count; i++) {
					const std::uint32_t px = lookup[load_u16(data.data() + p) & 0x7FFF];
					std::memcpy(dst, &px, 4);
					dst += 4;
					p += 2;
				}
			} else {
				for (unsigned i = 0; i < count; i++) {
					const unsigned index = data[p++];
					if (index >= colours.size()) {
						return Error::malformed;
					}
					std::memcpy(dst, &colours[index], 4);
					dst += 4;
				}
			}
			x += static_cast<int>(count);
		}
	}
	return image;
}

Result<DecodedImage> decode_tile(std::uint8_t kind, std::span<const std::uint8_t> data, bool align_left) {
	if (kind & 2) {
		return decode_run_image(data, {});
	}
	return decode_diamond_tile(data, align_left);
}

std::uint64_t run_image_size(std::span<const std::uint8_t> data, std::uint64_t start, unsigned bytes_per_pixel) {
	const std::uint64_t end = data.size();
	if (start > end || end - start < 4) {
		return 0;
	}
	const unsigned rows = data[start + 3];
	std::uint64_t p = start + 4;
	for (unsigned y = 0; y < rows; y++) {
		if (p >= end) {
			return 0;
		}
		const unsigned runs = data[p];
		p += 1;
		for (unsigned r = 0; r < runs; r++) {
			if (end - p < 2) {
				return 0;
			}
			p += 2 + static_cast<std::uint64_t>(bytes_per_pixel) * data[p + 1];
			if (p > end) {
				return 0;
			}
		}
	}
	return p - start;
}

Result<DecodedImage> decode_set_image(const SpriteFile &set, std::size_t index) {
	if (index >= set.images.size()) {
		return Error::not_found;
	}
	const SpriteImageRef &ref = set.images[index];
	if (ref.offset > set.bytes.size() || set.bytes.size() - ref.offset < ref.size) {
		return Error::truncated;
	}
	return decode_run_image(std::span<const std::uint8_t>(set.bytes).subspan(ref.offset, ref.size), set.palette);
}

} // namespace vx::assets
