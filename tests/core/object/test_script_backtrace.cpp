#include "core/object/script_backtrace.h"

#include "core/object/script_language.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

namespace {

// A language whose debugger view is a fixed stack with variables.
class BacktraceLanguage : public ScriptLanguage {
	OVCLASS(BacktraceLanguage, ScriptLanguage);

public:
	Vector<StackInfo> stack;
	String name = "L";

	String get_name() const override { return name; }
	void init() override {}
	String get_type() const override { return "BacktraceScript"; }
	String get_extension() const override { return "bt"; }
	void finish() override {}

	Vector<StackInfo> debug_get_current_stack_info() override { return stack; }
	void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int, int) override {
		p_globals->push_back("g");
		p_values->push_back(42);
	}
	void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int, int) override {
		p_locals->push_back("local" + itos(p_level));
		p_values->push_back(p_level);
	}
	void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int, int) override {
		p_members->push_back("member" + itos(p_level));
		p_values->push_back(String("m") + itos(p_level));
		p_members->push_back("extra");
		p_values->push_back(true);
	}

	void add_frame(const String &p_func, const String &p_file, int p_line) {
		StackInfo info;
		info.func = p_func;
		info.file = p_file;
		info.line = p_line;
		stack.push_back(info);
	}
};

class ScriptBacktraceTest : public ::testing::Test {
protected:
	BacktraceLanguage *language = nullptr;

	void SetUp() override {
		language = memnew(BacktraceLanguage);
		language->add_frame("f", "a", 3);
		language->add_frame("g", "", 0);
	}
	void TearDown() override { memdelete(language); }
};

TEST_F(ScriptBacktraceTest, FormatsFramesInnermostFirst) {
	Ref<ScriptBacktrace> backtrace = memnew(ScriptBacktrace(language, false));
	EXPECT_EQ(backtrace->get_language_name(), "L");
	EXPECT_EQ(backtrace->format(2, 4), "  L backtrace (most recent call first):\n      [0] f (a:3)\n      [1] g");
	EXPECT_EQ(backtrace->format(), "L backtrace (most recent call first):\n    [0] f (a:3)\n    [1] g");
	EXPECT_EQ(backtrace->to_string(), backtrace->format(0, 4));

	ErrorCapture capture;
	EXPECT_EQ(backtrace->format(-1, 1), "L backtrace (most recent call first):\n [0] f (a:3)\n [1] g");
	EXPECT_EQ(capture.last().message, "Parameter count should be a positive number.");

	language->stack.clear();
	Ref<ScriptBacktrace> empty = memnew(ScriptBacktrace(language, true));
	EXPECT_TRUE(empty->is_empty());
	EXPECT_EQ(empty->format(3, 4), String());
}

TEST_F(ScriptBacktraceTest, VariablesOnlyWhenAsked) {
	Ref<ScriptBacktrace> plain = memnew(ScriptBacktrace(language, false));
	EXPECT_EQ(plain->get_global_variable_count(), 0);
	EXPECT_EQ(plain->get_local_variable_count(0), 0);
	EXPECT_EQ(plain->get_member_variable_count(1), 0);

	Ref<ScriptBacktrace> full = memnew(ScriptBacktrace(language, true));
	ASSERT_EQ(full->get_frame_count(), 2);
	EXPECT_EQ(full->get_frame_function(1), "g");
	EXPECT_EQ(full->get_frame_file(0), "a");
	EXPECT_EQ(full->get_frame_line(0), 3);
	EXPECT_EQ(full->get_global_variable_count(), 1);
	EXPECT_EQ(full->get_global_variable_name(0), "g");
	EXPECT_EQ(int(full->get_global_variable_value(0)), 42);
	EXPECT_EQ(full->get_local_variable_name(1, 0), "local1");
	EXPECT_EQ(int(full->get_local_variable_value(1, 0)), 1);
	EXPECT_EQ(full->get_member_variable_count(0), 2);
	EXPECT_EQ(full->get_member_variable_name(0, 0), "member0");
	EXPECT_EQ(String(full->get_member_variable_value(1, 0)), "m1");
}

TEST_F(ScriptBacktraceTest, BadIndicesReportAndFallBack) {
	Ref<ScriptBacktrace> backtrace = memnew(ScriptBacktrace(language, true));
	ErrorCapture capture;
	EXPECT_EQ(backtrace->get_frame_line(-1), -1);
	EXPECT_EQ(capture.last().error, "Index p_index = -1 is out of bounds ((int)stack_frames.size() = 2).");
	EXPECT_EQ(backtrace->get_frame_line(2), -1);
	EXPECT_EQ(backtrace->get_frame_function(2), String());

	const Variant global = backtrace->get_global_variable_value(5);
	EXPECT_EQ(global.get_type(), Variant::STRING);
	EXPECT_EQ(capture.last().error, "Index p_variable_index = 5 is out of bounds ((int)global_variables.size() = 1).");

	EXPECT_EQ(backtrace->get_local_variable_name(0, 1), String());
	EXPECT_EQ(capture.last().error, "Index p_variable_index = 1 is out of bounds ((int)local_variables.size() = 1).");
	EXPECT_EQ(backtrace->get_local_variable_value(0, 1).get_type(), Variant::STRING);
	EXPECT_EQ(capture.last().error, "Index p_variable_index = 1 is out of bounds ((int)variables.size() = 1).");

	capture.clear();
	EXPECT_EQ(backtrace->get_member_variable_value(7, 0).get_type(), Variant::STRING);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_frame_index = 7 is out of bounds ((int)stack_frames.size() = 2).");
	EXPECT_EQ(backtrace->get_local_variable_count(-1), 0);
}

TEST_F(ScriptBacktraceTest, ServerCapturesOnlyWhileLanguagesRun) {
	ASSERT_EQ(ScriptServer::register_language(language), OK);
	EXPECT_TRUE(ScriptServer::capture_script_backtraces(false).is_empty());
	ScriptServer::init_languages();
	const Vector<Ref<ScriptBacktrace>> captured = ScriptServer::capture_script_backtraces(true);
	ASSERT_EQ(captured.size(), 1);
	EXPECT_EQ(captured[0]->get_frame_count(), 2);
	EXPECT_EQ(captured[0]->get_global_variable_count(), 1);
	ScriptServer::finish_languages();
	EXPECT_TRUE(ScriptServer::capture_script_backtraces(false).is_empty());
	EXPECT_EQ(ScriptServer::unregister_language(language), OK);
}

TEST_F(ScriptBacktraceTest, ErrorReportsCarryTheRunningScriptsStack) {
	ASSERT_EQ(ScriptServer::register_language(language), OK);
	ScriptServer::init_languages();
	{
		ErrorCapture capture;
		ASSERT_NE(capture.os(), nullptr);
		ERR_PRINT("Something failed.");
		const std::string printed = capture.last().printed;
		const size_t at = printed.find("   at: ");
		ASSERT_NE(at, std::string::npos);
		// After the location line, indented under it.
		EXPECT_NE(printed.find("   L backtrace (most recent call first):\n       [0] f (a:3)\n       [1] g\n", at), std::string::npos) << printed;
	}
	ScriptServer::finish_languages();
	{
		ErrorCapture capture;
		ERR_PRINT("Something failed.");
		EXPECT_EQ(capture.last().printed.find("L backtrace"), std::string::npos);
	}
	EXPECT_EQ(ScriptServer::unregister_language(language), OK);
}

} // namespace
