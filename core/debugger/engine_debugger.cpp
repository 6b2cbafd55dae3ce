#include "core/debugger/engine_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

EngineDebugger *EngineDebugger::singleton = nullptr;
ScriptDebugger *EngineDebugger::script_debugger = nullptr;

void EngineDebugger::install(EngineDebugger *p_debugger, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints) {
	if (p_debugger == nullptr) {
		return;
	}
	if (singleton != nullptr) {
		memdelete(singleton);
	}
	singleton = p_debugger;
	script_debugger = memnew(ScriptDebugger);

	script_debugger->set_skip_breakpoints(p_skip_breakpoints);
	script_debugger->set_ignore_error_breaks(p_ignore_error_breaks);
	for (const String &bp : p_breakpoints) {
		const int sp = bp.rfind_char(':');
		ERR_CONTINUE_MSG(sp == -1, vformat("Invalid breakpoint: '%s', expected file:line format.", bp));
		script_debugger->insert_breakpoint(bp.substr(sp + 1).to_int(), StringName(bp.substr(0, sp)));
	}
}

void EngineDebugger::deinitialize() {
	if (singleton != nullptr) {
		memdelete(singleton);
	}
}

EngineDebugger::~EngineDebugger() {
	if (script_debugger != nullptr) {
		script_debugger->clear_breakpoints();
		memdelete(script_debugger);
	}
	script_debugger = nullptr;
	if (singleton == this) {
		singleton = nullptr;
	}
}
