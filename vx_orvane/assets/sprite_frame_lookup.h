#pragma once

#include "vx_orvane/assets/list_spr.h"
#include "vx_orvane/assets/result.h"

#include <cstdint>
#include <span>

namespace vx::assets {

// An entity's animation state as the drawing code asks about it. `frame` and
// `heading` are read as signed bytes; heading 6 picks a still picture's own sprite.
struct SpriteFrameRequest {
	std::int16_t sprite = 0;
	std::uint8_t action = 0;
	std::uint8_t fallback = 0; // the entity's base action
	std::uint8_t frame = 0;
	std::uint8_t heading = 0;
};

// What to draw: the sprite whose art is used, the sprite its files are named
// by, the sprite file sub number and the frame (`sub_frame`) inside that file.
// `found` is false for the still picture of a sprite that has no such action.
struct SpriteFrameLookup {
	bool found = false;
	std::int32_t action = 0;
	std::int32_t sprite = 0;
	std::int32_t file_sprite = 0;
	std::int32_t image = 0;
	std::int32_t attr101 = -1;
	std::int32_t image_again = 0;
	std::int8_t sub_frame = 0;
	std::span<const std::int32_t> layers;
	std::int32_t attr106_pick = -1;
	const SpriteFrame *frame = nullptr;
};

// not_found for a sprite with no definition, unsupported when neither the
// action nor its fallbacks exist with frames, malformed for a frame index
// outside the action (or a borrowed image the fallback action cannot supply).
Result<SpriteFrameLookup> lookup_sprite_frame(const ListSpr &list, const SpriteFrameRequest &request);

} // namespace vx::assets
