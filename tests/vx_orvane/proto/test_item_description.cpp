#include "vx_orvane/proto/item_description.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx::proto {
namespace {

struct Case {
	const char *name;
	std::vector<std::uint8_t> block;
	std::uint32_t version;
	std::optional<std::string> expected;
};

TEST(ItemDescription, BlocksBecomeTextLines) {
	const Case cases[] = {
		{ "empty block is an empty description", {}, 0, "" },
		{ "end code alone gives the tail line", { 0x00 }, 0, "$1142 0.\n" },
		{ "base value with enchantment before materials", { 0x01, 0x05, 0x08, 0x64, 0x00, 0x00, 0x00, 0x02, 0x03, 0x00 }, 0,
			"$1119 5+3/8+3.\n$1142 100.\n" },
		{ "base value with material", { 0x01, 0x05, 0x08, 0x04, 0x64, 0x00, 0x00, 0x00, 0x00 }, 20000,
			"$1119 5+0/8+0.\n$1154.\n$1142 100.\n" },
		{ "no material byte up to version 10216", { 0x01, 0x05, 0x08, 0x04, 0x64, 0x00, 0x00 }, 10216, "$1119 5+0/8+0.\n$1142 25604.\n" },
		{ "negative enchantment", { 0x01, 0x05, 0x08, 0x00, 0x00, 0x00, 0x00, 0x02, 0xfe }, 0, "$1119 5-2/8-2.\n$1142 0.\n" },
		{ "single base value", { 0x13, 0xfd, 0x07, 0x00, 0x00, 0x00 }, 0, "$1082 -3+0.\n$1142 7.\n" },
		{ "plain negative", { 0x03, 0xff }, 0, "$1122 -1.\n$1142 0.\n" },
		{ "plus positive", { 0x05, 0x03 }, 0, "$1124 +3.\n$1142 0.\n" },
		{ "plus zero", { 0x06, 0x00 }, 0, "$1125 +0.\n$1142 0.\n" },
		{ "bit set", { 0x07, 0x05 }, 0, "$1126 : $1127$1129.\n$1142 0.\n" },
		{ "bare lines", { 0x04, 0x10, 0x12 }, 0, "$1123.\n$1138.\n$1140.\n$1142 0.\n" },
		{ "codes 8 and 13", { 0x08, 0x01, 0x0d, 0xff }, 0, "$1131 +1.\n$1136 -1.\n$1142 0.\n" },
		{ "u16 plus values", { 0x0e, 0x10, 0x27, 0x0f, 0x02, 0x00, 0x20, 0x01, 0x00 }, 0,
			"$1137 +10000.\n$1150 +2.\n$1673 +1.\n$1142 0.\n" },
		{ "u16 plain values", { 0x1a, 0x05, 0x00, 0x1f, 0x06, 0x00 }, 0, "$1182 5.\n$1137 6.\n$1142 0.\n" },
		{ "text reference", { 0x19, 0x10, 0x04 }, 0, "$1181 $1040.\n$1142 0.\n" },
		{ "codes 27 to 30", { 0x1b, 0x01, 0x1e, 0xfe }, 0, "$1059 1.\n$1062 -2.\n$1142 0.\n" },
		{ "codes 21 and 22 with material", { 0x15, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x16, 0x0b, 0x00, 0x16, 0x05, 0x00, 0x00, 0x00 }, 20000,
			"$1120 10.\n$1121 11.\n$1172.\n$1142 5.\n" },
		{ "code 23 carries values only", { 0x17, 0x01, 0x02, 0x00, 0x00, 0x00 }, 20000, "$1151.\n$1142 2.\n" },
		{ "material 23 adds no line", { 0x17, 0x17, 0x02, 0x00, 0x00, 0x00 }, 20000, "$1142 2.\n" },
		{ "codes 17, 20 and 24", { 0x11, 0x01, 0x14, 0x02, 0x18, 0x03 }, 0, "$1139 +1.\n$1141 +2.\n$1143 +3.\n$1142 0.\n" },
		{ "bytes after the end code are ignored", { 0x04, 0x00, 0xff, 0xff }, 0, "$1123.\n$1142 0.\n" },
		{ "lone code 2", { 0x02 }, 0, std::nullopt },
		{ "code 33", { 0x21 }, 0, std::nullopt },
		{ "unknown code after good lines", { 0x04, 0x33 }, 0, std::nullopt },
		{ "code 25 without its value", { 0x19 }, 0, std::nullopt },
		{ "code 5 without its value", { 0x05 }, 0, std::nullopt },
		{ "base value cut short", { 0x01, 0x05, 0x08, 0x64, 0x00 }, 0, std::nullopt },
		{ "enchantment marker without value", { 0x01, 0x05, 0x08, 0x64, 0x00, 0x00, 0x00, 0x02 }, 0, std::nullopt },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::vector<std::uint8_t> exact = c.block;
		EXPECT_EQ(describe_item_attributes(ByteView(exact.data(), exact.size()), c.version), c.expected);
	}
}

} // namespace
} // namespace vx::proto
