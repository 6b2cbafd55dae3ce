#pragma once

#include "core/string/ustring.h"
#include "core/templates/vector.h"

class ScriptDebugger;

// The engine debugger: one concrete debugger (local or remote) at a time, created
// at start-up together with the ScriptDebugger that script runtimes consult.
class EngineDebugger {
	static EngineDebugger *singleton;
	static ScriptDebugger *script_debugger;

protected:
	EngineDebugger() {}

public:
	static EngineDebugger *get_singleton() { return singleton; }
	static ScriptDebugger *get_script_debugger() { return script_debugger; }
	// Both the engine debugger and the script debugger exist.
	static bool is_active() { return singleton != nullptr && script_debugger != nullptr; }

	// Makes p_debugger the engine debugger (taking ownership), creates the script
	// debugger beside it, sets its two flags and inserts the start-up breakpoints
	// ("source:line", split at the last ':'). A null debugger starts nothing.
	static void install(EngineDebugger *p_debugger, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints);
	// Destroys the engine debugger, which frees the script debugger.
	static void deinitialize();

	// Runs the break loop for the calling thread.
	virtual void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) = 0;
	virtual void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) = 0;

	virtual ~EngineDebugger();
};
