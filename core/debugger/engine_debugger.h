#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

class RemoteDebuggerPeer;
class ScriptDebugger;

// The engine debugger: one concrete debugger (the console one for "local://" or a
// remote one over a registered protocol) at a time, created at start-up together
// with the ScriptDebugger that script runtimes consult. Whatever the concrete
// debugger, the process-wide registries of profilers, message captures and
// protocol handlers live here; other parts of the engine fill them at any time.
//
// The registries take no lock: they are changed during start-up, module set-up
// and shutdown, and read from the main loop.
class EngineDebugger {
public:
	typedef void (*ProfilingToggle)(void *p_user, bool p_enable, const Array &p_opts);
	typedef void (*ProfilingTick)(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);
	typedef void (*ProfilingAdd)(void *p_user, const Array &p_arr);

	typedef Error (*CaptureFunc)(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured);

	// Makes a connected peer from the whole URI, or null.
	typedef Ref<RemoteDebuggerPeer> (*CreatePeerFunc)(const String &p_uri);

	// Named hooks switched on and off and ticked every frame; every hook may be null.
	class Profiler {
		friend class EngineDebugger;

		ProfilingToggle toggle = nullptr;
		ProfilingAdd add = nullptr;
		ProfilingTick tick = nullptr;
		void *data = nullptr;
		bool active = false;

	public:
		Profiler() {}
		Profiler(void *p_data, ProfilingToggle p_toggle, ProfilingAdd p_add, ProfilingTick p_tick) :
				toggle(p_toggle), add(p_add), tick(p_tick), data(p_data) {}
	};

	// A handler of incoming debugger messages whose name starts with its prefix.
	class Capture {
		friend class EngineDebugger;

		CaptureFunc capture = nullptr;
		void *data = nullptr;

	public:
		Capture() {}
		Capture(void *p_data, CaptureFunc p_capture) :
				capture(p_capture), data(p_data) {}
	};

private:
	double frame_time = 0.0;
	double process_time = 0.0;
	double physics_time = 0.0;
	double physics_frame_time = 0.0;

	uint32_t poll_every = 0;

	static EngineDebugger *singleton;
	static ScriptDebugger *script_debugger;

	static HashMap<StringName, Profiler> profilers;
	static HashMap<StringName, Capture> captures;
	static HashMap<String, CreatePeerFunc> protocols;

	static void (*allow_focus_steal_fn)();

	// Creates the script debugger beside the new singleton and applies the
	// start-up flags and breakpoints to it.
	static void _set_up(EngineDebugger *p_debugger, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints);

protected:
	EngineDebugger() {}

public:
	_FORCE_INLINE_ static EngineDebugger *get_singleton() { return singleton; }
	// Both the engine debugger and the script debugger exist.
	_FORCE_INLINE_ static bool is_active() { return singleton != nullptr && script_debugger != nullptr; }
	_FORCE_INLINE_ static ScriptDebugger *get_script_debugger() { return script_debugger; }

	static void register_profiler(const StringName &p_name, const Profiler &p_profiler);
	static void unregister_profiler(const StringName &p_name);
	static bool is_profiling(const StringName &p_name);
	static bool has_profiler(const StringName &p_name);
	static void profiler_add_frame_data(const StringName &p_name, const Array &p_data);
	static void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts = Array());

	static void register_message_capture(const StringName &p_name, Capture p_func);
	static void unregister_message_capture(const StringName &p_name);
	static bool has_capture(const StringName &p_name);
	// What the capture answers; ERR_UNCONFIGURED (r_captured untouched) when none
	// is registered under the name.
	static Error capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured);

	static void register_uri_handler(const String &p_protocol, CreatePeerFunc p_func);

	// Starts the debugger that the URI names: nothing for an empty URI, the
	// console debugger for "local://", a remote debugger over the peer of the
	// registered protocol otherwise. Registers the "tcp://" handler first.
	static void initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, void (*p_allow_focus_steal_fn)());
	// Makes p_debugger the engine debugger (taking ownership) and sets up the
	// script debugger as initialize does. For embedders and tests that bring their
	// own debugger; a null debugger starts nothing.
	static void install(EngineDebugger *p_debugger, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints);
	// Destroys the engine debugger, which frees the script debugger; the
	// registries stay.
	static void deinitialize();
	// Switches off the active profilers, lets the debugger flush, destroys it and
	// empties the registries (also without a debugger).
	static void shutdown();

	// Called each time a debug break begins, when set.
	static void (*get_focus_steal_fn())() { return allow_focus_steal_fn; }

	// Tick counts in microseconds; ticks the active profilers in registration
	// order, then lets the debugger poll.
	void frame_update(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time);
	// Called by script runtimes while they run: polls once every 2048 calls.
	_FORCE_INLINE_ void line_poll() {
		if ((poll_every % 2048) == 0) {
			poll_events(false);
		}
		poll_every++;
	}

	virtual void poll_events(bool p_is_idle) { (void)p_is_idle; }
	virtual void send_message(const String &p_msg, const Array &p_data) = 0;
	// Reports one error; p_type is the error kind (1 is a warning).
	virtual void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) = 0;
	// Runs the break loop for the calling thread.
	virtual void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) = 0;

	virtual ~EngineDebugger();
};
