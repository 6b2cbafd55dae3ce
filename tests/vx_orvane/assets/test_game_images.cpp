#include "vx_orvane/assets/game_images.h"

#include "vx_orvane/assets/data_roots.h"
#include "vx_orvane/assets/pak_archive.h"

#include "tests/vx_orvane/assets/fixture_writer.h"
#include "tests/vx_orvane/assets/fixture_writer_media.h"

#include <gtest/gtest.h>

#include <array>

namespace vx::assets {
namespace {

std::array<std::uint8_t, 4> at(const std::vector<std::uint8_t> &rgba, std::size_t i) {
	return { rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3] };
}

TEST(GameImages, EntryNames) {
	EXPECT_EQ(img_entry_name(120, 1), "120e.img");
	EXPECT_EQ(img_entry_name(120, 2), "120.img");
	EXPECT_EQ(img_entry_name(120, 0), "120.img");
	EXPECT_EQ(img_entry_name(120, 3), "120c.img");
	EXPECT_EQ(img_entry_name(120, 4), "120j.img");
	EXPECT_EQ(img_entry_name(120, 5), "120h.img");
	EXPECT_EQ(img_entry_name(120, 6), "120.img");
	EXPECT_EQ(tbt_entry_name(-5), "-5.tbt");
	EXPECT_EQ(tbt_entry_name(32767), "32767.tbt");
}

TEST(GameImages, ImgDecodesColoursAndKey) {
	const std::vector<std::uint16_t> colours = { 0x8000, 0x0000, 0x7FFF, 0x0421, 0x8000, 0x7C00 };
	Result<KeyedImage> image = decode_img(test::build_img(3, 2, 1, 0x8000, colours));
	ASSERT_TRUE(image);
	EXPECT_EQ(image->width, 3u);
	EXPECT_EQ(image->height, 2u);
	EXPECT_TRUE(image->keyed);
	EXPECT_EQ(image->key, 0x8000);
	ASSERT_EQ(image->rgba.size(), 24u);
	const std::array<std::array<std::uint8_t, 4>, 6> expected = { {
		{ 0, 0, 0, 0 },
		{ 0, 0, 0, 255 }, // black stored as 0x0000 is not the key
		{ 255, 255, 255, 255 },
		{ 8, 8, 8, 255 },
		{ 0, 0, 0, 0 },
		{ 255, 0, 0, 255 },
	} };
	for (std::size_t i = 0; i < 6; i++) {
		EXPECT_EQ(at(image->rgba, i), expected[i]) << i;
	}
	Result<KeyedImage> unkeyed = decode_img(test::build_img(3, 2, 0, 0x8000, colours));
	ASSERT_TRUE(unkeyed);
	EXPECT_EQ(at(unkeyed->rgba, 0)[3], 255);
}

TEST(GameImages, ImgSizeChecks) {
	EXPECT_EQ(decode_img(std::vector<std::uint8_t>(7)).error(), Error::truncated);
	std::vector<std::uint8_t> bytes = test::build_img(2, 2, 0, 0, { 1, 2, 3, 4 });
	EXPECT_EQ(decode_img(std::span(bytes.data(), bytes.size() - 1)).error(), Error::truncated);
	bytes.push_back(0);
	EXPECT_EQ(decode_img(bytes).error(), Error::malformed);
	// The largest header asks for far more than the data holds.
	EXPECT_EQ(decode_img(test::build_img(0xFFFF, 0xFFFF, 0, 0, {})).error(), Error::truncated);
	Result<KeyedImage> empty = decode_img(test::build_img(0, 5, 0, 0, {}));
	ASSERT_TRUE(empty);
	EXPECT_TRUE(empty->rgba.empty());
}

class GameImagesArchive : public ::testing::Test {
protected:
	void SetUp() override {
		set_patch_root({});
		set_stream_cache({}, {});
	}
	void TearDown() override { set_stream_cache({}, {}); }

	test::TempDir dir;
};

TEST_F(GameImagesArchive, LocalizedPictureFallsBackToPlain) {
	test::write_pak(dir.path(), "Icons",
		{ { "120.img", test::build_img(1, 1, 0, 0, { 0x001F }) }, { "120e.img", test::build_img(1, 1, 0, 0, { 0x7C00 }) },
			{ "121c.img", { 1, 2 } } });
	Result<Pak> pak = open_pak(dir.path(), "Icons", false);
	ASSERT_TRUE(pak);
	EXPECT_EQ(at(load_img(*pak, 120, 1)->rgba, 0), (std::array<std::uint8_t, 4>{ 255, 0, 0, 255 }));
	EXPECT_EQ(at(load_img(*pak, 120, 3)->rgba, 0), (std::array<std::uint8_t, 4>{ 0, 0, 255, 255 }));
	EXPECT_EQ(at(load_img(*pak, 120, 2)->rgba, 0), (std::array<std::uint8_t, 4>{ 0, 0, 255, 255 }));
	// A damaged localized picture is the error, not the plain picture's.
	EXPECT_EQ(load_img(*pak, 121, 3).error(), Error::truncated);
	EXPECT_EQ(load_img(*pak, 122, 1).error(), Error::not_found);
}

TEST_F(GameImagesArchive, PendingLocalizedPictureStopsTheFallback) {
	test::TempDir cache;
	std::vector<std::string> requests;
	set_stream_cache(cache.path(), [&](std::string_view r, const std::filesystem::path &) { requests.emplace_back(r); });
	test::write_pak(dir.path(), "Icons",
		{ { "120.img", test::build_img(1, 1, 0, 0, { 1 }) }, { "120c.img", test::build_img(1, 1, 0, 0, { 2 }) } });
	std::filesystem::remove(dir / "Icons.pak");
	Result<Pak> pak = open_pak(dir.path(), "Icons", false);
	ASSERT_TRUE(pak);
	EXPECT_EQ(load_img(*pak, 120, 3).error(), Error::pending);
	EXPECT_EQ(requests, std::vector<std::string>{ "_stream/Icons/120c.img" });
}

TEST_F(GameImagesArchive, TbtIconsAreRunImages) {
	const std::vector<std::uint8_t> icon = test::build_run_image(test::solid_run_image(4, 4, 3), 2);
	test::write_pak(dir.path(), "Icons", { { "7.tbt", icon }, { "0.tbt", icon }, { "-25536.tbt", icon } });
	Result<Pak> pak = open_pak(dir.path(), "Icons", false);
	ASSERT_TRUE(pak);
	Result<DecodedImage> image = load_tbt(*pak, 7);
	ASSERT_TRUE(image);
	EXPECT_EQ(image->rgba, decode_run_image(icon, {})->rgba);
	EXPECT_EQ(load_tbt(*pak, 0).error(), Error::not_found);
	EXPECT_EQ(load_tbt(*pak, 40000).error(), Error::not_found); // -25536 as a signed 16-bit number
	EXPECT_EQ(load_tbt(*pak, 8).error(), Error::not_found);
}

TEST_F(GameImagesArchive, CrownImage) {
	std::vector<std::uint16_t> words(48 * 48, 0x7FFF);
	words[0] = 0;
	words[1] = 0x8000;
	test::ByteWriter w;
	for (std::uint16_t c : words) {
		w.u16(c);
	}
	std::vector<std::uint8_t> bytes = w.take();
	test::write_pak(dir.path(), "Sprite",
		{ { "crown.raw", bytes }, { "x", {} } });
	Result<std::vector<std::uint8_t>> crown = load_crown_image(dir.path());
	ASSERT_TRUE(crown);
	ASSERT_EQ(crown->size(), 9216u);
	EXPECT_EQ(at(*crown, 0), (std::array<std::uint8_t, 4>{ 0, 0, 0, 0 }));
	EXPECT_EQ(at(*crown, 1), (std::array<std::uint8_t, 4>{ 0, 0, 0, 255 }));
	EXPECT_EQ(at(*crown, 2), (std::array<std::uint8_t, 4>{ 255, 255, 255, 255 }));

	test::TempDir short_dir;
	test::write_pak(short_dir.path(), "Sprite", { { "crown.raw", std::vector<std::uint8_t>(4607) } });
	EXPECT_EQ(load_crown_image(short_dir.path()).error(), Error::truncated);
	test::TempDir long_dir;
	test::write_pak(long_dir.path(), "Sprite", { { "crown.raw", std::vector<std::uint8_t>(4609) } });
	EXPECT_EQ(load_crown_image(long_dir.path()).error(), Error::malformed);
	test::TempDir none;
	EXPECT_EQ(load_crown_image(none.path()).error(), Error::not_found);
}

DecodedImage solid(std::int8_t ox, std::int8_t oy, int w, int h, std::array<std::uint8_t, 4> rgba) {
	DecodedImage image;
	image.offset_x = ox;
	image.offset_y = oy;
	image.width = w;
	image.height = h;
	for (int i = 0; i < w * h; i++) {
		image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
	}
	return image;
}

TEST(GameImages, ComposeCoversBothLayers) {
	const DecodedImage top = solid(0, 0, 2, 2, { 10, 20, 30, 255 });
	const DecodedImage base = solid(-1, -1, 4, 4, { 255, 0, 0, 128 });
	const DecodedImage out = compose_icon_layers(top, base);
	EXPECT_EQ(out.offset_x, -1);
	EXPECT_EQ(out.offset_y, -1);
	EXPECT_EQ(out.width, 4);
	EXPECT_EQ(out.height, 4);
	ASSERT_EQ(out.rgba.size(), 64u);
	EXPECT_EQ(at(out.rgba, 0), (std::array<std::uint8_t, 4>{ 255, 0, 0, 128 }));
	EXPECT_EQ(at(out.rgba, 5), (std::array<std::uint8_t, 4>{ 10, 20, 30, 255 })); // (1, 1) = top (0, 0)
	EXPECT_EQ(at(out.rgba, 15), (std::array<std::uint8_t, 4>{ 255, 0, 0, 128 }));
}

TEST(GameImages, ComposeBaseBrightnessBecomesOpacity) {
	const DecodedImage none = solid(0, 0, 0, 0, {});
	EXPECT_EQ(at(compose_icon_layers(none, solid(0, 0, 1, 1, { 100, 50, 0, 255 })).rgba, 0),
		(std::array<std::uint8_t, 4>{ 255, 128, 0, 100 }));
	EXPECT_EQ(at(compose_icon_layers(none, solid(0, 0, 1, 1, { 0, 0, 0, 255 })).rgba, 0),
		(std::array<std::uint8_t, 4>{ 0, 0, 0, 0 }));
	// A half-transparent top over an opaque white base.
	const DecodedImage out = compose_icon_layers(solid(0, 0, 1, 1, { 0, 0, 0, 128 }), solid(0, 0, 1, 1, { 255, 255, 255, 255 }));
	// w = 255, v = 128: A = 127·255/255 + 128 = 255; colour = (255·255·127/255 + 0) / 255 = 127.
	EXPECT_EQ(at(out.rgba, 0), (std::array<std::uint8_t, 4>{ 127, 127, 127, 255 }));
	// Over nothing the top pixel keeps its own colour and alpha.
	const DecodedImage alone = compose_icon_layers(solid(2, 0, 1, 1, { 90, 60, 30, 40 }), none);
	// The empty base at (0, 0) still counts in the extent.
	EXPECT_EQ(alone.width, 3);
	EXPECT_EQ(at(alone.rgba, 0), (std::array<std::uint8_t, 4>{ 0, 0, 0, 0 }));
	EXPECT_EQ(at(alone.rgba, 2), (std::array<std::uint8_t, 4>{ 90, 60, 30, 40 }));
	// A layer whose buffer is shorter than its size adds its extent, not its pixels.
	DecodedImage lying = solid(0, 0, 3, 3, { 1, 1, 1, 255 });
	lying.rgba.resize(4);
	const DecodedImage safe = compose_icon_layers(lying, none);
	EXPECT_EQ(safe.width, 3);
	EXPECT_EQ(safe.rgba, std::vector<std::uint8_t>(36, 0));
}

TEST(GameImages, SpellIconIndex) {
	test::ByteWriter w;
	for (int i = 0; i < 168; i++) {
		w.i16(static_cast<std::int16_t>(i * 10 - 5));
	}
	Result<SpellIconIndex> index = parse_spell_icon_index(w.data());
	ASSERT_TRUE(index);
	ASSERT_EQ(index->values.size(), 168u);
	EXPECT_EQ(index->values[0], -5);
	EXPECT_EQ(index->values[167], 1665);
	ASSERT_EQ(spell_icons(*index, 0).size(), 56u);
	EXPECT_EQ(spell_icons(*index, 0)[47], index->values[47]);
	EXPECT_EQ(spell_icons(*index, 0)[48], index->values[112]);
	EXPECT_EQ(spell_icons(*index, 0)[55], index->values[119]);
	ASSERT_EQ(spell_icons(*index, 2).size(), 88u);
	EXPECT_EQ(spell_icons(*index, 2)[48], index->values[128]);
	EXPECT_EQ(spell_icons(*index, 2)[87], index->values[167]);
	EXPECT_EQ(spell_icons(*index, 1).size(), 80u);
	EXPECT_EQ(&spell_icons(*index, 7), &spell_icons(*index, 1));
	EXPECT_EQ(spell_icons(*index, 7)[79], index->values[79]);

	std::vector<std::uint8_t> bytes = w.take();
	EXPECT_EQ(parse_spell_icon_index(std::span(bytes.data(), 335)).error(), Error::truncated);
	bytes.push_back(0);
	EXPECT_EQ(parse_spell_icon_index(bytes).error(), Error::malformed);
}

} // namespace
} // namespace vx::assets
