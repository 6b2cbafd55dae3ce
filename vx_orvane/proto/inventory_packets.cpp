#include "vx_orvane/proto/inventory_packets.h"

#include "vx_orvane/proto/field_scanner.h"
#include "vx_orvane/proto/server_opcodes.h"

namespace vx::proto {

using detail::decode_with;
using detail::FieldScanner;

namespace {
// Object id, use category and action, icon, bless, count, identified, the
// name's terminator and the attribute length.
constexpr std::uint64_t kSmallestItemBytes = 16;
} // namespace

CodecResult<InventoryContents> decode_inventory_contents(ByteView payload) {
	return decode_with<InventoryContents>(payload, server_op::inventory_contents, [](FieldScanner &s, InventoryContents &r) {
		const std::uint8_t count = s.u8();
		r.items.reserve(detail::list_reserve(count, s, kSmallestItemBytes));
		for (std::uint32_t i = 0; i < count && !s.failed(); i++) {
			r.items.push_back(detail::scan_item(s));
		}
	});
}

CodecResult<InventoryUpdate> decode_inventory_update(ByteView payload) {
	return decode_with<InventoryUpdate>(payload, server_op::inventory_update, [](FieldScanner &s, InventoryUpdate &r) {
		r.object_id = s.u32();
		r.name_key = s.cstr();
		r.count = s.u32();
		r.attributes = s.counted_bytes();
	});
}

CodecResult<InventoryAdd> decode_inventory_add(ByteView payload) {
	return decode_with<InventoryAdd>(payload, server_op::inventory_add, [](FieldScanner &s, InventoryAdd &r) {
		r.item = detail::scan_item(s);
	});
}

CodecResult<InventoryRemove> decode_inventory_remove(ByteView payload) {
	return decode_with<InventoryRemove>(payload, server_op::inventory_remove, [](FieldScanner &s, InventoryRemove &r) {
		r.object_id = s.u32();
	});
}

CodecResult<InventoryRename> decode_inventory_rename(ByteView payload) {
	return decode_with<InventoryRename>(payload, server_op::inventory_rename, [](FieldScanner &s, InventoryRename &r) {
		r.object_id = s.u32();
		r.name_key = s.cstr();
	});
}

CodecResult<InventoryCount> decode_inventory_count(ByteView payload) {
	return decode_with<InventoryCount>(payload, server_op::inventory_count, [](FieldScanner &s, InventoryCount &r) {
		r.object_id = s.u32();
		r.count = s.u32();
	});
}

CodecResult<InventoryBless> decode_inventory_bless(ByteView payload) {
	return decode_u32_u8(payload, server_op::inventory_bless);
}

CodecResult<InventoryUseAction> decode_inventory_use_action(ByteView payload) {
	return decode_u32_u8(payload, server_op::inventory_use_action);
}

} // namespace vx::proto
