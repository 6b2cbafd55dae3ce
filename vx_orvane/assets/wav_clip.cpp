#include "vx_orvane/assets/wav_clip.h"

#include "vx_orvane/assets/byte_cursor.h"
#include "vx_orvane/assets/read_file.h"

#include <algorithm>
#include <cstring>

namespace vx::assets {

Result<WavClip> load_wav(const std::filesystem::path &path) {
	Result<std::vector<std::uint8_t>> bytes = read_file(path);
	if (!bytes) {
		return bytes.error();
	}
	return parse_wav(*bytes);
}

Result<WavClip> parse_wav(std::span<const std::uint8_t> bytes) {
	if (bytes.size() < 36) {
		return Error::truncated;
	}
	const std::uint8_t *p = bytes.data();
	if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0 || std::memcmp(p + 12, "fmt ", 4) != 0) {
		return Error::bad_signature;
	}
	WavClip clip;
	const std::uint64_t format_size = load_u32(p + 16);
	clip.audio_format = load_u16(p + 20);
	clip.channels = load_u16(p + 22);
	clip.sample_rate = load_u32(p + 24);
	clip.byte_rate = load_u32(p + 28);
	clip.block_align = load_u16(p + 32);
	clip.bits_per_sample = load_u16(p + 34);

	const std::uint64_t n = bytes.size();
	std::uint64_t pos = format_size <= 16 ? 36 : 20 + format_size + (format_size & 1);
	while (pos <= n && n - pos >= 8) {
		const std::uint64_t size = load_u32(p + pos + 4);
		if (std::memcmp(p + pos, "data", 4) == 0) {
			const std::uint64_t begin = pos + 8;
			const std::uint64_t end = begin + std::min(size, n - begin);
			clip.samples.assign(p + begin, p + end);
			return clip;
		}
		pos += 8 + size + (size & 1);
	}
	return Error::truncated;
}

} // namespace vx::assets
