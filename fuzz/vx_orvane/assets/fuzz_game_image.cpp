// Reads the input as every picture format: ".img", a run-length ".tbt" icon
// (with and without a palette), a diamond tile and "SpellIcon.idx", and lays
// the decoded icon over itself.

#include "vx_orvane/assets/game_images.h"
#include "vx_orvane/assets/pixel_decoders.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::span<const std::uint8_t> bytes(data, size);
	if (vx::assets::Result<vx::assets::KeyedImage> img = vx::assets::decode_img(bytes)) {
		if (img->rgba.size() != static_cast<std::size_t>(img->width) * img->height * 4) {
			std::abort();
		}
	}
	(void)vx::assets::decode_diamond_tile(bytes, size & 1);
	(void)vx::assets::parse_spell_icon_index(bytes);
	const std::uint16_t palette[] = { 0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x8000 };
	(void)vx::assets::decode_run_image(bytes, palette);
	vx::assets::Result<vx::assets::DecodedImage> icon = vx::assets::decode_run_image(bytes, {});
	if (icon) {
		vx::assets::DecodedImage shifted = *icon;
		shifted.offset_x = static_cast<std::int8_t>(shifted.offset_x + 3);
		const vx::assets::DecodedImage out = vx::assets::compose_icon_layers(*icon, shifted);
		if (out.rgba.size() != static_cast<std::size_t>(out.width) * out.height * 4) {
			std::abort();
		}
	}
	return 0;
}
