#include "vx_orvane/proto/secure/session_config.h"

#include "vx_orvane/proto/secure/constant_time.h"

#include <algorithm>

namespace vx::proto::secure {

SessionConfig::~SessionConfig() {
	secure_wipe(auth_key);
}

SessionConfig build_session_config(const ConnectionModes &modes, KeySpan auth_key,
	std::span<const PinnedKeyEntry> pinned_keys, BuildPolicy build) {
	SessionConfig config;
	config.require_auth = modes.auth_mode == 1 ? true : modes.auth_mode == 2 ? false :
																			   build.auth_enforced;
	config.require_secure = modes.secure_mode == 1 ? true : modes.secure_mode >= 2 ? false :
																					 build.auth_enforced;
	if (!build.dev_keys && build.auth_enforced) {
		// Release keys cannot be talked out of their policy by a script.
		config.require_auth = true;
		config.require_secure = true;
	}
	if (!(modes.secure_mode == 3 && build.dev_keys)) {
		config.pinned_keys.assign(pinned_keys.begin(), pinned_keys.end());
	}
	config.answer_auth = true;
	std::copy(auth_key.begin(), auth_key.end(), config.auth_key.begin());
	config.opmap = modes.secure_opmap;
	config.auto_select_first = modes.auto_select_first;
	return config;
}

} // namespace vx::proto::secure
