// The object spine beside what a user would otherwise pick: resolving an object
// id through the object database against a std::unordered_map from id to
// pointer guarded by a std::mutex (a weak registry written by hand), and
// copying a Ref (counted inside the object) against copying a std::shared_ptr.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/thread.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

constexpr int OBJECT_COUNT = 4096;

// Names and class set-up need the engine's start-up steps, which a benchmark
// binary does not run.
void ensure_set_up() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	Thread::make_main_thread();
}

void BM_ObjectDB_Lookup(benchmark::State &state) {
	ensure_set_up();
	std::vector<Object *> objects;
	std::vector<ObjectID> ids;
	for (int i = 0; i < OBJECT_COUNT; i++) {
		objects.push_back(memnew(Object));
		ids.push_back(objects.back()->get_instance_id());
	}
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(ObjectDB::get_instance(ids[i]));
		i = (i + 1) & (OBJECT_COUNT - 1);
	}
	for (Object *o : objects) {
		memdelete(o);
	}
}
BENCHMARK(BM_ObjectDB_Lookup);

void BM_StdUnorderedMapRegistry_Lookup(benchmark::State &state) {
	ensure_set_up();
	std::vector<Object *> objects;
	std::vector<uint64_t> ids;
	std::unordered_map<uint64_t, Object *> registry;
	std::mutex mutex;
	for (int i = 0; i < OBJECT_COUNT; i++) {
		objects.push_back(memnew(Object));
		ids.push_back(uint64_t(objects.back()->get_instance_id()));
		registry.emplace(ids.back(), objects.back());
	}
	size_t i = 0;
	for (auto _ : state) {
		std::lock_guard<std::mutex> lock(mutex);
		auto it = registry.find(ids[i]);
		benchmark::DoNotOptimize(it == registry.end() ? nullptr : it->second);
		i = (i + 1) & (OBJECT_COUNT - 1);
	}
	for (Object *o : objects) {
		memdelete(o);
	}
}
BENCHMARK(BM_StdUnorderedMapRegistry_Lookup);

void BM_Ref_CopyAndDrop(benchmark::State &state) {
	ensure_set_up();
	Ref<RefCounted> held;
	held.instantiate();
	Ref<RefCounted> second = held; // Above two: no hooks, one atomic each way.
	for (auto _ : state) {
		Ref<RefCounted> copy = held;
		benchmark::DoNotOptimize(copy.ptr());
	}
}
BENCHMARK(BM_Ref_CopyAndDrop);

struct Payload {
	int value = 0;
};

void BM_StdSharedPtr_CopyAndDrop(benchmark::State &state) {
	std::shared_ptr<Payload> held = std::make_shared<Payload>();
	std::shared_ptr<Payload> second = held;
	for (auto _ : state) {
		std::shared_ptr<Payload> copy = held;
		benchmark::DoNotOptimize(copy.get());
	}
}
BENCHMARK(BM_StdSharedPtr_CopyAndDrop);

} // namespace
