#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace vx::assets {

// The process-wide data roots: the patch root (its sub-directory named like an
// archive holds loose files overriding that archive's entries) and the stream
// cache (where streamed archive entries are cached, plus the callback that asks
// the script side to fetch a missing one). One mutex guards them; readers copy
// what they need. The fetch callback is always called without that mutex held,
// so it may itself set or read the roots.

// Asks for `request` (e.g. "_stream/Text/foo.tbl") to be placed at `destination`.
using StreamFetch = std::function<void(std::string_view request, const std::filesystem::path &destination)>;

void set_patch_root(std::filesystem::path root);
std::filesystem::path patch_root();

// Replaces the cache root and the fetch callback together; an empty callback
// uninstalls streaming.
void set_stream_cache(std::filesystem::path root, StreamFetch fetch);
bool stream_cache_installed();
std::filesystem::path stream_cache_root();

// Calls the installed fetch callback, or does nothing when none is installed.
void request_stream(std::string_view request, const std::filesystem::path &destination);

} // namespace vx::assets
