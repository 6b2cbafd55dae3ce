#pragma once

#include "core/debugger/engine_debugger.h"
#include "core/object/script_language.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"

// The engine debugger of the process's own console ("local://"). A break prints
// where execution stopped and reads commands from standard input until the user
// continues, steps or quits. It registers the "scripts" profiler, which starts and
// stops profiling in every script language.
class LocalDebugger : public EngineDebugger {
public:
	// What the console loop decides for one input line.
	enum CommandResult {
		COMMAND_STAY, // Keep reading commands.
		COMMAND_RESUME, // Leave the break; execution goes on.
		COMMAND_QUIT, // Leave the break and ask the main loop to quit.
	};

private:
	struct ScriptsProfiler;

	ScriptsProfiler *scripts_profiler = nullptr;

	String target_function;
	HashMap<String, String> options;

	// State of the break being handled.
	int current_frame = 0;
	int total_frames = 0;

	static void _scripts_toggle(void *p_user, bool p_enable, const Array &p_opts);
	static void _scripts_tick(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);

	// (source, line) from "source:line"; an empty source after a format error.
	static Pair<String, int> to_breakpoint(const String &p_line);
	void print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_variable_prefix);
	void print_break_header(ScriptLanguage *p_lang);
	String frame_description(ScriptLanguage *p_lang, int p_frame) const;
	// Evaluates an expression over the frame's locals, with the frame's owner as base.
	static Variant evaluate_in_frame(ScriptLanguage *p_lang, int p_frame, const String &p_expression, bool &r_failed, String &r_error);

public:
	// One console line of an ongoing break; public so that the loop's behaviour
	// can be driven without a console.
	CommandResult handle_command(ScriptLanguage *p_lang, const String &p_line, bool p_stdin_at_end);
	// The selected frame of the break being handled.
	int get_current_frame() const { return current_frame; }
	// Sets up the state of a break on p_lang as debug does, without reading input.
	void begin_break(ScriptLanguage *p_lang);

	void debug(bool p_can_continue, bool p_is_error_breakpoint) override;
	void send_message(const String &p_message, const Array &p_args) override;
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) override;

	LocalDebugger();
	~LocalDebugger() override;
};
