#pragma once

#include "core/error/error_list.h"
#include "core/io/compression.h"
#include "core/object/method_bind_types.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

// The one way the engine reads and writes files, whatever lies under a path:
// the host file system, an entry of a mounted pack, a memory buffer, or a
// compressed, encrypted or patched file. Each kind of storage is a subclass;
// this base holds the creation functions per access type, path resolution, the
// typed reads and writes with the byte-order switch, the text and record
// helpers, and the metadata questions asked by path.
//
// Accessors are reference-counted and always held through Ref<FileAccess>. One
// thread uses an accessor at a time; nothing here locks.
class FileAccess : public RefCounted {
	OVCLASS(FileAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES, // "res://" and "uid://"
		ACCESS_USERDATA, // "user://"
		ACCESS_FILESYSTEM, // host paths
		ACCESS_PIPE, // "pipe://"
		ACCESS_MAX,
	};

	enum ModeFlags : int32_t {
		READ = 1,
		WRITE = 2,
		READ_WRITE = 3,
		WRITE_READ = 7,
		// Internal: take the file from the host even when a mounted pack holds the
		// path. Never reaches an implementation's open_internal.
		SKIP_PACK = 16,
	};

	enum UnixPermissionFlags : int64_t {
		UNIX_EXECUTE_OTHER = 0x001,
		UNIX_WRITE_OTHER = 0x002,
		UNIX_READ_OTHER = 0x004,
		UNIX_EXECUTE_GROUP = 0x008,
		UNIX_WRITE_GROUP = 0x010,
		UNIX_READ_GROUP = 0x020,
		UNIX_EXECUTE_OWNER = 0x040,
		UNIX_WRITE_OWNER = 0x080,
		UNIX_READ_OWNER = 0x100,
		UNIX_RESTRICTED_DELETE = 0x200,
		UNIX_SET_GROUP_ID = 0x400,
		UNIX_SET_USER_ID = 0x800,
	};

	enum CompressionMode : int32_t {
		COMPRESSION_FASTLZ = Compression::MODE_FASTLZ,
		COMPRESSION_DEFLATE = Compression::MODE_DEFLATE,
		COMPRESSION_ZSTD = Compression::MODE_ZSTD,
		COMPRESSION_GZIP = Compression::MODE_GZIP,
		COMPRESSION_BROTLI = Compression::MODE_BROTLI,
	};

	typedef Ref<FileAccess> (*CreateFunc)();

	// A "real" in this file is a 64-bit float. Readers of formats that record it
	// (the binary resource loader) set it before reading values.
	bool real_is_double = false;

private:
	bool big_endian = false;
	AccessType _access_type = ACCESS_FILESYSTEM;
	bool is_temp_file = false;
	bool temp_keep_after_use = false;
	String temp_path;

	static CreateFunc create_func[ACCESS_MAX];
	static thread_local Error last_file_open_error;

	template <typename T>
	static Ref<FileAccess> _create_builtin() {
		return memnew(T);
	}

	// Script forms: they record their result in last_file_open_error.
	static Ref<FileAccess> _open(const String &p_path, ModeFlags p_mode_flags);
	static Ref<FileAccess> _create_temp(ModeFlags p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false);
	static Vector<uint8_t> _get_file_as_bytes(const String &p_path);
	static String _get_file_as_string(const String &p_path);

	// Older script forms, kept for callers built against earlier interfaces.
	static Ref<FileAccess> _open_encrypted_bind_compat(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key);
	static Ref<FileAccess> _create_temp_bind_compat(int p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false);
	void _store_8_bind_compat(uint8_t p_dest) { store_8(p_dest); }
	void _store_16_bind_compat(uint16_t p_dest) { store_16(p_dest); }
	void _store_32_bind_compat(uint32_t p_dest) { store_32(p_dest); }
	void _store_64_bind_compat(uint64_t p_dest) { store_64(p_dest); }
	void _store_half_bind_compat(float p_dest) { store_half(p_dest); }
	void _store_float_bind_compat(float p_dest) { store_float(p_dest); }
	void _store_double_bind_compat(double p_dest) { store_double(p_dest); }
	void _store_real_bind_compat(real_t p_real) { store_real(p_real); }
	void _store_buffer_bind_compat(const Vector<uint8_t> &p_buffer) { store_buffer(p_buffer); }
	void _store_line_bind_compat(const String &p_line) { store_line(p_line); }
	void _store_csv_line_bind_compat(const Vector<String> &p_values, const String &p_delim = ",") { store_csv_line(p_values, p_delim); }
	void _store_string_bind_compat(const String &p_string) { store_string(p_string); }
	void _store_var_bind_compat(const Variant &p_var, bool p_full_objects = false) { store_var(p_var, p_full_objects); }
	void _store_pascal_string_bind_compat(const String &p_string) { store_pascal_string(p_string); }
	String _get_as_text_bind_compat(bool p_skip_cr = false) const { return get_as_text(p_skip_cr); }
	Vector<uint8_t> _get_buffer_bind(int64_t p_length) const { return get_buffer(p_length); }
	bool _store_buffer_bind(const Vector<uint8_t> &p_buffer) { return store_buffer(p_buffer); }
	String _get_as_text_bind() const { return get_as_text(); }

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	AccessType get_access_type() const { return _access_type; }

	// Per-path metadata, answered by the concrete accessor (see the static
	// helpers further down, which route packs and missing accessors).
	virtual UnixPermissionFlags _get_unix_permissions(const String &p_file) = 0;
	virtual Error _set_unix_permissions(const String &p_file, UnixPermissionFlags p_permissions) = 0;
	virtual bool _get_hidden_attribute(const String &p_file) = 0;
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) = 0;
	virtual bool _get_read_only_attribute(const String &p_file) = 0;
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) = 0;
	virtual Vector<uint8_t> _get_extended_attribute(const String &p_file, const String &p_attribute_name);
	virtual Error _set_extended_attribute(const String &p_file, const String &p_attribute_name, const Vector<uint8_t> &p_data);
	virtual Error _remove_extended_attribute(const String &p_file, const String &p_attribute_name);
	virtual PackedStringArray _get_extended_attributes_list(const String &p_file);

	// For accessors that wrap another one: the wrapped accessor's own answers.
	static UnixPermissionFlags _wrapped_get_unix_permissions(FileAccess *p_wrapped, const String &p_file) { return p_wrapped->_get_unix_permissions(p_file); }
	static Error _wrapped_set_unix_permissions(FileAccess *p_wrapped, const String &p_file, UnixPermissionFlags p_permissions) { return p_wrapped->_set_unix_permissions(p_file, p_permissions); }
	static bool _wrapped_get_hidden_attribute(FileAccess *p_wrapped, const String &p_file) { return p_wrapped->_get_hidden_attribute(p_file); }
	static Error _wrapped_set_hidden_attribute(FileAccess *p_wrapped, const String &p_file, bool p_hidden) { return p_wrapped->_set_hidden_attribute(p_file, p_hidden); }
	static bool _wrapped_get_read_only_attribute(FileAccess *p_wrapped, const String &p_file) { return p_wrapped->_get_read_only_attribute(p_file); }
	static Error _wrapped_set_read_only_attribute(FileAccess *p_wrapped, const String &p_file, bool p_ro) { return p_wrapped->_set_read_only_attribute(p_file, p_ro); }

	// "res://", "uid://" and "user://" to host paths for this accessor's access
	// type; backslashes become slashes. Host accessors call it on every path.
	virtual String resolve_path(const String &p_path) const;

	// Opens the file; p_mode_flags never carries SKIP_PACK.
	virtual Error open_internal(const String &p_path, int p_mode_flags) = 0;
	virtual uint64_t _get_modified_time(const String &p_file) = 0;
	virtual uint64_t _get_access_time(const String &p_file) = 0;
	virtual int64_t _get_size(const String &p_file) = 0;
	virtual void _set_access_type(AccessType p_access);

	// The decoded text of p_length bytes; used by the line and string readers.
	static String _decode_utf8(const uint8_t *p_bytes, uint64_t p_length);

public:
	virtual bool is_open() const = 0;

	virtual String get_path() const { return String(); }
	virtual String get_path_absolute() const { return String(); }

	virtual void seek(uint64_t p_position) = 0;
	// Position relative to the end (p_position is usually 0 or negative).
	virtual void seek_end(int64_t p_position = 0) = 0;
	virtual uint64_t get_position() const = 0;
	virtual uint64_t get_length() const = 0;
	virtual bool eof_reached() const = 0;

	// Typed reads: little-endian unless big_endian is set. A short read leaves
	// the missing bytes 0; get_error and eof_reached tell the caller.
	virtual uint8_t get_8() const;
	virtual uint16_t get_16() const;
	virtual uint32_t get_32() const;
	virtual uint64_t get_64() const;
	virtual float get_half() const;
	virtual float get_float() const;
	virtual double get_double() const;
	virtual real_t get_real() const;

	// Reads up to p_length bytes; the count read.
	virtual uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const = 0;
	// p_length bytes as an array, shorter when the file ends first.
	Vector<uint8_t> get_buffer(int64_t p_length) const;

	virtual String get_line() const;
	virtual String get_word() const;
	virtual Vector<String> get_csv_line(const String &p_delim = ",") const;
	virtual String get_as_utf8_string() const;
	// The whole file as text; the position is kept.
	String get_as_text() const;
	// The older form: with p_skip_cr every carriage return is removed.
	String get_as_text(bool p_skip_cr) const;

	virtual void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian() const { return big_endian; }

	virtual Error get_error() const = 0;

	virtual Error resize(int64_t p_length) = 0;
	virtual void flush() = 0;

	virtual bool store_8(uint8_t p_dest);
	virtual bool store_16(uint16_t p_dest);
	virtual bool store_32(uint32_t p_dest);
	virtual bool store_64(uint64_t p_dest);
	virtual bool store_half(float p_dest);
	virtual bool store_float(float p_dest);
	virtual bool store_double(double p_dest);
	// Always 4 bytes, whatever real_is_double says.
	virtual bool store_real(real_t p_real);

	virtual bool store_string(const String &p_string);
	virtual bool store_line(const String &p_line);
	virtual bool store_csv_line(const Vector<String> &p_values, const String &p_delim = ",");

	virtual bool store_pascal_string(const String &p_string);
	virtual String get_pascal_string();

	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) = 0;
	// True without writing when the array is empty.
	bool store_buffer(const Vector<uint8_t> &p_buffer);

	// A value as a 32-bit length and its binary encoding.
	Variant get_var(bool p_allow_objects = false) const;
	bool store_var(const Variant &p_var, bool p_full_objects = false);

	virtual void close() = 0;

	// Whether p_name exists for this accessor's kind of storage (the static
	// exists() also asks the mounted packs).
	virtual bool file_exists(const String &p_name) = 0;

	// Opens another file with this accessor; the access type stays.
	virtual Error reopen(const String &p_path, int p_mode_flags);

	/* Creation and opening. */

	// A new, closed accessor of the type; null when none is registered.
	static Ref<FileAccess> create(AccessType p_access);
	// The accessor chosen by the path's prefix ("res://", "uid://", "user://",
	// "pipe://", anything else the file system).
	static Ref<FileAccess> create_for_path(const String &p_path);
	// Read-only opens look in the mounted packs first. Null on failure, with the
	// code in r_error.
	static Ref<FileAccess> open(const String &p_path, int p_mode_flags, Error *r_error = nullptr);
	static bool exists(const String &p_name);

	// A new temporary file in the OS temporary directory, removed when its last
	// reference goes unless p_keep is set.
	static Ref<FileAccess> create_temp(int p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false, Error *r_error = nullptr);
	// Block-compressed files (magic "OCPF") and encrypted files by path.
	static Ref<FileAccess> open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode = COMPRESSION_FASTLZ);
	static Ref<FileAccess> open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	static Ref<FileAccess> open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass);

	// The result of the last script-level open on this thread.
	static Error get_open_error();

	static CreateFunc get_create_func(AccessType p_access);

	// Registers T (default-constructible) as the accessor of an access type.
	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	/* Metadata by path: fixed answers for paths inside mounted packs. */

	static uint64_t get_modified_time(const String &p_file);
	static uint64_t get_access_time(const String &p_file);
	static int64_t get_size(const String &p_file);
	static UnixPermissionFlags get_unix_permissions(const String &p_file);
	static Error set_unix_permissions(const String &p_file, UnixPermissionFlags p_permissions);
	static bool get_hidden_attribute(const String &p_file);
	static Error set_hidden_attribute(const String &p_file, bool p_hidden);
	static bool get_read_only_attribute(const String &p_file);
	static Error set_read_only_attribute(const String &p_file, bool p_ro);
	static Vector<uint8_t> get_extended_attribute(const String &p_file, const String &p_attribute_name);
	static String get_extended_attribute_string(const String &p_file, const String &p_attribute_name);
	static Error set_extended_attribute(const String &p_file, const String &p_attribute_name, const Vector<uint8_t> &p_data);
	static Error set_extended_attribute_string(const String &p_file, const String &p_attribute_name, const String &p_data);
	static Error remove_extended_attribute(const String &p_file, const String &p_attribute_name);
	static PackedStringArray get_extended_attributes_list(const String &p_file);

	// Lower-case hexadecimal digests of the content; empty when it cannot be read.
	static String get_md5(const String &p_file);
	static String get_sha256(const String &p_file);

	/* Whole files. */

	static Vector<uint8_t> get_file_as_bytes(const String &p_path, Error *r_error = nullptr);
	static String get_file_as_string(const String &p_path, Error *r_error = nullptr);

	FileAccess() {}
	~FileAccess() override;
};

BIND_ENUM_TYPE_NAME(FileAccess::ModeFlags, "FileAccess.ModeFlags")
BIND_ENUM_TYPE_NAME(FileAccess::CompressionMode, "FileAccess.CompressionMode")
BIND_ENUM_TYPE_NAME(FileAccess::UnixPermissionFlags, "FileAccess.UnixPermissionFlags")
