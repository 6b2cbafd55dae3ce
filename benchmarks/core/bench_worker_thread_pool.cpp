// A group task over 10^6 elements on every processor beside the plain loop over
// the same elements on one thread; the ratio of the two is the pool's scaling.
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t ELEMENTS = 1000000;

// A little floating-point work per element (light), or about a hundred times
// more (heavy): every element is claimed through one shared counter, so the
// pool pays off once an element costs more than that claim.
template <int ROUNDS>
inline float element_work(uint32_t p_index) {
	float x = float(p_index) * 0.001f;
	float acc = 0.0f;
	for (int r = 0; r < ROUNDS; r++) {
		acc += std::sqrt(x) * std::sin(x) + std::cos(x * 0.5f);
		x += 0.25f;
	}
	return acc;
}

WorkerThreadPool *bench_pool() {
	static WorkerThreadPool *pool = nullptr;
	if (!pool) {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Thread::make_main_thread();
		pool = memnew(WorkerThreadPool(false));
		pool->init(int(std::thread::hardware_concurrency()));
	}
	return pool;
}

struct Output {
	std::vector<float> values = std::vector<float>(ELEMENTS);
};

template <int ROUNDS>
void run_element(void *p_output, uint32_t p_index) {
	static_cast<Output *>(p_output)->values[p_index] = element_work<ROUNDS>(p_index);
}

template <int ROUNDS>
void BM_GroupTask(benchmark::State &state) {
	WorkerThreadPool *pool = bench_pool();
	Output output;
	for (auto _ : state) {
		const WorkerThreadPool::GroupID id = pool->add_native_group_task(&run_element<ROUNDS>, &output, int(ELEMENTS), -1, true);
		pool->wait_for_group_task_completion(id);
		benchmark::ClobberMemory();
	}
	state.counters["threads"] = pool->get_thread_count();
	state.SetItemsProcessed(int64_t(state.iterations()) * ELEMENTS);
}
BENCHMARK(BM_GroupTask<1>)->Name("BM_GroupTask/light")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GroupTask<100>)->Name("BM_GroupTask/heavy")->Unit(benchmark::kMillisecond)->UseRealTime();

// The light work again, with each group element covering a chunk of 1000 items:
// how callers keep the per-element claim out of the way.
constexpr uint32_t CHUNK = 1000;

void run_chunk(void *p_output, uint32_t p_chunk) {
	Output *output = static_cast<Output *>(p_output);
	const uint32_t end = (p_chunk + 1) * CHUNK;
	for (uint32_t i = p_chunk * CHUNK; i < end; i++) {
		output->values[i] = element_work<1>(i);
	}
}

void BM_GroupTaskChunked(benchmark::State &state) {
	WorkerThreadPool *pool = bench_pool();
	Output output;
	for (auto _ : state) {
		const WorkerThreadPool::GroupID id = pool->add_native_group_task(&run_chunk, &output, int(ELEMENTS / CHUNK), -1, true);
		pool->wait_for_group_task_completion(id);
		benchmark::ClobberMemory();
	}
	state.counters["threads"] = pool->get_thread_count();
	state.SetItemsProcessed(int64_t(state.iterations()) * ELEMENTS);
}
BENCHMARK(BM_GroupTaskChunked)->Name("BM_GroupTask/light_chunked")->Unit(benchmark::kMillisecond)->UseRealTime();

template <int ROUNDS>
void BM_PlainLoop(benchmark::State &state) {
	Output output;
	for (auto _ : state) {
		for (uint32_t i = 0; i < ELEMENTS; i++) {
			output.values[i] = element_work<ROUNDS>(i);
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * ELEMENTS);
}
BENCHMARK(BM_PlainLoop<1>)->Name("BM_PlainLoop/light")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainLoop<100>)->Name("BM_PlainLoop/heavy")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
