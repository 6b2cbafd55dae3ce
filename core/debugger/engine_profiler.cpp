#include "core/debugger/engine_profiler.h"

#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"
#include "core/object/script_instance.h"
#include "core/variant/variant.h"

void EngineProfiler::_toggle_hook(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<EngineProfiler *>(p_user)->toggle(p_enable, p_opts);
}

void EngineProfiler::_add_hook(void *p_user, const Array &p_data) {
	static_cast<EngineProfiler *>(p_user)->add_frame(p_data);
}

void EngineProfiler::_tick_hook(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<EngineProfiler *>(p_user)->tick(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

void EngineProfiler::_call_script(const StringName &p_method, const Variant **p_args, int p_argcount) {
	ScriptInstance *instance = get_script_instance();
	if (instance == nullptr) {
		return;
	}
	Callable::CallError ce;
	instance->callp(p_method, p_args, p_argcount, ce);
}

void EngineProfiler::toggle(bool p_enable, const Array &p_opts) {
	const Variant enable = p_enable;
	const Variant opts = p_opts;
	const Variant *args[2] = { &enable, &opts };
	_call_script("_toggle", args, 2);
}

void EngineProfiler::add_frame(const Array &p_data) {
	const Variant data = p_data;
	const Variant *args[1] = { &data };
	_call_script("_add_frame", args, 1);
}

void EngineProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	const Variant frame_time = p_frame_time;
	const Variant process_time = p_process_time;
	const Variant physics_time = p_physics_time;
	const Variant physics_frame_time = p_physics_frame_time;
	const Variant *args[4] = { &frame_time, &process_time, &physics_time, &physics_frame_time };
	_call_script("_tick", args, 4);
}

Error EngineProfiler::bind(const String &p_name) {
	ERR_FAIL_COND_V(is_bound(), ERR_ALREADY_IN_USE);
	EngineDebugger::Profiler prof(this, _toggle_hook, _add_hook, _tick_hook);
	bound_name = p_name;
	EngineDebugger::register_profiler(p_name, prof);
	return OK;
}

Error EngineProfiler::unbind() {
	ERR_FAIL_COND_V(!is_bound(), ERR_UNCONFIGURED);
	EngineDebugger::unregister_profiler(bound_name);
	bound_name = String();
	return OK;
}

EngineProfiler::~EngineProfiler() {
	if (is_bound()) {
		unbind();
	}
}
