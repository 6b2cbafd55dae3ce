#pragma once

#include "core/io/compression.h"
#include "core/io/file_access.h"
#include "core/templates/vector.h"

#include <cstdint>

// A file stored as a sequence of independently compressed blocks inside another
// file, so any block can be read alone. Reading decompresses one block at a time;
// writing collects the whole content in memory and compresses it at close.
// Layout, 32-bit little-endian words: [magic] [mode] [block size] [total size]
// [compressed size of each of total / block size + 1 blocks] [blocks] [magic].
class FileAccessCompressed : public FileAccess {
	OVCLASS(FileAccessCompressed, FileAccess);

	String magic = "OCMP";
	Compression::Mode cmode = Compression::MODE_ZSTD;
	uint32_t block_size = 0;

	bool writing = false;

	// Write state: the whole uncompressed content.
	uint64_t write_pos = 0;
	uint64_t write_max = 0;
	uint64_t write_buffer_size = 0;

	// Read state.
	struct ReadBlock {
		uint32_t compressed_size = 0;
		uint64_t file_offset = 0;
	};

	mutable uint64_t read_total = 0;
	Vector<ReadBlock> read_blocks;
	mutable uint32_t block_count = 0;
	mutable Vector<uint8_t> compressed_buffer;
	mutable uint32_t current_block = 0;
	mutable uint32_t current_block_size = 0;
	mutable uint64_t block_pos = 0;
	mutable bool end_reached = false;
	mutable bool eof = false;

	// The current block decompressed (reading) or the whole content (writing).
	mutable Vector<uint8_t> buffer;

	Ref<FileAccess> f;

	void _close();
	// Makes block p_block current: reads its compressed bytes (seeking only when
	// the file does not already stand at them) and decompresses them into
	// buffer. -1 when the block is corrupt; nothing is served from it then.
	int64_t _load_block(uint32_t p_block) const;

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
	// Blocks larger than this are refused, so that a corrupt header cannot make
	// a reader allocate gigabytes.
	static constexpr uint32_t MAX_BLOCK_SIZE = 16 * 1024 * 1024;

	// The magic is space-padded or cut to four characters.
	void configure(const String &p_magic, Compression::Mode p_mode = Compression::MODE_ZSTD, uint32_t p_block_size = 4096);

	// Takes an open file standing just after the magic and reads the rest of the header.
	Error open_after_magic(Ref<FileAccess> p_base);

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

	FileAccessCompressed() {}
	~FileAccessCompressed() override;
};
