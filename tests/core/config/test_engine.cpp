#include "core/config/engine.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

class EngineTest : public testing::Test {
protected:
	Engine engine;
	Object first;
	Object second;
};

TEST_F(EngineTest, IsTheSingletonWhileItLives) {
	EXPECT_EQ(Engine::get_singleton(), &engine);
	{
		Engine *other = memnew(Engine);
		EXPECT_EQ(Engine::get_singleton(), other);
		memdelete(other);
	}
	// Only the instance the pointer names clears it.
	EXPECT_EQ(Engine::get_singleton(), nullptr);
}

TEST_F(EngineTest, SingletonsRegisterAndLookUpByName) {
	Engine::Singleton entry("Alpha", &first, "Object");
	entry.user_created = true;
	engine.add_singleton(entry);
	engine.add_singleton(Engine::Singleton("Beta", &second));

	EXPECT_TRUE(engine.has_singleton("Alpha"));
	EXPECT_EQ(engine.get_singleton_object("Alpha"), &first);
	EXPECT_EQ(engine.get_singleton_object("Beta"), &second);
	EXPECT_TRUE(engine.is_singleton_user_created("Alpha"));
	EXPECT_FALSE(engine.is_singleton_user_created("Beta"));
	EXPECT_FALSE(engine.is_singleton_editor_only("Alpha"));

	List<Engine::Singleton> list;
	engine.get_singletons(&list);
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.front()->get().name, StringName("Alpha"));
	EXPECT_EQ(list.front()->get().class_name, StringName("Object"));
	EXPECT_EQ(list.back()->get().name, StringName("Beta"));

	engine.remove_singleton("Alpha");
	EXPECT_FALSE(engine.has_singleton("Alpha"));
	list.clear();
	engine.get_singletons(&list);
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list.front()->get().name, StringName("Beta"));
}

TEST_F(EngineTest, RegistryRefusalsReportAndChangeNothing) {
	engine.add_singleton(Engine::Singleton("Alpha", &first));
	ErrorCapture capture;

	engine.add_singleton(Engine::Singleton("Alpha", &second));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"singleton_ptrs.has(p_singleton.name)\" is true.");
	EXPECT_EQ(capture.last().message, "Can't register singleton 'Alpha' because it already exists.");
	EXPECT_EQ(engine.get_singleton_object("Alpha"), &first);
	List<Engine::Singleton> list;
	engine.get_singletons(&list);
	EXPECT_EQ(list.size(), 1);

	capture.clear();
	EXPECT_FALSE(engine.has_singleton("Missing"));
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(engine.get_singleton_object("Missing"), nullptr);
	EXPECT_EQ(capture.last().error, "Condition \"!E\" is true. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Failed to retrieve non-existent singleton 'Missing'.");
	EXPECT_FALSE(engine.is_singleton_user_created("Missing"));
	EXPECT_EQ(capture.last().error, "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false");
	engine.remove_singleton("Missing");
	EXPECT_EQ(capture.last().error, "Condition \"!singleton_ptrs.has(p_name)\" is true.");
	EXPECT_EQ(capture.count(), 3u);
}

TEST_F(EngineTest, RatesAreValidatedAndClamped) {
	ErrorCapture capture;
	engine.set_physics_ticks_per_second(0);
	EXPECT_EQ(capture.last().message, "Engine iterations per second must be greater than 0.");
	EXPECT_EQ(capture.last().error, "Condition \"p_ips <= 0\" is true.");
	engine.set_max_physics_steps_per_frame(-3);
	EXPECT_EQ(capture.last().message, "Maximum number of physics steps per frame must be greater than 0.");
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine.get_effective_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);

	engine.set_physics_ticks_per_second(120);
	engine.set_max_physics_steps_per_frame(4);
	EXPECT_EQ(engine.get_effective_physics_ticks_per_second(), 120);
	EXPECT_EQ(engine.get_effective_max_physics_steps_per_frame(), 4);

	engine.set_max_fps(-5);
	EXPECT_EQ(engine.get_max_fps(), 0);
	engine.set_audio_output_latency(0);
	EXPECT_EQ(engine.get_audio_output_latency(), 1);
	engine.set_physics_jitter_fix(-1);
	EXPECT_EQ(engine.get_physics_jitter_fix(), 0.0);
	engine.set_time_scale(-2.0); // Unchecked.
	EXPECT_EQ(engine.get_effective_time_scale(), -2.0);
	EXPECT_EQ(engine.get_frames_per_second(), 1.0);
}

TEST_F(EngineTest, OutputSwitchesAreTheProcessWideOnes) {
	engine.set_print_to_stdout(false);
	EXPECT_FALSE(stdout_printing_enabled);
	engine.set_print_error_messages(false);
	EXPECT_FALSE(stderr_printing_enabled);
	EXPECT_FALSE(engine.is_printing_error_messages());
	engine.set_print_to_stdout(true);
	engine.set_print_error_messages(true);
	EXPECT_TRUE(engine.is_printing_to_stdout());
}

TEST_F(EngineTest, VersionInfoHasItsKeysInOrder) {
	const Dictionary info = engine.get_version_info();
	const char *keys[] = { "major", "minor", "patch", "hex", "status", "build", "hash", "timestamp", "string" };
	const LocalVector<Variant> key_vector = info.get_key_vector();
	ASSERT_EQ(key_vector.size(), std::size(keys));
	for (uint32_t i = 0; i < key_vector.size(); i++) {
		EXPECT_EQ(text(String(key_vector[i])), keys[i]);
	}
	EXPECT_EQ(int(info["hex"]), 0x040702);
	EXPECT_EQ(text(String(info["string"])), "4.7.2-stable (custom_build)");
	const String hash = info["hash"];
	EXPECT_TRUE(hash == "unknown" || hash.length() == 40);
	EXPECT_EQ(text(engine.get_architecture_name()), "x86_64");
	EXPECT_TRUE(engine.get_author_info().has("lead_developers"));
	EXPECT_EQ(engine.get_donor_info().size(), 8);
	EXPECT_FALSE(engine.get_license_text().is_empty());
}

} // namespace
