// Loading the 3 × 3 window of map blocks around a position (nine ".s32" files
// named from block coordinates), beside reading the same nine files whole
// without parsing them.

#include "vx_orvane/assets/map_block.h"
#include "vx_orvane/assets/map_folders.h"
#include "vx_orvane/assets/read_file.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kMap = 4;
constexpr std::uint32_t kFirstX = 0x7f80;
constexpr std::uint32_t kFirstY = 0x7e80;

void put(std::vector<std::uint8_t> &out, std::uint32_t v, int bytes) {
	for (int i = 0; i < bytes; i++) {
		out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
	}
}

// A block with the contents of a busy town: 600 ground objects, 150 object
// groups of 8 entries, 100 markers, ids and a few labels.
std::vector<std::uint8_t> block_file(std::mt19937 &rng) {
	std::vector<std::uint8_t> out;
	out.reserve(64 * 1024);
	for (std::size_t i = 0; i < vx::assets::kBlockCells; i++) {
		put(out, rng() & 0xFFFFF, 4);
	}
	put(out, 600, 2);
	for (int i = 0; i < 600; i++) {
		put(out, rng() & 0x7F, 1);
		put(out, rng() & 0x3F, 1);
		put(out, rng(), 4);
	}
	for (std::size_t i = 0; i < vx::assets::kBlockCells; i++) {
		put(out, rng() & 0xFF0F, 2);
	}
	put(out, 150, 4);
	for (int g = 0; g < 150; g++) {
		put(out, static_cast<std::uint32_t>(g), 2);
		put(out, 8, 2);
		for (int e = 0; e < 8; e++) {
			put(out, rng() & 0x7F, 1);
			put(out, rng() & 0x3F, 1);
			put(out, static_cast<std::uint32_t>(e), 1);
			put(out, rng(), 4);
		}
	}
	put(out, 100, 4);
	for (int m = 0; m < 100; m++) {
		put(out, rng(), 2);
		put(out, static_cast<std::uint32_t>(m % 150), 2);
		put(out, 1, 1);
	}
	put(out, 20, 4);
	for (int i = 0; i < 20; i++) {
		put(out, rng(), 4);
	}
	put(out, 4, 2);
	for (int l = 0; l < 4; l++) {
		const std::string name = "label" + std::to_string(l);
		put(out, static_cast<std::uint32_t>(name.size()), 1);
		out.insert(out.end(), name.begin(), name.end());
		put(out, rng() & 0x7F, 1);
		put(out, rng() & 0x3F, 1);
		put(out, rng(), 2);
		put(out, rng(), 2);
		put(out, rng(), 2);
	}
	put(out, 3, 2);
	for (int p = 0; p < 3; p++) {
		put(out, rng(), 2);
		put(out, rng(), 2);
		put(out, rng(), 2);
	}
	return out;
}

class MapFixture {
public:
	MapFixture() {
		root_ = std::filesystem::temp_directory_path() / ("vx_assets_bench_map_" + std::to_string(::getpid()));
		const std::filesystem::path folder = vx::assets::map_folder(root_, kMap);
		std::filesystem::create_directories(folder);
		std::mt19937 rng(1234);
		for (std::uint32_t dy = 0; dy < 3; dy++) {
			for (std::uint32_t dx = 0; dx < 3; dx++) {
				const std::filesystem::path path = folder / vx::assets::block_file_name(kFirstX + dx, kFirstY + dy, ".s32");
				const std::vector<std::uint8_t> bytes = block_file(rng);
				std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
				paths_.push_back(path);
			}
		}
	}
	~MapFixture() { std::filesystem::remove_all(root_); }

	const std::filesystem::path &root() const { return root_; }
	const std::vector<std::filesystem::path> &paths() const { return paths_; }

private:
	std::filesystem::path root_;
	std::vector<std::filesystem::path> paths_;
};

const MapFixture &fixture() {
	static MapFixture f;
	return f;
}

void BM_LoadMapWindow3x3(benchmark::State &state) {
	const MapFixture &f = fixture();
	std::vector<std::unique_ptr<vx::assets::MapBlock>> window(9);
	for (auto &slot : window) {
		slot = std::make_unique<vx::assets::MapBlock>();
	}
	std::int64_t bytes = 0;
	for (auto _ : state) {
		for (std::uint32_t dy = 0; dy < 3; dy++) {
			for (std::uint32_t dx = 0; dx < 3; dx++) {
				vx::assets::Result<vx::assets::MapBlock> block =
					vx::assets::load_map_block(f.root(), kMap, kFirstX + dx, kFirstY + dy);
				if (!block || block->format != 0) {
					state.SkipWithError("block did not load");
					return;
				}
				*window[dy * 3 + dx] = std::move(*block);
			}
		}
	}
	for (const std::filesystem::path &p : f.paths()) {
		bytes += static_cast<std::int64_t>(std::filesystem::file_size(p));
	}
	state.SetBytesProcessed(state.iterations() * bytes);
	state.SetItemsProcessed(state.iterations() * 9);
}
BENCHMARK(BM_LoadMapWindow3x3)->Unit(benchmark::kMicrosecond);

// The same nine files read whole into byte vectors, nothing parsed.
void BM_ReadMapWindowFilesPlainly(benchmark::State &state) {
	const MapFixture &f = fixture();
	std::int64_t bytes = 0;
	for (auto _ : state) {
		for (const std::filesystem::path &p : f.paths()) {
			std::ifstream in(p, std::ios::binary);
			std::vector<char> data(static_cast<std::size_t>(std::filesystem::file_size(p)));
			in.read(data.data(), static_cast<std::streamsize>(data.size()));
			benchmark::DoNotOptimize(data.data());
		}
	}
	for (const std::filesystem::path &p : f.paths()) {
		bytes += static_cast<std::int64_t>(std::filesystem::file_size(p));
	}
	state.SetBytesProcessed(state.iterations() * bytes);
	state.SetItemsProcessed(state.iterations() * 9);
}
BENCHMARK(BM_ReadMapWindowFilesPlainly)->Unit(benchmark::kMicrosecond);

} // namespace
