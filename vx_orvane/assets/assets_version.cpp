#include "vx_orvane/assets/assets_version.h"

namespace vx::assets {

std::string_view assets_version() {
	return "vx_assets 0.1.0";
}

} // namespace vx::assets
