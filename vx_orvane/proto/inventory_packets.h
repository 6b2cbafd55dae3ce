#pragma once

#include "vx_orvane/proto/packet_fields.h"
#include "vx_orvane/proto/packet_shapes.h"

#include <cstdint>
#include <vector>

// Server packets that keep the client's copy of the inventory.
namespace vx::proto {

// Opcode 124: a batch of items, each added or replacing the item of its id.
struct InventoryContents {
	std::vector<ItemEntry> items;
};

// Opcode 111.
struct InventoryUpdate {
	std::uint32_t object_id = 0;
	ByteView name_key;
	std::uint32_t count = 0;
	ByteView attributes;
};

// Opcode 22.
struct InventoryAdd {
	ItemEntry item;
};

// Opcode 23.
struct InventoryRemove {
	std::uint32_t object_id = 0;
};

// Opcode 24.
struct InventoryRename {
	std::uint32_t object_id = 0;
	ByteView name_key;
};

// Opcode 26.
struct InventoryCount {
	std::uint32_t object_id = 0;
	std::uint32_t count = 0;
};

// Opcodes 14 and 25: object id and the new bless or use action.
using InventoryBless = U32Byte;
using InventoryUseAction = U32Byte;

CodecResult<InventoryContents> decode_inventory_contents(ByteView payload);
CodecResult<InventoryUpdate> decode_inventory_update(ByteView payload);
CodecResult<InventoryAdd> decode_inventory_add(ByteView payload);
CodecResult<InventoryRemove> decode_inventory_remove(ByteView payload);
CodecResult<InventoryRename> decode_inventory_rename(ByteView payload);
CodecResult<InventoryCount> decode_inventory_count(ByteView payload);
CodecResult<InventoryBless> decode_inventory_bless(ByteView payload);
CodecResult<InventoryUseAction> decode_inventory_use_action(ByteView payload);

} // namespace vx::proto
