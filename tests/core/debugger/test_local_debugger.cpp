#include "core/debugger/local_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/os/thread.h"
#include "tests/core/debugger/debugger_test_support.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The console debugger over a language stopped two frames deep:
// inner (res://a.fake:12, local x = 1, member hp = 10) called from outer (res://b.fake:30).
class LocalDebuggerTest : public ::testing::Test {
protected:
	DebuggerTestOS *os = nullptr;
	FakeDebugLanguage *lang = nullptr;
	ScriptDebugger *sd = nullptr;
	LocalDebugger *ld = nullptr;
	bool previous_output_ready = false;

	void SetUp() override {
		Thread::make_main_thread();
		os = memnew(DebuggerTestOS);
		previous_output_ready = output_ready;
		output_ready = true;
		lang = memnew(FakeDebugLanguage);
		lang->error = "boom";
		lang->add_frame("res://a.fake", "inner", 12);
		lang->frames[0].locals.push_back({ "x", 1 });
		lang->frames[0].members.push_back({ "hp", 10 });
		lang->add_frame("res://b.fake", "outer", 30);
		lang->globals.push_back({ "g", 42 });
		EngineDebugger::initialize("local://", false, false, Vector<String>(), nullptr);
		sd = EngineDebugger::get_script_debugger();
		ld = dynamic_cast<LocalDebugger *>(EngineDebugger::get_singleton());
		ASSERT_NE(ld, nullptr);
	}
	void TearDown() override {
		sd->set_depth(-1);
		sd->set_lines_left(-1);
		sd->set_break_language(nullptr);
		EngineDebugger::shutdown();
		memdelete(lang);
		output_ready = previous_output_ready;
		memdelete(os);
	}

	// Breaks with the given console input and returns what was printed.
	Lines run_break(const std::vector<std::string> &p_input, bool p_is_error = false) {
		os->stdin_lines.assign(p_input.begin(), p_input.end());
		PrintCollector printed;
		sd->debug(lang, true, p_is_error);
		return printed.lines;
	}

	// One console line inside a fresh break; returns what it printed.
	Lines command(const std::string &p_line, LocalDebugger::CommandResult *r_result = nullptr) {
		ld->begin_break(lang);
		PrintCollector printed;
		const LocalDebugger::CommandResult result = ld->handle_command(lang, String::utf8(p_line.c_str()), false);
		if (r_result != nullptr) {
			*r_result = result;
		}
		return printed.lines;
	}

	static Lines header(const std::string &p_frame) {
		return { "\nDebugger Break, Reason: 'boom'", "*" + p_frame, "Enter \"help\" for assistance." };
	}
};

const std::string FRAME0 = "Frame 0 - res://a.fake:12 in function 'inner'";
const std::string FRAME1 = "Frame 1 - res://b.fake:30 in function 'outer'";

} // namespace

TEST_F(LocalDebuggerTest, BreakPrintsWhereItStoppedThenContinues) {
	EXPECT_EQ(run_break({ "c\n" }), header(FRAME0));
	EXPECT_EQ(os->stdin_reads, 1);
}

TEST_F(LocalDebuggerTest, EmptyLineReprintsTheHeader) {
	Lines expected = header(FRAME0);
	const Lines again = header(FRAME0);
	expected.insert(expected.end(), again.begin(), again.end());
	EXPECT_EQ(run_break({ "\n", "continue\n" }), expected);
}

TEST_F(LocalDebuggerTest, ErrorBreakReturnsAtOnceWhileIgnoringErrorBreaks) {
	sd->set_ignore_error_breaks(true);
	EXPECT_TRUE(run_break({ "c\n" }, true).empty());
	EXPECT_EQ(os->stdin_reads, 0);
	// Other breaks still stop.
	EXPECT_EQ(run_break({ "c\n" }, false).size(), 3u);
	EXPECT_EQ(os->stdin_reads, 1);
}

TEST_F(LocalDebuggerTest, SteppingCommandsSetDepthAndLinesLeft) {
	struct Case {
		const char *input;
		int depth;
		int lines_left;
	};
	const Case cases[] = {
		{ "s\n", -1, 1 },
		{ "step\n", -1, 1 },
		{ "n\n", 0, 1 },
		{ "next\n", 0, 1 },
		{ "o\n", 1, 1 },
		{ "out\n", 1, 1 },
	};
	for (const Case &c : cases) {
		sd->set_depth(99);
		sd->set_lines_left(99);
		run_break({ c.input });
		EXPECT_EQ(sd->get_depth(), c.depth) << c.input;
		EXPECT_EQ(sd->get_lines_left(), c.lines_left) << c.input;
	}
}

TEST_F(LocalDebuggerTest, CommandsAnswerOnTheConsole) {
	struct Case {
		const char *input;
		Lines printed;
	};
	const Case cases[] = {
		{ "frame", { "*" + FRAME0 } },
		{ "fr 1", { "*" + FRAME1 } },
		{ "frame 5", { "Error: Invalid frame." } },
		{ "frame -1", { "Error: Invalid frame." } },
		{ "bt", { "*" + FRAME0, " " + FRAME1 } },
		{ "breakpoint", { "*" + FRAME0, " " + FRAME1 } },
		{ "backtrace", { "Error: Invalid command, enter \"help\" for assistance." } },
		{ "wat", { "Error: Invalid command, enter \"help\" for assistance." } },
		{ "set", { "\tvariable_prefix=" } },
		{ "set x=1", { "Error: Unknown option x" } },
		{ "set foo", { "Error: Invalid set format. Use: set key=value" } },
		{ "lv", { "x: 1" } },
		{ "mv", { "hp: 10" } },
		{ "gv", { "g: 42" } },
		{ "print", { "Usage: print <expression>" } },
		{ "print x + 2", { "3" } },
		{ "br", { "No Breakpoints." } },
		{ "break 12", { "Error: Invalid breakpoint format. Expected [source:line]" } },
		{ "delete 12", { "Error: Invalid breakpoint format. Expected [source:line]" } },
	};
	for (const Case &c : cases) {
		LocalDebugger::CommandResult result = LocalDebugger::COMMAND_RESUME;
		EXPECT_EQ(command(c.input, &result), c.printed) << c.input;
		EXPECT_EQ(result, LocalDebugger::COMMAND_STAY) << c.input;
	}
	EXPECT_TRUE(sd->get_breakpoints().is_empty());
}

TEST_F(LocalDebuggerTest, FrameSelectionCarriesToLaterCommands) {
	ld->begin_break(lang);
	PrintCollector printed;
	ld->handle_command(lang, "frame 1", false);
	ld->handle_command(lang, "frame 7", false);
	ld->handle_command(lang, "bt", false);
	EXPECT_EQ(ld->get_current_frame(), 1);
	EXPECT_EQ(printed.lines, (Lines{ "*" + FRAME1, "Error: Invalid frame.", " " + FRAME0, "*" + FRAME1 }));
}

TEST_F(LocalDebuggerTest, BreakpointsAreAddedListedAndDeleted) {
	EXPECT_EQ(command("break res://a.ov:12"), (Lines{ "Added breakpoint at res://a.ov:12" }));
	EXPECT_EQ(command("br res://b.ov:12"), (Lines{ "Added breakpoint at res://b.ov:12" }));
	EXPECT_TRUE(sd->is_breakpoint(12, "res://a.ov"));
	EXPECT_TRUE(sd->is_breakpoint(12, "res://b.ov"));
	// Listed per line, with the first source of each line.
	EXPECT_EQ(command("break"), (Lines{ "Breakpoint(s): 1", "\tres://a.ov:12" }));

	EXPECT_EQ(command("delete res://a.ov:12"), (Lines{ "Removed breakpoint at res://a.ov:12" }));
	EXPECT_FALSE(sd->is_breakpoint(12, "res://a.ov"));
	EXPECT_TRUE(sd->is_breakpoint(12, "res://b.ov"));
	EXPECT_TRUE(command("delete").empty());
	EXPECT_TRUE(sd->get_breakpoints().is_empty());
}

TEST_F(LocalDebuggerTest, VariablePrefixPutsEachValueLineOnItsOwnLine) {
	lang->frames[0].locals.push_back({ "text", String("one\ntwo") });
	command("set variable_prefix=>\\t");
	EXPECT_EQ(command("set"), (Lines{ "\tvariable_prefix=>\t" }));
	EXPECT_EQ(command("lv"), (Lines{ "x:", ">\t1", "text:", ">\tone", ">\ttwo" }));
}

TEST_F(LocalDebuggerTest, HelpListsTheCommands) {
	const Lines help = command("h");
	ASSERT_EQ(help.size(), 15u);
	EXPECT_EQ(help[0], "Built-In Debugger command list:\n");
	EXPECT_EQ(help[1], "\tc,continue\t\t Continue execution.");
	EXPECT_EQ(help[14], "\tq,quit\t\t\t Quit application.");
	EXPECT_EQ(command("help"), help);
}

TEST_F(LocalDebuggerTest, FinishStepsUntilTheCallerRuns) {
	run_break({ "fin\n" });
	EXPECT_EQ(sd->get_depth(), 0);
	EXPECT_EQ(sd->get_lines_left(), 1);

	// Still in the same function: stepping goes on without stopping.
	sd->set_lines_left(-1);
	EXPECT_TRUE(run_break({ "c\n" }).empty());
	EXPECT_EQ(sd->get_lines_left(), 1);
	EXPECT_EQ(os->stdin_reads, 1);

	// The caller is reached: the break stops there.
	lang->frames.erase(lang->frames.begin());
	EXPECT_EQ(run_break({ "c\n" }), header("Frame 0 - res://b.fake:30 in function 'outer'"));
}

TEST_F(LocalDebuggerTest, FinishInOneFunctionReportsTheLastFrame) {
	lang->frames[1].function = "inner";
	LocalDebugger::CommandResult result = LocalDebugger::COMMAND_RESUME;
	EXPECT_EQ(command("finish", &result), (Lines{ "Error: Reached last frame." }));
	EXPECT_EQ(result, LocalDebugger::COMMAND_STAY);
}

TEST_F(LocalDebuggerTest, QuitAndEndOfInputClearBreakpointsAndStepping) {
	for (const std::vector<std::string> &input : { std::vector<std::string>{ "q\n" }, std::vector<std::string>{ "quit\n" }, std::vector<std::string>{} }) {
		sd->insert_breakpoint(3, "res://a.fake");
		sd->set_depth(4);
		sd->set_lines_left(5);
		run_break(input);
		EXPECT_TRUE(sd->get_breakpoints().is_empty());
		EXPECT_EQ(sd->get_depth(), -1);
		EXPECT_EQ(sd->get_lines_left(), -1);
	}
}

TEST_F(LocalDebuggerTest, SendErrorGoesToTheErrorReporter) {
	ErrorCapture capture;
	ld->send_error("f", "res://file.fake", 3, "bad", "descr", false, ERROR_TYPE_WARNING);
	ASSERT_EQ(capture.count(), 1u);
	const CapturedReport r = capture.last();
	EXPECT_EQ(r.function, "f");
	EXPECT_EQ(r.file, "res://file.fake");
	EXPECT_EQ(r.line, 3);
	EXPECT_EQ(r.error, "bad");
	EXPECT_EQ(r.message, "descr");
	EXPECT_EQ(r.type, ERROR_TYPE_WARNING);
}

TEST_F(LocalDebuggerTest, ScriptsProfilerStartsAndStopsEveryLanguage) {
	ASSERT_EQ(ScriptServer::register_language(lang), OK);
	PrintCollector printed;
	EngineDebugger::profiler_enable("scripts", true);
	EXPECT_EQ(lang->profiling_starts, 1);
	EXPECT_EQ(printed.lines, (Lines{ "BEGIN PROFILING" }));
	EngineDebugger::profiler_enable("scripts", false);
	EXPECT_EQ(lang->profiling_stops, 1);
	ScriptServer::unregister_language(lang);
}
