#pragma once

#include "vx_orvane/assets/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::assets {

struct MusicRecord {
	std::int32_t id = 0;
	std::int32_t param1 = 0;
	std::int32_t param2 = 0;
	std::int32_t param3 = 0;
	std::int32_t param4 = 0;
	std::int32_t param5 = 0;
};

// "varneth.mcf": named music assignments, then after the "Exit" marker two
// values and a list of numbered records.
struct MusicTable {
	std::vector<std::int32_t> values;
	std::vector<std::string> names;
	std::int32_t first = 0;
	std::int32_t second = 0;
	std::vector<MusicRecord> records;
};

// Game situations, by index, as the music table names them.
constexpr std::string_view kMusicSituations[] = {
	"Login",
	"Prince",
	"Knight",
	"Elf",
	"Magician",
	"Credits",
	"Hunting",
	"PlayrtKilling",
	"PledgeWar",
	"PledgeWin",
	"PledgeLose",
	"SeigeWar",
	"SeigeWin",
	"SeigeOccupy",
	"SeigeFail",
	"Death",
	"Fanfare",
};

// Reads "varneth.mcf" from the enciphered "Text" archive of the client root.
Result<MusicTable> load_music_table(const std::filesystem::path &client_root);
// Only a missing "Exit" marker fails (malformed); everything else is tolerated.
Result<MusicTable> parse_music_table(std::string_view text);

// The music number of a situation: the value assigned to its name, else the
// value at its index, else the index itself; 0 for an index outside 0..16.
std::int32_t music_for_situation(const MusicTable &table, std::int32_t situation);

// "<client root>/Sound/<number>.wav".
std::filesystem::path sound_path(const std::filesystem::path &client_root, std::int32_t number);

} // namespace vx::assets
