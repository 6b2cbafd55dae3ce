#include "core/os/main_loop.h"

#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "tests/core/object/script_instance_stub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> &hook_log() {
	static std::vector<std::string> log;
	return log;
}

// A script instance that answers the hooks it is told to, returning a chosen
// value from "_process" and "_physics_process".
class HookInstance : public ScriptInstanceStub {
public:
	static Variant process_result;
	static bool has_process;

	bool has_method(const StringName &p_method) const override { return p_method == StringName("_initialize") || (has_process && p_method == StringName("_process")); }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (p_method == StringName("_initialize")) {
			hook_log().push_back("script initialize");
			r_error.error = Callable::CallError::CALL_OK;
			return Variant();
		}
		if (has_process && (p_method == StringName("_process") || p_method == StringName("_physics_process"))) {
			hook_log().push_back(std::string(String(p_method).to_utf8().get_data()) + " " + std::to_string(p_argcount == 1 ? double(*p_args[0]) : -1.0));
			r_error.error = Callable::CallError::CALL_OK;
			return process_result;
		}
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
};

Variant HookInstance::process_result;
bool HookInstance::has_process = true;

class HookScript : public Script {
	OVCLASS(HookScript, Script);

public:
	bool inherits_script(const Ref<Script> &p_script) const override { return p_script.ptr() == this; }
	bool can_instantiate() const override { return true; }
	bool is_abstract() const override { return false; }
	ScriptInstance *instance_create(Object *) override {
		HookInstance *instance = memnew(HookInstance);
		instance->script = Ref<Script>(this);
		return instance;
	}
};

class MainLoopTest : public testing::Test {
protected:
	MainLoop *loop = nullptr;

	void SetUp() override {
		Thread::make_main_thread();
		hook_log().clear();
		HookInstance::process_result = Variant();
		HookInstance::has_process = true;
		loop = memnew(MainLoop);
	}
	void TearDown() override { memdelete(loop); }
};

TEST_F(MainLoopTest, PlainLoopDoesNothingAndNeverQuits) {
	loop->initialize();
	loop->physics_step_begin();
	EXPECT_FALSE(loop->physics_process(1.0 / 60));
	loop->physics_step_end();
	EXPECT_FALSE(loop->process(0.016));
	loop->finalize();
	EXPECT_EQ(loop->get_script_instance(), nullptr);
}

TEST_F(MainLoopTest, ScriptHooksAnswerAndTheirTruthAsksToQuit) {
	Ref<HookScript> script;
	script.instantiate();
	loop->set_script(script);
	ASSERT_NE(loop->get_script_instance(), nullptr);

	loop->initialize();
	struct Case {
		Variant result;
		bool quits;
	};
	const Case cases[] = { { Variant(), false }, { 1, true }, { 0, false }, { "yes", true }, { "", false } };
	for (const Case &c : cases) {
		HookInstance::process_result = c.result;
		EXPECT_EQ(loop->process(0.5), c.quits);
		EXPECT_EQ(loop->physics_process(0.25), c.quits);
	}
	EXPECT_EQ(hook_log()[0], "script initialize");
	EXPECT_EQ(hook_log()[1], "_process 0.500000");
	EXPECT_EQ(hook_log()[2], "_physics_process 0.250000");

	// Without a "_process" the call falls through to the base answer.
	HookInstance::has_process = false;
	EXPECT_FALSE(loop->process(0.5));

	// Finalizing removes the script although it has no "_finalize".
	loop->finalize();
	EXPECT_EQ(loop->get_script_instance(), nullptr);
}

TEST_F(MainLoopTest, NotificationValues) {
	EXPECT_EQ(MainLoop::NOTIFICATION_OS_MEMORY_WARNING, 2009);
	EXPECT_EQ(MainLoop::NOTIFICATION_TRANSLATION_CHANGED, 2010);
	EXPECT_EQ(MainLoop::NOTIFICATION_TEXT_SERVER_CHANGED, 2018);
	EXPECT_EQ(MainLoop::NOTIFICATION_APPLICATION_PIP_MODE_EXITED, 2020);
	// Notifications reach the loop like any object's; the base ignores them.
	loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
	EXPECT_TRUE(loop->has_signal("on_request_permissions_result"));
}

} // namespace
