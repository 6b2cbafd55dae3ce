#include "vx_orvane/assets/sprite_file.h"

#include "vx_orvane/assets/pixel_decoders.h"

#include "tests/vx_orvane/assets/fixture_writer.h"
#include "tests/vx_orvane/assets/fixture_writer_media.h"

#include <gtest/gtest.h>

namespace vx::assets {
namespace {

using test::build_run_image;
using test::build_sprite_file;
using test::SpriteFileLayout;

SpriteFileLayout two_frame_layout() {
	SpriteFileLayout layout;
	test::SpriteFrameLayout a;
	a.rect = { -10, -20, 30, 40 };
	a.extra = { 7, -8 };
	a.parts = { { -1, 2, 200, 1 }, { 127, -128, 0, 0 } };
	test::SpriteFrameLayout b;
	b.rect = { 1, 2, 3, 4 };
	layout.frames = { a, b };
	layout.images = { build_run_image(test::solid_run_image(3, 2, 10), 2),
		build_run_image(test::solid_run_image(1, 5, 99), 2) };
	return layout;
}

void expect_frames_match(const SpriteFile &file, const SpriteFileLayout &layout) {
	ASSERT_EQ(file.frames.size(), layout.frames.size());
	for (std::size_t f = 0; f < layout.frames.size(); f++) {
		EXPECT_EQ(file.frames[f].rect, layout.frames[f].rect);
		EXPECT_EQ(file.frames[f].extra, layout.frames[f].extra);
		ASSERT_EQ(file.frames[f].parts.size(), layout.frames[f].parts.size());
		for (std::size_t p = 0; p < layout.frames[f].parts.size(); p++) {
			EXPECT_EQ(file.frames[f].parts[p].x, layout.frames[f].parts[p].x);
			EXPECT_EQ(file.frames[f].parts[p].y, layout.frames[f].parts[p].y);
			EXPECT_EQ(file.frames[f].parts[p].z, layout.frames[f].parts[p].z);
			EXPECT_EQ(file.frames[f].parts[p].image, layout.frames[f].parts[p].image);
		}
	}
}

TEST(SpriteFile, ParsesFramesAndImagesFieldByField) {
	const SpriteFileLayout layout = two_frame_layout();
	const test::SpriteFileImage written = build_sprite_file(layout);
	Result<SpriteFile> file = parse_sprite_file(written.bytes);
	ASSERT_TRUE(file);
	EXPECT_EQ(file->bytes, written.bytes);
	EXPECT_TRUE(file->palette.empty());
	expect_frames_match(*file, layout);
	ASSERT_EQ(file->images.size(), 2u);
	for (std::size_t i = 0; i < 2; i++) {
		EXPECT_EQ(file->images[i].offset, written.image_starts[i]);
		EXPECT_EQ(file->images[i].size, layout.images[i].size());
		Result<DecodedImage> decoded = decode_set_image(*file, i);
		Result<DecodedImage> direct = decode_run_image(layout.images[i], {});
		ASSERT_TRUE(decoded);
		EXPECT_EQ(decoded->rgba, direct->rgba);
	}
}

TEST(SpriteFile, UntaggedFileParsesTheSameFiveBytesEarlier) {
	SpriteFileLayout layout = two_frame_layout();
	Result<SpriteFile> tagged = parse_sprite_file(build_sprite_file(layout).bytes);
	layout.tag = false;
	Result<SpriteFile> plain = parse_sprite_file(build_sprite_file(layout).bytes);
	ASSERT_TRUE(tagged);
	ASSERT_TRUE(plain);
	expect_frames_match(*plain, layout);
	ASSERT_EQ(plain->images.size(), tagged->images.size());
	for (std::size_t i = 0; i < plain->images.size(); i++) {
		EXPECT_EQ(plain->images[i].offset + 5, tagged->images[i].offset);
		EXPECT_EQ(plain->images[i].size, tagged->images[i].size);
	}
}

TEST(SpriteFile, AlmostATagIsReadAsAFrameCount) {
	// "SPR_1": 0x53 = 83 frames follow, which the data cannot hold.
	std::vector<std::uint8_t> bytes = test::to_bytes("SPR_1");
	EXPECT_EQ(parse_sprite_file(bytes).error(), Error::truncated);
	EXPECT_EQ(parse_sprite_file(test::to_bytes("SPR_0")).error(), Error::truncated);
}

TEST(SpriteFile, PaletteCountZeroMeans256Colours) {
	SpriteFileLayout layout;
	std::vector<std::uint16_t> palette(256);
	for (std::size_t i = 0; i < palette.size(); i++) {
		palette[i] = static_cast<std::uint16_t>(i * 3);
	}
	layout.palette = palette;
	test::RunImageLayout image;
	image.width = 2;
	image.rows = { { { 0, { 255, 1 } } } };
	layout.images = { build_run_image(image, 1), build_run_image(image, 1) };
	Result<SpriteFile> file = parse_sprite_file(build_sprite_file(layout).bytes);
	ASSERT_TRUE(file);
	EXPECT_EQ(file->palette, palette);
	ASSERT_EQ(file->images.size(), 2u);
	EXPECT_EQ(file->images[1].offset, file->images[0].offset + file->images[0].size);
}

TEST(SpriteFile, EmptyFilesAreValid) {
	SpriteFileLayout plain;
	Result<SpriteFile> file = parse_sprite_file(build_sprite_file(plain).bytes);
	ASSERT_TRUE(file);
	EXPECT_TRUE(file->frames.empty());
	EXPECT_TRUE(file->images.empty());

	// With a palette the data size is not used: any value passes when nothing follows.
	test::ByteWriter w;
	w.u8(0x80).u8(1).u16(5).u8(0).u32(0).u32(12345);
	ASSERT_TRUE(parse_sprite_file(w.data()));
	w.u8(0);
	EXPECT_EQ(parse_sprite_file(w.data()).error(), Error::malformed);
}

TEST(SpriteFile, LayoutErrors) {
	struct Case {
		const char *what;
		std::vector<std::uint8_t> bytes;
		Error error;
	};
	std::vector<Case> cases;
	{
		test::ByteWriter w;
		w.u8(0x80).u8(0).u8(0x80);
		std::vector<std::uint8_t> b = w.take();
		b.resize(3 + 512, 0);
		b[2 + 512] = 0x80; // frame count after 256 colours
		cases.push_back({ "frame count with top bit", b, Error::malformed });
	}
	{
		test::ByteWriter w;
		w.u8(1).i16(0).i16(0).i16(0).i16(0).i16(0).i16(0).i16(-1);
		cases.push_back({ "negative part count", w.take(), Error::malformed });
	}
	{
		test::ByteWriter w;
		w.u8(0).u32(1000).u32(0).u32(0);
		cases.push_back({ "image count beyond the file", w.take(), Error::truncated });
	}
	{
		test::ByteWriter w;
		w.u8(0).u32(0).u32(3).u8(0).u8(0);
		cases.push_back({ "data block shorter than stated", w.take(), Error::malformed });
	}
	{
		test::ByteWriter w;
		w.u8(0).u32(1).u32(2).u32(4).u8(0).u8(0).u8(0).u8(0);
		cases.push_back({ "image offset running past the block", w.take(), Error::truncated });
	}
	for (const Case &c : cases) {
		Result<SpriteFile> r = parse_sprite_file(c.bytes);
		ASSERT_FALSE(r) << c.what;
		EXPECT_EQ(r.error(), c.error) << c.what;
	}
}

TEST(SpriteFile, ImagesMayOverlapWithoutPalette) {
	test::ByteWriter w;
	const std::vector<std::uint8_t> image = build_run_image(test::solid_run_image(2, 1, 1), 2);
	w.u8(0).u32(2).u32(0).u32(0).u32(static_cast<std::uint32_t>(image.size())).bytes(image);
	Result<SpriteFile> file = parse_sprite_file(w.data());
	ASSERT_TRUE(file);
	ASSERT_EQ(file->images.size(), 2u);
	EXPECT_EQ(file->images[0].offset, file->images[1].offset);
}

TEST(SpriteFile, EveryTruncationIsAnErrorNotACrash) {
	SpriteFileLayout layout = two_frame_layout();
	const std::vector<std::uint8_t> bytes = build_sprite_file(layout).bytes;
	for (std::size_t n = 0; n < bytes.size(); n++) {
		Result<SpriteFile> r = parse_sprite_file(std::span<const std::uint8_t>(bytes.data(), n));
		EXPECT_FALSE(r) << n;
	}
}

} // namespace
} // namespace vx::assets
