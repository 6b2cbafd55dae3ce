#include "core/os/thread.h"

#include "core/error/error_macros.h"
#include "core/object/script_language.h"
#include "core/string/ustring.h"

Thread::PlatformFunctions Thread::platform_functions;
std::atomic<Thread::ID> Thread::id_counter(1); // The first id handed out is 2; 1 is the main thread's.
Thread::MainFlag Thread::is_main_thread_assigned;
thread_local Thread::CallerID Thread::caller_id;

void Thread::set_platform_functions(const PlatformFunctions &p_functions) {
	platform_functions = p_functions;
}

void Thread::thread_entry(ID p_caller_id, const Settings &p_settings, Callback p_callback, void *p_userdata) {
	caller_id.id = p_caller_id;
	// Each function is read at its own step, so a record replaced meanwhile takes effect at once.
	if (platform_functions.set_priority) {
		platform_functions.set_priority(p_settings.priority);
	}
	if (platform_functions.init) {
		platform_functions.init();
	}
	ScriptServer::thread_enter();
	if (platform_functions.wrapper) {
		platform_functions.wrapper(p_callback, p_userdata);
	} else {
		p_callback(p_userdata);
	}
	ScriptServer::thread_exit();
	if (platform_functions.term) {
		platform_functions.term();
	}
}

Thread::ID Thread::start(Callback p_callback, void *p_userdata, const Settings &p_settings) {
	ERR_FAIL_COND_V_MSG(id != UNASSIGNED_ID, UNASSIGNED_ID, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	id = ++id_counter;
	thread = std::thread(&Thread::thread_entry, id, p_settings, p_callback, p_userdata);
	return id;
}

void Thread::wait_to_finish() {
	ERR_FAIL_COND_MSG(id == UNASSIGNED_ID, "Attempt of waiting to finish on a thread that was never started.");
	ERR_FAIL_COND_MSG(id == get_caller_id(), "Threads can't wait to finish on themselves, another thread must wait.");
	thread.join();
	thread = std::thread();
	id = UNASSIGNED_ID;
}

void Thread::make_main_thread() {
	if (caller_id.id == MAIN_ID) {
		return;
	}
	CRASH_COND_MSG(!is_main_thread_assigned.set_if_clear(), "A second thread attempted to become the main thread.");
	caller_id.id = MAIN_ID;
}

void Thread::release_main_thread() {
	CRASH_COND_MSG(caller_id.id != MAIN_ID, "Trying to release main thread from a thread that isn't main.");
	CRASH_COND(!is_main_thread_assigned.clear_if_set());
	caller_id.id = ++id_counter;
}

Error Thread::set_name(const String &p_name) {
	if (platform_functions.set_name) {
		return platform_functions.set_name(p_name);
	}
	return ERR_UNAVAILABLE;
}

Thread::~Thread() {
	if (id != UNASSIGNED_ID) {
		thread.detach();
	}
}
