#include "vx_orvane/assets/item_extra.h"

namespace vx::assets {

namespace {

struct BonusKey {
	std::string_view key;
	std::string_view reference;
};

constexpr BonusKey kBonusKeys[] = {
	{ "hitBonus", "$1124" },
	{ "dmgBonus", "$1125" },
	{ "spBonus", "$1139" },
	{ "expBonus", "$6134" },
	{ "ac", "$1082" },
	{ "mrBonus", "$1150" },
	{ "intBonus", "$1135" },
	{ "wisBonus", "$1134" },
	{ "strBonus", "$1131" },
	{ "dexBonus", "$1132" },
};

const BonusKey *find_bonus_key(std::string_view key) {
	for (const BonusKey &bonus : kBonusKeys) {
		if (bonus.key == key) {
			return &bonus;
		}
	}
	return nullptr;
}

} // namespace

std::vector<std::string_view> split_tokens(std::string_view line) {
	std::vector<std::string_view> tokens;
	std::size_t pos = 0;
	const auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
	while (pos < line.size()) {
		while (pos < line.size() && separator(line[pos])) {
			pos++;
		}
		const std::size_t start = pos;
		while (pos < line.size() && !separator(line[pos])) {
			pos++;
		}
		if (pos > start) {
			tokens.push_back(line.substr(start, pos - start));
		}
	}
	return tokens;
}

std::optional<std::int32_t> parse_int_prefix(std::string_view token) {
	std::size_t pos = 0;
	const bool negative = !token.empty() && token[0] == '-';
	if (negative) {
		pos++;
	}
	const std::size_t digits_start = pos;
	std::int64_t magnitude = 0;
	const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
	while (pos < token.size() && token[pos] >= '0' && token[pos] <= '9') {
		magnitude = magnitude * 10 + (token[pos] - '0');
		if (magnitude > limit) {
			return std::nullopt;
		}
		pos++;
	}
	if (pos == digits_start) {
		return std::nullopt;
	}
	return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

Result<ItemExtraTable> parse_item_extra(std::span<const std::uint8_t> bytes) {
	const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
	ItemExtraTable table;
	std::size_t line_start = 0;
	while (line_start < text.size()) {
		std::size_t line_end = text.find('\n', line_start);
		if (line_end == std::string_view::npos) {
			line_end = text.size();
		}
		const std::vector<std::string_view> tokens = split_tokens(text.substr(line_start, line_end - line_start));
		line_start = line_end + 1;
		if (tokens.size() < 2) {
			continue;
		}
		const std::optional<std::int32_t> icon = parse_int_prefix(tokens[0]);
		if (!icon || *icon <= 0) {
			continue;
		}
		ItemExtra row;
		bool found = false;
		std::size_t k = 1;
		while (k < tokens.size()) {
			const std::string_view key = tokens[k];
			if (k + 1 >= tokens.size()) {
				break;
			}
			const std::string_view value = tokens[k + 1];
			if (key == "screen") {
				const std::optional<std::int32_t> screen = parse_int_prefix(value);
				if (screen && *screen > 0) {
					row.screen = *screen;
					found = true;
				}
				k += 2;
			} else if (key == "set") {
				if (value == "weapon") {
					row.pet_slot = 1;
					found = true;
				} else if (value == "armor") {
					row.pet_slot = 2;
					found = true;
				}
				k += 2;
			} else if (const BonusKey *bonus = find_bonus_key(key)) {
				std::string line(bonus->reference);
				line += ' ';
				line += value;
				row.bonus_lines.push_back(std::move(line));
				found = true;
				k += 2;
			} else {
				k += 1;
			}
		}
		if (found) {
			table[*icon] = std::move(row);
		}
	}
	return table;
}

const ItemExtra *find_item_extra(const ItemExtraTable &table, std::int32_t icon_id) {
	const auto it = table.find(icon_id);
	return it == table.end() ? nullptr : &it->second;
}

} // namespace vx::assets
