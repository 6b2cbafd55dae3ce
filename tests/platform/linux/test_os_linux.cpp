#include "platform/linux/os_linux.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

// Sets an environment variable for the scope and restores it afterwards.
class ScopedEnv {
	std::string name;
	bool had = false;
	std::string old;

public:
	ScopedEnv(const char *p_name, const char *p_value) :
			name(p_name) {
		const char *current = getenv(p_name);
		had = current != nullptr;
		if (had) {
			old = current;
		}
		if (p_value != nullptr) {
			setenv(p_name, p_value, 1);
		} else {
			unsetenv(p_name);
		}
	}
	~ScopedEnv() {
		if (had) {
			setenv(name.c_str(), old.c_str(), 1);
		} else {
			unsetenv(name.c_str());
		}
	}
};

class OSLinuxTest : public testing::Test {
protected:
	OS_Linux os;
};

TEST_F(OSLinuxTest, IsTheSingletonAndNamesItself) {
	EXPECT_EQ(OS::get_singleton(), &os);
	EXPECT_EQ(text(os.get_name()), "Linux");
	EXPECT_TRUE(os.has_feature("linux"));
	EXPECT_TRUE(os.has_feature("pc"));
	EXPECT_FALSE(os.has_feature("windows"));
	EXPECT_FALSE(os.get_version().is_empty());
}

TEST_F(OSLinuxTest, UserDataDirLiesUnderTheXdgDataFolder) {
	{
		ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
		EXPECT_EQ(text(os.get_data_dir()), "/xdg/data");
		EXPECT_EQ(text(os.get_user_data_dir()), "/xdg/data/orvane/app_userdata/[unnamed project]");
		EXPECT_EQ(text(os.get_user_data_dir("studio/game")), "/xdg/data/studio/game");
	}
	{
		ScopedEnv xdg("XDG_DATA_HOME", nullptr);
		ScopedEnv home("HOME", "/home/player");
		EXPECT_EQ(text(os.get_data_dir()), "/home/player/.local/share");
		EXPECT_EQ(text(os.get_config_dir()), "/home/player/.config");
		EXPECT_EQ(text(os.get_user_data_dir("x")), "/home/player/.local/share/x");
		EXPECT_EQ(text(os.expand_home_path("~/saves")), "/home/player/saves");
		EXPECT_EQ(text(os.expand_home_path("~")), "/home/player");
		EXPECT_EQ(text(os.expand_home_path("a~/b")), "a~/b");
	}
	{
		// A relative XDG path is not to be used.
		ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
		ScopedEnv home("HOME", "/home/player");
		EXPECT_EQ(text(os.get_data_dir()), "/home/player/.local/share");
	}
}

TEST_F(OSLinuxTest, EnvironmentSetGetUnset) {
	const String name = "OV_TEST_ENV_" + itos(getpid());
	EXPECT_FALSE(os.has_environment(name));
	EXPECT_EQ(text(os.get_environment(name)), "");
	os.set_environment(name, String::utf8("v\xc3\xa4lue with spaces"));
	EXPECT_TRUE(os.has_environment(name));
	EXPECT_EQ(text(os.get_environment(name)), "v\xc3\xa4lue with spaces");
	os.unset_environment(name);
	EXPECT_FALSE(os.has_environment(name));

	ErrorCapture capture;
	os.set_environment("A=B", "x");
	os.set_environment("", "x");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "Invalid environment variable name '', cannot be empty or include '='.");
	EXPECT_FALSE(os.has_environment("A"));
}

TEST_F(OSLinuxTest, ProcessIdentityAndExecutablePath) {
	EXPECT_EQ(os.get_process_id(), OS::ProcessID(getpid()));
	const String exe = os.get_executable_path();
	EXPECT_TRUE(exe.is_absolute_path());
	EXPECT_TRUE(exe.ends_with("/platform_tests")) << text(exe);
	EXPECT_NE(text(os.get_cwd()), ".");
}

TEST_F(OSLinuxTest, ExecuteCapturesOutputAndExitCode) {
	List<String> args;
	args.push_back("-c");
	args.push_back("printf 'out;'; printf 'err' >&2; exit 3");
	String output;
	int exit_code = -1;
	ASSERT_EQ(os.execute("/bin/sh", args, &output, &exit_code, true), OK);
	EXPECT_EQ(exit_code, 3);
	EXPECT_EQ(text(output), "out;err");

	// Arguments are passed as they are, never through a shell.
	List<String> echo_args;
	echo_args.push_back("$HOME; rm -rf /");
	output = String();
	ASSERT_EQ(os.execute("echo", echo_args, &output, &exit_code), OK);
	EXPECT_EQ(text(output), "$HOME; rm -rf /\n");

	ErrorCapture capture;
	EXPECT_EQ(os.execute("/nonexistent/program", List<String>()), ERR_CANT_FORK);
}

TEST_F(OSLinuxTest, CreatedProcessesRunAndEnd) {
	List<String> args;
	args.push_back("-c");
	args.push_back("exit 7");
	OS::ProcessID pid = 0;
	ASSERT_EQ(os.create_process("/bin/sh", args, &pid), OK);
	for (int i = 0; i < 500 && os.is_process_running(pid); i++) {
		os.delay_usec(10000);
	}
	EXPECT_FALSE(os.is_process_running(pid));
	EXPECT_EQ(os.get_process_exit_code(pid), 7);

	List<String> sleep_args;
	sleep_args.push_back("30");
	ASSERT_EQ(os.create_process("sleep", sleep_args, &pid), OK);
	EXPECT_TRUE(os.is_process_running(pid));
	EXPECT_EQ(os.kill(pid), OK);
	EXPECT_FALSE(os.is_process_running(pid));
}

TEST_F(OSLinuxTest, DynamicLibraryOpenSymbolClose) {
	void *handle = nullptr;
	ASSERT_EQ(os.open_dynamic_library(OV_TEST_DYNLIB, handle), OK);
	void *symbol = nullptr;
	ASSERT_EQ(os.get_dynamic_library_symbol_handle(handle, "ov_test_answer", symbol), OK);
	EXPECT_EQ(reinterpret_cast<int (*)()>(symbol)(), 42);

	ErrorCapture capture;
	EXPECT_EQ(os.get_dynamic_library_symbol_handle(handle, "missing_symbol", symbol, true), ERR_CANT_RESOLVE);
	EXPECT_TRUE(capture.empty()); // Optional: no report.
	EXPECT_EQ(os.get_dynamic_library_symbol_handle(handle, "missing_symbol", symbol), ERR_CANT_RESOLVE);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(os.close_dynamic_library(handle), OK);

	// A system library by its name, and one named without its extension.
	ASSERT_EQ(os.open_dynamic_library("libm.so.6", handle), OK);
	ASSERT_EQ(os.get_dynamic_library_symbol_handle(handle, "cos", symbol), OK);
	EXPECT_EQ(reinterpret_cast<double (*)(double)>(symbol)(0.0), 1.0);
	EXPECT_EQ(os.close_dynamic_library(handle), OK);
	String resolved;
	const String without_extension = String(OV_TEST_DYNLIB).get_basename();
	ASSERT_EQ(os.open_dynamic_library(without_extension, handle, &resolved), OK);
	EXPECT_EQ(text(resolved), OV_TEST_DYNLIB);
	EXPECT_EQ(os.close_dynamic_library(handle), OK);

	EXPECT_EQ(os.open_dynamic_library("/nonexistent/lib.so", handle), ERR_CANT_OPEN);
}

TEST_F(OSLinuxTest, ClocksAdvance) {
	const uint64_t start = os.get_ticks_usec();
	os.delay_usec(2000);
	EXPECT_GE(os.get_ticks_usec() - start, 2000u);
	EXPECT_GT(os.get_system_unix_time(), 1.7e9);
	const OS::SystemDateTime utc = os.get_system_date_time(true);
	EXPECT_GE(utc.year, 2024);
	EXPECT_GE(utc.month, 1);
	EXPECT_LE(utc.month, 12);
	EXPECT_LE(utc.second, 59);
	uint8_t bytes[64] = {};
	EXPECT_EQ(os.get_entropy(bytes, sizeof(bytes)), OK);
}

} // namespace
