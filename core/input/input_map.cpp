#include "core/input/input_map.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

// The null-event refusals of the operations that take an event.
#define INPUT_MAP_REQUIRE_EVENT(m_event, m_retval)                                               \
	if (unlikely((m_event).is_null())) {                                                         \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null."); \
		return m_retval;                                                                         \
	} else                                                                                       \
		((void)0)

#define INPUT_MAP_REQUIRE_EVENT_MSG(m_event, m_msg)                                                     \
	if (unlikely((m_event).is_null())) {                                                                \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null.", m_msg); \
		return;                                                                                         \
	} else                                                                                              \
		((void)0)

InputMap::InputMap() {
	ERR_FAIL_COND_MSG(singleton, "Singleton in InputMap already exists.");
	singleton = this;
}

InputMap::~InputMap() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

String InputMap::describe_missing_action(const StringName &p_action) const {
	const String name = p_action;
	float best_score = 0.0f;
	StringName best;
	for (const KeyValue<StringName, Action> &kv : input_map) {
		const float score = String(kv.key).similarity(name);
		if (score > best_score) {
			best_score = score;
			best = kv.key;
		}
	}
	String message = vformat("The InputMap action \"%s\" doesn't exist.", name);
	if (double(best_score) >= 0.4) {
		message += vformat(" Did you mean \"%s\"?", String(best));
	}
	return message;
}

bool InputMap::has_action(const StringName &p_action) const {
	return input_map.has(p_action);
}

void InputMap::add_action(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(input_map.has(p_action), vformat("InputMap already has action \"%s\".", String(p_action)));
	Action action;
	action.deadzone = p_deadzone;
	input_map.insert(p_action, action);
}

void InputMap::erase_action(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), describe_missing_action(p_action));
	input_map.erase(p_action);
}

TypedArray<StringName> InputMap::get_actions() {
	TypedArray<StringName> actions;
	actions.resize(int(input_map.size()));
	int i = 0;
	for (const KeyValue<StringName, Action> &kv : input_map) {
		actions[i++] = kv.key;
	}
	return actions;
}

Array InputMap::_get_actions() {
	return get_actions();
}

List<Ref<InputEvent>>::Element *InputMap::_find_event(Action &p_action, const Ref<InputEvent> &p_event, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	ERR_FAIL_COND_V(p_event.is_null(), nullptr);
	int i = 0;
	for (List<Ref<InputEvent>>::Element *E = p_action.inputs.front(); E; E = E->next(), i++) {
		const int device = E->get()->get_device();
		if (device != -1 && device != p_event->get_device()) {
			continue;
		}
		if (E->get()->match_for_action(p_event, p_exact_match, p_action.deadzone, r_pressed, r_strength, r_raw_strength)) {
			if (r_event_index != nullptr) {
				*r_event_index = i;
			}
			return E;
		}
	}
	return nullptr;
}

float InputMap::action_get_deadzone(const StringName &p_action) {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), 0.0f, describe_missing_action(p_action));
	return input_map[p_action].deadzone;
}

void InputMap::action_set_deadzone(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), describe_missing_action(p_action));
	input_map[p_action].deadzone = p_deadzone;
}

void InputMap::action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	INPUT_MAP_REQUIRE_EVENT_MSG(p_event, "It's not a reference to a valid InputEvent object.");
	ERR_FAIL_COND_MSG(!input_map.has(p_action), describe_missing_action(p_action));
	Action &action = input_map[p_action];
	if (_find_event(action, p_event, true) != nullptr) {
		return;
	}
	if (p_event->get_device() == 0) {
		const InputEventType type = p_event->get_event_type();
		if (type == InputEventType::KEY) {
			p_event->set_device(InputEvent::DEVICE_ID_KEYBOARD);
		} else if (type == InputEventType::MOUSE_BUTTON || type == InputEventType::MOUSE_MOTION) {
			p_event->set_device(InputEvent::DEVICE_ID_MOUSE);
		}
	}
	action.inputs.push_back(p_event);
}

bool InputMap::action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	INPUT_MAP_REQUIRE_EVENT(p_event, false);
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), false, describe_missing_action(p_action));
	return _find_event(input_map[p_action], p_event, true) != nullptr;
}

void InputMap::action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	INPUT_MAP_REQUIRE_EVENT(p_event, );
	ERR_FAIL_COND_MSG(!input_map.has(p_action), describe_missing_action(p_action));
	Action &action = input_map[p_action];
	List<Ref<InputEvent>>::Element *E = _find_event(action, p_event, true);
	if (E != nullptr) {
		action.inputs.erase(E);
	}
}

void InputMap::action_erase_events(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), describe_missing_action(p_action));
	input_map[p_action].inputs.clear();
}

const List<Ref<InputEvent>> *InputMap::action_get_event_list(const StringName &p_action) {
	Action *action = input_map.getptr(p_action);
	return action != nullptr ? &action->inputs : nullptr;
}

Array InputMap::action_get_events(const StringName &p_action) {
	TypedArray<InputEvent> events;
	const List<Ref<InputEvent>> *list = action_get_event_list(p_action);
	if (list != nullptr) {
		for (const Ref<InputEvent> &event : *list) {
			events.push_back(event);
		}
	}
	return events;
}

bool InputMap::event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	INPUT_MAP_REQUIRE_EVENT(p_event, false);
	return event_get_action_status(p_event, p_action, p_exact_match);
}

int InputMap::event_get_match_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	int index = -1;
	const bool valid = event_get_action_status(p_event, p_action, p_exact_match, nullptr, nullptr, nullptr, &index);
	return valid ? index : -1;
}

bool InputMap::event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	Action *E = input_map.getptr(p_action);
	ERR_FAIL_COND_V_MSG(!E, false, describe_missing_action(p_action));

	Ref<InputEventAction> input_event_action = p_event;
	if (input_event_action.is_valid()) {
		// A fired action answers for itself; its bindings are not consulted.
		const bool pressed = input_event_action->is_pressed();
		const float strength = pressed ? input_event_action->get_strength() : 0.0f;
		if (r_pressed != nullptr) {
			*r_pressed = pressed;
		}
		if (r_strength != nullptr) {
			*r_strength = strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = strength;
		}
		if (r_event_index != nullptr) {
			const int index = input_event_action->get_event_index();
			*r_event_index = index >= 0 ? index : E->inputs.size();
		}
		return input_event_action->get_action() == p_action;
	}

	return _find_event(*E, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength, r_event_index) != nullptr;
}

void InputMap::load_from_project_settings() {
	input_map.clear();

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr) {
		List<PropertyInfo> properties;
		settings->get_property_list(&properties);
		for (const PropertyInfo &pi : properties) {
			if (!pi.name.begins_with("input/")) {
				continue;
			}
			const String name = pi.name.substr(pi.name.find_char('/') + 1);
			const Variant value = settings->get_setting_with_override(StringName(pi.name));
			const Dictionary action = value.get_type() == Variant::DICTIONARY ? Dictionary(value) : Dictionary();
			if (!action.has("events")) {
				continue;
			}
			const float deadzone = action.has("deadzone") ? float(action["deadzone"]) : DEFAULT_DEADZONE;
			add_action(name, deadzone);
			const Array events = action["events"];
			for (int i = 0; i < events.size(); i++) {
				Ref<InputEvent> event = events[i];
				if (event.is_null()) {
					continue;
				}
				action_add_event(name, event);
			}
		}
	}

	emit_signal(StringName("project_settings_loaded"));
}

void InputMap::load_builtin_actions() {
	const HashMap<String, List<Ref<InputEvent>>> &builtins = get_platform_builtin_actions();
	for (const KeyValue<String, List<Ref<InputEvent>>> &kv : builtins) {
		const StringName name = kv.key;
		add_action(name);
		for (const Ref<InputEvent> &event : kv.value) {
			if (event->get_event_type() == InputEventType::KEY) {
				action_add_event(name, event);
			}
		}
	}
}

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtin_actions() {
	if (!default_builtin_cache.is_empty()) {
		return default_builtin_cache;
	}

	// Each entry collects its own new event objects, then is stored under its
	// name; no event object is shared between entries. Joypad events answer
	// every device.
	List<Ref<InputEvent>> inputs;
	auto key = [&inputs](Key p_key) {
		inputs.push_back(InputEventKey::create_reference(p_key));
	};
	auto button = [&inputs](JoyButton p_button) {
		inputs.push_back(InputEventJoypadButton::make_joypad_button_event(p_button, -1));
	};
	auto axis = [&inputs](JoyAxis p_axis, float p_value) {
		inputs.push_back(InputEventJoypadMotion::make_joypad_motion_event(p_axis, p_value, -1));
	};
	auto add = [this, &inputs](const char *p_name) {
		default_builtin_cache.insert(String(p_name), inputs);
		inputs.clear();
	};

	key(Key::ENTER);
	key(Key::KP_ENTER);
	key(Key::SPACE);
	add("ui_accept");

	button(JoyButton::Y);
	key(Key::SPACE);
	add("ui_select");

	key(Key::ESCAPE);
	add("ui_cancel");

	key(Key::ESCAPE);
	add("ui_close_dialog");

	key(KeyModifierMask::META | Key::W);
	key(Key::ESCAPE);
	add("ui_close_dialog.macos");

	key(Key::TAB);
	add("ui_focus_next");

	key(KeyModifierMask::SHIFT | Key::TAB);
	add("ui_focus_prev");

	key(Key::LEFT);
	button(JoyButton::DPAD_LEFT);
	axis(JoyAxis::LEFT_X, -1.0f);
	add("ui_left");

	key(Key::RIGHT);
	button(JoyButton::DPAD_RIGHT);
	axis(JoyAxis::LEFT_X, 1.0f);
	add("ui_right");

	key(Key::UP);
	button(JoyButton::DPAD_UP);
	axis(JoyAxis::LEFT_Y, -1.0f);
	add("ui_up");

	key(Key::DOWN);
	button(JoyButton::DPAD_DOWN);
	axis(JoyAxis::LEFT_Y, 1.0f);
	add("ui_down");

	key(Key::PAGEUP);
	add("ui_page_up");

	key(Key::PAGEDOWN);
	add("ui_page_down");

	key(Key::HOME);
	add("ui_home");

	key(Key::END);
	add("ui_end");

	add("ui_accessibility_drag_and_drop");

	key(KeyModifierMask::CMD_OR_CTRL | Key::X);
	key(KeyModifierMask::SHIFT | Key::KEY_DELETE);
	add("ui_cut");

	key(KeyModifierMask::CMD_OR_CTRL | Key::C);
	key(KeyModifierMask::CMD_OR_CTRL | Key::INSERT);
	add("ui_copy");

	key(KeyModifierMask::CTRL | Key::M);
	add("ui_focus_mode");

	key(KeyModifierMask::CMD_OR_CTRL | Key::V);
	key(KeyModifierMask::SHIFT | Key::INSERT);
	add("ui_paste");

	key(KeyModifierMask::CMD_OR_CTRL | Key::Z);
	add("ui_undo");

	key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::Z);
	key(KeyModifierMask::CMD_OR_CTRL | Key::Y);
	add("ui_redo");

	key(KeyModifierMask::CTRL | Key::SPACE);
	add("ui_text_completion_query");

	key(Key::TAB);
	key(Key::ENTER);
	key(Key::KP_ENTER);
	add("ui_text_completion_accept");

	key(KeyModifierMask::SHIFT | Key::TAB);
	key(KeyModifierMask::SHIFT | Key::ENTER);
	key(KeyModifierMask::SHIFT | Key::KP_ENTER);
	add("ui_text_completion_replace");

	key(Key::ENTER);
	key(Key::KP_ENTER);
	key(KeyModifierMask::SHIFT | Key::ENTER);
	key(KeyModifierMask::SHIFT | Key::KP_ENTER);
	add("ui_text_newline");

	key(KeyModifierMask::CMD_OR_CTRL | Key::ENTER);
	key(KeyModifierMask::CMD_OR_CTRL | Key::KP_ENTER);
	add("ui_text_newline_blank");

	key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::ENTER);
	key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::KP_ENTER);
	add("ui_text_newline_above");

	key(Key::TAB);
	add("ui_text_indent");

	key(KeyModifierMask::SHIFT | Key::TAB);
	add("ui_text_dedent");

	key(Key::BACKSPACE);
	key(KeyModifierMask::SHIFT | Key::BACKSPACE);
	add("ui_text_backspace");

	key(KeyModifierMask::CMD_OR_CTRL | Key::BACKSPACE);
	add("ui_text_backspace_word");

	key(KeyModifierMask::ALT | Key::BACKSPACE);
	add("ui_text_backspace_word.macos");

	add("ui_text_backspace_all_to_left");

	key(KeyModifierMask::CMD_OR_CTRL | Key::BACKSPACE);
	add("ui_text_backspace_all_to_left.macos");

	key(Key::KEY_DELETE);
	add("ui_text_delete");

	key(KeyModifierMask::CMD_OR_CTRL | Key::KEY_DELETE);
	add("ui_text_delete_word");

	key(KeyModifierMask::ALT | Key::KEY_DELETE);
	add("ui_text_delete_word.macos");

	add("ui_text_delete_all_to_right");

	key(KeyModifierMask::CMD_OR_CTRL | Key::KEY_DELETE);
	add("ui_text_delete_all_to_right.macos");

	key(Key::LEFT);
	add("ui_text_caret_left");

	key(KeyModifierMask::CMD_OR_CTRL | Key::LEFT);
	add("ui_text_caret_word_left");

	key(KeyModifierMask::ALT | Key::LEFT);
	add("ui_text_caret_word_left.macos");

	key(Key::RIGHT);
	add("ui_text_caret_right");

	key(KeyModifierMask::CMD_OR_CTRL | Key::RIGHT);
	add("ui_text_caret_word_right");

	key(KeyModifierMask::ALT | Key::RIGHT);
	add("ui_text_caret_word_right.macos");

	key(Key::UP);
	add("ui_text_caret_up");

	key(Key::DOWN);
	add("ui_text_caret_down");

	key(Key::HOME);
	add("ui_text_caret_line_start");

	key(KeyModifierMask::CTRL | Key::A);
	key(KeyModifierMask::CMD_OR_CTRL | Key::LEFT);
	key(Key::HOME);
	add("ui_text_caret_line_start.macos");

	key(Key::END);
	add("ui_text_caret_line_end");

	key(KeyModifierMask::CTRL | Key::E);
	key(KeyModifierMask::CMD_OR_CTRL | Key::RIGHT);
	key(Key::END);
	add("ui_text_caret_line_end.macos");

	key(Key::PAGEUP);
	add("ui_text_caret_page_up");

	key(Key::PAGEDOWN);
	add("ui_text_caret_page_down");

	key(KeyModifierMask::CMD_OR_CTRL | Key::HOME);
	add("ui_text_caret_document_start");

	key(KeyModifierMask::CMD_OR_CTRL | Key::UP);
	key(KeyModifierMask::CMD_OR_CTRL | Key::HOME);
	add("ui_text_caret_document_start.macos");

	key(KeyModifierMask::CMD_OR_CTRL | Key::END);
	add("ui_text_caret_document_end");

	key(KeyModifierMask::CMD_OR_CTRL | Key::DOWN);
	key(KeyModifierMask::CMD_OR_CTRL | Key::END);
	add("ui_text_caret_document_end.macos");

	key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::DOWN);
	add("ui_text_caret_add_below");

	key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::L);
	add("ui_text_caret_add_below.macos");

	key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::UP);
	add("ui_text_caret_add_above");

	key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::O);
	add("ui_text_caret_add_above.macos");

	key(KeyModifierMask::CMD_OR_CTRL | Key::UP);
	add("ui_text_scroll_up");

	key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::ALT | Key::UP);
	add("ui_text_scroll_up.macos");

	key(KeyModifierMask::CMD_OR_CTRL | Key::DOWN);
	add("ui_text_scroll_down");

	key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::ALT | Key::DOWN);
	add("ui_text_scroll_down.macos");

	key(KeyModifierMask::CMD_OR_CTRL | Key::A);
	add("ui_text_select_all");

	key(KeyModifierMask::ALT | Key::G);
	add("ui_text_select_word_under_caret");

	key(KeyModifierMask::META | KeyModifierMask::CTRL | Key::G);
	add("ui_text_select_word_under_caret.macos");

	key(KeyModifierMask::CMD_OR_CTRL | Key::D);
	add("ui_text_add_selection_for_next_occurrence");

	key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::ALT | Key::D);
	add("ui_text_skip_selection_for_next_occurrence");

	key(Key::ESCAPE);
	add("ui_text_clear_carets_and_selection");

	key(Key::INSERT);
	add("ui_text_toggle_insert_mode");

	key(Key::MENU);
	add("ui_menu");

	key(Key::ENTER);
	key(Key::KP_ENTER);
	add("ui_text_submit");

	key(KeyModifierMask::SHIFT | KeyModifierMask::CTRL | Key::U);
	add("ui_unicode_start");

	key(KeyModifierMask::CMD_OR_CTRL | Key::D);
	add("ui_graph_duplicate");

	key(Key::KEY_DELETE);
	add("ui_graph_delete");

	key(KeyModifierMask::CMD_OR_CTRL | Key::LEFT);
	add("ui_graph_follow_left");

	key(KeyModifierMask::ALT | Key::LEFT);
	add("ui_graph_follow_left.macos");

	key(KeyModifierMask::CMD_OR_CTRL | Key::RIGHT);
	add("ui_graph_follow_right");

	key(KeyModifierMask::ALT | Key::RIGHT);
	add("ui_graph_follow_right.macos");

	key(Key::KEY_DELETE);
	add("ui_filedialog_delete");

	key(Key::BACKSPACE);
	add("ui_filedialog_up_one_level");

	key(Key::F5);
	add("ui_filedialog_refresh");

	key(Key::H);
	add("ui_filedialog_show_hidden");

	key(KeyModifierMask::CMD_OR_CTRL | Key::F);
	add("ui_filedialog_find");

	key(KeyModifierMask::CMD_OR_CTRL | Key::L);
	add("ui_filedialog_focus_path");

	key(KeyModifierMask::CMD_OR_CTRL | Key::G);
	key(KeyModifierMask::CMD_OR_CTRL | Key::L);
	add("ui_filedialog_focus_path.macos");

	key(KeyModifierMask::CMD_OR_CTRL | Key::QUOTELEFT);
	add("ui_swap_input_direction");

	button(JoyButton::X);
	key(Key::KEY_DELETE);
	add("ui_colorpicker_delete_preset");

	return default_builtin_cache;
}

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_platform_builtin_actions() {
	if (!default_builtin_with_overrides_cache.is_empty()) {
		return default_builtin_with_overrides_cache;
	}
	const HashMap<String, List<Ref<InputEvent>>> &builtins = get_builtin_actions();
	OS *os = OS::get_singleton();
	auto split = [](const String &p_name, String &r_base, String &r_feature) {
		const Vector<String> parts = p_name.split(".");
		r_base = parts[0];
		r_feature = parts.size() > 1 ? parts[1] : String();
	};

	HashSet<String> overridden;
	for (const KeyValue<String, List<Ref<InputEvent>>> &kv : builtins) {
		String base, feature;
		split(kv.key, base, feature);
		if (!feature.is_empty() && os != nullptr && os->has_feature(feature)) {
			overridden.insert(base);
		}
	}
	for (const KeyValue<String, List<Ref<InputEvent>>> &kv : builtins) {
		String base, feature;
		split(kv.key, base, feature);
		if (feature.is_empty() && overridden.has(base)) {
			continue;
		}
		if (!feature.is_empty() && (os == nullptr || !os->has_feature(feature))) {
			continue;
		}
		default_builtin_with_overrides_cache.insert(base, kv.value);
	}
	return default_builtin_with_overrides_cache;
}

void InputMap::_bind_methods() {
	ClassDB::bind_method("has_action", &InputMap::has_action);
	ClassDB::bind_method("get_actions", &InputMap::_get_actions);
	ClassDB::bind_method("add_action", &InputMap::add_action, DEFVAL(DEFAULT_DEADZONE));
	ClassDB::bind_method("erase_action", &InputMap::erase_action);
	ClassDB::bind_method("action_set_deadzone", &InputMap::action_set_deadzone);
	ClassDB::bind_method("action_get_deadzone", &InputMap::action_get_deadzone);
	ClassDB::bind_method("action_add_event", &InputMap::action_add_event);
	ClassDB::bind_method("action_has_event", &InputMap::action_has_event);
	ClassDB::bind_method("action_erase_event", &InputMap::action_erase_event);
	ClassDB::bind_method("action_erase_events", &InputMap::action_erase_events);
	ClassDB::bind_method("action_get_events", &InputMap::action_get_events);
	ClassDB::bind_method("event_is_action", &InputMap::event_is_action, DEFVAL(false));
	ClassDB::bind_method("load_from_project_settings", &InputMap::load_from_project_settings);

	ADD_SIGNAL(MethodInfo("project_settings_loaded"));
}

void InputMap::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method("add_action", &InputMap::add_action, DEFVAL(DEFAULT_TOGGLE_DEADZONE));
}
