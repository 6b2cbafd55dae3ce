#pragma once

#include "vx_orvane/assets/list_spr.h"
#include "vx_orvane/assets/result.h"
#include "vx_orvane/assets/sprite_archive.h"
#include "vx_orvane/assets/sprite_sources.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::assets {

// Combines the sprite lists of the main client, a newer client and a filling
// client into the one ListSpr a world uses, recording per sprite id which
// source supplies its art (`sources`), which ids have no sprite (`absent`) and
// whether the list came from the split combination (`split`).

// A source's list text (empty in the split combination) and the sprite ids
// whose files its sprite archives hold.
struct SpriteListLayer {
	std::string text;
	SpriteIdSet ids;

	bool holds(std::uint32_t id) const { return id < ids.size() && ids[id]; }
};

// The world view's entry: chooses the split, layered, newer, patch-only,
// rules-list or plain client combination, the first that applies.
Result<ListSpr> load_sprite_list(const SpriteSources &sources);

Result<ListSpr> load_split(const SpriteSources &sources, std::string_view split_text);
Result<ListSpr> load_layered(const SpriteSources &sources);
Result<ListSpr> load_client_list(const SpriteSources &sources);
Result<ListSpr> merge_newer(std::string_view base, std::string_view newer);
Result<ListSpr> combine_layers(std::string_view base, std::span<const SpriteListLayer> layers, std::string_view patch);
Result<ListSpr> combine_split(std::string_view base, std::string_view split_text,
	std::span<const SpriteListLayer> layers, std::string_view patch);

// The extra source's list text.
Result<std::string> newer_list(const SpriteSources &sources, std::string_view base_text);

// "list.spr" (or another entry) of a directory's enciphered "Text" archive.
Result<std::string> read_list_text(const std::filesystem::path &directory, std::string_view entry);

// The first run of digits of a list text, unsigned (0 when there is none).
std::uint64_t list_text_count(std::string_view text);

// Gives definition i the attribute 109 of newer record i when the newer and
// the base record carry the same name.
void carry_attr109(std::vector<SpriteDefinition> &definitions, std::span<const std::string_view> newer,
	std::span<const std::string_view> base);
// A record's name: the text after its lead (and alias) up to the next digit,
// whitespace runs folded to one space, trailing spaces removed.
std::string record_name(std::string_view record);
// The (x, y) of a "109.(x, y)" item of a record.
std::optional<std::pair<std::int32_t, std::int32_t>> find_attr109(std::string_view record);

} // namespace vx::assets
