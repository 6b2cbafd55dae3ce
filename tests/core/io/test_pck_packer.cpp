#include "core/io/pck_packer.h"

#include "tests/core/io/pack_test_helpers.h"

using namespace pack_test;

namespace {

uint32_t le32(const Bytes &p_data, size_t p_at) {
	return uint32_t(p_data[p_at]) | uint32_t(p_data[p_at + 1]) << 8 | uint32_t(p_data[p_at + 2]) << 16 | uint32_t(p_data[p_at + 3]) << 24;
}

uint64_t le64(const Bytes &p_data, size_t p_at) {
	return uint64_t(le32(p_data, p_at)) | uint64_t(le32(p_data, p_at + 4)) << 32;
}

constexpr char ZERO_KEY[] = "0000000000000000000000000000000000000000000000000000000000000000";

} // namespace

class PCKPackerTest : public PackTest {
protected:
	Ref<PCKPacker> packer;
	void SetUp() override {
		PackTest::SetUp();
		packer.instantiate();
	}
};

TEST_F(PCKPackerTest, HeaderIsPaddedToTheAlignment) {
	ASSERT_EQ(packer->pck_start(spath("a32.pck"), 32, ZERO_KEY), OK);
	ASSERT_EQ(packer->flush(), OK);
	const Bytes p = read_host_file(path("a32.pck"));
	ASSERT_GE(p.size(), 132u);
	EXPECT_EQ(std::string(p.begin(), p.begin() + 4), "OVPC");
	EXPECT_EQ(le32(p, 4), 4u);
	EXPECT_EQ(le32(p, 8), 4u);
	EXPECT_EQ(le32(p, 12), 7u);
	EXPECT_EQ(le32(p, 16), 2u);
	EXPECT_EQ(le32(p, 20), 2u);
	EXPECT_EQ(le64(p, 24), 128u);
	EXPECT_EQ(le64(p, 32), 128u); // Empty directory right after the data area.
	EXPECT_EQ(le32(p, 128), 0u);
	for (size_t i = 40; i < 128; i++) {
		EXPECT_EQ(p[i], 0) << i;
	}

	ASSERT_EQ(packer->pck_start(spath("a1.pck"), 1, ZERO_KEY, true), OK);
	ASSERT_EQ(packer->add_file_from_buffer("res://one.txt", to_vector(bytes_of("1"))), OK);
	ASSERT_EQ(packer->flush(), OK);
	const Bytes q = read_host_file(path("a1.pck"));
	EXPECT_EQ(le32(q, 20), 3u);
	EXPECT_EQ(le64(q, 24), 104u);
}

TEST_F(PCKPackerTest, EntriesRecordOffsetsSizesAndFlags) {
	ASSERT_EQ(packer->pck_start(spath("e.pck"), 32, ZERO_KEY), OK);
	ASSERT_EQ(packer->add_file_from_buffer("res://a/./b.txt", to_vector(bytes_of("hello")), false), OK);
	ASSERT_EQ(packer->add_file_from_buffer("enc.txt", to_vector(bytes_of("hello")), true), OK);
	ASSERT_EQ(packer->add_file_removal("res://gone.txt"), OK);
	ASSERT_EQ(packer->flush(), OK);
	const Bytes p = read_host_file(path("e.pck"));

	// Plain data at 128 padded to 160, then the 56-byte encrypted block padded to 224.
	EXPECT_EQ(std::string(p.begin() + 128, p.begin() + 133), "hello");
	EXPECT_EQ(le64(p, 160 + 16), 5u) << "plain length inside the encrypted block";
	const uint64_t dir = le64(p, 32);
	EXPECT_EQ(dir, 224u);
	EXPECT_EQ(le32(p, dir), 3u);

	size_t at = dir + 4;
	EXPECT_EQ(le32(p, at), 8u);
	EXPECT_EQ(std::string(p.begin() + at + 4, p.begin() + at + 12), std::string("a/b.txt\0", 8));
	at += 12;
	EXPECT_EQ(le64(p, at), 0u);
	EXPECT_EQ(le64(p, at + 8), 5u);
	EXPECT_EQ(le32(p, at + 32), 0u);
	at += 36;

	EXPECT_EQ(le32(p, at), 8u);
	at += 12;
	EXPECT_EQ(le64(p, at), 32u);
	EXPECT_EQ(le64(p, at + 8), 5u);
	EXPECT_EQ(le32(p, at + 32), 1u);
	at += 36;

	EXPECT_EQ(le32(p, at), 8u);
	EXPECT_EQ(std::string(p.begin() + at + 4, p.begin() + at + 12), "gone.txt");
	at += 12;
	EXPECT_EQ(le64(p, at), 96u); // Where the next data would have gone.
	EXPECT_EQ(le64(p, at + 8), 0u);
	for (size_t i = 0; i < 16; i++) {
		EXPECT_EQ(p[at + 16 + i], 0);
	}
	EXPECT_EQ(le32(p, at + 32), 2u);
	EXPECT_EQ(p.size(), at + 36);
}

TEST_F(PCKPackerTest, InvalidStartsAreRefused) {
	ErrorCapture capture;
	const char *bad_keys[] = {
		"",
		"000000000000000000000000000000000000000000000000000000000000000",
		"000000000000000000000000000000000000000000000000000000000000000g",
		"00000000000000000000000000000000000000000000000000000000000000000",
	};
	for (const char *key : bad_keys) {
		capture.clear();
		EXPECT_EQ(packer->pck_start(spath("k.pck"), 32, key), ERR_CANT_CREATE) << key;
		EXPECT_EQ(capture.last().message, "Invalid Encryption Key (must be 64 characters long).");
	}
	EXPECT_EQ(packer->pck_start(spath("k.pck"), 32, "ABCDEF0000000000000000000000000000000000000000000000000000000000"), OK);
	EXPECT_EQ(packer->flush(), OK);

	capture.clear();
	EXPECT_EQ(packer->pck_start(spath("k.pck"), 0, ZERO_KEY), ERR_CANT_CREATE);
	EXPECT_EQ(capture.last().message, "Invalid alignment, must be greater then 0.");
	EXPECT_EQ(packer->pck_start(spath("no/such/dir/k.pck"), 32, ZERO_KEY), ERR_CANT_CREATE);
	EXPECT_EQ(capture.last().message, "Can't open file to write: '" + path("no/such/dir/k.pck") + "'.");
}

TEST_F(PCKPackerTest, AddingOrFlushingWhileIdleFails) {
	ErrorCapture capture;
	EXPECT_EQ(packer->flush(), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "File must be opened before use.");
	EXPECT_EQ(packer->add_file_from_buffer("a", to_vector(bytes_of("a"))), ERR_INVALID_PARAMETER);
	EXPECT_EQ(packer->add_file("a", spath("x")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(packer->add_file_removal("a"), ERR_INVALID_PARAMETER);

	ASSERT_EQ(packer->pck_start(spath("m.pck"), 32, ZERO_KEY), OK);
	capture.clear();
	EXPECT_EQ(packer->add_file("res://x", spath("missing_source")), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(packer->flush(), OK);
}

TEST_F(PCKPackerTest, VerboseFlushPrintsOneLinePerEntry) {
	ErrorCapture capture;
	ASSERT_EQ(packer->pck_start(spath("v.pck"), 32, ZERO_KEY), OK);
	ASSERT_EQ(packer->add_file_from_buffer("res://one", to_vector(bytes_of("1"))), OK);
	ASSERT_EQ(packer->add_file_from_buffer("res://two", to_vector(bytes_of("2"))), OK);
	ASSERT_EQ(packer->add_file_from_buffer("res://three", to_vector(bytes_of("3"))), OK);
	ASSERT_EQ(packer->flush(true), OK);
	if (capture.os() != nullptr) {
		EXPECT_EQ(capture.printed_stdout(),
				"[1/3 - 33%] PCKPacker flush: <PackedByteArray> -> one\n"
				"[2/3 - 66%] PCKPacker flush: <PackedByteArray> -> two\n"
				"[3/3 - 100%] PCKPacker flush: <PackedByteArray> -> three\n");
	}
}

TEST_F(PCKPackerTest, DestructorFinishesAnOpenPack) {
	ASSERT_EQ(packer->pck_start(spath("d.pck"), 32, ZERO_KEY), OK);
	ASSERT_EQ(packer->add_file_from_buffer("res://kept.txt", to_vector(bytes_of("kept"))), OK);
	packer.unref();
	ASSERT_EQ(packs->add_pack(spath("d.pck"), false, 0), OK);
	EXPECT_EQ(read_engine_file("res://kept.txt"), bytes_of("kept"));
}
