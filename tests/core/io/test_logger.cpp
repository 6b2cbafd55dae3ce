#include "core/io/logger.h"

#include "core/os/memory.h"
#include "core/os/os.h"
#include "tests/core/os/test_os.h"
#include "core/string/print_string.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Records what reaches it, tagged with its name.
class RecordingLogger : public Logger {
public:
	std::vector<std::string> *record = nullptr;
	std::string name;

	RecordingLogger(std::vector<std::string> *p_record, const char *p_name) :
			record(p_record), name(p_name) {}

	void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0))) {
		char buf[512];
		vsnprintf(buf, sizeof(buf), p_format, p_list);
		record->push_back(name + (p_err ? " err " : " out ") + buf);
	}
};

// Installs a chain of two recording loggers on a fresh OS for the test.
class LoggerTest : public testing::Test {
protected:
	std::vector<std::string> record;
	OS *os = nullptr;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		os = memnew(TestOS);
		Vector<Logger *> loggers;
		loggers.push_back(memnew(RecordingLogger(&record, "a")));
		loggers.push_back(memnew(RecordingLogger(&record, "b")));
		os->set_logger(memnew(CompositeLogger(loggers)));
	}

	void TearDown() override {
		stdout_printing_enabled = true;
		stderr_printing_enabled = true;
		memdelete(os);
		EXPECT_EQ(OS::get_singleton(), nullptr);
	}
};

TEST_F(LoggerTest, ErrorRecordsReachEveryLoggerInOrder) {
	os->print_error("f", "file.cpp", 12, "Condition \"x\" is true.", "", false, ERROR_TYPE_WARNING);
	EXPECT_EQ(record, (std::vector<std::string>{
						  "a err WARNING: Condition \"x\" is true.\n",
						  "a err    at: f (file.cpp:12)\n",
						  "b err WARNING: Condition \"x\" is true.\n",
						  "b err    at: f (file.cpp:12)\n",
					  }));
}

TEST_F(LoggerTest, TheMessageReplacesTheErrorText) {
	os->print_error("f", "file.cpp", 1, "Condition \"x\" is true.", "Explained.", false, ERROR_TYPE_SCRIPT);
	ASSERT_EQ(record.size(), 4u);
	EXPECT_EQ(record[0], "a err SCRIPT ERROR: Explained.\n");
}

TEST_F(LoggerTest, PrintingGoesThroughTheChainAndItsSwitches) {
	os->print("%s=%d\n", "x", 3);
	os->printerr("oops\n");
	EXPECT_EQ(record, (std::vector<std::string>{ "a out x=3\n", "b out x=3\n", "a err oops\n", "b err oops\n" }));

	record.clear();
	stdout_printing_enabled = false;
	os->print("hidden\n");
	stderr_printing_enabled = false;
	os->printerr("hidden\n");
	os->print_error("f", "file.cpp", 1, "hidden", "", false, ERROR_TYPE_ERROR);
	EXPECT_TRUE(record.empty());

	stdout_printing_enabled = true;
	stderr_printing_enabled = true;
	os->set_stdout_enabled(false);
	os->set_stderr_enabled(false);
	os->print("hidden\n");
	os->print_error("f", "file.cpp", 1, "hidden", "", false, ERROR_TYPE_ERROR);
	EXPECT_TRUE(record.empty());
}

TEST_F(LoggerTest, AddedLoggersJoinTheEndOfTheChain) {
	os->add_logger(memnew(RecordingLogger(&record, "c")));
	os->print("x\n");
	EXPECT_EQ(record, (std::vector<std::string>{ "a out x\n", "b out x\n", "c out x\n" }));
}

} // namespace
