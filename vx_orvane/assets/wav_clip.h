#pragma once

#include "vx_orvane/assets/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace vx::assets {

// A WAV file as the sound player needs it: the format chunk's fields, in its
// order, and the content of the data chunk. Format values are not validated
// here; the engine's stream checks them when they are set.
struct WavClip {
	std::uint16_t audio_format = 0;
	std::uint16_t channels = 0;
	std::uint32_t sample_rate = 0;
	std::uint32_t byte_rate = 0;
	std::uint16_t block_align = 0;
	std::uint16_t bits_per_sample = 0;
	std::vector<std::uint8_t> samples;
};

Result<WavClip> load_wav(const std::filesystem::path &path);
// bad_signature without the "RIFF", "WAVE" and "fmt " tags; truncated when
// shorter than 36 bytes or without a data chunk. A data chunk that claims more
// than remains gives what remains.
Result<WavClip> parse_wav(std::span<const std::uint8_t> bytes);

} // namespace vx::assets
