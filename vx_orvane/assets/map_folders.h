#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vx::assets {

// Map folders and the pending list of missing block files. Both registries are
// process-wide, each behind its own mutex; stream requests are always made
// with no registry lock held.

// The folder holding the block files of `map`: "<root>/map/<id>", or the same
// under the extra root when the last scan found that map there. Some ids share
// one folder (201-236 in ranges, and ids above 0x3FFF by their top bits).
std::filesystem::path map_folder(const std::filesystem::path &client_root, std::uint32_t map);

// Lists the numeric directories of "<extra>/map" and makes them the maps that
// the extra root supplies (none when `extra` is empty or holds none). Returns
// the sorted ids. An error while stepping through the directory is thrown as
// the file-system library's error, and the registry is then left unchanged.
std::vector<std::uint32_t> scan_extra_maps(const std::filesystem::path &extra_root);
std::filesystem::path extra_map_root();

// Records the block file of (bx, by) under `folder` as missing when the
// folder's "_files" listing names it, and asks the stream provider for it
// (again on every report). The request names the map id as passed in.
void report_missing_block(const std::filesystem::path &folder, std::uint32_t map, std::uint32_t bx, std::uint32_t by);

std::size_t missing_count();
// Drops pending entries whose file now exists; true when any were dropped.
bool prune_missing();
// Requests every pending file again; returns how many were requested.
std::size_t replay_missing();

} // namespace vx::assets
