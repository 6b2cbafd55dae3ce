#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"

// A reference-counted profiler that scripts can override. Binding it under a
// name registers an engine profiler whose hooks call toggle, add_frame and tick;
// their base forms call the script's _toggle, _add_frame and _tick when the
// script defines them, and otherwise do nothing.
class EngineProfiler : public RefCounted {
	OVCLASS(EngineProfiler, RefCounted);

	String bound_name;

	static void _toggle_hook(void *p_user, bool p_enable, const Array &p_opts);
	static void _add_hook(void *p_user, const Array &p_data);
	static void _tick_hook(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);

	void _call_script(const StringName &p_method, const Variant **p_args, int p_argcount);

public:
	virtual void toggle(bool p_enable, const Array &p_opts);
	virtual void add_frame(const Array &p_data);
	virtual void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);

	Error bind(const String &p_name);
	Error unbind();
	bool is_bound() const { return !bound_name.is_empty(); }

	EngineProfiler() {}
	~EngineProfiler() override;
};
