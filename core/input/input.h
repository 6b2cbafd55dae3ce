#pragma once

#include "core/input/input_event.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/templates/list.h"

// The input singleton. Events arrive from any thread through
// parse_input_event and are buffered; the main loop flushes the buffer, which
// hands each event, in arrival order, to the dispatch function.
class Input : public Object {
	OVCLASS(Input, Object);

public:
	typedef void (*EventDispatchFunc)(const Ref<InputEvent> &p_event);

private:
	static Input *singleton;

	BinaryMutex buffer_mutex;
	List<Ref<InputEvent>> buffered_events;
	EventDispatchFunc event_dispatch_function = nullptr;

public:
	// Null while none has been created.
	static Input *get_singleton();

	// Takes a new event from any thread.
	void parse_input_event(const Ref<InputEvent> &p_event);
	// Dispatches the buffered events in arrival order; main thread only.
	void flush_buffered_events();
	void set_event_dispatch_function(EventDispatchFunc p_function) { event_dispatch_function = p_function; }

	Input();
	~Input() override;
};
