#include "vx_orvane/assets/sprite_store.h"

#include "vx_orvane/assets/pak_archive.h"

namespace vx::assets {

namespace {

std::string lower_ascii(std::string_view text) {
	std::string out(text);
	for (char &c : out) {
		if (c >= 'A' && c <= 'Z') {
			c = static_cast<char>(c + ('a' - 'A'));
		}
	}
	return out;
}

inline bool found_or_failed(const Result<std::vector<std::uint8_t>> &r) {
	return r || r.error() != Error::not_found;
}

} // namespace

Result<SpriteStore> build_sprite_store(const SpriteSources &sources, const ListSpr &list) {
	Result<Pak> main = open_pak(sources.client_dir, "Sprite", false);
	if (!main) {
		return main.error();
	}
	SpriteStore store;
	store.base_.main = std::move(*main);
	// Unlike a source archive, the main client keeps the numbered paks it can open.
	for (const NumberedSpriteIndex &index : list_numbered_sprite_indexes(sources.client_dir)) {
		Result<Pak> pak = open_pak(sources.client_dir, index.stem, false);
		if (pak) {
			store.base_.numbered.push_back({ index.number, std::move(*pak) });
		}
	}

	const bool extra_set = !sources.extra_dir.empty();
	if ((!sources.fill_dir.empty() || list.split) && !list.sources.empty()) {
		for (const std::filesystem::path *dir : { &sources.extra_dir, &sources.fill_dir }) {
			if (dir->empty()) {
				continue;
			}
			Result<SpriteArchive> archive = open_sprite_archive(*dir);
			if (archive) {
				store.extras_.push_back(std::move(*archive));
			} else if (list.split) {
				store.extras_.emplace_back();
			} else {
				return archive.error();
			}
		}
		if (list.split) {
			store.split_threshold_ = static_cast<std::uint32_t>(list.base_count);
		}
		if (sources.primary_fallback && extra_set) {
			store.fallback_index_ = 0;
			store.load_moved_list();
		}
		store.selectors_.assign(list.definitions.size(), 0);
		for (std::size_t i = 0; i < store.selectors_.size() && i < list.sources.size(); i++) {
			store.selectors_[i] = list.sources[i];
		}
	} else if (extra_set) {
		Result<SpriteArchive> archive = open_sprite_archive(sources.extra_dir);
		if (!archive) {
			return archive.error();
		}
		store.single_extra_ = std::move(*archive);
		store.single_begin_ = static_cast<std::uint32_t>(list.base_count);
		store.single_end_ = static_cast<std::uint32_t>(list.definitions.size());
		store.single_mode_ = true;
		if (sources.primary_fallback) {
			store.fallback_index_ = 0;
			store.load_moved_list();
		}
	}
	return store;
}

void SpriteStore::load_moved_list() {
	Result<std::vector<std::uint8_t>> bytes = read_entry(base_.main, "slim_moved.txt");
	if (!bytes) {
		return;
	}
	std::string line;
	for (std::uint8_t b : *bytes) {
		if (b == '\n' || b == '\r') {
			if (!line.empty()) {
				moved_.insert(std::move(line));
				line.clear();
			}
			continue;
		}
		line.push_back((b >= 'A' && b <= 'Z') ? static_cast<char>(b + ('a' - 'A')) : static_cast<char>(b));
	}
	if (!line.empty()) {
		moved_.insert(std::move(line));
	}
}

std::uint8_t SpriteStore::selector_of(std::string_view name) const {
	const std::optional<std::uint32_t> id = parse_sprite_file_name(name);
	if (!extras_.empty()) {
		return id && *id < selectors_.size() ? selectors_[*id] : 0;
	}
	if (single_mode_) {
		return id && *id >= single_begin_ && *id < single_end_ ? 1 : 0;
	}
	return 0;
}

Result<std::vector<std::uint8_t>> SpriteStore::read_base(std::string_view name) {
	if (base_.numbered.empty()) {
		return read_entry(base_.main, name);
	}
	const std::optional<PakEntry> entry = find_entry(base_.main, name);
	if (entry && base_.main.is_loose_file(*entry)) {
		return read_entry(base_.main, name);
	}
	return base_.read(name);
}

Result<std::vector<std::uint8_t>> SpriteStore::read_default(std::string_view name) {
	Result<std::vector<std::uint8_t>> r = read_base(name);
	if (found_or_failed(r)) {
		return r;
	}
	if (fallback_index_ >= 0 && parse_sprite_file_name(name)) {
		if (!moved_.empty() && !moved_.contains(lower_ascii(name))) {
			return r;
		}
		if (extras_.empty()) {
			return single_extra_.read(name);
		}
		if (static_cast<std::size_t>(fallback_index_) < extras_.size()) {
			return extras_[static_cast<std::size_t>(fallback_index_)].read(name);
		}
	}
	return r;
}

Result<std::vector<std::uint8_t>> SpriteStore::read(std::string_view name) {
	const std::optional<std::uint32_t> id = parse_sprite_file_name(name);

	if (split_threshold_ != 0 && id && *id >= split_threshold_) {
		Result<std::vector<std::uint8_t>> r = read_base(name);
		if (found_or_failed(r)) {
			return r;
		}
		const std::size_t s = selector_of(name);
		const bool selected = s != 0 && s <= extras_.size();
		if (selected) {
			r = extras_[s - 1].read(name);
			if (found_or_failed(r)) {
				return r;
			}
		}
		for (std::size_t k = 0; k < extras_.size(); k++) {
			if (selected && k == s - 1) {
				continue;
			}
			r = extras_[k].read(name);
			if (found_or_failed(r)) {
				return r;
			}
		}
		return Error::not_found;
	}

	if (!extras_.empty()) {
		if (id && *id < selectors_.size()) {
			const std::size_t s = selectors_[*id];
			if (s != 0 && s <= extras_.size()) {
				return extras_[s - 1].read(name);
			}
		}
	} else if (single_mode_) {
		if (id && *id >= single_begin_ && *id < single_end_) {
			return single_extra_.read(name);
		}
	}
	return read_default(name);
}

} // namespace vx::assets
