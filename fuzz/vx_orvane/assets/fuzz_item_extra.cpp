// Parses the input as "itemextra.tbl".

#include "vx_orvane/assets/item_extra.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	vx::assets::Result<vx::assets::ItemExtraTable> table = vx::assets::parse_item_extra({ data, size });
	if (!table) {
		std::abort(); // content never makes it fail
	}
	for (const auto &[icon, row] : *table) {
		if (icon <= 0 || row.pet_slot < 0 || row.pet_slot > 2 || vx::assets::find_item_extra(*table, icon) != &row) {
			std::abort();
		}
	}
	return 0;
}
