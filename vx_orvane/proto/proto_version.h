#pragma once

#include <string_view>

namespace vx::proto {

// "vx_proto 0.1.0"; the script-visible bridge joins it with the other libraries' versions.
std::string_view proto_version();

} // namespace vx::proto
