#include "core/io/file_access_memory.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class MemoryFileTest : public ::testing::Test {
protected:
	uint8_t buffer[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	Ref<FileAccessMemory> f;

	void SetUp() override {
		f.instantiate();
		ASSERT_EQ(f->open_custom(buffer, sizeof(buffer)), OK);
	}
};

} // namespace

TEST_F(MemoryFileTest, ReadsAdvanceAndStopAtTheEnd) {
	uint8_t out[4] = {};
	EXPECT_EQ(f->get_buffer(out, 4), 4u);
	EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{ 0, 1, 2, 3 }));
	EXPECT_EQ(f->get_buffer(out, 4), 4u);
	EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{ 4, 5, 6, 7 }));
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_error(), OK);

	ErrorCapture capture;
	EXPECT_EQ(f->get_buffer(out, 4), 2u);
	EXPECT_EQ(out[0], 8);
	EXPECT_EQ(out[1], 9);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Reading less data than requested");
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);

	// The end-of-file state follows the cursor.
	f->seek(0);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_error(), OK);
	EXPECT_EQ(f->get_8(), 0);
}

TEST_F(MemoryFileTest, WritesNeverGrowTheBuffer) {
	const uint8_t data[12] = { 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 };
	ErrorCapture capture;
	EXPECT_FALSE(f->store_buffer(data, 12));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"write < p_length\" is true. Returning: false");
	EXPECT_EQ(capture.last().message, "Writing less data than requested.");
	EXPECT_EQ(f->get_length(), 10u);
	EXPECT_EQ(f->get_position(), 10u);
	EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 10), std::vector<uint8_t>(data, data + 10));

	capture.clear();
	EXPECT_TRUE(f->store_buffer(data, 0));
	EXPECT_FALSE(f->store_buffer(nullptr, 1));
	EXPECT_EQ(capture.last().error, "Parameter \"p_src\" is null.");

	f->seek(2);
	EXPECT_TRUE(f->store_16(0xBEEF));
	EXPECT_EQ(buffer[2], 0xEF);
	EXPECT_EQ(buffer[3], 0xBE);
}

TEST_F(MemoryFileTest, SeekingStaysInsideTheBuffer) {
	ErrorCapture capture;
	f->seek_end(-3);
	EXPECT_EQ(f->get_position(), 7u);
	EXPECT_TRUE(capture.empty());

	f->seek_end(-11);
	EXPECT_EQ(capture.last().error, "Condition \"(int64_t)length + p_position < 0\" is true.");
	EXPECT_EQ(f->get_position(), 7u);

	f->seek_end(1);
	EXPECT_EQ(capture.last().error, "Condition \"p_position > length\" is true.");
	EXPECT_EQ(f->get_position(), 7u);

	f->seek(10);
	EXPECT_EQ(f->get_position(), 10u);
	EXPECT_TRUE(f->eof_reached());
	f->seek_end();
	EXPECT_EQ(f->get_position(), 10u);
}

TEST(MemoryFile, AClosedAccessorRefusesWork) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	uint8_t out[1];
	ErrorCapture capture;
	EXPECT_EQ(f->get_buffer(out, 0), 0u);
	EXPECT_TRUE(capture.empty());

	struct Check {
		const char *name;
		std::function<void()> call;
	};
	const Check checks[] = {
		{ "get_buffer", [&]() { EXPECT_EQ(f->get_buffer(out, 1), uint64_t(-1)); } },
		{ "seek", [&]() { f->seek(0); } },
		{ "seek_end", [&]() { f->seek_end(0); } },
		{ "get_position", [&]() { EXPECT_EQ(f->get_position(), 0u); } },
		{ "get_length", [&]() { EXPECT_EQ(f->get_length(), 0u); } },
		{ "flush", [&]() { f->flush(); } },
		{ "store_buffer", [&]() { EXPECT_FALSE(f->store_buffer(out, 1)); } },
	};
	for (const Check &check : checks) {
		SCOPED_TRACE(check.name);
		capture.clear();
		check.call();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Parameter \"data\" is null.");
	}
	EXPECT_FALSE(f->is_open());

	capture.clear();
	EXPECT_EQ(f->get_buffer(nullptr, 1), uint64_t(-1));
	EXPECT_EQ(capture.last().error, "Parameter \"p_dst\" is null.");
}

TEST_F(MemoryFileTest, HasNoPathsAndNoMetadata) {
	ErrorCapture capture;
	EXPECT_EQ(f->reopen("any", FileAccess::READ), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.last().error, "Parameter \"files\" is null.");
	EXPECT_FALSE(f->file_exists("any"));
	EXPECT_EQ(f->resize(4), ERR_UNAVAILABLE);

	// The failed open left the buffer in place, and so does close.
	f->close();
	EXPECT_TRUE(f->is_open());
	f->seek(9);
	EXPECT_EQ(f->get_8(), 9);
}
