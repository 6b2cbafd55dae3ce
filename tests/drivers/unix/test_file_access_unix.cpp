#include "drivers/unix/file_access_unix.h"

#include "tests/core/error_capture.h"
#include "tests/core/io/file_access_test_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class FileAccessUnixTest : public HostFilesTest {};

} // namespace

TEST_F(FileAccessUnixTest, EndOfFileIsSeenOnlyAfterReadingPastIt) {
	write_text("ab.txt", "ab");
	Ref<FileAccess> f = FileAccess::open(path("ab.txt"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_8(), 'a');
	EXPECT_EQ(f->get_8(), 'b');
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_error(), OK);
	EXPECT_EQ(f->get_8(), 0);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);

	f->seek(1);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_8(), 'b');

	f->seek_end(-2);
	EXPECT_EQ(f->get_position(), 0u);
	EXPECT_EQ(f->get_length(), 2u);
	EXPECT_EQ(f->get_position(), 0u);
}

TEST_F(FileAccessUnixTest, ResizeTruncatesAndExtends) {
	Ref<FileAccess> f = FileAccess::open(path("r.bin"), FileAccess::WRITE_READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_TRUE(f->store_string("0123456789"));
	EXPECT_EQ(f->resize(4), OK);
	EXPECT_EQ(f->get_length(), 4u);
	EXPECT_EQ(f->get_position(), 4u);
	EXPECT_EQ(f->resize(6), OK);
	f->seek(0);
	EXPECT_EQ(bytes_of(f->get_buffer(int64_t(6))), (std::vector<uint8_t>{ '0', '1', '2', '3', 0, 0 }));
	EXPECT_EQ(f->resize(-1), ERR_INVALID_PARAMETER);
}

TEST_F(FileAccessUnixTest, PathsKeepTheCallersFormAndTheHostForm) {
	os.user_dir = path("user");
	ASSERT_TRUE(std::filesystem::create_directory(host("user")));
	Ref<FileAccess> f = FileAccess::open("user://save.dat", FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_path(), "user://save.dat");
	EXPECT_EQ(f->get_path_absolute(), path("user/save.dat"));
	f->close();
	EXPECT_FALSE(f->is_open());
	EXPECT_TRUE(host_exists("user/save.dat"));
	EXPECT_TRUE(FileAccess::exists("user://save.dat"));
	EXPECT_EQ(FileAccess::get_size("user://save.dat"), 0);

	// A backslash path is the same file.
	EXPECT_TRUE(FileAccess::exists(path("user") + "\\save.dat"));
}

TEST_F(FileAccessUnixTest, FoldersAreNotFiles) {
	ASSERT_TRUE(std::filesystem::create_directory(host("d")));
	EXPECT_FALSE(FileAccess::exists(path("d")));
	EXPECT_EQ(FileAccess::get_size(path("d")), -1);
}

TEST_F(FileAccessUnixTest, ReopenKeepsTheAccessor) {
	write_text("one.txt", "1");
	write_text("two.txt", "2");
	Ref<FileAccess> f = FileAccess::open(path("one.txt"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->reopen(path("two.txt"), FileAccess::READ), OK);
	EXPECT_EQ(f->get_8(), '2');
	EXPECT_EQ(f->reopen(path("three.txt"), FileAccess::READ), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(f->is_open());
}

TEST_F(FileAccessUnixTest, WritesToAReadOnlyStreamFail) {
	write_text("ro.txt", "x");
	Ref<FileAccess> f = FileAccess::open(path("ro.txt"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_FALSE(f->store_8('y'));
	EXPECT_EQ(f->get_error(), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(read_bytes("ro.txt"), (std::vector<uint8_t>{ 'x' }));
}

TEST_F(FileAccessUnixTest, UnreadableFilesAreAPermissionError) {
	if (geteuid() == 0) {
		GTEST_SKIP() << "Permissions do not stop the superuser.";
	}
	write_text("locked.txt", "x");
	ASSERT_EQ(chmod(host("locked.txt").c_str(), 0), 0);
	Error err = OK;
	EXPECT_TRUE(FileAccess::open(path("locked.txt"), FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NO_PERMISSION);
}

TEST_F(FileAccessUnixTest, ClosedAccessorsReport) {
	Ref<FileAccess> f = FileAccess::create(FileAccess::ACCESS_FILESYSTEM);
	ASSERT_TRUE(f.is_valid());
	ErrorCapture capture;
	f->seek(0);
	EXPECT_EQ(capture.last().message, "File must be opened before use.");
	EXPECT_FALSE(f->store_8(1));
	EXPECT_EQ(f->get_length(), 0u);
	EXPECT_TRUE(f->get_buffer(int64_t(4)).is_empty());
	EXPECT_EQ(capture.count(), 4u);
}
