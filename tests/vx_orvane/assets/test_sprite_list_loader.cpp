#include "vx_orvane/assets/sprite_list_loader.h"

#include "vx_orvane/assets/data_roots.h"
#include "tests/vx_orvane/assets/fixture_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::assets {
namespace {

using test::keyed_list_text;
using test::sprite_list_text;
using test::TempDir;

std::vector<std::int32_t> leads(const ListSpr &list) {
	std::vector<std::int32_t> out;
	for (const SpriteDefinition &d : list.definitions) {
		out.push_back(d.lead);
	}
	return out;
}

std::vector<std::uint32_t> absent_ids(const ListSpr &list) {
	std::vector<std::uint32_t> out;
	for (std::uint32_t i = 0; i < list.absent.size(); i++) {
		if (list.absent[i]) {
			out.push_back(i);
		}
	}
	return out;
}

TEST(SpriteListHelpers, ListTextCount) {
	EXPECT_EQ(list_text_count("abc 12 34"), 12u);
	EXPECT_EQ(list_text_count("-7\r\n"), 7u);
	EXPECT_EQ(list_text_count("none"), 0u);
	EXPECT_EQ(list_text_count("99999999999"), 9999999999u);
}

TEST(SpriteListHelpers, FindAttr109) {
	using Pair = std::pair<std::int32_t, std::int32_t>;
	struct Case {
		const char *record;
		std::optional<Pair> value;
	};
	const Case cases[] = {
		{ "1 knight 109.(3 7)", Pair{ 3, 7 } },
		{ "109.(1, -2)", Pair{ 1, -2 } },
		{ "1 x)109.(2 2)", Pair{ 2, 2 } },
		{ "1 x109.(3 7)", std::nullopt },
		{ "1 x109.(3 7) 109.(4 5)", Pair{ 4, 5 } },
		{ "1 109.(8", Pair{ 8, 0 } },
		{ "1 109.3 4", std::nullopt },
		{ "109", std::nullopt },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(find_attr109(c.record), c.value) << c.record;
	}
}

TEST(SpriteListHelpers, RecordName) {
	EXPECT_EQ(record_name("12=7  Big \r\n  knight\t 100.1"), "Big knight");
	EXPECT_EQ(record_name("12 = 7 x"), "x");
	EXPECT_EQ(record_name("  3 name"), "name");
	EXPECT_EQ(record_name("no digits at all"), "");
	EXPECT_EQ(record_name("5"), "");
}

TEST(SpriteListCombining, MergeNewerExtendsTheBase) {
	const std::string base = sprite_list_text(3, { "10 alpha", "11 beta", "12 gamma 109.(1 1)" });
	const std::string newer = sprite_list_text(
		5, { "20 alpha 109.(5 6)", "21 other 109.(7 8)", "22 gamma", "13 delta", "0" });
	Result<ListSpr> list = merge_newer(base, newer);
	ASSERT_TRUE(list);
	EXPECT_EQ(list->base_count, 3);
	EXPECT_EQ(leads(*list), (std::vector<std::int32_t>{ 10, 11, 12, 13, 0 }));
	// Same name: the base record keeps its art but takes 109 from the newer list.
	EXPECT_EQ(list->definitions[0].attr109_a, 5);
	EXPECT_EQ(list->definitions[0].attr109_b, 6);
	EXPECT_EQ(list->definitions[1].attr109_b, -1);
	EXPECT_EQ(list->definitions[2].attr109_b, 1);
	EXPECT_EQ(absent_ids(*list), (std::vector<std::uint32_t>{ 4 }));
	EXPECT_EQ(list->absent.size(), 5u);
	EXPECT_EQ(list->definition(4), nullptr);
	EXPECT_TRUE(list->sources.empty());

	Result<ListSpr> bad = merge_newer(base, "-1\r\nx");
	ASSERT_FALSE(bad);
	EXPECT_EQ(bad.error(), Error::malformed);
}

TEST(SpriteListCombining, PatchReplacesGrowsAndSkipsZero) {
	const std::string base = sprite_list_text(3, { "10 a", "11 b", "12 c" });
	const std::string patch = keyed_list_text({ { 1, " 77 patched" }, { 2, " 0" }, { 8, " 90 far" } });
	Result<ListSpr> list = combine_layers(base, {}, patch);
	ASSERT_TRUE(list);
	EXPECT_EQ(list->base_count, 3);
	EXPECT_EQ(leads(*list), (std::vector<std::int32_t>{ 10, 77, 12, 0, 0, 0, 0, 0, 90 }));
	EXPECT_EQ(absent_ids(*list), (std::vector<std::uint32_t>{ 3, 4, 5, 6, 7 }));
	EXPECT_EQ(list->sources, std::vector<std::uint8_t>(9, 0));
	EXPECT_FALSE(list->split);

	Result<ListSpr> plain = combine_layers(base, {}, "");
	ASSERT_TRUE(plain);
	EXPECT_EQ(plain->sources, std::vector<std::uint8_t>(3, 0));
	EXPECT_TRUE(plain->absent.empty());
}

TEST(SpriteListCombining, LayersSupplyIdsTheirArchivesHold) {
	const std::string base = sprite_list_text(2, { "1 a", "2 b" });
	SpriteListLayer extra{ sprite_list_text(6, { "", "", "3 c", "0", "5=2 e", "6=3 f" }), {} };
	extra.ids = { false, false, true };
	SpriteListLayer fill{ sprite_list_text(7, { "", "", "30 cc", "40 dd", "50 ee", "", "7=6 g" }), {} };
	fill.ids = { false, false, true, true, true };
	const std::vector<SpriteListLayer> layers = { extra, fill };

	Result<ListSpr> list = combine_layers(base, layers, "");
	ASSERT_TRUE(list);
	// 2: extra holds it. 3: extra's record is "0", fill holds it.
	// 4: extra aliases 2, which resolves. 5: extra aliases 3, which resolves.
	// 6: only the fill's alias to itself: nothing.
	EXPECT_EQ(leads(*list), (std::vector<std::int32_t>{ 1, 2, 3, 40, 5, 6, 0 }));
	EXPECT_EQ(list->sources, (std::vector<std::uint8_t>{ 0, 0, 1, 2, 1, 1, 0 }));
	EXPECT_EQ(absent_ids(*list), (std::vector<std::uint32_t>{ 6 }));
}

TEST(SpriteListCombining, AliasCyclesResolveToNothing) {
	const std::string base = sprite_list_text(2, { "1 a", "2 b" });
	const std::vector<SpriteListLayer> layers = {
		{ sprite_list_text(5, { "", "", "1=3 x", "1=2 y", "1=9 z" }), { true, true, true, true, true } },
	};
	Result<ListSpr> list = combine_layers(base, layers, "");
	ASSERT_TRUE(list);
	EXPECT_EQ(absent_ids(*list), (std::vector<std::uint32_t>{ 2, 3, 4 }));
	EXPECT_EQ(list->definition(2), nullptr);

	const std::vector<SpriteListLayer> too_many(255);
	Result<ListSpr> refused = combine_layers(base, too_many, "");
	ASSERT_FALSE(refused);
	EXPECT_EQ(refused.error(), Error::malformed);
}

TEST(SpriteListCombining, SplitListAssignsSourcesByArt) {
	const std::string base = sprite_list_text(2, { "1 a 109.(0 0)", "2 b" });
	const std::string high = keyed_list_text(
		{ { 0, " 9 a 109.(3 4)" }, { 2, " 20 x" }, { 3, " 0" }, { 4, " 4=2 y" }, { 5, " 50 z" }, { 6, " 60 w" } });
	const std::string patch = keyed_list_text({ { 3, " 33 patched" }, { 6, " 66 patched" } });
	std::vector<SpriteListLayer> layers(2);
	layers[0].ids = { false, false, false, false, false, true };
	layers[1].ids = { false, false, false, false, true, true, true };

	Result<ListSpr> list = combine_split(base, high, layers, patch);
	ASSERT_TRUE(list);
	EXPECT_TRUE(list->split);
	EXPECT_EQ(list->base_count, 2);
	EXPECT_EQ(leads(*list), (std::vector<std::int32_t>{ 1, 2, 20, 33, 4, 50, 66 }));
	// 2: no source holds its art: present, source 0. 4: names an alias: 0.
	// 5: the first layer that holds it. 3, 6: patched ids get a source by art too.
	EXPECT_EQ(list->sources, (std::vector<std::uint8_t>{ 0, 0, 0, 0, 0, 1, 2 }));
	EXPECT_TRUE(list->absent.empty());
	EXPECT_EQ(list->definitions[0].attr109_b, 4);

	Result<ListSpr> zero = combine_split(base, keyed_list_text({ { 3, " 0" }, { 4, " 40" } }), {}, "");
	ASSERT_TRUE(zero);
	EXPECT_EQ(absent_ids(*zero), (std::vector<std::uint32_t>{ 2, 3 }));
	EXPECT_EQ(zero->sources, std::vector<std::uint8_t>(5, 0));
}

// Whole loads from client directories laid out on disk.
class SpriteListLoading : public ::testing::Test {
protected:
	void SetUp() override {
		set_patch_root({});
		set_stream_cache({}, nullptr);
		sources.client_dir = dir / "client";
	}

	TempDir dir;
	SpriteSources sources;
};

TEST_F(SpriteListLoading, ClientListAloneOrWithItsPatch) {
	const std::string list = sprite_list_text(3, { "10 a", "11 b", "12 c" });
	test::write_text_archive(dir / "client", { { "list.spr", list } });
	Result<ListSpr> alone = load_sprite_list(sources);
	ASSERT_TRUE(alone) << error_name(alone.error());
	EXPECT_EQ(leads(*alone), (std::vector<std::int32_t>{ 10, 11, 12 }));
	EXPECT_TRUE(alone->sources.empty());

	test::write_text_archive(dir / "client",
		{ { "list.spr", list }, { "list_patch.spr", keyed_list_text({ { 4, " 44 new" } }) } });
	Result<ListSpr> patched = load_sprite_list(sources);
	ASSERT_TRUE(patched);
	EXPECT_EQ(leads(*patched), (std::vector<std::int32_t>{ 10, 11, 12, 0, 44 }));
	EXPECT_EQ(absent_ids(*patched), (std::vector<std::uint32_t>{ 3 }));
	EXPECT_EQ(patched->sources.size(), 5u);
}

TEST_F(SpriteListLoading, RulesListReplacesTheClientList) {
	sources.rules_list = sprite_list_text(2, { "70 r", "71 s" });
	Result<ListSpr> list = load_sprite_list(sources);
	ASSERT_TRUE(list);
	EXPECT_EQ(leads(*list), (std::vector<std::int32_t>{ 70, 71 }));

	sources.rules_list.clear();
	Result<ListSpr> missing = load_sprite_list(sources);
	ASSERT_FALSE(missing);
	EXPECT_EQ(missing.error(), Error::not_found);
}

TEST_F(SpriteListLoading, NewerListMustAddSprites) {
	test::write_text_archive(dir / "client", { { "list.spr", sprite_list_text(2, { "1 a", "2 b" }) } });
	test::write_text_archive(dir / "extra", { { "list.spr", sprite_list_text(2, { "1 a", "2 b" }) } });
	sources.extra_dir = dir / "extra";
	Result<ListSpr> same = load_sprite_list(sources);
	ASSERT_FALSE(same);
	EXPECT_EQ(same.error(), Error::not_found);

	test::write_text_archive(dir / "extra", { { "list.spr", sprite_list_text(3, { "1 a", "2 b", "3 c" }) } });
	Result<ListSpr> newer = load_sprite_list(sources);
	ASSERT_TRUE(newer);
	EXPECT_EQ(newer->base_count, 2);
	EXPECT_EQ(leads(*newer), (std::vector<std::int32_t>{ 1, 2, 3 }));

	// A rules text for the newer list wins unless the extra client's own list is longer.
	sources.rules_extra = sprite_list_text(4, { "", "", "", "4 rules" });
	Result<ListSpr> own = load_sprite_list(sources);
	ASSERT_TRUE(own);
	EXPECT_EQ(leads(*own), (std::vector<std::int32_t>{ 1, 2, 3 }));
	test::write_text_archive(dir / "extra", { { "list.spr", sprite_list_text(2, { "1 a", "2 b" }) } });
	Result<ListSpr> rules = load_sprite_list(sources);
	ASSERT_TRUE(rules);
	EXPECT_EQ(leads(*rules), (std::vector<std::int32_t>{ 1, 2, 0, 4 }));
}

TEST_F(SpriteListLoading, LayeredLoadUsesEachSourcesArchives) {
	test::write_text_archive(dir / "client", { { "list.spr", sprite_list_text(2, { "1 a", "2 b" }) } });
	test::write_text_archive(dir / "extra", { { "list.spr", sprite_list_text(4, { "", "", "3 c", "4 d" }) } });
	test::write_sprite_pak(dir / "extra", "Sprite", { { "2-0.spr", "" } });
	test::write_text_archive(dir / "fill", { { "list.spr", sprite_list_text(4, { "", "", "30 cc", "40 dd" }) } });
	test::write_sprite_pak(dir / "fill", "Sprite", { { "2-0.spr", "" }, { "3-0.spr", "" } });
	sources.extra_dir = dir / "extra";
	sources.fill_dir = dir / "fill";

	Result<ListSpr> list = load_sprite_list(sources);
	ASSERT_TRUE(list) << error_name(list.error());
	EXPECT_EQ(leads(*list), (std::vector<std::int32_t>{ 1, 2, 3, 40 }));
	EXPECT_EQ(list->sources, (std::vector<std::uint8_t>{ 0, 0, 1, 2 }));

	// The fill list falls back to the rules text; one that is not longer than the base is refused.
	std::filesystem::remove(dir / "fill" / "Text.idx");
	sources.rules_fill = sprite_list_text(2, { "1", "2" });
	Result<ListSpr> short_fill = load_sprite_list(sources);
	ASSERT_FALSE(short_fill);
	EXPECT_EQ(short_fill.error(), Error::not_found);

	// In the layered load a source without sprite archives fails the load.
	sources.rules_fill = sprite_list_text(4, { "", "", "", "44" });
	std::filesystem::remove(dir / "fill" / "Sprite.idx");
	Result<ListSpr> no_art = load_sprite_list(sources);
	ASSERT_FALSE(no_art);
	EXPECT_EQ(no_art.error(), Error::not_found);
}

TEST_F(SpriteListLoading, SplitLoadComesFirstAndToleratesMissingArt) {
	test::write_text_archive(dir / "client", {
												 { "list.spr", sprite_list_text(2, { "1 a", "2 b" }) },
												 { "list_high.spr", keyed_list_text({ { 2, " 20 x" }, { 3, " 30 y" } }) },
											 });
	test::write_sprite_pak(dir / "extra", "Sprite", { { "3-0.spr", "" } });
	sources.extra_dir = dir / "extra";
	sources.fill_dir = dir / "missing"; // no archives: claims nothing
	Result<ListSpr> list = load_sprite_list(sources);
	ASSERT_TRUE(list) << error_name(list.error());
	EXPECT_TRUE(list->split);
	EXPECT_EQ(leads(*list), (std::vector<std::int32_t>{ 1, 2, 20, 30 }));
	EXPECT_EQ(list->sources, (std::vector<std::uint8_t>{ 0, 0, 0, 1 }));

	sources.extra_dir.clear();
	sources.fill_dir.clear();
	Result<ListSpr> alone = load_sprite_list(sources);
	ASSERT_TRUE(alone);
	EXPECT_TRUE(alone->split);
	EXPECT_EQ(alone->sources, std::vector<std::uint8_t>(4, 0));
}

} // namespace
} // namespace vx::assets
