// Reads the input as a WAV file and as the music table text.

#include "vx_orvane/assets/music_table.h"
#include "vx_orvane/assets/wav_clip.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (vx::assets::Result<vx::assets::WavClip> clip = vx::assets::parse_wav({ data, size })) {
		if (clip->samples.size() > size) {
			std::abort();
		}
	}
	const std::string_view text(reinterpret_cast<const char *>(data), size);
	if (vx::assets::Result<vx::assets::MusicTable> table = vx::assets::parse_music_table(text)) {
		if (table->names.size() != table->values.size()) {
			std::abort();
		}
		for (std::int32_t i = -1; i <= 17; i++) {
			(void)vx::assets::music_for_situation(*table, i);
		}
	}
	return 0;
}
