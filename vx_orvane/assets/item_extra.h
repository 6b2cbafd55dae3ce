#pragma once

#include "vx_orvane/assets/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx::assets {

// One row of "itemextra.tbl": what the client's own item data lacks for one
// icon. Bonus lines start with a "$<n>" string reference for the text table to
// expand, then a space and the value as written.
struct ItemExtra {
	std::int32_t screen = 0; // icon laid under the item's icon as a glow; 0 = none
	std::int32_t pet_slot = 0; // 0 none, 1 weapon, 2 armor
	std::vector<std::string> bonus_lines;
};

using ItemExtraTable = std::unordered_map<std::int32_t, ItemExtra>;

// Lines of "<icon id> <key> <value> ..."; lines without a known key and value
// add nothing, and a later line for an icon replaces the earlier one whole.
// Content never makes it fail.
Result<ItemExtraTable> parse_item_extra(std::span<const std::uint8_t> bytes);
const ItemExtra *find_item_extra(const ItemExtraTable &table, std::int32_t icon_id);

// Maximal runs of bytes other than space, tab and carriage return.
std::vector<std::string_view> split_tokens(std::string_view line);
// An optional '-' and at least one digit, read up to the first non-digit; no
// value when there is no digit or the number leaves the 32-bit range.
std::optional<std::int32_t> parse_int_prefix(std::string_view token);

} // namespace vx::assets
