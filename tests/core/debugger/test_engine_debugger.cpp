#include "core/debugger/engine_debugger.h"

#include "core/debugger/engine_profiler.h"
#include "core/debugger/local_debugger.h"
#include "core/debugger/remote_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/io/marshalls.h"
#include "core/io/tcp_server.h"
#include "core/os/thread.h"
#include "drivers/unix/net_socket_unix.h"
#include "tests/core/debugger/debugger_test_support.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

Vector<String> strings(std::initializer_list<const char *> p_list) {
	Vector<String> out;
	for (const char *s : p_list) {
		out.push_back(s);
	}
	return out;
}

// An OS with a real clock, output switched on, and the calling thread as the
// main thread; every test ends with the debugger shut down.
class EngineDebuggerTest : public ::testing::Test {
protected:
	DebuggerTestOS *os = nullptr;
	bool previous_output_ready = false;

	void SetUp() override {
		Thread::make_main_thread();
		os = memnew(DebuggerTestOS);
		previous_output_ready = output_ready;
		output_ready = true;
	}
	void TearDown() override {
		EngineDebugger::shutdown();
		output_ready = previous_output_ready;
		memdelete(os);
	}
};

// A debugger that only counts its polls.
class PollCounter : public EngineDebugger {
public:
	std::vector<bool> polls;
	void poll_events(bool p_is_idle) override { polls.push_back(p_is_idle); }
	void send_message(const String &, const Array &) override {}
	void send_error(const String &, const String &, int, const String &, const String &, bool, int) override {}
	void debug(bool, bool) override {}
};

Ref<FakeDebuggerPeer> &fake_peer() {
	static Ref<FakeDebuggerPeer> peer;
	return peer;
}

Ref<RemoteDebuggerPeer> create_fake_peer(const String &p_uri) {
	(void)p_uri;
	fake_peer().instantiate();
	return fake_peer();
}

Ref<RemoteDebuggerPeer> create_no_peer(const String &p_uri) {
	(void)p_uri;
	return Ref<RemoteDebuggerPeer>();
}

int focus_steals = 0;
void count_focus_steal() {
	focus_steals++;
}

} // namespace

TEST_F(EngineDebuggerTest, EmptyUriStartsNothingAndRegistersTcpOnce) {
	ErrorCapture capture;
	EngineDebugger::initialize("", true, true, strings({ "res://a:1" }), nullptr);
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
	EXPECT_TRUE(capture.empty());

	EngineDebugger::initialize("", false, false, Vector<String>(), nullptr);
	EXPECT_FALSE(EngineDebugger::is_active());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"protocols.has(p_protocol)\" is true.");
	EXPECT_EQ(capture.last().message, "Protocol handler already registered: 'tcp://'.");
}

TEST_F(EngineDebuggerTest, LocalUriStartsTheConsoleDebuggerWithFlagsAndBreakpoints) {
	ErrorCapture capture;
	EngineDebugger::initialize("local://", true, true, strings({ "res://dir:x/main.gd:12", "nocolon", "res://b.gd:7" }), nullptr);
	ASSERT_TRUE(EngineDebugger::is_active());
	EXPECT_NE(dynamic_cast<LocalDebugger *>(EngineDebugger::get_singleton()), nullptr);
	EXPECT_EQ(os->debugging_initialized, 1);
	EXPECT_TRUE(EngineDebugger::has_profiler("scripts"));

	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	EXPECT_TRUE(sd->is_skipping_breakpoints());
	EXPECT_TRUE(sd->is_ignoring_error_breaks());
	EXPECT_TRUE(sd->is_breakpoint(12, "res://dir:x/main.gd"));
	EXPECT_TRUE(sd->is_breakpoint(7, "res://b.gd"));
	EXPECT_EQ(sd->get_breakpoints().size(), 2u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"sp == -1\" is true. Continuing.");
	EXPECT_EQ(capture.last().message, "Invalid breakpoint: 'nocolon', expected file:line format.");

	EngineDebugger::shutdown();
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_profiler("scripts"));
}

TEST_F(EngineDebuggerTest, FlagsDefaultToFalse) {
	EngineDebugger::initialize("local://", false, false, Vector<String>(), nullptr);
	ASSERT_TRUE(EngineDebugger::is_active());
	EXPECT_FALSE(EngineDebugger::get_script_debugger()->is_skipping_breakpoints());
	EXPECT_FALSE(EngineDebugger::get_script_debugger()->is_ignoring_error_breaks());
	EXPECT_TRUE(EngineDebugger::get_script_debugger()->get_breakpoints().is_empty());
}

TEST_F(EngineDebuggerTest, UnknownProtocolIsReportedAndStartsNothing) {
	ErrorCapture capture;
	EngineDebugger::initialize("ws://127.0.0.1:9", false, false, strings({ "res://a:1" }), nullptr);
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"create_fn\" is null.");
	EXPECT_EQ(capture.last().message, "Invalid protocol: ws://.");
}

TEST_F(EngineDebuggerTest, UriWithoutProtocolOrPeerStartsNothing) {
	EngineDebugger::register_uri_handler("null://", create_no_peer);
	ErrorCapture capture;
	for (const char *uri : { "nothing-here", "null://x" }) {
		EngineDebugger::initialize(uri, false, false, Vector<String>(), nullptr);
		EXPECT_FALSE(EngineDebugger::is_active()) << uri;
	}
	// Only the second start's duplicate "tcp://" registration is reported.
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(EngineDebuggerTest, RegisteredProtocolStartsARemoteDebuggerThatSendsThePid) {
	EngineDebugger::register_uri_handler("fake://", create_fake_peer);
	EngineDebugger::initialize("fake://anything", false, true, strings({ "res://a.gd:3" }), count_focus_steal);
	ASSERT_TRUE(EngineDebugger::is_active());
	EXPECT_NE(dynamic_cast<RemoteDebugger *>(EngineDebugger::get_singleton()), nullptr);
	EXPECT_EQ(os->debugging_initialized, 0);
	EXPECT_TRUE(EngineDebugger::get_script_debugger()->is_ignoring_error_breaks());
	EXPECT_TRUE(EngineDebugger::get_script_debugger()->is_breakpoint(3, "res://a.gd"));
	EXPECT_EQ(EngineDebugger::get_focus_steal_fn(), &count_focus_steal);

	const std::vector<Array> sent = fake_peer()->sent;
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(String(sent[0][0]), "set_pid");
	EXPECT_EQ(int64_t(sent[0][1]), int64_t(Thread::get_caller_id()));
	const Array data = sent[0][2];
	ASSERT_EQ(data.size(), 1);
	EXPECT_EQ(int64_t(data[0]), 4242);

	EngineDebugger::shutdown();
	EXPECT_FALSE(EngineDebugger::is_active());
	// The debugger let go of its peer.
	EXPECT_EQ(fake_peer()->get_reference_count(), 1);
	fake_peer().unref();
}

TEST_F(EngineDebuggerTest, InstallAndDeinitializeFreeBothDebuggers) {
	PollCounter *debugger = memnew(PollCounter);
	EngineDebugger::install(debugger, false, true, strings({ "res://a.gd:4" }));
	ASSERT_TRUE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_singleton(), debugger);
	EXPECT_TRUE(EngineDebugger::get_script_debugger()->is_breakpoint(4, "res://a.gd"));
	EngineDebugger::deinitialize();
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
}

// ---- Registries ----

namespace {

struct ProfilerLog {
	std::vector<std::string> events;
};

void log_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<ProfilerLog *>(p_user)->events.push_back(std::string(p_enable ? "on" : "off") + ":" + std::to_string(p_opts.size()));
}

void log_add(void *p_user, const Array &p_data) {
	static_cast<ProfilerLog *>(p_user)->events.push_back("add:" + std::to_string(p_data.size()));
}

void log_tick(void *p_user, double p_frame, double p_process, double p_physics, double p_step) {
	static_cast<ProfilerLog *>(p_user)->events.push_back("tick:" + std::to_string(p_frame) + "," + std::to_string(p_process) + "," + std::to_string(p_physics) + "," + std::to_string(p_step));
}

Error echo_capture(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured) {
	(void)p_args;
	static_cast<ProfilerLog *>(p_user)->events.push_back(p_msg.to_utf8().get_data());
	r_captured = true;
	return ERR_BUSY;
}

} // namespace

TEST_F(EngineDebuggerTest, RegistryMisusesAreReportedAndChangeNothing) {
	ProfilerLog log;
	EngineDebugger::register_profiler("p", EngineDebugger::Profiler(&log, log_toggle, log_add, log_tick));
	EngineDebugger::register_message_capture("c", EngineDebugger::Capture(&log, echo_capture));

	ErrorCapture capture;
	EngineDebugger::register_profiler("p", EngineDebugger::Profiler());
	EngineDebugger::unregister_profiler("nope");
	EngineDebugger::profiler_enable("nope", true);
	EngineDebugger::profiler_add_frame_data("nope", Array());
	EngineDebugger::register_message_capture("c", EngineDebugger::Capture());
	EngineDebugger::unregister_message_capture("nope");
	bool captured = true;
	EXPECT_EQ(EngineDebugger::capture_parse("nope", "m", Array(), captured), ERR_UNCONFIGURED);
	EXPECT_TRUE(captured);

	const std::vector<CapturedReport> reports = capture.reports();
	const std::vector<std::pair<std::string, std::string>> expected = {
		{ "Condition \"profilers.has(p_name)\" is true.", "Profiler already registered: 'p'." },
		{ "Condition \"!profilers.has(p_name)\" is true.", "Profiler not registered: 'nope'." },
		{ "Condition \"!profilers.has(p_name)\" is true.", "Can't change profiler state, no profiler: 'nope'." },
		{ "Condition \"!profilers.has(p_name)\" is true.", "Can't add frame data, no profiler: 'nope'." },
		{ "Condition \"captures.has(p_name)\" is true.", "Capture already registered: 'c'." },
		{ "Condition \"!captures.has(p_name)\" is true.", "Capture not registered: 'nope'." },
		{ "Condition \"!captures.has(p_name)\" is true. Returning: ERR_UNCONFIGURED", "Capture not registered: 'nope'." },
	};
	ASSERT_EQ(reports.size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(reports[i].error, expected[i].first) << i;
		EXPECT_EQ(reports[i].message, expected[i].second) << i;
	}

	// The originals still work.
	EXPECT_TRUE(log.events.empty());
	EXPECT_EQ(EngineDebugger::capture_parse("c", "hello", Array(), captured), ERR_BUSY);
	EngineDebugger::profiler_add_frame_data("p", Array());
	EXPECT_EQ(log.events, (std::vector<std::string>{ "hello", "add:0" }));
}

TEST_F(EngineDebuggerTest, ProfilersSwitchTickInOrderAndSwitchOffWhenRemoved) {
	ProfilerLog first, second, no_toggle;
	EngineDebugger::register_profiler("first", EngineDebugger::Profiler(&first, log_toggle, nullptr, log_tick));
	EngineDebugger::register_profiler("second", EngineDebugger::Profiler(&second, log_toggle, nullptr, log_tick));
	EngineDebugger::register_profiler("bare", EngineDebugger::Profiler(&no_toggle, nullptr, nullptr, log_tick));
	EXPECT_FALSE(EngineDebugger::is_profiling("first"));
	EXPECT_FALSE(EngineDebugger::is_profiling("unknown"));

	Array opts;
	opts.push_back(1);
	EngineDebugger::profiler_enable("second", true, opts);
	EngineDebugger::profiler_enable("bare", true);
	EXPECT_TRUE(EngineDebugger::is_profiling("second"));
	EXPECT_TRUE(EngineDebugger::is_profiling("bare"));
	EXPECT_EQ(second.events, (std::vector<std::string>{ "on:1" }));

	PollCounter *debugger = memnew(PollCounter);
	EngineDebugger::install(debugger, false, false, Vector<String>());
	debugger->frame_update(1500000, 250000, 2000, 0.5);
	EXPECT_TRUE(first.events.empty());
	EXPECT_EQ(second.events.back(), "tick:1.500000,0.250000,0.002000,0.500000");
	EXPECT_EQ(no_toggle.events.size(), 1u);
	EXPECT_EQ(debugger->polls, (std::vector<bool>{ true }));

	EngineDebugger::unregister_profiler("second");
	EXPECT_EQ(second.events.back(), "off:0");
	EXPECT_FALSE(EngineDebugger::has_profiler("second"));

	// Shutdown switches off what is still active, then empties the registries.
	EngineDebugger::register_profiler("late", EngineDebugger::Profiler(&first, log_toggle, nullptr, nullptr));
	EngineDebugger::profiler_enable("late", true);
	EngineDebugger::shutdown();
	EXPECT_EQ(first.events, (std::vector<std::string>{ "on:0", "off:0" }));
	EXPECT_FALSE(EngineDebugger::has_profiler("first"));
	EXPECT_FALSE(EngineDebugger::has_profiler("late"));
}

TEST_F(EngineDebuggerTest, LinePollPollsEvery2048Lines) {
	PollCounter *debugger = memnew(PollCounter);
	EngineDebugger::install(debugger, false, false, Vector<String>());
	for (int i = 0; i < 4097; i++) {
		debugger->line_poll();
	}
	EXPECT_EQ(debugger->polls, (std::vector<bool>{ false, false, false }));
}

TEST_F(EngineDebuggerTest, EngineProfilerBindsOnceAndUnbindsWhenFreed) {
	ErrorCapture capture;
	{
		Ref<EngineProfiler> profiler;
		profiler.instantiate();
		EXPECT_EQ(profiler->unbind(), ERR_UNCONFIGURED);
		EXPECT_EQ(capture.last().error, "Condition \"!is_bound()\" is true. Returning: ERR_UNCONFIGURED");
		EXPECT_EQ(profiler->bind("mine"), OK);
		EXPECT_TRUE(EngineDebugger::has_profiler("mine"));
		EXPECT_EQ(profiler->bind("other"), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.last().error, "Condition \"is_bound()\" is true. Returning: ERR_ALREADY_IN_USE");
		EXPECT_FALSE(EngineDebugger::has_profiler("other"));
		// Without a script, the hooks do nothing.
		EngineDebugger::profiler_enable("mine", true);
		EngineDebugger::profiler_add_frame_data("mine", Array());
	}
	EXPECT_FALSE(EngineDebugger::has_profiler("mine"));
	EXPECT_EQ(capture.count(), 2u);
}

// ---- The "tcp://" transport, end to end ----

TEST_F(EngineDebuggerTest, TcpUriConnectsSendsErrorsAndTakesCommands) {
	NetSocketUnix::make_default();
	Ref<TCPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	const int port = server->get_local_port();

	EngineDebugger::initialize("tcp://127.0.0.1:" + itos(port), false, false, Vector<String>(), nullptr);
	ASSERT_TRUE(EngineDebugger::is_active());
	Ref<StreamPeerTCP> front;
	ASSERT_TRUE(eventually([&] {
		front = server->take_connection();
		return front.is_valid();
	}));

	Array msg;
	ASSERT_TRUE(read_frame(front, msg));
	EXPECT_EQ(String(msg[0]), "set_pid");
	EXPECT_EQ(int64_t(Array(msg[2])[0]), 4242);

	// An engine error travels to the front end as an "error" message.
	{
		ErrorCapture capture;
		ERR_PRINT("remote boom");
	}
	EngineDebugger::get_singleton()->poll_events(false);
	ASSERT_TRUE(read_frame(front, msg));
	ASSERT_EQ(String(msg[0]), "error");
	const Array err = msg[2];
	ASSERT_EQ(err.size(), 11);
	EXPECT_EQ(err[0].get_type(), Variant::INT);
	EXPECT_EQ(String(err[4]), String(__FILE__));
	EXPECT_EQ(String(err[7]), "remote boom");
	EXPECT_EQ(bool(err[9]), false);
	EXPECT_EQ(int(err[10]), 0);

	// A command from the front end reaches the script debugger.
	Array data;
	data.push_back(true);
	Array cmd;
	cmd.push_back("set_skip_breakpoints");
	cmd.push_back(int64_t(Thread::get_caller_id()));
	cmd.push_back(data);
	write_frame(front, cmd);
	EXPECT_TRUE(eventually([&] {
		EngineDebugger::get_singleton()->poll_events(false);
		return EngineDebugger::get_script_debugger()->is_skipping_breakpoints();
	}));

	// Shutting down closes the connection.
	EngineDebugger::shutdown();
	EXPECT_TRUE(eventually([&] {
		front->poll();
		uint8_t b;
		int n = 0;
		front->get_partial_data(&b, 1, n);
		return front->get_status() != StreamPeerTCP::STATUS_CONNECTED;
	}));
}

TEST_F(EngineDebuggerTest, TcpUriWithoutListenerStartsNothing) {
	NetSocketUnix::make_default();
	ErrorCapture capture;
	EngineDebugger::initialize("tcp://debugger.invalid:6007", false, false, Vector<String>(), nullptr);
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_EQ(capture.last().error, "Condition \"stream->connect_to_host(ip, debug_port) != OK\" is true. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Remote Debugger: Unable to connect to host 'debugger.invalid:6007'.");
}

TEST_F(EngineDebuggerTest, TcpUriToAClosedPortStartsNothing) {
	NetSocketUnix::make_default();
	int port = 0;
	{
		Ref<TCPServer> server;
		server.instantiate();
		ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
		port = server->get_local_port();
	}
	ErrorCapture capture;
	EngineDebugger::initialize("tcp://127.0.0.1:" + itos(port), false, false, Vector<String>(), nullptr);
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_FALSE(capture.empty());
}
