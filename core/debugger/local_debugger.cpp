#include "core/debugger/local_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/error/error_macros.h"
#include "core/math/expression.h"
#include "core/object/script_instance.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/pair.h"
#include "core/variant/variant.h"

// What the "scripts" profiler keeps between its hooks.
struct LocalDebugger::ScriptsProfiler {
	double frame_time = 0.0;
	uint64_t last_flush = 0;
	bool profiling = false;

	void toggle(bool p_enable) {
		if (p_enable) {
			for (int i = 0; i < ScriptServer::get_language_count(); i++) {
				ScriptServer::get_language(i)->profiling_start();
			}
			profiling = true;
			print_line("BEGIN PROFILING");
		} else {
			for (int i = 0; i < ScriptServer::get_language_count(); i++) {
				ScriptServer::get_language(i)->profiling_stop();
			}
			profiling = false;
		}
	}

	ScriptsProfiler() {
		if (OS::get_singleton() != nullptr) {
			last_flush = OS::get_singleton()->get_ticks_usec();
		}
	}
};

void LocalDebugger::_scripts_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	(void)p_opts;
	static_cast<ScriptsProfiler *>(p_user)->toggle(p_enable);
}

void LocalDebugger::_scripts_tick(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	(void)p_process_time;
	(void)p_physics_time;
	(void)p_physics_frame_time;
	static_cast<ScriptsProfiler *>(p_user)->frame_time = p_frame_time;
}

Pair<String, int> LocalDebugger::to_breakpoint(const String &p_line) {
	const int sp = p_line.rfind_char(':');
	if (sp == -1) {
		print_line("Error: Invalid breakpoint format. Expected [source:line]");
		return Pair<String, int>(String(), -1);
	}
	return Pair<String, int>(p_line.substr(0, sp).strip_edges(), int(p_line.substr(sp + 1).to_int()));
}

void LocalDebugger::print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_variable_prefix) {
	const List<String>::Element *n = p_names.front();
	const List<Variant>::Element *v = p_values.front();
	for (; n != nullptr && v != nullptr; n = n->next(), v = v->next()) {
		const String value = v->get().operator String();
		if (p_variable_prefix.is_empty()) {
			print_line(n->get() + ": " + value);
		} else {
			print_line(n->get() + ":");
			const Vector<String> lines = value.split("\n");
			for (const String &line : lines) {
				print_line(p_variable_prefix + line);
			}
		}
	}
}

String LocalDebugger::frame_description(ScriptLanguage *p_lang, int p_frame) const {
	return "Frame " + itos(p_frame) + " - " + p_lang->debug_get_stack_level_source(p_frame) + ":" + itos(p_lang->debug_get_stack_level_line(p_frame)) + " in function '" + p_lang->debug_get_stack_level_function(p_frame) + "'";
}

void LocalDebugger::print_break_header(ScriptLanguage *p_lang) {
	print_line("\nDebugger Break, Reason: '" + p_lang->debug_get_error() + "'");
	print_line("*" + frame_description(p_lang, current_frame));
	print_line("Enter \"help\" for assistance.");
}

Variant LocalDebugger::evaluate_in_frame(ScriptLanguage *p_lang, int p_frame, const String &p_expression, bool &r_failed, String &r_error) {
	List<String> names;
	List<Variant> values;
	p_lang->debug_get_stack_level_locals(p_frame, &names, &values, -1, -1);
	Vector<String> input_names;
	Array input_values;
	const List<Variant>::Element *v = values.front();
	for (const List<String>::Element *n = names.front(); n != nullptr && v != nullptr; n = n->next(), v = v->next()) {
		input_names.push_back(n->get());
		input_values.push_back(v->get());
	}
	Object *base = nullptr;
	ScriptInstance *instance = p_lang->debug_get_stack_level_instance(p_frame);
	if (instance != nullptr) {
		base = instance->get_owner();
	}
	Ref<Expression> expression;
	expression.instantiate();
	if (expression->parse(p_expression, input_names) != OK) {
		r_failed = true;
		r_error = expression->get_error_text();
		return Variant();
	}
	const Variant result = expression->execute(input_values, base, true, false);
	r_failed = expression->has_execute_failed();
	r_error = r_failed ? expression->get_error_text() : String();
	return result;
}

void LocalDebugger::begin_break(ScriptLanguage *p_lang) {
	current_frame = 0;
	total_frames = p_lang != nullptr ? p_lang->debug_get_stack_level_count() : 0;
}

LocalDebugger::CommandResult LocalDebugger::handle_command(ScriptLanguage *p_lang, const String &p_line, bool p_stdin_at_end) {
	ScriptDebugger *sd = get_script_debugger();
	const String line = p_line.strip_edges();
	const String variable_prefix = options["variable_prefix"];

	if (line.is_empty() && !p_stdin_at_end) {
		print_break_header(p_lang);
		return COMMAND_STAY;
	}
	if (line == "c" || line == "continue") {
		return COMMAND_RESUME;
	}
	if (line == "bt" || line == "breakpoint") {
		for (int i = 0; i < total_frames; i++) {
			print_line(String(i == current_frame ? "*" : " ") + frame_description(p_lang, i));
		}
		return COMMAND_STAY;
	}
	if (line.begins_with("fr") || line.begins_with("frame")) {
		if (line.get_slice_count(" ") == 1) {
			print_line("*" + frame_description(p_lang, current_frame));
		} else {
			const int frame = int(line.get_slicec(' ', 1).to_int());
			if (frame < 0 || frame >= total_frames) {
				print_line("Error: Invalid frame.");
			} else {
				current_frame = frame;
				print_line("*" + frame_description(p_lang, frame));
			}
		}
		return COMMAND_STAY;
	}
	if (line.begins_with("set")) {
		if (line.get_slice_count(" ") == 1) {
			for (const KeyValue<String, String> &kv : options) {
				print_line("\t" + kv.key + "=" + kv.value);
			}
		} else {
			const String key_value = line.get_slicec(' ', 1);
			const int value_pos = key_value.find_char('=');
			if (value_pos < 0) {
				print_line("Error: Invalid set format. Use: set key=value");
			} else {
				const String key = key_value.substr(0, value_pos);
				if (!options.has(key)) {
					print_line("Error: Unknown option " + key);
				} else {
					options[key] = key_value.substr(value_pos + 1).replace("\\t", "\t");
				}
			}
		}
		return COMMAND_STAY;
	}
	if (line == "lv" || line == "locals") {
		List<String> names;
		List<Variant> values;
		p_lang->debug_get_stack_level_locals(current_frame, &names, &values, -1, -1);
		print_variables(names, values, variable_prefix);
		return COMMAND_STAY;
	}
	if (line == "gv" || line == "globals") {
		List<String> names;
		List<Variant> values;
		p_lang->debug_get_globals(&names, &values, -1, -1);
		print_variables(names, values, variable_prefix);
		return COMMAND_STAY;
	}
	if (line == "mv" || line == "members") {
		List<String> names;
		List<Variant> values;
		p_lang->debug_get_stack_level_members(current_frame, &names, &values, -1, -1);
		print_variables(names, values, variable_prefix);
		return COMMAND_STAY;
	}
	if (line.begins_with("p") || line.begins_with("print")) {
		if (line.find_char(' ') < 0) {
			print_line("Usage: print <expression>");
		} else {
			const String expr = line.substr(line.find_char(' ') + 1);
			bool failed = false;
			String error;
			const Variant result = evaluate_in_frame(p_lang, current_frame, expr, failed, error);
			print_line(failed ? error : result.operator String());
		}
		return COMMAND_STAY;
	}
	if (line == "s" || line == "step") {
		sd->set_depth(-1);
		sd->set_lines_left(1);
		return COMMAND_RESUME;
	}
	if (line == "n" || line == "next") {
		sd->set_depth(0);
		sd->set_lines_left(1);
		return COMMAND_RESUME;
	}
	if (line == "o" || line == "out") {
		sd->set_depth(1);
		sd->set_lines_left(1);
		return COMMAND_RESUME;
	}
	if (line == "fin" || line == "finish") {
		const String current_function = p_lang->debug_get_stack_level_function(0);
		for (int i = 0; i < total_frames; i++) {
			const String function = p_lang->debug_get_stack_level_function(i);
			if (function != current_function) {
				target_function = function;
				sd->set_depth(0);
				sd->set_lines_left(1);
				return COMMAND_RESUME;
			}
		}
		print_line("Error: Reached last frame.");
		target_function = String();
		return COMMAND_STAY;
	}
	if (line.begins_with("br") || line.begins_with("break")) {
		if (line.get_slice_count(" ") <= 1) {
			const HashMap<int, HashSet<StringName>> &breakpoints = sd->get_breakpoints();
			if (breakpoints.is_empty()) {
				print_line("No Breakpoints.");
			} else {
				print_line("Breakpoint(s): " + itos(breakpoints.size()));
				for (const KeyValue<int, HashSet<StringName>> &kv : breakpoints) {
					if (!kv.value.is_empty()) {
						print_line("\t" + String(*kv.value.begin()) + ":" + itos(kv.key));
					}
				}
			}
		} else {
			const Pair<String, int> bp = to_breakpoint(line.get_slicec(' ', 1));
			if (!bp.first.is_empty()) {
				sd->insert_breakpoint(bp.second, bp.first);
				print_line("Added breakpoint at " + bp.first + ":" + itos(bp.second));
			}
		}
		return COMMAND_STAY;
	}
	if (line == "q" || line == "quit" || (line.is_empty() && p_stdin_at_end)) {
		return COMMAND_QUIT;
	}
	if (line.begins_with("delete")) {
		if (line.get_slice_count(" ") <= 1) {
			sd->clear_breakpoints();
		} else {
			const Pair<String, int> bp = to_breakpoint(line.get_slicec(' ', 1));
			if (!bp.first.is_empty()) {
				sd->remove_breakpoint(bp.second, bp.first);
				print_line("Removed breakpoint at " + bp.first + ":" + itos(bp.second));
			}
		}
		return COMMAND_STAY;
	}
	if (line == "h" || line == "help") {
		static const char *const help[] = {
			"Built-In Debugger command list:\n",
			"\tc,continue\t\t Continue execution.",
			"\tbt,backtrace\t\t Show stack trace (frames).",
			"\tfr,frame <frame>:\t Change current frame.",
			"\tlv,locals\t\t Show local variables for current frame.",
			"\tmv,members\t\t Show member variables for \"this\" in frame.",
			"\tgv,globals\t\t Show global variables.",
			"\tp,print <expr>\t\t Execute and print variable in expression.",
			"\ts,step\t\t\t Step to next line.",
			"\tn,next\t\t\t Next line.",
			"\tfin,finish\t\t Step out of current frame.",
			"\tbr,break [source:line]\t List all breakpoints or place a breakpoint.",
			"\tdelete [source:line]:\t Delete one/all breakpoints.",
			"\tset [key=value]:\t List all options, or set one.",
			"\tq,quit\t\t\t Quit application.",
		};
		for (const char *text : help) {
			print_line(text);
		}
		return COMMAND_STAY;
	}
	print_line("Error: Invalid command, enter \"help\" for assistance.");
	return COMMAND_STAY;
}

void LocalDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	(void)p_can_continue;
	ScriptDebugger *sd = get_script_debugger();
	if (sd == nullptr) {
		return;
	}
	if (sd->is_ignoring_error_breaks() && p_is_error_breakpoint) {
		return;
	}
	// Only a script language can say where execution stopped; a break asked for
	// without one has nothing to show.
	ScriptLanguage *lang = sd->get_break_language();
	if (lang == nullptr) {
		return;
	}

	if (!target_function.is_empty()) {
		if (lang->debug_get_stack_level_function(0) != target_function) {
			// Keep stepping until execution reaches the function that finish aimed at.
			sd->set_depth(0);
			sd->set_lines_left(1);
			return;
		}
		target_function = String();
	}

	begin_break(lang);
	print_break_header(lang);

	OS *os = OS::get_singleton();
	if (os == nullptr) {
		return;
	}
	while (true) {
		os->print("debug> ");
		const String raw = os->read_string_from_stdin(1024);
		// A read that gives nothing at all, not even a line end, is the end of input.
		const CommandResult result = handle_command(lang, raw, raw.is_empty());
		if (result == COMMAND_RESUME) {
			return;
		}
		if (result == COMMAND_QUIT) {
			sd->clear_breakpoints();
			sd->set_depth(-1);
			sd->set_lines_left(-1);
			MainLoop *main_loop = os->get_main_loop();
			if (main_loop != nullptr && main_loop->is_class("SceneTree")) {
				main_loop->call("quit");
			}
			return;
		}
	}
}

void LocalDebugger::send_message(const String &p_message, const Array &p_args) {
	(void)p_message;
	(void)p_args;
}

void LocalDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) {
	report_error(p_func.to_utf8().get_data(), p_file.to_utf8().get_data(), p_line, p_err, p_descr, p_editor_notify, ErrorType(p_type));
}

LocalDebugger::LocalDebugger() {
	options["variable_prefix"] = "";
	scripts_profiler = memnew(ScriptsProfiler);
	register_profiler("scripts", Profiler(scripts_profiler, &LocalDebugger::_scripts_toggle, nullptr, &LocalDebugger::_scripts_tick));
}

LocalDebugger::~LocalDebugger() {
	if (has_profiler("scripts")) {
		unregister_profiler("scripts");
	}
	memdelete(scripts_profiler);
}
