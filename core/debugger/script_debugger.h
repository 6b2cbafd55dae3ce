#pragma once

#include "core/object/script_language.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

// What script runtimes consult while a debugger is attached: the breakpoint
// table and two flags shared by all threads, plus per-thread stepping state.
// Exactly one instance exists while a debugger is active; EngineDebugger owns it.
//
// The table and the flags take no lock, so that the line test stays a plain
// lookup: callers write them only before scripts run or while script threads are
// stopped in a break (where the debuggers handle their commands).
class ScriptDebugger {
	bool skip_breakpoints = false;
	bool ignore_error_breaks = false;

	HashMap<int, HashSet<StringName>> breakpoints;

	// Each thread steps on its own: a step command on one thread never moves
	// another thread's counters.
	static inline thread_local int lines_left = -1;
	static inline thread_local int depth = -1;
	static inline thread_local ScriptLanguage *break_language = nullptr;
	static inline thread_local Vector<ScriptLanguage::StackInfo> error_stack_info;

public:
	void set_lines_left(int p_left);
	_FORCE_INLINE_ int get_lines_left() const { return lines_left; }

	void set_depth(int p_depth);
	_FORCE_INLINE_ int get_depth() const { return depth; }

	void set_break_language(ScriptLanguage *p_lang) { break_language = p_lang; }
	ScriptLanguage *get_break_language() const { return break_language; }

	void set_skip_breakpoints(bool p_skip_breakpoints);
	bool is_skipping_breakpoints() const { return skip_breakpoints; }
	void set_ignore_error_breaks(bool p_ignore);
	bool is_ignoring_error_breaks() const { return ignore_error_breaks; }

	void insert_breakpoint(int p_line, const StringName &p_source);
	void remove_breakpoint(int p_line, const StringName &p_source);
	// A hash lookup by line, then by source only when the line has an entry:
	// runs on every executed script line.
	_FORCE_INLINE_ bool is_breakpoint(int p_line, const StringName &p_source) const {
		const HashSet<StringName> *sources = breakpoints.getptr(p_line);
		return sources != nullptr && sources->has(p_source);
	}
	void clear_breakpoints();
	const HashMap<int, HashSet<StringName>> &get_breakpoints() const { return breakpoints; }

	// Runs the engine debugger's break loop with p_lang as this thread's break
	// language, restoring the previous one afterwards so nested breaks unwind.
	void debug(ScriptLanguage *p_lang, bool p_can_continue = true, bool p_is_error_breakpoint = false);

	// Reports an error with its script frames; the engine debugger reads them
	// through get_error_stack_info during the call.
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type, const Vector<ScriptLanguage::StackInfo> &p_stack_info);
	Vector<ScriptLanguage::StackInfo> get_error_stack_info() const;

	ScriptDebugger() {}
};
