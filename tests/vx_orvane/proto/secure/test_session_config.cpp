#include "vx_orvane/proto/secure/session_config.h"

#include <gtest/gtest.h>

namespace vx::proto::secure {
namespace {

struct PolicyCase {
	BuildPolicy build;
	std::int32_t auth_mode;
	std::int32_t secure_mode;
	bool require_auth;
	bool require_secure;
	bool pinned;
};

TEST(BuildSessionConfig, PolicyFollowsModesAndBuildConstants) {
	const BuildPolicy release{ false, true };
	const BuildPolicy dev{ true, false };
	const BuildPolicy dev_enforced{ true, true };
	const BuildPolicy lax{ false, false };
	const PolicyCase cases[] = {
		// The release build cannot be talked out of its policy by a script.
		{ release, 0, 0, true, true, true },
		{ release, 2, 2, true, true, true },
		{ release, 2, 3, true, true, true },
		{ release, -5, 99, true, true, true },
		// Modes decide where the build lets them.
		{ dev, 1, 1, true, true, true },
		{ dev, 2, 2, false, false, true },
		{ dev, 0, 0, false, false, true },
		{ dev, 7, -1, false, false, true },
		{ dev_enforced, 0, 0, true, true, true },
		{ dev_enforced, 2, 2, false, false, true },
		{ lax, 1, 1, true, true, true },
		{ lax, 0, 5, false, false, true },
		// Secure mode 3 with development keys leaves no key to pin.
		{ dev, 0, 3, false, false, false },
		{ lax, 0, 3, false, false, true },
	};
	const Key auth_key{ 1, 2, 3 };
	const PinnedKeyEntry pinned{ 9 };
	for (const PolicyCase &c : cases) {
		ConnectionModes modes;
		modes.auth_mode = c.auth_mode;
		modes.secure_mode = c.secure_mode;
		const SessionConfig config = build_session_config(modes, auth_key, std::span(&pinned, 1), c.build);
		const std::string what = "dev_keys " + std::to_string(c.build.dev_keys) + " enforced " +
			std::to_string(c.build.auth_enforced) + " modes " + std::to_string(c.auth_mode) + "/" +
			std::to_string(c.secure_mode);
		EXPECT_EQ(config.require_auth, c.require_auth) << what;
		EXPECT_EQ(config.require_secure, c.require_secure) << what;
		EXPECT_EQ(config.pinned_keys.size(), c.pinned ? 1u : 0u) << what;
		EXPECT_TRUE(config.answer_auth);
	}
}

TEST(BuildSessionConfig, CopiesKeysAndWishes) {
	ConnectionModes modes;
	modes.secure_opmap = false;
	modes.auto_select_first = true;
	Key auth_key;
	auth_key.fill(0x5a);
	const std::vector<PinnedKeyEntry> pinned = { PinnedKeyEntry{ 1 }, PinnedKeyEntry{ 2 } };
	const SessionConfig config = build_session_config(modes, auth_key, pinned);
	EXPECT_EQ(config.auth_key, auth_key);
	EXPECT_EQ(config.pinned_keys, pinned);
	EXPECT_FALSE(config.opmap);
	EXPECT_TRUE(config.auto_select_first);
	EXPECT_TRUE(config.require_auth);
	EXPECT_TRUE(config.require_secure);
}

} // namespace
} // namespace vx::proto::secure
