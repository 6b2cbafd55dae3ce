#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/logger.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/memory.h"
#include "core/register_core_types.h"
#include "core/string/string_name.h"
#include "platform/linux/os_linux.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

int failures = 0;

void check(bool p_ok, const char *p_what) {
	if (!p_ok) {
		fprintf(stderr, "CHECK FAILED: %s\n", p_what);
		failures++;
	}
}

// What a clean shutdown never prints: a failed check, leaked objects, pages
// still in use at exit, or any error.
::testing::Matcher<const std::string &> quiet_shutdown() {
	using ::testing::HasSubstr;
	using ::testing::Not;
	return ::testing::AllOf(Not(HasSubstr("CHECK FAILED")), Not(HasSubstr("leaked")), Not(HasSubstr("Pages in use")), Not(HasSubstr("ERROR")), Not(HasSubstr("WARNING")));
}

// Runs in a child process: the runtime's whole start-up and shutdown, once, with
// the host OS, as the entry point does it.
void run_setup_and_cleanup() {
	dup2(2, 1); // Whatever start-up prints is checked too.
	OS_Linux *os = memnew(OS_Linux);
	os->initialize();

	check(Main::setup() == OK, "setup succeeds");
	Engine *engine = Engine::get_singleton();
	check(engine != nullptr, "Engine exists");
	if (engine != nullptr) {
		for (const char *name : { "ProjectSettings", "Time", "TranslationServer", "ResourceUID", "WorkerThreadPool" }) {
			if (!engine->has_singleton(name) || engine->get_singleton_object(name) == nullptr) {
				fprintf(stderr, "CHECK FAILED: singleton %s\n", name);
				failures++;
			}
		}
	}
	for (const char *name : { "Object", "Resource", "ProjectSettings", "WorkerThreadPool", "Crypto", "RegEx" }) {
		if (!ClassDB::class_exists(name) || !ClassDB::is_class_exposed(name) || ClassDB::get_api_type(name) != ClassDB::API_CORE) {
			fprintf(stderr, "CHECK FAILED: class %s\n", name);
			failures++;
		}
	}
	check(ClassDB::get_current_api() == ClassDB::API_NONE, "later classes belong to no API");
	check(WorkerThreadPool::get_singleton()->get_thread_count() > 0, "worker threads started");
	check(GLOBAL_GET("threading/worker_pool/max_threads") == Variant(-1), "worker pool setting");
	check(get_thread_safe_for_nodes(), "main thread may work on nodes");
	check(RotatedFileLogger::get_pattern_engine() != nullptr, "file logger has its RegEx");

	Main::cleanup();
	check(Engine::get_singleton() == nullptr, "Engine deleted");
	check(WorkerThreadPool::get_singleton() == nullptr, "worker pool deleted");
	check(ProjectSettings::get_singleton() == nullptr, "settings deleted");
	check(RotatedFileLogger::get_pattern_engine() == nullptr, "RegEx taken back");
	check(!StringName::is_configured(), "name table closed");

	os->finalize();
	os->finalize_core();
	memdelete(os);
	exit(failures == 0 ? 0 : 1);
}

TEST(MainSetupDeathTest, StartsAndShutsDownTheCoreCleanly) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(run_setup_and_cleanup(), ::testing::ExitedWithCode(0), quiet_shutdown());
}

TEST(MainSetupDeathTest, CleanupRefusesBeforeTheSecondPhase) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			OS_Linux *os = memnew(OS_Linux);
			os->initialize();
			check(Main::setup(false) == OK, "first phase succeeds");
			Main::cleanup();
			check(Engine::get_singleton() != nullptr, "a refused clean-up leaves the engine");
			fprintf(stderr, "forcing\n");
			Main::cleanup(true);
			check(Engine::get_singleton() == nullptr, "a forced clean-up takes it down");
			os->finalize_core();
			memdelete(os);
			exit(failures == 0 ? 0 : 1);
		},
		::testing::ExitedWithCode(0),
		::testing::ContainsRegex("Condition \"!_start_success\" is true\\.[^\n]*\n[^\n]*Main::cleanup[^\n]*\nforcing\n"));
}

} // namespace
