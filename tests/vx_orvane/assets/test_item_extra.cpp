#include "vx_orvane/assets/item_extra.h"

#include "tests/vx_orvane/assets/fixture_writer.h"

#include <gtest/gtest.h>

namespace vx::assets {
namespace {

using Lines = std::vector<std::string>;

ItemExtraTable parse(std::string_view text) {
	Result<ItemExtraTable> table = parse_item_extra(test::to_bytes(text));
	EXPECT_TRUE(table);
	return table ? std::move(*table) : ItemExtraTable();
}

TEST(ItemExtra, ReadsKeysAndValues) {
	const ItemExtraTable table = parse("1200 screen 1300 set weapon hitBonus +2 dmgBonus 1\n"
									   "1201\tset armor ac 3 mrBonus -1 expBonus 5% spBonus x\r\n"
									   "1202 intBonus 1 wisBonus 2 strBonus 3 dexBonus 4");
	const ItemExtra *a = find_item_extra(table, 1200);
	ASSERT_TRUE(a);
	EXPECT_EQ(a->screen, 1300);
	EXPECT_EQ(a->pet_slot, 1);
	EXPECT_EQ(a->bonus_lines, (Lines{ "$1124 +2", "$1125 1" }));
	const ItemExtra *b = find_item_extra(table, 1201);
	ASSERT_TRUE(b);
	EXPECT_EQ(b->screen, 0);
	EXPECT_EQ(b->pet_slot, 2);
	EXPECT_EQ(b->bonus_lines, (Lines{ "$1082 3", "$1150 -1", "$6134 5%", "$1139 x" }));
	const ItemExtra *c = find_item_extra(table, 1202);
	ASSERT_TRUE(c);
	EXPECT_EQ(c->bonus_lines, (Lines{ "$1135 1", "$1134 2", "$1131 3", "$1132 4" }));
	EXPECT_EQ(find_item_extra(table, 1203), nullptr);
	EXPECT_EQ(table.size(), 3u);
}

TEST(ItemExtra, LinesThatFindNothingAddNothing) {
	struct Case {
		const char *line;
		bool row;
	};
	const Case cases[] = {
		{ "1200 screen 0", false },
		{ "-5 ac 1", false },
		{ "0 ac 1", false },
		{ "9 hitBonus", false },
		{ "9 set sword", false },
		{ "9 Screen 5", false },
		{ "x ac 1", false },
		{ "9", false },
		{ "", false },
		{ "99999999999 ac 1", false },
		{ "7x ac 1", true },
		{ "9 foo hitBonus 2", true },
		{ "1200 screen 0 ac 3", true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(parse(c.line).size(), c.row ? 1u : 0u) << c.line;
	}
	const ItemExtraTable prefix = parse("7x ac 1");
	EXPECT_TRUE(find_item_extra(prefix, 7));
	const ItemExtraTable skipped = parse("9 foo hitBonus 2");
	ASSERT_TRUE(find_item_extra(skipped, 9));
	EXPECT_EQ(find_item_extra(skipped, 9)->bonus_lines, Lines{ "$1124 2" });
	const ItemExtraTable zero = parse("1200 screen 0 ac 3");
	const ItemExtra *zero_screen = find_item_extra(zero, 1200);
	ASSERT_TRUE(zero_screen);
	EXPECT_EQ(zero_screen->screen, 0);
	EXPECT_EQ(zero_screen->bonus_lines, Lines{ "$1082 3" });
}

TEST(ItemExtra, LaterLineReplacesTheWholeRow) {
	const ItemExtraTable table = parse("9 screen 5 set armor ac 1 ac 2\n9 hitBonus 7\n");
	const ItemExtra *row = find_item_extra(table, 9);
	ASSERT_TRUE(row);
	EXPECT_EQ(row->screen, 0);
	EXPECT_EQ(row->pet_slot, 0);
	EXPECT_EQ(row->bonus_lines, Lines{ "$1124 7" });
}

TEST(ItemExtra, TokensAndIntegers) {
	const std::vector<std::string_view> tokens = split_tokens("  a\tbb\r\rccc  ");
	EXPECT_EQ(tokens, (std::vector<std::string_view>{ "a", "bb", "ccc" }));
	EXPECT_TRUE(split_tokens(" \t\r").empty());
	EXPECT_EQ(parse_int_prefix("12abc"), 12);
	EXPECT_EQ(parse_int_prefix("-2147483648"), INT32_MIN);
	EXPECT_EQ(parse_int_prefix("2147483647"), INT32_MAX);
	EXPECT_FALSE(parse_int_prefix("2147483648"));
	EXPECT_FALSE(parse_int_prefix("-"));
	EXPECT_FALSE(parse_int_prefix("+1"));
	EXPECT_FALSE(parse_int_prefix(""));
}

} // namespace
} // namespace vx::assets
