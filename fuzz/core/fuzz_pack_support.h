#pragma once

// Shared by the pack fuzz targets: a scratch file of the process's own for the
// input, and a walk that opens and reads every file a mount recorded.

#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/string/print_string.h"
#include "drivers/unix/file_access_unix.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline std::string fuzz_scratch_path(const char *p_suffix) {
	static std::string path;
	if (path.empty()) {
		const char *tmp = std::getenv("TMPDIR");
		std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/ov_fuzz_pack_XXXXXX";
		const int fd = mkstemp(pattern.data());
		if (fd >= 0) {
			close(fd);
			unlink(pattern.c_str());
		}
		path = pattern + p_suffix;
		std::atexit([] { unlink(path.c_str()); });
	}
	return path;
}

inline bool fuzz_write_scratch(const std::string &p_path, const uint8_t *p_data, size_t p_size) {
	FILE *f = fopen(p_path.c_str(), "wb");
	if (f == nullptr) {
		return false;
	}
	const bool ok = p_size == 0 || fwrite(p_data, 1, p_size, f) == p_size;
	fclose(f);
	return ok;
}

// Opens every recorded file and reads a little from its start, middle and end.
inline void fuzz_read_all(const PackedData::PackedDir *p_dir, const String &p_prefix) {
	for (const String &name : p_dir->files) {
		Ref<FileAccess> f = FileAccess::open(p_prefix + name, FileAccess::READ);
		if (f.is_null()) {
			continue;
		}
		uint8_t buf[512];
		f->get_buffer(buf, sizeof(buf));
		const uint64_t length = f->get_length();
		f->seek(length / 2);
		f->get_buffer(buf, sizeof(buf));
		f->seek(3);
		f->get_buffer(buf, sizeof(buf));
		f->seek_end(-16);
		f->get_buffer(buf, sizeof(buf));
		f->get_32();
	}
	for (const KeyValue<String, PackedData::PackedDir *> &E : p_dir->subdirs) {
		fuzz_read_all(E.value, p_prefix + E.key + "/");
	}
}

inline void fuzz_pack_setup() {
	stderr_printing_enabled = false;
	static bool registered = false;
	if (!registered) {
		FileAccessUnix::register_defaults();
		registered = true;
	}
}
