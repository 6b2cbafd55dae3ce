#pragma once

#include "core/io/file_access.h"
#include "core/io/file_access_memory.h"
#include "core/templates/vector.h"

// Serves a pack entry with the delta patches queued for its path applied. The
// patches are applied on the first content operation, so opening costs
// nothing; from then on the patched content is served from memory. Read-only.
class FileAccessPatched : public FileAccess {
	OVCLASS(FileAccessPatched, FileAccess);

	Ref<FileAccess> old_file;
	mutable Vector<uint8_t> patched_file_data;
	mutable Ref<FileAccessMemory> patched_file;
	mutable Error patch_error = OK;
	// Set once the patches are applied; an empty result has no memory accessor.
	mutable bool patched = false;

	Error _apply_patch() const;
	// Applies the patches when that has not happened yet; false when the
	// content cannot be served.
	bool _try_apply_patch() const;

protected:
	UnixPermissionFlags _get_unix_permissions(const String & /*p_file*/) override { return UnixPermissionFlags(0); }
	Error _set_unix_permissions(const String & /*p_file*/, UnixPermissionFlags /*p_permissions*/) override { return FAILED; }
	bool _get_hidden_attribute(const String & /*p_file*/) override { return false; }
	Error _set_hidden_attribute(const String & /*p_file*/, bool /*p_hidden*/) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String & /*p_file*/) override { return false; }
	Error _set_read_only_attribute(const String & /*p_file*/, bool /*p_ro*/) override { return ERR_UNAVAILABLE; }

	Error open_internal(const String & /*p_path*/, int /*p_mode_flags*/) override { return ERR_UNAVAILABLE; }
	uint64_t _get_modified_time(const String & /*p_file*/) override { return 0; }
	uint64_t _get_access_time(const String & /*p_file*/) override { return 0; }
	int64_t _get_size(const String & /*p_file*/) override { return -1; }

public:
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	// Attaches to the open accessor of the base file (closing what was open).
	Error open_custom(const Ref<FileAccess> &p_old_file);

	bool is_open() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override;
	Error resize(int64_t /*p_length*/) override { return ERR_UNAVAILABLE; }
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override;

	bool file_exists(const String &p_name) override;

	FileAccessPatched() {}
	~FileAccessPatched() override;
};
