#include "vx_orvane/assets/sprite_store.h"

#include "vx_orvane/assets/data_roots.h"
#include "tests/vx_orvane/assets/fixture_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::assets {
namespace {

using test::TempDir;
using test::write_sprite_pak;
using Bytes = std::vector<std::uint8_t>;

// A list as the loaders leave it, without going through list texts.
ListSpr list_with(std::size_t count, std::int32_t base_count, std::vector<std::uint8_t> sources, bool split) {
	ListSpr list;
	list.definitions.resize(count);
	list.count = static_cast<std::int32_t>(count);
	list.base_count = base_count;
	list.sources = std::move(sources);
	list.split = split;
	return list;
}

class SpriteStoreTest : public ::testing::Test {
protected:
	void SetUp() override {
		set_patch_root({});
		set_stream_cache({}, nullptr);
		sources.client_dir = dir / "main";
	}
	void TearDown() override {
		set_patch_root({});
		set_stream_cache({}, nullptr);
	}

	// Expects `name` to read as `text` (or to fail with `error`).
	static void expect_read(SpriteStore &store, std::string_view name, std::string_view text) {
		Result<Bytes> r = store.read(name);
		ASSERT_TRUE(r) << name << ": " << error_name(r.error());
		EXPECT_EQ(std::string(r->begin(), r->end()), text) << name;
	}
	static void expect_error(SpriteStore &store, std::string_view name, Error error) {
		Result<Bytes> r = store.read(name);
		ASSERT_FALSE(r) << name;
		EXPECT_EQ(r.error(), error) << name;
	}

	TempDir dir;
	SpriteSources sources;
};

TEST_F(SpriteStoreTest, BaseOnlyKeepsTheNumberedPaksItCanOpen) {
	write_sprite_pak(dir / "main", "Sprite", { { "1-0.spr", "main one" } });
	write_sprite_pak(dir / "main", "sprite2", { { "2-0.spr", "numbered two" } });
	write_sprite_pak(dir / "main", "sprite3", { { "3-0.spr", "lost" } });
	std::filesystem::remove(dir / "main" / "sprite3.pak");

	Result<SpriteStore> store = build_sprite_store(sources, list_with(4, 4, {}, false));
	ASSERT_TRUE(store) << error_name(store.error());
	EXPECT_EQ(store->base().numbered.size(), 1u);
	EXPECT_FALSE(store->single_mode());
	expect_read(*store, "1-0.spr", "main one");
	expect_read(*store, "2-0.spr", "numbered two");
	expect_error(*store, "3-0.spr", Error::not_found);

	sources.client_dir = dir / "nowhere";
	Result<SpriteStore> none = build_sprite_store(sources, list_with(4, 4, {}, false));
	ASSERT_FALSE(none);
	EXPECT_EQ(none.error(), Error::not_found);
}

TEST_F(SpriteStoreTest, LooseFilesOfTheMainPakWinOverNumberedPaks) {
	write_sprite_pak(dir / "main", "Sprite", { { "5-0.spr", "main" } });
	write_sprite_pak(dir / "main", "sprite1", { { "5-0.spr", "numbered" } });
	test::write_file(dir / "patch" / "Sprite" / "5-0.SPR", std::string_view("loose"));
	set_patch_root(dir / "patch");
	Result<SpriteStore> store = build_sprite_store(sources, list_with(6, 6, {}, false));
	ASSERT_TRUE(store);
	expect_read(*store, "5-0.spr", "loose");
}

TEST_F(SpriteStoreTest, SingleExtraServesIdsBeyondTheBase) {
	write_sprite_pak(dir / "main", "Sprite", { { "1-0.spr", "main 1" }, { "5-0.spr", "main 5" } });
	write_sprite_pak(dir / "extra", "Sprite", { { "5-0.spr", "extra 5" }, { "6-0.spr", "extra 6" }, { "1-0.spr", "x" } });
	sources.extra_dir = dir / "extra";
	Result<SpriteStore> store = build_sprite_store(sources, list_with(6, 5, {}, false));
	ASSERT_TRUE(store);
	EXPECT_TRUE(store->single_mode());
	expect_read(*store, "1-0.spr", "main 1");
	expect_read(*store, "5-0.spr", "extra 5"); // no fallback to base inside the range
	expect_error(*store, "6-0.spr", Error::not_found); // past the list: base only

	// A numbered pak without data in the extra directory fails the build.
	write_sprite_pak(dir / "extra", "sprite8", { { "8-0.spr", "x" } });
	std::filesystem::remove(dir / "extra" / "sprite8.pak");
	Result<SpriteStore> broken = build_sprite_store(sources, list_with(6, 5, {}, false));
	ASSERT_FALSE(broken);
	EXPECT_EQ(broken.error(), Error::not_found);
}

TEST_F(SpriteStoreTest, SelectorsPickTheSourceArchive) {
	write_sprite_pak(dir / "main", "Sprite", { { "1-0.spr", "main 1" }, { "2-0.spr", "main 2" }, { "3-0.spr", "main 3" } });
	write_sprite_pak(dir / "fill", "Sprite", { { "1-0.spr", "fill 1" }, { "2-0.spr", "fill 2" }, { "3-0.spr", "fill 3" } });
	sources.fill_dir = dir / "fill";
	// Only one source: selector 2 points past the archives and counts as 0.
	Result<SpriteStore> store = build_sprite_store(sources, list_with(4, 1, { 0, 1, 2, 1 }, false));
	ASSERT_TRUE(store);
	EXPECT_EQ(store->extra_count(), 1u);
	expect_read(*store, "1-0.spr", "fill 1"); // never base, though base holds it
	expect_read(*store, "2-0.spr", "main 2");
	expect_error(*store, "3-9.spr", Error::not_found); // selected archive's answer stands
	expect_read(*store, "3-0.spr", "fill 3");

	// Not split: a source that cannot be opened fails the build.
	sources.fill_dir = dir / "missing";
	Result<SpriteStore> broken = build_sprite_store(sources, list_with(4, 1, { 0, 1 }, false));
	ASSERT_FALSE(broken);
	EXPECT_EQ(broken.error(), Error::not_found);
}

TEST_F(SpriteStoreTest, SplitListSearchesBaseThenSelectedThenOtherSources) {
	write_sprite_pak(dir / "main", "Sprite", { { "3500-0.spr", "main" }, { "10-0.spr", "main 10" } });
	write_sprite_pak(dir / "extra", "Sprite", { { "3500-0.spr", "extra" }, { "3500-1.spr", "extra 1" }, { "3600-0.spr", "extra 3600" } });
	write_sprite_pak(dir / "fill", "Sprite", { { "3500-0.spr", "fill" }, { "3500-1.spr", "fill 1" }, { "3500-2.spr", "fill 2" } });
	sources.extra_dir = dir / "extra";
	sources.fill_dir = dir / "fill";
	std::vector<std::uint8_t> selectors(3700, 0);
	selectors[3500] = 2;
	Result<SpriteStore> store = build_sprite_store(sources, list_with(3700, 3000, selectors, true));
	ASSERT_TRUE(store);
	EXPECT_EQ(store->split_threshold(), 3000u);
	expect_read(*store, "3500-0.spr", "main");
	expect_read(*store, "3500-1.spr", "fill 1");
	expect_read(*store, "3500-2.spr", "fill 2");
	expect_read(*store, "3600-0.spr", "extra 3600");
	expect_error(*store, "3500-9.spr", Error::not_found);
	expect_read(*store, "10-0.spr", "main 10");

	// Split: a source that cannot be opened is an empty archive.
	sources.fill_dir = dir / "missing";
	Result<SpriteStore> partial = build_sprite_store(sources, list_with(3700, 3000, selectors, true));
	ASSERT_TRUE(partial);
	EXPECT_EQ(partial->extra_count(), 2u);
	expect_read(*partial, "3500-1.spr", "extra 1");
	expect_error(*partial, "3500-2.spr", Error::not_found);
}

TEST_F(SpriteStoreTest, MovedListLimitsTheFallback) {
	write_sprite_pak(dir / "main", "Sprite", { { "slim_moved.txt", "1234-5.SPR\r\n\r\n99-0.spr \n" }, { "1-0.spr", "main 1" } });
	write_sprite_pak(dir / "extra", "Sprite",
		{ { "1234-5.spr", "moved" }, { "1234-6.spr", "not moved" }, { "99-0.spr", "spaced" }, { "slim_moved.txt", "x" } });
	sources.extra_dir = dir / "extra";
	sources.primary_fallback = true;
	Result<SpriteStore> store = build_sprite_store(sources, list_with(2000, 2000, {}, false));
	ASSERT_TRUE(store);
	EXPECT_EQ(store->fallback_index(), 0);
	EXPECT_EQ(store->moved(), (std::unordered_set<std::string>{ "1234-5.spr", "99-0.spr " }));
	expect_read(*store, "1234-5.Spr", "moved");
	expect_error(*store, "1234-6.spr", Error::not_found);
	expect_error(*store, "99-0.spr", Error::not_found);
	expect_read(*store, "1-0.spr", "main 1");

	// Without a moved list every sprite file missing from base falls back;
	// names that are not sprite files never do.
	write_sprite_pak(dir / "main", "Sprite", { { "1-0.spr", "main 1" } });
	Result<SpriteStore> open = build_sprite_store(sources, list_with(2000, 2000, {}, false));
	ASSERT_TRUE(open);
	EXPECT_TRUE(open->moved().empty());
	expect_read(*open, "1234-6.spr", "not moved");
	expect_error(*open, "slim_moved.txt", Error::not_found);
}

TEST_F(SpriteStoreTest, PendingFromAStreamedPakPassesThrough) {
	write_sprite_pak(dir / "main", "Sprite", { { "7-0.spr", "streamed" } });
	std::filesystem::remove(dir / "main" / "Sprite.pak");
	int requests = 0;
	set_stream_cache(dir / "cache", [&](std::string_view, const std::filesystem::path &) { requests++; });
	Result<SpriteStore> store = build_sprite_store(sources, list_with(8, 8, {}, false));
	ASSERT_TRUE(store);
	expect_error(*store, "7-0.spr", Error::pending);
	EXPECT_EQ(requests, 1);
}

} // namespace
} // namespace vx::assets
