#pragma once

// Shared set-up of the project file fuzz targets: the host file drivers, a
// scratch folder for the input file, and a registry subclass that opens the
// project file readers and writers.

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

class FuzzProjectSettings : public ProjectSettings {
public:
	using ProjectSettings::_load_settings_binary;
	using ProjectSettings::_load_settings_text;

	Dictionary snapshot() const {
		Dictionary all;
		for (const KeyValue<StringName, VariantContainer> &kv : props) {
			all[String(kv.key)] = kv.value.value;
		}
		return all;
	}
};

// The scratch folder, made once per process; the process removes it at exit.
inline const String &fuzz_scratch_dir() {
	static const String dir = [] {
		stderr_printing_enabled = false;
		Thread::make_main_thread();
		StringName::setup();
		Variant::register_types();
		FileAccessUnix::register_defaults();
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
		const char *tmp = getenv("TMPDIR");
		static std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/ov_fuzz_settings_XXXXXX";
		if (mkdtemp(pattern.data()) == nullptr) {
			abort();
		}
		atexit([] {
			const std::string command = "rm -rf '" + pattern + "'";
			(void)!system(command.c_str());
		});
		return String::utf8(pattern.c_str());
	}();
	return dir;
}

inline void fuzz_write_file(const String &p_path, const uint8_t *p_data, size_t p_size) {
	FILE *f = fopen(p_path.to_utf8().get_data(), "wb");
	if (f == nullptr) {
		abort();
	}
	if (p_size > 0 && fwrite(p_data, 1, p_size, f) != p_size) {
		abort();
	}
	fclose(f);
}

// Whether every setting of p_expected is in p_got with the same content.
inline bool fuzz_holds_all(const Dictionary &p_got, const Dictionary &p_expected) {
	for (const Variant &key : p_expected.keys()) {
		if (!p_got.has(key) || !p_got[key].hash_compare(p_expected[key])) {
			return false;
		}
	}
	return true;
}
