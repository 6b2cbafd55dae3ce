#include "core/os/main_loop.h"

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
	_ovvirtual__initialize_call(nullptr);
}

bool MainLoop::physics_process(double p_time) {
	bool quit = false;
	_ovvirtual__physics_process_call(&quit, p_time);
	return quit;
}

bool MainLoop::process(double p_time) {
	bool quit = false;
	_ovvirtual__process_call(&quit, p_time);
	return quit;
}

void MainLoop::finalize() {
	_ovvirtual__finalize_call(nullptr);
	// The script goes whether or not it had "_finalize".
	if (get_script_instance() != nullptr) {
		set_script(Variant());
	}
}
