#include "vx_orvane/assets/pixel_decoders.h"
#include "vx_orvane/assets/sprite_file.h"

#include "tests/vx_orvane/assets/fixture_writer.h"
#include "tests/vx_orvane/assets/fixture_writer_media.h"

#include <gtest/gtest.h>

#include <array>

namespace vx::assets {
namespace {

using test::build_run_image;
using test::RunImageLayout;

std::array<std::uint8_t, 4> pixel(const DecodedImage &image, int x, int y) {
	const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
	return { image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3] };
}

std::array<std::uint8_t, 4> rgba_of(std::uint16_t colour) {
	std::array<std::uint8_t, 4> out{};
	write_colour(out.data(), colour);
	return out;
}

TEST(PixelDecoders, ColourWordsWidenEachChannel) {
	struct Case {
		std::uint16_t colour;
		std::array<std::uint8_t, 4> rgba;
	};
	const Case cases[] = {
		{ 0x7FFF, { 255, 255, 255, 255 } },
		{ 0x001F, { 0, 0, 255, 255 } },
		{ 0x8000, { 0, 0, 0, 255 } },
		{ 0x7C00, { 255, 0, 0, 255 } },
		{ 0x0421, { 8, 8, 8, 255 } },
		{ 0x03E0, { 0, 255, 0, 255 } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(rgba_of(c.colour), c.rgba) << std::hex << c.colour;
	}
}

TEST(PixelDecoders, DiamondTileNeedsExactly576Bytes) {
	std::vector<std::uint8_t> data = test::diamond_tile_bytes(0);
	data.pop_back();
	EXPECT_EQ(decode_diamond_tile(data, true).error(), Error::truncated);
	data.push_back(0);
	data.push_back(0);
	EXPECT_EQ(decode_diamond_tile(data, true).error(), Error::malformed);
}

TEST(PixelDecoders, DiamondTileRowsHugTheChosenEdge) {
	const std::vector<std::uint8_t> data = test::diamond_tile_bytes(100);
	for (bool left : { true, false }) {
		Result<DecodedImage> image = decode_diamond_tile(data, left);
		ASSERT_TRUE(image);
		EXPECT_EQ(image->width, 24);
		EXPECT_EQ(image->height, 23);
		EXPECT_EQ(image->offset_x, 0);
		EXPECT_EQ(image->offset_y, 0);
		ASSERT_EQ(image->rgba.size(), 24u * 23 * 4);
		// Walk every row and compare with the colours in file order.
		std::uint16_t next = 100;
		for (int row = 0; row < 23; row++) {
			const int w = row < 12 ? 2 * (row + 1) : 2 * (23 - row);
			const int first = left ? 0 : 24 - w;
			for (int x = 0; x < 24; x++) {
				if (x >= first && x < first + w) {
					EXPECT_EQ(pixel(*image, x, row), rgba_of(next++)) << row << "," << x;
				} else {
					EXPECT_EQ(pixel(*image, x, row)[3], 0) << row << "," << x;
				}
			}
		}
		EXPECT_EQ(next, 100 + 288);
	}
	// Row 0: columns 0-1 when left-aligned, 22-23 otherwise.
	Result<DecodedImage> right = decode_diamond_tile(data, false);
	EXPECT_EQ(pixel(*right, 22, 0), rgba_of(100));
	EXPECT_EQ(pixel(*right, 23, 0), rgba_of(101));
}

TEST(PixelDecoders, RunImageDecodesRunsAfterTheirGaps) {
	RunImageLayout layout;
	layout.offset_x = -3;
	layout.offset_y = 7;
	layout.width = 8;
	layout.rows = {
		{ { 5, { 0x7C00, 0x03E0 } }, { 2, { 0x001F } } }, // 2 clear, 2 pixels, 1 clear, 1 pixel
		{},
		{ { 0, { 1, 2, 3, 4, 5, 6, 7, 8 } } },
	};
	Result<DecodedImage> image = decode_run_image(build_run_image(layout, 2), {});
	ASSERT_TRUE(image);
	EXPECT_EQ(image->offset_x, -3);
	EXPECT_EQ(image->offset_y, 7);
	EXPECT_EQ(image->width, 8);
	EXPECT_EQ(image->height, 3);
	const std::array<std::uint8_t, 4> clear{};
	EXPECT_EQ(pixel(*image, 0, 0), clear);
	EXPECT_EQ(pixel(*image, 1, 0), clear);
	EXPECT_EQ(pixel(*image, 2, 0), rgba_of(0x7C00));
	EXPECT_EQ(pixel(*image, 3, 0), rgba_of(0x03E0));
	EXPECT_EQ(pixel(*image, 4, 0), clear);
	EXPECT_EQ(pixel(*image, 5, 0), rgba_of(0x001F));
	EXPECT_EQ(pixel(*image, 6, 0), clear);
	for (int x = 0; x < 8; x++) {
		EXPECT_EQ(pixel(*image, x, 1), clear);
		EXPECT_EQ(pixel(*image, x, 2), rgba_of(static_cast<std::uint16_t>(x + 1)));
	}
}

TEST(PixelDecoders, RunImageWithPaletteLooksIndexesUp) {
	RunImageLayout layout;
	layout.width = 3;
	layout.rows = { { { 0, { 2, 0, 1 } } } };
	const std::vector<std::uint16_t> palette = { 0x7FFF, 0x001F, 0x7C00 };
	Result<DecodedImage> image = decode_run_image(build_run_image(layout, 1), palette);
	ASSERT_TRUE(image);
	EXPECT_EQ(pixel(*image, 0, 0), rgba_of(0x7C00));
	EXPECT_EQ(pixel(*image, 1, 0), rgba_of(0x7FFF));
	EXPECT_EQ(pixel(*image, 2, 0), rgba_of(0x001F));

	layout.rows = { { { 0, { 3 } } } };
	EXPECT_EQ(decode_run_image(build_run_image(layout, 1), palette).error(), Error::malformed);
}

TEST(PixelDecoders, RunImageRejectsBadLayouts) {
	RunImageLayout wide;
	wide.width = 10;
	wide.rows = { { { 2, std::vector<std::uint16_t>(10, 1) } } }; // 1 + 10 = 11 pixels
	EXPECT_EQ(decode_run_image(build_run_image(wide, 2), {}).error(), Error::malformed);

	RunImageLayout ok = test::solid_run_image(4, 3, 9);
	const std::vector<std::uint8_t> bytes = build_run_image(ok, 2);
	ASSERT_TRUE(decode_run_image(bytes, {}));
	// Every cut inside the rows is truncated, never a crash.
	for (std::size_t n = 0; n < bytes.size(); n++) {
		std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
		EXPECT_EQ(decode_run_image(cut, {}).error(), Error::truncated) << n;
	}
}

TEST(PixelDecoders, RunImageWithNoRowsOrWidthHasNoPixels) {
	RunImageLayout layout;
	layout.offset_x = 4;
	layout.width = 12;
	Result<DecodedImage> image = decode_run_image(build_run_image(layout, 2), {});
	ASSERT_TRUE(image);
	EXPECT_EQ(image->width, 12);
	EXPECT_EQ(image->height, 0);
	EXPECT_EQ(image->offset_x, 4);
	EXPECT_TRUE(image->rgba.empty());
}

TEST(PixelDecoders, RunImageSizeMeasuresAndRefusesOverruns) {
	RunImageLayout layout;
	EXPECT_EQ(run_image_size(build_run_image(layout, 2), 0, 2), 4u);

	layout = test::solid_run_image(5, 2, 1);
	std::vector<std::uint8_t> bytes(3, 0xAA);
	const std::vector<std::uint8_t> image = build_run_image(layout, 2);
	bytes.insert(bytes.end(), image.begin(), image.end());
	bytes.push_back(0xBB);
	EXPECT_EQ(run_image_size(bytes, 3, 2), image.size());
	// With 1-byte pixels the same runs are shorter.
	EXPECT_EQ(run_image_size(build_run_image(layout, 1), 0, 1), build_run_image(layout, 1).size());
	// Past the end, or running past it.
	EXPECT_EQ(run_image_size(bytes, bytes.size() - 3, 2), 0u);
	EXPECT_EQ(run_image_size(bytes, ~0ull, 2), 0u);
	bytes.resize(3 + image.size() - 1);
	EXPECT_EQ(run_image_size(bytes, 3, 2), 0u);
}

TEST(PixelDecoders, DecodeTileChoosesByKindBit) {
	const std::vector<std::uint8_t> diamond = test::diamond_tile_bytes(3);
	Result<DecodedImage> d = decode_tile(0, diamond, true);
	ASSERT_TRUE(d);
	EXPECT_EQ(d->width, 24);
	const std::vector<std::uint8_t> run = build_run_image(test::solid_run_image(2, 2, 5), 2);
	Result<DecodedImage> r = decode_tile(2 | 0x10, run, true);
	ASSERT_TRUE(r);
	EXPECT_EQ(r->width, 2);
	EXPECT_EQ(decode_tile(1, run, true).error(), Error::truncated);
}

TEST(PixelDecoders, DecodeSetImageUsesTheFilesPalette) {
	test::SpriteFileLayout layout;
	layout.palette = std::vector<std::uint16_t>{ 0x1234, 0x0042 };
	RunImageLayout image;
	image.width = 2;
	image.rows = { { { 0, { 1, 0 } } } };
	layout.images = { build_run_image(image, 1) };
	Result<SpriteFile> file = parse_sprite_file(test::build_sprite_file(layout).bytes);
	ASSERT_TRUE(file);
	Result<DecodedImage> decoded = decode_set_image(*file, 0);
	ASSERT_TRUE(decoded);
	EXPECT_EQ(pixel(*decoded, 0, 0), rgba_of(0x0042));
	EXPECT_EQ(pixel(*decoded, 1, 0), rgba_of(0x1234));
	EXPECT_EQ(decode_set_image(*file, 1).error(), Error::not_found);

	// A hand-built reference past the bytes is refused, not read.
	SpriteFile bad = *file;
	bad.images[0].offset = static_cast<std::uint32_t>(bad.bytes.size());
	EXPECT_EQ(decode_set_image(bad, 0).error(), Error::truncated);
}

} // namespace
} // namespace vx::assets
