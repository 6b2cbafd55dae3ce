#include "vx_orvane/assets/sprite_file.h"

#include "vx_orvane/assets/byte_cursor.h"
#include "vx_orvane/assets/pixel_decoders.h"

#include <cstring>

namespace vx::assets {

Result<SpriteFile> parse_sprite_file(std::span<const std::uint8_t> data) {
	ByteCursor in(data);
	if (data.size() >= 5 && std::memcmp(data.data(), "SPR_0", 5) == 0) {
		in.skip(5);
	}

	SpriteFile file;
	const std::uint8_t head = in.u8();
	std::uint8_t frame_count = head;
	if (head & 0x80) {
		unsigned colours = in.u8();
		if (colours == 0) {
			colours = 256;
		}
		if (!in.need(colours * 2u)) {
			return Error::truncated;
		}
		file.palette.reserve(colours);
		for (unsigned i = 0; i < colours; i++) {
			file.palette.push_back(in.u16());
		}
		frame_count = in.u8();
	}
	if (in.failed()) {
		return Error::truncated;
	}
	if (frame_count & 0x80) {
		return Error::malformed;
	}

	file.frames.reserve(frame_count);
	for (unsigned f = 0; f < frame_count; f++) {
		SpriteFileFrame frame;
		for (std::int16_t &v : frame.rect) {
			v = in.i16();
		}
		for (std::int16_t &v : frame.extra) {
			v = in.i16();
		}
		const std::int16_t part_count = in.i16();
		if (in.failed()) {
			return Error::truncated;
		}
		if (part_count < 0) {
			return Error::malformed;
		}
		if (!in.need(static_cast<std::size_t>(part_count) * 5)) {
			return Error::truncated;
		}
		frame.parts.resize(static_cast<std::size_t>(part_count));
		for (SpritePart &part : frame.parts) {
			part.x = in.i8();
			part.y = in.i8();
			part.z = in.u8();
			part.image = in.u16();
		}
		file.frames.push_back(std::move(frame));
	}

	const std::uint32_t image_count = in.u32();
	if (in.failed() || image_count > data.size()) {
		return Error::truncated;
	}
	std::vector<std::uint32_t> offsets;
	if (in.need(static_cast<std::size_t>(image_count) * 4)) {
		offsets.resize(image_count);
		for (std::uint32_t &offset : offsets) {
			offset = in.u32();
		}
	}
	const std::uint32_t data_size = in.u32();
	if (in.failed()) {
		return Error::truncated;
	}
	const std::uint64_t base = in.position();

	file.images.reserve(image_count);
	if (file.palette.empty()) {
		if (base + data_size != data.size()) {
			return Error::malformed;
		}
		for (std::uint32_t offset : offsets) {
			const std::uint64_t start = base + offset;
			const std::uint64_t size = run_image_size(data, start, 2);
			if (size == 0) {
				return Error::truncated;
			}
			file.images.push_back({ static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(size) });
		}
	} else {
		// Palette images follow each other without gaps; the offset table is
		// not consulted.
		std::uint64_t start = base;
		for (std::uint32_t i = 0; i < image_count; i++) {
			const std::uint64_t size = run_image_size(data, start, 1);
			if (size == 0) {
				return Error::truncated;
			}
			file.images.push_back({ static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(size) });
			start += size;
		}
		if (start != data.size()) {
			return Error::malformed;
		}
	}

	file.bytes.assign(data.begin(), data.end());
	return file;
}

} // namespace vx::assets
