#include "vx_orvane/assets/map_block.h"

#include "vx_orvane/assets/data_roots.h"
#include "vx_orvane/assets/map_folders.h"

#include "tests/vx_orvane/assets/fixture_writer.h"
#include "tests/vx_orvane/assets/fixture_writer_media.h"

#include <gtest/gtest.h>

#include <memory>

namespace vx::assets {
namespace {

using test::build_map_block;
using test::MapBlockLayout;

MapBlockLayout full_layout() {
	MapBlockLayout layout;
	layout.ground_objects = { { 1, 2, 0, 0x123456 }, { 255, 0, 0, 7 } };
	layout.groups = {
		{ -5, { { 3, 4, 1, 0xABCDEF }, { 0xCD, 0xCD, 2, 9 }, { 0xCD, 0x00, 3, 10 } } },
		{ 12, {} },
	};
	layout.markers = { { 9, 8, 1, 3 }, { 0, 0, 0, 255 } };
	layout.ids = { 1, 200, 77 };
	layout.labels = std::vector<test::LabelLayout>{ { "town", 5, 7, -1, 2, -3 }, { "", 128, 0, 0, 0, 0 }, { "edge", 0, 64, 1, 1, 1 } };
	layout.points = std::vector<test::PointLayout>{ { -7, 8, 65535 } };
	return layout;
}

// Each block is 48 KB of grids: keep them off the test's stack.
std::unique_ptr<MapBlock> parse(std::span<const std::uint8_t> bytes, std::uint8_t format, Error *error = nullptr) {
	Result<MapBlock> r = parse_map_block(bytes, format);
	if (!r) {
		if (error) {
			*error = r.error();
		}
		return nullptr;
	}
	return std::make_unique<MapBlock>(std::move(*r));
}

void expect_matches(const MapBlock &block, const MapBlockLayout &layout, std::uint8_t format) {
	const std::uint32_t wmask = format == 0 ? 0xFFFFFFFFu : 0xFFFFu;
	const std::uint16_t amask = format == 0 ? 0xFFFF : 0xFF;
	EXPECT_EQ(block.format, format);
	for (std::uint32_t i = 0; i < kBlockCells; i++) {
		ASSERT_EQ(block.tiles[i], (i * 7) & wmask) << i;
	}
	for (std::uint32_t i = 0; i < kBlockCells; i++) {
		std::uint16_t expected = static_cast<std::uint16_t>((i % 251) & amask);
		if (i == 7 * 128 + 5) {
			expected |= 2;
		}
		ASSERT_EQ(block.attributes[i], expected) << i;
	}
	ASSERT_EQ(block.ground_objects.size(), layout.ground_objects.size());
	for (std::size_t i = 0; i < layout.ground_objects.size(); i++) {
		EXPECT_EQ(block.ground_objects[i].x, layout.ground_objects[i].x);
		EXPECT_EQ(block.ground_objects[i].y, layout.ground_objects[i].y);
		EXPECT_EQ(block.ground_objects[i].layer, 0);
		EXPECT_EQ(block.ground_objects[i].value, layout.ground_objects[i].value & wmask);
	}
	ASSERT_EQ(block.groups.size(), 2u);
	EXPECT_EQ(block.groups[0].key, -5);
	ASSERT_EQ(block.groups[0].placements.size(), 2u); // (0xCD, 0xCD) dropped
	EXPECT_EQ(block.groups[0].placements[0].x, 3);
	EXPECT_EQ(block.groups[0].placements[0].y, 4);
	EXPECT_EQ(block.groups[0].placements[0].layer, 1);
	EXPECT_EQ(block.groups[0].placements[0].value, 0xABCDEFu & wmask);
	EXPECT_EQ(block.groups[0].placements[1].x, 0xCD);
	EXPECT_EQ(block.groups[0].placements[1].y, 0);
	EXPECT_EQ(block.groups[0].placements[1].layer, 3);
	EXPECT_EQ(block.groups[1].key, 12);
	EXPECT_TRUE(block.groups[1].placements.empty());
	ASSERT_EQ(block.markers.size(), 2u);
	EXPECT_EQ(block.markers[0].x, 9);
	EXPECT_EQ(block.markers[0].y, 8);
	EXPECT_EQ(block.markers[0].group, 1);
	EXPECT_EQ(block.markers[0].kind, 3);
	EXPECT_EQ(block.markers[1].kind, 255);
	EXPECT_EQ(block.ids, layout.ids);
	ASSERT_EQ(block.labels.size(), 3u);
	EXPECT_EQ(block.labels[0].name, "town");
	EXPECT_EQ(block.labels[0].x, 5);
	EXPECT_EQ(block.labels[0].y, 7);
	EXPECT_EQ(block.labels[0].a, -1);
	EXPECT_EQ(block.labels[0].b, 2);
	EXPECT_EQ(block.labels[0].c, -3);
	EXPECT_EQ(block.labels[1].name, "");
	EXPECT_EQ(block.labels[2].y, 64);
	ASSERT_EQ(block.points.size(), 1u);
	EXPECT_EQ(block.points[0].a, -7);
	EXPECT_EQ(block.points[0].b, 8);
	EXPECT_EQ(block.points[0].c, 65535);
}

TEST(MapBlock, ParsesBothVariantsFieldByField) {
	const MapBlockLayout layout = full_layout();
	for (std::uint8_t format : { 0, 1 }) {
		std::unique_ptr<MapBlock> block = parse(build_map_block(layout, format), format);
		ASSERT_TRUE(block) << int(format);
		expect_matches(*block, layout, format);
	}
}

TEST(MapBlock, SegWidensNarrowValues) {
	MapBlockLayout layout;
	layout.tiles.assign(kBlockCells, 65535);
	layout.attributes.assign(kBlockCells, 255);
	layout.ids = { 255 };
	std::unique_ptr<MapBlock> block = parse(build_map_block(layout, 1), 1);
	ASSERT_TRUE(block);
	EXPECT_EQ(block->tiles[100], 65535u);
	EXPECT_EQ(block->attributes[100], 255);
	EXPECT_EQ(block->ids, std::vector<std::uint32_t>{ 255 });
}

TEST(MapBlock, OptionalListsMayBeAbsent) {
	MapBlockLayout layout = full_layout();
	layout.points.reset();
	std::unique_ptr<MapBlock> no_points = parse(build_map_block(layout, 0), 0);
	ASSERT_TRUE(no_points);
	EXPECT_EQ(no_points->labels.size(), 3u);
	EXPECT_TRUE(no_points->points.empty());
	layout.labels.reset();
	std::unique_ptr<MapBlock> no_labels = parse(build_map_block(layout, 0), 0);
	ASSERT_TRUE(no_labels);
	EXPECT_TRUE(no_labels->labels.empty());
	EXPECT_EQ(no_labels->attributes[7 * 128 + 5], (7 * 128 + 5) % 251);
}

TEST(MapBlock, ErrorsAtTheEnds) {
	const MapBlockLayout layout = full_layout();
	std::vector<std::uint8_t> bytes = build_map_block(layout, 0);
	Error error{};
	const std::size_t complete = bytes.size();
	bytes.push_back(0);
	EXPECT_FALSE(parse(bytes, 0, &error));
	EXPECT_EQ(error, Error::malformed);
	EXPECT_FALSE(parse(std::span(bytes.data(), complete - 1), 0, &error));
	EXPECT_EQ(error, Error::truncated);

	// One byte after a complete list 4 or 5 is too short for the next count.
	MapBlockLayout short_layout = layout;
	short_layout.labels.reset();
	short_layout.points.reset();
	for (int lists : { 4, 5 }) {
		if (lists == 5) {
			short_layout.labels = layout.labels;
		}
		std::vector<std::uint8_t> b = build_map_block(short_layout, 1);
		b.push_back(0);
		EXPECT_FALSE(parse(b, 1, &error)) << lists;
		EXPECT_EQ(error, Error::truncated) << lists;
	}
	EXPECT_FALSE(parse(bytes, 2, &error));
	EXPECT_EQ(error, Error::unsupported);
}

TEST(MapBlock, HugeCountsAreRefusedBeforeAllocating) {
	MapBlockLayout layout;
	std::vector<std::uint8_t> bytes = build_map_block(layout, 1);
	// The group count follows 8192 × 2 tiles, 2 bytes of count and 8192 attributes.
	const std::size_t at = 8192 * 2 + 2 + 8192;
	bytes[at] = bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0xFF;
	Error error{};
	EXPECT_FALSE(parse(bytes, 1, &error));
	EXPECT_EQ(error, Error::truncated);
	// A count that fits the length but not the rest of the data.
	bytes[at] = 0x00;
	bytes[at + 1] = 0x10;
	bytes[at + 2] = bytes[at + 3] = 0;
	EXPECT_FALSE(parse(bytes, 1, &error));
	EXPECT_EQ(error, Error::truncated);
}

TEST(MapBlock, EveryTruncationIsAnError) {
	const MapBlockLayout layout = full_layout();
	const std::vector<std::uint8_t> bytes = build_map_block(layout, 1);
	// Data that ends right after list 4 or list 5 is a complete block.
	MapBlockLayout through_list4 = layout;
	through_list4.labels.reset();
	MapBlockLayout through_list5 = layout;
	through_list5.points.reset();
	const std::size_t complete4 = build_map_block(through_list4, 1).size();
	const std::size_t complete5 = build_map_block(through_list5, 1).size();
	// Cuts across the fixed grids are all alike; walk the lists byte by byte.
	for (std::size_t n = 0; n < bytes.size(); n += (n < 8192 * 3 ? 997 : 1)) {
		if (n == complete4 || n == complete5) {
			continue;
		}
		Error error{};
		EXPECT_FALSE(parse(std::span(bytes.data(), n), 1, &error)) << n;
		EXPECT_EQ(error, Error::truncated) << n;
	}
}

TEST(MapBlock, BlockFileNames) {
	EXPECT_EQ(block_file_name(0x7f80, 0x7e9a, ".s32"), "7f807e9a.s32");
	EXPECT_EQ(block_file_name(0x7f00, 0x7e00, ".seg"), "7f007e00.seg");
	EXPECT_EQ(block_file_name(1, 2, ".s32"), "00010002.s32");
	EXPECT_EQ(block_file_name(0x12345, 0xFFFFFFFF, ".seg"), "12345ffffffff.seg");
}

TEST(MapBlock, EmptyBlock) {
	const std::unique_ptr<MapBlock> block = std::make_unique<MapBlock>(make_empty_block());
	EXPECT_EQ(block->format, 2);
	for (std::size_t i = 0; i < kBlockCells; i++) {
		ASSERT_EQ(block->tiles[i], 0u);
		ASSERT_EQ(block->attributes[i], 1);
	}
	EXPECT_TRUE(block->groups.empty());
}

class MapBlockLoading : public ::testing::Test {
protected:
	void SetUp() override {
		set_stream_cache({}, {});
		(void)scan_extra_maps({});
	}
	void TearDown() override { set_stream_cache({}, {}); }

	std::unique_ptr<MapBlock> load(std::uint32_t map, std::uint32_t bx, std::uint32_t by, Error *error = nullptr) {
		Result<MapBlock> r = load_map_block(root.path(), map, bx, by);
		if (!r) {
			if (error) {
				*error = r.error();
			}
			return nullptr;
		}
		return std::make_unique<MapBlock>(std::move(*r));
	}

	test::TempDir root;
};

TEST_F(MapBlockLoading, PrefersS32ThenSegThenEmpty) {
	MapBlockLayout layout;
	layout.ids = { 5 };
	const std::filesystem::path folder = root / "map" / "4";
	test::write_file(folder / "7f807e9a.s32", build_map_block(layout, 0));
	test::write_file(folder / "7f807e9a.seg", build_map_block(layout, 1));
	test::write_file(folder / "7f807e9b.seg", build_map_block(layout, 1));
	test::write_file(folder / "7f807e9c.s32", std::vector<std::uint8_t>{ 1, 2, 3 });
	test::write_file(folder / "7f807e9c.seg", build_map_block(layout, 1));

	std::unique_ptr<MapBlock> s32 = load(4, 0x7f80, 0x7e9a);
	ASSERT_TRUE(s32);
	EXPECT_EQ(s32->format, 0);
	std::unique_ptr<MapBlock> seg = load(4, 0x7f80, 0x7e9b);
	ASSERT_TRUE(seg);
	EXPECT_EQ(seg->format, 1);
	// A malformed ".s32" is an error even beside a good ".seg".
	Error error{};
	EXPECT_FALSE(load(4, 0x7f80, 0x7e9c, &error));
	EXPECT_EQ(error, Error::truncated);
	std::unique_ptr<MapBlock> none = load(4, 0x7f80, 0x7e9d);
	ASSERT_TRUE(none);
	EXPECT_EQ(none->format, 2);
	EXPECT_EQ(none->attributes[0], 1);
}

TEST_F(MapBlockLoading, UnreadableS32FallsBackToSeg) {
	MapBlockLayout layout;
	const std::filesystem::path folder = root / "map" / "4";
	// A directory in place of the ".s32" file cannot be sized as a file.
	std::filesystem::create_directories(folder / "00010001.s32");
	test::write_file(folder / "00010001.seg", build_map_block(layout, 1));
	std::unique_ptr<MapBlock> block = load(4, 1, 1);
	ASSERT_TRUE(block);
	EXPECT_EQ(block->format, 1);
}

TEST_F(MapBlockLoading, MissingBlockIsReportedOnlyWithStreaming) {
	const std::uint32_t map = 4301;
	const std::filesystem::path folder = root / "map" / std::to_string(map);
	test::write_file(folder / "_files", "0002000a.s32\n");
	std::vector<std::string> requests;
	const std::size_t before = missing_count();
	ASSERT_TRUE(load(map, 2, 10));
	EXPECT_EQ(missing_count(), before);

	set_stream_cache(root / "cache", [&](std::string_view request, const std::filesystem::path &) {
		requests.emplace_back(request);
	});
	std::unique_ptr<MapBlock> block = load(map, 2, 10);
	ASSERT_TRUE(block);
	EXPECT_EQ(block->format, 2);
	EXPECT_EQ(requests, std::vector<std::string>{ "map/4301/0002000a.s32" });
	EXPECT_EQ(missing_count(), before + 1);
	test::write_file(folder / "0002000a.s32", build_map_block({}, 0));
	EXPECT_TRUE(prune_missing());
	EXPECT_EQ(missing_count(), before);
}

} // namespace
} // namespace vx::assets
