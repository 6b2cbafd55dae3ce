// Signal emission to 1 and 10 connections beside the loop over std::function
// handlers a user would otherwise write. Both call the same tiny body with the
// same Variant argument.
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

class BenchEmitter : public Object {
	OVCLASS(BenchEmitter, Object);

protected:
	static void _bind_methods() { ADD_SIGNAL(MethodInfo("changed")); }
};

// Adds its argument to a total: the smallest body a connection can have.
class BenchSink : public CallableCustom {
	int64_t *total;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	uint32_t hash() const override { return uint32_t(uintptr_t(this) >> 4); }
	String get_text() const override { return "BenchSink"; }
	CompareEqualFunc get_equal_function() const override { return &_equal; }
	CompareLessFunc get_less_function() const override { return &_less; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_args, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		*total += int64_t(*p_args[0]);
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
	}
	explicit BenchSink(int64_t *p_total) :
			total(p_total) {}
};

void ensure_set_up() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	static bool registered = false;
	if (!registered) {
		Thread::make_main_thread();
		ClassDB::register_class<BenchEmitter>();
		registered = true;
	}
}

void BM_SignalEmit(benchmark::State &state) {
	ensure_set_up();
	const int connections = int(state.range(0));
	int64_t total = 0;
	BenchEmitter *emitter = memnew(BenchEmitter);
	const StringName changed("changed");
	for (int i = 0; i < connections; i++) {
		emitter->connect(changed, Callable(memnew(BenchSink(&total))));
	}
	const Variant arg = int64_t(1);
	const Variant *args[] = { &arg };
	for (auto _ : state) {
		emitter->emit_signalp(changed, args, 1);
	}
	benchmark::DoNotOptimize(total);
	memdelete(emitter);
	state.SetItemsProcessed(int64_t(state.iterations()) * connections);
}
BENCHMARK(BM_SignalEmit)->Arg(1)->Arg(10);

void BM_StdFunctionLoop(benchmark::State &state) {
	const int connections = int(state.range(0));
	int64_t total = 0;
	std::vector<std::function<void(const Variant **, int)>> handlers;
	for (int i = 0; i < connections; i++) {
		handlers.emplace_back([&total](const Variant **p_args, int) { total += int64_t(*p_args[0]); });
	}
	const Variant arg = int64_t(1);
	const Variant *args[] = { &arg };
	for (auto _ : state) {
		for (const auto &handler : handlers) {
			handler(args, 1);
		}
		benchmark::ClobberMemory();
	}
	benchmark::DoNotOptimize(total);
	state.SetItemsProcessed(int64_t(state.iterations()) * connections);
}
BENCHMARK(BM_StdFunctionLoop)->Arg(1)->Arg(10);

} // namespace
