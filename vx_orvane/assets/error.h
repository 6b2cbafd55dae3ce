#pragma once

#include <cstdint>
#include <string_view>

namespace vx::assets {

// Why a reading operation failed. The numbers are part of the interface: the
// world view prints them in its log lines and callers compare against them.
enum class Error : std::int32_t {
	not_found = 0,
	truncated = 1,
	bad_signature = 2,
	malformed = 3,
	unsupported = 4,
	pending = 5,
};

// The enumerator's own name ("not_found", ...), or "unknown" for a value
// outside the enumeration.
std::string_view error_name(Error error);

} // namespace vx::assets
