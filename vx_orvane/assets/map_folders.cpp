#include "vx_orvane/assets/map_folders.h"

#include "vx_orvane/assets/data_roots.h"
#include "vx_orvane/assets/map_block.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace vx::assets {

namespace {

struct ExtraMapRegistry {
	std::mutex mutex;
	std::filesystem::path extra_root;
	std::vector<std::uint32_t> map_ids;
};

// Listing of a map folder's "_files": lower-cased name -> name as listed.
using FolderListing = std::map<std::string, std::string>;

struct MissingFileRegistry {
	std::mutex mutex;
	std::vector<std::filesystem::path> pending_paths;
	std::vector<std::string> pending_names;
	std::map<std::uint32_t, FolderListing> listings;
};

ExtraMapRegistry &extra_registry() {
	static ExtraMapRegistry registry;
	return registry;
}

MissingFileRegistry &missing_registry() {
	static MissingFileRegistry registry;
	return registry;
}

std::uint32_t renumber_map(std::uint32_t map) {
	if (map >= 201 && map <= 236) {
		if (map <= 208) {
			return 201;
		}
		if (map <= 212) {
			return 209;
		}
		if (map <= 216) {
			return 213;
		}
		if (map <= 220) {
			return 217;
		}
		return 221;
	}
	if (map > 0x3FFF) {
		return map & 0xFE00;
	}
	return map;
}

// A directory name made only of decimal digits whose value fits in 32 bits.
bool parse_map_id(const std::u8string &name, std::uint32_t &id) {
	if (name.empty()) {
		return false;
	}
	std::uint64_t value = 0;
	for (char8_t c : name) {
		if (c < u8'0' || c > u8'9') {
			return false;
		}
		value = value * 10 + static_cast<unsigned>(c - u8'0');
		if (value > 0xFFFFFFFFull) {
			return false;
		}
	}
	id = static_cast<std::uint32_t>(value);
	return true;
}

FolderListing read_listing(const std::filesystem::path &folder) {
	FolderListing listing;
	std::ifstream in(folder / "_files", std::ios::binary);
	if (!in) {
		return listing;
	}
	std::string line;
	while (std::getline(in, line, '\n')) {
		while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
			line.pop_back();
		}
		if (line.empty()) {
			continue;
		}
		std::string key = line;
		for (char &c : key) {
			if (c >= 'A' && c <= 'Z') {
				c = static_cast<char>(c - 'A' + 'a');
			}
		}
		listing.emplace(std::move(key), line);
	}
	return listing;
}

} // namespace

std::filesystem::path map_folder(const std::filesystem::path &client_root, std::uint32_t map) {
	const std::uint32_t id = renumber_map(map);
	const std::string leaf = std::to_string(id);
	ExtraMapRegistry &registry = extra_registry();
	std::lock_guard lock(registry.mutex);
	if (std::binary_search(registry.map_ids.begin(), registry.map_ids.end(), id)) {
		return registry.extra_root / "map" / leaf;
	}
	return client_root / "map" / leaf;
}

std::vector<std::uint32_t> scan_extra_maps(const std::filesystem::path &extra_root) {
	std::vector<std::uint32_t> ids;
	if (!extra_root.empty()) {
		std::error_code ec;
		std::filesystem::directory_iterator it(extra_root / "map", ec);
		if (!ec) {
			for (; it != std::filesystem::directory_iterator(); ++it) {
				std::error_code type_ec;
				if (!it->is_directory(type_ec)) {
					continue;
				}
				std::uint32_t id = 0;
				if (parse_map_id(it->path().filename().u8string(), id)) {
					ids.push_back(id);
				}
			}
		}
		std::sort(ids.begin(), ids.end());
	}
	ExtraMapRegistry &registry = extra_registry();
	std::lock_guard lock(registry.mutex);
	registry.extra_root = ids.empty() ? std::filesystem::path() : extra_root;
	registry.map_ids = ids;
	return ids;
}

std::filesystem::path extra_map_root() {
	ExtraMapRegistry &registry = extra_registry();
	std::lock_guard lock(registry.mutex);
	return registry.extra_root;
}

void report_missing_block(const std::filesystem::path &folder, std::uint32_t map, std::uint32_t bx, std::uint32_t by) {
	std::string request;
	std::filesystem::path full;
	{
		MissingFileRegistry &registry = missing_registry();
		std::lock_guard lock(registry.mutex);
		auto listing = registry.listings.find(map);
		if (listing == registry.listings.end()) {
			listing = registry.listings.emplace(map, read_listing(folder)).first;
		}
		const std::string *listed = nullptr;
		for (std::string_view extension : { std::string_view(".s32"), std::string_view(".seg") }) {
			auto hit = listing->second.find(block_file_name(bx, by, extension));
			if (hit != listing->second.end()) {
				listed = &hit->second;
				break;
			}
		}
		if (!listed) {
			return;
		}
		full = folder / std::filesystem::path(*listed);
		request = "map/" + std::to_string(map) + "/" + *listed;
		if (std::find(registry.pending_paths.begin(), registry.pending_paths.end(), full) == registry.pending_paths.end()) {
			registry.pending_paths.push_back(full);
			registry.pending_names.push_back(request);
		}
	}
	request_stream(request, full);
}

std::size_t missing_count() {
	MissingFileRegistry &registry = missing_registry();
	std::lock_guard lock(registry.mutex);
	return registry.pending_paths.size();
}

bool prune_missing() {
	MissingFileRegistry &registry = missing_registry();
	std::lock_guard lock(registry.mutex);
	const std::size_t before = registry.pending_paths.size();
	for (std::size_t i = registry.pending_paths.size(); i-- > 0;) {
		std::error_code ec;
		const std::filesystem::file_status status = std::filesystem::status(registry.pending_paths[i], ec);
		if (!ec && status.type() != std::filesystem::file_type::not_found) {
			registry.pending_paths.erase(registry.pending_paths.begin() + static_cast<std::ptrdiff_t>(i));
			registry.pending_names.erase(registry.pending_names.begin() + static_cast<std::ptrdiff_t>(i));
		}
	}
	return registry.pending_paths.size() != before;
}

std::size_t replay_missing() {
	std::vector<std::pair<std::string, std::filesystem::path>> pairs;
	{
		MissingFileRegistry &registry = missing_registry();
		std::lock_guard lock(registry.mutex);
		pairs.reserve(registry.pending_paths.size());
		for (std::size_t i = 0; i < registry.pending_paths.size(); i++) {
			pairs.emplace_back(registry.pending_names[i], registry.pending_paths[i]);
		}
	}
	for (const auto &[name, path] : pairs) {
		request_stream(name, path);
	}
	return pairs.size();
}

} // namespace vx::assets
