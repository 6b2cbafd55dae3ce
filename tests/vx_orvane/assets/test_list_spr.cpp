#include "vx_orvane/assets/list_spr.h"

#include "tests/vx_orvane/assets/fixture_writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace vx::assets {
namespace {

using test::sprite_list_text;

std::vector<std::string> as_strings(const std::vector<std::string_view> &views) {
	return std::vector<std::string>(views.begin(), views.end());
}

ListSpr build(const std::vector<std::string> &records) {
	const std::vector<std::string_view> views(records.begin(), records.end());
	return build_sprite_list(views, static_cast<std::int32_t>(records.size()));
}

TEST(ListNumber, FollowsTheSignAndWrapRules) {
	struct Case {
		const char *text;
		std::int32_t value;
		std::size_t end;
	};
	const Case cases[] = {
		{ "123 4", 123, 3 },
		{ "  -  45x", -45, 7 },
		{ "-x45", 45, 4 },
		{ "-=7", 7, 3 },
		{ "a-b-9", -9, 5 },
		{ "4294967297", 1, 10 },
		{ "2147483648", INT_MIN, 10 },
		{ "-2147483648", INT_MIN, 11 },
		{ "no digits", 0, 9 },
		{ "", 0, 0 },
	};
	for (const Case &c : cases) {
		std::size_t pos = 0;
		EXPECT_EQ(read_list_number(c.text, pos), c.value) << c.text;
		EXPECT_EQ(pos, c.end) << c.text;
	}
}

TEST(SplitList, TakesDeclaredCountOfRecords) {
	struct Case {
		const char *what;
		std::string text;
		std::int32_t count;
		std::vector<std::string> records;
	};
	const Case cases[] = {
		{ "lines", "3 sprites\r\nA\r\nB\r\nC", 3, { "A", "B", "C" } },
		{ "lines beyond the count are ignored", "2\r\nA\r\nB\r\nC", 2, { "A", "B" } },
		{ "missing lines are empty", "4\r\nA\r\nB", 4, { "A", "B", "", "" } },
		{ "bare line feed does not split", "2\r\nA\nB\r\nC", 2, { "A\nB", "C" } },
		{ "final line break gives an empty record", "3\r\nA\r\nB\r\n", 3, { "A", "B", "" } },
		{ "hash layout pads", "3\r\n#0 first#1 second", 3, { " first", " second", "" } },
		{ "hash digits are ignored", "3\r\n#5a#7b#9c", 3, { "a", "b", "c" } },
		{ "hash layout keeps line breaks", "2\r\n#0x\r\n#1y", 2, { "x\r\n", "y" } },
		{ "count 0", "0\r\n", 0, {} },
		{ "count 0 without record area", "0", 0, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Result<SplitList> split = split_list(c.text);
		ASSERT_TRUE(split) << error_name(split.error());
		EXPECT_EQ(split->count, c.count);
		EXPECT_EQ(as_strings(split->records), c.records);
	}
}

TEST(SplitList, RejectsBadCountsAndMissingRecords) {
	struct Case {
		const char *text;
		Error error;
	};
	const Case cases[] = {
		{ "-1\r\nA", Error::malformed },
		{ "65537\r\nA", Error::malformed },
		{ "2147483647\r\nA", Error::malformed },
		{ "2 no line break", Error::truncated },
		{ "2\r\n", Error::truncated },
		{ "2\r", Error::truncated },
	};
	for (const Case &c : cases) {
		Result<SplitList> split = split_list(c.text);
		ASSERT_FALSE(split) << c.text;
		EXPECT_EQ(split.error(), c.error) << c.text;
	}
	EXPECT_FALSE(read_single_list("-3\r\nA"));
}

TEST(KeyedList, KeepsKeysUpTo65535) {
	const auto records = parse_keyed_list("ignored 12 #3 three#70000 big#65535last#x none#007zero#");
	// The last "#" has no key and is skipped.
	ASSERT_EQ(records.size(), 3u);
	EXPECT_EQ(records[0].first, 3);
	EXPECT_EQ(records[0].second, " three");
	EXPECT_EQ(records[1].first, 65535);
	EXPECT_EQ(records[1].second, "last");
	EXPECT_EQ(records[2].first, 7);
	EXPECT_EQ(records[2].second, "zero");
	EXPECT_TRUE(parse_keyed_list("no records").empty());
}

TEST(ListRecords, BlankOrZero) {
	for (const char *blank : { "", " ", "\t\r\n ", "0", " 0\r\n", "\t0\t" }) {
		EXPECT_TRUE(is_blank_or_zero(blank)) << '"' << blank << '"';
	}
	for (const char *real : { "00", "1", "0 0", "x", "0x" }) {
		EXPECT_FALSE(is_blank_or_zero(real)) << '"' << real << '"';
	}
}

TEST(ListRecords, AliasFollowsTheLeadDirectly) {
	EXPECT_EQ(record_alias("12=7 name"), 7);
	EXPECT_EQ(record_alias("  12=-7"), -7);
	EXPECT_EQ(record_alias("12 =7"), -1);
	EXPECT_EQ(record_alias("12"), -1);
	EXPECT_EQ(record_alias("name only"), -1);
	EXPECT_EQ(record_alias("12="), 0);

	ListSpr list = build({ "12=7 x", "12 =7 x" });
	EXPECT_EQ(list.definitions[0].lead, 12);
	EXPECT_EQ(list.definitions[0].alias, 7);
	EXPECT_EQ(list.definitions[1].lead, 12);
	EXPECT_EQ(list.definitions[1].alias, -1);
}

TEST(ListRecords, EmptyRecordHasEveryDefault) {
	ListSpr list = build({ "" });
	ASSERT_EQ(list.count, 1);
	const SpriteDefinition &d = list.definitions[0];
	EXPECT_EQ(d.lead, 0);
	EXPECT_EQ(d.alias, -1);
	EXPECT_TRUE(d.footprints.empty());
	EXPECT_EQ(d.attr101, -1);
	EXPECT_EQ(d.attr102, 1);
	EXPECT_EQ(d.attr103, 1);
	EXPECT_EQ(d.attr104, 0);
	EXPECT_TRUE(d.attr105.empty());
	EXPECT_TRUE(d.attr106.empty());
	EXPECT_EQ(d.attr107, 0);
	EXPECT_EQ(d.attr108, 0);
	EXPECT_EQ(d.attr109_a, 0);
	EXPECT_EQ(d.attr109_b, -1);
	EXPECT_EQ(d.frame_rate, 24);
	EXPECT_EQ(d.attr111, 0);
	EXPECT_EQ(d.attr112, -1);
	EXPECT_EQ(d.action_count, 123);
	ASSERT_EQ(d.actions, list.actions.data());
	for (std::uint32_t code = 0; code < 123; code++) {
		EXPECT_EQ(d.action(code), nullptr);
	}
	EXPECT_TRUE(list.absent.empty());
	EXPECT_TRUE(list.sources.empty());
	EXPECT_FALSE(list.split);
}

TEST(ListRecords, EveryAttributeIsReadFieldByField) {
	ListSpr list = build({
		"5=3 knight 100.2(0 0 2 1)(-2 -1 0 0) 101.7 102.9 103.-2 104.300 105.3(1 2 3) "
		"106.(10 20 30 40 50) 107.(3 2) 108.2 109.(4 -9) 111.3 112.77 113.99 114.1 116.2 117.3 118.4 "
		"0.1 2 10 1 3!<5 11 0 6>]42 110.12 1.0 1 5 2 3",
	});
	const SpriteDefinition &d = list.definitions[0];
	EXPECT_EQ(d.lead, 5);
	EXPECT_EQ(d.alias, 3);
	ASSERT_EQ(d.footprints.size(), 2u);
	EXPECT_EQ(d.footprints[0].x0, 0);
	EXPECT_EQ(d.footprints[0].x1, 2);
	EXPECT_EQ(d.footprints[0].y1, 1);
	EXPECT_EQ(d.footprints[1].x0, -2);
	EXPECT_EQ(d.footprints[1].y0, -1);
	EXPECT_EQ(d.attr101, 7);
	EXPECT_EQ(d.attr102, 9);
	EXPECT_EQ(d.attr103, -2);
	EXPECT_EQ(d.attr104, 300);
	EXPECT_EQ(std::vector<std::int32_t>(d.attr105.begin(), d.attr105.end()), (std::vector<std::int32_t>{ 1, 2, 3 }));
	EXPECT_EQ(std::vector<std::int32_t>(d.attr106.begin(), d.attr106.end()),
		(std::vector<std::int32_t>{ 10, 20, 30, 40, 50 }));
	EXPECT_EQ(d.attr107, 3 | (2 << 4));
	EXPECT_EQ(d.attr108, 2);
	EXPECT_EQ(d.attr109_a, 4);
	EXPECT_EQ(d.attr109_b, -9);
	EXPECT_EQ(d.frame_rate, 12);
	EXPECT_EQ(d.attr111, 3);
	EXPECT_EQ(d.attr112, 77);

	const SpriteAction *walk = d.action(0);
	ASSERT_NE(walk, nullptr);
	EXPECT_EQ(walk->directional, 1);
	ASSERT_EQ(walk->frame_count, 2u);
	const SpriteFrame &f0 = walk->frames[0];
	EXPECT_EQ(f0.image, 10);
	EXPECT_EQ(f0.sub_frame, 1);
	EXPECT_EQ(f0.duration_ms, 125); // 3 ticks at 24 per second
	EXPECT_EQ(f0.flags, frame_hit);
	EXPECT_EQ(f0.sound_count, 1);
	EXPECT_EQ(f0.sound_ids[0], 5);
	EXPECT_EQ(f0.sound_exclusive, 0);
	EXPECT_EQ(f0.source_sprite, -1);
	EXPECT_EQ(f0.effect_sprite, -1);
	const SpriteFrame &f1 = walk->frames[1];
	EXPECT_EQ(f1.image, 11);
	EXPECT_EQ(f1.duration_ms, 250);
	EXPECT_EQ(f1.flags, frame_flag_2 | frame_effect);
	EXPECT_EQ(f1.effect_sprite, 42);

	// After attribute 110 the rate is 12: 3 ticks last 250 ms.
	const SpriteAction *second = d.action(1);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(second->directional, 0);
	ASSERT_EQ(second->frame_count, 1u);
	EXPECT_EQ(second->frames[0].image, 5);
	EXPECT_EQ(second->frames[0].sub_frame, 2);
	EXPECT_EQ(second->frames[0].duration_ms, 250);

	EXPECT_EQ(list.frames.size(), 3u);
	EXPECT_EQ(list.footprints.size(), 2u);
	EXPECT_EQ(list.values.size(), 8u);
}

TEST(ListRecords, SoundMarkersKeepThreeAndTheLastKind) {
	ListSpr list = build({ "1 0.0 1 7 0 2<10[11^12<13", "1 0.0 1 7 0 2<10[11 " });
	const SpriteFrame &a = list.definitions[0].action(0)->frames[0];
	EXPECT_EQ(a.sound_count, 3);
	EXPECT_EQ(a.sound_ids[0], 10);
	EXPECT_EQ(a.sound_ids[1], 11);
	EXPECT_EQ(a.sound_ids[2], 12);
	EXPECT_EQ(a.sound_exclusive, 0);
	const SpriteFrame &b = list.definitions[1].action(0)->frames[0];
	EXPECT_EQ(b.sound_count, 2);
	EXPECT_EQ(b.sound_exclusive, 1);
}

TEST(ListRecords, ModifierBracesAreSkipped) {
	ListSpr list = build({ "1 0.0 2 7 0 2{55}66! 8 0 1" });
	const SpriteAction *a = list.definitions[0].action(0);
	ASSERT_NE(a, nullptr);
	ASSERT_EQ(a->frame_count, 2u);
	EXPECT_EQ(a->frames[0].flags, frame_hit);
	EXPECT_EQ(a->frames[1].image, 8);
}

TEST(ListRecords, LaterItemsReplaceEarlierOnes) {
	ListSpr list = build({ "1 101.1 101.2 105.2(1 2) 105.0 0.0 1 3 0 1 0.0 2 4 0 1 5 0 1 100.0" });
	const SpriteDefinition &d = list.definitions[0];
	EXPECT_EQ(d.attr101, 2);
	EXPECT_EQ(d.attr105.size(), 2u); // a count below 1 leaves 105 as it was
	EXPECT_TRUE(d.footprints.empty());
	ASSERT_EQ(d.action(0)->frame_count, 2u);
	EXPECT_EQ(d.action(0)->frames[0].image, 4);
}

TEST(ListRecords, ActionCodesAbove122AddNothing) {
	ListSpr list = build({ "1 130.0 4 1 0 1 2 0 1 3 0 1 4 0 1", "1 -5.0 2 1 0 1 2 0 1" });
	EXPECT_TRUE(list.frames.empty());
	for (const SpriteAction &a : list.actions) {
		EXPECT_FALSE(a.defined);
	}
	EXPECT_EQ(list.definitions[0].action(130), nullptr);
}

TEST(ListRecords, ActionAliasCopiesOnlyEarlierDefinitions) {
	ListSpr list = build({
		"1 3.0 2 20 0 1 21 0 1", // sprite 0 defines action 3
		"1 3=0 4=0 5=2", // copies 3 from sprite 0; 4 undefined there; sprite 2 comes later
		"1 5.0 1 30 0 1",
	});
	const SpriteDefinition &d = list.definitions[1];
	const SpriteAction *copied = d.action(3);
	ASSERT_NE(copied, nullptr);
	ASSERT_EQ(copied->frame_count, 2u);
	EXPECT_NE(copied->frames, list.definitions[0].action(3)->frames);
	EXPECT_EQ(copied->frames[1].image, 21);
	EXPECT_EQ(copied->frames[0].source_sprite, 0);
	for (std::uint32_t code : { 4u, 5u }) {
		const SpriteAction *empty = d.action(code);
		ASSERT_NE(empty, nullptr) << code;
		EXPECT_EQ(empty->frame_count, 0u);
		EXPECT_EQ(empty->directional, 0);
	}
}

TEST(ListRecords, FallbackActionsCopyTheirSources) {
	ListSpr list = build({ "1 4.1 1 9 0 1 47.0 1 8 0 1 5.0 1 7 0 1" });
	const SpriteDefinition &d = list.definitions[0];
	for (std::uint32_t code : { 46u, 50u }) {
		const SpriteAction *a = d.action(code);
		ASSERT_NE(a, nullptr) << code;
		EXPECT_EQ(a->directional, 1);
		ASSERT_EQ(a->frame_count, 1u);
		EXPECT_EQ(a->frames[0].image, 9);
		EXPECT_EQ(a->frames[0].source_sprite, -1);
	}
	EXPECT_EQ(d.action(47)->frames[0].image, 8); // defined itself: kept
	EXPECT_EQ(d.action(51)->frames[0].image, 7);
	EXPECT_EQ(d.action(48), nullptr);
}

TEST(ListRecords, FrameDurationsNeverStopTheBuilder) {
	// Rate 0 gives 0; rate -1 with ticks * 1000 wrapping to INT32_MIN has no quotient.
	ListSpr list = build({ "1 110.0 0.0 1 1 0 3", "1 110.-1 0.0 1 1 0 2147483648 1.0 1 1 0 2" });
	EXPECT_EQ(list.definitions[0].action(0)->frames[0].duration_ms, 0);
	EXPECT_EQ(list.definitions[1].frame_rate, -1);
	EXPECT_EQ(list.definitions[1].action(1)->frames[0].duration_ms, -2000);
}

TEST(ListRecords, DamagedCountsAreBoundedByTheRecord) {
	ListSpr list = build({ "1 100.2000000000 1 2 3 4", "1 105.2000000000 1 2" });
	EXPECT_LE(list.definitions[0].footprints.size(), 9u);
	EXPECT_EQ(list.definitions[0].footprints[0].x0, 1);
	EXPECT_LE(list.definitions[1].attr105.size(), 4u);
	EXPECT_EQ(list.definitions[1].attr105[1], 2);
}

TEST(ListRecords, NulByteEndsTheItems) {
	const std::string record("1 101.5\0 102.9", 14);
	ListSpr list = build({ record });
	EXPECT_EQ(list.definitions[0].attr101, 5);
	EXPECT_EQ(list.definitions[0].attr102, 1);
}

TEST(ListSprLookups, DefinitionAndAliasResolution) {
	ListSpr list = build({ "1=1", "1=0", "1=3", "1=4", "1", "1=5", "1=99" });
	list.absent = { false, false, false, false, true };
	EXPECT_EQ(list.definition(4), nullptr);
	EXPECT_NE(list.definition(5), nullptr);
	EXPECT_EQ(list.definition(7), nullptr);

	EXPECT_EQ(list.resolve_alias(0), 0); // 0 -> 1 -> 0 -> ... stops after 8 hops
	EXPECT_EQ(list.resolve_alias(1), 1);
	EXPECT_EQ(list.resolve_alias(2), 4); // 2 -> 3 -> 4, and 4 is absent
	EXPECT_EQ(list.resolve_alias(5), 5); // names itself
	EXPECT_EQ(list.resolve_alias(6), 99); // target past the list
	EXPECT_EQ(list.resolve_alias(-3), -3);
}

TEST(ListSprLookups, ActionBounds) {
	ListSpr list = build({ "1 122.0 0 0.0 0" });
	const SpriteDefinition &d = list.definitions[0];
	ASSERT_NE(d.action(122), nullptr);
	EXPECT_EQ(d.action(122)->frame_count, 0u);
	EXPECT_NE(d.action(0), nullptr);
	EXPECT_EQ(d.action(123), nullptr);
	EXPECT_EQ(d.action(0xFFFFFFFFu), nullptr);
	SpriteDefinition detached;
	EXPECT_EQ(detached.action(0), nullptr);
}

TEST(ListSpr, ReadSingleListAndMoveKeepPointers) {
	const std::string text = sprite_list_text(3, { "10 0.0 1 5 0 3", "11 100.1 1 1 2 2", "12" });
	Result<ListSpr> read = read_single_list(text);
	ASSERT_TRUE(read);
	ListSpr list = std::move(*read);
	EXPECT_EQ(list.count, 3);
	EXPECT_EQ(list.base_count, 3);
	EXPECT_EQ(list.definitions[2].lead, 12);
	const SpriteAction *a = list.definitions[0].action(0);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->frames, list.frames.data());
	EXPECT_EQ(list.definitions[1].footprints.data(), list.footprints.data());
	EXPECT_EQ(list.definitions[1].actions, list.actions.data() + 123);
}

} // namespace
} // namespace vx::assets
