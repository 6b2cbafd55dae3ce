#include "core/input/input_map.h"

#include "tests/core/error_capture.h"
#include "tests/core/os/test_os.h"

#include "core/os/thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Classes bind their methods and constants on first use, on the main thread.
const bool main_thread_marked = (Thread::make_main_thread(), true);

std::string str(const String &p_string) {
	return p_string.to_utf8().get_data();
}

// The built-in actions in the order the project settings define them.
const char *const builtin_names[] = {
	"ui_accept", "ui_select", "ui_cancel", "ui_close_dialog",
	"ui_close_dialog.macos", "ui_focus_next", "ui_focus_prev", "ui_left",
	"ui_right", "ui_up", "ui_down", "ui_page_up",
	"ui_page_down", "ui_home", "ui_end", "ui_accessibility_drag_and_drop",
	"ui_cut", "ui_copy", "ui_focus_mode", "ui_paste",
	"ui_undo", "ui_redo", "ui_text_completion_query", "ui_text_completion_accept",
	"ui_text_completion_replace", "ui_text_newline", "ui_text_newline_blank", "ui_text_newline_above",
	"ui_text_indent", "ui_text_dedent", "ui_text_backspace", "ui_text_backspace_word",
	"ui_text_backspace_word.macos", "ui_text_backspace_all_to_left", "ui_text_backspace_all_to_left.macos", "ui_text_delete",
	"ui_text_delete_word", "ui_text_delete_word.macos", "ui_text_delete_all_to_right", "ui_text_delete_all_to_right.macos",
	"ui_text_caret_left", "ui_text_caret_word_left", "ui_text_caret_word_left.macos", "ui_text_caret_right",
	"ui_text_caret_word_right", "ui_text_caret_word_right.macos", "ui_text_caret_up", "ui_text_caret_down",
	"ui_text_caret_line_start", "ui_text_caret_line_start.macos", "ui_text_caret_line_end", "ui_text_caret_line_end.macos",
	"ui_text_caret_page_up", "ui_text_caret_page_down", "ui_text_caret_document_start", "ui_text_caret_document_start.macos",
	"ui_text_caret_document_end", "ui_text_caret_document_end.macos", "ui_text_caret_add_below", "ui_text_caret_add_below.macos",
	"ui_text_caret_add_above", "ui_text_caret_add_above.macos", "ui_text_scroll_up", "ui_text_scroll_up.macos",
	"ui_text_scroll_down", "ui_text_scroll_down.macos", "ui_text_select_all", "ui_text_select_word_under_caret",
	"ui_text_select_word_under_caret.macos", "ui_text_add_selection_for_next_occurrence", "ui_text_skip_selection_for_next_occurrence", "ui_text_clear_carets_and_selection",
	"ui_text_toggle_insert_mode", "ui_menu", "ui_text_submit", "ui_unicode_start",
	"ui_graph_duplicate", "ui_graph_delete", "ui_graph_follow_left", "ui_graph_follow_left.macos",
	"ui_graph_follow_right", "ui_graph_follow_right.macos", "ui_filedialog_delete", "ui_filedialog_up_one_level",
	"ui_filedialog_refresh", "ui_filedialog_show_hidden", "ui_filedialog_find", "ui_filedialog_focus_path",
	"ui_filedialog_focus_path.macos", "ui_swap_input_direction", "ui_colorpicker_delete_preset",
};

// How a built-in event reads in a test: the key with its modifier bits, or the
// joypad button or axis with its value, and the device.
struct EventDesc {
	InputEventType type;
	int32_t code; // Key with modifier mask, joypad button or axis.
	float value = 0.0f;
	bool autoremap = false;
	int device = InputEvent::DEVICE_ID_KEYBOARD;

	bool operator==(const EventDesc &p_other) const {
		return type == p_other.type && code == p_other.code && value == p_other.value && autoremap == p_other.autoremap && device == p_other.device;
	}
};

std::ostream &operator<<(std::ostream &r_out, const EventDesc &p_desc) {
	return r_out << "{type " << int(p_desc.type) << ", code " << p_desc.code << ", value " << p_desc.value << ", autoremap " << p_desc.autoremap << ", device " << p_desc.device << "}";
}

EventDesc key(Key p_key) {
	return EventDesc{ InputEventType::KEY, int32_t(p_key) };
}

EventDesc cmd_or_ctrl(Key p_key) {
	EventDesc d = key(KeyModifierMask::CTRL | p_key);
	d.autoremap = true;
	return d;
}

EventDesc button(JoyButton p_button) {
	return EventDesc{ InputEventType::JOY_BUTTON, int32_t(p_button), 0.0f, false, -1 };
}

EventDesc axis(JoyAxis p_axis, float p_value) {
	return EventDesc{ InputEventType::JOY_MOTION, int32_t(p_axis), p_value, false, -1 };
}

EventDesc describe(const Ref<InputEvent> &p_event) {
	EventDesc d{ p_event->get_event_type(), 0 };
	d.device = p_event->get_device();
	Ref<InputEventKey> k = p_event;
	Ref<InputEventJoypadButton> b = p_event;
	Ref<InputEventJoypadMotion> m = p_event;
	if (k.is_valid()) {
		EXPECT_EQ(k->get_physical_keycode(), Key::NONE);
		d.code = int32_t(k->get_keycode_with_modifiers());
		d.autoremap = k->is_command_or_control_autoremap();
	} else if (b.is_valid()) {
		d.code = int32_t(b->get_button_index());
	} else if (m.is_valid()) {
		d.code = int32_t(m->get_axis());
		d.value = m->get_axis_value();
	}
	return d;
}

std::vector<EventDesc> describe(const List<Ref<InputEvent>> &p_events) {
	std::vector<EventDesc> all;
	for (const Ref<InputEvent> &e : p_events) {
		all.push_back(describe(e));
	}
	return all;
}

class InputMapTest : public ::testing::Test {
protected:
	TestOS os;
	InputMap *map = nullptr;

	void SetUp() override { map = memnew(InputMap); }
	void TearDown() override { memdelete(map); }

	Ref<InputEventKey> pressed_key(Key p_key) {
		Ref<InputEventKey> k = InputEventKey::create_reference(p_key);
		k->set_pressed(true);
		return k;
	}
};

// ---------------------------------------------------------------------------
// The built-in table

TEST_F(InputMapTest, BuiltinTableHasTheNinetyOneEntriesInOrder) {
	const HashMap<String, List<Ref<InputEvent>>> &table = map->get_builtin_actions();
	ASSERT_EQ(table.size(), 91u);
	int i = 0;
	for (const KeyValue<String, List<Ref<InputEvent>>> &kv : table) {
		EXPECT_EQ(str(kv.key), builtin_names[i]) << "entry " << i;
		i++;
	}
	// Built once: the same table, the same event objects.
	const Ref<InputEvent> first = table.get("ui_accept").front()->get();
	EXPECT_EQ(&map->get_builtin_actions(), &table);
	EXPECT_EQ(map->get_builtin_actions().get("ui_accept").front()->get(), first);
}

TEST_F(InputMapTest, BuiltinEntriesHoldTheirDefaultEvents) {
	const HashMap<String, List<Ref<InputEvent>>> &table = map->get_builtin_actions();
	struct Case {
		const char *name;
		std::vector<EventDesc> events;
	};
	const Case cases[] = {
		{ "ui_accept", { key(Key::ENTER), key(Key::KP_ENTER), key(Key::SPACE) } },
		{ "ui_select", { button(JoyButton::Y), key(Key::SPACE) } },
		{ "ui_left", { key(Key::LEFT), button(JoyButton::DPAD_LEFT), axis(JoyAxis::LEFT_X, -1.0f) } },
		{ "ui_down", { key(Key::DOWN), button(JoyButton::DPAD_DOWN), axis(JoyAxis::LEFT_Y, 1.0f) } },
		{ "ui_cut", { cmd_or_ctrl(Key::X), key(KeyModifierMask::SHIFT | Key::KEY_DELETE) } },
		{ "ui_redo", { cmd_or_ctrl(KeyModifierMask::SHIFT | Key::Z), cmd_or_ctrl(Key::Y) } },
		{ "ui_close_dialog.macos", { key(KeyModifierMask::META | Key::W), key(Key::ESCAPE) } },
		{ "ui_text_caret_line_start.macos", { key(KeyModifierMask::CTRL | Key::A), cmd_or_ctrl(Key::LEFT), key(Key::HOME) } },
		{ "ui_text_select_word_under_caret.macos", { key(KeyModifierMask::META | KeyModifierMask::CTRL | Key::G) } },
		{ "ui_accessibility_drag_and_drop", {} },
		{ "ui_text_backspace_all_to_left", {} },
		{ "ui_text_delete_all_to_right", {} },
		{ "ui_filedialog_refresh", { key(Key::F5) } },
		{ "ui_swap_input_direction", { cmd_or_ctrl(Key::QUOTELEFT) } },
		{ "ui_colorpicker_delete_preset", { button(JoyButton::X), key(Key::KEY_DELETE) } },
	};
	for (const Case &c : cases) {
		ASSERT_TRUE(table.has(c.name)) << c.name;
		EXPECT_EQ(describe(table.get(c.name)), c.events) << c.name;
	}
	// The joypad axis events are pressed, as their value reaches the threshold.
	EXPECT_TRUE(table.get("ui_left").back()->get()->is_pressed());
}

TEST_F(InputMapTest, NoEventObjectIsSharedBetweenEntries) {
	HashSet<InputEvent *> seen;
	for (const KeyValue<String, List<Ref<InputEvent>>> &kv : map->get_builtin_actions()) {
		for (const Ref<InputEvent> &e : kv.value) {
			EXPECT_FALSE(seen.has(e.ptr())) << str(kv.key);
			seen.insert(e.ptr());
		}
	}
}

TEST_F(InputMapTest, PlatformTableAppliesTheVariantsOfPresentFeatures) {
	const HashMap<String, List<Ref<InputEvent>>> &plain = map->get_platform_builtin_actions();
	EXPECT_EQ(plain.size(), 72u);
	EXPECT_EQ(describe(plain.get("ui_close_dialog")), std::vector<EventDesc>{ key(Key::ESCAPE) });
	EXPECT_TRUE(plain.get("ui_text_delete_all_to_right").is_empty());
	EXPECT_FALSE(plain.has("ui_close_dialog.macos"));
	memdelete(map);

	os.internal_features.push_back("macos");
	map = memnew(InputMap);
	const HashMap<String, List<Ref<InputEvent>>> &mac = map->get_platform_builtin_actions();
	EXPECT_EQ(mac.size(), 72u);
	EXPECT_EQ(describe(mac.get("ui_close_dialog")), (std::vector<EventDesc>{ key(KeyModifierMask::META | Key::W), key(Key::ESCAPE) }));
	EXPECT_EQ(describe(mac.get("ui_text_delete_all_to_right")), std::vector<EventDesc>{ cmd_or_ctrl(Key::KEY_DELETE) });
	// The variant keeps its plain entry's place.
	int i = 0;
	for (const KeyValue<String, List<Ref<InputEvent>>> &kv : mac) {
		if (kv.key == "ui_close_dialog") {
			EXPECT_EQ(i, 3);
		}
		i++;
	}
}

TEST_F(InputMapTest, LoadingBuiltinActionsKeepsOnlyKeyEvents) {
	map->load_builtin_actions();
	EXPECT_EQ(map->get_actions().size(), 72);
	EXPECT_FLOAT_EQ(map->action_get_deadzone("ui_accept"), InputMap::DEFAULT_DEADZONE);
	EXPECT_EQ(map->action_get_event_list("ui_accept")->size(), 3);
	EXPECT_EQ(describe(*map->action_get_event_list("ui_select")), std::vector<EventDesc>{ key(Key::SPACE) });
	EXPECT_EQ(describe(*map->action_get_event_list("ui_left")), std::vector<EventDesc>{ key(Key::LEFT) });
	EXPECT_EQ(describe(*map->action_get_event_list("ui_colorpicker_delete_preset")), std::vector<EventDesc>{ key(Key::KEY_DELETE) });
	EXPECT_TRUE(map->action_get_event_list("ui_accessibility_drag_and_drop")->is_empty());

	EXPECT_TRUE(pressed_key(Key::ENTER)->is_action_pressed("ui_accept"));
	EXPECT_TRUE(pressed_key(KeyModifierMask::CTRL | Key::C)->is_action_pressed("ui_copy", false, true));
	EXPECT_FALSE(pressed_key(Key::C)->is_action("ui_copy"));
}

// ---------------------------------------------------------------------------
// Actions and their events

TEST_F(InputMapTest, ActionsKeepInsertionOrderAndTheirDeadzone) {
	map->add_action("b");
	map->add_action("a", 0.7f);
	map->add_action("c");
	map->erase_action("b");
	map->add_action("b");
	const TypedArray<StringName> actions = map->get_actions();
	ASSERT_EQ(actions.size(), 3);
	EXPECT_EQ(StringName(actions[0]), StringName("a"));
	EXPECT_EQ(StringName(actions[2]), StringName("b"));
	EXPECT_FLOAT_EQ(map->action_get_deadzone("a"), 0.7f);
	EXPECT_FLOAT_EQ(map->action_get_deadzone("b"), 0.2f);
	map->action_set_deadzone("b", 0.4f);
	EXPECT_FLOAT_EQ(map->action_get_deadzone("b"), 0.4f);

	ErrorCapture capture;
	map->add_action("a", 0.1f);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"input_map.has(p_action)\" is true.");
	EXPECT_EQ(capture.last().message, "InputMap already has action \"a\".");
	EXPECT_FLOAT_EQ(map->action_get_deadzone("a"), 0.7f);
}

TEST_F(InputMapTest, UnknownActionsAreReportedWithASuggestion) {
	map->add_action("ui_accept");
	ErrorCapture capture;
	map->erase_action("ui_acept");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!input_map.has(p_action)\" is true.");
	EXPECT_EQ(capture.last().message, "The InputMap action \"ui_acept\" doesn't exist. Did you mean \"ui_accept\"?");

	EXPECT_FLOAT_EQ(map->action_get_deadzone("zzz"), 0.0f);
	EXPECT_EQ(capture.last().error, "Condition \"!input_map.has(p_action)\" is true. Returning: 0.0f");
	EXPECT_EQ(capture.last().message, "The InputMap action \"zzz\" doesn't exist.");

	EXPECT_FALSE(map->action_has_event("zzz", pressed_key(Key::A)));
	EXPECT_EQ(capture.last().error, "Condition \"!input_map.has(p_action)\" is true. Returning: false");

	EXPECT_FALSE(pressed_key(Key::A)->is_action("zzz"));
	EXPECT_EQ(capture.last().error, "Condition \"!E\" is true. Returning: false");
	EXPECT_EQ(capture.count(), 4u);

	// Lookups that answer "nothing" stay silent.
	EXPECT_FALSE(map->has_action("zzz"));
	EXPECT_EQ(map->action_get_event_list("zzz"), nullptr);
	EXPECT_TRUE(map->action_get_events("zzz").is_empty());
	EXPECT_EQ(capture.count(), 4u);
}

TEST_F(InputMapTest, EqualSuggestionScoresKeepTheEarlierAction) {
	map->add_action("jump_a");
	map->add_action("jump_b");
	EXPECT_EQ(str(map->describe_missing_action("jump_c")), "The InputMap action \"jump_c\" doesn't exist. Did you mean \"jump_a\"?");
}

TEST_F(InputMapTest, NullEventsAreRefusedBeforeTheActionIsLookedUp) {
	ErrorCapture capture;
	map->action_add_event("missing", Ref<InputEvent>());
	map->action_erase_event("missing", Ref<InputEvent>());
	EXPECT_FALSE(map->action_has_event("missing", Ref<InputEvent>()));
	EXPECT_FALSE(map->event_is_action(Ref<InputEvent>(), "missing"));
	const std::vector<CapturedReport> reports = capture.reports();
	ASSERT_EQ(reports.size(), 4u);
	for (const CapturedReport &r : reports) {
		EXPECT_EQ(r.error, "Required object \"rp_event\" is null.");
	}
	EXPECT_EQ(reports[0].message, "It's not a reference to a valid InputEvent object.");
	EXPECT_TRUE(reports[1].message.empty());
}

TEST_F(InputMapTest, AddingAnEventBindsTheObjectOnceAndGivesKeysTheKeyboard) {
	map->add_action("act");
	Ref<InputEventKey> first = InputEventKey::create_reference(KeyModifierMask::CTRL | Key::S);
	first->set_device(0);
	map->action_add_event("act", first);
	EXPECT_EQ(first->get_device(), InputEvent::DEVICE_ID_KEYBOARD);
	map->action_add_event("act", InputEventKey::create_reference(KeyModifierMask::CTRL | Key::S));
	Ref<InputEventJoypadButton> pad = InputEventJoypadButton::make_joypad_button_event(JoyButton::A, 0);
	map->action_add_event("act", pad);
	EXPECT_EQ(pad->get_device(), 0);

	const Array events = map->action_get_events("act");
	ASSERT_EQ(events.size(), 2);
	EXPECT_EQ(Ref<InputEvent>(events[0]), Ref<InputEvent>(first));
	EXPECT_TRUE(map->action_has_event("act", InputEventKey::create_reference(KeyModifierMask::CTRL | Key::S)));
	map->action_erase_event("act", InputEventKey::create_reference(KeyModifierMask::CTRL | Key::S));
	EXPECT_EQ(map->action_get_event_list("act")->size(), 1);
	map->action_erase_events("act");
	EXPECT_TRUE(map->action_get_event_list("act")->is_empty());
}

TEST_F(InputMapTest, DeviceOfABindingSelectsWhichDevicesItAnswers) {
	map->add_action("any");
	map->add_action("third");
	map->action_add_event("any", InputEventJoypadButton::make_joypad_button_event(JoyButton::B, -1));
	map->action_add_event("third", InputEventJoypadButton::make_joypad_button_event(JoyButton::B, 3));
	Ref<InputEventJoypadButton> from4 = InputEventJoypadButton::make_joypad_button_event(JoyButton::B, 4);
	from4->set_pressed(true);
	EXPECT_TRUE(from4->is_action_pressed("any"));
	EXPECT_FALSE(from4->is_action("third"));
	from4->set_device(3);
	EXPECT_TRUE(from4->is_action("third"));
}

TEST_F(InputMapTest, ActionStatusReportsStrengthAndIndex) {
	map->add_action("move", 0.2f);
	map->action_add_event("move", InputEventKey::create_reference(Key::LEFT));
	map->action_add_event("move", InputEventJoypadButton::make_joypad_button_event(JoyButton::DPAD_LEFT, -1));
	map->action_add_event("move", InputEventJoypadMotion::make_joypad_motion_event(JoyAxis::LEFT_X, -1.0f, -1));

	Ref<InputEventJoypadMotion> stick = InputEventJoypadMotion::make_joypad_motion_event(JoyAxis::LEFT_X, -0.6f, 1);
	bool pressed = false;
	float strength = 0.0f;
	float raw = 0.0f;
	int index = -1;
	EXPECT_TRUE(map->event_get_action_status(stick, "move", false, &pressed, &strength, &raw, &index));
	EXPECT_TRUE(pressed);
	EXPECT_FLOAT_EQ(strength, 0.5f);
	EXPECT_FLOAT_EQ(raw, 0.6f);
	EXPECT_EQ(index, 2);
	EXPECT_FLOAT_EQ(stick->get_action_strength("move"), 0.5f);
	EXPECT_EQ(map->event_get_match_index(pressed_key(Key::RIGHT), "move"), -1);

	Ref<InputEventAction> fired;
	fired.instantiate();
	fired->set_action("move");
	fired->set_pressed(true);
	fired->set_strength(0.7f);
	EXPECT_TRUE(map->event_get_action_status(fired, "move", false, &pressed, &strength, &raw, &index));
	EXPECT_FLOAT_EQ(strength, 0.7f);
	EXPECT_FLOAT_EQ(raw, 0.7f);
	EXPECT_EQ(index, 3);
}

TEST_F(InputMapTest, EchoesArePressedOnlyWhenAllowed) {
	map->add_action("type");
	map->action_add_event("type", InputEventKey::create_reference(Key::A));
	Ref<InputEventKey> echo = pressed_key(Key::A);
	echo->set_echo(true);
	EXPECT_FALSE(echo->is_action_pressed("type"));
	EXPECT_TRUE(echo->is_action_pressed("type", true));
	EXPECT_FALSE(echo->is_action_released("type"));
}

TEST_F(InputMapTest, SecondMapIsReportedAndNotTheSingleton) {
	ErrorCapture capture;
	InputMap *second = memnew(InputMap);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"singleton\" is true.");
	EXPECT_EQ(capture.last().message, "Singleton in InputMap already exists.");
	EXPECT_EQ(InputMap::get_singleton(), map);
	memdelete(second);
	EXPECT_EQ(InputMap::get_singleton(), map);
}

} // namespace
