#include "core/io/dir_access.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/core/error_capture.h"
#include "tests/core/os/test_os.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// The base class's algorithms, over an accessor whose directory tree lives in
// memory, so every step (which levels are made, what is removed in which order)
// can be watched.
namespace {

struct FakeEntry {
	std::string name;
	bool dir = false;
	bool link = false;
};

struct FakeTree {
	// Directory path -> its entries, "." and ".." not included.
	std::map<std::string, std::vector<FakeEntry>> dirs;
	// Paths that make_dir refuses with ERR_CANT_CREATE.
	std::set<std::string> unmakeable;
	std::vector<std::string> made;
	std::vector<std::string> removed;
	std::string start = "/";
	int drives = 0;
};

FakeTree *tree = nullptr;

std::string to_std(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}

std::string parent_of(const std::string &p_path) {
	const size_t slash = p_path.find_last_of('/');
	if (slash == std::string::npos || slash == 0) {
		return "/";
	}
	return p_path.substr(0, slash);
}

class FakeDirAccess : public DirAccess {
	OVCLASS(FakeDirAccess, DirAccess);

	std::string current;
	std::vector<FakeEntry> listing;
	size_t next_index = 0;
	FakeEntry last;

	std::string _join(const String &p_name) const {
		const std::string name = to_std(p_name);
		if (!name.empty() && (name[0] == '/' || name.find(":/") != std::string::npos)) {
			return name;
		}
		return current == "/" ? "/" + name : current + "/" + name;
	}

public:
	FakeDirAccess() { current = tree->start; }

	Error list_dir_begin() override {
		listing.clear();
		listing.push_back({ ".", true, false });
		listing.push_back({ "..", true, false });
		for (const FakeEntry &e : tree->dirs[current]) {
			listing.push_back(e);
		}
		next_index = 0;
		return OK;
	}
	String next_entry() override {
		if (next_index >= listing.size()) {
			return String();
		}
		last = listing[next_index++];
		return String::utf8(last.name.c_str());
	}
	bool current_is_dir() const override { return last.dir; }
	bool current_is_hidden() const override { return !last.name.empty() && last.name[0] == '.' && last.name != "." && last.name != ".."; }
	void list_dir_end() override { listing.clear(); }

	int drive_count() override { return tree->drives; }
	String drive_name(int p_index) override { return p_index == 0 ? "/" : "D:"; }

	Error change_dir(const String &p_path) override {
		std::string target;
		if (p_path == "..") {
			target = parent_of(current);
		} else {
			target = _join(p_path);
		}
		if (!tree->dirs.count(target)) {
			return ERR_INVALID_PARAMETER;
		}
		current = target;
		return OK;
	}
	String get_current_dir(bool) const override { return String::utf8(current.c_str()); }
	Error make_dir(const String &p_path) override {
		const std::string path = _join(p_path);
		tree->made.push_back(path);
		if (tree->unmakeable.count(path)) {
			return ERR_CANT_CREATE;
		}
		if (tree->dirs.count(path)) {
			return ERR_ALREADY_EXISTS;
		}
		tree->dirs[path];
		std::vector<FakeEntry> &siblings = tree->dirs[parent_of(path)];
		siblings.push_back({ path.substr(path.find_last_of('/') + 1), true, false });
		return OK;
	}
	bool file_exists(const String &) override { return false; }
	bool dir_exists(const String &p_path) override { return tree->dirs.count(_join(p_path)) > 0; }
	uint64_t get_space_left() override { return 0; }
	Error rename(const String &, const String &) override { return OK; }
	Error remove(const String &p_path) override {
		tree->removed.push_back(to_std(p_path));
		tree->dirs.erase(to_std(p_path));
		return OK;
	}
	bool is_link(const String &p_path) override {
		for (const FakeEntry &e : tree->dirs[current]) {
			if (e.name == to_std(p_path)) {
				return e.link;
			}
		}
		return false;
	}
	String read_link(const String &) override { return String(); }
	Error create_link(const String &, const String &) override { return OK; }
	String get_filesystem_type() const override { return "FAKE"; }
};

Ref<DirAccess> create_fake() {
	return memnew(FakeDirAccess);
}

// An OS that answers a fixed temporary folder and clock.
class FolderOS : public TestOS {
public:
	using TestOS::get_user_data_dir;
	String temp_dir = "/tmp";
	String user_dir;
	String get_temp_dir() const override { return temp_dir; }
	String get_user_data_dir() const override { return user_dir; }
};

class DirAccessBaseTest : public ::testing::Test {
protected:
	FakeTree fake_tree;
	DirAccess::CreateFunc saved[DirAccess::ACCESS_MAX] = {};

	void SetUp() override {
		tree = &fake_tree;
		fake_tree.dirs["/"];
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			saved[i] = DirAccess::get_create_func(DirAccess::AccessType(i));
			DirAccess::set_creator(DirAccess::AccessType(i), &create_fake);
		}
	}
	void TearDown() override {
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::set_creator(DirAccess::AccessType(i), saved[i]);
		}
		tree = nullptr;
	}

	static std::vector<std::string> names(const PackedStringArray &p_array) {
		std::vector<std::string> out;
		for (const String &s : p_array) {
			out.push_back(to_std(s));
		}
		return out;
	}
};

TEST_F(DirAccessBaseTest, GetNextFiltersNavigationalAndHiddenEntriesByFlag) {
	fake_tree.dirs["/"] = { { "a", false, false }, { ".hidden", false, false }, { "sub", true, false } };
	struct Case {
		bool navigational;
		bool hidden;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{ false, false, { "a", "sub" } },
		{ true, false, { ".", "..", "a", "sub" } },
		{ false, true, { "a", ".hidden", "sub" } },
		{ true, true, { ".", "..", "a", ".hidden", "sub" } },
	};
	for (const Case &c : cases) {
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		da->set_include_navigational(c.navigational);
		da->set_include_hidden(c.hidden);
		da->list_dir_begin();
		std::vector<std::string> got;
		for (String n = da->get_next(); !n.is_empty(); n = da->get_next()) {
			got.push_back(to_std(n));
		}
		EXPECT_EQ(got, c.expected) << c.navigational << c.hidden;
	}
}

TEST_F(DirAccessBaseTest, ListingsAreSortedByCodePointAndSplitIntoFilesAndDirectories) {
	fake_tree.dirs["/"] = { { "b", false, false }, { "z", true, false }, { "B", false, false }, { "a", false, false }, { "A", true, false } };
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(names(da->get_files()), (std::vector<std::string>{ "B", "a", "b" }));
	EXPECT_EQ(names(da->get_directories()), (std::vector<std::string>{ "A", "z" }));

	fake_tree.dirs["/empty"];
	EXPECT_TRUE(DirAccess::get_files_at("/empty").is_empty());
}

TEST_F(DirAccessBaseTest, ListingAMissingDirectoryReportsAndGivesAnEmptyArray) {
	ErrorCapture capture;
	EXPECT_TRUE(DirAccess::get_directories_at("/missing").is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"da.is_null()\" is true. Returning: PackedStringArray()");
	EXPECT_EQ(capture.last().message, "Couldn't open directory at path \"/missing\".");
}

TEST_F(DirAccessBaseTest, MakeDirRecursiveMakesEachLevelFromTheRoot) {
	fake_tree.dirs["/base"];
	fake_tree.start = "/base";
	struct Case {
		const char *path;
		std::vector<std::string> made;
	};
	const Case cases[] = {
		{ "", {} },
		{ "res://a/b", { "res://a", "res://a/b" } },
		{ "/x/../y//z", { "/y", "/y/z" } },
		{ "c/d", { "/base", "/base/c", "/base/c/d" } },
		{ "C:\\w\\v", { "C:/w", "C:/w/v" } },
		{ "//server/share/x", { "//server/share/x" } },
	};
	for (const Case &c : cases) {
		fake_tree.made.clear();
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		EXPECT_EQ(da->make_dir_recursive(c.path), OK) << c.path;
		EXPECT_EQ(fake_tree.made, c.made) << c.path;
	}
}

TEST_F(DirAccessBaseTest, MakeDirRecursiveRefusesPathsWithoutARoot) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ErrorCapture capture;
	EXPECT_EQ(da->make_dir_recursive("//server"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"pos < 0\" is true. Returning: ERR_INVALID_PARAMETER");

	fake_tree.dirs["rel"];
	fake_tree.start = "rel";
	Ref<DirAccess> relative = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(relative->make_dir_recursive("x"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
	EXPECT_TRUE(fake_tree.made.empty());
}

TEST_F(DirAccessBaseTest, MakeDirRecursiveStopsAtTheFirstLevelThatCannotBeMade) {
	fake_tree.dirs["/a"];
	fake_tree.unmakeable.insert("/a/b");
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ErrorCapture capture;
	EXPECT_EQ(da->make_dir_recursive("/a/b/c"), ERR_CANT_CREATE);
	// "/a" already existed, which is no error; "/a/b/c" is never tried.
	EXPECT_EQ(fake_tree.made, (std::vector<std::string>{ "/a", "/a/b" }));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: err");
	EXPECT_EQ(capture.last().message, "Could not create directory: '/a/b'.");
}

TEST_F(DirAccessBaseTest, RemoveContentsRecursiveRemovesLinksWithoutFollowingThem) {
	fake_tree.dirs["/t"] = { { "f1", false, false }, { "sub", true, false }, { "to_other", true, true } };
	fake_tree.dirs["/t/sub"] = { { "deep", false, false } };
	fake_tree.dirs["/t/to_other"] = { { "keep", false, false } };
	fake_tree.start = "/t";
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(da->remove_contents_recursive(), OK);
	EXPECT_EQ(fake_tree.removed, (std::vector<std::string>{ "/t/sub/deep", "/t/sub", "/t/f1", "/t/to_other" }));
	EXPECT_EQ(to_std(da->get_current_dir()), "/t");
}

TEST_F(DirAccessBaseTest, DefaultsOfTheBaseClass) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(da->get_current_drive(), 0);
	EXPECT_FALSE(da->is_equivalent("a/b", "a//b"));
	EXPECT_TRUE(da->is_equivalent("a/b", "a/b"));
	EXPECT_TRUE(da->is_case_sensitive("ANY"));
	EXPECT_FALSE(da->is_bundle("x"));
	EXPECT_TRUE(da->drive_label(0).is_empty());
	EXPECT_FALSE(da->shows_drives_as_shortcuts());

	fake_tree.drives = 2;
	fake_tree.dirs["D:/work"];
	EXPECT_EQ(da->change_dir("D:/work"), OK);
	EXPECT_EQ(da->get_current_drive(), 1);

	ErrorCapture capture;
	EXPECT_EQ(da->copy("same", "same"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Source and destination path are equal.");
}

TEST_F(DirAccessBaseTest, RootPrefixAndResolutionFollowTheAccessType) {
	FolderOS os;
	os.user_dir = "/home/u/data";
	Ref<DirAccess> user = DirAccess::create(DirAccess::ACCESS_USERDATA);
	EXPECT_EQ(user->get_root_prefix(), "user://");
	EXPECT_EQ(user->resolve_path("user://save/a.dat"), "/home/u/data/save/a.dat");
	EXPECT_EQ(user->resolve_path("/other"), "/other");
	EXPECT_EQ(user->get_root_host_path(), "/home/u/data");
	os.user_dir = "";
	EXPECT_EQ(user->resolve_path("user://save/a.dat"), "save/a.dat");

	Ref<DirAccess> host = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(host->get_root_prefix(), "");
	EXPECT_EQ(host->resolve_path("user://x"), "user://x");
	EXPECT_EQ(DirAccess::create_by_path("Res://x")->get_access_type(), DirAccess::ACCESS_FILESYSTEM);
}

TEST_F(DirAccessBaseTest, OpenWithoutAnAccessorReportsTheMissingCreator) {
	DirAccess::set_creator(DirAccess::ACCESS_FILESYSTEM, nullptr);
	ErrorCapture capture;
	Error err = ERR_BUG;
	EXPECT_TRUE(DirAccess::open("/x", &err).is_null());
	EXPECT_EQ(err, ERR_BUG); // Left unwritten.
	EXPECT_EQ(capture.last().error, "Condition \"da.is_null()\" is true. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Cannot create DirAccess for path '/x'.");
}

TEST_F(DirAccessBaseTest, TemporaryDirectoriesAreNamedByDateAndTicksAndRemovedOnRelease) {
	FolderOS os;
	os.temp_dir = "/tmp";
	os.ticks_usec = 42;
	fake_tree.dirs["/tmp"];
	// The first candidate is taken: a counter is appended on a clash.
	fake_tree.dirs["/tmp/p-1970010100000042"];

	Error err = FAILED;
	{
		Ref<DirAccess> da = DirAccess::create_temp("p", false, &err);
		ASSERT_TRUE(da.is_valid());
		EXPECT_EQ(err, OK);
		EXPECT_EQ(to_std(da->get_current_dir()), "/tmp/p-19700101000000421");
		fake_tree.dirs["/tmp/p-19700101000000421"] = { { "inner", false, false } };
	}
	EXPECT_EQ(fake_tree.removed, (std::vector<std::string>{ "/tmp/p-19700101000000421/inner", "/tmp/p-19700101000000421" }));

	fake_tree.removed.clear();
	{
		Ref<DirAccess> kept = DirAccess::create_temp("", true, &err);
		ASSERT_TRUE(kept.is_valid());
		EXPECT_EQ(to_std(kept->get_current_dir()), "/tmp/1970010100000042");
	}
	EXPECT_TRUE(fake_tree.removed.empty());
	EXPECT_EQ(fake_tree.dirs.count("/tmp/1970010100000042"), 1u);
}

TEST_F(DirAccessBaseTest, TemporaryDirectoryFailures) {
	FolderOS os;
	fake_tree.dirs["/tmp"];
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(DirAccess::create_temp("a:b", false, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Ref<DirAccess>()");
	EXPECT_EQ(capture.last().message, "Error while creating temporary directory: \"a:b\" is not a valid prefix.");

	fake_tree.unmakeable.insert("/tmp/t-197001010000000");
	EXPECT_TRUE(DirAccess::create_temp("t", false, &err).is_null());
	EXPECT_EQ(err, ERR_CANT_CREATE);
	EXPECT_EQ(capture.last().message, "Error while creating temporary directory: could not create directory '/tmp/t-197001010000000'.");

	os.temp_dir = "/nowhere";
	EXPECT_TRUE(DirAccess::create_temp("t", false, &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
}

class DirAccessScriptTest : public DirAccessBaseTest {
protected:
	static MethodBind *method(const char *p_name) {
		static bool registered = false;
		if (!registered) {
			ClassDB::register_abstract_class<DirAccess>();
			registered = true;
		}
		MethodBind *bind = ClassDB::get_method(StringName("DirAccess"), StringName(p_name));
		EXPECT_NE(bind, nullptr) << p_name;
		return bind;
	}
};

TEST_F(DirAccessScriptTest, OpenLeavesItsErrorForGetOpenErrorOnTheCallingThread) {
	Callable::CallError ce;
	const Variant missing = String("/missing");
	const Variant *args[] = { &missing };
	EXPECT_EQ(method("open")->call(nullptr, args, 1, ce).get_validated_object(), nullptr);
	EXPECT_EQ(method("get_open_error")->call(nullptr, nullptr, 0, ce), Variant(int64_t(ERR_INVALID_PARAMETER)));

	const Variant root = String("/");
	const Variant *root_args[] = { &root };
	const Variant opened = method("open")->call(nullptr, root_args, 1, ce);
	EXPECT_NE(opened.get_validated_object(), nullptr);
	EXPECT_EQ(method("get_open_error")->call(nullptr, nullptr, 0, ce), Variant(int64_t(OK)));
}

TEST_F(DirAccessScriptTest, CreateTempUsesDefaultsAndRecordsFailures) {
	FolderOS os;
	fake_tree.dirs["/tmp"];
	Callable::CallError ce;
	{
		const Variant made = method("create_temp")->call(nullptr, nullptr, 0, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		ASSERT_NE(made.get_validated_object(), nullptr);
		EXPECT_EQ(method("get_open_error")->call(nullptr, nullptr, 0, ce), Variant(int64_t(OK)));
	}
	// Not kept: released with the value.
	EXPECT_EQ(fake_tree.dirs.count("/tmp/197001010000000"), 0u);

	ErrorCapture capture;
	const Variant bad = String("a:b");
	const Variant *args[] = { &bad };
	EXPECT_EQ(method("create_temp")->call(nullptr, args, 1, ce).get_validated_object(), nullptr);
	EXPECT_EQ(method("get_open_error")->call(nullptr, nullptr, 0, ce), Variant(int64_t(ERR_FILE_BAD_PATH)));
}

TEST_F(DirAccessScriptTest, PropertiesAndDefaultArgumentsReachTheHandle) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	da->set("include_hidden", true);
	EXPECT_TRUE(da->get_include_hidden());
	da->set_include_navigational(true);
	EXPECT_EQ(da->get("include_navigational"), Variant(true));

	Callable::CallError ce;
	EXPECT_EQ(method("get_current_dir")->call(da.ptr(), nullptr, 0, ce), Variant(String("/")));
	EXPECT_EQ(method("get_filesystem_type")->call(da.ptr(), nullptr, 0, ce), Variant(String("FAKE")));
}

} // namespace
