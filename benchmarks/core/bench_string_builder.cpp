// Joining many small pieces with StringBuilder beside appending them one by one
// to a String and to a std::string.
#include "core/string/string_builder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char *const pieces[] = { "vec4 ", "color", " = ", "texture(", "tex", ", uv);\n" };
constexpr int PIECE_KINDS = 6;

void BM_StringBuilderJoin(benchmark::State &state) {
	const String kept("uniform float x;\n");
	for (auto _ : state) {
		StringBuilder builder;
		for (int64_t i = 0; i < state.range(0); i++) {
			builder.append(pieces[i % PIECE_KINDS]);
			if (i % 8 == 0) {
				builder.append(kept);
			}
		}
		benchmark::DoNotOptimize(builder.as_string().length());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StringAppend(benchmark::State &state) {
	const String kept("uniform float x;\n");
	for (auto _ : state) {
		String text;
		for (int64_t i = 0; i < state.range(0); i++) {
			text += pieces[i % PIECE_KINDS];
			if (i % 8 == 0) {
				text += kept;
			}
		}
		benchmark::DoNotOptimize(text.length());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdStringAppend(benchmark::State &state) {
	const std::string kept("uniform float x;\n");
	for (auto _ : state) {
		std::string text;
		for (int64_t i = 0; i < state.range(0); i++) {
			text += pieces[i % PIECE_KINDS];
			if (i % 8 == 0) {
				text += kept;
			}
		}
		benchmark::DoNotOptimize(text.size());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_StringBuilderJoin)->Arg(1000)->Arg(20000);
BENCHMARK(BM_StringAppend)->Arg(1000)->Arg(20000);
BENCHMARK(BM_StdStringAppend)->Arg(1000)->Arg(20000);

} // namespace
