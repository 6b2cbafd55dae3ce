#include "core/io/stream_peer_gzip.h"

#include "core/io/compression.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const std::string &p_text) {
	return std::vector<uint8_t>(p_text.begin(), p_text.end());
}

std::vector<uint8_t> drain(StreamPeerGZIP &p_peer) {
	std::vector<uint8_t> out(size_t(p_peer.get_available_bytes()));
	if (!out.empty()) {
		EXPECT_EQ(p_peer.get_data(out.data(), int(out.size())), OK);
	}
	return out;
}

// Feeds everything in chunks of p_chunk, reading output whenever the ring
// refuses more input.
std::vector<uint8_t> run(StreamPeerGZIP &p_peer, const std::vector<uint8_t> &p_input, int p_chunk, bool p_finish) {
	std::vector<uint8_t> out;
	size_t offset = 0;
	while (offset < p_input.size()) {
		const int count = int(std::min<size_t>(size_t(p_chunk), p_input.size() - offset));
		int sent = 0;
		EXPECT_EQ(p_peer.put_partial_data(p_input.data() + offset, count, sent), OK);
		offset += size_t(sent);
		const std::vector<uint8_t> part = drain(p_peer);
		out.insert(out.end(), part.begin(), part.end());
		if (sent == 0 && part.empty()) {
			ADD_FAILURE() << "no progress at " << offset;
			break;
		}
	}
	if (p_finish) {
		// A full ring asks for a read before finish can go on.
		Error err = p_peer.finish();
		for (int i = 0; err == ERR_OUT_OF_MEMORY && i < 1000; i++) {
			const std::vector<uint8_t> part = drain(p_peer);
			out.insert(out.end(), part.begin(), part.end());
			err = p_peer.finish();
		}
		EXPECT_EQ(err, OK);
		const std::vector<uint8_t> part = drain(p_peer);
		out.insert(out.end(), part.begin(), part.end());
	}
	return out;
}

std::vector<uint8_t> mixed_content(size_t p_size) {
	std::mt19937 rng(11);
	std::vector<uint8_t> out(p_size);
	for (size_t i = 0; i < p_size; i++) {
		out[i] = (i / 4000) % 3 == 1 ? uint8_t(rng()) : uint8_t("orvane gzip "[i % 12]);
	}
	return out;
}

std::vector<uint8_t> inflate_all(const std::vector<uint8_t> &p_data, Compression::Mode p_mode) {
	Vector<uint8_t> out;
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, p_data.data(), int64_t(p_data.size()), p_mode), 0);
	return std::vector<uint8_t>(out.ptr(), out.ptr() + out.size());
}

// "abc" as python3's zlib writes it (level -1, memory level 8) in the gzip and
// the zlib wrapper.
const std::vector<uint8_t> ABC_GZIP = { 0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x4b, 0x4c, 0x4a, 0x06, 0x00, 0xc2, 0x41, 0x24, 0x35, 0x03, 0x00, 0x00, 0x00 };
const std::vector<uint8_t> ABC_ZLIB = { 0x78, 0x9c, 0x4b, 0x4c, 0x4a, 0x06, 0x00, 0x02, 0x4d, 0x01, 0x27 };

// The output of `gzip -n -9` for one line of text.
const std::vector<uint8_t> FOX_GZIP = {
	0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x0b, 0xc9, 0x48, 0x55, 0x28, 0x2c,
	0xcd, 0x4c, 0xce, 0x56, 0x48, 0x2a, 0xca, 0x2f, 0xcf, 0x53, 0x48, 0xcb, 0xaf, 0x50, 0xc8, 0x2a,
	0xcd, 0x2d, 0x28, 0x56, 0xc8, 0x2f, 0x4b, 0x2d, 0x52, 0x28, 0x01, 0x4a, 0xe7, 0x24, 0x56, 0x55,
	0x2a, 0xa4, 0xe4, 0xa7, 0x73, 0x01, 0x00, 0x38, 0xc1, 0x93, 0x6d, 0x2c, 0x00, 0x00, 0x00
};

TEST(StreamPeerGZIPTest, CompressesAsZlibDoesInBothWrappers) {
	struct Case {
		bool deflate;
		const std::vector<uint8_t> *expected;
	};
	for (const Case &c : { Case{ false, &ABC_GZIP }, Case{ true, &ABC_ZLIB } }) {
		StreamPeerGZIP peer;
		ASSERT_EQ(peer.start_compression(c.deflate), OK);
		EXPECT_EQ(peer.put_data(reinterpret_cast<const uint8_t *>("abc"), 3), OK);
		EXPECT_EQ(peer.finish(), OK);
		EXPECT_EQ(drain(peer), *c.expected) << c.deflate;
	}
}

TEST(StreamPeerGZIPTest, DecompressesWhatTheGzipCommandWrote) {
	StreamPeerGZIP peer;
	ASSERT_EQ(peer.start_decompression(), OK);
	// One byte at a time: the stream state carries over between puts.
	const std::vector<uint8_t> out = run(peer, FOX_GZIP, 1, false);
	EXPECT_EQ(std::string(out.begin(), out.end()), "The quick brown fox jumps over the lazy dog\n");
	EXPECT_EQ(peer.finish(), ERR_UNAVAILABLE);
}

TEST(StreamPeerGZIPTest, LargeStreamsRoundTripThroughASmallRing) {
	const std::vector<uint8_t> content = mixed_content(300000);
	for (const bool deflate : { false, true }) {
		SCOPED_TRACE(deflate);
		StreamPeerGZIP compressor;
		ASSERT_EQ(compressor.start_compression(deflate, 4096), OK);
		// Small puts of incompressible stretches leave more pending output at
		// finish than one scratch buffer holds.
		const std::vector<uint8_t> packed = run(compressor, content, 700, true);
		EXPECT_EQ(inflate_all(packed, deflate ? Compression::MODE_DEFLATE : Compression::MODE_GZIP), content);

		StreamPeerGZIP decompressor;
		ASSERT_EQ(decompressor.start_decompression(deflate, 2048), OK);
		EXPECT_EQ(run(decompressor, packed, 5000, false), content);
	}
}

TEST(StreamPeerGZIPTest, RingSizeLimitsWhatPutsAccept) {
	const std::vector<uint8_t> data = mixed_content(5000);
	for (const int size : { 1, 1024 }) {
		StreamPeerGZIP peer;
		ASSERT_EQ(peer.start_compression(false, size), OK);
		int sent = -1;
		EXPECT_EQ(peer.put_partial_data(data.data(), 100, sent), OK);
		EXPECT_EQ(sent, 0) << size;
		ErrorCapture capture;
		EXPECT_EQ(peer.put_data(data.data(), 100), ERR_OUT_OF_MEMORY);
		EXPECT_EQ(capture.last().error, "Condition \"p_bytes != wrote\" is true. Returning: ERR_OUT_OF_MEMORY");
	}

	// 1025 rounds up to a 2048-byte ring, which accepts data; without reading,
	// the ring fills and puts take less than offered.
	StreamPeerGZIP peer;
	ASSERT_EQ(peer.start_compression(false, 1025), OK);
	const std::vector<uint8_t> noise = [] {
		std::mt19937 rng(3);
		std::vector<uint8_t> out(100000);
		for (uint8_t &b : out) {
			b = uint8_t(rng());
		}
		return out;
	}();
	int sent = 0;
	EXPECT_EQ(peer.put_partial_data(noise.data(), int(noise.size()), sent), OK);
	EXPECT_GT(sent, 0);
	EXPECT_LT(sent, int(noise.size()));
	EXPECT_LE(peer.get_available_bytes(), 2047);
	// Reading and putting the rest continues the same stream.
	std::vector<uint8_t> packed = drain(peer);
	const std::vector<uint8_t> rest(noise.begin() + sent, noise.end());
	const std::vector<uint8_t> tail = run(peer, rest, 1500, true);
	packed.insert(packed.end(), tail.begin(), tail.end());
	EXPECT_EQ(inflate_all(packed, Compression::MODE_GZIP), noise);
}

TEST(StreamPeerGZIPTest, LifecycleErrors) {
	StreamPeerGZIP peer;
	ErrorCapture capture;
	uint8_t byte = 0;
	EXPECT_EQ(peer.put_data(&byte, 1), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.last().error, "Parameter \"ctx\" is null.");
	int received = -1;
	EXPECT_EQ(peer.get_partial_data(&byte, 1, received), OK);
	EXPECT_EQ(received, 0);
	EXPECT_EQ(peer.get_data(&byte, 1), ERR_UNAVAILABLE);
	EXPECT_EQ(peer.get_partial_data(&byte, -1, received), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer.finish(), ERR_UNAVAILABLE);

	EXPECT_EQ(peer.start_compression(false, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Invalid buffer size. It should be a positive integer.");
	ASSERT_EQ(peer.start_compression(), OK);
	EXPECT_EQ(peer.start_decompression(), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.last().error, "Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(peer.put_partial_data(&byte, -1, received), ERR_INVALID_PARAMETER);
	peer.clear();
	ASSERT_EQ(peer.start_decompression(), OK);

	const std::vector<uint8_t> garbage = bytes_of("this is not a gzip member at all");
	EXPECT_EQ(peer.put_data(garbage.data(), int(garbage.size())), FAILED);
	EXPECT_EQ(capture.last().error, "Condition \"err != 0 && err != 1\" is true. Returning: FAILED");
}

TEST(StreamPeerGZIPTest, ScriptWrappersWorkOnByteArrays) {
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->start_compression(true), OK);
	Vector<uint8_t> input;
	for (const char c : std::string("abc")) {
		input.push_back(uint8_t(c));
	}
	Callable::CallError ce;
	const Variant arg = input;
	const Variant *args[] = { &arg };
	EXPECT_EQ(peer->callp("put_data", args, 1, ce), Variant(int64_t(OK)));
	EXPECT_EQ(peer->callp("finish", nullptr, 0, ce), Variant(int64_t(OK)));
	const Variant count = peer->callp("get_available_bytes", nullptr, 0, ce);
	EXPECT_EQ(count, Variant(int64_t(ABC_ZLIB.size())));
	const Variant *count_args[] = { &count };
	const Array result = peer->callp("get_partial_data", count_args, 1, ce);
	ASSERT_EQ(result.size(), 2);
	EXPECT_EQ(result[0], Variant(int64_t(OK)));
	const Vector<uint8_t> got = result[1];
	EXPECT_EQ(std::vector<uint8_t>(got.ptr(), got.ptr() + got.size()), ABC_ZLIB);
}

} // namespace
