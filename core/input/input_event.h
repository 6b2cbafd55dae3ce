#pragma once

#include "core/input/input_enums.h"
#include "core/io/resource.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/object/method_bind_types.h"
#include "core/os/keyboard.h"
#include "core/string/string_name.h"

// What get_event_type answers, so that input code can branch on the kind of an
// event without a class test.
enum class InputEventType : int32_t {
	INVALID = -1,
	KEY,
	MOUSE_BUTTON,
	MOUSE_MOTION,
	JOY_MOTION,
	JOY_BUTTON,
	SCREEN_TOUCH,
	SCREEN_DRAG,
	MAGNIFY_GESTURE,
	PAN_GESTURE,
	MIDI,
	SHORTCUT,
	ACTION,
	MAX,
};

// One input occurrence: what happened, on which device. Events are small value
// objects passed as Ref<InputEvent>; the input map stores them as the bindings
// of its actions and compares incoming events against them (match_for_action).
class InputEvent : public Resource {
	OVCLASS(InputEvent, Resource);

	int device = 0;

protected:
	bool canceled = false;
	bool pressed = false;

	static void _bind_methods();

public:
	static constexpr int DEVICE_ID_EMULATION = -1;
	static constexpr int DEVICE_ID_KEYBOARD = 16;
	static constexpr int DEVICE_ID_MOUSE = 32;

	void set_device(int p_device) { device = p_device; }
	int get_device() const { return device; }

	// Questions put to the input map about this event; false (or 0) when no map
	// exists.
	bool is_action(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
	bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;

	bool is_canceled() const { return canceled; }
	bool is_pressed() const { return pressed && !canceled; }
	bool is_released() const { return !pressed && !canceled; }

	virtual bool is_echo() const { return false; }
	// The event in another coordinate space; events without a position answer
	// themselves.
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const;
	// Whether this event, bound to an action, is satisfied by p_event. The
	// outputs are written only on a match and only where given.
	virtual bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const;
	// Whether p_event is the same input as this one.
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const;
	virtual bool is_action_type() const { return false; }
	// Merges a later event into this one; false when they cannot merge.
	virtual bool accumulate(const Ref<InputEvent> &p_event) {
		(void)p_event;
		return false;
	}
	virtual InputEventType get_event_type() const { return InputEventType::INVALID; }
};

// An event that a window received.
class InputEventFromWindow : public InputEvent {
	OVCLASS(InputEventFromWindow, InputEvent);

	int64_t window_id = 0;

protected:
	static void _bind_methods();

public:
	void set_window_id(int64_t p_id) { window_id = p_id; }
	int64_t get_window_id() const { return window_id; }
};

// An event that carries the held modifier keys. With command_or_control_autoremap
// on, Control and Meta follow the platform's command key and cannot be set
// directly; the command key of this platform is Control.
class InputEventWithModifiers : public InputEventFromWindow {
	OVCLASS(InputEventWithModifiers, InputEventFromWindow);

	bool command_or_control_autoremap = false;
	bool shift_pressed = false;
	bool alt_pressed = false;
	bool meta_pressed = false;
	bool ctrl_pressed = false;

protected:
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;

public:
	void set_command_or_control_autoremap(bool p_enabled);
	bool is_command_or_control_autoremap() const { return command_or_control_autoremap; }
	bool is_command_or_control_pressed() const { return ctrl_pressed; }

	void set_shift_pressed(bool p_pressed) { shift_pressed = p_pressed; }
	bool is_shift_pressed() const { return shift_pressed; }
	void set_alt_pressed(bool p_pressed) { alt_pressed = p_pressed; }
	bool is_alt_pressed() const { return alt_pressed; }
	void set_ctrl_pressed(bool p_pressed);
	bool is_ctrl_pressed() const { return ctrl_pressed; }
	void set_meta_pressed(bool p_pressed);
	bool is_meta_pressed() const { return meta_pressed; }

	// The held modifiers as KeyModifierMask bits; CMD_OR_CTRL is never part of it.
	KeyModifierMask get_modifiers_mask() const;
	// Copies Alt, Shift, Control and Meta (not the autoremap flag) through the
	// checked setters.
	void copy_modifiers_from(const InputEventWithModifiers &p_other);
};

// A keyboard key, pressed or released.
class InputEventKey : public InputEventWithModifiers {
	OVCLASS(InputEventKey, InputEventWithModifiers);

	Key keycode = Key::NONE;
	Key physical_keycode = Key::NONE;
	Key key_label = Key::NONE;
	uint32_t unicode = 0;
	KeyLocation location = KeyLocation::UNSPECIFIED;
	bool echo = false;

	// Whether this event's first set key field identifies the same key as p_other.
	bool _key_identity(const InputEventKey &p_other) const;

protected:
	static void _bind_methods();

public:
	void set_pressed(bool p_pressed) { pressed = p_pressed; }

	void set_keycode(Key p_keycode) { keycode = p_keycode; }
	Key get_keycode() const { return keycode; }
	void set_physical_keycode(Key p_keycode) { physical_keycode = p_keycode; }
	Key get_physical_keycode() const { return physical_keycode; }
	void set_key_label(Key p_key_label) { key_label = p_key_label; }
	Key get_key_label() const { return key_label; }
	void set_unicode(uint32_t p_unicode) { unicode = p_unicode; }
	uint32_t get_unicode() const { return unicode; }
	void set_location(KeyLocation p_location) { location = p_location; }
	KeyLocation get_location() const { return location; }
	void set_echo(bool p_echo) { echo = p_echo; }
	bool is_echo() const override { return echo; }

	Key get_keycode_with_modifiers() const;
	Key get_physical_keycode_with_modifiers() const;
	Key get_key_label_with_modifiers() const;

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	InputEventType get_event_type() const override { return InputEventType::KEY; }

	// A released key event for a key code that may carry modifier bits, as a
	// logical or a physical key.
	static Ref<InputEventKey> create_reference(Key p_keycode_with_modifier_masks, bool p_physical = false);

	InputEventKey();
};

// A joypad axis position.
class InputEventJoypadMotion : public InputEvent {
	OVCLASS(InputEventJoypadMotion, InputEvent);

	JoyAxis axis = JoyAxis::LEFT_X;
	float axis_value = 0.0f;

protected:
	static void _bind_methods();

public:
	void set_axis(JoyAxis p_axis);
	JoyAxis get_axis() const { return axis; }
	// Also presses the event when the value reaches 0.5 in magnitude.
	void set_axis_value(float p_value);
	float get_axis_value() const { return axis_value; }

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	InputEventType get_event_type() const override { return InputEventType::JOY_MOTION; }

	static Ref<InputEventJoypadMotion> make_joypad_motion_event(JoyAxis p_axis, float p_value, int p_device);
};

// A joypad button, pressed or released.
class InputEventJoypadButton : public InputEvent {
	OVCLASS(InputEventJoypadButton, InputEvent);

	JoyButton button_index = JoyButton::A;
	float pressure = 0.0f;

protected:
	static void _bind_methods();

public:
	void set_button_index(JoyButton p_index) { button_index = p_index; }
	JoyButton get_button_index() const { return button_index; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	InputEventType get_event_type() const override { return InputEventType::JOY_BUTTON; }

	static Ref<InputEventJoypadButton> make_joypad_button_event(JoyButton p_button, int p_device);
};

// One MIDI message from an input device; every field starts at 0.
class InputEventMIDI : public InputEvent {
	OVCLASS(InputEventMIDI, InputEvent);

	int channel = 0;
	MIDIMessage message = MIDIMessage::NONE;
	int pitch = 0;
	int velocity = 0;
	int instrument = 0;
	int pressure = 0;
	int controller_number = 0;
	int controller_value = 0;

protected:
	static void _bind_methods();

public:
	void set_channel(int p_channel) { channel = p_channel; }
	int get_channel() const { return channel; }
	void set_message(MIDIMessage p_message) { message = p_message; }
	MIDIMessage get_message() const { return message; }
	void set_pitch(int p_pitch) { pitch = p_pitch; }
	int get_pitch() const { return pitch; }
	void set_velocity(int p_velocity) { velocity = p_velocity; }
	int get_velocity() const { return velocity; }
	void set_instrument(int p_instrument) { instrument = p_instrument; }
	int get_instrument() const { return instrument; }
	void set_pressure(int p_pressure) { pressure = p_pressure; }
	int get_pressure() const { return pressure; }
	void set_controller_number(int p_controller_number) { controller_number = p_controller_number; }
	int get_controller_number() const { return controller_number; }
	void set_controller_value(int p_controller_value) { controller_value = p_controller_value; }
	int get_controller_value() const { return controller_value; }

	InputEventType get_event_type() const override { return InputEventType::MIDI; }
};

// An action of the input map fired directly, with a strength.
class InputEventAction : public InputEvent {
	OVCLASS(InputEventAction, InputEvent);

	StringName action;
	float strength = 1.0f;
	int event_index = -1;

protected:
	static void _bind_methods();

public:
	void set_action(const StringName &p_action) { action = p_action; }
	StringName get_action() const { return action; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	// Clamped to 0..1.
	void set_strength(float p_strength);
	float get_strength() const { return strength; }
	void set_event_index(int p_index) { event_index = p_index; }
	int get_event_index() const { return event_index; }

	virtual bool matches_action_name(const StringName &p_name) const { return action == p_name; }

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	InputEventType get_event_type() const override { return InputEventType::ACTION; }
};

BIND_ENUM_TYPE_NAME(Key, "Key")
BIND_ENUM_TYPE_NAME(KeyModifierMask, "KeyModifierMask")
BIND_ENUM_TYPE_NAME(KeyLocation, "KeyLocation")
BIND_ENUM_TYPE_NAME(JoyButton, "JoyButton")
BIND_ENUM_TYPE_NAME(JoyAxis, "JoyAxis")
BIND_ENUM_TYPE_NAME(MIDIMessage, "MIDIMessage")
