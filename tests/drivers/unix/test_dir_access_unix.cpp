#include "drivers/unix/dir_access_unix.h"

#include "tests/core/error_capture.h"
#include "tests/core/io/file_access_test_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

// The host directory accessor and the base algorithms it inherits, on real
// folders under a mkdtemp folder of the test's own.
namespace {

class DirAccessUnixTest : public HostFilesTest {
protected:
	void make_host_dir(const std::string &p_name) const { ASSERT_TRUE(std::filesystem::create_directories(host(p_name))); }

	static std::vector<std::string> strings_of(const PackedStringArray &p_array) {
		std::vector<std::string> out;
		for (const String &s : p_array) {
			out.push_back(utf8_of(s));
		}
		return out;
	}
};

TEST_F(DirAccessUnixTest, OpensAndListsADirectory) {
	make_host_dir("d/sub");
	make_host_dir("d/Zeta");
	write_text("d/b.txt", "b");
	write_text("d/A.txt", "a");
	write_text("d/.secret", "s");

	Error err = FAILED;
	Ref<DirAccess> da = DirAccess::open(path("d"), &err);
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(utf8_of(da->get_current_dir()), host("d"));
	EXPECT_EQ(strings_of(da->get_files()), (std::vector<std::string>{ "A.txt", "b.txt" }));
	EXPECT_EQ(strings_of(da->get_directories()), (std::vector<std::string>{ "Zeta", "sub" }));

	da->set_include_hidden(true);
	da->set_include_navigational(true);
	da->list_dir_begin();
	std::vector<std::string> all;
	for (String n = da->get_next(); !n.is_empty(); n = da->get_next()) {
		all.push_back(utf8_of(n));
	}
	da->list_dir_end();
	std::sort(all.begin(), all.end());
	EXPECT_EQ(all, (std::vector<std::string>{ ".", "..", ".secret", "A.txt", "Zeta", "b.txt", "sub" }));

	EXPECT_EQ(strings_of(DirAccess::get_files_at(path("d/sub"))), std::vector<std::string>{});
}

TEST_F(DirAccessUnixTest, OpeningAMissingDirectoryFails) {
	Error err = OK;
	EXPECT_TRUE(DirAccess::open(path("missing"), &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	write_text("file", "x");
	EXPECT_TRUE(DirAccess::open(path("file"), &err).is_null());
	EXPECT_FALSE(DirAccess::can_enter(path("file")));
	EXPECT_TRUE(DirAccess::can_enter(path("")));
}

TEST_F(DirAccessUnixTest, ChangesDirectoryRelativelyAndAnswersExistence) {
	make_host_dir("a/b");
	write_text("a/f.txt", "f");
	Ref<DirAccess> da = DirAccess::open(path("a"));
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->change_dir("b"), OK);
	EXPECT_EQ(utf8_of(da->get_current_dir()), host("a/b"));
	EXPECT_EQ(da->change_dir(".."), OK);
	EXPECT_EQ(utf8_of(da->get_current_dir()), host("a"));
	EXPECT_EQ(da->change_dir("nope"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(utf8_of(da->get_current_dir()), host("a"));

	EXPECT_TRUE(da->file_exists("f.txt"));
	EXPECT_FALSE(da->file_exists("b"));
	EXPECT_TRUE(da->dir_exists("b"));
	EXPECT_TRUE(da->dir_exists(path("a/b")));
	EXPECT_FALSE(da->dir_exists("f.txt"));
	EXPECT_TRUE(DirAccess::dir_exists_absolute(path("a/b")));
	EXPECT_GT(da->get_space_left(), 0u);
	EXPECT_EQ(DirAccess::get_drive_count(), 1);
	EXPECT_EQ(DirAccess::get_drive_name(0), "/");
	EXPECT_EQ(da->get_current_drive(), 0);
}

TEST_F(DirAccessUnixTest, MakesDirectoriesOneLevelOrRecursively) {
	Ref<DirAccess> da = DirAccess::open(path(""));
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->make_dir("one"), OK);
	EXPECT_EQ(da->make_dir("one"), ERR_ALREADY_EXISTS);
	EXPECT_EQ(da->make_dir("x/y"), ERR_CANT_CREATE);

	EXPECT_EQ(da->make_dir_recursive("x/y/z"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(host("x/y/z")));
	EXPECT_EQ(da->make_dir_recursive(path("x/y/z")), OK);
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute(path("p/q")), OK);
	EXPECT_TRUE(std::filesystem::is_directory(host("p/q")));
	EXPECT_EQ(DirAccess::make_dir_absolute(path("p/r")), OK);

	// A file in the way stops the walk at that level.
	write_text("blocker", "");
	ErrorCapture capture;
	EXPECT_EQ(da->make_dir_recursive(path("blocker/inner")), ERR_CANT_CREATE);
	EXPECT_EQ(capture.last().message, "Could not create directory: '" + host("blocker/inner") + "'.");
}

TEST_F(DirAccessUnixTest, CopiesRenamesAndRemoves) {
	std::vector<uint8_t> big(200000);
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = uint8_t(i * 7 + i / 300);
	}
	write_bytes("big.bin", big);
	write_bytes("empty.bin", {});

	Ref<DirAccess> da = DirAccess::open(path(""));
	ASSERT_TRUE(da.is_valid());
	// More than one 64 KiB chunk, and an empty file.
	EXPECT_EQ(da->copy(path("big.bin"), path("copy.bin")), OK);
	EXPECT_EQ(read_bytes("copy.bin"), big);
	EXPECT_EQ(da->copy(path("empty.bin"), path("empty2.bin")), OK);
	EXPECT_TRUE(host_exists("empty2.bin"));
	EXPECT_TRUE(read_bytes("empty2.bin").empty());

	EXPECT_EQ(da->copy(path("big.bin"), path("mode.bin"), 0600), OK);
	struct stat st;
	ASSERT_EQ(stat(host("mode.bin").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	EXPECT_EQ(DirAccess::copy_absolute(path("big.bin"), path("abs.bin")), OK);
	EXPECT_EQ(read_bytes("abs.bin"), big);

	ErrorCapture capture;
	EXPECT_EQ(da->copy(path("missing"), path("out")), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(capture.last().message, "Failed to open '" + host("missing") + "'.");

	EXPECT_EQ(da->rename("copy.bin", "renamed.bin"), OK);
	EXPECT_FALSE(host_exists("copy.bin"));
	EXPECT_EQ(read_bytes("renamed.bin"), big);
	EXPECT_EQ(DirAccess::rename_absolute(path("renamed.bin"), path("again.bin")), OK);
	EXPECT_TRUE(host_exists("again.bin"));
	EXPECT_NE(da->rename("nothing", "else"), OK);

	make_host_dir("full");
	write_text("full/f", "f");
	EXPECT_EQ(da->remove("again.bin"), OK);
	EXPECT_FALSE(host_exists("again.bin"));
	EXPECT_NE(da->remove("full"), OK); // Not empty.
	EXPECT_EQ(DirAccess::remove_absolute(path("full/f")), OK);
	EXPECT_EQ(da->remove("full"), OK);
	EXPECT_FALSE(host_exists("full"));
}

TEST_F(DirAccessUnixTest, LinksAreMadeReadAndRemovedWithoutTouchingTheirTarget) {
	make_host_dir("target");
	write_text("target/keep", "k");
	make_host_dir("work/inner");
	write_text("work/inner/f", "f");
	write_text("work/g", "g");

	Ref<DirAccess> da = DirAccess::open(path("work"));
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->create_link(path("target"), "link"), OK);
	EXPECT_TRUE(da->is_link("link"));
	EXPECT_FALSE(da->is_link("g"));
	EXPECT_EQ(utf8_of(da->read_link("link")), host("target"));
	EXPECT_TRUE(da->is_equivalent("link", path("target")));
	EXPECT_FALSE(da->is_equivalent("g", "inner"));

	EXPECT_EQ(da->remove_contents_recursive(), OK);
	EXPECT_TRUE(std::filesystem::is_empty(host("work")));
	EXPECT_TRUE(host_exists("target/keep"));
}

TEST_F(DirAccessUnixTest, TemporaryDirectoriesGoWithTheirLastReference) {
	std::string made;
	{
		Error err = FAILED;
		Ref<DirAccess> da = DirAccess::create_temp("job", false, &err);
		ASSERT_TRUE(da.is_valid());
		EXPECT_EQ(err, OK);
		made = utf8_of(da->get_current_dir());
		EXPECT_EQ(made.rfind(dir + "/job-", 0), 0u) << made;
		EXPECT_EQ(da->make_dir_recursive("a/b"), OK);
		Ref<FileAccess> f = FileAccess::open(da->get_current_dir().path_join("a/b/file.txt"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_string("content");
	}
	EXPECT_FALSE(std::filesystem::exists(made));

	{
		Ref<DirAccess> kept = DirAccess::create_temp("", true);
		ASSERT_TRUE(kept.is_valid());
		made = utf8_of(kept->get_current_dir());
		// 14 date and time digits, then the tick count.
		const std::string name = made.substr(made.find_last_of('/') + 1);
		EXPECT_GE(name.size(), 15u);
		EXPECT_EQ(name.find_first_not_of("0123456789"), std::string::npos) << name;
	}
	EXPECT_TRUE(std::filesystem::is_directory(made));
}

TEST_F(DirAccessUnixTest, UserDataHandlesStayInsideTheirRoot) {
	make_host_dir("user/saves");
	os.user_dir = path("user");
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->get_current_dir(), "user://");
	EXPECT_EQ(da->change_dir("saves"), OK);
	EXPECT_EQ(da->get_current_dir(), "user://saves");
	EXPECT_EQ(da->change_dir("../.."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->get_current_dir(), "user://saves");
	EXPECT_EQ(da->make_dir("slot1"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(host("user/saves/slot1")));
	EXPECT_TRUE(DirAccess::dir_exists_absolute("user://saves/slot1"));
	EXPECT_EQ(strings_of(DirAccess::get_directories_at("user://saves")), std::vector<std::string>{ "slot1" });
}

TEST_F(DirAccessUnixTest, ReportsAKnownFileSystemType) {
	Ref<DirAccess> da = DirAccess::open(path(""));
	ASSERT_TRUE(da.is_valid());
	// Whatever the machine runs on, the answer is a name or empty, never garbage.
	const std::string type = utf8_of(da->get_filesystem_type());
	EXPECT_EQ(type.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << type;
}

} // namespace
