#pragma once

#include "core/io/dir_access.h"

#include <dirent.h>

// The host directory accessor of POSIX systems. The current directory is kept
// per handle as an absolute host path; the process's working directory is never
// changed. For "res://" and "user://" handles it stays inside their root.
class DirAccessUnix : public DirAccess {
	OVCLASS(DirAccessUnix, DirAccess);

	DIR *dir_stream = nullptr;
	bool _cisdir = false;
	bool _cishidden = false;

protected:
	String current_dir;

	// A path given to an operation, made absolute against the current directory
	// and resolved to a host path.
	String _host_path(const String &p_path) const;

public:
	Error list_dir_begin() override;
	String next_entry() override;
	bool current_is_dir() const override;
	bool current_is_hidden() const override;
	void list_dir_end() override;

	int drive_count() override;
	String drive_name(int p_index) override;

	Error change_dir(const String &p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;
	Error make_dir(const String &p_dir) override;

	bool file_exists(const String &p_file) override;
	bool dir_exists(const String &p_dir) override;

	uint64_t get_space_left() override;

	Error rename(const String &p_from, const String &p_to) override;
	Error remove(const String &p_path) override;

	bool is_link(const String &p_file) override;
	String read_link(const String &p_file) override;
	Error create_link(const String &p_source, const String &p_target) override;

	String get_filesystem_type() const override;
	// Two paths naming the same file or directory (same device and inode).
	bool is_equivalent(const String &p_path_a, const String &p_path_b) const override;

	DirAccessUnix();
	~DirAccessUnix() override;
};
