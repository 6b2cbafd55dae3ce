#include "core/debugger/remote_debugger.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/script_debugger.h"
#include "core/io/resource_loader.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

// A failed check inside the break loop that ends the break.
#define ERR_END_BREAK_COND(m_cond)                                                            \
	if (unlikely(m_cond)) {                                                                   \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true."); \
		break;                                                                                \
	} else                                                                                    \
		((void)0)

namespace {

int debugger_limit(const char *p_setting, int p_default) {
	ProjectSettings *ps = ProjectSettings::get_singleton();
	if (ps == nullptr || !ps->has_setting(p_setting)) {
		return p_default;
	}
	return int(ps->get_setting_with_override(p_setting));
}

uint64_t ticks_msec() {
	OS *os = OS::get_singleton();
	return os != nullptr ? os->get_ticks_msec() : 0;
}

} // namespace

void RemoteDebugger::PerformanceProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	(void)p_frame_time;
	(void)p_process_time;
	(void)p_physics_time;
	(void)p_physics_frame_time;
	if (performance == nullptr) {
		return;
	}
	const uint64_t pt = ticks_msec();
	if (pt - last_perf_time < 1000) {
		return;
	}
	last_perf_time = int(pt);

	const Array custom_monitor_names = performance->call("get_custom_monitor_names");
	const Array custom_monitor_types = performance->call("get_custom_monitor_types");

	const uint64_t monitor_modification_time = performance->call("get_monitor_modification_time");
	if (monitor_modification_time > last_monitor_modification_time) {
		last_monitor_modification_time = monitor_modification_time;
		Array names_and_types;
		names_and_types.push_back(custom_monitor_names);
		names_and_types.push_back(custom_monitor_types);
		EngineDebugger::get_singleton()->send_message("performance:profile_names", names_and_types);
	}

	const int max = MAX(int(performance->get("MONITOR_MAX")), 0);
	Array arr;
	arr.resize(max + custom_monitor_names.size());
	for (int i = 0; i < max; i++) {
		arr[i] = performance->call("get_monitor", i);
	}
	for (int i = 0; i < custom_monitor_names.size(); i++) {
		const Variant monitor_value = performance->call("get_custom_monitor", custom_monitor_names[i]);
		if (!monitor_value.is_num()) {
			ERR_PRINT(vformat("Value of custom monitor '%s' is not a number.", String(custom_monitor_names[i])));
			arr[i + max] = Variant();
		} else {
			arr[i + max] = monitor_value;
		}
	}
	EngineDebugger::get_singleton()->send_message("performance:profile_frame", arr);
}

void RemoteDebugger::_capture_print(void *p_this, const String &p_string, bool p_error, bool p_rich) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	MutexLock lock(rd->mutex);
	// Prints made while flushing would queue output forever.
	if (rd->flushing && Thread::get_caller_id() == rd->flush_thread) {
		return;
	}

	String s = p_string;
	const int allowed_chars = MIN(MAX(rd->max_chars_per_second - rd->char_count, 0), s.length());
	if (allowed_chars == 0 && s.length() > 0) {
		return;
	}
	if (allowed_chars < s.length()) {
		s = s.substr(0, allowed_chars);
	}

	rd->char_count += allowed_chars;
	const bool overflowed = rd->char_count >= rd->max_chars_per_second;
	if (rd->is_peer_connected()) {
		if (overflowed) {
			s += "[...]";
		}
		OutputString output_string;
		output_string.message = s;
		output_string.type = p_error ? MESSAGE_TYPE_ERROR : (p_rich ? MESSAGE_TYPE_LOG_RICH : MESSAGE_TYPE_LOG);
		rd->output_strings.push_back(output_string);

		if (overflowed) {
			output_string.message = "[output overflow, print less text!]";
			output_string.type = MESSAGE_TYPE_ERROR;
			rd->output_strings.push_back(output_string);
		}
	}
}

void RemoteDebugger::_capture_error(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, ErrorType p_type) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	{
		MutexLock lock(rd->mutex);
		if (rd->flushing && Thread::get_caller_id() == rd->flush_thread) {
			return;
		}
	}
	ScriptDebugger *sd = get_script_debugger();
	if (sd == nullptr) {
		return;
	}
	// The first language that is running code gives the stack.
	Vector<ScriptLanguage::StackInfo> si;
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		si = ScriptServer::get_language(i)->debug_get_current_stack_info();
		if (si.size()) {
			break;
		}
	}
	// Reports may come without a message (and, from outside code, without any text).
	const auto text = [](const char *p_text) { return p_text != nullptr ? String::utf8(p_text) : String(); };
	sd->send_error(text(p_func), text(p_file), p_line, text(p_err), text(p_descr), p_editor_notify, p_type, si);
}

DebuggerMarshalls::OutputError RemoteDebugger::_make_limit_error(const String &p_what, const String &p_descr) {
	DebuggerMarshalls::OutputError oe;
	oe.error = p_what;
	oe.error_descr = p_descr;
	oe.warning = false;
	const uint64_t time = ticks_msec();
	oe.hr = int(time / 3600000);
	oe.min = int((time / 60000) % 60);
	oe.sec = int((time / 1000) % 60);
	oe.msec = int(time % 1000);
	return oe;
}

Error RemoteDebugger::_send_to_peer(const String &p_message, const Array &p_data) {
	Array msg;
	msg.push_back(p_message);
	msg.push_back(int64_t(Thread::get_caller_id()));
	msg.push_back(p_data);
	const Error err = peer->queue_message(msg);
	if (err != OK) {
		n_messages_dropped++;
	}
	return err;
}

void RemoteDebugger::flush_outgoing() {
	MutexLock lock(mutex);
	flush_thread = Thread::get_caller_id();
	flushing = true;
	if (!is_peer_connected()) {
		flushing = false;
		return;
	}

	if (n_messages_dropped > 0) {
		const DebuggerMarshalls::OutputError oe = _make_limit_error("TOO_MANY_MESSAGES", "Too many messages! " + String::num_int64(n_messages_dropped) + " messages were dropped. Profiling might misbheave, try raising 'network/limits/debugger/max_queued_messages' in project setting.");
		if (_send_to_peer("error", oe.serialize()) == OK) {
			n_messages_dropped = 0;
		}
	}

	if (!output_strings.is_empty()) {
		// Join runs of plain log lines into one entry each.
		Vector<String> joined_log_strings;
		Vector<String> strings;
		Vector<int> types;
		for (const OutputString &output_string : output_strings) {
			if (output_string.type == MESSAGE_TYPE_ERROR || output_string.type == MESSAGE_TYPE_LOG_RICH) {
				if (!joined_log_strings.is_empty()) {
					strings.push_back(String("\n").join(joined_log_strings));
					types.push_back(MESSAGE_TYPE_LOG);
					joined_log_strings.clear();
				}
				strings.push_back(output_string.message);
				types.push_back(output_string.type);
			} else {
				joined_log_strings.push_back(output_string.message);
			}
		}
		if (!joined_log_strings.is_empty()) {
			strings.push_back(String("\n").join(joined_log_strings));
			types.push_back(MESSAGE_TYPE_LOG);
		}

		PackedStringArray texts;
		PackedInt32Array kinds;
		for (int i = 0; i < strings.size(); i++) {
			texts.push_back(strings[i]);
			kinds.push_back(types[i]);
		}
		Array arr;
		arr.push_back(texts);
		arr.push_back(kinds);
		_send_to_peer("output", arr);
		output_strings.clear();
	}

	while (!errors.is_empty()) {
		_send_to_peer("error", errors.front()->get().serialize());
		errors.pop_front();
	}

	// Start a new window of the per-second limits.
	const int ticks = int(ticks_msec());
	if (ticks - last_reset > 1000) {
		last_reset = ticks;
		char_count = 0;
		err_count = 0;
		n_errors_dropped = 0;
		warn_count = 0;
		n_warnings_dropped = 0;
	}
	flushing = false;
}

void RemoteDebugger::send_message(const String &p_message, const Array &p_args) {
	MutexLock lock(mutex);
	if (is_peer_connected()) {
		_send_to_peer(p_message, p_args);
	}
}

void RemoteDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) {
	(void)p_editor_notify;
	DebuggerMarshalls::OutputError oe;
	oe.error = p_err;
	oe.error_descr = p_descr;
	oe.source_file = p_file;
	oe.source_line = p_line;
	oe.source_func = p_func;
	oe.warning = p_type == ERROR_TYPE_WARNING;
	const uint64_t time = ticks_msec();
	oe.hr = int(time / 3600000);
	oe.min = int((time / 60000) % 60);
	oe.sec = int((time / 1000) % 60);
	oe.msec = int(time % 1000);
	if (get_script_debugger() != nullptr) {
		oe.callstack.append_array(get_script_debugger()->get_error_stack_info());
	}

	MutexLock lock(mutex);
	if (flushing && Thread::get_caller_id() == flush_thread) {
		return;
	}

	if (oe.warning) {
		warn_count++;
	} else {
		err_count++;
	}

	if (is_peer_connected()) {
		if (oe.warning) {
			if (warn_count > max_warnings_per_second) {
				n_warnings_dropped++;
				if (n_warnings_dropped == 1) {
					errors.push_back(_make_limit_error("TOO_MANY_WARNINGS", "Too many warnings! Ignoring warnings for up to 1 second."));
				}
			} else {
				errors.push_back(oe);
			}
		} else {
			if (err_count > max_errors_per_second) {
				n_errors_dropped++;
				if (n_errors_dropped == 1) {
					errors.push_back(_make_limit_error("TOO_MANY_ERRORS", "Too many errors! Ignoring errors for up to 1 second."));
				}
			} else {
				errors.push_back(oe);
			}
		}
	}
}

void RemoteDebugger::_send_variables(const List<String> &p_names, const List<Variant> &p_vals, int p_type) {
	const List<String>::Element *E = p_names.front();
	const List<Variant>::Element *F = p_vals.front();
	while (E != nullptr && F != nullptr) {
		DebuggerMarshalls::ScriptStackVariable stvar;
		stvar.name = E->get();
		stvar.value = F->get();
		stvar.type = p_type;
		stvar.value_class_name = DebuggerMarshalls::get_debugger_class_name(F->get());
		send_message("stack_frame_var", stvar.serialize());
		E = E->next();
		F = F->next();
	}
}

Error RemoteDebugger::_try_capture(const String &p_msg, const Array &p_data, bool &r_captured) {
	const int idx = p_msg.find_char(':');
	if (idx < 0) { // No prefix, unknown message.
		r_captured = false;
		return OK;
	}
	const String cap = p_msg.substr(0, idx);
	if (!has_capture(cap)) {
		return ERR_UNAVAILABLE; // Unknown message...
	}
	const String msg = p_msg.substr(idx + 1);
	return capture_parse(cap, msg, p_data, r_captured);
}

Error RemoteDebugger::_shared_command(const String &p_cmd, const Array &p_data, bool &r_handled) {
	ScriptDebugger *sd = get_script_debugger();
	r_handled = true;
	if (p_cmd == "reload_scripts") {
		MutexLock lock(mutex);
		script_paths_to_reload = p_data.duplicate();
	} else if (p_cmd == "reload_all_scripts") {
		MutexLock lock(mutex);
		reload_all_scripts = true;
	} else if (p_cmd == "breakpoint") {
		ERR_FAIL_COND_V(p_data.size() < 3, ERR_INVALID_DATA);
		const bool set = p_data[2];
		if (set) {
			sd->insert_breakpoint(p_data[1], p_data[0]);
		} else {
			sd->remove_breakpoint(p_data[1], p_data[0]);
		}
	} else if (p_cmd == "set_skip_breakpoints") {
		ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
		sd->set_skip_breakpoints(p_data[0]);
	} else if (p_cmd == "set_ignore_error_breaks") {
		ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
		sd->set_ignore_error_breaks(p_data[0]);
	} else {
		r_handled = false;
	}
	return OK;
}

void RemoteDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptDebugger *sd = get_script_debugger();
	if (sd == nullptr) {
		return;
	}
	{
		MutexLock lock(mutex);
		if (sd->is_skipping_breakpoints() && !p_is_error_breakpoint) {
			return;
		}
		if (sd->is_ignoring_error_breaks() && p_is_error_breakpoint) {
			return;
		}
	}
	// Reported outside the lock: the report reaches this debugger's error capture.
	ERR_FAIL_COND_MSG(!is_peer_connected(), "Script Debugger failed to connect, but being used anyway.");
	if (!peer->supports_blocking()) {
		return;
	}

	const Thread::ID caller = Thread::get_caller_id();
	const bool is_main_thread = Thread::is_main_thread();
	{
		MutexLock lock(mutex);
		breaking_threads.insert(caller);
	}

	ScriptLanguage *script_lang = sd->get_break_language();
	Array msg;
	msg.push_back(p_can_continue);
	msg.push_back(script_lang != nullptr ? script_lang->debug_get_error() : String());
	msg.push_back(script_lang != nullptr && script_lang->debug_get_stack_level_count() > 0);
	msg.push_back(int64_t(caller));
	if (get_focus_steal_fn() != nullptr) {
		get_focus_steal_fn()();
	}
	send_message("debug_enter", msg);

	if (!is_main_thread) {
		MutexLock lock(mutex);
		messages.insert(caller, List<Message>());
	}

	while (is_peer_connected()) {
		flush_outgoing();

		// Take only the messages addressed to this thread.
		_poll_messages();
		if (!_has_thread_message()) {
			if (OS::get_singleton() != nullptr) {
				OS::get_singleton()->delay_usec(10000);
			}
			continue;
		}

		const Array cmd = _get_message();
		ERR_CONTINUE(cmd.size() != 2);
		ERR_CONTINUE(cmd[0].get_type() != Variant::STRING);
		ERR_CONTINUE(cmd[1].get_type() != Variant::ARRAY);
		const String command = cmd[0];
		const Array data = cmd[1];

		if (command == "step") {
			sd->set_depth(-1);
			sd->set_lines_left(1);
			break;
		} else if (command == "next") {
			sd->set_depth(0);
			sd->set_lines_left(1);
			break;
		} else if (command == "out") {
			sd->set_depth(1);
			sd->set_lines_left(1);
			break;
		} else if (command == "continue") {
			sd->set_depth(-1);
			sd->set_lines_left(-1);
			break;
		} else if (command == "break") {
			ERR_PRINT("Got break when already broke!");
			break;
		} else if (command == "get_stack_dump") {
			DebuggerMarshalls::StackFrameList dump;
			const int slc = script_lang != nullptr ? script_lang->debug_get_stack_level_count() : 0;
			for (int i = 0; i < slc; i++) {
				ScriptLanguage::StackInfo frame;
				frame.file = script_lang->debug_get_stack_level_source(i);
				frame.line = script_lang->debug_get_stack_level_line(i);
				frame.func = script_lang->debug_get_stack_level_function(i);
				dump.frames.push_back(frame);
			}
			send_message("stack_dump", dump.serialize());
		} else if (command == "get_stack_frame_vars") {
			ERR_END_BREAK_COND(data.size() != 1);
			if (script_lang == nullptr) {
				Array var_size;
				var_size.push_back(0);
				send_message("stack_frame_vars", var_size);
				continue;
			}
			const int lv = data[0];
			// The frame number comes from the peer: keep it on the stack.
			ERR_CONTINUE(lv < 0 || lv >= script_lang->debug_get_stack_level_count());

			List<String> members;
			List<Variant> member_vals;
			ScriptInstance *inst = script_lang->debug_get_stack_level_instance(lv);
			if (inst != nullptr) {
				members.push_back("self");
				member_vals.push_back(inst->get_owner());
			}
			script_lang->debug_get_stack_level_members(lv, &members, &member_vals);
			ERR_END_BREAK_COND(members.size() != member_vals.size());

			List<String> locals;
			List<Variant> local_vals;
			script_lang->debug_get_stack_level_locals(lv, &locals, &local_vals);
			ERR_END_BREAK_COND(locals.size() != local_vals.size());

			List<String> globals;
			List<Variant> globals_vals;
			script_lang->debug_get_globals(&globals, &globals_vals);
			ERR_END_BREAK_COND(globals.size() != globals_vals.size());

			Array var_size;
			var_size.push_back(local_vals.size() + member_vals.size() + globals_vals.size());
			send_message("stack_frame_vars", var_size);
			_send_variables(locals, local_vals, DebuggerMarshalls::ScriptStackVariable::KIND_LOCAL);
			_send_variables(members, member_vals, DebuggerMarshalls::ScriptStackVariable::KIND_MEMBER);
			_send_variables(globals, globals_vals, DebuggerMarshalls::ScriptStackVariable::KIND_GLOBAL);
		} else if (command == "reload_scripts" || command == "reload_all_scripts" || command == "breakpoint" || command == "set_skip_breakpoints" || command == "set_ignore_error_breaks") {
			bool handled = false;
			if (command == "breakpoint") {
				ERR_END_BREAK_COND(data.size() < 3);
			} else if (command == "set_skip_breakpoints" || command == "set_ignore_error_breaks") {
				ERR_END_BREAK_COND(data.is_empty());
			}
			_shared_command(command, data, handled);
		} else if (command == "evaluate") {
			// Both the expression and the frame come from the peer.
			ERR_CONTINUE(data.size() < 2);
			if (script_lang == nullptr) {
				break;
			}
			const String expression_str = data[0];
			const int frame = data[1];
			ERR_CONTINUE(frame < 0 || frame >= script_lang->debug_get_stack_level_count());

			ScriptInstance *breaked_instance = script_lang->debug_get_stack_level_instance(frame);
			if (breaked_instance == nullptr) {
				break;
			}

			List<String> locals;
			List<Variant> local_vals;
			script_lang->debug_get_stack_level_locals(frame, &locals, &local_vals);
			ERR_END_BREAK_COND(locals.size() != local_vals.size());

			List<String> globals;
			List<Variant> globals_vals;
			script_lang->debug_get_globals(&globals, &globals_vals);
			ERR_END_BREAK_COND(globals.size() != globals_vals.size());

			Vector<String> input_names;
			Array input_vals;
			for (const String &name : locals) {
				input_names.push_back(name);
			}
			for (const Variant &value : local_vals) {
				input_vals.push_back(value);
			}
			for (const String &name : globals) {
				input_names.push_back(name);
			}
			for (const Variant &value : globals_vals) {
				input_vals.push_back(value);
			}

			LocalVector<StringName> native_types;
			ClassDB::get_class_list(native_types);
			Engine *engine = Engine::get_singleton();
			for (const StringName &class_name : native_types) {
				if (engine != nullptr && ClassDB::is_class_exposed(class_name) && engine->has_singleton(class_name) && !engine->is_singleton_editor_only(class_name)) {
					input_names.push_back(class_name);
					input_vals.push_back(engine->get_singleton_object(class_name));
				}
			}

			LocalVector<StringName> user_types;
			ScriptServer::get_global_class_list(user_types);
			for (const StringName &class_name : user_types) {
				const String scr_path = ScriptServer::get_global_class_path(class_name);
				Ref<Script> scr = ResourceLoader::load(scr_path, "Script");
				ERR_CONTINUE_MSG(scr.is_null(), vformat("Could not load the global class %s from resource path: \"%s\".", class_name, scr_path));
				input_names.push_back(class_name);
				input_vals.push_back(scr);
			}

			Ref<Expression> expression;
			expression.instantiate();
			Variant return_val;
			if (expression->parse(expression_str, input_names) == OK) {
				return_val = expression->execute(input_vals, breaked_instance->get_owner(), true, false);
			} else {
				// The front end shows the evaluation result: let it show why there is none.
				return_val = expression->get_error_text();
			}

			DebuggerMarshalls::ScriptStackVariable stvar;
			stvar.name = expression_str;
			stvar.value = return_val;
			stvar.type = DebuggerMarshalls::ScriptStackVariable::KIND_EVALUATION;
			send_message("evaluation_return", stvar.serialize());
		} else {
			bool captured = false;
			ERR_CONTINUE(_try_capture(command, data, captured) != OK);
			if (!captured) {
				WARN_PRINT(vformat("Unknown message received from debugger: %s.", command));
			}
		}
	}

	send_message("debug_exit", Array());

	MutexLock lock(mutex);
	if (!is_main_thread) {
		messages.erase(caller);
	}
	breaking_threads.erase(caller);
}

void RemoteDebugger::_poll_messages() {
	// Take the messages first, then check them outside the lock: a report made
	// under it would wait for the error capture of another thread holding the
	// handlers' lock.
	List<Array> incoming;
	{
		MutexLock lock(mutex);
		peer->poll();
		while (peer->has_pending_message()) {
			incoming.push_back(peer->get_message());
		}
	}
	for (const Array &cmd : incoming) {
		ERR_CONTINUE(cmd.size() != 3);
		ERR_CONTINUE(cmd[0].get_type() != Variant::STRING);
		ERR_CONTINUE(cmd[1].get_type() != Variant::INT);
		ERR_CONTINUE(cmd[2].get_type() != Variant::ARRAY);

		const Thread::ID thread = Thread::ID(int64_t(cmd[1]));
		MutexLock lock(mutex);
		List<Message> *list = messages.getptr(thread);
		if (list == nullptr) {
			continue; // This thread is not waiting for messages.
		}
		Message msg;
		msg.message = cmd[0];
		msg.data = cmd[2];
		list->push_back(msg);
	}
}

bool RemoteDebugger::_has_thread_message() {
	MutexLock lock(mutex);
	const List<Message> *list = messages.getptr(Thread::get_caller_id());
	return list != nullptr && !list->is_empty();
}

Array RemoteDebugger::_get_message() {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!messages.has(Thread::get_caller_id()), Array());
	List<Message> &message_list = messages[Thread::get_caller_id()];
	ERR_FAIL_COND_V(message_list.is_empty(), Array());

	Array msg;
	msg.resize(2);
	msg[0] = message_list.front()->get().message;
	msg[1] = message_list.front()->get().data;
	message_list.pop_front();
	return msg;
}

void RemoteDebugger::_reload_scripts() {
	bool reload_all = false;
	Array paths;
	{
		MutexLock lock(mutex);
		reload_all = reload_all_scripts;
		reload_all_scripts = false;
		paths = script_paths_to_reload;
		script_paths_to_reload.clear();
	}
	if (reload_all) {
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			ScriptServer::get_language(i)->reload_all_scripts();
		}
		return;
	}
	for (int i = 0; i < paths.size(); i++) {
		const String path = paths[i];
		// Paths come from the peer: only the project's own resources are loaded.
		if (!path.begins_with("res://") || path.contains("::")) {
			continue;
		}
		Error err = OK;
		const Ref<Resource> res = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
		ERR_CONTINUE_MSG(err != OK, vformat("Could not reload script '%s': %s", path, itos(int(err))));
		const Ref<Script> script = res;
		ERR_CONTINUE_MSG(script.is_null(), vformat("Could not reload script '%s': Not a script!", path));
		script->reload(true);
	}
}

void RemoteDebugger::poll_events(bool p_is_idle) {
	if (peer.is_null()) {
		return;
	}
	{
		MutexLock lock(mutex);
		// A thread in a break polls in its own loop.
		if (breaking_threads.has(Thread::get_caller_id())) {
			return;
		}
	}

	flush_outgoing();

	_poll_messages();
	while (_has_thread_message()) {
		const Array arr = _get_message();
		ERR_CONTINUE(arr.size() != 2);
		ERR_CONTINUE(arr[0].get_type() != Variant::STRING);
		ERR_CONTINUE(arr[1].get_type() != Variant::ARRAY);

		const String cmd = arr[0];
		const int idx = cmd.find_char(':');
		bool parsed = false;
		if (idx < 0) { // Not prefix, use scripts capture.
			capture_parse("core", cmd, arr[1], parsed);
			continue;
		}

		const String cap = cmd.substr(0, idx);
		if (!has_capture(cap)) {
			continue; // Unknown message...
		}

		const String msg = cmd.substr(idx + 1);
		capture_parse(cap, msg, arr[1], parsed);
	}

	if (!p_is_idle) {
		return;
	}
	_reload_scripts();
}

Error RemoteDebugger::_core_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_user);
	r_captured = true;
	if (p_cmd == "break") {
		ScriptDebugger *sd = get_script_debugger();
		if (sd != nullptr) {
			sd->debug(sd->get_break_language(), true, false);
		}
		return OK;
	}
	bool handled = false;
	const Error err = rd->_shared_command(p_cmd, p_data, handled);
	if (!handled) {
		r_captured = false;
	}
	return err;
}

Error RemoteDebugger::_profiler_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	(void)p_user;
	r_captured = false;
	ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(p_data[0].get_type() != Variant::BOOL, ERR_INVALID_DATA);
	ERR_FAIL_COND_V(!has_profiler(p_cmd), ERR_UNAVAILABLE);
	Array opts;
	if (p_data.size() > 1) { // Optional profiler parameters.
		ERR_FAIL_COND_V(p_data[1].get_type() != Variant::ARRAY, ERR_INVALID_DATA);
		opts = p_data[1];
	}
	r_captured = true;
	profiler_enable(p_cmd, p_data[0], opts);
	return OK;
}

RemoteDebugger::RemoteDebugger(Ref<RemoteDebuggerPeer> p_peer) {
	peer = p_peer;
	max_chars_per_second = debugger_limit("network/limits/debugger/max_chars_per_second", 32768);
	max_errors_per_second = debugger_limit("network/limits/debugger/max_errors_per_second", 400);
	max_warnings_per_second = debugger_limit("network/limits/debugger/max_warnings_per_second", 400);

	Engine *engine = Engine::get_singleton();
	if (engine != nullptr && engine->has_singleton("Performance")) {
		performance_profiler = Ref<PerformanceProfiler>(memnew(PerformanceProfiler(engine->get_singleton_object("Performance"))));
		performance_profiler->bind("performance");
		profiler_enable("performance", true);
	}

	// Core and profiler captures.
	if (!has_capture("core")) {
		register_message_capture("core", Capture(this, &RemoteDebugger::_core_capture));
	}
	if (!has_capture("profiler")) {
		register_message_capture("profiler", Capture(this, &RemoteDebugger::_profiler_capture));
	}

	// Error and print handlers.
	phl.printfunc = _capture_print;
	phl.userdata = this;
	add_print_handler(&phl);

	eh.errfunc = _capture_error;
	eh.userdata = this;
	add_error_handler(&eh);

	messages.insert(Thread::get_main_id(), List<Message>());
}

RemoteDebugger::~RemoteDebugger() {
	remove_print_handler(&phl);
	remove_error_handler(&eh);
	// Both captures carry this debugger as their data: they must not outlive it.
	if (has_capture("core")) {
		unregister_message_capture("core");
	}
	if (has_capture("profiler")) {
		unregister_message_capture("profiler");
	}
	if (performance_profiler.is_valid() && performance_profiler->is_bound()) {
		performance_profiler->unbind();
	}
	performance_profiler.unref();
	peer.unref();
}
