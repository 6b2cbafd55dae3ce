#pragma once

#include "vx_orvane/proto/packet_fields.h"

#include <cstdint>
#include <optional>
#include <vector>

// Server packets that open shops, trade, repair, trainers, amount dialogs and
// house lists.
namespace vx::proto {

// The server version above which every row of opcode 43 carries attributes.
inline constexpr std::uint32_t kShopAttributesAfterVersion = 10424;

struct ShopSellRow {
	std::uint32_t object_id = 0;
	std::uint16_t icon_id = 0;
	std::uint32_t price = 0;
	ByteView name_key;
	// Empty when the rows carry no attribute block.
	ByteView attributes;
};

// Opcode 43: the goods a merchant offers.
struct ShopSellList {
	std::uint32_t npc_id = 0;
	std::vector<ShopSellRow> rows;
};

struct ShopItemRow {
	std::uint32_t object_id = 0;
	std::uint8_t use_category = 0;
	std::uint16_t icon_id = 0;
	std::uint8_t bless = 0;
	std::uint32_t count = 0;
	std::uint8_t identified = 0;
	ByteView name_key;
};

// Opcode 49: an item list shown with a mode; mode 12 adds a fee.
struct ShopItemList {
	static constexpr std::uint8_t kModeWithFee = 12;
	std::uint32_t npc_id = 0;
	std::uint8_t mode = 0;
	std::vector<ShopItemRow> rows;
	std::optional<std::uint32_t> fee;
};

struct ShopBuyRow {
	std::uint32_t object_id = 0;
	std::uint32_t price = 0;
};

// Opcode 44: the player's items that a merchant buys.
struct ShopBuyList {
	std::uint32_t npc_id = 0;
	std::vector<ShopBuyRow> rows;
};

struct RepairRow {
	std::uint32_t object_id = 0;
	std::uint8_t durability = 0;
};

// Opcode 73.
struct RepairList {
	std::uint32_t unit_price = 0;
	std::vector<RepairRow> rows;
};

// Opcode 78: a trainer's skills, or (with no skills) an object id.
struct SkillBuyList {
	std::uint32_t unit_price = 0;
	std::vector<std::uint32_t> skills;
	std::optional<std::uint32_t> object_id;
};

// Opcode 92.
struct SkillLearnList {
	std::vector<std::uint32_t> skills;
};

// Opcode 91: a dialog that asks for an amount.
struct AmountDialog {
	std::uint32_t object_id = 0;
	std::uint32_t aux_value = 0;
	std::uint32_t value = 0;
	std::uint32_t min = 0;
	std::uint32_t max = 0;
	std::uint8_t flag = 0;
	ByteView action;
	ByteView page;
	ByteView text;
	std::vector<ByteView> args;
};

// Opcode 61: an item placed in the trade window.
struct TradeItem {
	std::uint8_t side = 0;
	std::uint16_t icon_id = 0;
	ByteView name_key;
	std::uint8_t bless = 0;
	ByteView attributes;
};

struct AgitRow {
	std::uint32_t id = 0;
	ByteView name;
	std::uint16_t area = 0;
	std::uint8_t month = 0;
	std::uint8_t day = 0;
	std::uint32_t price = 0;
};

// Opcode 115: a list of houses.
struct AgitList {
	std::uint32_t object_id = 0;
	std::vector<AgitRow> rows;
};

// Opcode 60.
struct TradeStart {
	ByteView partner;
};

// Opcode 62.
struct TradeEnd {
	std::uint8_t result = 0;
};

// Opcode 87.
struct PetTarget {
	std::uint32_t object_id = 0;
	std::uint8_t code = 0;
};

// Opcode 116.
struct AgitLocation {
	std::uint32_t object_id = 0;
	std::uint32_t agit_id = 0;
};

// `with_attributes`: the session's server version is above
// kShopAttributesAfterVersion.
CodecResult<ShopSellList> decode_shop_sell_list(ByteView payload, bool with_attributes);
CodecResult<ShopItemList> decode_shop_item_list(ByteView payload);
CodecResult<ShopBuyList> decode_shop_buy_list(ByteView payload);
CodecResult<RepairList> decode_repair_list(ByteView payload);
CodecResult<SkillBuyList> decode_skill_buy_list(ByteView payload);
CodecResult<SkillLearnList> decode_skill_learn_list(ByteView payload);
CodecResult<AmountDialog> decode_amount_dialog(ByteView payload);
CodecResult<TradeItem> decode_trade_item(ByteView payload);
CodecResult<AgitList> decode_agit_list(ByteView payload);
CodecResult<TradeStart> decode_trade_start(ByteView payload);
CodecResult<TradeEnd> decode_trade_end(ByteView payload);
CodecResult<PetTarget> decode_pet_target(ByteView payload);
CodecResult<AgitLocation> decode_agit_location(ByteView payload);

} // namespace vx::proto
