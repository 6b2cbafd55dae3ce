#include "core/io/file_access_compressed.h"

#include "tests/core/error_capture.h"
#include "tests/core/io/file_access_test_fixture.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

const Compression::Mode WRITABLE_MODES[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };

uint32_t word_at(const std::vector<uint8_t> &p_bytes, size_t p_offset) {
	return uint32_t(p_bytes[p_offset]) | (uint32_t(p_bytes[p_offset + 1]) << 8) | (uint32_t(p_bytes[p_offset + 2]) << 16) | (uint32_t(p_bytes[p_offset + 3]) << 24);
}

void put_word(std::vector<uint8_t> &r_bytes, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_bytes.push_back(uint8_t(p_value >> (8 * i)));
	}
}

// Compressible and incompressible stretches, so blocks differ in size.
std::vector<uint8_t> content_of(size_t p_size, uint32_t p_seed) {
	std::mt19937 rng(p_seed);
	std::vector<uint8_t> out(p_size);
	for (size_t i = 0; i < p_size; i++) {
		out[i] = (i / 1000) % 2 ? uint8_t(rng()) : uint8_t(i % 7);
	}
	return out;
}

class FileAccessCompressedTest : public HostFilesTest {
protected:
	Error write_compressed(const std::string &p_name, const std::vector<uint8_t> &p_content, Compression::Mode p_mode, uint32_t p_block_size = 4096) {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->configure("OCPF", p_mode, p_block_size);
		const Error err = fac->open_internal(path(p_name), FileAccess::WRITE);
		if (err != OK) {
			return err;
		}
		if (!p_content.empty()) {
			EXPECT_TRUE(fac->store_buffer(p_content.data(), p_content.size()));
		}
		fac->close();
		return OK;
	}

	Ref<FileAccessCompressed> open_compressed(const std::string &p_name, Error &r_err) {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->configure("OCPF");
		r_err = fac->open_internal(path(p_name), FileAccess::READ);
		return fac;
	}
};

TEST_F(FileAccessCompressedTest, RoundTripsInEveryModeWithRandomAccess) {
	const size_t sizes[] = { 0, 10, 4096, 8192, 20000 };
	for (const Compression::Mode mode : WRITABLE_MODES) {
		for (const size_t size : sizes) {
			SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " size " << size);
			const std::vector<uint8_t> content = content_of(size, uint32_t(size) + uint32_t(mode));
			ASSERT_EQ(write_compressed("c.bin", content, mode), OK);

			Error err = FAILED;
			Ref<FileAccessCompressed> fac = open_compressed("c.bin", err);
			ASSERT_EQ(err, OK);
			EXPECT_EQ(fac->get_length(), size);
			std::vector<uint8_t> back(size + 5);
			EXPECT_EQ(fac->get_buffer(back.data(), back.size()), size);
			back.resize(size);
			EXPECT_EQ(back, content);
			EXPECT_TRUE(fac->eof_reached());

			std::mt19937 rng(7);
			for (int i = 0; i < 20 && size > 0; i++) {
				const uint64_t at = rng() % size;
				const uint64_t len = std::min<uint64_t>(rng() % 6000 + 1, size - at);
				fac->seek(at);
				EXPECT_EQ(fac->get_position(), at);
				std::vector<uint8_t> part(len);
				ASSERT_EQ(fac->get_buffer(part.data(), len), len);
				EXPECT_EQ(0, memcmp(part.data(), content.data() + at, len)) << "at " << at << " len " << len;
			}
		}
	}
}

TEST_F(FileAccessCompressedTest, LayoutHasOneBlockMoreThanFullBlocks) {
	ASSERT_EQ(write_compressed("8k.bin", content_of(8192, 1), Compression::MODE_ZSTD), OK);
	const std::vector<uint8_t> file = read_bytes("8k.bin");
	ASSERT_GE(file.size(), 32u);
	EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "OCPF");
	EXPECT_EQ(word_at(file, 4), uint32_t(Compression::MODE_ZSTD));
	EXPECT_EQ(word_at(file, 8), 4096u);
	EXPECT_EQ(word_at(file, 12), 8192u);
	const uint32_t sum = word_at(file, 16) + word_at(file, 20) + word_at(file, 24);
	EXPECT_EQ(file.size(), 16u + 12 + sum + 4);
	EXPECT_EQ(std::string(file.end() - 4, file.end()), "OCPF");

	for (const Compression::Mode mode : WRITABLE_MODES) {
		ASSERT_EQ(write_compressed("0.bin", {}, mode), OK);
		const std::vector<uint8_t> empty = read_bytes("0.bin");
		ASSERT_GE(empty.size(), 24u);
		EXPECT_EQ(word_at(empty, 12), 0u);
		EXPECT_EQ(empty.size(), 16u + 4 + word_at(empty, 16) + 4) << int(mode);
		Error err = FAILED;
		Ref<FileAccessCompressed> fac = open_compressed("0.bin", err);
		ASSERT_EQ(err, OK);
		uint8_t byte;
		EXPECT_EQ(fac->get_buffer(&byte, 1), 0u);
		EXPECT_TRUE(fac->eof_reached());
	}
}

TEST_F(FileAccessCompressedTest, EndOfFileComesOnlyWithAShortRead) {
	ASSERT_EQ(write_compressed("e.bin", content_of(5000, 2), Compression::MODE_DEFLATE), OK);
	Error err = FAILED;
	Ref<FileAccessCompressed> fac = open_compressed("e.bin", err);
	ASSERT_EQ(err, OK);
	std::vector<uint8_t> all(5000);
	EXPECT_EQ(fac->get_buffer(all.data(), 5000), 5000u);
	EXPECT_FALSE(fac->eof_reached());
	EXPECT_EQ(fac->get_error(), OK);
	uint8_t byte;
	EXPECT_EQ(fac->get_buffer(&byte, 1), 0u);
	EXPECT_TRUE(fac->eof_reached());
	EXPECT_EQ(fac->get_error(), ERR_FILE_EOF);

	fac->seek(10);
	EXPECT_FALSE(fac->eof_reached());
	fac->seek(5000);
	EXPECT_EQ(fac->get_position(), 5000u);
	EXPECT_EQ(fac->get_buffer(&byte, 1), 0u);
	EXPECT_TRUE(fac->eof_reached());

	fac->seek(4100);
	ErrorCapture capture;
	fac->seek(5001);
	EXPECT_EQ(capture.last().error, "Condition \"p_position > read_total\" is true.");
	EXPECT_EQ(fac->get_position(), 4100u);
	fac->seek_end(-1);
	EXPECT_EQ(fac->get_position(), 4999u);
	EXPECT_EQ(fac->get_8(), all[4999]);
}

TEST_F(FileAccessCompressedTest, WritesLandOnlyAtCloseAndMayOverwrite) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->configure("OCPF", Compression::MODE_FASTLZ, 4096);
	ASSERT_EQ(fac->open_internal(path("w.bin"), FileAccess::WRITE), OK);
	fac->store_string("0123456789");
	EXPECT_EQ(fac->get_length(), 10u);
	EXPECT_TRUE(read_bytes("w.bin").empty());
	fac->seek(2);
	fac->store_string("ab");
	fac->seek_end(0);
	fac->store_string("!");
	EXPECT_FALSE(fac->eof_reached());
	ErrorCapture capture;
	fac->seek(100);
	EXPECT_EQ(capture.last().error, "Condition \"p_position > write_max\" is true.");
	fac->close();
	EXPECT_FALSE(fac->is_open());

	Error err = FAILED;
	Ref<FileAccessCompressed> back = open_compressed("w.bin", err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(utf8_of(back->get_as_utf8_string()), "01ab456789!");
}

TEST_F(FileAccessCompressedTest, BrotliFilesAreReadButNeverWritten) {
	const std::vector<uint8_t> content = content_of(6000, 3);
	std::vector<uint8_t> file = { 'O', 'C', 'P', 'F' };
	put_word(file, uint32_t(Compression::MODE_BROTLI));
	put_word(file, 4096);
	put_word(file, uint32_t(content.size()));
	std::vector<std::vector<uint8_t>> blocks;
	for (size_t from = 0; from <= content.size(); from += 4096) {
		const size_t len = std::min<size_t>(4096, content.size() - from);
		std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(len) + 16);
		size_t out_size = out.size();
		ASSERT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, len, content.data() + from, &out_size, out.data()));
		out.resize(out_size);
		blocks.push_back(out);
	}
	ASSERT_EQ(blocks.size(), 2u);
	for (const std::vector<uint8_t> &b : blocks) {
		put_word(file, uint32_t(b.size()));
	}
	for (const std::vector<uint8_t> &b : blocks) {
		file.insert(file.end(), b.begin(), b.end());
	}
	file.insert(file.end(), { 'O', 'C', 'P', 'F' });
	write_bytes("br.bin", file);

	Error err = FAILED;
	Ref<FileAccessCompressed> fac = open_compressed("br.bin", err);
	ASSERT_EQ(err, OK);
	std::vector<uint8_t> back(content.size());
	EXPECT_EQ(fac->get_buffer(back.data(), back.size()), content.size());
	EXPECT_EQ(back, content);

	ErrorCapture capture;
	ASSERT_EQ(write_compressed("brw.bin", content, Compression::MODE_BROTLI), OK);
	const std::vector<CapturedReport> reports = capture.reports();
	ASSERT_FALSE(reports.empty());
	EXPECT_EQ(reports.back().error, "Condition \"compressed_size < 0\" is true.");
	EXPECT_EQ(reports.back().message, "FileAccessCompressed: Error compressing data.");
}

TEST_F(FileAccessCompressedTest, RefusesForeignAndBrokenHeaders) {
	ASSERT_EQ(write_compressed("ok.bin", content_of(9000, 4), Compression::MODE_ZSTD), OK);
	const std::vector<uint8_t> good = read_bytes("ok.bin");

	Ref<FileAccessCompressed> other;
	other.instantiate();
	other->configure("OCMP");
	EXPECT_EQ(other->open_internal(path("ok.bin"), FileAccess::READ), ERR_FILE_UNRECOGNIZED);
	EXPECT_FALSE(other->is_open());

	ErrorCapture capture;
	std::vector<uint8_t> zero_block = good;
	memset(zero_block.data() + 8, 0, 4);
	write_bytes("zero.bin", zero_block);
	Error err = OK;
	open_compressed("zero.bin", err);
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ERR_FILE_CORRUPT");
	EXPECT_EQ(capture.last().message, "Can't open compressed file '" + host("zero.bin") + "' with block size 0, it is corrupted.");

	// Sizes that the file cannot back are refused before anything is allocated.
	struct Case {
		const char *name;
		size_t offset;
		uint32_t value;
	};
	const Case cases[] = {
		{ "total.bin", 12, 0xFFFFFFF0u },
		{ "block.bin", 8, 0x7FFFFFFFu },
		{ "size.bin", 16, 0x7FFFFFFFu },
		{ "one.bin", 8, 1u },
	};
	for (const Case &c : cases) {
		std::vector<uint8_t> bad = good;
		for (int i = 0; i < 4; i++) {
			bad[c.offset + i] = uint8_t(c.value >> (8 * i));
		}
		write_bytes(c.name, bad);
		open_compressed(c.name, err);
		EXPECT_EQ(err, ERR_FILE_CORRUPT) << c.name;
	}

	write_bytes("cut.bin", std::vector<uint8_t>(good.begin(), good.begin() + 20));
	open_compressed("cut.bin", err);
	EXPECT_EQ(err, ERR_FILE_CORRUPT);

	Ref<FileAccessCompressed> rw;
	rw.instantiate();
	rw->configure("OCPF");
	EXPECT_EQ(rw->open_internal(path("ok.bin"), FileAccess::READ_WRITE), ERR_UNAVAILABLE);
	EXPECT_EQ(rw->resize(0), ERR_UNAVAILABLE);
}

TEST_F(FileAccessCompressedTest, ACorruptLaterBlockFailsTheReadInEveryMode) {
	for (const Compression::Mode mode : WRITABLE_MODES) {
		SCOPED_TRACE(int(mode));
		ASSERT_EQ(write_compressed("b.bin", content_of(12000, 5), mode), OK);
		std::vector<uint8_t> bytes = read_bytes("b.bin");
		// Block 1 is cut short by three bytes (its successors move up, still
		// inside the file).
		const uint32_t size1 = word_at(bytes, 20);
		ASSERT_GT(size1, 3u);
		for (int i = 0; i < 4; i++) {
			bytes[20 + i] = uint8_t((size1 - 3) >> (8 * i));
		}
		write_bytes("b.bin", bytes);

		Error err = FAILED;
		Ref<FileAccessCompressed> fac = open_compressed("b.bin", err);
		ASSERT_EQ(err, OK); // Block 0 is intact.
		std::vector<uint8_t> buffer(12000);
		ErrorCapture capture;
		EXPECT_EQ(fac->get_buffer(buffer.data(), buffer.size()), uint64_t(-1));
		EXPECT_EQ(capture.last().error, "Condition \"ret == -1\" is true. Returning: -1");
		EXPECT_EQ(capture.last().message, "Compressed file is corrupt.");
		// Nothing of the broken block is served afterwards.
		EXPECT_EQ(fac->get_buffer(buffer.data(), 1), 0u);

		fac->seek(0);
		EXPECT_EQ(fac->get_8(), content_of(1, 5)[0]);
		fac->seek(5000);
		EXPECT_EQ(capture.last().error, "Condition \"ret == -1\" is true.");
	}
}

TEST_F(FileAccessCompressedTest, UseBeforeOpenAndWrongDirectionReport) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(fac->get_length(), 0u);
	EXPECT_EQ(capture.last().message, "File must be opened before use.");
	EXPECT_FALSE(fac->store_8(1));
	EXPECT_EQ(capture.last().error, "Condition \"f.is_null()\" is true. Returning: false");

	// A writer needs a block size first.
	EXPECT_EQ(fac->open_internal(path("u.bin"), FileAccess::WRITE), ERR_UNCONFIGURED);

	ASSERT_EQ(write_compressed("r.bin", content_of(100, 6), Compression::MODE_GZIP), OK);
	Error err = FAILED;
	Ref<FileAccessCompressed> reader = open_compressed("r.bin", err);
	ASSERT_EQ(err, OK);
	EXPECT_FALSE(reader->store_8(1));
	EXPECT_EQ(capture.last().message, "File has not been opened in write mode.");
	reader->flush();
	EXPECT_EQ(capture.last().error, "Condition \"!writing\" is true.");
}

} // namespace
