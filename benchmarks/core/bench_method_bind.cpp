// A bound method called through its three paths (pointer call, validated call,
// Variant call) beside the direct C++ call, and an object made by class name
// beside memnew of the class.
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

namespace {

class BenchAdder : public Object {
	OVCLASS(BenchAdder, Object);

public:
	int64_t total = 0;

	int64_t add(int64_t p_a, int64_t p_b) {
		total += p_a;
		return total + p_b;
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method("add", &BenchAdder::add);
	}
};

void ensure_registered() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	static bool registered = false;
	if (!registered) {
		// Classes are set up on the main thread, as at start-up.
		Thread::make_main_thread();
		ClassDB::register_class<BenchAdder>();
		registered = true;
	}
}

MethodBind *add_bind() {
	return ClassDB::get_method(StringName("BenchAdder"), StringName("add"));
}

void BM_MethodDirectCall(benchmark::State &state) {
	ensure_registered();
	BenchAdder *adder = memnew(BenchAdder);
	int64_t (BenchAdder::*volatile method)(int64_t, int64_t) = &BenchAdder::add; // Keeps the call from being folded away.
	int64_t a = 3, b = 4;
	for (auto _ : state) {
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize((adder->*method)(a, b));
	}
	memdelete(adder);
}
BENCHMARK(BM_MethodDirectCall);

void BM_MethodPtrcall(benchmark::State &state) {
	ensure_registered();
	BenchAdder *adder = memnew(BenchAdder);
	MethodBind *bind = add_bind();
	int64_t a = 3, b = 4, ret = 0;
	const void *args[2] = { &a, &b };
	for (auto _ : state) {
		bind->ptrcall(adder, args, &ret);
		benchmark::DoNotOptimize(ret);
	}
	memdelete(adder);
}
BENCHMARK(BM_MethodPtrcall);

void BM_MethodValidatedCall(benchmark::State &state) {
	ensure_registered();
	BenchAdder *adder = memnew(BenchAdder);
	MethodBind *bind = add_bind();
	const Variant a = 3, b = 4;
	const Variant *args[2] = { &a, &b };
	Variant ret = 0;
	for (auto _ : state) {
		bind->validated_call(adder, args, &ret);
		benchmark::DoNotOptimize(ret);
	}
	memdelete(adder);
}
BENCHMARK(BM_MethodValidatedCall);

void BM_MethodVariantCall(benchmark::State &state) {
	ensure_registered();
	BenchAdder *adder = memnew(BenchAdder);
	MethodBind *bind = add_bind();
	const Variant a = 3, b = 4;
	const Variant *args[2] = { &a, &b };
	Callable::CallError ce;
	for (auto _ : state) {
		Variant ret = bind->call(adder, args, 2, ce);
		benchmark::DoNotOptimize(ret);
	}
	memdelete(adder);
}
BENCHMARK(BM_MethodVariantCall);

void BM_CreateWithMemnew(benchmark::State &state) {
	ensure_registered();
	for (auto _ : state) {
		BenchAdder *adder = memnew(BenchAdder);
		benchmark::DoNotOptimize(adder);
		memdelete(adder);
	}
}
BENCHMARK(BM_CreateWithMemnew);

void BM_CreateByClassName(benchmark::State &state) {
	ensure_registered();
	const StringName name("BenchAdder");
	for (auto _ : state) {
		Object *adder = ClassDB::instantiate(name);
		benchmark::DoNotOptimize(adder);
		memdelete(adder);
	}
}
BENCHMARK(BM_CreateByClassName);

} // namespace
