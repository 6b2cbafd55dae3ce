// Parses the input as a map block of either variant. Valid blocks start with
// 24 KB or more of fixed grids, so the input is also tried as the object lists
// behind zero-filled grids (first byte: variant), which keeps the seeds small.

#include "vx_orvane/assets/map_block.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void check(const vx::assets::Result<vx::assets::MapBlock> &block) {
	if (block && block->format > 1) {
		std::abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	check(vx::assets::parse_map_block({ data, size }, 0));
	check(vx::assets::parse_map_block({ data, size }, 1));
	if (size == 0) {
		return 0;
	}
	const std::uint8_t format = data[0] & 1;
	const std::size_t tiles = vx::assets::kBlockCells * (format == 0 ? 4 : 2);
	const std::size_t attributes = vx::assets::kBlockCells * (format == 0 ? 2 : 1);
	// Ground objects first, then attributes, then the lists.
	std::vector<std::uint8_t> bytes(tiles + 2 + attributes, 0);
	bytes.insert(bytes.end(), data + 1, data + size);
	check(vx::assets::parse_map_block(bytes, format));
	return 0;
}
