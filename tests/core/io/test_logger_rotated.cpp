#include "core/io/logger.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/os/time.h"
#include "core/string/print_string.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "tests/core/error_capture.h"
#include "tests/core/os/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

// A clock standing at 2024-05-01 13:45:10 local time.
class ClockOS : public TestOS {
public:
	SystemDateTime get_system_date_time(bool) const override {
		SystemDateTime dt;
		dt.year = 2024;
		dt.month = 5;
		dt.day = 1;
		dt.weekday = 3;
		dt.hour = 13;
		dt.minute = 45;
		dt.second = 10;
		return dt;
	}
};

class RotatedFileLoggerTest : public testing::Test {
protected:
	ClockOS os;
	Time *time = nullptr;
	std::string root;

	void SetUp() override {
		Thread::make_main_thread();
		time = memnew(Time);
		FileAccessUnix::register_defaults();
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
		const char *tmp = getenv("TMPDIR");
		std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/ov_logger_XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		root = pattern;
	}

	void TearDown() override {
		memdelete(time);
		if (!root.empty()) {
			const std::string command = "rm -rf '" + root + "'";
			(void)!system(command.c_str());
		}
	}

	String path(const std::string &p_name) const { return String::utf8((root + "/" + p_name).c_str()); }

	void write(const std::string &p_name, const std::string &p_content) {
		Ref<FileAccess> f = FileAccess::open(path(p_name), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_string(String::utf8(p_content.c_str()));
	}

	std::string read(const std::string &p_name) {
		Ref<FileAccess> f = FileAccess::open(path(p_name), FileAccess::READ);
		if (f.is_null()) {
			return "<missing>";
		}
		return text(f->get_as_utf8_string());
	}

	// The files of a folder below the root, sorted.
	std::vector<std::string> files(const std::string &p_dir) {
		std::vector<std::string> names;
		const PackedStringArray list = DirAccess::get_files_at(path(p_dir));
		for (int i = 0; i < list.size(); i++) {
			names.push_back(text(list[i]));
		}
		std::sort(names.begin(), names.end());
		return names;
	}
};

TEST_F(RotatedFileLoggerTest, FirstRunCreatesTheFolderAndNoBackup) {
	{
		RotatedFileLogger logger(path("logs/./sub/../orvane.log"), 5);
		logger.logf("hello %d\n", 1);
	}
	EXPECT_EQ(files("logs"), (std::vector<std::string>{ "orvane.log" }));
	EXPECT_EQ(read("logs/orvane.log"), "hello 1\n");
}

TEST_F(RotatedFileLoggerTest, RotationKeepsTheNewestBackups) {
	ASSERT_EQ(DirAccess::make_dir_absolute(path("logs")), OK);
	write("logs/orvane.log", "previous run\n");
	for (int day = 1; day <= 6; day++) {
		write("logs/orvane2020-01-0" + std::to_string(day) + "T00.00.00.log", "old");
	}
	write("logs/orvane-notes.txt", "other extension, kept");
	ASSERT_EQ(DirAccess::make_dir_absolute(path("logs/orvane2019.log")), OK); // A folder, kept.
	{
		RotatedFileLogger logger(path("logs/orvane.log"), 5);
		logger.logf("new run\n");
	}
	EXPECT_EQ(files("logs"), (std::vector<std::string>{
									 "orvane-notes.txt",
									 "orvane.log",
									 "orvane2020-01-04T00.00.00.log",
									 "orvane2020-01-05T00.00.00.log",
									 "orvane2020-01-06T00.00.00.log",
									 "orvane2024-05-01T13.45.10.log",
							 }));
	EXPECT_EQ(read("logs/orvane2024-05-01T13.45.10.log"), "previous run\n");
	EXPECT_EQ(read("logs/orvane.log"), "new run\n");
}

TEST_F(RotatedFileLoggerTest, OneFileOverwritesWithoutBackups) {
	write("run.log", "previous run\n");
	write("run2020-01-01T00.00.00.log", "old");
	{
		RotatedFileLogger logger(path("run.log"), 0); // Raised to 1.
		logger.logf("again\n");
	}
	EXPECT_EQ(files(""), (std::vector<std::string>{ "run.log", "run2020-01-01T00.00.00.log" }));
	EXPECT_EQ(read("run.log"), "again\n");
}

TEST_F(RotatedFileLoggerTest, BackupOfALogWithoutExtension) {
	write("journal", "previous\n");
	{
		RotatedFileLogger logger(path("journal"), 3);
	}
	EXPECT_EQ(files(""), (std::vector<std::string>{ "journal", "journal2024-05-01T13.45.10" }));
}

TEST_F(RotatedFileLoggerTest, LongMessagesAreWrittenWholeAndColourCodesStripped) {
	const std::string long_511(511, 'a');
	const std::string long_512(512, 'b');
	const std::string long_2000(2000, 'c');
	{
		RotatedFileLogger logger(path("out.log"), 1);
		logger.logf("%s", long_511.c_str());
		logger.logf("%s", long_512.c_str());
		logger.logf("%s", long_2000.c_str());
		logger.logf("\x1b[1;31mred\x1b[0m plain \x1b[m\x1b[12X \x1b[1;\n");
		logger.logf_error("err \xc3\xa9\n");
		// The error line is on disk before the logger closes the file.
		EXPECT_EQ(read("out.log").substr(long_511.size() + long_512.size() + long_2000.size()), "red plain  \x1b[1;\nerr \xc3\xa9\n");
	}
	EXPECT_EQ(read("out.log"), long_511 + long_512 + long_2000 + "red plain  \x1b[1;\nerr \xc3\xa9\n");
}

// A stand-in for a module's regular-expression engine: it records the pattern it
// was asked to compile and marks what passes through it.
struct FakePatternEngine {
	static inline std::string compiled_pattern;
	static inline bool refuse = false;
	static inline Ref<RefCounted> last_compiled;

	static Ref<RefCounted> compile(const String &p_pattern) {
		compiled_pattern = text(p_pattern);
		if (refuse) {
			return Ref<RefCounted>();
		}
		last_compiled.instantiate();
		return last_compiled;
	}
	static String remove_matches(const Ref<RefCounted> &p_compiled, const String &p_text) {
		return p_compiled == last_compiled ? "<engine>" + p_text : String("<wrong pattern>");
	}
	static inline const LogPatternEngine engine = { &compile, &remove_matches };
};

TEST_F(RotatedFileLoggerTest, StripsThroughAnInstalledPatternEngineUntilItIsTakenAway) {
	RotatedFileLogger::set_pattern_engine(&FakePatternEngine::engine);
	{
		RotatedFileLogger logger(path("engine.log"), 1);
		EXPECT_EQ(FakePatternEngine::compiled_pattern, "\x1b\\[((?:\\d|;)*)([a-zA-Z])");
		EXPECT_TRUE(logger.uses_pattern_engine());
		logger.logf("one\n");
		EXPECT_EQ(FakePatternEngine::last_compiled->get_reference_count(), 2);

		// Taking the engine away releases the live logger's compiled pattern.
		RotatedFileLogger::set_pattern_engine(nullptr);
		EXPECT_FALSE(logger.uses_pattern_engine());
		EXPECT_EQ(FakePatternEngine::last_compiled->get_reference_count(), 1);
		logger.logf("\x1b[1mtwo\n");
	}
	EXPECT_EQ(read("engine.log"), "<engine>one\ntwo\n");

	// A pattern the engine refuses leaves the built-in matcher in charge.
	FakePatternEngine::refuse = true;
	RotatedFileLogger::set_pattern_engine(&FakePatternEngine::engine);
	{
		RotatedFileLogger logger(path("refused.log"), 1);
		EXPECT_FALSE(logger.uses_pattern_engine());
		logger.logf("\x1b[0mthree\n");
	}
	RotatedFileLogger::set_pattern_engine(nullptr);
	FakePatternEngine::refuse = false;
	FakePatternEngine::last_compiled.unref();
	EXPECT_EQ(read("refused.log"), "three\n");
}

TEST_F(RotatedFileLoggerTest, SilentWhenSwitchedOffOrWithoutAFile) {
	{
		RotatedFileLogger logger(path("quiet.log"), 1);
		stdout_printing_enabled = false;
		logger.logf("hidden\n");
		stdout_printing_enabled = true;
		logger.logf("shown\n");
	}
	EXPECT_EQ(read("quiet.log"), "shown\n");

	write("blocker", "a file where the folder should be");
	ErrorCapture capture;
	RotatedFileLogger logger(path("blocker/x.log"), 1);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"file.is_null()\" is true.");
	EXPECT_EQ(capture.last().message, text(String("Failed to open log file for writing: ") + path("blocker/x.log")));
	logger.logf("nowhere\n");
}

} // namespace
