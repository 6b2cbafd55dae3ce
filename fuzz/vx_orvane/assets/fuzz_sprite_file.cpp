// Parses the input as a ".spr" sprite file and decodes every image it records.

#include "vx_orvane/assets/pixel_decoders.h"
#include "vx_orvane/assets/sprite_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	vx::assets::Result<vx::assets::SpriteFile> file = vx::assets::parse_sprite_file({ data, size });
	if (!file) {
		return 0;
	}
	for (std::size_t i = 0; i < file->images.size(); i++) {
		const vx::assets::SpriteImageRef &ref = file->images[i];
		if (ref.offset + static_cast<std::uint64_t>(ref.size) > file->bytes.size() || ref.size < 4) {
			std::abort();
		}
		if (vx::assets::Result<vx::assets::DecodedImage> image = vx::assets::decode_set_image(*file, i)) {
			if (image->rgba.size() != static_cast<std::size_t>(image->width) * image->height * 4 && !image->rgba.empty()) {
				std::abort();
			}
		}
	}
	return 0;
}
