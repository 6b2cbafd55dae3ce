// RandomPCG beside the generators a user would otherwise pick from the standard
// library: raw 32-bit draws against std::mt19937 and std::minstd_rand, bounded
// integers against std::uniform_int_distribution over std::mt19937, and unit
// floats against std::uniform_real_distribution over std::mt19937.

#include "core/math/random_pcg.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

constexpr int DRAWS = 4096;

void BM_Raw_RandomPCG(benchmark::State &state) {
	RandomPCG rng(12345);
	for (auto _ : state) {
		uint32_t acc = 0;
		for (int i = 0; i < DRAWS; i++) {
			acc ^= rng.rand();
		}
		benchmark::DoNotOptimize(acc);
	}
	state.SetItemsProcessed(state.iterations() * DRAWS);
}
BENCHMARK(BM_Raw_RandomPCG);

template <typename Engine>
void BM_Raw_Std(benchmark::State &state) {
	Engine rng(12345);
	for (auto _ : state) {
		uint32_t acc = 0;
		for (int i = 0; i < DRAWS; i++) {
			acc ^= uint32_t(rng());
		}
		benchmark::DoNotOptimize(acc);
	}
	state.SetItemsProcessed(state.iterations() * DRAWS);
}
BENCHMARK_TEMPLATE(BM_Raw_Std, std::mt19937);
BENCHMARK_TEMPLATE(BM_Raw_Std, std::minstd_rand);

void BM_Bounded_RandomPCG(benchmark::State &state) {
	RandomPCG rng(12345);
	for (auto _ : state) {
		uint32_t acc = 0;
		for (int i = 0; i < DRAWS; i++) {
			acc += rng.rand(1000);
		}
		benchmark::DoNotOptimize(acc);
	}
	state.SetItemsProcessed(state.iterations() * DRAWS);
}
BENCHMARK(BM_Bounded_RandomPCG);

void BM_Bounded_StdMt19937(benchmark::State &state) {
	std::mt19937 rng(12345);
	std::uniform_int_distribution<uint32_t> dist(0, 999);
	for (auto _ : state) {
		uint32_t acc = 0;
		for (int i = 0; i < DRAWS; i++) {
			acc += dist(rng);
		}
		benchmark::DoNotOptimize(acc);
	}
	state.SetItemsProcessed(state.iterations() * DRAWS);
}
BENCHMARK(BM_Bounded_StdMt19937);

void BM_UnitFloat_RandomPCG(benchmark::State &state) {
	RandomPCG rng(12345);
	for (auto _ : state) {
		float acc = 0.0f;
		for (int i = 0; i < DRAWS; i++) {
			acc += rng.randf();
		}
		benchmark::DoNotOptimize(acc);
	}
	state.SetItemsProcessed(state.iterations() * DRAWS);
}
BENCHMARK(BM_UnitFloat_RandomPCG);

void BM_UnitFloat_StdMt19937(benchmark::State &state) {
	std::mt19937 rng(12345);
	std::uniform_real_distribution<float> dist(0.0f, 1.0f);
	for (auto _ : state) {
		float acc = 0.0f;
		for (int i = 0; i < DRAWS; i++) {
			acc += dist(rng);
		}
		benchmark::DoNotOptimize(acc);
	}
	state.SetItemsProcessed(state.iterations() * DRAWS);
}
BENCHMARK(BM_UnitFloat_StdMt19937);

void BM_UnitDouble_RandomPCG(benchmark::State &state) {
	RandomPCG rng(12345);
	for (auto _ : state) {
		double acc = 0.0;
		for (int i = 0; i < DRAWS; i++) {
			acc += rng.randd();
		}
		benchmark::DoNotOptimize(acc);
	}
	state.SetItemsProcessed(state.iterations() * DRAWS);
}
BENCHMARK(BM_UnitDouble_RandomPCG);

void BM_UnitDouble_StdMt19937_64(benchmark::State &state) {
	std::mt19937_64 rng(12345);
	std::uniform_real_distribution<double> dist(0.0, 1.0);
	for (auto _ : state) {
		double acc = 0.0;
		for (int i = 0; i < DRAWS; i++) {
			acc += dist(rng);
		}
		benchmark::DoNotOptimize(acc);
	}
	state.SetItemsProcessed(state.iterations() * DRAWS);
}
BENCHMARK(BM_UnitDouble_StdMt19937_64);

} // namespace
