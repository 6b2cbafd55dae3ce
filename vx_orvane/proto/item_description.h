#pragma once

#include "vx_orvane/proto/packet_fields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vx::proto {

// Turns an item's attribute block into its description key: lines in which a
// dollar sign and a decimal number refer to the game's text table. An empty
// block gives an empty description; a block that is short or holds a code
// without a description gives none at all, never part of one.
std::optional<std::string> describe_item_attributes(ByteView attributes, std::uint32_t server_version);

} // namespace vx::proto
