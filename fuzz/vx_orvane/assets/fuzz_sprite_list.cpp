// Reads the input as a sprite list text (and as a keyed list), builds the
// combined lists from it and walks every definition and action.

#include "vx_orvane/assets/list_spr.h"
#include "vx_orvane/assets/sprite_list_loader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Larger lists take the same paths record by record; keeping them small keeps
// the fuzzer fast.
constexpr std::uint64_t largest_fuzzed_count = 4096;

void walk(const vx::assets::ListSpr &list) {
	for (std::uint32_t id = 0; id < list.definitions.size(); id++) {
		const vx::assets::SpriteDefinition *def = list.definition(id);
		(void)list.resolve_alias(static_cast<std::int32_t>(id));
		if (!def) {
			continue;
		}
		for (std::uint32_t code = 0; code <= 123; code++) {
			if (const vx::assets::SpriteAction *action = def->action(code)) {
				for (const vx::assets::SpriteFrame &frame : action->frame_span()) {
					if (frame.sound_count > 3) {
						std::abort();
					}
				}
			}
		}
		for (const vx::assets::FootprintRect &r : def->footprints) {
			(void)r;
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string_view text(reinterpret_cast<const char *>(data), size);
	vx::assets::Result<vx::assets::SplitList> split = vx::assets::split_list(text);
	if (split && static_cast<std::uint64_t>(split->count) <= largest_fuzzed_count) {
		vx::assets::ListSpr list = vx::assets::build_sprite_list(split->records, split->count);
		walk(list);
	}
	(void)vx::assets::find_attr109(text);
	(void)vx::assets::record_name(text);

	std::uint32_t largest_key = 0;
	for (const auto &[key, body] : vx::assets::parse_keyed_list(text)) {
		largest_key = std::max<std::uint32_t>(largest_key, key);
	}
	if (split && static_cast<std::uint64_t>(split->count) <= largest_fuzzed_count && largest_key <= largest_fuzzed_count) {
		vx::assets::SpriteListLayer layer{ std::string(text), vx::assets::SpriteIdSet(64, true) };
		const vx::assets::SpriteListLayer layers[] = { layer, layer };
		if (vx::assets::Result<vx::assets::ListSpr> layered = vx::assets::combine_layers(text, layers, text)) {
			walk(*layered);
		}
		if (vx::assets::Result<vx::assets::ListSpr> combined = vx::assets::combine_split(text, text, layers, text)) {
			walk(*combined);
		}
		if (vx::assets::Result<vx::assets::ListSpr> merged = vx::assets::merge_newer(text, text)) {
			walk(*merged);
		}
	}
	return 0;
}
