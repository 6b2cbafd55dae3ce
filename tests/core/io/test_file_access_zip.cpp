#include "core/io/file_access_zip.h"

#include "tests/core/io/pack_test_helpers.h"

#include <cstdlib>

using namespace pack_test;

namespace {

// Archives are made by Python's zipfile, an independent writer of the format.
constexpr char MAKE_ARCHIVES[] = R"PY(
import random, sys, zipfile
out = sys.argv[1]
rng = random.Random(5)
big = bytes(rng.randrange(256) for _ in range(70000)) + b"tail" * 5000
with zipfile.ZipFile(out + "/data.ZIP", "w") as z:
    z.writestr("stored.txt", b"stored bytes", compress_type=zipfile.ZIP_STORED)
    z.writestr("dir/", b"")
    z.writestr("dir/a.txt", b"deflated " * 100, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("dir/big.bin", big, compress_type=zipfile.ZIP_DEFLATED)
open(out + "/big.bin", "wb").write(big)
with zipfile.ZipFile(out + "/extra.pcz", "w") as z:
    z.writestr("extra.txt", b"from pcz", compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("dir/a.txt", b"second archive", compress_type=zipfile.ZIP_DEFLATED)
raw = open(out + "/data.ZIP", "rb").read()
open(out + "/cut.zip", "wb").write(raw[: len(raw) - 30])
# A central directory entry whose name length runs past the end of the file.
cd = raw.rfind(b"PK\x01\x02")
damaged = bytearray(raw)
damaged[cd + 28] = 0xFF
damaged[cd + 29] = 0xFF
open(out + "/damaged.zip", "wb").write(bytes(damaged))
open(out + "/data.tar", "wb").write(raw)
)PY";

} // namespace

class ZipPackTest : public PackTest {
protected:
	void SetUp() override {
		PackTest::SetUp();
		write_host_file(path("make.py"), bytes_of(MAKE_ARCHIVES));
		const std::string command = "python3 '" + path("make.py") + "' '" + dir + "'";
		ASSERT_EQ(std::system(command.c_str()), 0);
		packs->add_pack_source(ZipArchive::get_singleton());
	}
};

TEST_F(ZipPackTest, ArchiveEntriesBecomeResourcePaths) {
	ErrorCapture capture;
	ASSERT_EQ(packs->add_pack(spath("data.ZIP"), false, 0), OK);
	EXPECT_TRUE(packs->has_path("res://stored.txt"));
	EXPECT_TRUE(packs->has_path("res://dir/a.txt"));
	EXPECT_TRUE(ZipArchive::get_singleton()->file_exists("res://dir/"));
	EXPECT_EQ(read_engine_file("res://stored.txt"), bytes_of("stored bytes"));
	std::string deflated;
	for (int i = 0; i < 100; i++) {
		deflated += "deflated ";
	}
	EXPECT_EQ(read_engine_file("res://dir/a.txt"), bytes_of(deflated));
	EXPECT_EQ(read_engine_file("res://dir/big.bin"), read_host_file(path("big.bin")));
	EXPECT_TRUE(capture.empty()) << capture.printed();

	ASSERT_EQ(packs->add_pack(spath("extra.pcz"), false, 0), OK);
	EXPECT_EQ(read_engine_file("res://extra.txt"), bytes_of("from pcz"));
	EXPECT_EQ(read_engine_file("res://dir/a.txt"), bytes_of(deflated)) << "the first mount wins without replace";
}

TEST_F(ZipPackTest, OtherExtensionsAndOffsetsAreNotTaken) {
	ErrorCapture capture;
	EXPECT_EQ(packs->add_pack(spath("data.tar"), false, 0), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(capture.empty()) << capture.printed();
	EXPECT_EQ(packs->add_pack(spath("data.ZIP"), false, 16), ERR_FILE_UNRECOGNIZED);
	bool offset_reported = false;
	for (const CapturedReport &r : capture.reports()) {
		offset_reported = offset_reported || (r.error == "Condition \"p_offset != 0\" is true. Returning: false" && r.message == "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");
	}
	EXPECT_TRUE(offset_reported) << capture.printed();
	EXPECT_EQ(packs->get_file_count(), 0);
}

TEST_F(ZipPackTest, DamagedArchivesMountNothing) {
	ASSERT_EQ(packs->add_pack(spath("extra.pcz"), false, 0), OK);
	for (const char *name : { "cut.zip", "damaged.zip" }) {
		ErrorCapture capture;
		EXPECT_EQ(packs->add_pack(spath(name), true, 0), ERR_FILE_UNRECOGNIZED) << name;
		EXPECT_FALSE(capture.empty()) << name;
		EXPECT_EQ(packs->get_file_count(), 2) << name;
		EXPECT_EQ(read_engine_file("res://dir/a.txt"), bytes_of("second archive")) << name;
	}
}

TEST_F(ZipPackTest, EntriesSeekAndReadIndependently) {
	ASSERT_EQ(packs->add_pack(spath("data.ZIP"), false, 0), OK);
	const Bytes big = read_host_file(path("big.bin"));

	Ref<FileAccess> f = FileAccess::open("res://dir/big.bin", FileAccess::READ);
	Ref<FileAccess> g = FileAccess::open("res://dir/big.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid() && g.is_valid());
	EXPECT_EQ(f->get_length(), big.size());

	f->seek(60000);
	EXPECT_EQ(f->get_position(), 60000u);
	EXPECT_EQ(from_vector(f->get_buffer(100)), Bytes(big.begin() + 60000, big.begin() + 60100));
	EXPECT_EQ(from_vector(g->get_buffer(10)), Bytes(big.begin(), big.begin() + 10));
	f->seek(5);
	EXPECT_EQ(from_vector(f->get_buffer(100)), Bytes(big.begin() + 5, big.begin() + 105));
	EXPECT_EQ(from_vector(g->get_buffer(10)), Bytes(big.begin() + 10, big.begin() + 20));

	f->seek_end(-4);
	EXPECT_EQ(from_vector(f->get_buffer(100)), bytes_of("tail"));
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_buffer(10).size(), 0);
}

TEST_F(ZipPackTest, ZipEntriesAreReadOnly) {
	ASSERT_EQ(packs->add_pack(spath("data.ZIP"), false, 0), OK);
	Ref<FileAccess> f = FileAccess::open("res://stored.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	ErrorCapture capture;
	EXPECT_FALSE(f->store_8(1));
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: false");
	f->flush();
	EXPECT_EQ(capture.last().error, "Method/function failed.");

	Ref<FileAccessZip> z = memnew(FileAccessZip);
	EXPECT_EQ(z->reopen("res://stored.txt", FileAccess::WRITE), FAILED);
	EXPECT_EQ(capture.last().error, "Condition \"p_mode_flags & FileAccess::WRITE\" is true. Returning: FAILED");
	EXPECT_EQ(z->reopen("res://stored.txt", FileAccess::READ), OK);
	EXPECT_EQ(from_vector(z->get_buffer(100)), bytes_of("stored bytes"));
	z->close();
	EXPECT_EQ(z->get_error(), ERR_UNCONFIGURED);

	EXPECT_EQ(z->reopen("res://not/in/archive", FileAccess::READ), FAILED);
	EXPECT_EQ(capture.reports()[capture.count() - 2].message, "File 'res://not/in/archive' doesn't exist.");
}
