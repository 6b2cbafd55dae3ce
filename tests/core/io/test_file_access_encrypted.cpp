#include "core/io/file_access_encrypted.h"

#include "tests/core/error_capture.h"
#include "tests/core/io/file_access_test_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

Vector<uint8_t> vec(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> v;
	v.resize(int64_t(p_bytes.size()));
	if (!p_bytes.empty()) {
		memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return v;
}

std::vector<uint8_t> counting(uint8_t p_from, int p_count, int p_step) {
	std::vector<uint8_t> out;
	for (int i = 0; i < p_count; i++) {
		out.push_back(uint8_t(p_from + i * p_step));
	}
	return out;
}

const std::vector<uint8_t> KEY = counting(0, 32, 1); // 00 01 .. 1f
const std::vector<uint8_t> IV = counting(15, 16, -1); // 0f 0e .. 00

// "hello" under KEY and IV, as an independent AES-256-CFB128 implementation
// writes it: magic, MD5, length 5, IV, one padded block.
const std::vector<uint8_t> HELLO_BLOCK = {
	0x4f, 0x56, 0x45, 0x43, 0x5d, 0x41, 0x40, 0x2a, 0xbc, 0x4b, 0x2a, 0x76, 0xb9, 0x71, 0x9d, 0x91,
	0x10, 0x17, 0xc5, 0x92, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0f, 0x0e, 0x0d, 0x0c,
	0x0b, 0x0a, 0x09, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x1a, 0xd4, 0x8f, 0x54,
	0x23, 0x73, 0x4f, 0x2b, 0x73, 0xaa, 0xc4, 0xca, 0x8a, 0x42, 0x85, 0xa1
};

class FileAccessEncryptedTest : public HostFilesTest {
protected:
	// Writes p_plain as an encrypted block into a new file.
	Error write_block(const std::string &p_name, const std::vector<uint8_t> &p_plain, const std::vector<uint8_t> &p_key = KEY, bool p_magic = true, const std::vector<uint8_t> &p_iv = IV) {
		Ref<FileAccess> base = FileAccess::open(path(p_name), FileAccess::WRITE);
		EXPECT_TRUE(base.is_valid());
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		const Error err = fae->open_and_parse(base, vec(p_key), FileAccessEncrypted::MODE_WRITE, p_magic, vec(p_iv));
		if (err != OK) {
			return err;
		}
		if (!p_plain.empty()) {
			fae->store_buffer(p_plain.data(), p_plain.size());
		}
		fae->close();
		return OK;
	}

	Ref<FileAccessEncrypted> open_block(const std::string &p_name, const std::vector<uint8_t> &p_key, Error &r_err, bool p_magic = true) {
		Ref<FileAccess> base = FileAccess::open(path(p_name), FileAccess::READ);
		EXPECT_TRUE(base.is_valid());
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		r_err = fae->open_and_parse(base, vec(p_key), FileAccessEncrypted::MODE_READ, p_magic);
		return fae;
	}
};

TEST_F(FileAccessEncryptedTest, WritesTheBlockLayoutWithAKey) {
	ASSERT_EQ(write_block("hello.bin", { 'h', 'e', 'l', 'l', 'o' }), OK);
	EXPECT_EQ(read_bytes("hello.bin"), HELLO_BLOCK);

	ASSERT_EQ(write_block("plain.bin", { 'h', 'e', 'l', 'l', 'o' }, KEY, false), OK);
	EXPECT_EQ(read_bytes("plain.bin"), std::vector<uint8_t>(HELLO_BLOCK.begin() + 4, HELLO_BLOCK.end()));

	// A whole number of blocks gets no padding block.
	ASSERT_EQ(write_block("32.bin", counting(1, 32, 3)), OK);
	EXPECT_EQ(read_bytes("32.bin").size(), 4u + 16 + 8 + 16 + 32);
}

TEST_F(FileAccessEncryptedTest, ReadsBackWhatWasWritten) {
	write_bytes("hello.bin", HELLO_BLOCK);
	Error err = FAILED;
	Ref<FileAccessEncrypted> fae = open_block("hello.bin", KEY, err);
	ASSERT_EQ(err, OK);
	EXPECT_TRUE(fae->is_open());
	EXPECT_EQ(fae->get_length(), 5u);
	EXPECT_EQ(utf8_of(fae->get_path()), host("hello.bin"));
	uint8_t got[5] = {};
	EXPECT_EQ(fae->get_buffer(got, 5), 5u);
	EXPECT_EQ(memcmp(got, "hello", 5), 0);
	EXPECT_FALSE(fae->eof_reached());
	EXPECT_EQ(fae->get_8(), 0);
	EXPECT_TRUE(fae->eof_reached());
	EXPECT_EQ(fae->get_error(), ERR_FILE_EOF);

	fae->seek(1000);
	EXPECT_EQ(fae->get_position(), 5u);
	EXPECT_FALSE(fae->eof_reached());
	fae->seek_end(-4);
	EXPECT_EQ(fae->get_8(), 'e');

	// A larger content, big-endian values included, through the same format.
	std::vector<uint8_t> content = counting(7, 5000, 13);
	Ref<FileAccess> base = FileAccess::open(path("big.bin"), FileAccess::WRITE);
	Ref<FileAccessEncrypted> writer;
	writer.instantiate();
	ASSERT_EQ(writer->open_and_parse(base, vec(KEY), FileAccessEncrypted::MODE_WRITE), OK);
	writer->store_buffer(content.data(), content.size());
	writer->set_big_endian(true);
	writer->store_32(0x01020304);
	writer.unref(); // Released without close: the block is still written.
	base.unref();

	Ref<FileAccessEncrypted> reader = open_block("big.bin", KEY, err);
	ASSERT_EQ(err, OK);
	std::vector<uint8_t> back(content.size());
	EXPECT_EQ(reader->get_buffer(back.data(), back.size()), content.size());
	EXPECT_EQ(back, content);
	EXPECT_EQ(reader->get_32(), 0x04030201u);
}

TEST_F(FileAccessEncryptedTest, WrongKeyDamagedDigestAndCutBlocksAreCorrupt) {
	write_bytes("hello.bin", HELLO_BLOCK);
	std::vector<uint8_t> wrong_key = KEY;
	wrong_key[31] ^= 1;
	std::vector<uint8_t> bad_md5 = HELLO_BLOCK;
	bad_md5[4] ^= 0x80;
	write_bytes("bad_md5.bin", bad_md5);
	write_bytes("cut1.bin", std::vector<uint8_t>(HELLO_BLOCK.begin(), HELLO_BLOCK.end() - 1));
	write_bytes("cut12.bin", std::vector<uint8_t>(HELLO_BLOCK.begin(), HELLO_BLOCK.end() - 12));
	std::vector<uint8_t> huge_length = HELLO_BLOCK;
	memset(huge_length.data() + 20, 0xff, 8);
	write_bytes("huge.bin", huge_length);

	const std::string md5_message = "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.";
	struct Case {
		const char *file;
		const std::vector<uint8_t> *key;
		std::string error;
		std::string message;
	};
	const Case cases[] = {
		{ "hello.bin", &wrong_key, "Method/function failed. Returning: ERR_FILE_CORRUPT", md5_message },
		{ "bad_md5.bin", &KEY, "Method/function failed. Returning: ERR_FILE_CORRUPT", md5_message },
		{ "cut1.bin", &KEY, "Condition \"blen != ds\" is true. Returning: ERR_FILE_CORRUPT", "" },
		{ "cut12.bin", &KEY, "Condition \"p_base->get_length() < base + length\" is true. Returning: ERR_FILE_CORRUPT", "" },
		{ "huge.bin", &KEY, "Condition \"p_base->get_length() < base + length\" is true. Returning: ERR_FILE_CORRUPT", "" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Error err = OK;
		Ref<FileAccessEncrypted> fae = open_block(c.file, *c.key, err);
		EXPECT_EQ(err, ERR_FILE_CORRUPT) << c.file;
		EXPECT_FALSE(fae->is_open()) << c.file;
		EXPECT_EQ(fae->get_length(), 0u) << c.file;
		ASSERT_EQ(capture.count(), 1u) << c.file;
		EXPECT_EQ(capture.last().error, c.error) << c.file;
		EXPECT_EQ(capture.last().message, c.message) << c.file;
	}

	ErrorCapture capture;
	Error err = OK;
	open_block("hello.bin", KEY, err, false); // Reads the magic as the digest.
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	write_text("other.bin", "OVEXxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
	open_block("other.bin", KEY, err);
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	write_text("short.bin", "OV");
	open_block("short.bin", KEY, err);
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
}

TEST_F(FileAccessEncryptedTest, PasswordsDeriveTheKeyFromTheirMD5Text) {
	Ref<FileAccess> base = FileAccess::open(path("p.bin"), FileAccess::WRITE);
	Ref<FileAccessEncrypted> writer;
	writer.instantiate();
	ASSERT_EQ(writer->open_and_parse_password(base, "s3cret", FileAccessEncrypted::MODE_WRITE), OK);
	writer->store_string("secret text");
	writer->close();
	base.unref();

	// The key is the 32 characters of the lower-case MD5 text.
	const CharString md5 = String("s3cret").md5_text().ascii();
	std::vector<uint8_t> key(md5.get_data(), md5.get_data() + 32);
	Error err = FAILED;
	Ref<FileAccessEncrypted> by_key = open_block("p.bin", key, err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(utf8_of(by_key->get_as_utf8_string()), "secret text");

	Ref<FileAccessEncrypted> by_pass;
	by_pass.instantiate();
	EXPECT_EQ(by_pass->open_and_parse_password(FileAccess::open(path("p.bin"), FileAccess::READ), "s3cret", FileAccessEncrypted::MODE_READ), OK);
	EXPECT_EQ(by_pass->get_length(), 11u);

	ErrorCapture capture;
	Ref<FileAccessEncrypted> wrong;
	wrong.instantiate();
	EXPECT_EQ(wrong->open_and_parse_password(FileAccess::open(path("p.bin"), FileAccess::READ), "", FileAccessEncrypted::MODE_READ), ERR_FILE_CORRUPT);
}

TEST_F(FileAccessEncryptedTest, RandomVectorsMakeEachWriteDifferent) {
	ASSERT_EQ(write_block("a.bin", { 1, 2, 3 }, KEY, true, {}), OK);
	ASSERT_EQ(write_block("b.bin", { 1, 2, 3 }, KEY, true, {}), OK);
	const std::vector<uint8_t> a = read_bytes("a.bin");
	const std::vector<uint8_t> b = read_bytes("b.bin");
	ASSERT_EQ(a.size(), 60u);
	ASSERT_EQ(b.size(), 60u);
	EXPECT_NE(std::vector<uint8_t>(a.begin() + 28, a.end()), std::vector<uint8_t>(b.begin() + 28, b.end()));
	Error err = FAILED;
	Ref<FileAccessEncrypted> back = open_block("b.bin", KEY, err);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(back->get_8(), 1);
}

TEST_F(FileAccessEncryptedTest, BadParametersAndWrongDirectionAreRefused) {
	Ref<FileAccess> base = FileAccess::open(path("x.bin"), FileAccess::WRITE);
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(fae->open_and_parse(base, vec(counting(0, 31, 1)), FileAccessEncrypted::MODE_WRITE), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_key.size() != 32\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(fae->open_and_parse(base, vec(KEY), FileAccessEncrypted::MODE_WRITE, true, vec(counting(0, 8, 1))), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_iv.size() != 16\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_FALSE(fae->is_open());

	ASSERT_EQ(fae->open_and_parse(base, vec(KEY), FileAccessEncrypted::MODE_WRITE), OK);
	EXPECT_EQ(fae->open_and_parse(base, vec(KEY), FileAccessEncrypted::MODE_WRITE), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.last().message, "Can't open file while another file from path '" + host("x.bin") + "' is open.");
	uint8_t byte = 0;
	EXPECT_EQ(fae->get_buffer(&byte, 1), uint64_t(-1));
	EXPECT_EQ(capture.last().message, "File has not been opened in read mode.");
	EXPECT_EQ(fae->resize(10), ERR_UNAVAILABLE);
	fae->close();
	EXPECT_FALSE(fae->is_open());

	write_bytes("hello.bin", HELLO_BLOCK);
	Error err = FAILED;
	Ref<FileAccessEncrypted> reader = open_block("hello.bin", KEY, err);
	ASSERT_EQ(err, OK);
	capture.clear();
	EXPECT_FALSE(reader->store_8(1));
	EXPECT_EQ(capture.last().message, "File has not been opened in write mode.");
	reader->flush();
	EXPECT_EQ(capture.count(), 2u);
}

} // namespace
