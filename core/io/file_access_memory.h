#pragma once

#include "core/io/file_access.h"

// A file accessor over a byte buffer that the caller owns and keeps alive while
// the accessor uses it. Reads and writes copy straight between the caller's
// memory and the buffer; writing overwrites bytes and never grows the buffer.
// Memory files cannot be opened by path.
class FileAccessMemory : public FileAccess {
	OVCLASS(FileAccessMemory, FileAccess);

	uint8_t *data = nullptr;
	uint64_t length = 0;
	mutable uint64_t pos = 0;

protected:
	UnixPermissionFlags _get_unix_permissions(const String &) override { return UnixPermissionFlags(0); }
	Error _set_unix_permissions(const String &, UnixPermissionFlags) override { return FAILED; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }

	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String &) override { return 0; }
	uint64_t _get_access_time(const String &) override { return 0; }
	int64_t _get_size(const String &) override { return -1; }

public:
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	bool is_open() const override { return data != nullptr; }

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	// Copies min(p_length, bytes left); a warning when that is less than asked.
	// uint64_t(-1) when the accessor is not open or p_dst is null.
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override;
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override;

	// Writes what fits before the end of the buffer; false when that is not all.
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	// The accessor keeps pointing at the buffer.
	void close() override {}

	bool file_exists(const String &) override { return false; }

	// Points the accessor at the caller's buffer, cursor at 0.
	virtual Error open_custom(const uint8_t *p_data, uint64_t p_len);

	FileAccessMemory() {}
};
