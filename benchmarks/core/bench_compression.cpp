// Each compression mode's throughput beside the same codec called directly, as a
// user without the engine would: zlib's compress2/uncompress, zstd's one-shot
// calls and Brotli's one-shot decoder. FastLZ has no system library, so it
// stands beside zlib at level 1, the usual pick for speed. The "ratio" counter
// is compressed size over input size.
#include "core/io/compression.h"

#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t DATA_SIZE = 1 << 20;

// Arg 0: text from a vocabulary of some hundred words. Arg 1: binary records
// (ids counting up, small flags, floats drifting slowly), like a saved level.
const Bytes &data_set(int64_t p_kind) {
	static const Bytes text = []() {
		std::mt19937 rng(3);
		std::vector<std::string> words;
		for (int i = 0; i < 300; i++) {
			std::string w;
			for (int len = 2 + int(rng() % 8); len > 0; len--) {
				w += char('a' + rng() % 26);
			}
			words.push_back(w);
		}
		Bytes out;
		while (out.size() < DATA_SIZE) {
			// Zipf-like: common words far more often.
			const std::string &w = words[(rng() % 300) * (rng() % 300) / 300];
			out.insert(out.end(), w.begin(), w.end());
			out.push_back(rng() % 12 == 0 ? '\n' : ' ');
		}
		out.resize(DATA_SIZE);
		return out;
	}();
	static const Bytes records = []() {
		std::mt19937 rng(4);
		Bytes out;
		float x = 0.0f, y = 100.0f;
		for (uint32_t id = 1000; out.size() < DATA_SIZE; id++) {
			x += float(rng() % 100) * 0.01f;
			y -= float(rng() % 7) * 0.5f;
			const uint16_t flags = uint16_t(rng() % 4 == 0 ? 3 : 1);
			uint8_t rec[14];
			memcpy(rec, &id, 4);
			memcpy(rec + 4, &x, 4);
			memcpy(rec + 8, &y, 4);
			memcpy(rec + 12, &flags, 2);
			out.insert(out.end(), rec, rec + sizeof(rec));
		}
		out.resize(DATA_SIZE);
		return out;
	}();
	return p_kind == 0 ? text : records;
}

Bytes engine_compressed(Compression::Mode p_mode, const Bytes &p_src) {
	Bytes out(size_t(Compression::get_max_compressed_buffer_size(int64_t(p_src.size()), p_mode)));
	out.resize(size_t(Compression::compress(out.data(), p_src.data(), int64_t(p_src.size()), p_mode)));
	return out;
}

void finish(benchmark::State &state, size_t p_compressed) {
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DATA_SIZE));
	state.counters["ratio"] = double(p_compressed) / double(DATA_SIZE);
}

// Args: mode, data set.
void BM_CompressionCompress(benchmark::State &state) {
	const Compression::Mode mode = Compression::Mode(state.range(0));
	const Bytes &src = data_set(state.range(1));
	Bytes dst(size_t(Compression::get_max_compressed_buffer_size(int64_t(src.size()), mode)));
	int64_t size = 0;
	for (auto _ : state) {
		size = Compression::compress(dst.data(), src.data(), int64_t(src.size()), mode);
		benchmark::DoNotOptimize(dst.data());
	}
	finish(state, size_t(size));
}

void BM_CompressionDecompress(benchmark::State &state) {
	const Compression::Mode mode = Compression::Mode(state.range(0));
	const Bytes &src = data_set(state.range(1));
	const Bytes packed = engine_compressed(mode, src);
	Bytes dst(src.size());
	for (auto _ : state) {
		const int64_t n = Compression::decompress(dst.data(), int64_t(dst.size()), packed.data(), int64_t(packed.size()), mode);
		benchmark::DoNotOptimize(n);
	}
	if (dst != src) {
		state.SkipWithError("round trip differs");
	}
	finish(state, packed.size());
}

// Grows its output vector in steps, as for a stream of unknown size.
void BM_CompressionDecompressDynamic(benchmark::State &state) {
	const Compression::Mode mode = Compression::Mode(state.range(0));
	const Bytes &src = data_set(state.range(1));
	const Bytes packed = engine_compressed(mode, src);
	for (auto _ : state) {
		Vector<uint8_t> out;
		const int64_t err = Compression::decompress_dynamic(&out, -1, packed.data(), int64_t(packed.size()), mode);
		benchmark::DoNotOptimize(err);
		benchmark::DoNotOptimize(out.ptr());
	}
	finish(state, packed.size());
}

// Args: zlib level, data set.
void BM_ZlibDirectCompress(benchmark::State &state) {
	const Bytes &src = data_set(state.range(1));
	Bytes dst(compressBound(uLong(src.size())));
	uLongf size = 0;
	for (auto _ : state) {
		size = uLongf(dst.size());
		compress2(dst.data(), &size, src.data(), uLong(src.size()), int(state.range(0)));
		benchmark::DoNotOptimize(dst.data());
	}
	finish(state, size);
}

void BM_ZlibDirectUncompress(benchmark::State &state) {
	const Bytes &src = data_set(state.range(1));
	Bytes packed(compressBound(uLong(src.size())));
	uLongf packed_size = uLongf(packed.size());
	compress2(packed.data(), &packed_size, src.data(), uLong(src.size()), int(state.range(0)));
	Bytes dst(src.size());
	for (auto _ : state) {
		uLongf size = uLongf(dst.size());
		uncompress(dst.data(), &size, packed.data(), packed_size);
		benchmark::DoNotOptimize(dst.data());
	}
	finish(state, packed_size);
}

// Args: zstd level, data set.
void BM_ZstdDirectCompress(benchmark::State &state) {
	const Bytes &src = data_set(state.range(1));
	Bytes dst(ZSTD_compressBound(src.size()));
	size_t size = 0;
	for (auto _ : state) {
		size = ZSTD_compress(dst.data(), dst.size(), src.data(), src.size(), int(state.range(0)));
		benchmark::DoNotOptimize(dst.data());
	}
	finish(state, size);
}

void BM_ZstdDirectDecompress(benchmark::State &state) {
	const Bytes &src = data_set(state.range(1));
	Bytes packed(ZSTD_compressBound(src.size()));
	packed.resize(ZSTD_compress(packed.data(), packed.size(), src.data(), src.size(), int(state.range(0))));
	Bytes dst(src.size());
	for (auto _ : state) {
		const size_t n = ZSTD_decompress(dst.data(), dst.size(), packed.data(), packed.size());
		benchmark::DoNotOptimize(n);
	}
	finish(state, packed.size());
}

Bytes brotli_compressed(const Bytes &p_src) {
	size_t size = BrotliEncoderMaxCompressedSize(p_src.size());
	Bytes out(size);
	BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, p_src.size(), p_src.data(), &size, out.data());
	out.resize(size);
	return out;
}

void BM_CompressionDecompressBrotli(benchmark::State &state) {
	const Bytes &src = data_set(state.range(0));
	const Bytes packed = brotli_compressed(src);
	Bytes dst(src.size());
	for (auto _ : state) {
		const int64_t n = Compression::decompress(dst.data(), int64_t(dst.size()), packed.data(), int64_t(packed.size()), Compression::MODE_BROTLI);
		benchmark::DoNotOptimize(n);
	}
	finish(state, packed.size());
}

void BM_BrotliDirectDecompress(benchmark::State &state) {
	const Bytes &src = data_set(state.range(0));
	const Bytes packed = brotli_compressed(src);
	Bytes dst(src.size());
	for (auto _ : state) {
		size_t size = dst.size();
		BrotliDecoderDecompress(packed.size(), packed.data(), &size, dst.data());
		benchmark::DoNotOptimize(dst.data());
	}
	finish(state, packed.size());
}

void engine_modes(benchmark::internal::Benchmark *b) {
	b->ArgNames({ "mode", "data" });
	for (int64_t data : { 0, 1 }) {
		for (int64_t mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP }) {
			b->Args({ mode, data });
		}
	}
}

void streaming_modes(benchmark::internal::Benchmark *b) {
	b->ArgNames({ "mode", "data" });
	for (int64_t data : { 0, 1 }) {
		for (int64_t mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
			b->Args({ mode, data });
		}
	}
}

// zlib at the engine's default level (-1) and at 1; zstd at the engine's default 3.
void zlib_levels(benchmark::internal::Benchmark *b) {
	b->ArgNames({ "level", "data" });
	for (int64_t data : { 0, 1 }) {
		b->Args({ -1, data });
		b->Args({ 1, data });
	}
}

void zstd_levels(benchmark::internal::Benchmark *b) {
	b->ArgNames({ "level", "data" });
	for (int64_t data : { 0, 1 }) {
		b->Args({ 3, data });
	}
}

} // namespace

BENCHMARK(BM_CompressionCompress)->Apply(engine_modes);
BENCHMARK(BM_ZlibDirectCompress)->Apply(zlib_levels);
BENCHMARK(BM_ZstdDirectCompress)->Apply(zstd_levels);
BENCHMARK(BM_CompressionDecompress)->Apply(engine_modes);
BENCHMARK(BM_CompressionDecompressDynamic)->Apply(streaming_modes);
BENCHMARK(BM_ZlibDirectUncompress)->Apply(zlib_levels);
BENCHMARK(BM_ZstdDirectDecompress)->Apply(zstd_levels);
BENCHMARK(BM_CompressionDecompressBrotli)->ArgName("data")->Arg(0)->Arg(1);
BENCHMARK(BM_BrotliDirectDecompress)->ArgName("data")->Arg(0)->Arg(1);
