#include "core/input/input_event.h"

#include "tests/core/error_capture.h"

#include "core/os/thread.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Classes bind their methods and constants on first use, on the main thread.
const bool main_thread_marked = (Thread::make_main_thread(), true);

Ref<InputEventKey> key_event(Key p_key_with_modifiers, bool p_pressed) {
	Ref<InputEventKey> k;
	k.instantiate();
	const int32_t mods = int32_t(p_key_with_modifiers);
	k->set_keycode(p_key_with_modifiers & KeyModifierMask::CODE_MASK);
	k->set_ctrl_pressed(mods & int32_t(KeyModifierMask::CTRL));
	k->set_shift_pressed(mods & int32_t(KeyModifierMask::SHIFT));
	k->set_alt_pressed(mods & int32_t(KeyModifierMask::ALT));
	k->set_meta_pressed(mods & int32_t(KeyModifierMask::META));
	k->set_pressed(p_pressed);
	return k;
}

TEST(InputEventTest, NewEventsStartOnTheirDevices) {
	Ref<InputEventKey> key;
	key.instantiate();
	Ref<InputEventJoypadButton> button;
	button.instantiate();
	Ref<InputEventJoypadMotion> motion;
	motion.instantiate();
	Ref<InputEventAction> action;
	action.instantiate();
	EXPECT_EQ(key->get_device(), InputEvent::DEVICE_ID_KEYBOARD);
	EXPECT_EQ(button->get_device(), 0);
	EXPECT_EQ(motion->get_device(), 0);
	EXPECT_EQ(action->get_device(), 0);
	EXPECT_FLOAT_EQ(action->get_strength(), 1.0f);
	EXPECT_EQ(action->get_event_index(), -1);
	EXPECT_EQ(key->get_event_type(), InputEventType::KEY);
	EXPECT_EQ(motion->get_event_type(), InputEventType::JOY_MOTION);
	EXPECT_EQ(button->get_event_type(), InputEventType::JOY_BUTTON);
	EXPECT_EQ(action->get_event_type(), InputEventType::ACTION);
}

TEST(InputEventTest, CreateReferenceWithCommandOrControlAutoremapsToControl) {
	Ref<InputEventKey> k = InputEventKey::create_reference(KeyModifierMask::CMD_OR_CTRL | Key::A);
	EXPECT_EQ(k->get_keycode(), Key::A);
	EXPECT_EQ(k->get_physical_keycode(), Key::NONE);
	EXPECT_EQ(k->get_unicode(), uint32_t('A'));
	EXPECT_TRUE(k->is_command_or_control_autoremap());
	EXPECT_TRUE(k->is_ctrl_pressed());
	EXPECT_FALSE(k->is_meta_pressed());
	EXPECT_FALSE(k->is_pressed());
	EXPECT_EQ(k->get_modifiers_mask(), KeyModifierMask::CTRL);
	EXPECT_EQ(k->get_keycode_with_modifiers(), KeyModifierMask::CTRL | Key::A);

	Ref<InputEventKey> esc = InputEventKey::create_reference(Key::ESCAPE, true);
	EXPECT_EQ(esc->get_physical_keycode(), Key::ESCAPE);
	EXPECT_EQ(esc->get_keycode(), Key::NONE);
	EXPECT_EQ(esc->get_unicode(), 0u);

	ErrorCapture capture;
	Ref<InputEventKey> both = InputEventKey::create_reference(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::META | Key::S);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.last().error, "Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
	EXPECT_TRUE(both->is_command_or_control_autoremap());
	EXPECT_FALSE(both->is_meta_pressed());
}

TEST(InputEventTest, AutoremapRefusesDirectControlAndMeta) {
	Ref<InputEventKey> k;
	k.instantiate();
	k->set_meta_pressed(true);
	k->set_command_or_control_autoremap(true);
	EXPECT_TRUE(k->is_ctrl_pressed());
	EXPECT_FALSE(k->is_meta_pressed());

	ErrorCapture capture;
	k->set_ctrl_pressed(false);
	k->set_meta_pressed(true);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"command_or_control_autoremap\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Command or Control autoremapping is enabled, cannot set Control directly!");
	EXPECT_EQ(capture.reports()[1].message, "Command or Control autoremapping is enabled, cannot set Meta directly!");
	EXPECT_TRUE(k->is_ctrl_pressed());
	EXPECT_FALSE(k->is_meta_pressed());

	k->set_command_or_control_autoremap(false);
	EXPECT_FALSE(k->is_ctrl_pressed());
	EXPECT_FALSE(k->is_meta_pressed());
}

TEST(InputEventTest, KeyBindingMatchesHeldModifiersAsASubset) {
	struct Case {
		Key binding;
		Key incoming;
		bool pressed;
		bool exact;
		bool match;
	};
	const Key ctrl_s = KeyModifierMask::CTRL | Key::S;
	const Case cases[] = {
		{ ctrl_s, KeyModifierMask::CTRL | KeyModifierMask::SHIFT | Key::S, true, false, true },
		{ ctrl_s, KeyModifierMask::CTRL | KeyModifierMask::SHIFT | Key::S, true, true, false },
		{ Key::S, ctrl_s, true, false, true },
		{ ctrl_s, Key::S, true, false, false },
		// Releases do not consult the modifiers unless exact match is asked.
		{ ctrl_s, Key::S, false, false, true },
		{ ctrl_s, Key::S, false, true, false },
		{ ctrl_s, ctrl_s, true, true, true },
		{ ctrl_s, KeyModifierMask::CTRL | Key::D, true, false, false },
	};
	for (const Case &c : cases) {
		Ref<InputEventKey> binding = key_event(c.binding, false);
		Ref<InputEventKey> incoming = key_event(c.incoming, c.pressed);
		bool pressed = !c.pressed;
		float strength = -1.0f;
		EXPECT_EQ(binding->match_for_action(incoming, c.exact, 0.5f, &pressed, &strength, nullptr), c.match) << int(c.binding) << " vs " << int(c.incoming);
		if (c.match) {
			EXPECT_EQ(pressed, c.pressed);
			EXPECT_FLOAT_EQ(strength, c.pressed ? 1.0f : 0.0f);
		}
	}
}

TEST(InputEventTest, CommandOrControlBindingMatchesControl) {
	Ref<InputEventKey> copy = InputEventKey::create_reference(KeyModifierMask::CMD_OR_CTRL | Key::C);
	EXPECT_TRUE(copy->match_for_action(key_event(KeyModifierMask::CTRL | Key::C, true), true, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(copy->match_for_action(key_event(KeyModifierMask::META | Key::C, true), false, 0.5f, nullptr, nullptr, nullptr));
}

TEST(InputEventTest, KeyIdentityUsesTheFirstSetKeyField) {
	Ref<InputEventKey> physical_left;
	physical_left.instantiate();
	physical_left->set_physical_keycode(Key::SHIFT);
	physical_left->set_location(KeyLocation::LEFT);
	Ref<InputEventKey> right;
	right.instantiate();
	right->set_physical_keycode(Key::SHIFT);
	right->set_location(KeyLocation::RIGHT);
	EXPECT_FALSE(physical_left->is_match(right));
	physical_left->set_location(KeyLocation::UNSPECIFIED);
	EXPECT_TRUE(physical_left->is_match(right));

	Ref<InputEventKey> empty;
	empty.instantiate();
	EXPECT_FALSE(empty->is_match(empty));

	Ref<InputEventJoypadButton> other_kind;
	other_kind.instantiate();
	EXPECT_FALSE(right->is_match(other_kind));
	EXPECT_FALSE(right->is_match(Ref<InputEvent>()));
}

TEST(InputEventTest, JoypadMotionStrengthFollowsTheDeadzone) {
	Ref<InputEventJoypadMotion> left = InputEventJoypadMotion::make_joypad_motion_event(JoyAxis::LEFT_X, -1.0f, -1);
	EXPECT_TRUE(left->is_pressed());
	EXPECT_EQ(left->get_device(), -1);

	auto incoming = [](float p_value) {
		return InputEventJoypadMotion::make_joypad_motion_event(JoyAxis::LEFT_X, p_value, 0);
	};
	bool pressed = true;
	float strength = -1.0f;
	float raw = -1.0f;
	// Opposite direction: matched without exact match, but neither pressed nor strong.
	EXPECT_TRUE(left->match_for_action(incoming(0.8f), false, 0.2f, &pressed, &strength, &raw));
	EXPECT_FALSE(pressed);
	EXPECT_FLOAT_EQ(strength, 0.0f);
	EXPECT_FLOAT_EQ(raw, 0.0f);
	EXPECT_FALSE(left->match_for_action(incoming(0.8f), true, 0.2f, &pressed, &strength, &raw));

	EXPECT_TRUE(left->match_for_action(incoming(-0.6f), false, 0.2f, &pressed, &strength, &raw));
	EXPECT_TRUE(pressed);
	EXPECT_FLOAT_EQ(strength, 0.5f);
	EXPECT_FLOAT_EQ(raw, 0.6f);

	EXPECT_TRUE(left->match_for_action(incoming(-1.0f), false, 1.0f, &pressed, &strength, nullptr));
	EXPECT_TRUE(pressed);
	EXPECT_FLOAT_EQ(strength, 1.0f);
	EXPECT_TRUE(left->match_for_action(incoming(-0.99f), false, 1.0f, &pressed, nullptr, nullptr));
	EXPECT_FALSE(pressed);

	EXPECT_TRUE(left->match_for_action(incoming(-0.9f), false, std::nanf(""), &pressed, nullptr, nullptr));
	EXPECT_FALSE(pressed);

	Ref<InputEventJoypadMotion> other_axis = InputEventJoypadMotion::make_joypad_motion_event(JoyAxis::LEFT_Y, -1.0f, 0);
	EXPECT_FALSE(left->match_for_action(other_axis, false, 0.2f, nullptr, nullptr, nullptr));
}

TEST(InputEventTest, JoypadAxisOutsideItsRangeIsRefused) {
	Ref<InputEventJoypadMotion> m;
	m.instantiate();
	m->set_axis(JoyAxis::MAX);
	EXPECT_EQ(m->get_axis(), JoyAxis::MAX);
	m->set_axis(JoyAxis::INVALID);
	EXPECT_EQ(m->get_axis(), JoyAxis::INVALID);

	ErrorCapture capture;
	m->set_axis(JoyAxis(11));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX\" is true.");
	EXPECT_EQ(m->get_axis(), JoyAxis::INVALID);

	m->set_axis_value(0.49f);
	EXPECT_FALSE(m->is_pressed());
	m->set_axis_value(-0.5f);
	EXPECT_TRUE(m->is_pressed());
}

TEST(InputEventTest, JoypadButtonMatchesByIndexOnly) {
	Ref<InputEventJoypadButton> y = InputEventJoypadButton::make_joypad_button_event(JoyButton::Y, -1);
	EXPECT_FALSE(y->is_pressed());
	EXPECT_FLOAT_EQ(y->get_pressure(), 0.0f);
	Ref<InputEventJoypadButton> incoming = InputEventJoypadButton::make_joypad_button_event(JoyButton::Y, 3);
	incoming->set_pressed(true);
	bool pressed = false;
	float raw = 0.0f;
	EXPECT_TRUE(y->match_for_action(incoming, true, 0.5f, &pressed, nullptr, &raw));
	EXPECT_TRUE(pressed);
	EXPECT_FLOAT_EQ(raw, 1.0f);
	incoming->set_button_index(JoyButton::X);
	EXPECT_FALSE(y->is_match(incoming));
}

TEST(InputEventTest, ActionStrengthIsClampedToZeroToOne) {
	Ref<InputEventAction> a;
	a.instantiate();
	a->set_strength(1.5f);
	EXPECT_FLOAT_EQ(a->get_strength(), 1.0f);
	a->set_strength(-0.2f);
	EXPECT_FLOAT_EQ(a->get_strength(), 0.0f);
}

} // namespace
