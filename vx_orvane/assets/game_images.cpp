#include "vx_orvane/assets/game_images.h"

#include "vx_orvane/assets/byte_cursor.h"
#include "vx_orvane/assets/pak_archive.h"

#include <algorithm>

namespace vx::assets {

std::string img_entry_name(std::uint32_t number, std::uint8_t language) {
	std::string name = std::to_string(number);
	switch (language) {
		case 1:
			name += 'e';
			break;
		case 3:
			name += 'c';
			break;
		case 4:
			name += 'j';
			break;
		case 5:
			name += 'h';
			break;
		default:
			break;
	}
	name += ".img";
	return name;
}

Result<KeyedImage> load_img(Pak &archive, std::uint32_t number, std::uint8_t language) {
	if (language != 2) {
		Result<std::vector<std::uint8_t>> local = read_entry(archive, img_entry_name(number, language));
		if (local) {
			return decode_img(*local);
		}
		if (local.error() == Error::pending) {
			return Error::pending;
		}
	}
	Result<std::vector<std::uint8_t>> plain = read_entry(archive, img_entry_name(number, 2));
	if (!plain) {
		return plain.error();
	}
	return decode_img(*plain);
}

Result<KeyedImage> decode_img(std::span<const std::uint8_t> bytes) {
	if (bytes.size() < 8) {
		return Error::truncated;
	}
	KeyedImage image;
	image.width = load_u16(bytes.data());
	image.height = load_u16(bytes.data() + 2);
	image.keyed = load_u16(bytes.data() + 4) != 0;
	image.key = load_u16(bytes.data() + 6);
	const std::uint64_t n = static_cast<std::uint64_t>(image.width) * image.height;
	if (bytes.size() < 8 + 2 * n) {
		return Error::truncated;
	}
	if (bytes.size() > 8 + 2 * n) {
		return Error::malformed;
	}
	image.rgba.resize(n * 4);
	const std::uint8_t *src = bytes.data() + 8;
	std::uint8_t *dst = image.rgba.data();
	for (std::uint64_t i = 0; i < n; i++) {
		const std::uint16_t c = load_u16(src);
		write_colour(dst, c);
		if (image.keyed && c == image.key) {
			dst[3] = 0;
		}
		src += 2;
		dst += 4;
	}
	return image;
}

Result<std::vector<std::uint8_t>> load_crown_image(const std::filesystem::path &client_root) {
	Result<Pak> pak = open_pak(client_root, "Sprite", false);
	if (!pak) {
		return pak.error();
	}
	Result<std::vector<std::uint8_t>> bytes = read_entry(*pak, "crown.raw");
	if (!bytes) {
		return bytes.error();
	}
	constexpr std::size_t kWords = static_cast<std::size_t>(kCrownSize) * kCrownSize;
	if (bytes->size() < kWords * 2) {
		return Error::truncated;
	}
	if (bytes->size() > kWords * 2) {
		return Error::malformed;
	}
	std::vector<std::uint8_t> rgba(kWords * 4, 0);
	for (std::size_t i = 0; i < kWords; i++) {
		const std::uint16_t c = load_u16(bytes->data() + 2 * i);
		if (c != 0) {
			write_colour(rgba.data() + 4 * i, c);
		}
	}
	return rgba;
}

std::string tbt_entry_name(std::int16_t number) {
	return std::to_string(number) + ".tbt";
}

Result<DecodedImage> load_tbt(Pak &archive, std::int32_t number) {
	const std::int16_t id = static_cast<std::int16_t>(number);
	if (id <= 0) {
		return Error::not_found;
	}
	Result<std::vector<std::uint8_t>> bytes = read_entry(archive, tbt_entry_name(id));
	if (!bytes) {
		return bytes.error();
	}
	return decode_run_image(*bytes, {});
}

namespace {

// Pixels of a layer that can be read safely: a hand-built image whose buffer is
// smaller than its size claims contributes its extent but no pixels.
bool layer_readable(const DecodedImage &image) {
	return image.width > 0 && image.height > 0 &&
		image.rgba.size() >= static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
}

} // namespace

DecodedImage compose_icon_layers(const DecodedImage &top, const DecodedImage &base) {
	const std::int64_t top_w = std::max<std::int32_t>(top.width, 0);
	const std::int64_t top_h = std::max<std::int32_t>(top.height, 0);
	const std::int64_t base_w = std::max<std::int32_t>(base.width, 0);
	const std::int64_t base_h = std::max<std::int32_t>(base.height, 0);
	const std::int64_t x0 = std::min<std::int64_t>(top.offset_x, base.offset_x);
	const std::int64_t y0 = std::min<std::int64_t>(top.offset_y, base.offset_y);
	const std::int64_t width = std::max<std::int64_t>(0, std::max(top.offset_x + top_w, base.offset_x + base_w) - x0);
	const std::int64_t height = std::max<std::int64_t>(0, std::max(top.offset_y + top_h, base.offset_y + base_h) - y0);

	DecodedImage out;
	out.offset_x = static_cast<std::int8_t>(x0);
	out.offset_y = static_cast<std::int8_t>(y0);
	out.width = static_cast<std::int32_t>(width);
	out.height = static_cast<std::int32_t>(height);
	out.rgba.assign(static_cast<std::size_t>(width * height * 4), 0);

	if (layer_readable(base)) {
		for (std::int64_t row = 0; row < base_h; row++) {
			for (std::int64_t col = 0; col < base_w; col++) {
				const std::uint8_t *s = base.rgba.data() + (row * base_w + col) * 4;
				const unsigned a = s[3];
				if (a == 0) {
					continue;
				}
				const unsigned r = s[0] * a / 255;
				const unsigned g = s[1] * a / 255;
				const unsigned b = s[2] * a / 255;
				const unsigned m = std::max({ r, g, b });
				if (m == 0) {
					continue;
				}
				std::uint8_t *d = out.rgba.data() + ((base.offset_y - y0 + row) * width + (base.offset_x - x0 + col)) * 4;
				d[0] = static_cast<std::uint8_t>(std::min(255u, (r * 255 + m / 2) / m));
				d[1] = static_cast<std::uint8_t>(std::min(255u, (g * 255 + m / 2) / m));
				d[2] = static_cast<std::uint8_t>(std::min(255u, (b * 255 + m / 2) / m));
				d[3] = static_cast<std::uint8_t>(m);
			}
		}
	}
	if (layer_readable(top)) {
		for (std::int64_t row = 0; row < top_h; row++) {
			for (std::int64_t col = 0; col < top_w; col++) {
				const std::uint8_t *s = top.rgba.data() + (row * top_w + col) * 4;
				const unsigned v = s[3];
				if (v == 0) {
					continue;
				}
				std::uint8_t *d = out.rgba.data() + ((top.offset_y - y0 + row) * width + (top.offset_x - x0 + col)) * 4;
				if (v == 255) {
					std::copy(s, s + 4, d);
					continue;
				}
				const unsigned w = d[3];
				const unsigned alpha = (255 - v) * w / 255 + v;
				for (int c = 0; c < 3; c++) {
					d[c] = static_cast<std::uint8_t>(((w * d[c] * (255 - v)) / 255 + s[c] * v) / alpha);
				}
				d[3] = static_cast<std::uint8_t>(alpha);
			}
		}
	}
	return out;
}

Result<SpellIconIndex> parse_spell_icon_index(std::span<const std::uint8_t> bytes) {
	constexpr std::size_t kValues = 168;
	if (bytes.size() < kValues * 2) {
		return Error::truncated;
	}
	if (bytes.size() > kValues * 2) {
		return Error::malformed;
	}
	SpellIconIndex index;
	index.values.resize(kValues);
	for (std::size_t i = 0; i < kValues; i++) {
		index.values[i] = static_cast<std::int16_t>(load_u16(bytes.data() + 2 * i));
	}
	const auto range = [&](std::size_t first, std::size_t last) {
		return std::vector<std::int16_t>(index.values.begin() + static_cast<std::ptrdiff_t>(first),
			index.values.begin() + static_cast<std::ptrdiff_t>(last));
	};
	index.kind0_icons = range(0, 48);
	const std::vector<std::int16_t> kind0_tail = range(112, 120);
	index.kind0_icons.insert(index.kind0_icons.end(), kind0_tail.begin(), kind0_tail.end());
	index.kind2_icons = range(0, 48);
	const std::vector<std::int16_t> kind2_tail = range(128, 168);
	index.kind2_icons.insert(index.kind2_icons.end(), kind2_tail.begin(), kind2_tail.end());
	index.other_icons = range(0, 80);
	return index;
}

const std::vector<std::int16_t> &spell_icons(const SpellIconIndex &index, std::uint8_t kind) {
	switch (kind) {
		case 0:
			return index.kind0_icons;
		case 2:
			return index.kind2_icons;
		default:
			return index.other_icons;
	}
}

} // namespace vx::assets
