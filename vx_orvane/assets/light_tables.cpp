#include "vx_orvane/assets/light_tables.h"

#include "vx_orvane/assets/byte_cursor.h"
#include "vx_orvane/assets/pak_archive.h"

#include <algorithm>

namespace vx::assets {

namespace {

constexpr std::size_t kHeaderBytes = 192;

constexpr std::uint8_t kAmbientCurve[16][32] = {
	{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 },
	{ 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 28, 29, 29, 30, 30, 31, 31 },
	{ 10, 10, 11, 12, 12, 13, 14, 14, 15, 16, 16, 17, 18, 18, 19, 20, 21, 21, 22, 23, 23, 24, 25, 25, 26, 27, 27, 28, 29, 29, 30, 31 },
	{ 11, 11, 12, 12, 13, 14, 14, 15, 16, 16, 17, 18, 18, 19, 20, 20, 21, 22, 22, 23, 24, 24, 25, 26, 26, 27, 28, 28, 29, 30, 30, 31 },
	{ 13, 13, 14, 14, 15, 15, 16, 17, 17, 18, 18, 19, 20, 20, 21, 21, 22, 23, 23, 24, 24, 25, 26, 26, 27, 27, 28, 29, 29, 30, 30, 31 },
	{ 14, 14, 15, 15, 16, 16, 17, 17, 18, 19, 19, 20, 20, 21, 21, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 28, 28, 29, 29, 30, 30, 31 },
	{ 16, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 28, 28, 29, 29, 30, 30, 31, 31 },
	{ 18, 18, 18, 19, 19, 20, 20, 21, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 25, 26, 26, 27, 27, 28, 28, 28, 29, 29, 30, 30, 31, 31 },
	{ 19, 19, 19, 20, 20, 21, 21, 21, 22, 22, 23, 23, 23, 24, 24, 25, 25, 25, 26, 26, 27, 27, 27, 28, 28, 29, 29, 29, 30, 30, 31, 31 },
	{ 21, 21, 21, 22, 22, 22, 23, 23, 23, 24, 24, 24, 25, 25, 25, 26, 26, 26, 27, 27, 27, 28, 28, 28, 29, 29, 29, 30, 30, 30, 31, 31 },
	{ 23, 23, 23, 23, 24, 24, 24, 24, 25, 25, 25, 26, 26, 26, 26, 27, 27, 27, 28, 28, 28, 28, 29, 29, 29, 30, 30, 30, 30, 31, 31, 31 },
	{ 24, 24, 24, 24, 25, 25, 25, 25, 26, 26, 26, 26, 27, 27, 27, 27, 28, 28, 28, 28, 29, 29, 29, 29, 30, 30, 30, 30, 31, 31, 31, 31 },
	{ 26, 26, 26, 26, 26, 26, 27, 27, 27, 27, 27, 28, 28, 28, 28, 28, 29, 29, 29, 29, 29, 29, 30, 30, 30, 30, 30, 31, 31, 31, 31, 31 },
	{ 28, 28, 28, 28, 28, 28, 28, 28, 29, 29, 29, 29, 29, 29, 29, 29, 30, 30, 30, 30, 30, 30, 30, 30, 31, 31, 31, 31, 31, 31, 31, 31 },
	{ 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31 },
	{ 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31 },
};

} // namespace

Result<LightTables> load_light_tables(const std::filesystem::path &directory) {
	Result<Pak> pak = open_pak(directory, "Sprite", false);
	if (!pak) {
		return pak.error();
	}
	Result<std::vector<std::uint8_t>> bytes = read_entry(*pak, "Source.lmp");
	if (!bytes) {
		return bytes.error();
	}
	return parse_light_tables(*bytes);
}

Result<LightTables> parse_light_tables(std::span<const std::uint8_t> bytes) {
	if (bytes.size() < kHeaderBytes) {
		return Error::truncated;
	}
	struct Shape {
		std::uint32_t offset;
		std::int32_t width;
		std::int32_t height;
	};
	std::array<Shape, 16> shapes{};
	for (std::size_t i = 0; i < shapes.size(); i++) {
		Shape &s = shapes[i];
		s.offset = load_u32(bytes.data() + 4 * i);
		s.width = static_cast<std::int32_t>(load_u32(bytes.data() + 64 + 8 * i));
		s.height = static_cast<std::int32_t>(load_u32(bytes.data() + 68 + 8 * i));
		if (s.width < 0 || s.height < 0) {
			return Error::malformed;
		}
		const std::uint64_t area = static_cast<std::uint64_t>(s.width) * static_cast<std::uint64_t>(s.height);
		if (area != 0 && s.offset + area > bytes.size()) {
			return Error::truncated;
		}
	}
	LightTables result;
	result.bytes.assign(bytes.begin(), bytes.end());
	for (std::size_t i = 0; i < shapes.size(); i++) {
		const Shape &s = shapes[i];
		const std::size_t area = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
		if (area == 0) {
			continue;
		}
		result.tables[i].width = s.width;
		result.tables[i].height = s.height;
		result.tables[i].data = std::span<const std::uint8_t>(result.bytes).subspan(s.offset, area);
	}
	return result;
}

void add_light(std::span<std::uint8_t> buffer, std::int32_t buffer_width, std::int32_t buffer_height,
	const LightTable &table, std::int32_t x, std::int32_t y) {
	if (buffer_width <= 0 || buffer_height <= 0 || table.width <= 0 || table.height <= 0) {
		return;
	}
	const std::int64_t W = buffer_width;
	const std::int64_t H = buffer_height;
	const std::int64_t w = table.width;
	const std::int64_t h = table.height;
	if (static_cast<std::uint64_t>(buffer.size()) < static_cast<std::uint64_t>(W * H) ||
		static_cast<std::uint64_t>(table.data.size()) < static_cast<std::uint64_t>(w * h)) {
		return;
	}
	const std::int64_t col_begin = std::max<std::int64_t>(0, -static_cast<std::int64_t>(x));
	const std::int64_t col_end = std::min<std::int64_t>(w, W - x);
	const std::int64_t row_begin = std::max<std::int64_t>(0, -static_cast<std::int64_t>(y));
	const std::int64_t row_end = std::min<std::int64_t>(h, H - y);
	if (col_begin >= col_end || row_begin >= row_end) {
		return;
	}
	for (std::int64_t j = row_begin; j < row_end; j++) {
		const std::uint8_t *src = table.data.data() + j * w + col_begin;
		std::uint8_t *dst = buffer.data() + (y + j) * W + x + col_begin;
		for (std::int64_t i = 0; i < col_end - col_begin; i++) {
			const unsigned g = src[i];
			const unsigned b = dst[i];
			const unsigned v = b + g - (b * g) / 256;
			dst[i] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
		}
	}
}

void add_light_320(std::span<std::uint8_t> buffer, const LightTable &table, std::int32_t x, std::int32_t y) {
	add_light(buffer, kLightBufferWidth, kLightBufferHeight, table, x, y);
}

std::span<const std::uint8_t, 32> ambient_curve(std::int32_t level) {
	const std::int32_t row = std::clamp<std::int32_t>(level, 0, 15);
	return std::span<const std::uint8_t, 32>(kAmbientCurve[row], 32);
}

} // namespace vx::assets
