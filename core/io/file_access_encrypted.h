#pragma once

#include "core/io/file_access.h"
#include "core/templates/vector.h"

#include <cstdint>

// Reads and writes a block protected by AES-256 in CFB mode with an MD5 check of
// the plain content, inside another open accessor (the base). Reading decrypts
// the whole block into memory at open; writing collects everything in memory and
// encrypts it into the base at close. Block layout, numbers little-endian:
// ["OVEC" magic, optional] [16 MD5 of the plain data] [8 plain length]
// [16 IV] [plain data zero-padded to a multiple of 16, encrypted].
class FileAccessEncrypted : public FileAccess {
	OVCLASS(FileAccessEncrypted, FileAccess);

public:
	enum Mode : int32_t {
		MODE_READ,
		MODE_WRITE,
		MODE_MAX,
	};

private:
	Vector<uint8_t> iv;
	Vector<uint8_t> key;
	bool writing = false;
	Ref<FileAccess> file;
	uint64_t base = 0;
	uint64_t length = 0;
	Vector<uint8_t> data;
	mutable uint64_t pos = 0;
	mutable bool eofed = false;
	bool use_magic = true;

	void _close();

protected:
	uint64_t _get_modified_time(const String &p_file) override;
	uint64_t _get_access_time(const String &p_file) override;
	int64_t _get_size(const String &p_file) override;
	UnixPermissionFlags _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, UnixPermissionFlags p_permissions) override;

	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

public:
	// Attaches to an open base accessor standing at the block. p_key must hold 32
	// bytes; in write mode an empty p_iv draws 16 random bytes.
	Error open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic = true, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	// The key is the lower-case hexadecimal MD5 text of the password, as 32 bytes.
	Error open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode);

	// The initialisation vector in use (read from the block or drawn for writing).
	Vector<uint8_t> get_iv() const { return iv; }

	// Destroys the random generator shared by every encrypted accessor.
	static void deinitialize();

	Error open_internal(const String &p_path, int p_mode_flags) override;
	bool is_open() const override;

	String get_path() const override;
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;

	bool eof_reached() const override;

	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override;

	Error resize(int64_t p_length) override;
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	bool file_exists(const String &p_name) override;

	void close() override;

	FileAccessEncrypted() {}
	~FileAccessEncrypted() override;
};
