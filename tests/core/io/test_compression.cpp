#include "core/io/compression.h"

#include "tests/core/error_capture.h"
#include "tests/core/io/compression_test_inputs.h"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using compression_test::NamedInput;
using Bytes = std::vector<uint8_t>;

constexpr Compression::Mode COMPRESSING_MODES[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };

const char *mode_name(Compression::Mode p_mode) {
	switch (p_mode) {
		case Compression::MODE_FASTLZ:
			return "fastlz";
		case Compression::MODE_DEFLATE:
			return "deflate";
		case Compression::MODE_ZSTD:
			return "zstd";
		case Compression::MODE_GZIP:
			return "gzip";
		case Compression::MODE_BROTLI:
			return "brotli";
	}
	return "unknown";
}

// Restores the process-wide codec settings that a test changes.
class CompressionTest : public ::testing::Test {
	int32_t zlib_level = Compression::zlib_level;
	int32_t gzip_level = Compression::gzip_level;
	int32_t zstd_level = Compression::zstd_level;
	bool zstd_ldm = Compression::zstd_long_distance_matching;
	int32_t zstd_window = Compression::zstd_window_log_size;
	int32_t gzip_chunk = Compression::gzip_chunk;

protected:
	void TearDown() override {
		Compression::zlib_level = zlib_level;
		Compression::gzip_level = gzip_level;
		Compression::zstd_level = zstd_level;
		Compression::zstd_long_distance_matching = zstd_ldm;
		Compression::zstd_window_log_size = zstd_window;
		Compression::gzip_chunk = gzip_chunk;
	}
};

Bytes compress(const Bytes &p_src, Compression::Mode p_mode) {
	const int64_t bound = Compression::get_max_compressed_buffer_size(int64_t(p_src.size()), p_mode);
	EXPECT_GT(bound, 0);
	Bytes dst(static_cast<size_t>(bound));
	const int64_t size = Compression::compress(dst.data(), p_src.data(), int64_t(p_src.size()), p_mode);
	EXPECT_GE(size, 0);
	EXPECT_LE(size, bound);
	dst.resize(size_t(size < 0 ? 0 : size));
	return dst;
}

// Decompresses from a heap block of exactly the source's size into one of
// exactly `p_capacity` bytes, so the address checker sees any access past either.
int64_t decompress_exact(const Bytes &p_src, int64_t p_capacity, Compression::Mode p_mode, Bytes *r_out = nullptr) {
	std::unique_ptr<uint8_t[]> src(new uint8_t[p_src.size() + (p_src.empty() ? 1 : 0)]);
	std::copy(p_src.begin(), p_src.end(), src.get());
	std::unique_ptr<uint8_t[]> dst(new uint8_t[size_t(p_capacity) + 1]);
	const int64_t ret = Compression::decompress(dst.get(), p_capacity, src.get(), int64_t(p_src.size()), p_mode);
	if (r_out != nullptr) {
		r_out->assign(dst.get(), dst.get() + (ret > 0 ? std::min(ret, p_capacity) : 0));
	}
	return ret;
}

Bytes brotli_encode(const Bytes &p_src) {
	size_t size = BrotliEncoderMaxCompressedSize(p_src.size());
	Bytes out(size);
	EXPECT_EQ(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, p_src.size(), p_src.data(), &size, out.data()), BROTLI_TRUE);
	out.resize(size);
	return out;
}

Bytes zlib_reference_compress(const Bytes &p_src, int p_window_bits) {
	z_stream strm = {};
	EXPECT_EQ(deflateInit2(&strm, 9, Z_DEFLATED, p_window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
	Bytes out(deflateBound(&strm, p_src.size()));
	strm.next_in = const_cast<Bytef *>(p_src.data());
	strm.avail_in = uInt(p_src.size());
	strm.next_out = out.data();
	strm.avail_out = uInt(out.size());
	EXPECT_EQ(deflate(&strm, Z_FINISH), Z_STREAM_END);
	out.resize(strm.total_out);
	deflateEnd(&strm);
	return out;
}

Bytes dynamic(const Bytes &p_src, Compression::Mode p_mode, int64_t p_max, int64_t *r_ret) {
	Vector<uint8_t> out;
	// A stale value, to show that the result replaces it.
	out.push_back(0xEE);
	*r_ret = Compression::decompress_dynamic(&out, p_max, p_src.data(), int64_t(p_src.size()), p_mode);
	return Bytes(out.ptr(), out.ptr() + out.size());
}

TEST_F(CompressionTest, EveryModeRoundTripsTheStandardInputs) {
	ErrorCapture capture;
	for (const NamedInput &input : compression_test::standard_inputs()) {
		for (Compression::Mode mode : COMPRESSING_MODES) {
			SCOPED_TRACE(input.name + " " + mode_name(mode));
			const Bytes packed = compress(input.bytes, mode);
			Bytes out;
			ASSERT_EQ(decompress_exact(packed, int64_t(input.bytes.size()), mode, &out), int64_t(input.bytes.size()));
			EXPECT_TRUE(out == input.bytes);
			if (mode == Compression::MODE_DEFLATE || mode == Compression::MODE_GZIP) {
				int64_t ret = 1;
				EXPECT_TRUE(dynamic(packed, mode, -1, &ret) == input.bytes);
				EXPECT_EQ(ret, 0);
			}
		}
		SCOPED_TRACE(input.name + " brotli");
		const Bytes packed = brotli_encode(input.bytes);
		Bytes out;
		ASSERT_EQ(decompress_exact(packed, int64_t(input.bytes.size()), Compression::MODE_BROTLI, &out), int64_t(input.bytes.size()));
		EXPECT_TRUE(out == input.bytes);
		int64_t ret = 1;
		EXPECT_TRUE(dynamic(packed, Compression::MODE_BROTLI, -1, &ret) == input.bytes);
		EXPECT_EQ(ret, 0);
	}
	EXPECT_TRUE(capture.empty());
}

TEST_F(CompressionTest, CompressibleInputShrinksInEveryMode) {
	const Bytes text = compression_test::text_bytes(100000);
	for (Compression::Mode mode : COMPRESSING_MODES) {
		SCOPED_TRACE(mode_name(mode));
		// FastLZ trades ratio for speed.
		EXPECT_LT(compress(text, mode).size(), text.size() / (mode == Compression::MODE_FASTLZ ? 2 : 3));
	}
}

TEST_F(CompressionTest, FastLZPadsShortSources) {
	const Bytes five = { 1, 2, 3, 4, 5 };
	const Bytes packed = compress(five, Compression::MODE_FASTLZ);
	Bytes out;
	EXPECT_EQ(decompress_exact(packed, 5, Compression::MODE_FASTLZ, &out), 5);
	EXPECT_TRUE(out == five);
	// The block holds the 16 padded bytes: zeros after the source.
	EXPECT_EQ(decompress_exact(packed, 16, Compression::MODE_FASTLZ, &out), 16);
	EXPECT_TRUE(out == Bytes({ 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
}

TEST_F(CompressionTest, FastLZWorstCaseSize) {
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(0, Compression::MODE_FASTLZ), 66);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(10000, Compression::MODE_FASTLZ), 10600);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(2147483647, Compression::MODE_FASTLZ), 2147483647LL + 128849018LL);
}

TEST_F(CompressionTest, WorstCaseSizesHoldForIncompressibleInput) {
	// Noise is the worst case of every codec; sizes around the FastLZ floor of 66
	// and the codecs' block boundaries.
	for (size_t size : { size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(35), size_t(64), size_t(69), size_t(70), size_t(1000), size_t(65535), size_t(65536), size_t(200000) }) {
		const Bytes noise = compression_test::random_bytes(size, uint32_t(size));
		for (Compression::Mode mode : COMPRESSING_MODES) {
			SCOPED_TRACE(std::to_string(size) + " " + mode_name(mode));
			// compress() checks the written size against the bound.
			Bytes out;
			ASSERT_EQ(decompress_exact(compress(noise, mode), int64_t(size), mode, &out), int64_t(size));
			EXPECT_TRUE(out == noise);
		}
	}
}

TEST_F(CompressionTest, LevelsChangeTheOutput) {
	const Bytes text = compression_test::text_bytes(50000);
	Compression::zlib_level = 0;
	const Bytes stored = compress(text, Compression::MODE_DEFLATE);
	Compression::zlib_level = 9;
	const Bytes best = compress(text, Compression::MODE_DEFLATE);
	EXPECT_GT(stored.size(), text.size());
	EXPECT_LT(best.size() * 3, text.size());

	// The gzip level is its own setting.
	Compression::gzip_level = 0;
	EXPECT_GT(compress(text, Compression::MODE_GZIP).size(), text.size());
	Compression::gzip_level = 9;
	EXPECT_LT(compress(text, Compression::MODE_GZIP).size() * 3, text.size());

	Compression::zstd_level = 1;
	const Bytes fast = compress(text, Compression::MODE_ZSTD);
	Compression::zstd_level = 19;
	const Bytes strong = compress(text, Compression::MODE_ZSTD);
	EXPECT_LT(strong.size(), fast.size());
	Bytes out;
	EXPECT_EQ(decompress_exact(strong, int64_t(text.size()), Compression::MODE_ZSTD, &out), int64_t(text.size()));
	EXPECT_TRUE(out == text);
}

TEST_F(CompressionTest, ZstdDecompressionFollowsTheLongDistanceSetting) {
	const Bytes data = compression_test::far_repeat_bytes(1 << 20);
	// The shared decompression context is rebuilt whenever the settings move.
	const bool settings[] = { false, true, true, false, true };
	for (bool ldm : settings) {
		SCOPED_TRACE(ldm);
		Compression::zstd_long_distance_matching = ldm;
		Compression::zstd_window_log_size = ldm ? 24 : 27;
		Bytes out;
		ASSERT_EQ(decompress_exact(compress(data, Compression::MODE_ZSTD), int64_t(data.size()), Compression::MODE_ZSTD, &out), int64_t(data.size()));
		EXPECT_TRUE(out == data);
	}
}

TEST_F(CompressionTest, ZstdDecompressionIsSafeFromManyThreads) {
	const Bytes data = compression_test::text_bytes(200000);
	const Bytes packed = compress(data, Compression::MODE_ZSTD);
	std::atomic<int> good{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&]() {
			Bytes out(data.size());
			for (int i = 0; i < 20; i++) {
				if (Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size()), Compression::MODE_ZSTD) == int64_t(data.size()) && out == data) {
					good++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(good.load(), 8 * 20);
}

TEST_F(CompressionTest, BrotliIsDecodeOnly) {
	ErrorCapture capture;
	uint8_t dst[128];
	const uint8_t src[4] = { 1, 2, 3, 4 };
	EXPECT_EQ(Compression::compress(dst, src, 4, Compression::MODE_BROTLI), -1);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(4, Compression::MODE_BROTLI), -1);
	ASSERT_EQ(capture.count(), 2u);
	for (const CapturedReport &report : capture.reports()) {
		EXPECT_EQ(report.error, "Method/function failed. Returning: -1");
		EXPECT_EQ(report.message, "Only brotli decompression is supported.");
	}
}

TEST_F(CompressionTest, UnknownModeFails) {
	ErrorCapture capture;
	uint8_t dst[128] = {};
	const uint8_t src[4] = { 1, 2, 3, 4 };
	const Compression::Mode bad = Compression::Mode(7);
	EXPECT_EQ(Compression::compress(dst, src, 4, bad), -1);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(4, bad), -1);
	EXPECT_EQ(Compression::decompress(dst, 16, src, 4, bad), -1);
	ASSERT_EQ(capture.count(), 3u);
	for (const CapturedReport &report : capture.reports()) {
		EXPECT_EQ(report.error, "Method/function failed. Returning: -1");
		EXPECT_TRUE(report.message_is_null || report.message.empty());
	}
}

TEST_F(CompressionTest, NegativeSizesAreRefusedInEveryMode) {
	uint8_t dst[128] = {};
	const uint8_t src[4] = { 1, 2, 3, 4 };
	for (const Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD,
			 Compression::MODE_GZIP, Compression::MODE_BROTLI }) {
		ErrorCapture capture;
		EXPECT_EQ(Compression::compress(dst, src, -1, mode), -1);
		EXPECT_EQ(Compression::get_max_compressed_buffer_size(-1, mode), -1);
		EXPECT_EQ(Compression::decompress(dst, 16, src, -4, mode), -1);
		EXPECT_EQ(Compression::decompress(dst, -16, src, 4, mode), -1);
		ASSERT_EQ(capture.count(), 4u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"p_src_size < 0\" is true. Returning: -1");
		EXPECT_EQ(capture.reports()[2].error, "Condition \"p_src_size < 0 || p_dst_max_size < 0\" is true. Returning: -1");
	}
}

TEST_F(CompressionTest, SizesOf2GiBAndMoreAreRefused) {
	const int64_t too_big = 2147483648LL;
	uint8_t buf[16] = {};
	const char *fastlz_compress_msg = "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
	const char *deflate_compress_msg = "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
	const char *fastlz_decompress_msg = "Cannot decompress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
	const char *deflate_decompress_msg = "Cannot decompress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
	const std::string src_condition = "Condition \"p_src_size > 2147483647i32\" is true. Returning: -1";
	const std::string dst_condition = "Condition \"p_dst_max_size > 2147483647i32\" is true. Returning: -1";

	struct Case {
		std::function<int64_t()> call;
		std::string condition;
		const char *message;
	};
	const Case cases[] = {
		{ [&]() { return Compression::compress(buf, buf, too_big, Compression::MODE_FASTLZ); }, src_condition, fastlz_compress_msg },
		{ [&]() { return Compression::get_max_compressed_buffer_size(too_big, Compression::MODE_FASTLZ); }, src_condition, fastlz_compress_msg },
		{ [&]() { return Compression::compress(buf, buf, too_big, Compression::MODE_DEFLATE); }, src_condition, deflate_compress_msg },
		{ [&]() { return Compression::get_max_compressed_buffer_size(too_big, Compression::MODE_GZIP); }, src_condition, deflate_compress_msg },
		{ [&]() { return Compression::decompress(buf, too_big, buf, 16, Compression::MODE_FASTLZ); }, dst_condition, fastlz_decompress_msg },
		{ [&]() { return Compression::decompress(buf, too_big, buf, 16, Compression::MODE_GZIP); }, dst_condition, deflate_decompress_msg },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		ErrorCapture capture;
		EXPECT_EQ(c.call(), -1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.condition);
		EXPECT_EQ(capture.last().message, c.message);
	}
	// Zstandard has no such limit: its bound is asked without a check.
	EXPECT_GT(Compression::get_max_compressed_buffer_size(too_big, Compression::MODE_ZSTD), too_big);
}

TEST_F(CompressionTest, DeflateAndGzipWrappersAreNotInterchangeable) {
	const Bytes text = compression_test::text_bytes(1000);
	const Bytes deflated = compress(text, Compression::MODE_DEFLATE);
	const Bytes gzipped = compress(text, Compression::MODE_GZIP);
	// zlib header: CM 8, 32 KiB window, check bits make it a multiple of 31.
	ASSERT_GE(deflated.size(), 2u);
	EXPECT_EQ(deflated[0], 0x78);
	EXPECT_EQ((deflated[0] * 256 + deflated[1]) % 31, 0);
	EXPECT_EQ(gzipped[0], 0x1F);
	EXPECT_EQ(gzipped[1], 0x8B);

	ErrorCapture capture;
	EXPECT_EQ(decompress_exact(deflated, int64_t(text.size()), Compression::MODE_GZIP), -1);
	EXPECT_EQ(decompress_exact(gzipped, int64_t(text.size()), Compression::MODE_DEFLATE), -1);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"err != 1\" is true. Returning: -1");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"err != 1\" is true. Returning: -1");
}

TEST_F(CompressionTest, OneShotDeflateIgnoresBytesAfterTheStream) {
	const Bytes text = compression_test::text_bytes(3000);
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
		Bytes packed = compress(text, mode);
		packed.insert(packed.end(), { 'j', 'u', 'n', 'k' });
		Bytes out;
		EXPECT_EQ(decompress_exact(packed, int64_t(text.size()), mode, &out), int64_t(text.size()));
		EXPECT_TRUE(out == text);
	}
}

TEST_F(CompressionTest, OneShotDecompressionIntoTooSmallABufferFails) {
	const Bytes text = compression_test::text_bytes(5000);
	ErrorCapture capture;
	for (Compression::Mode mode : COMPRESSING_MODES) {
		SCOPED_TRACE(mode_name(mode));
		const int64_t ret = decompress_exact(compress(text, mode), int64_t(text.size()) - 1, mode);
		if (mode == Compression::MODE_FASTLZ) {
			EXPECT_EQ(ret, 0);
		} else {
			EXPECT_LT(ret, 0);
		}
	}
	EXPECT_EQ(decompress_exact(brotli_encode(text), int64_t(text.size()) - 1, Compression::MODE_BROTLI), -1);
	EXPECT_EQ(capture.last().error, "Condition \"res != BROTLI_DECODER_RESULT_SUCCESS\" is true. Returning: -1");
}

TEST_F(CompressionTest, TruncatedInputFailsInEveryMode) {
	struct Sample {
		Compression::Mode mode;
		Bytes original;
		Bytes packed;
	};
	std::vector<Sample> samples;
	for (size_t size : { size_t(5), size_t(3000) }) {
		const Bytes text = compression_test::text_bytes(size);
		for (Compression::Mode mode : COMPRESSING_MODES) {
			samples.push_back({ mode, text, compress(text, mode) });
		}
		samples.push_back({ Compression::MODE_BROTLI, text, brotli_encode(text) });
	}
	ErrorCapture capture;
	for (const Sample &sample : samples) {
		for (size_t cut = 0; cut < sample.packed.size(); cut++) {
			SCOPED_TRACE(std::string(mode_name(sample.mode)) + " " + std::to_string(sample.original.size()) + " cut at " + std::to_string(cut));
			const Bytes prefix(sample.packed.begin(), sample.packed.begin() + long(cut));
			Bytes out;
			const int64_t ret = decompress_exact(prefix, int64_t(sample.original.size()), sample.mode, &out);
			switch (sample.mode) {
				case Compression::MODE_FASTLZ:
					// FastLZ blocks carry no length: a cut on an instruction boundary
					// reads as a shorter block, anything else as corrupt. Only a cut
					// that loses no more than the padding of a short source gives
					// the whole source back.
					EXPECT_GE(ret, 0);
					EXPECT_TRUE(ret < int64_t(sample.original.size()) || (sample.original.size() < 16 && out == sample.original));
					break;
				case Compression::MODE_ZSTD:
					// No frame at all decodes to nothing.
					EXPECT_TRUE(ZSTD_isError(size_t(ret)) || (cut == 0 && ret == 0)) << ret;
					break;
				default:
					EXPECT_EQ(ret, -1);
					break;
			}
		}
	}
	// Every failing zlib and Brotli call reports; Zstandard and FastLZ only return.
	for (const CapturedReport &report : capture.reports()) {
		EXPECT_TRUE(report.error == "Condition \"err != 1\" is true. Returning: -1" || report.error == "Condition \"res != BROTLI_DECODER_RESULT_SUCCESS\" is true. Returning: -1") << report.error;
	}
}

TEST_F(CompressionTest, CorruptInputNeverOverruns) {
	// Most flips are caught (zlib and gzip carry checksums); the rest must still
	// stay inside the buffers and within the expected size.
	const Bytes text = compression_test::text_bytes(20000);
	std::mt19937 rng(5);
	ErrorCapture capture;
	for (Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP, Compression::MODE_BROTLI }) {
		const Bytes packed = mode == Compression::MODE_BROTLI ? brotli_encode(text) : compress(text, mode);
		for (int i = 0; i < 300; i++) {
			Bytes bad = packed;
			for (int flips = 1 + int(rng() % 3); flips > 0; flips--) {
				bad[rng() % bad.size()] ^= uint8_t(1 + rng() % 255);
			}
			const int64_t ret = decompress_exact(bad, int64_t(text.size()), mode);
			if (mode != Compression::MODE_ZSTD || !ZSTD_isError(size_t(ret))) {
				EXPECT_LE(ret, int64_t(text.size()));
			}
		}
	}
}

TEST_F(CompressionTest, FastLZShortBlockThatDoesNotDecodeIsNotReportedAsData) {
	// A garbage block asked for fewer than 16 bytes gives 0, not the size asked for.
	Bytes out;
	EXPECT_EQ(decompress_exact({ 0x40, 1, 2, 3 }, 5, Compression::MODE_FASTLZ, &out), 0);
	// A valid block of two bytes cannot fill five.
	EXPECT_EQ(decompress_exact({ 0x01, 'o', 'k' }, 5, Compression::MODE_FASTLZ, &out), 2);
	EXPECT_TRUE(out == Bytes({ 'o', 'k' }));
}

TEST_F(CompressionTest, EmptyPayloadsDecompressIntoNoRoom) {
	for (Compression::Mode mode : COMPRESSING_MODES) {
		SCOPED_TRACE(mode_name(mode));
		const Bytes packed = compress({}, mode);
		EXPECT_EQ(Compression::decompress(nullptr, 0, packed.data(), int64_t(packed.size()), mode), 0);
	}
}

// Streaming decompression.

TEST_F(CompressionTest, StreamingOutputEndsExactlyAtChunkBoundaries) {
	for (size_t size : { size_t(16383), size_t(16384), size_t(16385), size_t(32768), size_t(100000) }) {
		const Bytes data = compression_test::text_bytes(size);
		for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
			SCOPED_TRACE(std::to_string(size) + " " + mode_name(mode));
			int64_t ret = 1;
			const Bytes out = dynamic(compress(data, mode), mode, -1, &ret);
			EXPECT_EQ(ret, 0);
			EXPECT_EQ(out.size(), size);
			EXPECT_TRUE(out == data);
		}
		SCOPED_TRACE(std::to_string(size) + " brotli");
		int64_t ret = 1;
		const Bytes out = dynamic(brotli_encode(data), Compression::MODE_BROTLI, -1, &ret);
		EXPECT_EQ(ret, 0);
		EXPECT_TRUE(out == data);
	}
}

TEST_F(CompressionTest, StreamingHonoursTheChunkSetting) {
	Compression::gzip_chunk = 1000;
	const Bytes data = compression_test::run_bytes(123457);
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
		int64_t ret = 1;
		EXPECT_TRUE(dynamic(compress(data, mode), mode, -1, &ret) == data);
		EXPECT_EQ(ret, 0);
	}
	int64_t ret = 1;
	EXPECT_TRUE(dynamic(brotli_encode(data), Compression::MODE_BROTLI, -1, &ret) == data);
	EXPECT_EQ(ret, 0);
}

TEST_F(CompressionTest, StreamingStopsAtTheOutputLimit) {
	const Bytes data = compression_test::text_bytes(200);
	ErrorCapture capture;
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP, Compression::MODE_BROTLI }) {
		SCOPED_TRACE(mode_name(mode));
		const Bytes packed = mode == Compression::MODE_BROTLI ? brotli_encode(data) : compress(data, mode);
		int64_t ret = 0;
		EXPECT_TRUE(dynamic(packed, mode, 100, &ret).empty());
		EXPECT_EQ(ret, -5);
		EXPECT_TRUE(dynamic(packed, mode, 200, &ret) == data);
		EXPECT_EQ(ret, 0);
		EXPECT_TRUE(dynamic(packed, mode, -1, &ret) == data);
		EXPECT_EQ(ret, 0);
	}
	EXPECT_TRUE(capture.empty());
}

TEST_F(CompressionTest, StreamingGzipStopsAfterTheFirstMember) {
	const Bytes first = compression_test::text_bytes(20000, 1);
	const Bytes second = compression_test::text_bytes(500, 2);
	Bytes packed = compress(first, Compression::MODE_GZIP);
	const Bytes other = compress(second, Compression::MODE_GZIP);
	Bytes with_member = packed;
	with_member.insert(with_member.end(), other.begin(), other.end());
	Bytes with_junk = packed;
	with_junk.insert(with_junk.end(), { 0, 1, 2, 3, 4 });
	for (const Bytes &input : { with_member, with_junk }) {
		int64_t ret = 1;
		EXPECT_TRUE(dynamic(input, Compression::MODE_GZIP, -1, &ret) == first);
		EXPECT_EQ(ret, 0);
	}
}

TEST_F(CompressionTest, StreamingTruncatedInputFailsWithAnEmptyVector) {
	const Bytes data = compression_test::text_bytes(40000);
	ErrorCapture capture;
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP, Compression::MODE_BROTLI }) {
		const Bytes packed = mode == Compression::MODE_BROTLI ? brotli_encode(data) : compress(data, mode);
		for (size_t cut : { size_t(1), size_t(2), packed.size() / 3, packed.size() / 2, packed.size() - 1 }) {
			SCOPED_TRACE(std::string(mode_name(mode)) + " cut at " + std::to_string(cut));
			int64_t ret = 0;
			EXPECT_TRUE(dynamic(Bytes(packed.begin(), packed.begin() + long(cut)), mode, -1, &ret).empty());
			EXPECT_EQ(ret, -5);
		}
	}
}

TEST_F(CompressionTest, StreamingCorruptInputWarnsWithTheCodecsText) {
	const Bytes data = compression_test::text_bytes(4000);
	{
		ErrorCapture capture;
		Bytes packed = compress(data, Compression::MODE_DEFLATE);
		packed[0] = 0x79; // Breaks the header check.
		int64_t ret = 0;
		EXPECT_TRUE(dynamic(packed, Compression::MODE_DEFLATE, -1, &ret).empty());
		EXPECT_EQ(ret, -3);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
		EXPECT_EQ(capture.last().error, "incorrect header check");
	}
	{
		ErrorCapture capture;
		Bytes packed = compress(data, Compression::MODE_GZIP);
		packed[packed.size() - 4] ^= 0xFF; // The stored length no longer matches.
		int64_t ret = 0;
		EXPECT_TRUE(dynamic(packed, Compression::MODE_GZIP, -1, &ret).empty());
		EXPECT_EQ(ret, -3);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "incorrect length check");
	}
	{
		ErrorCapture capture;
		const Bytes packed = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
		int64_t ret = 0;
		EXPECT_TRUE(dynamic(packed, Compression::MODE_BROTLI, -1, &ret).empty());
		EXPECT_EQ(ret, -3);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
		// The warning is the decoder's own text for its error.
		BrotliDecoderState *reference = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
		size_t available_in = packed.size();
		const uint8_t *next_in = packed.data();
		uint8_t sink[64];
		size_t available_out = sizeof(sink);
		uint8_t *next_out = sink;
		EXPECT_EQ(BrotliDecoderDecompressStream(reference, &available_in, &next_in, &available_out, &next_out, nullptr), BROTLI_DECODER_RESULT_ERROR);
		EXPECT_EQ(capture.last().error, BrotliDecoderErrorString(BrotliDecoderGetErrorCode(reference)));
		EXPECT_FALSE(capture.last().error.empty());
		BrotliDecoderDestroyInstance(reference);
	}
}

TEST_F(CompressionTest, StreamingRefusesEmptySourcesAndOtherModes) {
	const Bytes one = { 1 };
	for (Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP, Compression::MODE_BROTLI }) {
		SCOPED_TRACE(mode_name(mode));
		ErrorCapture capture;
		Vector<uint8_t> out;
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, one.data(), 0, mode), -3);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_src_size <= 0\" is true. Returning: (-3)");
	}
	for (Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_ZSTD, Compression::Mode(9) }) {
		SCOPED_TRACE(mode_name(mode));
		ErrorCapture capture;
		Vector<uint8_t> out;
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, one.data(), 1, mode), -1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_mode != MODE_DEFLATE && p_mode != MODE_GZIP\" is true. Returning: (-1)");
		EXPECT_EQ(capture.last().message, "Dynamic decompression is only supported with gzip, DEFLATE, and Brotli compression methods.");
	}
}

// Agreement with independent implementations.

class TempDir {
	std::filesystem::path path;

public:
	TempDir() {
		path = std::filesystem::temp_directory_path() / ("ov_compression_" + std::to_string(getpid()) + "_" + std::to_string(std::rand()));
		std::filesystem::create_directories(path);
	}
	~TempDir() {
		std::error_code ec;
		std::filesystem::remove_all(path, ec);
	}
	std::string file(const char *p_name) const { return (path / p_name).string(); }
};

void write_file(const std::string &p_path, const Bytes &p_bytes) {
	std::ofstream out(p_path, std::ios::binary);
	out.write(reinterpret_cast<const char *>(p_bytes.data()), std::streamsize(p_bytes.size()));
}

Bytes read_file(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool have_tool(const char *p_name) {
	return std::system((std::string("command -v ") + p_name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command over files in a temporary folder; true when it exits 0.
bool run(const std::string &p_command) {
	return std::system(p_command.c_str()) == 0;
}

// Each manifest line: "d" or "c", window bits, input file, output file.
const char *PY_ZLIB = "import sys, zlib\n"
					  "for line in open(sys.argv[1]):\n"
					  "    mode, wbits, src, dst = line.split()\n"
					  "    data = open(src, 'rb').read()\n"
					  "    if mode == 'd':\n"
					  "        out = zlib.decompress(data, int(wbits))\n"
					  "    else:\n"
					  "        c = zlib.compressobj(6, zlib.DEFLATED, int(wbits))\n"
					  "        out = c.compress(data) + c.flush()\n"
					  "    open(dst, 'wb').write(out)\n";

TEST_F(CompressionTest, GzipAgreesWithTheGzipCommand) {
	if (!have_tool("gzip")) {
		GTEST_SKIP() << "gzip is not installed";
	}
	TempDir dir;
	for (const NamedInput &input : compression_test::standard_inputs()) {
		SCOPED_TRACE(input.name);
		// Ours to theirs.
		write_file(dir.file("ours.gz"), compress(input.bytes, Compression::MODE_GZIP));
		ASSERT_TRUE(run("gzip -dc '" + dir.file("ours.gz") + "' > '" + dir.file("ours.out") + "'"));
		EXPECT_TRUE(read_file(dir.file("ours.out")) == input.bytes);
		// Theirs to ours.
		write_file(dir.file("plain"), input.bytes);
		ASSERT_TRUE(run("gzip -9 -c '" + dir.file("plain") + "' > '" + dir.file("theirs.gz") + "'"));
		const Bytes theirs = read_file(dir.file("theirs.gz"));
		Bytes out;
		EXPECT_EQ(decompress_exact(theirs, int64_t(input.bytes.size()), Compression::MODE_GZIP, &out), int64_t(input.bytes.size()));
		EXPECT_TRUE(out == input.bytes);
		int64_t ret = 1;
		EXPECT_TRUE(dynamic(theirs, Compression::MODE_GZIP, -1, &ret) == input.bytes);
		EXPECT_EQ(ret, 0);
	}
}

TEST_F(CompressionTest, DeflateAndGzipAgreeWithPythonsZlib) {
	if (!have_tool("python3") || !run("python3 -c 'import zlib' >/dev/null 2>&1")) {
		GTEST_SKIP() << "python3 with zlib is not available";
	}
	TempDir dir;
	write_file(dir.file("zlib_tool.py"), Bytes(PY_ZLIB, PY_ZLIB + strlen(PY_ZLIB)));
	// One interpreter run does every conversion.
	const std::vector<NamedInput> inputs = compression_test::standard_inputs();
	const Compression::Mode modes[] = { Compression::MODE_DEFLATE, Compression::MODE_GZIP };
	std::string manifest;
	for (size_t i = 0; i < inputs.size(); i++) {
		write_file(dir.file(("plain" + std::to_string(i)).c_str()), inputs[i].bytes);
		for (Compression::Mode mode : modes) {
			const std::string stem = std::to_string(i) + "_" + mode_name(mode);
			const std::string wbits = mode == Compression::MODE_DEFLATE ? "15" : "31";
			write_file(dir.file(("ours" + stem).c_str()), compress(inputs[i].bytes, mode));
			manifest += "d " + wbits + " " + dir.file(("ours" + stem).c_str()) + " " + dir.file(("ours_out" + stem).c_str()) + "\n";
			manifest += "c " + wbits + " " + dir.file(("plain" + std::to_string(i)).c_str()) + " " + dir.file(("theirs" + stem).c_str()) + "\n";
		}
	}
	write_file(dir.file("manifest"), Bytes(manifest.begin(), manifest.end()));
	ASSERT_TRUE(run("python3 '" + dir.file("zlib_tool.py") + "' '" + dir.file("manifest") + "'"));

	for (size_t i = 0; i < inputs.size(); i++) {
		for (Compression::Mode mode : modes) {
			SCOPED_TRACE(inputs[i].name + " " + mode_name(mode));
			const std::string stem = std::to_string(i) + "_" + mode_name(mode);
			EXPECT_TRUE(read_file(dir.file(("ours_out" + stem).c_str())) == inputs[i].bytes);
			Bytes out;
			EXPECT_EQ(decompress_exact(read_file(dir.file(("theirs" + stem).c_str())), int64_t(inputs[i].bytes.size()), mode, &out), int64_t(inputs[i].bytes.size()));
			EXPECT_TRUE(out == inputs[i].bytes);
		}
	}
}

TEST_F(CompressionTest, ZstdAgreesWithTheZstdCommand) {
	if (!have_tool("zstd")) {
		GTEST_SKIP() << "zstd is not installed";
	}
	TempDir dir;
	for (const NamedInput &input : compression_test::standard_inputs()) {
		SCOPED_TRACE(input.name);
		write_file(dir.file("ours.zst"), compress(input.bytes, Compression::MODE_ZSTD));
		ASSERT_TRUE(run("zstd -q -d -c '" + dir.file("ours.zst") + "' > '" + dir.file("ours.out") + "'"));
		EXPECT_TRUE(read_file(dir.file("ours.out")) == input.bytes);

		write_file(dir.file("plain"), input.bytes);
		ASSERT_TRUE(run("zstd -q -19 -c '" + dir.file("plain") + "' > '" + dir.file("theirs.zst") + "'"));
		Bytes out;
		EXPECT_EQ(decompress_exact(read_file(dir.file("theirs.zst")), int64_t(input.bytes.size()), Compression::MODE_ZSTD, &out), int64_t(input.bytes.size()));
		EXPECT_TRUE(out == input.bytes);
	}
}

TEST_F(CompressionTest, DeflateAgreesWithZlibCalledDirectly) {
	// zlib's own streams at another level decode through ours, and ours through
	// zlib's uncompress.
	const Bytes data = compression_test::far_repeat_bytes(500000);
	Bytes out;
	EXPECT_EQ(decompress_exact(zlib_reference_compress(data, 15), int64_t(data.size()), Compression::MODE_DEFLATE, &out), int64_t(data.size()));
	EXPECT_TRUE(out == data);
	EXPECT_EQ(decompress_exact(zlib_reference_compress(data, 31), int64_t(data.size()), Compression::MODE_GZIP, &out), int64_t(data.size()));
	EXPECT_TRUE(out == data);

	const Bytes ours = compress(data, Compression::MODE_DEFLATE);
	Bytes plain(data.size());
	uLongf plain_size = uLongf(plain.size());
	ASSERT_EQ(uncompress(plain.data(), &plain_size, ours.data(), uLong(ours.size())), Z_OK);
	EXPECT_EQ(plain_size, data.size());
	EXPECT_TRUE(plain == data);
}

} // namespace
