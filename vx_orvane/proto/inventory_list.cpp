#include "vx_orvane/proto/inventory_list.h"

#include "vx_orvane/proto/inventory_packets.h"
#include "vx_orvane/proto/server_opcodes.h"

#include <algorithm>

namespace vx::proto {

namespace {

// Values the client has no meaning for are refused rather than stored.
constexpr std::uint8_t kBlessLimit = 4;
constexpr std::uint8_t kUseActionLimit = 168;

std::string to_string(ByteView bytes) {
	return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> to_bytes(ByteView bytes) {
	return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

const InventoryItem *InventoryList::find_item(std::uint32_t object_id) const {
	for (const InventoryItem &item : items_) {
		if (item.object_id == object_id) {
			return &item;
		}
	}
	return nullptr;
}

InventoryItem *InventoryList::find_mutable(std::uint32_t object_id) {
	return const_cast<InventoryItem *>(find_item(object_id));
}

void InventoryList::clear() {
	items_.clear();
	revision_++;
}

void InventoryList::upsert(const ItemEntry &entry) {
	InventoryItem *item = find_mutable(entry.object_id);
	if (item == nullptr) {
		if (items_.size() >= kMaxItems) {
			return;
		}
		item = &items_.emplace_back();
	}
	item->object_id = entry.object_id;
	item->use_category = entry.use_category;
	item->use_action = entry.use_action;
	item->icon_id = entry.icon_id;
	item->bless = entry.bless;
	item->identified = entry.identified != 0;
	item->count = entry.count;
	item->name = to_string(entry.name_key);
	item->attributes = to_bytes(entry.attributes);
	revision_++;
}

InventoryApply InventoryList::apply_inventory_packet(ByteView payload) {
	if (payload.empty()) {
		return InventoryApply::rejected;
	}
	switch (payload[0]) {
		case server_op::inventory_bless: {
			auto packet = decode_inventory_bless(payload);
			if (!packet || packet->byte >= kBlessLimit) {
				return InventoryApply::rejected;
			}
			if (InventoryItem *item = find_mutable(packet->value)) {
				item->bless = packet->byte;
				revision_++;
			}
			return InventoryApply::handled;
		}
		case server_op::inventory_add: {
			auto packet = decode_inventory_add(payload);
			if (!packet) {
				return InventoryApply::rejected;
			}
			upsert(packet->item);
			return InventoryApply::handled;
		}
		case server_op::inventory_remove: {
			auto packet = decode_inventory_remove(payload);
			if (!packet) {
				return InventoryApply::rejected;
			}
			const std::uint32_t id = packet->object_id;
			const auto removed = std::erase_if(items_, [id](const InventoryItem &item) { return item.object_id == id; });
			if (removed != 0) {
				revision_++;
			}
			return InventoryApply::handled;
		}
		case server_op::inventory_rename: {
			auto packet = decode_inventory_rename(payload);
			if (!packet) {
				return InventoryApply::rejected;
			}
			if (InventoryItem *item = find_mutable(packet->object_id)) {
				item->name = to_string(packet->name_key);
				revision_++;
			}
			return InventoryApply::handled;
		}
		case server_op::inventory_use_action: {
			auto packet = decode_inventory_use_action(payload);
			if (!packet || packet->byte >= kUseActionLimit) {
				return InventoryApply::rejected;
			}
			if (InventoryItem *item = find_mutable(packet->value)) {
				item->use_action = packet->byte;
				revision_++;
			}
			return InventoryApply::handled;
		}
		case server_op::inventory_count: {
			auto packet = decode_inventory_count(payload);
			if (!packet) {
				return InventoryApply::rejected;
			}
			if (InventoryItem *item = find_mutable(packet->object_id)) {
				item->count = packet->count;
				revision_++;
			}
			return InventoryApply::handled;
		}
		case server_op::inventory_update: {
			auto packet = decode_inventory_update(payload);
			if (!packet) {
				return InventoryApply::rejected;
			}
			if (InventoryItem *item = find_mutable(packet->object_id)) {
				item->name = to_string(packet->name_key);
				item->count = packet->count;
				item->attributes = to_bytes(packet->attributes);
				revision_++;
			}
			return InventoryApply::handled;
		}
		case server_op::inventory_contents: {
			auto packet = decode_inventory_contents(payload);
			if (!packet) {
				return InventoryApply::rejected;
			}
			for (const ItemEntry &entry : packet->items) {
				upsert(entry);
			}
			return InventoryApply::handled;
		}
		default:
			return InventoryApply::not_inventory;
	}
}

} // namespace vx::proto
