#include "core/os/main_loop.h"

#include "core/object/script_instance.h"

namespace {

// Calls the script's hook; false when the object has no script or the script
// does not answer the call (no such method, for instance).
bool call_script_hook(Object *p_object, const StringName &p_name, const Variant **p_args, int p_argcount, Variant *r_ret) {
	ScriptInstance *script = p_object->get_script_instance();
	if (script == nullptr) {
		return false;
	}
	Callable::CallError error;
	Variant ret = script->callp(p_name, p_args, p_argcount, error);
	if (error.error != Callable::CallError::CALL_OK) {
		return false;
	}
	if (r_ret != nullptr) {
		*r_ret = ret;
	}
	return true;
}

} // namespace

void MainLoop::_bind_methods() {
	BIND_CONSTANT(NOTIFICATION_OS_MEMORY_WARNING);
	BIND_CONSTANT(NOTIFICATION_TRANSLATION_CHANGED);
	BIND_CONSTANT(NOTIFICATION_WM_ABOUT);
	BIND_CONSTANT(NOTIFICATION_CRASH);
	BIND_CONSTANT(NOTIFICATION_OS_IME_UPDATE);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_RESUMED);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_PAUSED);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_IN);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_OUT);
	BIND_CONSTANT(NOTIFICATION_TEXT_SERVER_CHANGED);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_PIP_MODE_ENTERED);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_PIP_MODE_EXITED);

	ADD_SIGNAL(MethodInfo("on_request_permissions_result", PropertyInfo(Variant::STRING, "permission"), PropertyInfo(Variant::BOOL, "granted")));
}

void MainLoop::initialize() {
	static const StringName name("_initialize");
	call_script_hook(this, name, nullptr, 0, nullptr);
}

bool MainLoop::physics_process(double p_time) {
	static const StringName name("_physics_process");
	const Variant time = p_time;
	const Variant *args[1] = { &time };
	Variant ret;
	if (call_script_hook(this, name, args, 1, &ret)) {
		return ret.booleanize();
	}
	return false;
}

bool MainLoop::process(double p_time) {
	static const StringName name("_process");
	const Variant time = p_time;
	const Variant *args[1] = { &time };
	Variant ret;
	if (call_script_hook(this, name, args, 1, &ret)) {
		return ret.booleanize();
	}
	return false;
}

void MainLoop::finalize() {
	static const StringName name("_finalize");
	call_script_hook(this, name, nullptr, 0, nullptr);
	if (get_script_instance() != nullptr) {
		set_script(Variant());
	}
}
