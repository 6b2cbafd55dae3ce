#include "vx_orvane/assets/pak_archive.h"

#include "vx_orvane/assets/archive_cipher.h"
#include "vx_orvane/assets/data_roots.h"
#include "vx_orvane/assets/read_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

namespace vx::assets {

namespace {

constexpr std::size_t record_size = 28;
constexpr std::size_t name_width = 20;
constexpr std::uintmax_t largest_loose_file = 2147483647u;

inline unsigned char fold(char c) {
	const unsigned char u = static_cast<unsigned char>(c);
	return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

std::uint32_t read_u32(const std::uint8_t *p) {
	return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
		(static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Names in this library are byte strings; on this platform a path's native
// form is the same bytes, so conversion is a copy.
std::filesystem::path path_from_name(std::string_view name) {
	return std::filesystem::path(std::string(name));
}

// An index name used to form a local path in the stream cache must stay a
// plain file name there: no directory part, no "." or "..". The names come from
// archive data, and the fetch request writes a file at that path.
bool is_plain_file_name(std::string_view name) {
	if (name.empty() || name == "." || name == "..") {
		return false;
	}
	return name.find_first_of("/\\") == std::string_view::npos;
}

bool read_exact(std::istream &in, std::span<std::uint8_t> out) {
	in.read(reinterpret_cast<char *>(out.data()), static_cast<std::streamsize>(out.size()));
	return static_cast<std::size_t>(in.gcount()) == out.size();
}

// Why a streamed entry cannot be read from the cache right now, or nullopt
// when the cached file is in place at `local`.
std::optional<Error> check_stream_cache(const Pak &pak, const PakEntry &entry, std::filesystem::path &local) {
	if (!is_plain_file_name(entry.name)) {
		return Error::malformed;
	}
	local = pak.stream_dir() / path_from_name(entry.name);
	std::error_code ec;
	const std::uintmax_t size = std::filesystem::file_size(local, ec);
	if (ec || size != entry.size) {
		std::string request = "_stream/";
		request += pak.stream_stem();
		request += '/';
		request += entry.name;
		request_stream(request, local);
		return Error::pending;
	}
	return std::nullopt;
}

template <typename Range, typename Key>
auto lower_bound_by_name(const Range &range, std::string_view name, Key key) {
	return std::lower_bound(range.begin(), range.end(), name,
		[&](const auto &element, std::string_view n) { return archive_name_less(key(element), n); });
}

} // namespace

int compare_archive_names(std::string_view a, std::string_view b) {
	const std::size_t n = std::min(a.size(), b.size());
	for (std::size_t i = 0; i < n; i++) {
		const unsigned char x = fold(a[i]);
		const unsigned char y = fold(b[i]);
		if (x != y) {
			return x < y ? -1 : 1;
		}
	}
	if (a.size() == b.size()) {
		return 0;
	}
	return a.size() < b.size() ? -1 : 1;
}

bool archive_name_less(std::string_view a, std::string_view b) {
	return compare_archive_names(a, b) < 0;
}

bool archive_names_match(std::string_view a, std::string_view b) {
	return a.size() == b.size() && compare_archive_names(a, b) == 0;
}

Result<std::vector<PakEntry>> parse_pak_index(std::span<const std::uint8_t> index, bool enciphered) {
	if (index.size() <= 3) {
		return Error::malformed;
	}
	const std::uint64_t count = read_u32(index.data());
	if (index.size() != 4 + record_size * count) {
		return Error::malformed;
	}
	std::vector<std::uint8_t> body(index.begin() + 4, index.end());
	if (enciphered) {
		decipher_in_place(body);
	}
	std::vector<PakEntry> entries;
	entries.reserve(static_cast<std::size_t>(count));
	for (std::size_t i = 0; i < count; i++) {
		const std::uint8_t *record = body.data() + record_size * i;
		const char *name = reinterpret_cast<const char *>(record + 4);
		PakEntry entry;
		entry.offset = read_u32(record);
		entry.name.assign(name, ::strnlen(name, name_width));
		entry.size = read_u32(record + 4 + name_width);
		entries.push_back(std::move(entry));
	}
	return entries;
}

Result<Pak> open_pak(const std::filesystem::path &directory, std::string_view name, bool enciphered) {
	const std::filesystem::path stem = path_from_name(name);
	std::filesystem::path data_path = directory / stem;
	data_path += ".pak";
	std::filesystem::path index_path = directory / stem;
	index_path += ".idx";

	Result<std::vector<std::uint8_t>> index = read_file(index_path);
	if (!index) {
		return index.error();
	}
	Result<std::vector<PakEntry>> records = parse_pak_index(*index, enciphered);
	if (!records) {
		return records.error();
	}

	Pak pak;
	pak.entries_ = std::move(*records);
	pak.enciphered_ = enciphered;
	pak.order_.resize(pak.entries_.size());
	for (std::uint32_t i = 0; i < pak.order_.size(); i++) {
		pak.order_[i] = i;
	}
	std::stable_sort(pak.order_.begin(), pak.order_.end(), [&](std::uint32_t a, std::uint32_t b) {
		return archive_name_less(pak.entries_[a].name, pak.entries_[b].name);
	});

	std::error_code ec;
	const std::uintmax_t data_size = std::filesystem::file_size(data_path, ec);
	if (ec) {
		if (!stream_cache_installed()) {
			return Error::not_found;
		}
		pak.streamed_ = true;
		pak.stream_stem_ = data_path.stem().string();
		pak.stream_dir_ = stream_cache_root() / pak.stream_stem_;
	} else {
		pak.data_.open(data_path, std::ios::binary);
		if (!pak.data_.is_open()) {
			return Error::not_found;
		}
		pak.data_size_ = data_size;
	}

	const std::filesystem::path root = patch_root();
	if (!root.empty()) {
		std::filesystem::path dir = root / stem;
		if (std::filesystem::is_directory(dir, ec)) {
			pak.scan_patch_dir(dir);
		}
	}
	return pak;
}

void Pak::scan_patch_dir(const std::filesystem::path &dir) {
	patch_dir_ = dir;
	loose_.clear();
	std::error_code ec;
	std::filesystem::directory_iterator it(dir, ec);
	const std::filesystem::directory_iterator end;
	for (; !ec && it != end; it.increment(ec)) {
		const std::filesystem::path &path = it->path();
		std::error_code entry_ec;
		// status() follows links: a link to a regular file counts as that file,
		// broken links and links to directories drop out here.
		if (!std::filesystem::is_regular_file(std::filesystem::status(path, entry_ec)) || entry_ec) {
			continue;
		}
		const std::uintmax_t size = std::filesystem::file_size(path, entry_ec);
		if (entry_ec || size > largest_loose_file) {
			continue;
		}
		std::string name = path.filename().string();
		if (name.empty() || name[0] == '.' || name[0] == '_') {
			continue;
		}
		loose_.push_back(PakEntry{ std::move(name), PakEntry::loose_offset, static_cast<std::uint32_t>(size) });
	}
	// Names equal under folding (possible on a case-sensitive file system)
	// fall back to their bytes, so the one that wins does not depend on the
	// order the directory happened to list them in.
	std::sort(loose_.begin(), loose_.end(), [](const PakEntry &a, const PakEntry &b) {
		const int c = compare_archive_names(a.name, b.name);
		return c != 0 ? c < 0 : a.name < b.name;
	});
	for (const PakEntry &file : loose_) {
		if (!has_index_entry(*this, file.name)) {
			entries_.push_back(file);
		}
	}
}

bool Pak::is_loose_file(const PakEntry &entry) const {
	if (!entry.is_loose()) {
		return false;
	}
	auto it = lower_bound_by_name(loose_, entry.name, [](const PakEntry &e) -> std::string_view { return e.name; });
	for (; it != loose_.end() && archive_names_match(it->name, entry.name); ++it) {
		if (it->name == entry.name) {
			return true;
		}
	}
	return false;
}

std::optional<PakEntry> find_entry(const Pak &pak, std::string_view name) {
	const auto &loose = pak.loose();
	auto l = lower_bound_by_name(loose, name, [](const PakEntry &e) -> std::string_view { return e.name; });
	if (l != loose.end() && archive_names_match(l->name, name)) {
		return *l;
	}
	const auto &entries = pak.entries();
	const auto &order = pak.order();
	auto o = lower_bound_by_name(order, name,
		[&](std::uint32_t i) -> std::string_view { return entries[i].name; });
	if (o != order.end() && archive_names_match(entries[*o].name, name)) {
		return entries[*o];
	}
	return std::nullopt;
}

bool has_index_entry(const Pak &pak, std::string_view name) {
	const auto &entries = pak.entries();
	const auto &order = pak.order();
	auto o = lower_bound_by_name(order, name,
		[&](std::uint32_t i) -> std::string_view { return entries[i].name; });
	return o != order.end() && archive_names_match(entries[*o].name, name);
}

Result<std::vector<std::uint8_t>> read_entry(Pak &pak, std::string_view name) {
	const std::optional<PakEntry> entry = find_entry(pak, name);
	if (!entry) {
		return Error::not_found;
	}
	// The size comes from the index: check what can be checked before
	// allocating, so a damaged record cannot ask for gigabytes.
	if (!pak.is_loose_file(*entry)) {
		if (pak.streamed()) {
			std::filesystem::path local;
			if (std::optional<Error> e = check_stream_cache(pak, *entry, local)) {
				return *e;
			}
		} else if (static_cast<std::uint64_t>(entry->offset) + entry->size > pak.data_size()) {
			return Error::truncated;
		}
	}
	std::vector<std::uint8_t> bytes(entry->size);
	Result<std::span<std::uint8_t>> read = read_entry_into(pak, *entry, bytes);
	if (!read) {
		return read.error();
	}
	return bytes;
}

Result<std::span<std::uint8_t>> read_entry_into(Pak &pak, const PakEntry &entry, std::span<std::uint8_t> buffer) {
	if (buffer.size() < entry.size) {
		return Error::truncated;
	}
	const std::span<std::uint8_t> out = buffer.first(entry.size);

	if (pak.is_loose_file(entry)) {
		std::ifstream in(pak.patch_dir_ / path_from_name(entry.name), std::ios::binary);
		if (!in) {
			return Error::not_found;
		}
		if (!out.empty() && !read_exact(in, out)) {
			return Error::truncated;
		}
		return out;
	}

	if (pak.streamed_) {
		std::filesystem::path local;
		if (std::optional<Error> e = check_stream_cache(pak, entry, local)) {
			return *e;
		}
		std::ifstream in(local, std::ios::binary);
		if (!in) {
			return Error::not_found;
		}
		if (!out.empty() && !read_exact(in, out)) {
			return Error::truncated;
		}
		if (pak.enciphered_) {
			decipher_in_place(out);
		}
		return out;
	}

	if (static_cast<std::uint64_t>(entry.offset) + entry.size > pak.data_size_) {
		return Error::truncated;
	}
	if (out.empty()) {
		return out;
	}
	pak.data_.clear();
	if (!pak.data_.seekg(static_cast<std::streamoff>(entry.offset), std::ios::beg)) {
		pak.data_.clear();
		return Error::truncated;
	}
	if (!read_exact(pak.data_, out)) {
		pak.data_.clear();
		return Error::truncated;
	}
	if (pak.enciphered_) {
		decipher_in_place(out);
	}
	return out;
}

} // namespace vx::assets
