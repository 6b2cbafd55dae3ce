// Parses the input as a ".til" tile group and decodes every tile both ways.

#include "vx_orvane/assets/pixel_decoders.h"
#include "vx_orvane/assets/tile_group.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	vx::assets::Result<vx::assets::TileGroup> group = vx::assets::parse_tile_group({ data, size });
	if (!group) {
		return 0;
	}
	for (std::size_t i = 0; i < group->tiles.size(); i++) {
		const std::span<const std::uint8_t> pixels = group->tile_data(i);
		(void)vx::assets::decode_tile(group->tiles[i].flags, pixels, true);
		(void)vx::assets::decode_tile(group->tiles[i].flags, pixels, false);
	}
	return 0;
}
