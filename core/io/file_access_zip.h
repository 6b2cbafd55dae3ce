#pragma once

// Zip archives ("zip", "pcz") mounted as packs, and the read-only accessor over
// one of their entries, which decompresses it on the fly.

#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/zip_io.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

class ZipArchive : public PackSource {
public:
	struct File {
		int package = -1;
		unz_file_pos file_pos;
		File() {
			file_pos.pos_in_zip_directory = 0;
			file_pos.num_of_file = 0;
		}
	};

private:
	struct Package {
		String filename;
	};

	static ZipArchive *instance;

	Vector<Package> packages;
	HashMap<String, File> files;

public:
	// The process-wide source, made on first use. The pack registry owns it
	// once added with PackedData::add_pack_source.
	static ZipArchive *get_singleton();

	void close_handle(unzFile p_file) const;
	// A new archive handle standing on the opened entry, or null.
	unzFile get_file_handle(const String &p_file) const;

	bool file_exists(const String &p_name) const;

	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) override;

	ZipArchive();
	~ZipArchive() override;
};

class FileAccessZip : public FileAccess {
	OVCLASS(FileAccessZip, FileAccess);

	unzFile zfile = nullptr;
	unz_file_info64 file_info;
	mutable bool eof = false;

	// Opens the entry without testing the mode; ZipArchive::get_file uses it.
	Error _open(const String &p_path);

protected:
	UnixPermissionFlags _get_unix_permissions(const String & /*p_file*/) override { return UnixPermissionFlags(0); }
	Error _set_unix_permissions(const String & /*p_file*/, UnixPermissionFlags /*p_permissions*/) override { return FAILED; }
	bool _get_hidden_attribute(const String & /*p_file*/) override { return false; }
	Error _set_hidden_attribute(const String & /*p_file*/, bool /*p_hidden*/) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String & /*p_file*/) override { return false; }
	Error _set_read_only_attribute(const String & /*p_file*/, bool /*p_ro*/) override { return ERR_UNAVAILABLE; }

	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String & /*p_file*/) override { return 0; }
	uint64_t _get_access_time(const String & /*p_file*/) override { return 0; }
	int64_t _get_size(const String & /*p_file*/) override { return -1; }

public:
	friend class ZipArchive;

	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	bool is_open() const override { return zfile != nullptr; }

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
	void _close();

	bool file_exists(const String & /*p_name*/) override { return false; }

	FileAccessZip();
	~FileAccessZip() override;
};
