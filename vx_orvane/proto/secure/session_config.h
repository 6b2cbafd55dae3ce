#pragma once

#include "vx_orvane/proto/secure/crypto_types.h"
#include "vx_orvane/proto/secure/key_exchange.h"

#include <vector>

namespace vx::proto::secure {

// Build constants that take part in the connection policy. With these values
// a release always requires both the secure channel and the server's proof,
// whatever the scripts' modes say.
constexpr bool kDevKeys = false;
constexpr bool kAuthEnforced = true;

struct BuildPolicy {
	bool dev_keys = kDevKeys;
	bool auth_enforced = kAuthEnforced;
};

// The scripts' mode settings, read once per connection.
struct ConnectionModes {
	std::int32_t auth_mode = 0; // 1 require the server's proof, 2 do not, else the build's choice
	std::int32_t secure_mode = 0; // 1 require the channel, 2 or more allow plain, 0 or below the build's choice
	bool secure_opmap = true; // ask for the opcode map when the server offers it
	bool auto_select_first = false;
};

// What the session needs to know of its policy and its keys. The
// authentication key is the deployment's secret: it is wiped on destruction
// and must never be printed or handed to scripts.
struct SessionConfig {
	bool auto_select_first = false;
	Key auth_key{};
	bool answer_auth = true;
	bool require_auth = true;
	std::vector<PinnedKeyEntry> pinned_keys;
	bool require_secure = true;
	bool opmap = true;

	SessionConfig() = default;
	SessionConfig(const SessionConfig &) = default;
	SessionConfig(SessionConfig &&) = default;
	SessionConfig &operator=(const SessionConfig &) = default;
	SessionConfig &operator=(SessionConfig &&) = default;
	~SessionConfig();
};

// Turns the modes, the build constants and the deployment's keys (from its
// configuration) into the session's configuration.
SessionConfig build_session_config(const ConnectionModes &modes, KeySpan auth_key,
	std::span<const PinnedKeyEntry> pinned_keys, BuildPolicy build = {});

} // namespace vx::proto::secure
