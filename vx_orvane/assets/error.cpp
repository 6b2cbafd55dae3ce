#include "vx_orvane/assets/error.h"

namespace vx::assets {

std::string_view error_name(Error error) {
	switch (error) {
		case Error::not_found:
			return "not_found";
		case Error::truncated:
			return "truncated";
		case Error::bad_signature:
			return "bad_signature";
		case Error::malformed:
			return "malformed";
		case Error::unsupported:
			return "unsupported";
		case Error::pending:
			return "pending";
	}
	return "unknown";
}

} // namespace vx::assets
