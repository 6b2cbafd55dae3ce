#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ovvirtual_method.h"

// The base of the object the engine's main-loop driver runs. The driver calls,
// on the main thread: initialize once; per physics step physics_step_begin,
// physics_process and physics_step_end; process once per frame; finalize once
// at shutdown. Each lifecycle call hands over to the object's script first,
// then to its extension class ("_initialize", "_physics_process", "_process",
// "_finalize"); a true result of the two process calls asks to quit.
class MainLoop : public Object {
	OVCLASS(MainLoop, Object);

protected:
	static void _bind_methods();

	OVVIRTUAL_METHOD(MainLoop, _initialize, METHOD_FLAG_VIRTUAL, void)
	OVVIRTUAL_METHOD(MainLoop, _physics_process, METHOD_FLAG_VIRTUAL, bool, double)
	OVVIRTUAL_METHOD(MainLoop, _process, METHOD_FLAG_VIRTUAL, bool, double)
	OVVIRTUAL_METHOD(MainLoop, _finalize, METHOD_FLAG_VIRTUAL, void)

public:
	enum {
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
		NOTIFICATION_APPLICATION_PIP_MODE_ENTERED = 2019,
		NOTIFICATION_APPLICATION_PIP_MODE_EXITED = 2020,
	};

	virtual void initialize();
	virtual void physics_step_begin() {}
	// True asks the driver to quit.
	virtual bool physics_process(double p_time);
	virtual void physics_step_end() {}
	// True asks the driver to quit.
	virtual bool process(double p_time);
	// Also removes the script, whether or not it had "_finalize".
	virtual void finalize();

	MainLoop() {}
	~MainLoop() override {}
};
