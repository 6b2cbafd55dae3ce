#pragma once

#include "vx_orvane/assets/pixel_decoders.h"
#include "vx_orvane/assets/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vx::assets {

class Pak;

// A ".img" picture: 16-bit colours with an optional transparent key colour,
// decoded to 8-bit RGBA rows, top to bottom.
struct KeyedImage {
	std::uint32_t width = 0;
	std::uint32_t height = 0;
	bool keyed = false;
	std::uint16_t key = 0;
	std::vector<std::uint8_t> rgba;
};

// "SpellIcon.idx": 168 icon numbers and the three lists the spell window uses.
struct SpellIconIndex {
	std::vector<std::int16_t> values;
	std::vector<std::int16_t> kind0_icons;
	std::vector<std::int16_t> kind2_icons;
	std::vector<std::int16_t> other_icons;
};

constexpr int kCrownSize = 48;

// "<number><suffix>.img" with suffix e, c, j or h for languages 1, 3, 4 and 5.
std::string img_entry_name(std::uint32_t number, std::uint8_t language);

// The language's own picture when there is one, else the plain picture. A
// localized picture that is still being fetched gives pending (no fallback).
Result<KeyedImage> load_img(Pak &archive, std::uint32_t number, std::uint8_t language);
Result<KeyedImage> decode_img(std::span<const std::uint8_t> bytes);

// "crown.raw" of the client's plain "Sprite" archive as 48 × 48 RGBA bytes;
// colour word 0 is transparent.
Result<std::vector<std::uint8_t>> load_crown_image(const std::filesystem::path &client_root);

// "<signed number>.tbt".
std::string tbt_entry_name(std::int16_t number);
// A run-length icon; numbers that are not positive as a signed 16-bit value
// are not_found without reading.
Result<DecodedImage> load_tbt(Pak &archive, std::int32_t number);

// Lays `top` over `base`, whose brightness becomes its opacity. The output
// covers both layers' extents.
DecodedImage compose_icon_layers(const DecodedImage &top, const DecodedImage &base);

Result<SpellIconIndex> parse_spell_icon_index(std::span<const std::uint8_t> bytes);
// kind 0 and 2 have lists of their own; every other kind uses other_icons.
const std::vector<std::int16_t> &spell_icons(const SpellIconIndex &index, std::uint8_t kind);

} // namespace vx::assets
