// The "input/" project settings that the registry defines from the input map's
// built-in actions, and their way through the project files and back into the
// input map.

#include "core/input/input_map.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "tests/core/config/project_settings_fixture.h"
#include "tests/core/error_capture.h"
#include "tests/core/object/function_callable.h"

#include "core/os/thread.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Classes bind their methods and constants on first use, on the main thread.
const bool main_thread_marked = (Thread::make_main_thread(), true);

std::string str(const String &p_string) {
	return p_string.to_utf8().get_data();
}

// Project files name the event classes, so reading them back needs the classes
// registered as start-up registers them.
void register_event_classes() {
	static bool registered = false;
	if (!registered) {
		registered = true;
		ClassDB::register_abstract_class<InputEvent>();
		ClassDB::register_abstract_class<InputEventFromWindow>();
		ClassDB::register_abstract_class<InputEventWithModifiers>();
		ClassDB::register_class<InputEventKey>();
		ClassDB::register_class<InputEventJoypadButton>();
		ClassDB::register_class<InputEventJoypadMotion>();
		ClassDB::register_class<InputEventAction>();
		ClassDB::register_class<InputEventMIDI>();
		ClassDB::register_class<InputMap>();
	}
}

// A registry created, as at start-up, right after the input map.
class InputSettingsTest : public ProjectSettingsTest {
protected:
	InputMap *map = nullptr;
	TempDir tmp;

	void SetUp() override {
		register_event_classes();
		map = memnew(InputMap);
		ProjectSettingsTest::SetUp();
	}

	void TearDown() override {
		ProjectSettingsTest::TearDown();
		memdelete(map);
	}

	void recreate_settings() {
		memdelete(settings);
		settings = memnew(ProjectSettingsProbe);
	}
};

TEST_F(InputSettingsTest, EveryBuiltinActionBecomesAnInputSetting) {
	const HashMap<String, List<Ref<InputEvent>>> &builtins = map->get_builtin_actions();
	int order = 52;
	for (const KeyValue<String, List<Ref<InputEvent>>> &kv : builtins) {
		const String name = "input/" + kv.key;
		ASSERT_TRUE(settings->has_setting(name)) << str(name);
		const Variant value = settings->get_setting(name);
		ASSERT_EQ(value.get_type(), Variant::DICTIONARY) << str(name);
		const Dictionary action = value;
		ASSERT_EQ(action.size(), 2) << str(name);
		EXPECT_EQ(str(action.keys()[0]), "deadzone");
		EXPECT_EQ(str(action.keys()[1]), "events");
		EXPECT_EQ(action["deadzone"].get_type(), Variant::FLOAT);
		EXPECT_DOUBLE_EQ(double(action["deadzone"]), 0.5);
		const Array events = action["events"];
		ASSERT_EQ(events.size(), kv.value.size()) << str(name);
		int i = 0;
		for (const Ref<InputEvent> &e : kv.value) {
			EXPECT_EQ(Ref<InputEvent>(events[i]), e) << str(name) << " event " << i;
			i++;
		}
		EXPECT_EQ(settings->get_order(name), order++) << str(name);
		EXPECT_FALSE(settings->is_basic(name));
		EXPECT_FALSE(settings->is_internal(name));
		EXPECT_FALSE(settings->needs_restart(name));
		EXPECT_TRUE(settings->initial_value(name).hash_compare(value)) << str(name);
	}
	// The settings after them continue the built-in numbering.
	EXPECT_EQ(settings->get_order("display/window/subwindows/embed_subwindows"), 143);

	const Dictionary cut = settings->get_setting("input/ui_cut");
	const Array cut_events = cut["events"];
	Ref<InputEventKey> cmd_x = cut_events[0];
	ASSERT_TRUE(cmd_x.is_valid());
	EXPECT_EQ(cmd_x->get_keycode(), Key::X);
	EXPECT_TRUE(cmd_x->is_command_or_control_autoremap());
	EXPECT_TRUE(settings->has_setting("input/ui_text_delete_word.macos"));
	EXPECT_TRUE(Array(Dictionary(settings->get_setting("input/ui_accessibility_drag_and_drop"))["events"]).is_empty());
}

TEST_F(InputSettingsTest, InputSettingsAreHiddenFromTheEditor) {
	List<PropertyInfo> properties;
	settings->get_property_list(&properties);
	int seen = 0;
	for (const PropertyInfo &pi : properties) {
		if (pi.name.begins_with("input/")) {
			EXPECT_EQ(pi.usage, uint32_t(PROPERTY_USAGE_STORAGE)) << str(pi.name);
			seen++;
		}
	}
	EXPECT_EQ(seen, 91);
}

TEST_F(InputSettingsTest, WithoutAnInputMapNoInputSettingsAreDefined) {
	memdelete(settings);
	memdelete(map);
	map = nullptr;
	settings = memnew(ProjectSettingsProbe);
	for (const String &name : settings->names()) {
		EXPECT_FALSE(name.begins_with("input/")) << str(name);
	}
	// The settings that follow take the numbers the actions would have had.
	EXPECT_EQ(settings->get_order("display/window/subwindows/embed_subwindows"), 52);
	memdelete(settings);
	map = memnew(InputMap);
	settings = memnew(ProjectSettingsProbe);
}

TEST_F(InputSettingsTest, UnchangedInputSettingsAreNotSaved) {
	ASSERT_TRUE(tmp.ok());
	ASSERT_EQ(settings->save_custom(tmp.file("project.orvane")), OK);
	EXPECT_FALSE(read_text(tmp.file("project.orvane")).contains("input/")) << str(read_text(tmp.file("project.orvane")));
	EXPECT_FALSE(read_text(tmp.file("project.orvane")).contains("[input]"));
}

TEST_F(InputSettingsTest, ChangedActionsReadBackFromTextAndBinaryFiles) {
	ASSERT_TRUE(tmp.ok());
	// A project's own action and a replaced built-in one.
	Dictionary jump;
	jump["deadzone"] = 0.25;
	Array jump_events;
	jump_events.push_back(InputEventKey::create_reference(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::J));
	jump_events.push_back(InputEventJoypadButton::make_joypad_button_event(JoyButton::A, -1));
	jump_events.push_back(InputEventJoypadMotion::make_joypad_motion_event(JoyAxis::RIGHT_Y, 1.0f, 2));
	jump["events"] = jump_events;
	settings->set_setting("input/jump", jump);
	Dictionary accept;
	accept["deadzone"] = 0.5;
	Array accept_events;
	accept_events.push_back(InputEventKey::create_reference(KeyModifierMask::ALT | Key::K));
	accept["events"] = accept_events;
	settings->set_setting("input/ui_accept", accept);

	const String text_path = tmp.file("project.orvane");
	const String bin_path = tmp.file("project.binary");
	ASSERT_EQ(settings->save_custom(text_path), OK);
	ASSERT_EQ(settings->save_custom(bin_path), OK);
	EXPECT_TRUE(read_text(text_path).contains("[input]")) << str(read_text(text_path));

	for (const String &path : { text_path, bin_path }) {
		recreate_settings();
		ErrorCapture capture;
		const Error err = path.ends_with(".orvane") ? settings->_load_settings_text(path) : settings->_load_settings_binary(path);
		ASSERT_EQ(err, OK) << str(path);
		EXPECT_TRUE(capture.empty()) << str(path) << ": " << (capture.empty() ? "" : capture.last().error);

		map->load_from_project_settings();
		ASSERT_TRUE(map->has_action("jump")) << str(path);
		EXPECT_FLOAT_EQ(map->action_get_deadzone("jump"), 0.25f);
		const List<Ref<InputEvent>> *events = map->action_get_event_list("jump");
		ASSERT_EQ(events->size(), 3) << str(path);
		Ref<InputEventKey> k = events->front()->get();
		ASSERT_TRUE(k.is_valid()) << str(path);
		EXPECT_EQ(k->get_keycode(), Key::J);
		EXPECT_TRUE(k->is_command_or_control_autoremap());
		EXPECT_TRUE(k->is_ctrl_pressed());
		EXPECT_TRUE(k->is_shift_pressed());
		EXPECT_FALSE(k->is_meta_pressed());
		Ref<InputEventJoypadButton> b = events->front()->next()->get();
		ASSERT_TRUE(b.is_valid()) << str(path);
		EXPECT_EQ(b->get_button_index(), JoyButton::A);
		EXPECT_EQ(b->get_device(), -1);
		Ref<InputEventJoypadMotion> m = events->back()->get();
		ASSERT_TRUE(m.is_valid()) << str(path);
		EXPECT_EQ(m->get_axis(), JoyAxis::RIGHT_Y);
		EXPECT_FLOAT_EQ(m->get_axis_value(), 1.0f);
		EXPECT_EQ(m->get_device(), 2);

		Ref<InputEventKey> alt_k = InputEventKey::create_reference(KeyModifierMask::ALT | Key::K);
		alt_k->set_pressed(true);
		EXPECT_TRUE(alt_k->is_action_pressed("ui_accept")) << str(path);
		// Unchanged built-ins come from the registry's defaults.
		ASSERT_TRUE(map->has_action("ui_cancel"));
		EXPECT_FLOAT_EQ(map->action_get_deadzone("ui_cancel"), 0.5f);
		EXPECT_EQ(map->get_actions().size(), 92) << str(path);
	}
}

TEST_F(InputSettingsTest, LoadingFromSettingsSkipsEntriesWithoutEventsAndNonEvents) {
	map->add_action("runtime_only");
	Dictionary no_events;
	no_events["deadzone"] = 0.3;
	settings->set_setting("input/broken", no_events);
	settings->set_setting("input/not_a_dictionary", 5);
	Dictionary loose;
	Array events;
	events.push_back(7);
	events.push_back(InputEventKey::create_reference(Key::L));
	loose["events"] = events;
	settings->set_setting("input/loose", loose);

	int emitted = 0;
	ASSERT_EQ(map->connect("project_settings_loaded", Callable(memnew(FunctionCallable([&emitted](const Variant **, int) { emitted++; })))), OK);
	map->load_from_project_settings();
	EXPECT_EQ(emitted, 1);

	EXPECT_FALSE(map->has_action("runtime_only"));
	EXPECT_FALSE(map->has_action("broken"));
	EXPECT_FALSE(map->has_action("not_a_dictionary"));
	ASSERT_TRUE(map->has_action("loose"));
	EXPECT_FLOAT_EQ(map->action_get_deadzone("loose"), InputMap::DEFAULT_DEADZONE);
	EXPECT_EQ(map->action_get_event_list("loose")->size(), 1);
	// Variants are actions of their full name.
	EXPECT_TRUE(map->has_action("ui_close_dialog.macos"));
	EXPECT_EQ(map->get_actions().size(), 92);
}

} // namespace
