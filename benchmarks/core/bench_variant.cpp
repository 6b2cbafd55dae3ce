// Variant copy and assignment beside what a user would otherwise pick: a
// std::variant over the same kinds of value, and the plain value itself.
#include "core/math/transform_3d.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <string>
#include <variant>

namespace {

// The reference: a tagged union of an integer, a double, a std::string (shared
// text has no standard counterpart, so it is copied) and an inline transform.
using StdValue = std::variant<std::monostate, int64_t, double, std::string, Transform3D>;

void ensure_names() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

enum Kind {
	KIND_INT,
	KIND_STRING,
	KIND_TRANSFORM,
};

Variant make_variant(int64_t p_kind) {
	switch (p_kind) {
		case KIND_INT:
			return Variant(int64_t(123456789));
		case KIND_STRING:
			return Variant(String("a short piece of text"));
		default:
			return Variant(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3)));
	}
}

StdValue make_std(int64_t p_kind) {
	switch (p_kind) {
		case KIND_INT:
			return StdValue(int64_t(123456789));
		case KIND_STRING:
			return StdValue(std::string("a short piece of text"));
		default:
			return StdValue(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3)));
	}
}

const char *kind_label(int64_t p_kind) {
	return p_kind == KIND_INT ? "int" : (p_kind == KIND_STRING ? "string" : "transform3d");
}

void BM_VariantCopy(benchmark::State &state) {
	ensure_names();
	const Variant source = make_variant(state.range(0));
	for (auto _ : state) {
		Variant copy(source);
		benchmark::DoNotOptimize(&copy);
	}
	state.SetLabel(kind_label(state.range(0)));
}

void BM_StdVariantCopy(benchmark::State &state) {
	const StdValue source = make_std(state.range(0));
	for (auto _ : state) {
		StdValue copy(source);
		benchmark::DoNotOptimize(&copy);
	}
	state.SetLabel(kind_label(state.range(0)));
}

void BM_PlainValueCopy(benchmark::State &state) {
	ensure_names();
	const int64_t number = 123456789;
	const String text("a short piece of text");
	const Transform3D transform(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3));
	for (auto _ : state) {
		switch (state.range(0)) {
			case KIND_INT: {
				int64_t copy = number;
				benchmark::DoNotOptimize(&copy);
			} break;
			case KIND_STRING: {
				String copy(text);
				benchmark::DoNotOptimize(&copy);
			} break;
			default: {
				Transform3D copy(transform);
				benchmark::DoNotOptimize(&copy);
			} break;
		}
	}
	state.SetLabel(kind_label(state.range(0)));
}

// Assignment alternating between two kinds: every step releases one payload and
// takes another (a pooled block, a shared buffer or an inline value).
void BM_VariantAssignAcrossKinds(benchmark::State &state) {
	ensure_names();
	const Variant a = make_variant(state.range(0));
	const Variant b = make_variant((state.range(0) + 1) % 3);
	Variant target;
	for (auto _ : state) {
		target = a;
		benchmark::DoNotOptimize(&target);
		target = b;
		benchmark::DoNotOptimize(&target);
	}
	state.SetLabel(std::string(kind_label(state.range(0))) + "<->" + kind_label((state.range(0) + 1) % 3));
}

void BM_StdVariantAssignAcrossKinds(benchmark::State &state) {
	const StdValue a = make_std(state.range(0));
	const StdValue b = make_std((state.range(0) + 1) % 3);
	StdValue target;
	for (auto _ : state) {
		target = a;
		benchmark::DoNotOptimize(&target);
		target = b;
		benchmark::DoNotOptimize(&target);
	}
	state.SetLabel(std::string(kind_label(state.range(0))) + "<->" + kind_label((state.range(0) + 1) % 3));
}

// Assignment of a value of the type already held: in place for inline and
// pooled values.
void BM_VariantAssignSameKind(benchmark::State &state) {
	ensure_names();
	const Variant source = make_variant(state.range(0));
	Variant target = make_variant(state.range(0));
	for (auto _ : state) {
		target = source;
		benchmark::DoNotOptimize(&target);
	}
	state.SetLabel(kind_label(state.range(0)));
}

void BM_StdVariantAssignSameKind(benchmark::State &state) {
	const StdValue source = make_std(state.range(0));
	StdValue target = make_std(state.range(0));
	for (auto _ : state) {
		target = source;
		benchmark::DoNotOptimize(&target);
	}
	state.SetLabel(kind_label(state.range(0)));
}

} // namespace

BENCHMARK(BM_VariantCopy)->DenseRange(KIND_INT, KIND_TRANSFORM);
BENCHMARK(BM_StdVariantCopy)->DenseRange(KIND_INT, KIND_TRANSFORM);
BENCHMARK(BM_PlainValueCopy)->DenseRange(KIND_INT, KIND_TRANSFORM);
BENCHMARK(BM_VariantAssignAcrossKinds)->DenseRange(KIND_INT, KIND_TRANSFORM);
BENCHMARK(BM_StdVariantAssignAcrossKinds)->DenseRange(KIND_INT, KIND_TRANSFORM);
BENCHMARK(BM_VariantAssignSameKind)->DenseRange(KIND_INT, KIND_TRANSFORM);
BENCHMARK(BM_StdVariantAssignSameKind)->DenseRange(KIND_INT, KIND_TRANSFORM);
