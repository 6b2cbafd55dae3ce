#include "core/debugger/engine_debugger.h"

#include "core/debugger/local_debugger.h"
#include "core/debugger/remote_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/debugger/script_debugger.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

EngineDebugger *EngineDebugger::singleton = nullptr;
ScriptDebugger *EngineDebugger::script_debugger = nullptr;

HashMap<StringName, EngineDebugger::Profiler> EngineDebugger::profilers;
HashMap<StringName, EngineDebugger::Capture> EngineDebugger::captures;
HashMap<String, EngineDebugger::CreatePeerFunc> EngineDebugger::protocols;

void (*EngineDebugger::allow_focus_steal_fn)() = nullptr;

void EngineDebugger::register_profiler(const StringName &p_name, const Profiler &p_func) {
	ERR_FAIL_COND_MSG(profilers.has(p_name), vformat("Profiler already registered: '%s'.", p_name));
	profilers.insert(p_name, p_func);
}

void EngineDebugger::unregister_profiler(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Profiler not registered: '%s'.", p_name));
	Profiler &p = profilers[p_name];
	if (p.active && p.toggle) {
		p.toggle(p.data, false, Array());
		p.active = false;
	}
	profilers.erase(p_name);
}

bool EngineDebugger::is_profiling(const StringName &p_name) {
	const Profiler *p = profilers.getptr(p_name);
	return p != nullptr && p->active;
}

bool EngineDebugger::has_profiler(const StringName &p_name) {
	return profilers.has(p_name);
}

void EngineDebugger::profiler_add_frame_data(const StringName &p_name, const Array &p_data) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Can't add frame data, no profiler: '%s'.", p_name));
	Profiler &p = profilers[p_name];
	if (p.add) {
		p.add(p.data, p_data);
	}
}

void EngineDebugger::profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Can't change profiler state, no profiler: '%s'.", p_name));
	Profiler &p = profilers[p_name];
	if (p.toggle) {
		p.toggle(p.data, p_enabled, p_opts);
	}
	// The hook may have unregistered the profiler itself.
	Profiler *after = profilers.getptr(p_name);
	if (after != nullptr) {
		after->active = p_enabled;
	}
}

void EngineDebugger::register_message_capture(const StringName &p_name, Capture p_func) {
	ERR_FAIL_COND_MSG(captures.has(p_name), vformat("Capture already registered: '%s'.", p_name));
	captures.insert(p_name, p_func);
}

void EngineDebugger::unregister_message_capture(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!captures.has(p_name), vformat("Capture not registered: '%s'.", p_name));
	captures.erase(p_name);
}

bool EngineDebugger::has_capture(const StringName &p_name) {
	return captures.has(p_name);
}

Error EngineDebugger::capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured) {
	ERR_FAIL_COND_V_MSG(!captures.has(p_name), ERR_UNCONFIGURED, vformat("Capture not registered: '%s'.", p_name));
	// A copy: the capture may unregister itself while it runs.
	const Capture cap = captures[p_name];
	return cap.capture(cap.data, p_msg, p_args, r_captured);
}

void EngineDebugger::register_uri_handler(const String &p_protocol, CreatePeerFunc p_func) {
	ERR_FAIL_COND_MSG(protocols.has(p_protocol), vformat("Protocol handler already registered: '%s'.", p_protocol));
	protocols.insert(p_protocol, p_func);
}

void EngineDebugger::frame_update(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time) {
	frame_time = double(p_frame_ticks) / 1000000.0;
	process_time = double(p_process_ticks) / 1000000.0;
	physics_time = double(p_physics_ticks) / 1000000.0;
	physics_frame_time = p_physics_frame_time;
	// A hook may register or unregister profilers: tick from a snapshot of the
	// names and look each one up again.
	Vector<StringName> names;
	for (const KeyValue<StringName, Profiler> &kv : profilers) {
		names.push_back(kv.key);
	}
	for (const StringName &name : names) {
		const Profiler *p = profilers.getptr(name);
		if (p == nullptr || !p->active || p->tick == nullptr) {
			continue;
		}
		p->tick(p->data, frame_time, process_time, physics_time, physics_frame_time);
	}
	if (singleton != nullptr) {
		singleton->poll_events(true);
	}
}

void EngineDebugger::_set_up(EngineDebugger *p_debugger, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints) {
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

void EngineDebugger::initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, void (*p_allow_focus_steal_fn)()) {
	register_uri_handler("tcp://", RemoteDebuggerPeerTCP::create_tcp);

	if (p_uri.is_empty()) {
		return;
	}
	// A second start would leak the running debugger and its script debugger.
	ERR_FAIL_COND_MSG(singleton != nullptr, "The engine debugger is already running.");

	if (p_uri == "local://") {
		_set_up(memnew(LocalDebugger), p_skip_breakpoints, p_ignore_error_breaks, p_breakpoints);
		if (OS::get_singleton() != nullptr) {
			OS::get_singleton()->initialize_debugging();
		}
	} else if (p_uri.contains("://")) {
		const String proto = p_uri.substr(0, p_uri.find("://") + 3);
		CreatePeerFunc *create_fn = protocols.getptr(proto);
		ERR_FAIL_NULL_MSG(create_fn, vformat("Invalid protocol: %s.", proto));
		Ref<RemoteDebuggerPeer> peer = (*create_fn)(p_uri);
		if (peer.is_null()) {
			return;
		}
		_set_up(memnew(RemoteDebugger(peer)), p_skip_breakpoints, p_ignore_error_breaks, p_breakpoints);
		Array pid;
		pid.push_back(OS::get_singleton() != nullptr ? int64_t(OS::get_singleton()->get_process_id()) : int64_t(-1));
		singleton->send_message("set_pid", pid);
	} else {
		return;
	}

	allow_focus_steal_fn = p_allow_focus_steal_fn;
}

void EngineDebugger::install(EngineDebugger *p_debugger, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints) {
	if (p_debugger == nullptr) {
		return;
	}
	if (singleton != nullptr) {
		memdelete(singleton);
	}
	_set_up(p_debugger, p_skip_breakpoints, p_ignore_error_breaks, p_breakpoints);
}

void EngineDebugger::deinitialize() {
	if (singleton != nullptr) {
		memdelete(singleton);
	}
}

void EngineDebugger::shutdown() {
	if (singleton != nullptr) {
		Vector<StringName> names;
		for (const KeyValue<StringName, Profiler> &kv : profilers) {
			names.push_back(kv.key);
		}
		for (const StringName &name : names) {
			const Profiler *p = profilers.getptr(name);
			if (p != nullptr && p->active) {
				profiler_enable(name, false);
			}
		}
		singleton->poll_events(false);
		memdelete(singleton);
	}
	profilers.clear();
	captures.clear();
	protocols.clear();
	allow_focus_steal_fn = nullptr;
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
