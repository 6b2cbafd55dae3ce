#pragma once

#include "vx_orvane/assets/list_spr.h"
#include "vx_orvane/assets/result.h"
#include "vx_orvane/assets/sprite_archive.h"
#include "vx_orvane/assets/sprite_sources.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vx::assets {

// Reads sprite files by name from the right client directory: the main
// client's sprite paks (base), and the archives of the extra and fill clients,
// as the sprite list's `sources`, `split` and `base_count` say. Loose files of
// the main "Sprite" pak's patch directory win over every pak of base.
// Built when a world opens and read on that thread only.
class SpriteStore {
public:
	SpriteStore() = default;
	SpriteStore(SpriteStore &&) = default;
	SpriteStore &operator=(SpriteStore &&) = default;

	// The whole file; not_found when no consulted archive holds it. pending and
	// every other error of the archive that holds the name pass through unchanged.
	Result<std::vector<std::uint8_t>> read(std::string_view name);

	bool single_mode() const { return single_mode_; }
	std::size_t extra_count() const { return extras_.size(); }
	std::int32_t fallback_index() const { return fallback_index_; }
	std::uint32_t split_threshold() const { return split_threshold_; }
	const std::unordered_set<std::string> &moved() const { return moved_; }
	const SpriteArchive &base() const { return base_; }

private:
	friend Result<SpriteStore> build_sprite_store(const SpriteSources &, const ListSpr &);

	Result<std::vector<std::uint8_t>> read_base(std::string_view name);
	Result<std::vector<std::uint8_t>> read_default(std::string_view name);
	std::uint8_t selector_of(std::string_view name) const;
	void load_moved_list();

	SpriteArchive base_;
	SpriteArchive single_extra_;
	std::uint32_t single_begin_ = 0;
	std::uint32_t single_end_ = 0;
	bool single_mode_ = false;
	std::vector<SpriteArchive> extras_;
	std::vector<std::uint8_t> selectors_;
	std::int32_t fallback_index_ = -1;
	std::unordered_set<std::string> moved_;
	std::uint32_t split_threshold_ = 0;
};

// Fails only when the main client directory has no usable "Sprite" pak, or
// when a source archive cannot be opened and the list is not split.
Result<SpriteStore> build_sprite_store(const SpriteSources &sources, const ListSpr &list);

} // namespace vx::assets
