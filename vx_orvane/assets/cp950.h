#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vx::assets {

// Windows code page 950 (Big5 with the Windows extensions; the user-defined
// rows map to the Private Use Area). Decoding never fails: an unmapped pair, a
// bad trail byte or a lead byte with nothing after it gives '?'.
std::u16string decode_cp950(std::span<const std::uint8_t> bytes);
std::u16string decode_cp950(std::string_view bytes);

// One code per character; fails (no value) on the first unit that has none,
// surrogates included.
std::optional<std::string> encode_cp950(std::u16string_view text);

} // namespace vx::assets
