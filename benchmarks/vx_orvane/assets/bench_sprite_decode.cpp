// Decoding one sprite image to RGBA, in pixels per second, beside a plain
// memcpy of the same number of output bytes (the floor any decoder meets).
// The image has the usual shape of a character frame: each row a few runs
// separated by transparent gaps.

#include "vx_orvane/assets/pixel_decoders.h"
#include "vx_orvane/assets/sprite_file.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 200;
constexpr int kRows = 160;

void put_u16(std::vector<std::uint8_t> &out, std::uint16_t v) {
	out.push_back(static_cast<std::uint8_t>(v));
	out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t> &out, std::uint32_t v) {
	for (int i = 0; i < 4; i++) {
		out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
	}
}

// Rows of three runs: 10 clear, 60 pixels, 20 clear, 50 pixels, 10 clear, 40 pixels.
std::vector<std::uint8_t> run_image(unsigned bytes_per_pixel) {
	std::vector<std::uint8_t> out = { 0, 0, kWidth, kRows };
	for (int y = 0; y < kRows; y++) {
		out.push_back(3);
		const int runs[3][2] = { { 10, 60 }, { 20, 50 }, { 10, 40 } };
		for (const auto &run : runs) {
			out.push_back(static_cast<std::uint8_t>(run[0] * 2));
			out.push_back(static_cast<std::uint8_t>(run[1]));
			for (int i = 0; i < run[1]; i++) {
				const std::uint16_t colour = static_cast<std::uint16_t>((y * 37 + i * 11) & 0x7FFF);
				if (bytes_per_pixel == 2) {
					put_u16(out, colour);
				} else {
					out.push_back(static_cast<std::uint8_t>(colour));
				}
			}
		}
	}
	return out;
}

vx::assets::SpriteFile sprite_file(bool palette) {
	std::vector<std::uint8_t> bytes = { 'S', 'P', 'R', '_', '0' };
	if (palette) {
		bytes.push_back(0x80);
		bytes.push_back(0); // 256 colours
		for (int i = 0; i < 256; i++) {
			put_u16(bytes, static_cast<std::uint16_t>(i * 129));
		}
	}
	bytes.push_back(0); // no frames
	const std::vector<std::uint8_t> image = run_image(palette ? 1 : 2);
	put_u32(bytes, 1);
	put_u32(bytes, 0);
	put_u32(bytes, static_cast<std::uint32_t>(image.size()));
	bytes.insert(bytes.end(), image.begin(), image.end());
	vx::assets::Result<vx::assets::SpriteFile> file = vx::assets::parse_sprite_file(bytes);
	if (!file) {
		std::abort();
	}
	return std::move(*file);
}

void BM_DecodeSpriteImage(benchmark::State &state) {
	const vx::assets::SpriteFile file = sprite_file(state.range(0) != 0);
	for (auto _ : state) {
		vx::assets::Result<vx::assets::DecodedImage> image = vx::assets::decode_set_image(file, 0);
		benchmark::DoNotOptimize(image->rgba.data());
	}
	state.SetItemsProcessed(state.iterations() * kWidth * kRows);
	state.SetBytesProcessed(state.iterations() * kWidth * kRows * 4);
	state.SetLabel(state.range(0) ? "palette" : "16-bit colours");
}
BENCHMARK(BM_DecodeSpriteImage)->Arg(0)->Arg(1);

// The same output bytes copied, into a freshly allocated buffer as the decoder's is.
void BM_MemcpyDecodedBytes(benchmark::State &state) {
	const std::vector<std::uint8_t> source(static_cast<std::size_t>(kWidth) * kRows * 4, 0x5A);
	for (auto _ : state) {
		std::vector<std::uint8_t> copy(source.size());
		std::memcpy(copy.data(), source.data(), source.size());
		benchmark::DoNotOptimize(copy.data());
	}
	state.SetItemsProcessed(state.iterations() * kWidth * kRows);
	state.SetBytesProcessed(state.iterations() * kWidth * kRows * 4);
}
BENCHMARK(BM_MemcpyDecodedBytes);

} // namespace
