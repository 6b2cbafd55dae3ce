#pragma once

#include "vx_orvane/proto/packet_fields.h"
#include "vx_orvane/proto/packet_shapes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx::proto {

// One item of the player's inventory; it owns copies of its name and
// attribute bytes, so it outlives the packet it came from.
struct InventoryItem {
	std::uint32_t object_id = 0;
	std::uint8_t use_category = 0;
	std::uint8_t use_action = 0;
	std::uint16_t icon_id = 0;
	std::uint8_t bless = 0;
	bool identified = false;
	std::uint32_t count = 0;
	std::string name;
	std::vector<std::uint8_t> attributes;
};

// What apply_inventory_packet made of a payload.
enum class InventoryApply : std::uint8_t {
	// Not an inventory packet: the dispatch handles it.
	not_inventory = 0,
	// Empty, not decodable, or carrying an out-of-range value: nothing changed.
	rejected = 1,
	// An inventory packet, applied (whether or not an item matched).
	handled = 2,
};

// The player's items in arrival order, at most kMaxItems, kept by the
// server's inventory packets. The revision grows on every change so that
// readers can notice one.
class InventoryList {
public:
	static constexpr std::size_t kMaxItems = 256;

	InventoryApply apply_inventory_packet(ByteView payload);
	// The first item with the id, or null.
	const InventoryItem *find_item(std::uint32_t object_id) const;
	void clear();

	const std::vector<InventoryItem> &items() const { return items_; }
	std::uint64_t revision() const { return revision_; }

private:
	InventoryItem *find_mutable(std::uint32_t object_id);
	void upsert(const ItemEntry &entry);

	std::vector<InventoryItem> items_;
	std::uint64_t revision_ = 0;
};

} // namespace vx::proto
