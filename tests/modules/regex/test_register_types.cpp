#include "modules/regex/register_types.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/logger.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "modules/regex/regex.h"
#include "tests/core/os/test_os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

class RegExModuleTest : public testing::Test {
protected:
	TestOS os;
	std::string root;

	void SetUp() override {
		Thread::make_main_thread();
		FileAccessUnix::register_defaults();
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
		const char *tmp = getenv("TMPDIR");
		std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/ov_regex_module_XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		root = pattern;
	}

	void TearDown() override {
		uninitialize_regex_module(MODULE_INITIALIZATION_LEVEL_CORE);
		const std::string command = "rm -rf '" + root + "'";
		(void)!system(command.c_str());
	}

	String path(const std::string &p_name) const { return String::utf8((root + "/" + p_name).c_str()); }

	std::string read(const std::string &p_name) {
		Ref<FileAccess> f = FileAccess::open(path(p_name), FileAccess::READ);
		return f.is_null() ? "<missing>" : text(f->get_as_utf8_string());
	}
};

// Every colour code form the built-in matcher knows, with near misses it keeps.
const char *const COLOURED = "\x1b[1;31mred\x1b[0m plain \x1b[m\x1b[12X \x1b[1;\x1b(B \x1b[;;9z!\n";
const char *const STRIPPED = "red plain  \x1b[1;\x1b(B !\n";

TEST_F(RegExModuleTest, CoreLevelLendsTheFileLoggerACompiledRegEx) {
	EXPECT_EQ(RotatedFileLogger::get_pattern_engine(), nullptr);
	{
		RotatedFileLogger before(path("before.log"), 1);
		EXPECT_FALSE(before.uses_pattern_engine());
		before.logf("%s", COLOURED);
	}
	EXPECT_EQ(read("before.log"), STRIPPED);

	initialize_regex_module(MODULE_INITIALIZATION_LEVEL_CORE);
	ASSERT_NE(RotatedFileLogger::get_pattern_engine(), nullptr);
	{
		RotatedFileLogger logger(path("with_regex.log"), 1);
		EXPECT_TRUE(logger.uses_pattern_engine());
		logger.logf("%s", COLOURED);
		logger.logf("%s", "\xc3\xa9\x1b[32m\xe2\x82\xac\n");
	}
	EXPECT_EQ(read("with_regex.log"), std::string(STRIPPED) + "\xc3\xa9\xe2\x82\xac\n");
}

TEST_F(RegExModuleTest, CoreLevelShutdownTakesTheRegExBackFromLiveLoggers) {
	initialize_regex_module(MODULE_INITIALIZATION_LEVEL_CORE);
	{
		RotatedFileLogger logger(path("live.log"), 1);
		ASSERT_TRUE(logger.uses_pattern_engine());
		const uint32_t objects_with_regex = ObjectDB::get_instance_count();

		uninitialize_regex_module(MODULE_INITIALIZATION_LEVEL_CORE);
		EXPECT_EQ(RotatedFileLogger::get_pattern_engine(), nullptr);
		EXPECT_FALSE(logger.uses_pattern_engine());
		// The compiled expression is gone before the object database would close.
		EXPECT_EQ(ObjectDB::get_instance_count(), objects_with_regex - 1);

		logger.logf("%s", COLOURED);
		logger.logf("%s", "after\n");
	}
	EXPECT_EQ(read("live.log"), std::string(STRIPPED) + "after\n");
}

TEST_F(RegExModuleTest, OtherLevelsLeaveTheLoggerAlone) {
	for (ModuleInitializationLevel level : { MODULE_INITIALIZATION_LEVEL_SERVERS, MODULE_INITIALIZATION_LEVEL_EDITOR }) {
		initialize_regex_module(level);
		EXPECT_EQ(RotatedFileLogger::get_pattern_engine(), nullptr) << int(level);
		uninitialize_regex_module(level);
	}
}

TEST_F(RegExModuleTest, SceneLevelRegistersRegEx) {
	initialize_regex_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	EXPECT_TRUE(ClassDB::class_exists("RegEx"));
	EXPECT_TRUE(ClassDB::is_class_exposed("RegEx"));
	EXPECT_TRUE(ClassDB::can_instantiate("RegEx"));
	EXPECT_EQ(ClassDB::get_parent_class("RegEx"), StringName("RefCounted"));
	Object *made = ClassDB::instantiate("RegEx");
	ASSERT_NE(made, nullptr);
	EXPECT_NE(Object::cast_to<RegEx>(made), nullptr);
	Ref<RegEx> held(Object::cast_to<RegEx>(made));
	EXPECT_EQ(RotatedFileLogger::get_pattern_engine(), nullptr);
}

} // namespace
