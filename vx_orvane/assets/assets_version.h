#pragma once

#include <string_view>

namespace vx::assets {

// "vx_assets 0.1.0"; the script-visible bridge joins it with the other libraries' versions.
std::string_view assets_version();

} // namespace vx::assets
