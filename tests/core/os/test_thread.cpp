#include "core/os/thread.h"

#include "core/object/script_language.h"

#include "core/string/ustring.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// Restores an empty hook record after a test that installed hooks. The record is
// unguarded by design (installed before threads start), so only those tests write it.
class ThreadTest : public ::testing::Test {
protected:
	bool installed_hooks = false;

	void install(const Thread::PlatformFunctions &p_hooks) {
		installed_hooks = true;
		Thread::set_platform_functions(p_hooks);
	}
	void TearDown() override {
		if (installed_hooks) {
			Thread::set_platform_functions(Thread::PlatformFunctions());
		}
	}
};

struct Seen {
	Thread::ID caller_id = 0;
	void *userdata = nullptr;
};

void record_caller(void *p_seen) {
	Seen *seen = static_cast<Seen *>(p_seen);
	seen->caller_id = Thread::get_caller_id();
	seen->userdata = p_seen;
}

TEST_F(ThreadTest, StartedThreadSeesTheIdThatStartReturned) {
	Seen seen;
	Thread thread;
	const Thread::ID before = Thread::get_caller_id();
	const Thread::ID id = thread.start(&record_caller, &seen);
	EXPECT_EQ(thread.get_id(), id);
	EXPECT_TRUE(thread.is_started());
	thread.wait_to_finish();
	EXPECT_EQ(seen.caller_id, id);
	EXPECT_EQ(seen.userdata, &seen);
	EXPECT_NE(id, Thread::UNASSIGNED_ID);
	EXPECT_NE(id, Thread::MAIN_ID);
	EXPECT_NE(id, before);
	EXPECT_FALSE(thread.is_started());
	EXPECT_EQ(Thread::get_caller_id(), before);
}

TEST_F(ThreadTest, RestartAndBadWaitsAreReported) {
	Thread thread;
	ErrorCapture capture;
	thread.wait_to_finish();
	EXPECT_EQ(capture.last().message, "Attempt of waiting to finish on a thread that was never started.");
	EXPECT_EQ(capture.last().error, "Condition \"id == UNASSIGNED_ID\" is true.");

	std::atomic<bool> release{ false };
	const Thread::ID first = thread.start([](void *p_release) {
		while (!static_cast<std::atomic<bool> *>(p_release)->load()) {
		}
	},
		&release);
	EXPECT_EQ(thread.start([](void *) {}, nullptr), Thread::UNASSIGNED_ID);
	EXPECT_EQ(capture.last().error, "Condition \"id != UNASSIGNED_ID\" is true. Returning: UNASSIGNED_ID");
	EXPECT_EQ(capture.last().message, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	EXPECT_EQ(thread.get_id(), first);
	release = true;
	thread.wait_to_finish();
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(ThreadTest, ThreadCannotWaitForItself) {
	struct Context {
		Thread thread;
		std::atomic<bool> started{ false };
	} context;
	ErrorCapture capture;
	context.thread.start([](void *p_context) {
		Context *ctx = static_cast<Context *>(p_context);
		while (!ctx->started.load()) {
		}
		ctx->thread.wait_to_finish();
	},
		&context);
	context.started = true;
	// The capture lives on this thread but records every thread's reports.
	while (capture.count() == 0) {
	}
	EXPECT_EQ(capture.last().message, "Threads can't wait to finish on themselves, another thread must wait.");
	context.thread.wait_to_finish();
}

std::vector<std::string> *hook_log = nullptr;
std::atomic<bool> run_calls_function{ true };

void log_line(const char *p_line) {
	hook_log->push_back(p_line);
}

TEST_F(ThreadTest, EntryRunsHooksInOrderAroundTheFunction) {
	std::vector<std::string> log;
	hook_log = &log;
	Thread::PlatformFunctions hooks;
	hooks.set_priority = [](Thread::Priority p_priority) { log_line(p_priority == Thread::PRIORITY_HIGH ? "priority high" : "priority other"); };
	hooks.init = []() { log_line("init"); };
	hooks.wrapper = [](Thread::Callback p_callback, void *p_userdata) {
		log_line("run before");
		if (run_calls_function) {
			p_callback(p_userdata);
		}
		log_line("run after");
	};
	hooks.term = []() { log_line("term"); };
	install(hooks);

	Thread::Settings settings;
	settings.priority = Thread::PRIORITY_HIGH;
	Thread thread;
	thread.start([](void *) { log_line("function"); }, nullptr, settings);
	thread.wait_to_finish();
	EXPECT_EQ(log, (std::vector<std::string>{ "priority high", "init", "run before", "function", "run after", "term" }));

	// The function runs only when the run hook calls it.
	log.clear();
	run_calls_function = false;
	thread.start([](void *) { log_line("function"); }, nullptr);
	thread.wait_to_finish();
	run_calls_function = true;
	EXPECT_EQ(log, (std::vector<std::string>{ "priority other", "init", "run before", "run after", "term" }));
	hook_log = nullptr;
}

// Logs the per-thread enter and leave that the thread entry brackets the function with.
class ThreadLanguage : public ScriptLanguage {
	OVCLASS(ThreadLanguage, ScriptLanguage);

public:
	String get_name() const override { return "ThreadLanguage"; }
	void init() override {}
	String get_type() const override { return "ThreadScript"; }
	String get_extension() const override { return "thread"; }
	void finish() override {}
	void thread_enter() override { log_line("languages enter"); }
	void thread_exit() override { log_line("languages leave"); }
};

TEST_F(ThreadTest, LanguagesEnterAfterInitAndLeaveBeforeTerm) {
	std::vector<std::string> log;
	hook_log = &log;
	ThreadLanguage *language = memnew(ThreadLanguage);
	ASSERT_EQ(ScriptServer::register_language(language), OK);
	ScriptServer::init_languages();

	Thread::PlatformFunctions hooks;
	hooks.init = []() { log_line("init"); };
	hooks.wrapper = [](Thread::Callback p_callback, void *p_userdata) {
		log_line("run");
		p_callback(p_userdata);
	};
	hooks.term = []() { log_line("term"); };
	install(hooks);
	Thread thread;
	thread.start([](void *) { log_line("function"); }, nullptr);
	thread.wait_to_finish();

	ScriptServer::finish_languages();
	ScriptServer::unregister_language(language);
	memdelete(language);
	hook_log = nullptr;
	EXPECT_EQ(log, (std::vector<std::string>{ "init", "languages enter", "run", "function", "languages leave", "term" }));
}

TEST_F(ThreadTest, SetNameUsesTheHookAndAnEmptyRecordRemovesIt) {
	EXPECT_EQ(Thread::set_name("worker"), ERR_UNAVAILABLE);
	Thread::PlatformFunctions hooks;
	hooks.set_name = [](const String &p_name) { return p_name == "worker" ? OK : ERR_INVALID_PARAMETER; };
	install(hooks);
	EXPECT_EQ(Thread::set_name("worker"), OK);
	install(Thread::PlatformFunctions());
	EXPECT_EQ(Thread::set_name("worker"), ERR_UNAVAILABLE);
}

TEST_F(ThreadTest, UnmanagedThreadsGetDistinctIds) {
	Thread::ID a = 0;
	Thread::ID b = 0;
	std::thread ta([&]() { a = Thread::get_caller_id(); });
	std::thread tb([&]() { b = Thread::get_caller_id(); });
	ta.join();
	tb.join();
	EXPECT_NE(a, b);
	EXPECT_GT(a, Thread::MAIN_ID);
	EXPECT_GT(b, Thread::MAIN_ID);
}

TEST_F(ThreadTest, DestroyingARunningThreadDetachesIt) {
	static std::atomic<bool> release{ false };
	static std::atomic<bool> finished{ false };
	{
		Thread thread;
		thread.start([](void *) {
			while (!release.load()) {
			}
			finished = true;
		},
			nullptr);
	}
	release = true;
	while (!finished.load()) {
	}
	SUCCEED();
}

} // namespace
