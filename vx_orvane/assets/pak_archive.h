#pragma once

#include "vx_orvane/assets/result.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::assets {

// One record of an archive: an index record, or a loose file of the patch overlay.
struct PakEntry {
	// The offset that marks a loose file of the patch overlay.
	static constexpr std::uint32_t loose_offset = 0xFFFFFFFFu;

	std::string name;
	std::uint32_t offset = 0;
	std::uint32_t size = 0;

	bool is_loose() const { return offset == loose_offset; }
	bool operator==(const PakEntry &) const = default;
};

// Archive name order: bytes compared as unsigned after folding 'A'-'Z' to
// 'a'-'z' (nothing else folds); a prefix sorts first. Returns <0, 0 or >0.
int compare_archive_names(std::string_view a, std::string_view b);
bool archive_name_less(std::string_view a, std::string_view b);
// Same length and equal after folding.
bool archive_names_match(std::string_view a, std::string_view b);

// The records of an index file (".idx"): a u32 count, then count records of
// {u32 offset, 20-byte NUL-ended name, u32 size}. The length must be exactly
// 4 + 28 * count. With `enciphered`, bytes 4.. are deciphered (in a copy).
Result<std::vector<PakEntry>> parse_pak_index(std::span<const std::uint8_t> index, bool enciphered);

// An open game archive: the index of "<name>.idx", the data file "<name>.pak"
// (or, when that is absent and a stream fetch callback is installed, entries
// fetched on demand into the stream cache), and the loose files of the patch
// directory "<patch root>/<name>", which override or add entries.
// The index, order and overlay are fixed at open time. One data stream, so one
// thread at a time. Moved, never copied. A default-constructed Pak is empty:
// every lookup finds nothing.
class Pak {
public:
	Pak() = default;
	Pak(Pak &&) = default;
	Pak &operator=(Pak &&) = default;
	Pak(const Pak &) = delete;
	Pak &operator=(const Pak &) = delete;

	// Index records in file order, then the loose files whose names the index lacks.
	const std::vector<PakEntry> &entries() const { return entries_; }
	// Positions of the index records sorted by archive name order (ties keep index order).
	const std::vector<std::uint32_t> &order() const { return order_; }
	// Every loose file of the patch directory, sorted by archive name order.
	const std::vector<PakEntry> &loose() const { return loose_; }
	const std::filesystem::path &patch_dir() const { return patch_dir_; }
	std::uint64_t data_size() const { return data_size_; }
	bool enciphered() const { return enciphered_; }
	bool streamed() const { return streamed_; }
	const std::string &stream_stem() const { return stream_stem_; }
	const std::filesystem::path &stream_dir() const { return stream_dir_; }

	// Whether `entry` is one of this archive's loose files. An index record
	// whose offset happens to be loose_offset is not: it still reads from the
	// data file, never from a local path its name would form.
	bool is_loose_file(const PakEntry &entry) const;

private:
	friend Result<Pak> open_pak(const std::filesystem::path &, std::string_view, bool);
	friend Result<std::span<std::uint8_t>> read_entry_into(Pak &, const PakEntry &, std::span<std::uint8_t>);

	void scan_patch_dir(const std::filesystem::path &dir);

	std::vector<PakEntry> entries_;
	std::vector<std::uint32_t> order_;
	std::ifstream data_;
	std::uint64_t data_size_ = 0;
	bool enciphered_ = false;
	std::filesystem::path patch_dir_;
	std::vector<PakEntry> loose_;
	bool streamed_ = false;
	std::string stream_stem_;
	std::filesystem::path stream_dir_;
};

// Opens <directory>/<name>.idx and its data file. Errors: not_found (index or
// data file missing), truncated (short index read), malformed (index length).
Result<Pak> open_pak(const std::filesystem::path &directory, std::string_view name, bool enciphered);

// A loose file of that name first, then the earliest index record of that name.
std::optional<PakEntry> find_entry(const Pak &pak, std::string_view name);
// Whether the index itself (not the overlay) holds the name.
bool has_index_entry(const Pak &pak, std::string_view name);

// The entry's bytes, deciphered when the archive is enciphered (loose files
// never are). not_found, truncated, malformed (an index name that is not a
// plain file name, for a streamed entry) or pending (requested from the stream
// provider; retry later).
Result<std::vector<std::uint8_t>> read_entry(Pak &pak, std::string_view name);
// Reads `entry` into the start of `buffer`; returns the part that holds it.
Result<std::span<std::uint8_t>> read_entry_into(Pak &pak, const PakEntry &entry, std::span<std::uint8_t> buffer);

} // namespace vx::assets
