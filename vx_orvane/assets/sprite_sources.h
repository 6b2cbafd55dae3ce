#pragma once

#include <filesystem>
#include <string>

namespace vx::assets {

// Where the sprite data of a world lies: the main client directory, an
// optional newer client (extra) whose list extends the main one, an optional
// client (fill) whose sprites fill ids the others lack, and the list texts the
// script side took from the content pack ("res://rules/...").
struct SpriteSources {
	std::filesystem::path client_dir;
	std::filesystem::path extra_dir; // empty when unused
	std::filesystem::path extra_list_dir; // holds the newer list when not extra_dir's own; empty when unused
	std::filesystem::path fill_dir; // empty when unused
	std::string rules_list; // "res://rules/list.spr", empty when absent
	std::string rules_extra; // "res://rules/list_extra.spr", empty when absent
	std::string rules_fill; // "res://rules/list_fill.spr", empty when absent
	bool primary_fallback = false; // for the sprite store
};

} // namespace vx::assets
