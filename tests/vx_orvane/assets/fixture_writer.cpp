#include "tests/vx_orvane/assets/fixture_writer.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace vx::assets::test {

// ---------------------------------------------------------------------------
// Bytes and files

ByteWriter &ByteWriter::u8(std::uint8_t v) {
	data_.push_back(v);
	return *this;
}

ByteWriter &ByteWriter::u16(std::uint16_t v) {
	data_.push_back(static_cast<std::uint8_t>(v));
	data_.push_back(static_cast<std::uint8_t>(v >> 8));
	return *this;
}

ByteWriter &ByteWriter::u32(std::uint32_t v) {
	for (int i = 0; i < 4; i++) {
		data_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
	}
	return *this;
}

ByteWriter &ByteWriter::bytes(std::span<const std::uint8_t> v) {
	data_.insert(data_.end(), v.begin(), v.end());
	return *this;
}

ByteWriter &ByteWriter::text(std::string_view v) {
	data_.insert(data_.end(), v.begin(), v.end());
	return *this;
}

ByteWriter &ByteWriter::fixed_text(std::string_view v, std::size_t width) {
	for (std::size_t i = 0; i < width; i++) {
		data_.push_back(i < v.size() ? static_cast<std::uint8_t>(v[i]) : 0);
	}
	return *this;
}

std::vector<std::uint8_t> to_bytes(std::string_view text) {
	return std::vector<std::uint8_t>(text.begin(), text.end());
}

TempDir::TempDir() {
	static std::atomic<unsigned> counter{ 0 };
	const std::string leaf = "vx_assets_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
	path_ = std::filesystem::temp_directory_path() / leaf;
	std::filesystem::remove_all(path_);
	std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
	std::error_code ec;
	std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path &path, std::span<const std::uint8_t> bytes) {
	if (path.has_parent_path()) {
		std::filesystem::create_directories(path.parent_path());
	}
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
	if (!out) {
		throw std::runtime_error("fixture: cannot write " + path.string());
	}
}

void write_file(const std::filesystem::path &path, std::string_view text) {
	const std::vector<std::uint8_t> bytes = to_bytes(text);
	write_file(path, bytes);
}

// ---------------------------------------------------------------------------
// Pak archives

std::vector<std::uint8_t> pak_index_header(std::uint32_t count) {
	ByteWriter w;
	w.u32(count);
	return w.take();
}

void append_index_record(std::vector<std::uint8_t> &index, std::uint32_t offset, std::string_view name,
	std::uint32_t size) {
	ByteWriter w;
	w.u32(offset).fixed_text(name, 20).u32(size);
	index.insert(index.end(), w.data().begin(), w.data().end());
}

PakImage build_pak(const std::vector<PakFixtureEntry> &entries, bool enciphered, const CipherKey &key) {
	PakImage image;
	image.index = pak_index_header(static_cast<std::uint32_t>(entries.size()));
	for (const PakFixtureEntry &e : entries) {
		const std::uint32_t offset = static_cast<std::uint32_t>(image.data.size());
		image.offsets.push_back(offset);
		append_index_record(image.index, offset, e.name, static_cast<std::uint32_t>(e.data.size()));
		std::vector<std::uint8_t> stored = e.data;
		if (enciphered) {
			des_ecb_in_place(stored, key, false);
		}
		image.data.insert(image.data.end(), stored.begin(), stored.end());
	}
	if (enciphered) {
		des_ecb_in_place(std::span(image.index).subspan(4), key, false);
	}
	return image;
}

PakImage write_pak(const std::filesystem::path &dir, std::string_view name,
	const std::vector<PakFixtureEntry> &entries, bool enciphered) {
	PakImage image = build_pak(entries, enciphered);
	write_file(dir / (std::string(name) + ".idx"), image.index);
	write_file(dir / (std::string(name) + ".pak"), image.data);
	return image;
}

// ---------------------------------------------------------------------------
// Sprite lists

std::string sprite_list_text(std::int32_t count, const std::vector<std::string> &records, bool hash_layout) {
	std::string text = std::to_string(count) + "\r\n";
	for (std::size_t i = 0; i < records.size(); i++) {
		if (hash_layout) {
			text += "#" + std::to_string(i) + records[i];
		} else {
			text += records[i];
			if (i + 1 < records.size()) {
				text += "\r\n";
			}
		}
	}
	return text;
}

std::string keyed_list_text(const std::vector<std::pair<std::uint32_t, std::string>> &records) {
	std::string text = "keyed list\r\n";
	for (const auto &[key, body] : records) {
		text += "#" + std::to_string(key) + body;
	}
	return text;
}

namespace {

std::vector<PakFixtureEntry> to_entries(const std::vector<std::pair<std::string, std::string>> &files) {
	std::vector<PakFixtureEntry> entries;
	for (const auto &[name, text] : files) {
		entries.push_back({ name, to_bytes(text) });
	}
	return entries;
}

} // namespace

void write_text_archive(const std::filesystem::path &dir, const std::vector<std::pair<std::string, std::string>> &texts) {
	write_pak(dir, "Text", to_entries(texts), true);
}

void write_sprite_pak(const std::filesystem::path &dir, std::string_view stem,
	const std::vector<std::pair<std::string, std::string>> &files) {
	write_pak(dir, stem, to_entries(files), false);
}

} // namespace vx::assets::test
