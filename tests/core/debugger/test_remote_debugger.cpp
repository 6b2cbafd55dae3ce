#include "core/debugger/remote_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/os/thread.h"
#include "tests/core/debugger/debugger_test_support.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

Ref<FakeDebuggerPeer> &current_peer() {
	static Ref<FakeDebuggerPeer> peer;
	return peer;
}

Ref<RemoteDebuggerPeer> create_peer(const String &) {
	current_peer().instantiate();
	return current_peer();
}

Array arr(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

// A remote debugger over an in-memory peer, with a language stopped at
// inner (res://a.fake:12, local x = 1, member hp = 10) called from outer.
class RemoteDebuggerTest : public ::testing::Test {
protected:
	DebuggerTestOS *os = nullptr;
	FakeDebugLanguage *lang = nullptr;
	ScriptDebugger *sd = nullptr;
	RemoteDebugger *rd = nullptr;
	Ref<FakeDebuggerPeer> peer;
	std::deque<std::pair<String, Array>> pending;
	int idle_polls = 0;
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

		EngineDebugger::register_uri_handler("fake://", create_peer);
		EngineDebugger::initialize("fake://front", false, false, Vector<String>(), nullptr);
		ASSERT_TRUE(EngineDebugger::is_active());
		sd = EngineDebugger::get_script_debugger();
		rd = dynamic_cast<RemoteDebugger *>(EngineDebugger::get_singleton());
		ASSERT_NE(rd, nullptr);
		peer = current_peer();
		peer->sent.clear();
		// The front end answers one command per poll, so that a break ended early
		// leaves the rest unread. A break that nothing ends would hang the test:
		// the connection drops after a while.
		peer->on_poll = [this](FakeDebuggerPeer *p) {
			if (!pending.empty()) {
				p->push(pending.front().first, pending.front().second);
				pending.pop_front();
				idle_polls = 0;
			} else if (++idle_polls > 500) {
				p->connected = false;
			}
		};
	}
	void TearDown() override {
		sd->set_depth(-1);
		sd->set_lines_left(-1);
		sd->set_break_language(nullptr);
		EngineDebugger::shutdown();
		peer.unref();
		current_peer().unref();
		memdelete(lang);
		output_ready = previous_output_ready;
		memdelete(os);
	}

	// Breaks on the language after queueing the front end's commands.
	void break_with(const std::vector<std::pair<String, Array>> &p_commands, bool p_is_error = false) {
		pending.assign(p_commands.begin(), p_commands.end());
		sd->debug(lang, true, p_is_error);
	}

	// The sent messages of one name, in order.
	std::vector<Array> sent(const String &p_name) {
		std::vector<Array> out;
		for (const Array &a : peer->sent) {
			if (String(a[0]) == p_name) {
				out.push_back(a[2]);
			}
		}
		return out;
	}
};

} // namespace

TEST_F(RemoteDebuggerTest, BreakFlagsDecideWhetherTheBreakStops) {
	struct Case {
		bool skip;
		bool ignore_errors;
		bool is_error;
		bool stops;
	};
	const Case cases[] = {
		{ false, false, false, true },
		{ false, false, true, true },
		{ true, false, false, false },
		{ true, false, true, true },
		{ false, true, true, false },
		{ false, true, false, true },
	};
	for (const Case &c : cases) {
		peer->sent.clear();
		sd->set_skip_breakpoints(c.skip);
		sd->set_ignore_error_breaks(c.ignore_errors);
		break_with({ { "continue", Array() } }, c.is_error);
		const Names expected = c.stops ? Names{ "debug_enter", "debug_exit" } : Names{};
		EXPECT_EQ(peer->sent_names(), expected) << c.skip << c.ignore_errors << c.is_error;
	}
}

TEST_F(RemoteDebuggerTest, BreakAnnouncesItselfAndSteppingCommandsEndIt) {
	struct Case {
		const char *command;
		int depth;
		int lines_left;
	};
	const Case cases[] = {
		{ "step", -1, 1 },
		{ "next", 0, 1 },
		{ "out", 1, 1 },
		{ "continue", -1, -1 },
	};
	for (const Case &c : cases) {
		peer->sent.clear();
		sd->set_depth(99);
		sd->set_lines_left(99);
		break_with({ { c.command, Array() } });
		EXPECT_EQ(sd->get_depth(), c.depth) << c.command;
		EXPECT_EQ(sd->get_lines_left(), c.lines_left) << c.command;
		ASSERT_EQ(peer->sent_names(), (Names{ "debug_enter", "debug_exit" })) << c.command;
		const Array enter = sent("debug_enter")[0];
		EXPECT_EQ(enter, arr({ true, "boom", true, int64_t(Thread::get_caller_id()) }));
	}
}

TEST_F(RemoteDebuggerTest, BreakWithoutConnectionReportsAndReturns) {
	peer->connected = false;
	ErrorCapture capture;
	break_with({});
	EXPECT_TRUE(peer->sent.empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!is_peer_connected()\" is true.");
	EXPECT_EQ(capture.last().message, "Script Debugger failed to connect, but being used anyway.");
}

TEST_F(RemoteDebuggerTest, StackDumpAndFrameVariables) {
	break_with({ { "get_stack_dump", Array() }, { "get_stack_frame_vars", arr({ 0 }) }, { "continue", Array() } });
	EXPECT_EQ(sent("stack_dump")[0], arr({ 6, "res://a.fake", 12, "inner", "res://b.fake", 30, "outer" }));
	EXPECT_EQ(sent("stack_frame_vars")[0], arr({ 3 }));
	const std::vector<Array> vars = sent("stack_frame_var");
	ASSERT_EQ(vars.size(), 3u);
	EXPECT_EQ(vars[0], arr({ "x", 0, int(Variant::INT), 1, "" }));
	EXPECT_EQ(vars[1], arr({ "hp", 1, int(Variant::INT), 10, "" }));
	EXPECT_EQ(vars[2], arr({ "g", 2, int(Variant::INT), 42, "" }));
}

TEST_F(RemoteDebuggerTest, MalformedRequestsInABreakAreRefused) {
	struct Case {
		std::pair<String, Array> command;
		std::string error;
		bool ends_break;
	};
	const Case cases[] = {
		{ { "get_stack_frame_vars", Array() }, "Condition \"data.size() != 1\" is true.", true },
		{ { "get_stack_frame_vars", arr({ 0, 1 }) }, "Condition \"data.size() != 1\" is true.", true },
		{ { "get_stack_frame_vars", arr({ 99 }) }, "Condition \"lv < 0 || lv >= script_lang->debug_get_stack_level_count()\" is true. Continuing.", false },
		{ { "get_stack_frame_vars", arr({ -3 }) }, "Condition \"lv < 0 || lv >= script_lang->debug_get_stack_level_count()\" is true. Continuing.", false },
		{ { "breakpoint", arr({ "res://a.fake", 3 }) }, "Condition \"data.size() < 3\" is true.", true },
		{ { "set_skip_breakpoints", Array() }, "Condition \"data.is_empty()\" is true.", true },
		{ { "set_ignore_error_breaks", Array() }, "Condition \"data.is_empty()\" is true.", true },
		{ { "evaluate", arr({ "1 + 1" }) }, "Condition \"data.size() < 2\" is true. Continuing.", false },
		{ { "evaluate", arr({ "1 + 1", 50 }) }, "Condition \"frame < 0 || frame >= script_lang->debug_get_stack_level_count()\" is true. Continuing.", false },
		{ { "nocapture:thing", Array() }, "Condition \"_try_capture(command, data, captured) != OK\" is true. Continuing.", false },
		{ { "break", Array() }, "Got break when already broke!", true },
	};
	for (const Case &c : cases) {
		peer->sent.clear();
		ErrorCapture capture;
		break_with({ c.command, { "continue", Array() } });
		ASSERT_GE(capture.count(), 1u) << c.error;
		EXPECT_EQ(capture.reports()[0].error, c.error);
		EXPECT_EQ(peer->sent_names().back(), "debug_exit") << c.error;
		// A break ended by the refusal leaves the "continue" unread.
		EXPECT_EQ(pending.size(), c.ends_break ? 1u : 0u) << c.error;
	}
}

TEST_F(RemoteDebuggerTest, UnknownCommandInABreakIsAWarning) {
	ErrorCapture capture;
	break_with({ { "dance", Array() }, { "continue", Array() } });
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "");
	EXPECT_EQ(capture.last().error, "Unknown message received from debugger: dance.");
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
}

TEST_F(RemoteDebuggerTest, EvaluateWithoutAnInstanceEndsTheBreak) {
	break_with({ { "evaluate", arr({ "x + 1", 0 }) }, { "continue", Array() } });
	EXPECT_EQ(peer->sent_names(), (Names{ "debug_enter", "debug_exit" }));
	EXPECT_EQ(pending.size(), 1u);
}

TEST_F(RemoteDebuggerTest, CommandsOutsideABreakReachTheScriptDebugger) {
	peer->push("breakpoint", arr({ "res://a.fake", 5, true }));
	peer->push("set_skip_breakpoints", arr({ true }));
	peer->push("set_ignore_error_breaks", arr({ true }));
	peer->push("step"); // Ignored outside a break.
	rd->poll_events(false);
	EXPECT_TRUE(sd->is_breakpoint(5, "res://a.fake"));
	EXPECT_TRUE(sd->is_skipping_breakpoints());
	EXPECT_TRUE(sd->is_ignoring_error_breaks());
	EXPECT_EQ(sd->get_lines_left(), -1);

	peer->push("breakpoint", arr({ "res://a.fake", 5, false }));
	rd->poll_events(false);
	EXPECT_FALSE(sd->is_breakpoint(5, "res://a.fake"));
}

TEST_F(RemoteDebuggerTest, MalformedMessagesAreReportedAndSkipped) {
	Array short_msg = arr({ "x", 1 });
	Array bad_name = arr({ 5, int64_t(Thread::get_caller_id()), Array() });
	Array bad_thread = arr({ "x", "1", Array() });
	Array bad_data = arr({ "x", int64_t(Thread::get_caller_id()), 5 });
	for (const Array &m : { short_msg, bad_name, bad_thread, bad_data }) {
		peer->incoming.push_back(m);
	}
	peer->push("breakpoint", arr({ "res://a.fake", 7 }));
	peer->push("set_skip_breakpoints", Array());
	peer->push("breakpoint", arr({ "res://a.fake", 8, true }));
	// A thread that is not waiting for commands gets nothing.
	peer->incoming.push_back(arr({ "breakpoint", int64_t(987654), arr({ "res://a.fake", 9, true }) }));

	ErrorCapture capture;
	rd->poll_events(false);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
										"Condition \"cmd.size() != 3\" is true. Continuing.",
										"Condition \"cmd[0].get_type() != Variant::STRING\" is true. Continuing.",
										"Condition \"cmd[1].get_type() != Variant::INT\" is true. Continuing.",
										"Condition \"cmd[2].get_type() != Variant::ARRAY\" is true. Continuing.",
										"Condition \"p_data.size() < 3\" is true. Returning: ERR_INVALID_DATA",
										"Condition \"p_data.is_empty()\" is true. Returning: ERR_INVALID_DATA",
								}));
	EXPECT_TRUE(sd->is_breakpoint(8, "res://a.fake"));
	EXPECT_FALSE(sd->is_breakpoint(9, "res://a.fake"));
	EXPECT_EQ(sd->get_breakpoints().size(), 1u);
}

TEST_F(RemoteDebuggerTest, ProfilerCaptureSwitchesProfilers) {
	struct Toggle {
		bool enabled = false;
		int options = -1;
	} toggle;
	EngineDebugger::register_profiler("p", EngineDebugger::Profiler(&toggle, [](void *u, bool e, const Array &o) {
		static_cast<Toggle *>(u)->enabled = e;
		static_cast<Toggle *>(u)->options = o.size();
	}, nullptr, nullptr));

	bool captured = true;
	ErrorCapture capture;
	EXPECT_EQ(EngineDebugger::capture_parse("profiler", "nope", arr({ true }), captured), ERR_UNAVAILABLE);
	EXPECT_FALSE(captured);
	EXPECT_EQ(EngineDebugger::capture_parse("profiler", "p", Array(), captured), ERR_INVALID_DATA);
	EXPECT_EQ(EngineDebugger::capture_parse("profiler", "p", arr({ 1 }), captured), ERR_INVALID_DATA);
	EXPECT_EQ(EngineDebugger::capture_parse("profiler", "p", arr({ true, 3 }), captured), ERR_INVALID_DATA);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
										"Condition \"!has_profiler(p_cmd)\" is true. Returning: ERR_UNAVAILABLE",
										"Condition \"p_data.is_empty()\" is true. Returning: ERR_INVALID_DATA",
										"Condition \"p_data[0].get_type() != Variant::BOOL\" is true. Returning: ERR_INVALID_DATA",
										"Condition \"p_data[1].get_type() != Variant::ARRAY\" is true. Returning: ERR_INVALID_DATA",
								}));
	EXPECT_FALSE(toggle.enabled);

	peer->push("profiler:p", arr({ true, arr({ 1, 2 }) }));
	rd->poll_events(false);
	EXPECT_TRUE(toggle.enabled);
	EXPECT_EQ(toggle.options, 2);
	EXPECT_TRUE(EngineDebugger::is_profiling("p"));
}

TEST_F(RemoteDebuggerTest, ErrorsReachThePeerWithTheScriptStack) {
	ScriptLanguage::StackInfo frame;
	frame.file = "res://a.fake";
	frame.func = "inner";
	frame.line = 12;
	Vector<ScriptLanguage::StackInfo> stack;
	stack.push_back(frame);
	sd->send_error("func", "file.cpp", 7, "bad thing", "details", false, ERROR_TYPE_ERROR, stack);
	sd->send_error("func", "file.cpp", 8, "careful", "", false, ERROR_TYPE_WARNING, Vector<ScriptLanguage::StackInfo>());
	rd->poll_events(false);

	const std::vector<Array> errors = sent("error");
	ASSERT_EQ(errors.size(), 2u);
	const Array &e = errors[0];
	ASSERT_EQ(e.size(), 14);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(e[i].get_type(), Variant::INT);
	}
	EXPECT_EQ(e.slice(4), arr({ "file.cpp", "func", 7, "bad thing", "details", false, 3, "res://a.fake", "inner", 12 }));
	EXPECT_EQ(errors[1].slice(4), arr({ "file.cpp", "func", 8, "careful", "", true, 0 }));
}

TEST_F(RemoteDebuggerTest, EngineErrorsAreCapturedWithTheRunningStack) {
	ScriptLanguage::StackInfo frame;
	frame.file = "res://run.fake";
	frame.func = "now";
	frame.line = 4;
	lang->running_stack.push_back(frame);
	ASSERT_EQ(ScriptServer::register_language(lang), OK);
	{
		ErrorCapture capture;
		ERR_PRINT("captured");
	}
	ScriptServer::unregister_language(lang);
	rd->poll_events(false);
	const std::vector<Array> errors = sent("error");
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_EQ(errors[0].slice(7), arr({ "captured", "", false, 3, "res://run.fake", "now", 4 }));
	// The stack belonged to that one report.
	EXPECT_TRUE(sd->get_error_stack_info().is_empty());
}

TEST_F(RemoteDebuggerTest, ErrorsBeyondTheLimitBecomeOneNotice) {
	for (int i = 0; i < 402; i++) {
		sd->send_error("f", "x.cpp", i, "e", "", false, ERROR_TYPE_ERROR, Vector<ScriptLanguage::StackInfo>());
	}
	rd->poll_events(false);
	const std::vector<Array> errors = sent("error");
	ASSERT_EQ(errors.size(), 401u);
	EXPECT_EQ(String(errors[400][7]), "TOO_MANY_ERRORS");
	EXPECT_EQ(String(errors[400][8]), "Too many errors! Ignoring errors for up to 1 second.");
	EXPECT_EQ(int(errors[400][6]), -1);
}

TEST_F(RemoteDebuggerTest, OutputIsJoinedIntoRuns) {
	print_line("a");
	print_line("b");
	print_error_line("e");
	print_line("c");
	print_line_rich("[b]r[/b]");
	print_line("d");
	rd->poll_events(false);
	const std::vector<Array> output = sent("output");
	ASSERT_EQ(output.size(), 1u);
	EXPECT_EQ(PackedStringArray(output[0][0]), Vector<String>({ "a\nb", "e", "c", "[b]r[/b]", "d" }));
	EXPECT_EQ(PackedInt32Array(output[0][1]), Vector<int32_t>({ 0, 1, 0, 2, 0 }));
}

TEST_F(RemoteDebuggerTest, OutputBeyondTheLimitIsCut) {
	String big;
	for (int i = 0; i < 40000; i++) {
		big += "x";
	}
	print_line(big);
	print_line("more");
	rd->poll_events(false);
	const std::vector<Array> output = sent("output");
	ASSERT_EQ(output.size(), 1u);
	const PackedStringArray texts = output[0][0];
	ASSERT_EQ(texts.size(), 2);
	EXPECT_EQ(texts[0].length(), 32768 + 5);
	EXPECT_TRUE(texts[0].ends_with("x[...]"));
	EXPECT_EQ(texts[1], "[output overflow, print less text!]");
	EXPECT_EQ(PackedInt32Array(output[0][1]), Vector<int32_t>({ 0, 1 }));
}

TEST_F(RemoteDebuggerTest, RefusedMessagesAreCountedAndReported) {
	peer->capacity = 0;
	rd->send_message("a", Array());
	rd->send_message("b", Array());
	peer->capacity = 1000;
	rd->poll_events(false);
	const std::vector<Array> errors = sent("error");
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_EQ(String(errors[0][7]), "TOO_MANY_MESSAGES");
	EXPECT_EQ(String(errors[0][8]), "Too many messages! 2 messages were dropped. Profiling might misbheave, try raising 'network/limits/debugger/max_queued_messages' in project setting.");
	// Reported once.
	rd->poll_events(false);
	EXPECT_EQ(sent("error").size(), 1u);
}

TEST_F(RemoteDebuggerTest, NothingIsSentWhileDisconnected) {
	peer->connected = false;
	rd->send_message("a", Array());
	print_line("text");
	sd->send_error("f", "x.cpp", 1, "e", "", false, ERROR_TYPE_ERROR, Vector<ScriptLanguage::StackInfo>());
	peer->connected = true;
	rd->poll_events(false);
	EXPECT_TRUE(peer->sent.empty());
}
