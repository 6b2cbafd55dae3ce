#pragma once

#include "core/io/file_access.h"

#include <cstdio>

// The host file accessor over POSIX streams: resources, user data and host
// paths all end up here after path resolution.
class FileAccessUnix : public FileAccess {
	OVCLASS(FileAccessUnix, FileAccess);

	FILE *f = nullptr;
	int flags = 0;
	mutable Error last_error = OK;
	String path; // Host path after resolution.
	String path_src; // The path as the caller gave it.

	void _close();
	void check_errors(bool p_write = false) const;

protected:
	UnixPermissionFlags _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, UnixPermissionFlags p_permissions) override;
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;
	Vector<uint8_t> _get_extended_attribute(const String &p_file, const String &p_attribute_name) override;
	Error _set_extended_attribute(const String &p_file, const String &p_attribute_name, const Vector<uint8_t> &p_data) override;
	Error _remove_extended_attribute(const String &p_file, const String &p_attribute_name) override;
	PackedStringArray _get_extended_attributes_list(const String &p_file) override;

	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String &p_file) override;
	uint64_t _get_access_time(const String &p_file) override;
	int64_t _get_size(const String &p_file) override;

public:
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	// Registers this accessor for ACCESS_RESOURCES, ACCESS_USERDATA and
	// ACCESS_FILESYSTEM. The platform calls it at start-up; tests that need real
	// files call it once.
	static void register_defaults();

	bool is_open() const override;

	String get_path() const override;
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override;

	Error resize(int64_t p_length) override;
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override;

	bool file_exists(const String &p_path) override;

	FileAccessUnix() {}
	~FileAccessUnix() override;
};
