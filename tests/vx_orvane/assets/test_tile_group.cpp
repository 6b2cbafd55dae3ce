#include "vx_orvane/assets/tile_group.h"

#include "vx_orvane/assets/data_roots.h"
#include "vx_orvane/assets/pak_archive.h"
#include "vx_orvane/assets/pixel_decoders.h"

#include "tests/vx_orvane/assets/fixture_writer.h"
#include "tests/vx_orvane/assets/fixture_writer_media.h"

#include <gtest/gtest.h>

namespace vx::assets {
namespace {

using test::build_tile_group;
using test::TileLayout;

std::vector<TileLayout> sample_tiles() {
	return {
		{ 0, test::diamond_tile_bytes(1) },
		{ 0, {}, true },
		{ 2, test::build_run_image(test::solid_run_image(3, 2, 4), 2) },
		{ 9, {} }, // a flags byte and nothing else
	};
}

TEST(TileGroup, ParsesEveryTile) {
	const std::vector<TileLayout> tiles = sample_tiles();
	for (std::uint32_t first : { 0u, 4u }) {
		const std::vector<std::uint8_t> bytes = build_tile_group(tiles, first);
		Result<TileGroup> group = parse_tile_group(bytes);
		ASSERT_TRUE(group) << first;
		EXPECT_EQ(group->bytes, bytes);
		ASSERT_EQ(group->tiles.size(), tiles.size());
		for (std::size_t i = 0; i < tiles.size(); i++) {
			const std::span<const std::uint8_t> data = group->tile_data(i);
			EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.end()), tiles[i].data) << i;
			EXPECT_EQ(group->tiles[i].flags, tiles[i].empty ? 0 : tiles[i].flags) << i;
			EXPECT_EQ(group->tiles[i].length, tiles[i].data.size()) << i;
		}
		EXPECT_EQ(group->tiles[1].offset, 0u);
		EXPECT_TRUE(group->tile_data(3).empty());
		EXPECT_TRUE(group->tile_data(4).empty());
		EXPECT_TRUE(decode_tile(group->tiles[0].flags, group->tile_data(0), true));
		EXPECT_TRUE(decode_tile(group->tiles[2].flags, group->tile_data(2), true));
	}
}

TEST(TileGroup, EmptyGroupsNeedExactLengths) {
	test::ByteWriter w;
	w.i32(0).u32(0);
	Result<TileGroup> empty = parse_tile_group(w.data());
	ASSERT_TRUE(empty);
	EXPECT_TRUE(empty->tiles.empty());
	test::ByteWriter four;
	four.i32(0).u32(4);
	EXPECT_EQ(parse_tile_group(four.data()).error(), Error::malformed);
	four.u32(0);
	EXPECT_TRUE(parse_tile_group(four.data()));
}

TEST(TileGroup, LayoutErrors) {
	struct Case {
		const char *what;
		std::vector<std::uint8_t> bytes;
		Error error;
	};
	std::vector<Case> cases;
	cases.push_back({ "shorter than the count", { 1, 0, 0 }, Error::truncated });
	{
		test::ByteWriter w;
		w.i32(-1).u32(0);
		cases.push_back({ "negative count", w.take(), Error::malformed });
	}
	{
		test::ByteWriter w;
		w.i32(0x7FFFFFFF).u32(0);
		cases.push_back({ "offsets past the end", w.take(), Error::truncated });
	}
	{
		test::ByteWriter w;
		w.i32(2).u32(0).u32(2).u32(1).u8(0).u8(0);
		cases.push_back({ "decreasing offsets", w.take(), Error::malformed });
	}
	{
		test::ByteWriter w;
		w.i32(1).u32(0).u32(10).u8(0);
		cases.push_back({ "tile past the end", w.take(), Error::truncated });
	}
	{
		std::vector<std::uint8_t> b = build_tile_group(sample_tiles());
		b.push_back(0);
		cases.push_back({ "trailing byte", b, Error::malformed });
	}
	for (const Case &c : cases) {
		Result<TileGroup> r = parse_tile_group(c.bytes);
		ASSERT_FALSE(r) << c.what;
		EXPECT_EQ(r.error(), c.error) << c.what;
	}
}

class TileGroupLoading : public ::testing::Test {
protected:
	void SetUp() override {
		set_patch_root({});
		set_stream_cache({}, {});
	}
	void TearDown() override { set_stream_cache({}, {}); }

	test::TempDir main_dir;
	test::TempDir extra_dir;
};

TEST_F(TileGroupLoading, ExtraPakWinsUnlessItsCopyIsUnusable) {
	const std::vector<std::uint8_t> main_group = build_tile_group({ { 1, { 1, 2 } } });
	const std::vector<std::uint8_t> extra_group = build_tile_group({ { 2, { 3 } }, { 3, { 4 } } });
	test::write_pak(main_dir.path(), "Tile",
		{ { "0.til", main_group }, { "7.til", main_group }, { "8.til", main_group }, { "9.til", main_group } });
	test::write_pak(extra_dir.path(), "Tile",
		{ { "0.til", extra_group }, { "7.til", { 1, 2, 3 } }, { "8.til", build_tile_group({}) } });
	Result<Pak> main = open_pak(main_dir.path(), "Tile", false);
	Result<Pak> extra = open_pak(extra_dir.path(), "Tile", false);
	ASSERT_TRUE(main);
	ASSERT_TRUE(extra);

	EXPECT_EQ(load_tile_group(*main, &*extra, 0, nullptr).tiles.size(), 2u);
	EXPECT_EQ(load_tile_group(*main, &*extra, 7, nullptr).tiles.size(), 1u); // damaged in extra
	EXPECT_EQ(load_tile_group(*main, &*extra, 8, nullptr).tiles.size(), 1u); // no tiles in extra
	EXPECT_EQ(load_tile_group(*main, &*extra, 9, nullptr).tiles.size(), 1u); // only in main
	EXPECT_EQ(load_tile_group(*main, nullptr, 0, nullptr).tiles.size(), 1u);
	bool pending = false;
	EXPECT_TRUE(load_tile_group(*main, &*extra, 123, &pending).tiles.empty());
	EXPECT_FALSE(pending);
}

TEST_F(TileGroupLoading, StreamedGroupSetsPending) {
	test::TempDir cache;
	int requests = 0;
	set_stream_cache(cache.path(), [&](std::string_view, const std::filesystem::path &) { requests++; });
	const std::vector<std::uint8_t> group = build_tile_group({ { 1, { 1 } } });
	test::PakImage image = test::write_pak(main_dir.path(), "Tile", { { "5.til", group } });
	std::filesystem::remove(main_dir / "Tile.pak");
	Result<Pak> main = open_pak(main_dir.path(), "Tile", false);
	ASSERT_TRUE(main);
	bool pending = false;
	EXPECT_TRUE(load_tile_group(*main, nullptr, 5, &pending).tiles.empty());
	EXPECT_TRUE(pending);
	EXPECT_EQ(requests, 1);
	// Once the file has arrived the same call succeeds.
	test::write_file(cache / "Tile" / "5.til", group);
	pending = false;
	EXPECT_EQ(load_tile_group(*main, nullptr, 5, &pending).tiles.size(), 1u);
	EXPECT_FALSE(pending);
}

} // namespace
} // namespace vx::assets
