#pragma once

#include "vx_orvane/assets/pak_archive.h"
#include "vx_orvane/assets/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::assets {

// A numbered sprite pak of a client directory ("sprite<digits>.idx").
struct NumberedSpriteIndex {
	std::uint32_t number = 0;
	std::string stem; // the index file's name without ".idx", as the directory spells it
};

struct NumberedPak {
	std::uint32_t number = 0;
	Pak pak;
};

// Bit per sprite id (ids below 65536 only); ids past the end are not in the set.
using SpriteIdSet = std::vector<bool>;

// The sprite paks of one client directory: "Sprite" and the numbered paks.
// A default-constructed archive is empty: every read gives not_found.
struct SpriteArchive {
	Pak main;
	std::vector<NumberedPak> numbered;

	// The whole file of that name: the numbered paks whose number is the low 4
	// bits of the name's byte sum first, then the other numbered paks, then
	// "Sprite". not_found only when no pak holds the name; any other error of
	// the pak that was asked stops the search.
	Result<std::vector<std::uint8_t>> read(std::string_view name);
};

// The numbered paks present in `directory`, by number, then stem bytewise.
// A directory that cannot be listed gives none.
std::vector<NumberedSpriteIndex> list_numbered_sprite_indexes(const std::filesystem::path &directory);

// Opens "Sprite" and every numbered pak, plain; the first pak that fails to
// open fails the whole archive with its error.
Result<SpriteArchive> open_sprite_archive(const std::filesystem::path &directory);

// The sprite id of "<id>-<sub>.spr" (extension in any ASCII case).
std::optional<std::uint32_t> parse_sprite_file_name(std::string_view name);

// Sets the bit of every sprite id (below 65536) that an entry of the pak names.
void add_sprite_ids(SpriteIdSet &set, const Pak &pak);

// The ids of all sprite files in the main and numbered paks of a directory.
Result<SpriteIdSet> sprite_ids_in_directory(const std::filesystem::path &directory);

} // namespace vx::assets
