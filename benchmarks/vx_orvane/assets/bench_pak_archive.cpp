// Entry lookup by name in an archive of 100,000 entries, beside what a user
// would otherwise pick for a case-insensitive name table: a std::map with a
// folding comparator, a std::unordered_map over lower-cased names, and a
// linear scan.

#include "vx_orvane/assets/pak_archive.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

using vx::assets::Pak;
using vx::assets::PakEntry;

constexpr std::size_t entry_count = 100000;

std::string lower(std::string_view s) {
	std::string out(s);
	for (char &c : out) {
		if (c >= 'A' && c <= 'Z') {
			c = static_cast<char>(c + ('a' - 'A'));
		}
	}
	return out;
}

struct FoldLess {
	using is_transparent = void;
	bool operator()(std::string_view a, std::string_view b) const { return vx::assets::archive_name_less(a, b); }
};

// One archive on disk plus the reference tables over the same names, and the
// queries: every name once, in random order, half of them in capitals.
struct Fixture {
	std::filesystem::path dir;
	Pak pak;
	std::vector<std::string> names;
	std::vector<std::string> queries;
	std::map<std::string, PakEntry, FoldLess> folded_map;
	std::unordered_map<std::string, PakEntry> lowered_hash;

	Fixture() {
		dir = std::filesystem::temp_directory_path() / ("vx_assets_bench_" + std::to_string(::getpid()));
		std::filesystem::create_directories(dir);
		std::mt19937 rng(1234);
		std::vector<std::uint8_t> index(4 + 28 * entry_count, 0);
		const std::uint32_t count = entry_count;
		std::memcpy(index.data(), &count, 4);
		for (std::size_t i = 0; i < entry_count; i++) {
			std::string name = std::to_string(rng() % 70000) + "-" + std::to_string(i) + ".spr";
			std::uint8_t *record = index.data() + 4 + 28 * i;
			const std::uint32_t offset = 0;
			std::memcpy(record, &offset, 4);
			std::memcpy(record + 4, name.data(), std::min<std::size_t>(name.size(), 20));
			names.push_back(std::move(name));
		}
		std::ofstream(dir / "Bench.idx", std::ios::binary)
			.write(reinterpret_cast<const char *>(index.data()), static_cast<std::streamsize>(index.size()));
		std::ofstream(dir / "Bench.pak", std::ios::binary).put('\0');
		pak = std::move(*vx::assets::open_pak(dir, "Bench", false));

		for (std::size_t i = 0; i < names.size(); i++) {
			const PakEntry entry{ names[i], 0, 0 };
			folded_map.emplace(names[i], entry);
			lowered_hash.emplace(lower(names[i]), entry);
		}
		queries = names;
		std::shuffle(queries.begin(), queries.end(), rng);
		for (std::size_t i = 0; i < queries.size(); i += 2) {
			for (char &c : queries[i]) {
				c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
			}
		}
	}
	~Fixture() {
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}
};

Fixture &fixture() {
	static Fixture f;
	return f;
}

void BM_PakFindEntry(benchmark::State &state) {
	Fixture &f = fixture();
	std::size_t i = 0;
	for (auto _ : state) {
		std::optional<PakEntry> e = vx::assets::find_entry(f.pak, f.queries[i]);
		benchmark::DoNotOptimize(e);
		i = (i + 1) % f.queries.size();
	}
}
BENCHMARK(BM_PakFindEntry);

void BM_PakHasIndexEntry(benchmark::State &state) {
	Fixture &f = fixture();
	std::size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(vx::assets::has_index_entry(f.pak, f.queries[i]));
		i = (i + 1) % f.queries.size();
	}
}
BENCHMARK(BM_PakHasIndexEntry);

void BM_StdMapFoldingComparator(benchmark::State &state) {
	Fixture &f = fixture();
	std::size_t i = 0;
	for (auto _ : state) {
		auto it = f.folded_map.find(std::string_view(f.queries[i]));
		std::optional<PakEntry> e;
		if (it != f.folded_map.end()) {
			e = it->second;
		}
		benchmark::DoNotOptimize(e);
		i = (i + 1) % f.queries.size();
	}
}
BENCHMARK(BM_StdMapFoldingComparator);

void BM_StdUnorderedMapLowered(benchmark::State &state) {
	Fixture &f = fixture();
	std::size_t i = 0;
	for (auto _ : state) {
		auto it = f.lowered_hash.find(lower(f.queries[i]));
		std::optional<PakEntry> e;
		if (it != f.lowered_hash.end()) {
			e = it->second;
		}
		benchmark::DoNotOptimize(e);
		i = (i + 1) % f.queries.size();
	}
}
BENCHMARK(BM_StdUnorderedMapLowered);

void BM_LinearScan(benchmark::State &state) {
	Fixture &f = fixture();
	std::size_t i = 0;
	for (auto _ : state) {
		const std::string &q = f.queries[i];
		std::optional<PakEntry> e;
		for (const PakEntry &entry : f.pak.entries()) {
			if (vx::assets::archive_names_match(entry.name, q)) {
				e = entry;
				break;
			}
		}
		benchmark::DoNotOptimize(e);
		i = (i + 1) % f.queries.size();
	}
}
BENCHMARK(BM_LinearScan);

// Opening parses and sorts the whole index once.
void BM_OpenPak100k(benchmark::State &state) {
	Fixture &f = fixture();
	for (auto _ : state) {
		vx::assets::Result<Pak> pak = vx::assets::open_pak(f.dir, "Bench", false);
		benchmark::DoNotOptimize(pak);
	}
}
BENCHMARK(BM_OpenPak100k)->Unit(benchmark::kMillisecond);

} // namespace
