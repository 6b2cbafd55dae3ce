// Parses the input as "Source.lmp" and blends every table into a light buffer
// at positions around and beyond its edges.

#include "vx_orvane/assets/light_tables.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	vx::assets::Result<vx::assets::LightTables> tables = vx::assets::parse_light_tables({ data, size });
	if (!tables) {
		return 0;
	}
	std::vector<std::uint8_t> buffer(static_cast<std::size_t>(vx::assets::kLightBufferWidth) * vx::assets::kLightBufferHeight);
	const std::int32_t positions[] = { -1000, -30, -1, 0, 5, 150, 319, 1000 };
	for (const vx::assets::LightTable &table : tables->tables) {
		for (std::int32_t x : positions) {
			vx::assets::add_light_320(buffer, table, x, -x / 2);
		}
		vx::assets::add_light(buffer, 17, 9, table, 3, -2);
	}
	return 0;
}
