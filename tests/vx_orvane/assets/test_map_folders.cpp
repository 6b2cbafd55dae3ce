#include "vx_orvane/assets/map_folders.h"

#include "vx_orvane/assets/data_roots.h"

#include "tests/vx_orvane/assets/fixture_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vx::assets {
namespace {

class MapFolders : public ::testing::Test {
protected:
	void SetUp() override {
		(void)scan_extra_maps({});
		set_stream_cache(root / "cache", [this](std::string_view request, const std::filesystem::path &destination) {
			requests.emplace_back(std::string(request), destination);
		});
	}
	void TearDown() override {
		set_stream_cache({}, {});
		(void)scan_extra_maps({});
	}

	test::TempDir root;
	test::TempDir extra;
	std::vector<std::pair<std::string, std::filesystem::path>> requests;
};

TEST_F(MapFolders, SharedFoldersRenumberTheMap) {
	struct Case {
		std::uint32_t map;
		const char *folder;
	};
	const Case cases[] = {
		{ 200, "200" },
		{ 201, "201" },
		{ 205, "201" },
		{ 208, "201" },
		{ 209, "209" },
		{ 212, "209" },
		{ 213, "213" },
		{ 216, "213" },
		{ 217, "217" },
		{ 220, "217" },
		{ 221, "221" },
		{ 236, "221" },
		{ 237, "237" },
		{ 0x3FFF, "16383" },
		{ 0x4123, "16384" },
		{ 0xFFFFFFFF, "65024" },
		{ 0, "0" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(map_folder(root.path(), c.map), root / "map" / c.folder) << c.map;
	}
}

TEST_F(MapFolders, ExtraRootSuppliesTheMapsItHolds) {
	std::filesystem::create_directories(extra / "map" / "4");
	std::filesystem::create_directories(extra / "map" / "0004");
	std::filesystem::create_directories(extra / "map" / "221");
	test::write_file(extra / "map" / "9", "a file, not a folder");
	const std::vector<std::uint32_t> ids = scan_extra_maps(extra.path());
	EXPECT_EQ(ids, (std::vector<std::uint32_t>{ 4, 4, 221 }));
	EXPECT_EQ(extra_map_root(), extra.path());
	EXPECT_EQ(map_folder(root.path(), 4), extra / "map" / "4");
	EXPECT_EQ(map_folder(root.path(), 5), root / "map" / "5");
	EXPECT_EQ(map_folder(root.path(), 9), root / "map" / "9");
	EXPECT_EQ(map_folder(root.path(), 230), extra / "map" / "221");
}

TEST_F(MapFolders, ScanSkipsNamesThatAreNotIds) {
	std::filesystem::create_directories(extra / "map" / "4a");
	std::filesystem::create_directories(extra / "map" / "12345678901");
	std::filesystem::create_directories(extra / "map" / "4294967296");
	std::filesystem::create_directories(extra / "map" / "-1");
	EXPECT_TRUE(scan_extra_maps(extra.path()).empty());
	EXPECT_TRUE(extra_map_root().empty());
	std::filesystem::create_directories(extra / "map" / "4294967295");
	EXPECT_EQ(scan_extra_maps(extra.path()), std::vector<std::uint32_t>{ 4294967295u });
	test::TempDir nothing;
	EXPECT_TRUE(scan_extra_maps(nothing.path()).empty());
	EXPECT_TRUE(extra_map_root().empty());
}

TEST_F(MapFolders, ReportUsesTheListedNameAndTheCallersMapId) {
	// Map 205 lives in folder 201 but is requested as map 205.
	const std::filesystem::path folder = map_folder(root.path(), 205);
	test::write_file(folder / "_files", "7F807E9A.S32 \r\n7f807e9a.s32\r\n\r\nother.seg\n");
	const std::size_t before = missing_count();
	report_missing_block(folder, 205, 0x7f80, 0x7e9a);
	ASSERT_EQ(requests.size(), 1u);
	EXPECT_EQ(requests[0].first, "map/205/7F807E9A.S32");
	EXPECT_EQ(requests[0].second, root / "map" / "201" / "7F807E9A.S32");
	EXPECT_EQ(missing_count(), before + 1);

	// Twice: one pending entry, two requests.
	report_missing_block(folder, 205, 0x7f80, 0x7e9a);
	EXPECT_EQ(requests.size(), 2u);
	EXPECT_EQ(missing_count(), before + 1);

	// A block the listing does not name is not reported.
	report_missing_block(folder, 205, 1, 1);
	EXPECT_EQ(requests.size(), 2u);

	EXPECT_EQ(replay_missing(), missing_count());
	EXPECT_EQ(requests.back().first, "map/205/7F807E9A.S32");

	EXPECT_FALSE(prune_missing());
	test::write_file(requests[0].second, "arrived");
	EXPECT_TRUE(prune_missing());
	EXPECT_FALSE(prune_missing());
	EXPECT_EQ(missing_count(), before);
}

TEST_F(MapFolders, SegIsFoundWhenTheListingHasNoS32) {
	const std::filesystem::path folder = root / "map" / "4402";
	test::write_file(folder / "_files", "00010002.SEG");
	report_missing_block(folder, 4402, 1, 2);
	ASSERT_EQ(requests.size(), 1u);
	EXPECT_EQ(requests[0].first, "map/4402/00010002.SEG");
	test::write_file(requests[0].second, "x");
	EXPECT_TRUE(prune_missing());
}

TEST_F(MapFolders, ListingIsReadOncePerMap) {
	const std::filesystem::path folder = root / "map" / "4403";
	report_missing_block(folder, 4403, 3, 3); // no "_files" yet: an empty listing is kept
	test::write_file(folder / "_files", "00030003.s32\n");
	report_missing_block(folder, 4403, 3, 3);
	EXPECT_TRUE(requests.empty());
}

TEST_F(MapFolders, CallbackMayReenterTheRegistries) {
	const std::filesystem::path folder = root / "map" / "4404";
	test::write_file(folder / "_files", "00040004.s32\n");
	std::size_t seen = 0;
	set_stream_cache(root / "cache", [&](std::string_view, const std::filesystem::path &) {
		seen = missing_count();
		(void)map_folder(root.path(), 4404);
	});
	report_missing_block(folder, 4404, 4, 4);
	EXPECT_GT(seen, 0u);
	test::write_file(folder / "00040004.s32", "x");
	EXPECT_TRUE(prune_missing());
}

} // namespace
} // namespace vx::assets
