#pragma once

#include "core/error/error_list.h"
#include "core/typedefs.h"

#include <atomic>
#include <thread>

class String;

// A thin owner of one native thread. Every thread the engine starts goes through
// start(), which gives the thread an engine id, lets the platform adjust it and
// brackets its function with the script languages' per-thread enter and leave.
// One owner starts and joins a Thread; the object itself is not synchronised.
class Thread {
public:
	typedef void (*Callback)(void *p_userdata);
	typedef uint64_t ID;

	static constexpr ID UNASSIGNED_ID = 0;
	static constexpr ID MAIN_ID = 1;

	enum Priority {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
	};

	struct Settings {
		Priority priority = PRIORITY_NORMAL;
	};

	// The platform's adjustments of engine threads, each optional. Installed once
	// during platform set-up, before the first thread starts, and only read later.
	struct PlatformFunctions {
		Error (*set_name)(const String &p_name) = nullptr;
		void (*set_priority)(Priority p_priority) = nullptr;
		void (*init)() = nullptr;
		// Called in place of the thread function; it must call the function itself.
		void (*wrapper)(Callback p_callback, void *p_userdata) = nullptr;
		void (*term)() = nullptr;
	};

private:
	static PlatformFunctions platform_functions;
	static std::atomic<ID> id_counter;
	// Whether some thread is marked as main; changed only by its two atomic steps.
	struct MainFlag {
		std::atomic<bool> flag{ false };
		bool set_if_clear() {
			bool expected = false;
			return flag.compare_exchange_strong(expected, true);
		}
		bool clear_if_set() {
			bool expected = true;
			return flag.compare_exchange_strong(expected, false);
		}
	};
	static MainFlag is_main_thread_assigned;

	struct CallerID {
		ID id = ++id_counter;
	};
	static thread_local CallerID caller_id;

	ID id = UNASSIGNED_ID;
	std::thread thread;

public:
	// Replaces the whole record: a null entry removes a function installed before.
	static void set_platform_functions(const PlatformFunctions &p_functions);

	// Runs first on every started thread (see start()).
	static void thread_entry(ID p_caller_id, const Settings &p_settings, Callback p_callback, void *p_userdata);

	// The new thread's id, or UNASSIGNED_ID when this object already runs a thread.
	ID start(Callback p_callback, void *p_userdata, const Settings &p_settings);
	ID start(Callback p_callback, void *p_userdata) { return start(p_callback, p_userdata, Settings()); }
	// Joins the thread; the object can then be started again.
	void wait_to_finish();

	_FORCE_INLINE_ ID get_id() const { return id; }
	_FORCE_INLINE_ bool is_started() const { return id != UNASSIGNED_ID; }

	static ID get_caller_id() { return caller_id.id; }
	static constexpr ID get_main_id() { return MAIN_ID; }
	static bool is_main_thread() { return caller_id.id == MAIN_ID; }

	// Marks the calling thread as the process's main thread (again, harmlessly,
	// when it already is); a second thread asking is a fatal error.
	static void make_main_thread();
	static void release_main_thread();

	// Names the calling thread through the platform; ERR_UNAVAILABLE without a hook.
	static Error set_name(const String &p_name);

	Thread() {}
	// A thread still running is detached and goes on on its own.
	~Thread();

	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;
};
