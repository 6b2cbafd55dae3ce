#pragma once

// Identity of the game's extension library, readable before the engine
// interface is bound.
namespace vx::orvane_shell {

// The oldest engine version the library accepts: 4.7.0.
constexpr int kMinimumEngineMajor = 4;
constexpr int kMinimumEngineMinor = 7;
constexpr int kMinimumEnginePatch = 0;

// True when an engine of this version can load the library.
constexpr bool engine_version_supported(int major, int minor, int patch) {
	if (major != kMinimumEngineMajor) {
		return major > kMinimumEngineMajor;
	}
	if (minor != kMinimumEngineMinor) {
		return minor > kMinimumEngineMinor;
	}
	return patch >= kMinimumEnginePatch;
}

} // namespace vx::orvane_shell
