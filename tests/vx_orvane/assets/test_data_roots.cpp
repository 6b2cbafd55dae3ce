#include "vx_orvane/assets/data_roots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::assets {
namespace {

// The roots are process-wide; every case leaves them as it found them (empty).
class DataRoots : public ::testing::Test {
protected:
	void TearDown() override {
		set_patch_root({});
		set_stream_cache({}, nullptr);
	}
};

TEST_F(DataRoots, StartEmptyAndKeepWhatIsSet) {
	EXPECT_TRUE(patch_root().empty());
	EXPECT_TRUE(stream_cache_root().empty());
	EXPECT_FALSE(stream_cache_installed());

	set_patch_root("/data/patch");
	EXPECT_EQ(patch_root(), std::filesystem::path("/data/patch"));

	set_stream_cache("/data/cache", [](std::string_view, const std::filesystem::path &) {});
	EXPECT_TRUE(stream_cache_installed());
	EXPECT_EQ(stream_cache_root(), std::filesystem::path("/data/cache"));

	set_stream_cache("/data/other", nullptr);
	EXPECT_FALSE(stream_cache_installed());
}

TEST_F(DataRoots, RequestStreamWithoutCallbackDoesNothing) {
	request_stream("_stream/Text/a.tbl", "/nowhere/a.tbl");
	SUCCEED();
}

TEST_F(DataRoots, RequestStreamPassesRequestAndDestination) {
	std::vector<std::pair<std::string, std::filesystem::path>> calls;
	set_stream_cache("/cache", [&](std::string_view request, const std::filesystem::path &destination) {
		calls.emplace_back(std::string(request), destination);
	});
	request_stream("_stream/Tile/3.til", "/cache/Tile/3.til");
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].first, "_stream/Tile/3.til");
	EXPECT_EQ(calls[0].second, std::filesystem::path("/cache/Tile/3.til"));
}

TEST_F(DataRoots, CallbackMayReplaceTheStreamCacheWhileItRuns) {
	int calls = 0;
	set_stream_cache("/first", [&](std::string_view, const std::filesystem::path &) {
		calls++;
		EXPECT_EQ(stream_cache_root(), std::filesystem::path("/first"));
		// Replaces (and so destroys the record's copy of) the running callback.
		set_stream_cache("/second", nullptr);
	});
	request_stream("r", "d");
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(stream_cache_root(), std::filesystem::path("/second"));
	EXPECT_FALSE(stream_cache_installed());
}

} // namespace
} // namespace vx::assets
