#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"

#include "core/os/memory.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

// Records what reaches the engine debugger, and lets a test act inside the break loop.
class RecordingDebugger : public EngineDebugger {
public:
	std::function<void(bool, bool)> on_debug;
	std::vector<Vector<ScriptLanguage::StackInfo>> frames_seen;
	std::vector<String> errors;

	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {
		if (on_debug) {
			on_debug(p_can_continue, p_is_error_breakpoint);
		}
	}
	void send_message(const String &, const Array &) override {}
	void send_error(const String &, const String &, int, const String &p_err, const String &, bool, int) override {
		errors.push_back(p_err);
		frames_seen.push_back(EngineDebugger::get_script_debugger()->get_error_stack_info());
	}
};

// Stands for a language only by its address.
ScriptLanguage *fake_language(int p_n) {
	static char storage[4];
	return reinterpret_cast<ScriptLanguage *>(&storage[p_n]);
}

class ScriptDebuggerTest : public ::testing::Test {
protected:
	RecordingDebugger *engine = nullptr;
	ScriptDebugger *sd = nullptr;

	void SetUp() override {
		engine = memnew(RecordingDebugger);
		EngineDebugger::install(engine, false, false, Vector<String>());
		sd = EngineDebugger::get_script_debugger();
	}
	void TearDown() override {
		sd->set_lines_left(-1);
		sd->set_depth(-1);
		sd->set_break_language(nullptr);
		EngineDebugger::deinitialize();
	}
};

TEST_F(ScriptDebuggerTest, InsertTwiceThenOneRemovalDropsTheLine) {
	sd->insert_breakpoint(10, "res://a.gd");
	sd->insert_breakpoint(10, "res://a.gd");
	ASSERT_EQ(sd->get_breakpoints().size(), 1u);
	EXPECT_EQ(sd->get_breakpoints().getptr(10)->size(), 1u);
	sd->remove_breakpoint(10, "res://a.gd");
	EXPECT_FALSE(sd->is_breakpoint(10, "res://a.gd"));
	EXPECT_TRUE(sd->get_breakpoints().is_empty());
}

TEST_F(ScriptDebuggerTest, RemovingOneSourceKeepsTheOther) {
	sd->insert_breakpoint(5, "res://a.gd");
	sd->insert_breakpoint(5, "res://b.gd");
	sd->remove_breakpoint(5, "res://a.gd");
	EXPECT_FALSE(sd->is_breakpoint(5, "res://a.gd"));
	EXPECT_TRUE(sd->is_breakpoint(5, "res://b.gd"));
	EXPECT_FALSE(sd->is_breakpoint(6, "res://b.gd"));

	// Absent source, absent line: nothing changes.
	sd->remove_breakpoint(5, "res://c.gd");
	sd->remove_breakpoint(99, "res://b.gd");
	EXPECT_TRUE(sd->is_breakpoint(5, "res://b.gd"));
	EXPECT_EQ(sd->get_breakpoints().size(), 1u);

	sd->insert_breakpoint(7, "res://a.gd");
	sd->clear_breakpoints();
	EXPECT_FALSE(sd->is_breakpoint(5, "res://b.gd"));
	EXPECT_FALSE(sd->is_breakpoint(7, "res://a.gd"));
	EXPECT_TRUE(sd->get_breakpoints().is_empty());
	sd->clear_breakpoints();
}

TEST_F(ScriptDebuggerTest, PerThreadStateStartsFreshAndStaysLocal) {
	sd->set_lines_left(3);
	sd->set_depth(1);
	sd->set_break_language(fake_language(0));
	int other_lines = 0, other_depth = 0;
	ScriptLanguage *other_lang = fake_language(1);
	size_t other_frames = 99;
	std::thread([&] {
		other_lines = sd->get_lines_left();
		other_depth = sd->get_depth();
		other_lang = sd->get_break_language();
		other_frames = sd->get_error_stack_info().size();
		sd->set_lines_left(8);
	}).join();
	EXPECT_EQ(other_lines, -1);
	EXPECT_EQ(other_depth, -1);
	EXPECT_EQ(other_lang, nullptr);
	EXPECT_EQ(other_frames, 0u);
	EXPECT_EQ(sd->get_lines_left(), 3);
	EXPECT_EQ(sd->get_depth(), 1);
}

TEST_F(ScriptDebuggerTest, DebugRestoresBreakLanguageAlsoWhenNested) {
	sd->set_break_language(fake_language(0));
	std::vector<ScriptLanguage *> seen;
	std::vector<std::pair<bool, bool>> args;
	engine->on_debug = [&](bool p_can_continue, bool p_is_error) {
		seen.push_back(sd->get_break_language());
		args.emplace_back(p_can_continue, p_is_error);
		if (seen.size() == 1) {
			sd->debug(fake_language(2), false, true);
			seen.push_back(sd->get_break_language());
		}
	};
	sd->debug(fake_language(1), true, false);
	ASSERT_EQ(seen.size(), 3u);
	EXPECT_EQ(seen[0], fake_language(1));
	EXPECT_EQ(seen[1], fake_language(2));
	EXPECT_EQ(seen[2], fake_language(1));
	EXPECT_EQ(args[0], std::make_pair(true, false));
	EXPECT_EQ(args[1], std::make_pair(false, true));
	EXPECT_EQ(sd->get_break_language(), fake_language(0));
}

TEST_F(ScriptDebuggerTest, SendErrorExposesFramesOnlyDuringTheReport) {
	ScriptLanguage::StackInfo a;
	a.file = "res://a.gd";
	a.func = "f";
	a.line = 3;
	ScriptLanguage::StackInfo b = a;
	b.line = 4;
	Vector<ScriptLanguage::StackInfo> frames;
	frames.push_back(a);
	frames.push_back(b);

	sd->send_error("f", "res://a.gd", 3, "no frames", "", false, 2, Vector<ScriptLanguage::StackInfo>());
	sd->send_error("f", "res://a.gd", 3, "two frames", "", false, 2, frames);
	ASSERT_EQ(engine->errors.size(), 2u);
	EXPECT_EQ(engine->errors[0], "no frames");
	EXPECT_EQ(engine->frames_seen[0].size(), 0);
	ASSERT_EQ(engine->frames_seen[1].size(), 2);
	EXPECT_EQ(engine->frames_seen[1][0].line, 3);
	EXPECT_EQ(engine->frames_seen[1][1].line, 4);
	EXPECT_TRUE(sd->get_error_stack_info().is_empty());
}

TEST(EngineDebuggerInstall, FlagsAndStartUpBreakpoints) {
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
	ErrorCapture capture;
	Vector<String> bps;
	bps.push_back("res://dir:x/main.gd:12");
	bps.push_back("nocolon");
	EngineDebugger::install(memnew(RecordingDebugger), true, true, bps);
	ASSERT_TRUE(EngineDebugger::is_active());
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	EXPECT_TRUE(sd->is_skipping_breakpoints());
	EXPECT_TRUE(sd->is_ignoring_error_breaks());
	EXPECT_TRUE(sd->is_breakpoint(12, "res://dir:x/main.gd"));
	EXPECT_EQ(sd->get_breakpoints().size(), 1u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Invalid breakpoint: 'nocolon', expected file:line format.");
	EngineDebugger::deinitialize();
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
}

} // namespace
