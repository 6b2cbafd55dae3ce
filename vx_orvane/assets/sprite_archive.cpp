#include "vx_orvane/assets/sprite_archive.h"

#include <algorithm>
#include <system_error>

namespace vx::assets {

namespace {

inline char lower(char c) {
	return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool equals_folded(std::string_view text, std::string_view lower_case) {
	if (text.size() != lower_case.size()) {
		return false;
	}
	for (std::size_t i = 0; i < text.size(); i++) {
		if (lower(text[i]) != lower_case[i]) {
			return false;
		}
	}
	return true;
}

inline bool is_digit(char c) {
	return c >= '0' && c <= '9';
}

std::optional<std::uint32_t> numbered_index_number(std::string_view name) {
	if (name.size() <= 10 || !equals_folded(name.substr(0, 6), "sprite") ||
		!equals_folded(name.substr(name.size() - 4), ".idx")) {
		return std::nullopt;
	}
	const std::string_view digits = name.substr(6, name.size() - 10);
	std::uint64_t value = 0;
	for (char c : digits) {
		if (!is_digit(c) || value > 100000) {
			return std::nullopt;
		}
		value = value * 10 + static_cast<std::uint64_t>(c - '0');
	}
	return static_cast<std::uint32_t>(value);
}

} // namespace

std::vector<NumberedSpriteIndex> list_numbered_sprite_indexes(const std::filesystem::path &directory) {
	std::vector<NumberedSpriteIndex> found;
	std::error_code ec;
	std::filesystem::directory_iterator it(directory, ec);
	const std::filesystem::directory_iterator end;
	for (; !ec && it != end; it.increment(ec)) {
		const std::string name = it->path().filename().string();
		if (std::optional<std::uint32_t> number = numbered_index_number(name)) {
			found.push_back({ *number, name.substr(0, name.size() - 4) });
		}
	}
	std::sort(found.begin(), found.end(), [](const NumberedSpriteIndex &a, const NumberedSpriteIndex &b) {
		return a.number != b.number ? a.number < b.number : a.stem < b.stem;
	});
	return found;
}

Result<SpriteArchive> open_sprite_archive(const std::filesystem::path &directory) {
	Result<Pak> main = open_pak(directory, "Sprite", false);
	if (!main) {
		return main.error();
	}
	SpriteArchive archive;
	archive.main = std::move(*main);
	for (const NumberedSpriteIndex &index : list_numbered_sprite_indexes(directory)) {
		Result<Pak> pak = open_pak(directory, index.stem, false);
		if (!pak) {
			return pak.error();
		}
		archive.numbered.push_back({ index.number, std::move(*pak) });
	}
	return archive;
}

Result<std::vector<std::uint8_t>> SpriteArchive::read(std::string_view name) {
	unsigned sum = 0;
	for (char c : name) {
		sum += static_cast<unsigned char>(c);
	}
	const std::uint32_t preferred = sum & 15u;
	for (int pass = 0; pass < 2; pass++) {
		for (NumberedPak &n : numbered) {
			if ((n.number == preferred) != (pass == 0)) {
				continue;
			}
			Result<std::vector<std::uint8_t>> bytes = read_entry(n.pak, name);
			if (bytes || bytes.error() != Error::not_found) {
				return bytes;
			}
		}
	}
	return read_entry(main, name);
}

std::optional<std::uint32_t> parse_sprite_file_name(std::string_view name) {
	if (name.size() <= 4 || !equals_folded(name.substr(name.size() - 4), ".spr")) {
		return std::nullopt;
	}
	const std::string_view stem = name.substr(0, name.size() - 4);
	const std::size_t dash = stem.find('-');
	if (dash == std::string_view::npos || dash == 0 || dash + 1 == stem.size()) {
		return std::nullopt;
	}
	std::uint64_t value = 0;
	for (char c : stem.substr(0, dash)) {
		if (!is_digit(c) || value > 429496729u) {
			return std::nullopt;
		}
		value = value * 10 + static_cast<std::uint64_t>(c - '0');
	}
	for (char c : stem.substr(dash + 1)) {
		if (!is_digit(c)) {
			return std::nullopt;
		}
	}
	if (value > 4294967295u) {
		return std::nullopt;
	}
	return static_cast<std::uint32_t>(value);
}

void add_sprite_ids(SpriteIdSet &set, const Pak &pak) {
	for (const PakEntry &entry : pak.entries()) {
		const std::optional<std::uint32_t> id = parse_sprite_file_name(entry.name);
		if (!id || *id >= 65536u) {
			continue;
		}
		if (set.size() <= *id) {
			set.resize(*id + 1);
		}
		set[*id] = true;
	}
}

Result<SpriteIdSet> sprite_ids_in_directory(const std::filesystem::path &directory) {
	Result<SpriteArchive> archive = open_sprite_archive(directory);
	if (!archive) {
		return archive.error();
	}
	SpriteIdSet set;
	add_sprite_ids(set, archive->main);
	for (const NumberedPak &n : archive->numbered) {
		add_sprite_ids(set, n.pak);
	}
	return set;
}

} // namespace vx::assets
