#include "vx_orvane/assets/tile_group.h"

#include "vx_orvane/assets/byte_cursor.h"
#include "vx_orvane/assets/pak_archive.h"

#include <string>

namespace vx::assets {

std::span<const std::uint8_t> TileGroup::tile_data(std::size_t index) const {
	if (index >= tiles.size()) {
		return {};
	}
	const TileEntry &tile = tiles[index];
	if (tile.length == 0 || tile.offset > bytes.size() || bytes.size() - tile.offset < tile.length) {
		return {};
	}
	return std::span<const std::uint8_t>(bytes).subspan(tile.offset, tile.length);
}

Result<TileGroup> parse_tile_group(std::span<const std::uint8_t> data) {
	const std::uint64_t n = data.size();
	if (n < 4) {
		return Error::truncated;
	}
	const std::int32_t count = static_cast<std::int32_t>(load_u32(data.data()));
	if (count < 0) {
		return Error::malformed;
	}
	const std::uint64_t header = 8 + 4 * static_cast<std::uint64_t>(count);
	if (header > n) {
		return Error::truncated;
	}
	TileGroup group;
	group.tiles.reserve(static_cast<std::size_t>(count));
	std::uint64_t prev = load_u32(data.data() + 4);
	for (std::int32_t k = 0; k < count; k++) {
		const std::uint64_t cur = load_u32(data.data() + 8 + 4 * static_cast<std::size_t>(k));
		if (cur < prev) {
			return Error::malformed;
		}
		TileEntry entry;
		if (cur != prev) {
			if (header + cur > n) {
				return Error::truncated;
			}
			entry.flags = data[header + prev];
			entry.offset = static_cast<std::uint32_t>(header + prev + 1);
			entry.length = static_cast<std::uint32_t>(cur - prev - 1);
		}
		group.tiles.push_back(entry);
		prev = cur;
	}
	if (header + prev != n) {
		return Error::malformed;
	}
	group.bytes.assign(data.begin(), data.end());
	return group;
}

namespace {

TileGroup read_group(Pak &pak, const std::string &name, bool *pending) {
	Result<std::vector<std::uint8_t>> bytes = read_entry(pak, name);
	if (!bytes) {
		if (bytes.error() == Error::pending && pending) {
			*pending = true;
		}
		return TileGroup();
	}
	Result<TileGroup> group = parse_tile_group(*bytes);
	if (!group) {
		return TileGroup();
	}
	return std::move(*group);
}

} // namespace

TileGroup load_tile_group(Pak &main, Pak *extra, std::uint32_t group, bool *pending) {
	const std::string name = std::to_string(group) + ".til";
	if (extra && find_entry(*extra, name)) {
		TileGroup result = read_group(*extra, name, pending);
		if (!result.tiles.empty()) {
			return result;
		}
	}
	return read_group(main, name, pending);
}

} // namespace vx::assets
