#pragma once

// Writers of small client data files for the tests, built from the formats the
// readers expect. Nothing here belongs to the library: a reader is checked
// against bytes these writers put down field by field.

#include "vx_orvane/assets/archive_cipher.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::assets::test {

// ---------------------------------------------------------------------------
// Bytes and files

// Little-endian byte builder.
class ByteWriter {
public:
	ByteWriter &u8(std::uint8_t v);
	ByteWriter &u16(std::uint16_t v);
	ByteWriter &u32(std::uint32_t v);
	ByteWriter &i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
	ByteWriter &i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
	ByteWriter &bytes(std::span<const std::uint8_t> v);
	ByteWriter &text(std::string_view v);
	// `v` cut or padded with NUL bytes to exactly `width` bytes.
	ByteWriter &fixed_text(std::string_view v, std::size_t width);

	const std::vector<std::uint8_t> &data() const { return data_; }
	std::vector<std::uint8_t> take() { return std::move(data_); }
	std::size_t size() const { return data_.size(); }

private:
	std::vector<std::uint8_t> data_;
};

std::vector<std::uint8_t> to_bytes(std::string_view text);

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
	TempDir();
	~TempDir();
	TempDir(const TempDir &) = delete;
	TempDir &operator=(const TempDir &) = delete;

	const std::filesystem::path &path() const { return path_; }
	std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
	std::filesystem::path path_;
};

// Writes `bytes` to `path`, creating parent directories.
void write_file(const std::filesystem::path &path, std::span<const std::uint8_t> bytes);
void write_file(const std::filesystem::path &path, std::string_view text);

// ---------------------------------------------------------------------------
// Pak archives (".idx" index and ".pak" data)

struct PakFixtureEntry {
	std::string name; // at most 20 bytes are stored
	std::vector<std::uint8_t> data;
};

struct PakImage {
	std::vector<std::uint8_t> index;
	std::vector<std::uint8_t> data;
	// Offsets of the entries in `data`, in entry order.
	std::vector<std::uint32_t> offsets;
};

// Lays the entries out one after another in the data file. Enciphered images
// have the index body (after the count) and each entry enciphered with `key`,
// whole 8-byte blocks only.
PakImage build_pak(const std::vector<PakFixtureEntry> &entries, bool enciphered = false,
	const CipherKey &key = default_cipher_key());

// The first 4 bytes of an index: its record count.
std::vector<std::uint8_t> pak_index_header(std::uint32_t count);

// One index record with an explicit offset and size (for records that point
// outside the data file).
void append_index_record(std::vector<std::uint8_t> &index, std::uint32_t offset, std::string_view name,
	std::uint32_t size);

// Writes <dir>/<name>.idx and <dir>/<name>.pak; returns the image written.
PakImage write_pak(const std::filesystem::path &dir, std::string_view name,
	const std::vector<PakFixtureEntry> &entries, bool enciphered = false);

// ---------------------------------------------------------------------------
// Sprite lists

// A list text: "<count>\r\n" then the records, one a line ("\r\n" after
// each but the last) or, with `hash_layout`, each as "#<i>" + record.
std::string sprite_list_text(std::int32_t count, const std::vector<std::string> &records, bool hash_layout = false);

// A keyed list text ("list_patch.spr", "list_high.spr"): "#<key><body>" per record.
std::string keyed_list_text(const std::vector<std::pair<std::uint32_t, std::string>> &records);

// Writes <dir>/Text.idx and Text.pak, enciphered, holding the named texts.
void write_text_archive(const std::filesystem::path &dir, const std::vector<std::pair<std::string, std::string>> &texts);

// Writes the plain pak <dir>/<stem>.idx/.pak ("Sprite", "sprite12", ...)
// holding the named files.
void write_sprite_pak(const std::filesystem::path &dir, std::string_view stem,
	const std::vector<std::pair<std::string, std::string>> &files);

} // namespace vx::assets::test
