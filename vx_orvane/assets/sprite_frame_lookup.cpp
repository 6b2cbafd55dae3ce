#include "vx_orvane/assets/sprite_frame_lookup.h"

namespace vx::assets {

namespace {

constexpr std::uint32_t kLastAction = 122;

// Which attribute-106 value a fallback action picks (1-based; 0 = none).
// The table keeps its rows.
// clang-format off
constexpr std::uint8_t kFallbackPick[44] = {
	0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	0, 5, 0, 0, 0,
};
// clang-format on

const SpriteAction *signed_action(const SpriteDefinition &def, std::uint8_t code) {
	const std::int8_t value = static_cast<std::int8_t>(code);
	if (value < 0) {
		return nullptr;
	}
	return def.action(static_cast<std::uint32_t>(value));
}

std::int32_t attr101_of(const ListSpr &list, std::int32_t sprite) {
	if (sprite < 0) {
		return -1;
	}
	const SpriteDefinition *def = list.definition(static_cast<std::uint32_t>(sprite));
	return def ? def->attr101 : -1;
}

SpriteFrameLookup still_picture(const ListSpr &list, const SpriteDefinition &def, const SpriteFrameRequest &request) {
	SpriteFrameLookup out;
	out.found = false;
	out.action = static_cast<std::int8_t>(request.action);
	out.sprite = (def.attr112 >= 0 && static_cast<std::int8_t>(request.heading) == 6) ? def.attr112 : request.sprite;
	out.file_sprite = list.resolve_alias(out.sprite);
	out.image = 0;
	out.image_again = 0;
	out.attr101 = attr101_of(list, out.sprite);
	return out;
}

} // namespace

Result<SpriteFrameLookup> lookup_sprite_frame(const ListSpr &list, const SpriteFrameRequest &request) {
	if (request.sprite < 0) {
		return Error::not_found;
	}
	const SpriteDefinition *def = list.definition(static_cast<std::uint32_t>(request.sprite));
	if (!def) {
		return Error::not_found;
	}

	std::uint32_t chosen = 0;
	if (request.action <= kLastAction && def->action(request.action)) {
		chosen = request.action;
	} else if (static_cast<std::int8_t>(request.action) <= 0) {
		return still_picture(list, *def, request);
	} else if (signed_action(*def, request.fallback)) {
		chosen = static_cast<std::uint32_t>(static_cast<std::int8_t>(request.fallback));
	}

	const SpriteAction *act = def->action(chosen);
	if (!act || act->frame_count == 0 || !act->frames) {
		return Error::unsupported;
	}
	const std::int32_t k = static_cast<std::int8_t>(request.frame);
	if (k < 0 || static_cast<std::uint64_t>(k) >= act->frame_count) {
		return Error::malformed;
	}
	const SpriteFrame &fr = act->frames[k];

	std::int32_t image = static_cast<std::uint16_t>(fr.image);
	if (image == 0xFFFF) {
		const SpriteAction *fallback = signed_action(*def, request.fallback);
		if (!fallback || !fallback->frames || fallback->frame_count <= static_cast<std::uint64_t>(k)) {
			return Error::malformed;
		}
		image = static_cast<std::uint16_t>(fallback->frames[k].image);
	}
	if (act->directional != 0) {
		image += static_cast<std::int8_t>(request.heading);
	}

	SpriteFrameLookup out;
	out.found = true;
	out.action = static_cast<std::int32_t>(chosen);
	out.sprite = fr.source_sprite >= 0 ? fr.source_sprite : request.sprite;
	out.file_sprite = list.resolve_alias(out.sprite);
	out.image = image;
	out.image_again = image;
	out.attr101 = attr101_of(list, out.sprite);
	out.sub_frame = static_cast<std::int8_t>(fr.sub_frame);
	out.layers = def->attr105;
	if (request.fallback < std::size(kFallbackPick)) {
		const std::size_t pick = kFallbackPick[request.fallback];
		if (pick != 0 && def->attr106.size() >= pick) {
			out.attr106_pick = def->attr106[pick - 1];
		}
	}
	out.frame = &fr;
	return out;
}

} // namespace vx::assets
