#pragma once

#include "vx_orvane/assets/result.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::assets {

// One footprint rectangle of a sprite: an inclusive rectangle of cell offsets
// from the entity's cell (x steps by 2), in the order the list gives them.
struct FootprintRect {
	std::int32_t x0 = 0;
	std::int32_t y0 = 0;
	std::int32_t x1 = 0;
	std::int32_t y1 = 0;
};

// Frame flags.
inline constexpr std::uint8_t frame_hit = 1; // "!"
inline constexpr std::uint8_t frame_flag_2 = 2; // ">"
inline constexpr std::uint8_t frame_effect = 4; // "]"

// One frame of an action.
struct SpriteFrame {
	std::int16_t image = 0; // the heading is added when the action is directional
	std::int16_t sound_ids[3] = { 0, 0, 0 };
	std::uint8_t sound_count = 0;
	std::uint8_t sound_exclusive = 0; // 1 when the last sound marker was "["
	std::uint8_t sub_frame = 0;
	std::uint8_t flags = 0;
	std::int16_t duration_ms = 0;
	std::int16_t source_sprite = -1; // the sprite an action alias copied from
	std::int16_t effect_sprite = -1;
};
static_assert(sizeof(SpriteFrame) == 18);

// One action slot of a sprite. A definition with no frames is still defined.
struct SpriteAction {
	std::uint8_t directional = 0;
	bool defined = false;
	const SpriteFrame *frames = nullptr; // into ListSpr::frames; null when undefined
	std::uint64_t frame_count = 0;

	std::span<const SpriteFrame> frame_span() const {
		return frames ? std::span<const SpriteFrame>(frames, frame_count) : std::span<const SpriteFrame>();
	}
};

inline constexpr std::int32_t sprite_action_count = 123;

// One sprite of the list. Spans and pointers refer into the owning ListSpr's pools.
struct SpriteDefinition {
	std::int32_t lead = 0;
	std::int32_t alias = -1;
	std::span<const FootprintRect> footprints;
	std::int32_t attr101 = -1;
	std::int32_t attr102 = 1;
	std::int8_t attr103 = 1;
	std::int16_t attr104 = 0;
	std::span<const std::int32_t> attr105;
	std::span<const std::int32_t> attr106;
	std::uint8_t attr107 = 0;
	std::int8_t attr108 = 0;
	std::int8_t attr109_a = 0;
	std::int32_t attr109_b = -1;
	std::int16_t frame_rate = 24;
	std::int8_t attr111 = 0;
	std::int16_t attr112 = -1;
	const SpriteAction *actions = nullptr; // this sprite's 123 slots
	std::int32_t action_count = sprite_action_count;

	// The slot of `code`, or null when it is beyond 122 or not defined.
	const SpriteAction *action(std::uint32_t code) const;
};

// The sprite list: one definition per sprite id, with pooled frames,
// footprints and attribute values. Built once, never changed; moving keeps the
// internal pointers valid, so it is moved, never copied.
struct ListSpr {
	ListSpr() = default;
	ListSpr(ListSpr &&) = default;
	ListSpr &operator=(ListSpr &&) = default;
	ListSpr(const ListSpr &) = delete;
	ListSpr &operator=(const ListSpr &) = delete;

	std::int32_t count = 0; // number of definitions
	std::int32_t base_count = 0; // declared count of the base list
	std::vector<SpriteDefinition> definitions; // index = sprite id
	std::vector<bool> absent; // set: no sprite at that id; ids past the end are present
	std::vector<std::uint8_t> sources; // per id: 0 = main client, k = k-th layer source
	bool split = false;
	std::vector<SpriteAction> actions; // 123 per definition, slot a of sprite i at i * 123 + a
	std::vector<SpriteFrame> frames;
	std::vector<FootprintRect> footprints;
	std::vector<std::int32_t> values; // attributes 105 and 106

	// Null when the id is past the definitions or marked absent.
	const SpriteDefinition *definition(std::uint32_t id) const;
	// Follows `alias` links, at most 8 hops.
	std::int32_t resolve_alias(std::int32_t id) const;
};

// A list text split into its declared count and that many record views.
struct SplitList {
	std::int32_t count = 0;
	std::vector<std::string_view> records;
};

// The largest declared count accepted: sprite ids are 16-bit throughout the
// client's data, so a larger count can only come from a damaged list.
inline constexpr std::int32_t largest_list_count = 65536;

// malformed for a negative count (or one past largest_list_count); truncated
// for a positive count with no record area or no record.
Result<SplitList> split_list(std::string_view text);

// "#<key><body>" records of a keyed list, in text order; keys above 65535 and
// records without a key are skipped.
std::vector<std::pair<std::uint16_t, std::string_view>> parse_keyed_list(std::string_view text);

// Only spaces, tabs, line feeds and carriage returns, or "0" between them.
bool is_blank_or_zero(std::string_view record);

// The alias a record names ("<lead>=<alias>"), or -1.
std::int32_t record_alias(std::string_view record);

// Builds the list from record texts; accepts any text.
ListSpr build_sprite_list(std::span<const std::string_view> records, std::int32_t declared_count);

Result<ListSpr> read_single_list(std::string_view text);

// The list format's number rule: skip to the next digit ("-" sets a minus mark,
// " " keeps it, any other byte clears it), read the digits in wrapping 32-bit
// arithmetic; 0 when the text ends first. `pos` moves past the digits.
std::int32_t read_list_number(std::string_view text, std::size_t &pos);

} // namespace vx::assets
