// Server payloads as they come off the wire: the first byte picks the decoder.
// Anything may fail to decode, but nothing may read outside the payload. The
// inventory list and the item descriptions run over what decodes, so every
// view a decoder hands out is read once.

#include "vx_orvane/proto/inventory_list.h"
#include "vx_orvane/proto/item_description.h"
#include "vx_orvane/proto/server_packets.h"

#include <cstddef>
#include <cstdint>

using namespace vx::proto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const ByteView payload(data, size);
	std::size_t decoded = 0;
	(void)visit_server_packet(payload, 0, [&](std::uint8_t, const auto &) { decoded++; });
	if (size > 0) {
		// The layouts that the router leaves to their callers.
		if (data[0] == server_op::shop_sell_list) {
			if (auto list = decode_shop_sell_list(payload, true)) {
				for (const ShopSellRow &row : list->rows) {
					(void)describe_item_attributes(row.attributes, 20000);
				}
			}
		}
		if (data[0] == server_op::object_timed_shield) {
			(void)decode_result(payload);
		}
	}
	InventoryList inventory;
	(void)inventory.apply_inventory_packet(payload);
	for (const InventoryItem &item : inventory.items()) {
		const ByteView attributes(item.attributes.data(), item.attributes.size());
		(void)describe_item_attributes(attributes, 0);
		(void)describe_item_attributes(attributes, 20000);
	}
	return 0;
}
