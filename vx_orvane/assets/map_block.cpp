#include "vx_orvane/assets/map_block.h"

#include "vx_orvane/assets/byte_cursor.h"
#include "vx_orvane/assets/data_roots.h"
#include "vx_orvane/assets/map_folders.h"
#include "vx_orvane/assets/read_file.h"

#include <algorithm>
#include <cstdio>

namespace vx::assets {

std::string block_file_name(std::uint32_t bx, std::uint32_t by, std::string_view extension) {
	char buffer[24];
	const int n = std::snprintf(buffer, sizeof(buffer), "%04x%04x", static_cast<unsigned>(bx), static_cast<unsigned>(by));
	std::string name(buffer, static_cast<std::size_t>(n));
	name.append(extension);
	return name;
}

namespace {

// Field widths of the two variants: W for tiles and object values, A for
// attributes, C for the id list and its count.
struct Widths {
	unsigned w;
	unsigned a;
	unsigned c;
};

std::uint32_t read_width(ByteCursor &in, unsigned width) {
	switch (width) {
		case 1:
			return in.u8();
		case 2:
			return in.u16();
		default:
			return in.u32();
	}
}

// Fills a grid from `width`-byte little-endian values; one loop per width so
// that each compiles to a straight copy.
template <typename T>
void fill_grid(T *out, const std::uint8_t *src, unsigned width) {
	switch (width) {
		case 1:
			for (std::size_t i = 0; i < kBlockCells; i++) {
				out[i] = static_cast<T>(src[i]);
			}
			break;
		case 2:
			for (std::size_t i = 0; i < kBlockCells; i++) {
				out[i] = static_cast<T>(load_u16(src + 2 * i));
			}
			break;
		default:
			for (std::size_t i = 0; i < kBlockCells; i++) {
				out[i] = static_cast<T>(load_u32(src + 4 * i));
			}
			break;
	}
}

} // namespace

Result<MapBlock> parse_map_block(std::span<const std::uint8_t> bytes, std::uint8_t format) {
	if (format > kBlockFormatSeg) {
		return Error::unsupported;
	}
	const Widths wd = format == kBlockFormatS32 ? Widths{ 4, 2, 4 } : Widths{ 2, 1, 1 };
	const std::uint64_t length = bytes.size();
	ByteCursor in(bytes);
	MapBlock block;
	block.format = format;

	// 1. Tiles.
	{
		std::span<const std::uint8_t> grid = in.bytes(kBlockCells * wd.w);
		if (in.failed()) {
			return Error::truncated;
		}
		fill_grid(block.tiles.data(), grid.data(), wd.w);
	}
	// 2. Ground objects.
	{
		const std::uint16_t count = in.u16();
		block.ground_objects.reserve(std::min<std::size_t>(count, in.remaining() / (2 + wd.w)));
		for (unsigned i = 0; i < count && !in.failed(); i++) {
			ObjectPlacement p;
			p.x = in.u8();
			p.y = in.u8();
			p.value = read_width(in, wd.w);
			block.ground_objects.push_back(p);
		}
		if (in.failed()) {
			return Error::truncated;
		}
	}
	// 3. Attributes.
	{
		std::span<const std::uint8_t> grid = in.bytes(kBlockCells * wd.a);
		if (in.failed()) {
			return Error::truncated;
		}
		fill_grid(block.attributes.data(), grid.data(), wd.a);
	}
	// 4. Object groups.
	{
		const std::uint32_t count = in.u32();
		if (in.failed() || count > length) {
			return Error::truncated;
		}
		block.groups.reserve(std::min<std::size_t>(count, in.remaining() / 4));
		for (std::uint32_t g = 0; g < count && !in.failed(); g++) {
			ObjectGroup group;
			group.key = in.i16();
			const std::uint16_t entries = in.u16();
			group.placements.reserve(std::min<std::size_t>(entries, in.remaining() / (3 + wd.w)));
			for (unsigned i = 0; i < entries && !in.failed(); i++) {
				ObjectPlacement p;
				p.x = in.u8();
				p.y = in.u8();
				p.layer = in.u8();
				p.value = read_width(in, wd.w);
				// 0xCD, 0xCD marks an entry that was deleted in place.
				if (!(p.x == 0xCD && p.y == 0xCD)) {
					group.placements.push_back(p);
				}
			}
			block.groups.push_back(std::move(group));
		}
		if (in.failed()) {
			return Error::truncated;
		}
	}
	// 5. Group markers.
	{
		const std::uint32_t count = in.u32();
		if (in.failed() || count > length) {
			return Error::truncated;
		}
		block.markers.reserve(std::min<std::size_t>(count, in.remaining() / 5));
		for (std::uint32_t i = 0; i < count && !in.failed(); i++) {
			GroupMarker m;
			m.x = in.u8();
			m.y = in.u8();
			m.group = in.u16();
			m.kind = in.u8();
			block.markers.push_back(m);
		}
		if (in.failed()) {
			return Error::truncated;
		}
	}
	// 6. Ids.
	{
		const std::uint32_t count = read_width(in, wd.c);
		if (in.failed() || count > length) {
			return Error::truncated;
		}
		block.ids.reserve(std::min<std::size_t>(count, in.remaining() / wd.c));
		for (std::uint32_t i = 0; i < count && !in.failed(); i++) {
			block.ids.push_back(read_width(in, wd.c));
		}
		if (in.failed()) {
			return Error::truncated;
		}
	}
	// 7. Labels (optional).
	if (in.at_end()) {
		return block;
	}
	{
		const std::uint16_t count = in.u16();
		block.labels.reserve(std::min<std::size_t>(count, in.remaining() / 9));
		for (unsigned i = 0; i < count && !in.failed(); i++) {
			BlockLabel label;
			const std::uint8_t name_length = in.u8();
			std::span<const std::uint8_t> name = in.bytes(name_length);
			label.name.assign(name.begin(), name.end());
			label.x = in.u8();
			label.y = in.u8();
			label.a = in.i16();
			label.b = in.i16();
			label.c = in.i16();
			if (in.failed()) {
				break;
			}
			if (label.x < kBlockColumns && label.y < kBlockRows) {
				block.attributes[static_cast<std::size_t>(label.y) * kBlockColumns + label.x] |= 0x0002;
			}
			block.labels.push_back(std::move(label));
		}
		if (in.failed()) {
			return Error::truncated;
		}
	}
	// 8. Points (optional).
	if (in.at_end()) {
		return block;
	}
	{
		const std::uint16_t count = in.u16();
		block.points.reserve(std::min<std::size_t>(count, in.remaining() / 6));
		for (unsigned i = 0; i < count && !in.failed(); i++) {
			BlockPoint p;
			p.a = in.i16();
			p.b = in.i16();
			p.c = in.u16();
			block.points.push_back(p);
		}
		if (in.failed()) {
			return Error::truncated;
		}
	}
	// 9. Nothing may follow.
	if (!in.at_end()) {
		return Error::malformed;
	}
	return block;
}

MapBlock make_empty_block() {
	MapBlock block;
	block.format = kBlockFormatEmpty;
	block.attributes.fill(1);
	return block;
}

Result<MapBlock> load_map_block(const std::filesystem::path &client_root, std::uint32_t map, std::uint32_t bx,
	std::uint32_t by) {
	const std::filesystem::path folder = map_folder(client_root, map);
	{
		Result<std::vector<std::uint8_t>> bytes = read_file(folder / block_file_name(bx, by, ".s32"));
		if (bytes) {
			return parse_map_block(*bytes, kBlockFormatS32);
		}
	}
	{
		Result<std::vector<std::uint8_t>> bytes = read_file(folder / block_file_name(bx, by, ".seg"));
		if (bytes) {
			return parse_map_block(*bytes, kBlockFormatSeg);
		}
	}
	if (stream_cache_installed()) {
		report_missing_block(folder, map, bx, by);
	}
	return make_empty_block();
}

} // namespace vx::assets
