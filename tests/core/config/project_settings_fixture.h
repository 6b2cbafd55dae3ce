#pragma once

// A fresh settings registry per test, beside an OS whose feature tags the test
// chooses, with the host file and directory drivers registered so that the
// project file tests can use real files under a temporary folder of their own.

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "tests/core/os/test_os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Opens the loaders and writers to the tests.
class ProjectSettingsProbe : public ProjectSettings {
public:
	using ProjectSettings::_load_resource_pack;
	using ProjectSettings::_load_settings_binary;
	using ProjectSettings::_load_settings_text;
	using ProjectSettings::_load_settings_text_or_binary;
	using ProjectSettings::_save_settings_binary;
	using ProjectSettings::_save_settings_text;
	using ProjectSettings::_setup;
	using ProjectSettings::_upgrade_settings;
	using ProjectSettings::SavePlan;

	Variant initial_value(const String &p_name) const { return props.has(p_name) ? props[p_name].initial_value : Variant(); }
	bool is_basic(const String &p_name) const { return props[p_name].basic; }
	bool is_internal(const String &p_name) const { return props[p_name].internal; }
	bool needs_restart(const String &p_name) const { return props[p_name].restart_if_changed; }
	int setting_count() const { return int(props.size()); }
	Vector<String> names() const {
		Vector<String> all;
		for (const KeyValue<StringName, VariantContainer> &kv : props) {
			all.push_back(kv.key);
		}
		return all;
	}
	// Every setting as name -> value, for comparing two registries.
	Dictionary snapshot() const {
		Dictionary all;
		for (const KeyValue<StringName, VariantContainer> &kv : props) {
			all[String(kv.key)] = kv.value.value;
		}
		return all;
	}
};

class ProjectSettingsTest : public ::testing::Test {
protected:
	TestOS os;
	ProjectSettingsProbe *settings = nullptr;

	static void register_drivers() {
		static bool registered = false;
		if (!registered) {
			FileAccessUnix::register_defaults();
			registered = true;
		}
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
	}

	void SetUp() override {
		register_drivers();
		settings = memnew(ProjectSettingsProbe);
	}

	void TearDown() override {
		memdelete(settings);
		settings = nullptr;
		// A mounted pack switches "res://" listings to the pack accessor.
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
	}
};

// A temporary folder removed with everything in it when the test ends.
class TempDir {
	std::string path;

public:
	TempDir() {
		const char *tmp = getenv("TMPDIR");
		std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/ov_settings_XXXXXX";
		char *made = mkdtemp(pattern.data());
		if (made != nullptr) {
			path = made;
		}
	}
	~TempDir() {
		if (!path.empty()) {
			const std::string command = "rm -rf '" + path + "'";
			(void)!system(command.c_str());
		}
	}
	TempDir(const TempDir &) = delete;
	TempDir &operator=(const TempDir &) = delete;

	bool ok() const { return !path.empty(); }
	String get() const { return String::utf8(path.c_str()); }
	String file(const String &p_name) const { return get().path_join(p_name); }
};

inline void write_text(const String &p_path, const String &p_text) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid()) << p_path.to_utf8().get_data();
	f->store_string(p_text);
}

inline void write_bytes(const String &p_path, const Vector<uint8_t> &p_bytes) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid()) << p_path.to_utf8().get_data();
	if (!p_bytes.is_empty()) {
		f->store_buffer(p_bytes.ptr(), uint64_t(p_bytes.size()));
	}
}

inline Vector<uint8_t> read_bytes(const String &p_path) {
	return FileAccess::get_file_as_bytes(p_path);
}

inline String read_text(const String &p_path) {
	return FileAccess::get_file_as_string(p_path);
}
