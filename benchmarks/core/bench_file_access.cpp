// Reading text line by line through FileAccess::get_line over a memory file,
// beside std::getline on a std::istringstream over the same bytes: the reader a
// C++ programmer would otherwise pick. Short lines (under the 256-byte inline
// buffer) and long lines (which move to the heap) are measured apart.
#include "core/io/file_access_memory.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

std::string make_text(int64_t p_line_length) {
	std::string text;
	for (int i = 0; text.size() < (1 << 20); i++) {
		std::string line(size_t(p_line_length), char('a' + i % 26));
		text += line;
		text += '\n';
	}
	return text;
}

void BM_FileAccessGetLine(benchmark::State &state) {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	const std::string text = make_text(state.range(0));
	for (auto _ : state) {
		Ref<FileAccessMemory> f;
		f.instantiate();
		f->open_custom(reinterpret_cast<const uint8_t *>(text.data()), text.size());
		int64_t lines = 0;
		while (!f->eof_reached()) {
			const String line = f->get_line();
			benchmark::DoNotOptimize(line.ptr());
			lines++;
		}
		benchmark::DoNotOptimize(lines);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_StdGetline(benchmark::State &state) {
	const std::string text = make_text(state.range(0));
	for (auto _ : state) {
		std::istringstream in(text);
		std::string line;
		int64_t lines = 0;
		while (std::getline(in, line)) {
			benchmark::DoNotOptimize(line.data());
			lines++;
		}
		benchmark::DoNotOptimize(lines);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

BENCHMARK(BM_FileAccessGetLine)->Arg(40)->Arg(1000);
BENCHMARK(BM_StdGetline)->Arg(40)->Arg(1000);
