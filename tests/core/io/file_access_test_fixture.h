#pragma once

// A fixture for tests that read and write real files: the host file and folder
// accessors registered, an OS whose temporary and user-data folders are a fresh
// folder of the test's own (removed afterwards), and helpers to put bytes into
// files and read them back without going through FileAccess.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "tests/core/os/test_os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class FileAccessTestOS : public TestOS {
public:
	String temp_dir = ".";
	String user_dir;

	String get_temp_dir() const override { return temp_dir; }
	using TestOS::get_user_data_dir;
	String get_user_data_dir() const override { return user_dir; }
};

class HostFilesTest : public ::testing::Test {
protected:
	FileAccessTestOS os;
	std::string dir;

	void SetUp() override {
		FileAccessUnix::register_defaults();
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);

		const char *tmp = std::getenv("TMPDIR");
		std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ov_file_access_XXXXXX";
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back('\0');
		ASSERT_NE(mkdtemp(buffer.data()), nullptr);
		dir = buffer.data();
		os.temp_dir = String::utf8(dir.c_str());
	}

	void TearDown() override {
		std::error_code ignored;
		std::filesystem::remove_all(dir, ignored);
	}

	std::string host(const std::string &p_name) const { return dir + "/" + p_name; }
	String path(const std::string &p_name) const { return String::utf8(host(p_name).c_str()); }

	void write_bytes(const std::string &p_name, const std::vector<uint8_t> &p_bytes) const {
		std::ofstream out(host(p_name), std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char *>(p_bytes.data()), std::streamsize(p_bytes.size()));
	}

	void write_text(const std::string &p_name, const std::string &p_text) const {
		write_bytes(p_name, std::vector<uint8_t>(p_text.begin(), p_text.end()));
	}

	std::vector<uint8_t> read_bytes(const std::string &p_name) const {
		std::ifstream in(host(p_name), std::ios::binary);
		return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	bool host_exists(const std::string &p_name) const { return std::filesystem::exists(host(p_name)); }
};

inline std::vector<uint8_t> bytes_of(const Vector<uint8_t> &p_data) {
	return std::vector<uint8_t>(p_data.ptr(), p_data.ptr() + p_data.size());
}

inline std::string utf8_of(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}
