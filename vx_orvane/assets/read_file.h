#pragma once

#include "vx_orvane/assets/result.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vx::assets {

// Reads a whole local file (symbolic links followed). A missing or unopenable
// file is not_found, a short read is truncated; partial data is never returned.
Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path &path);

} // namespace vx::assets
