// String's UTF-8 decoder and encoder beside a plain byte copy into a
// std::string, the cheapest thing a user could do with the same bytes.
#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// About 64 KiB of text: plain ASCII, or a mix of one- to four-byte sequences.
std::string make_text(bool p_mixed) {
	const char *pieces_ascii[] = { "The quick brown fox jumps over the lazy dog. ", "0123456789 ", "path/to/file.txt " };
	const char *pieces_mixed[] = { "Grüße aus Köln, ", "价格 ", "emoji \xF0\x9F\x98\x80 ", "plain ascii text " };
	std::string out;
	size_t i = 0;
	while (out.size() < 64 * 1024) {
		out += p_mixed ? pieces_mixed[i % 4] : pieces_ascii[i % 3];
		i++;
	}
	return out;
}

void BM_StdStringCopy(benchmark::State &state) {
	const std::string text = make_text(state.range(0) != 0);
	for (auto _ : state) {
		std::string copy(text.data(), text.size());
		benchmark::DoNotOptimize(copy.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_StringUtf8Decode(benchmark::State &state) {
	const std::string text = make_text(state.range(0) != 0);
	for (auto _ : state) {
		String s = String::utf8(text.data(), int(text.size()));
		benchmark::DoNotOptimize(s.ptr());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_StringUtf8Encode(benchmark::State &state) {
	const std::string text = make_text(state.range(0) != 0);
	const String s = String::utf8(text.data(), int(text.size()));
	for (auto _ : state) {
		CharString utf8 = s.to_utf8();
		benchmark::DoNotOptimize(utf8.ptr());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

// Argument 0: ASCII text; 1: mixed multi-byte text.
BENCHMARK(BM_StdStringCopy)->Arg(0)->Arg(1);
BENCHMARK(BM_StringUtf8Decode)->Arg(0)->Arg(1);
BENCHMARK(BM_StringUtf8Encode)->Arg(0)->Arg(1);
