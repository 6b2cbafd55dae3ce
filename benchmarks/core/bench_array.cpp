// Array sorting and searching beside what a user would otherwise pick: std::sort
// and std::lower_bound over a std::vector of the same Variants with the same
// less-than test, and over plain int64_t values.
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

void ensure_variant() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_types();
		return true;
	}();
	(void)ready;
}

// The same shuffled numbers for every run.
std::vector<int64_t> shuffled(int64_t p_count) {
	std::vector<int64_t> values(size_t(p_count), 0);
	uint64_t state = 0x9E3779B97F4A7C15ull;
	for (int64_t i = 0; i < p_count; i++) {
		state = state * 6364136223846793005ull + 1442695040888963407ull;
		values[size_t(i)] = int64_t(state >> 33);
	}
	return values;
}

bool variant_less(const Variant &p_a, const Variant &p_b) {
	bool valid = false;
	Variant res;
	Variant::evaluate(Variant::OP_LESS, p_a, p_b, res, valid);
	return valid && res.booleanize();
}

void BM_ArraySort(benchmark::State &state) {
	ensure_variant();
	const std::vector<int64_t> values = shuffled(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		Array a;
		a.resize(int(values.size()));
		for (size_t i = 0; i < values.size(); i++) {
			a[int(i)] = Variant(values[i]);
		}
		state.ResumeTiming();
		a.sort();
		benchmark::DoNotOptimize(a.element_view().ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortVariants(benchmark::State &state) {
	ensure_variant();
	const std::vector<int64_t> values = shuffled(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		std::vector<Variant> v(values.begin(), values.end());
		state.ResumeTiming();
		std::sort(v.begin(), v.end(), variant_less);
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortInts(benchmark::State &state) {
	const std::vector<int64_t> values = shuffled(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		std::vector<int64_t> v = values;
		state.ResumeTiming();
		std::sort(v.begin(), v.end());
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ArrayBsearch(benchmark::State &state) {
	ensure_variant();
	std::vector<int64_t> values = shuffled(state.range(0));
	std::sort(values.begin(), values.end());
	Array a;
	for (int64_t v : values) {
		a.push_back(Variant(v));
	}
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(a.bsearch(Variant(values[i])));
		i = (i + 7919) % values.size();
	}
}

void BM_StdLowerBoundVariants(benchmark::State &state) {
	ensure_variant();
	std::vector<int64_t> values = shuffled(state.range(0));
	std::sort(values.begin(), values.end());
	const std::vector<Variant> v(values.begin(), values.end());
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(std::lower_bound(v.begin(), v.end(), Variant(values[i]), variant_less));
		i = (i + 7919) % values.size();
	}
}

BENCHMARK(BM_ArraySort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdSortVariants)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdSortInts)->Arg(1000)->Arg(100000);
BENCHMARK(BM_ArrayBsearch)->Arg(100000);
BENCHMARK(BM_StdLowerBoundVariants)->Arg(100000);

} // namespace
