#include "vx_orvane/proto/proto_version.h"

namespace vx::proto {

std::string_view proto_version() {
	return "vx_proto 0.1.0";
}

} // namespace vx::proto
