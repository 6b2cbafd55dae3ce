#include "core/os/os.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/os/thread.h"
#include "tests/core/error_capture.h"
#include "tests/core/os/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

// Records the process requests and maps user folder names to a visible root.
class RecordingOS : public TestOS {
public:
	String locale = "en";
	std::vector<std::string> processes;

	Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) override {
		std::string line = text(p_path);
		for (const String &arg : p_arguments) {
			line += " " + text(arg);
		}
		line += r_child_id != nullptr ? " (id)" : "";
		line += p_open_console ? " (console)" : "";
		processes.push_back(line);
		return OK;
	}
	String get_locale() const override { return locale; }
	String get_user_data_dir(const String &p_user_dir) const override { return "/data/" + p_user_dir; }
	using OS::get_user_data_dir;
};

bool server_says_vulkan(const String &p_feature) {
	return p_feature == "vulkan";
}

TEST(OSBaseTest, FeatureTagsFollowTheirFixedOrder) {
	Thread::make_main_thread();
	RecordingOS os;
	os.internal_features.push_back("pc");
	ProjectSettings settings;
	settings.set_setting("_custom_features", "nothreads,custom_tag");

	EXPECT_TRUE(os.has_feature("testos")); // The identifier: the name lower-cased.
	EXPECT_TRUE(os.has_feature("x86"));
	EXPECT_TRUE(os.has_feature("threads"));
	EXPECT_TRUE(os.has_feature("template_release"));
	EXPECT_FALSE(os.has_feature("nothreads")); // Even as a custom feature.
	EXPECT_TRUE(os.has_feature("custom_tag"));
	EXPECT_TRUE(os.has_feature("pc"));
	EXPECT_FALSE(os.has_feature("movie"));
	os.set_writing_movie(true);
	EXPECT_TRUE(os.has_feature("movie"));
	EXPECT_FALSE(os.has_feature("vulkan"));
	os.set_has_server_feature_callback(server_says_vulkan);
	EXPECT_TRUE(os.has_feature("vulkan"));
	EXPECT_FALSE(os.has_feature("web"));
}

TEST(OSBaseTest, SafeDirNames) {
	TestOS os;
	struct Case {
		const char *input;
		bool allow_paths;
		const char *expected;
	};
	const Case cases[] = {
		{ "..", false, "twodots" },
		{ ".", false, "dot" },
		{ "a/b\\c", false, "a-b-c" },
		{ "  My: Game. ", false, "My- Game" },
		{ "what?*<>|\"", false, "what------" },
		{ "a\\\\b//c", true, "a/b/c" },
		{ "../up", true, "-/up" },
		{ "dir/name...", true, "dir/name-" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text(os.get_safe_dir_name(c.input, c.allow_paths)), c.expected) << c.input;
	}
}

TEST(OSBaseTest, UserDataDirIsNamedFromTheSettings) {
	Thread::make_main_thread();
	RecordingOS os;
	// Without a registry (and with an empty name) the project is unnamed.
	EXPECT_EQ(text(os.get_user_data_dir()), "/data/orvane/app_userdata/[unnamed project]");

	ProjectSettings settings;
	settings.set_setting("application/config/name", "  My: Game. ");
	EXPECT_EQ(text(os.get_user_data_dir()), "/data/orvane/app_userdata/My- Game");

	settings.set_setting("application/config/use_custom_user_dir", true);
	settings.set_setting("application/config/custom_user_dir_name", "studio\\\\game");
	EXPECT_EQ(text(os.get_user_data_dir()), "/data/studio/game");
	// A custom name that sanitises to nothing falls back to the application's.
	settings.set_setting("application/config/custom_user_dir_name", ".");
	EXPECT_EQ(text(os.get_user_data_dir()), "/data/My- Game");
}

TEST(OSBaseTest, NeutralAnswers) {
	RecordingOS os;
	EXPECT_EQ(text(os.get_cwd()), ".");
	EXPECT_EQ(os.set_cwd("/"), ERR_CANT_OPEN);
	EXPECT_EQ(os.get_process_id(), -1);
	EXPECT_EQ(text(os.get_model_name()), "GenericDevice");
	EXPECT_EQ(text(os.get_engine_dir_name()), "orvane");
	EXPECT_EQ(os.get_stdout_type(), OS::STD_HANDLE_UNKNOWN);
	EXPECT_EQ(os.move_to_trash("x"), FAILED);
	EXPECT_EQ(os.shell_open("x"), ERR_UNAVAILABLE);
	void *handle = nullptr;
	EXPECT_EQ(os.open_dynamic_library("libm.so.6", handle), ERR_UNAVAILABLE);
	EXPECT_EQ(text(os.get_platform_string(OS::PLATFORM_STRING_SHOW_IN_FILE_MANAGER)), "Show in File Manager");

	const LocalVector<Variant> keys = os.get_memory_info().get_key_vector();
	ASSERT_EQ(keys.size(), 4u);
	EXPECT_EQ(text(String(keys[0])), "physical");
	EXPECT_EQ(text(String(keys[3])), "stack");

	EXPECT_EQ(text(os.get_locale_language()), "en");
	os.locale = "fil_PH";
	EXPECT_EQ(text(os.get_locale_language()), "fil");
	os.locale = "en_US";
	EXPECT_EQ(text(os.get_locale_language()), "en");
}

TEST(OSBaseTest, ReportingDefaults) {
	RecordingOS os;
	ErrorCapture capture;
	EXPECT_EQ(text(os.get_platform_string(2)), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: \"\"");
	EXPECT_EQ(capture.last().message, "Couldn't find a string for platform string: 2.");

	EXPECT_TRUE(os.get_connected_midi_inputs().is_empty());
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: list");
	EXPECT_EQ(capture.last().message, "MIDI input isn't supported on TestOS.");
	os.open_midi_inputs();
	EXPECT_EQ(capture.last().error, "MIDI input isn't supported on TestOS.");
	EXPECT_EQ(capture.count(), 3u);
}

TEST(OSBaseTest, CommandLineAndRestart) {
	RecordingOS os;
	List<String> args;
	args.push_back("--verbose");
	List<String> user_args;
	user_args.push_back("level2");
	os.set_cmdline("/opt/g\xc3\xa4me/run", args, user_args);
	EXPECT_EQ(text(os.get_executable_path()), "/opt/g\xc3\xa4me/run");
	EXPECT_EQ(os.get_cmdline_args().size(), 1);
	EXPECT_EQ(text(os.get_cmdline_user_args().front()->get()), "level2");

	EXPECT_EQ(os.create_instance(args), OK);
	OS::ProcessID id = 0;
	EXPECT_EQ(os.create_instance(args, &id), OK);
	EXPECT_EQ(os.open_with_program("viewer", user_args), OK);
	EXPECT_EQ(os.processes, (std::vector<std::string>{ "/opt/g\xc3\xa4me/run --verbose", "/opt/g\xc3\xa4me/run --verbose (id)", "viewer level2" }));

	os.set_restart_on_exit(true, args);
	EXPECT_TRUE(os.is_restart_on_exit_set());
	EXPECT_EQ(os.get_restart_on_exit_arguments().size(), 1);
}

class FramePacingTest : public testing::Test {
protected:
	TestOS os;
	Engine engine;

	std::vector<uint32_t> take_delays() {
		std::vector<uint32_t> list(os.delays.ptr(), os.delays.ptr() + os.delays.size());
		os.delays.clear();
		return list;
	}
};

TEST_F(FramePacingTest, FixedDelayOnlyWithoutCap) {
	engine.set_frame_delay(5);
	os.add_frame_delay(true, false);
	os.add_frame_delay(true, false);
	EXPECT_EQ(take_delays(), (std::vector<uint32_t>{ 5000, 5000 }));
	EXPECT_EQ(os.get_frame_delay(true), 5000u);
	// A frame that cannot draw sleeps the low-processor time as well.
	EXPECT_EQ(os.get_frame_delay(false), 15000u);
}

TEST_F(FramePacingTest, MaxFpsPacesAndAStallShortensOneFrameAtMost) {
	engine.set_max_fps(60);
	EXPECT_EQ(os.get_frame_delay(true), 16666u);
	os.add_frame_delay(true, false);
	os.add_frame_delay(true, false);
	EXPECT_EQ(take_delays(), (std::vector<uint32_t>{ 16666, 16666 }));

	os.ticks_usec += 1000000; // A long stall.
	os.add_frame_delay(true, false);
	os.add_frame_delay(true, false);
	os.add_frame_delay(true, false);
	// The stalled frame is late already and the target is pulled to within one
	// frame of now: one more frame runs unpaced (not the whole second's worth
	// of frames), then pacing resumes at the full frame time.
	EXPECT_EQ(take_delays(), (std::vector<uint32_t>{ 16666 }));
}

} // namespace
