#include "core/crypto/hashing_context.h"

#include "core/os/thread.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

namespace {

const bool hashing_main_thread_marked = [] {
	Thread::make_main_thread();
	return true;
}();

std::string hex(const PackedByteArray &p_bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (uint8_t b : p_bytes) {
		out += digits[b >> 4];
		out += digits[b & 15];
	}
	return out;
}

PackedByteArray digest(HashingContext::HashType p_type, const PackedByteArray &p_data, int p_chunk) {
	Ref<HashingContext> ctx;
	ctx.instantiate();
	EXPECT_EQ(ctx->start(p_type), OK);
	for (int64_t i = 0; i < p_data.size(); i += p_chunk) {
		EXPECT_EQ(ctx->update(p_data.slice(i, MIN(i + p_chunk, p_data.size()))), OK);
	}
	return ctx->finish();
}

// The coreutils digest of a file, or empty when the tool cannot run.
std::string coreutils_digest(const char *p_tool, const std::string &p_path) {
	const std::string command = std::string(p_tool) + " '" + p_path + "' 2>/dev/null";
	FILE *pipe = popen(command.c_str(), "r");
	if (pipe == nullptr) {
		return std::string();
	}
	char line[256] = {};
	const bool read = fgets(line, sizeof(line), pipe) != nullptr;
	pclose(pipe);
	if (!read) {
		return std::string();
	}
	const std::string text(line);
	return text.substr(0, text.find(' '));
}

TEST(HashingContext, MatchesCoreutilsDigestsInAnyChunking) {
	std::mt19937 rng(1234);
	PackedByteArray data;
	for (int i = 0; i < 100003; i++) {
		data.push_back(uint8_t(rng()));
	}

	std::string dir_template = (std::filesystem::temp_directory_path() / "ov_hashing_XXXXXX").string();
	ASSERT_NE(mkdtemp(dir_template.data()), nullptr);
	const std::string path = dir_template + "/data.bin";
	{
		std::ofstream out(path, std::ios::binary);
		out.write(reinterpret_cast<const char *>(data.ptr()), data.size());
	}

	struct Tool {
		HashingContext::HashType type;
		const char *tool;
		size_t size;
	};
	const Tool tools[] = {
		{ HashingContext::HASH_MD5, "md5sum", 16 },
		{ HashingContext::HASH_SHA1, "sha1sum", 20 },
		{ HashingContext::HASH_SHA256, "sha256sum", 32 },
	};
	for (const Tool &t : tools) {
		const std::string reference = coreutils_digest(t.tool, path);
		const PackedByteArray whole = digest(t.type, data, int(data.size()));
		EXPECT_EQ(size_t(whole.size()), t.size);
		if (!reference.empty()) {
			EXPECT_EQ(hex(whole), reference) << t.tool;
		}
		EXPECT_EQ(digest(t.type, data, 1000), whole) << t.tool;
		EXPECT_EQ(digest(t.type, data, 7), whole) << t.tool;
	}
	std::filesystem::remove_all(dir_template);
}

TEST(HashingContext, EmptyInputGivesTheEmptyDigest) {
	Ref<HashingContext> ctx;
	ctx.instantiate();
	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA256), OK);
	EXPECT_EQ(hex(ctx->finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
	ASSERT_EQ(ctx->start(HashingContext::HASH_MD5), OK);
	EXPECT_EQ(hex(ctx->finish()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(HashingContext, MisuseIsReported) {
	Ref<HashingContext> ctx;
	ctx.instantiate();
	ErrorCapture capture;

	EXPECT_EQ(ctx->finish().size(), 0);
	EXPECT_EQ(capture.last().error, "Parameter \"ctx\" is null.");
	EXPECT_EQ(ctx->update(PackedByteArray({ 1 })), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.last().error, "Parameter \"ctx\" is null.");

	EXPECT_EQ(ctx->start(HashingContext::HashType(3)), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last().error, "Parameter \"ctx\" is null.");

	ASSERT_EQ(ctx->start(HashingContext::HASH_MD5), OK);
	EXPECT_EQ(ctx->start(HashingContext::HASH_SHA1), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.last().error, "Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE");

	// A refused empty chunk leaves the digest as it was.
	EXPECT_EQ(ctx->update(PackedByteArray()), FAILED);
	EXPECT_EQ(capture.last().error, "Condition \"len == 0\" is true. Returning: FAILED");
	EXPECT_EQ(ctx->update(PackedByteArray({ 'a', 'b', 'c' })), OK);
	EXPECT_EQ(hex(ctx->finish()), "900150983cd24fb0d6963f7d28e17f72");
}

} // namespace
