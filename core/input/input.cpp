#include "core/input/input.h"

Input *Input::singleton = nullptr;

Input *Input::get_singleton() {
	return singleton;
}

void Input::parse_input_event(const Ref<InputEvent> &p_event) {
	if (p_event.is_null()) {
		return;
	}
	MutexLock lock(buffer_mutex);
	buffered_events.push_back(p_event);
}

void Input::flush_buffered_events() {
	List<Ref<InputEvent>> events;
	{
		MutexLock lock(buffer_mutex);
		events = buffered_events;
		buffered_events.clear();
	}
	// Dispatch runs unlocked, so that a handler may post new events.
	for (const Ref<InputEvent> &event : events) {
		if (event_dispatch_function != nullptr) {
			event_dispatch_function(event);
		}
	}
}

Input::Input() {
	singleton = this;
}

Input::~Input() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
