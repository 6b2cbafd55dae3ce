#pragma once

// The registry of files that mounted packs contribute to the resource namespace,
// and the pack sources that mount into it.

#include "core/error/error_list.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

#include <cstdint>

class PackSource;

// One process-wide table from resource paths to the pack entries that answer
// them, with a directory tree of everything mounted and the delta patches queued
// per path. Mounting must not overlap lookups made on other threads: the
// registry takes no lock.
class PackedData {
public:
	// The key of a path: the MD5 of its simplified text without "res://", as two
	// little-endian 64-bit halves, so lookups compare 16 bytes whatever the
	// length of the path.
	struct PathMD5 {
		uint64_t a = 0;
		uint64_t b = 0;

		bool operator==(const PathMD5 &p_other) const { return a == p_other.a && b == p_other.b; }
		bool operator!=(const PathMD5 &p_other) const { return !(*this == p_other); }

		PathMD5() {}
		explicit PathMD5(const Vector<uint8_t> &p_digest);
	};

	struct PathMD5Hasher {
		static uint32_t hash(const PathMD5 &p_key);
	};

	// One mounted entry, copied by value into every accessor that opens it.
	struct PackedFile {
		String pack; // Path of the pack file exactly as it was mounted.
		uint64_t offset = 0; // Absolute offset of the entry's data in the pack file.
		uint64_t size = 0;
		uint8_t md5[16] = {};
		PackSource *src = nullptr; // Not owned; lives as long as the registry.
		bool encrypted = false;
		bool bundle = false; // Sparse pack: the data lives in a separate file.
		bool delta = false; // A delta patch for the file of the same path.
		String salt; // Sparse packs only: mixed into the names of the separate files.
	};

	struct PackedDir {
		PackedDir *parent = nullptr;
		String name;
		HashMap<String, PackedDir *> subdirs; // Owned, in insertion order.
		HashSet<String> files;
	};

private:
	static PackedData *singleton;

	HashMap<PathMD5, PackedFile, PathMD5Hasher> files;
	HashMap<PathMD5, Vector<PackedFile>, PathMD5Hasher> delta_patches;
	Vector<PackSource *> sources;
	PackedDir *root = nullptr;
	bool disabled = false;

	static String _key_text(const String &p_path);
	static PathMD5 _key_of(const String &p_key_text);
	void _free_packed_dirs(PackedDir *p_dir);

public:
	static PackedData *get_singleton() { return singleton; }

	// The registry owns every source added; a null source is ignored.
	void add_pack_source(PackSource *p_source);
	// Offers the pack to each source in order; ERR_FILE_UNRECOGNIZED when none
	// takes it.
	Error add_pack(const String &p_path, bool p_replace_files, uint64_t p_offset);

	// Called by the sources, once per entry of the pack being mounted.
	void add_path(const String &p_pack_path, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted = false, bool p_bundle = false, bool p_delta = false, const String &p_salt = String());
	void remove_path(const String &p_path);

	bool has_path(const String &p_path);
	// Copies the record that answers the path; false when none does.
	bool get_file_entry(const String &p_path, PackedFile *r_file) const;
	Ref<FileAccess> try_open_path(const String &p_path);
	bool has_directory(const String &p_path);

	bool has_delta_patches(const String &p_path) const;
	Vector<PackedFile> get_delta_patches(const String &p_path) const;

	// While disabled, opening files and existence tests bypass the registry.
	void set_disabled(bool p_disabled) { disabled = p_disabled; }
	bool is_disabled() const { return disabled; }

	// The number of recorded entries (delta patches not counted).
	int get_file_count() const { return int(files.size()); }
	PackedDir *get_root() const { return root; }

	// The 32-byte key that decrypts encrypted pack directories and entries: the
	// key fixed at build time, unless the environment variable
	// "ORVANE_PACK_KEY" holds another 64-digit hexadecimal key. The key is never
	// printed.
	static Vector<uint8_t> get_encryption_key();

	PackedData();
	~PackedData();

	PackedData(const PackedData &) = delete;
	PackedData &operator=(const PackedData &) = delete;
};

// A kind of pack that can be mounted into the registry: content packs, zip
// archives, the project's resource directory.
class PackSource {
public:
	// Mounts the pack at p_path whose data begins at p_offset; true when this
	// source recognised it and recorded its entries, false with nothing recorded.
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) = 0;
	// Opens a recorded entry; p_file is the registry's own record.
	virtual Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) = 0;
	virtual ~PackSource() {}
};

// Mounts content packs in the "OVPC" format: stand-alone, appended to an
// executable, or in the executable's "pck" section.
class PackedSourcePCK : public PackSource {
public:
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) override;
};

// Mounts the project's resource directory ("res://") as if it were a pack.
class PackedSourceDirectory : public PackSource {
	void add_directory(const String &p_path, bool p_replace_files);

public:
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) override;
};

// A read-only window onto one pack entry: its byte range inside the pack file
// (or, in a sparse pack, a separate file), decrypted at open when the entry is
// encrypted. Made only by its constructor; each accessor opens the pack file on
// its own.
class FileAccessPack : public FileAccess {
	OVCLASS(FileAccessPack, FileAccess);

	PackedData::PackedFile pf;
	String path;
	mutable uint64_t pos = 0;
	mutable bool eof = false;
	uint64_t off = 0;
	Ref<FileAccess> f;

protected:
	UnixPermissionFlags _get_unix_permissions(const String &/*p_file*/) override { return UnixPermissionFlags(0); }
	Error _set_unix_permissions(const String &/*p_file*/, UnixPermissionFlags /*p_permissions*/) override { return FAILED; }
	bool _get_hidden_attribute(const String &/*p_file*/) override { return false; }
	Error _set_hidden_attribute(const String &/*p_file*/, bool /*p_hidden*/) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &/*p_file*/) override { return false; }
	Error _set_read_only_attribute(const String &/*p_file*/, bool /*p_ro*/) override { return ERR_UNAVAILABLE; }

	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String &/*p_file*/) override { return 0; }
	uint64_t _get_access_time(const String &/*p_file*/) override { return 0; }
	int64_t _get_size(const String &/*p_file*/) override { return -1; }

public:
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	bool is_open() const override;

	String get_path() const override { return path; }
	String get_path_absolute() const override { return path; }

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override { return pos; }
	uint64_t get_length() const override { return pf.size; }
	bool eof_reached() const override { return eof; }

	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	void set_big_endian(bool p_big_endian) override;

	Error get_error() const override;
	Error resize(int64_t /*p_length*/) override { return ERR_UNAVAILABLE; }
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override;

	bool file_exists(const String &/*p_name*/) override { return false; }

	FileAccessPack(const String &p_path, const PackedData::PackedFile &p_file);
	~FileAccessPack() override;
};

// Walks the registry's directory tree: once a pack is mounted, listing
// "res://" shows what the packs hold.
class DirAccessPack : public DirAccess {
	OVCLASS(DirAccessPack, DirAccess);

	PackedData::PackedDir *current = nullptr;
	List<String> list_dirs;
	List<String> list_files;
	bool cdir = false;

	PackedData::PackedDir *_find_dir(const String &p_dir);

public:
	Error list_dir_begin() override;
	String next_entry() override;
	bool current_is_dir() const override { return cdir; }
	bool current_is_hidden() const override { return false; }
	void list_dir_end() override;

	int drive_count() override { return 0; }
	String drive_name(int /*p_index*/) override { return String(); }
	bool shows_drives_as_shortcuts() override { return false; }

	Error change_dir(const String &p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;

	bool file_exists(const String &p_file) override;
	bool dir_exists(const String &p_dir) override;

	Error make_dir(const String &/*p_dir*/) override { return ERR_UNAVAILABLE; }
	Error rename(const String &/*p_from*/, const String &/*p_to*/) override { return ERR_UNAVAILABLE; }
	Error remove(const String &/*p_name*/) override { return ERR_UNAVAILABLE; }

	bool is_link(const String &/*p_file*/) override { return false; }
	String read_link(const String &p_file) override { return p_file; }
	Error create_link(const String &/*p_source*/, const String &/*p_target*/) override { return FAILED; }

	uint64_t get_space_left() override { return 0; }

	String get_filesystem_type() const override { return "PCK"; }
	bool is_case_sensitive(const String &/*p_path*/) const override { return true; }
	bool is_bundle(const String &/*p_file*/) const override { return false; }

	DirAccessPack();
};
