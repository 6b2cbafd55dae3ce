#pragma once

#include "core/input/input_event.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/typed_array.h"

// The engine-wide table of named actions ("ui_accept" and the like): each action
// has a deadzone and an ordered list of the events that trigger it. One instance
// serves the engine, created by start-up before the project settings, which read
// its table of built-in actions while they define their defaults. No lock: it
// belongs to the main thread.
class InputMap : public Object {
	OVCLASS(InputMap, Object);

public:
	struct Action {
		float deadzone = 0.0f;
		// Never holds a null event, nor two that match exactly.
		List<Ref<InputEvent>> inputs;
	};

	static constexpr float DEFAULT_DEADZONE = 0.2f;
	// The deadzone of the built-in actions as the project settings store them.
	static constexpr float DEFAULT_TOGGLE_DEADZONE = 0.5f;

private:
	inline static InputMap *singleton = nullptr;

	mutable HashMap<StringName, Action> input_map;
	HashMap<String, List<Ref<InputEvent>>> default_builtin_cache;
	HashMap<String, List<Ref<InputEvent>>> default_builtin_with_overrides_cache;

	List<Ref<InputEvent>>::Element *_find_event(Action &p_action, const Ref<InputEvent> &p_event, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	Array _get_actions();

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	// Null while none exists.
	static InputMap *get_singleton() { return singleton; }

	bool has_action(const StringName &p_action) const;
	TypedArray<StringName> get_actions();
	// Appends a new action; an existing one is reported and kept as it is.
	void add_action(const StringName &p_action, float p_deadzone = DEFAULT_DEADZONE);
	void erase_action(const StringName &p_action);

	float action_get_deadzone(const StringName &p_action);
	void action_set_deadzone(const StringName &p_action, float p_deadzone);
	// Binds the event object itself (not a copy); an event that a bound one
	// already matches exactly is not added again. A key event with device 0 gets
	// the keyboard device, a mouse event the mouse device.
	void action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	bool action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_events(const StringName &p_action);

	// The bound events, or null for an unknown action (not reported).
	const List<Ref<InputEvent>> *action_get_event_list(const StringName &p_action);
	// A copy of the bound events, typed to InputEvent; empty for an unknown
	// action (not reported).
	Array action_get_events(const StringName &p_action);
	bool event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	// Whether the event triggers the action, with its pressed state, strength and
	// position in the action's list where asked.
	bool event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;
	// -1 when the event does not trigger the action.
	int event_get_match_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;

	const HashMap<StringName, Action> &get_action_table() const { return input_map; }

	// Replaces every action by those of the "input/" project settings.
	void load_from_project_settings();
	// Adds the built-in actions for this platform, with their key events only.
	void load_builtin_actions();

	// The error text for an unknown action, with a suggestion of a similar name.
	String describe_missing_action(const StringName &p_action) const;

	// Every built-in action with its default events, feature-tagged variants
	// ("ui_close_dialog.macos") included. Built on the first call.
	const HashMap<String, List<Ref<InputEvent>>> &get_builtin_actions();
	// The built-in actions by plain name, each with the events of the variant
	// that applies on this platform.
	const HashMap<String, List<Ref<InputEvent>>> &get_platform_builtin_actions();

	InputMap();
	~InputMap() override;
};
