#include "vx_orvane/proto/shop_packets.h"

#include "vx_orvane/proto/field_scanner.h"
#include "vx_orvane/proto/server_opcodes.h"

namespace vx::proto {

using detail::decode_with;
using detail::FieldScanner;
using detail::list_reserve;

namespace {

// A count that the protocol sends as a signed 16-bit number: zero or
// negative means no rows at all, never an error.
std::uint32_t signed_count(FieldScanner &s) {
	const std::int16_t count = s.s16();
	return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

void scan_skill_ids(FieldScanner &s, std::uint16_t count, std::vector<std::uint32_t> &skills) {
	skills.reserve(list_reserve(count, s, 4));
	for (std::uint32_t i = 0; i < count && !s.failed(); i++) {
		skills.push_back(s.u32());
	}
}

} // namespace

CodecResult<ShopSellList> decode_shop_sell_list(ByteView payload, bool with_attributes) {
	return decode_with<ShopSellList>(payload, server_op::shop_sell_list, [with_attributes](FieldScanner &s, ShopSellList &r) {
		r.npc_id = s.u32();
		const std::uint32_t count = signed_count(s);
		r.rows.reserve(list_reserve(count, s, 11));
		for (std::uint32_t i = 0; i < count && !s.failed(); i++) {
			ShopSellRow row;
			row.object_id = s.u32();
			row.icon_id = s.u16();
			row.price = s.u32();
			row.name_key = s.cstr();
			if (with_attributes) {
				row.attributes = s.counted_bytes();
			}
			r.rows.push_back(row);
		}
	});
}

CodecResult<ShopItemList> decode_shop_item_list(ByteView payload) {
	return decode_with<ShopItemList>(payload, server_op::shop_item_list, [](FieldScanner &s, ShopItemList &r) {
		r.npc_id = s.u32();
		const std::uint32_t count = signed_count(s);
		r.mode = s.u8();
		r.rows.reserve(list_reserve(count, s, 14));
		for (std::uint32_t i = 0; i < count && !s.failed(); i++) {
			ShopItemRow row;
			row.object_id = s.u32();
			row.use_category = s.u8();
			row.icon_id = s.u16();
			row.bless = s.u8();
			row.count = s.u32();
			row.identified = s.u8();
			row.name_key = s.cstr();
			r.rows.push_back(row);
		}
		if (!s.failed() && r.mode == ShopItemList::kModeWithFee) {
			r.fee = s.u32();
		}
	});
}

CodecResult<ShopBuyList> decode_shop_buy_list(ByteView payload) {
	return decode_with<ShopBuyList>(payload, server_op::shop_buy_list, [](FieldScanner &s, ShopBuyList &r) {
		r.npc_id = s.u32();
		const std::uint16_t count = s.u16();
		r.rows.reserve(list_reserve(count, s, 8));
		for (std::uint32_t i = 0; i < count && !s.failed(); i++) {
			ShopBuyRow row;
			row.object_id = s.u32();
			row.price = s.u32();
			r.rows.push_back(row);
		}
	});
}

CodecResult<RepairList> decode_repair_list(ByteView payload) {
	return decode_with<RepairList>(payload, server_op::repair_list, [](FieldScanner &s, RepairList &r) {
		r.unit_price = s.u32();
		const std::uint16_t count = s.u16();
		r.rows.reserve(list_reserve(count, s, 5));
		for (std::uint32_t i = 0; i < count && !s.failed(); i++) {
			RepairRow row;
			row.object_id = s.u32();
			row.durability = s.u8();
			r.rows.push_back(row);
		}
	});
}

CodecResult<SkillBuyList> decode_skill_buy_list(ByteView payload) {
	return decode_with<SkillBuyList>(payload, server_op::skill_buy_list, [](FieldScanner &s, SkillBuyList &r) {
		r.unit_price = s.u32();
		const std::uint16_t count = s.u16();
		if (s.failed()) {
			return;
		}
		if (count == 0) {
			r.object_id = s.u32();
		} else {
			scan_skill_ids(s, count, r.skills);
		}
	});
}

CodecResult<SkillLearnList> decode_skill_learn_list(ByteView payload) {
	return decode_with<SkillLearnList>(payload, server_op::skill_learn_list, [](FieldScanner &s, SkillLearnList &r) {
		const std::uint16_t count = s.u16();
		scan_skill_ids(s, count, r.skills);
	});
}

CodecResult<AmountDialog> decode_amount_dialog(ByteView payload) {
	return decode_with<AmountDialog>(payload, server_op::amount_dialog, [](FieldScanner &s, AmountDialog &r) {
		r.object_id = s.u32();
		r.aux_value = s.u32();
		r.value = s.u32();
		r.min = s.u32();
		r.max = s.u32();
		r.flag = s.u8();
		r.action = s.cstr();
		r.page = s.cstr();
		r.text = s.cstr();
		const std::uint32_t count = signed_count(s);
		r.args.reserve(list_reserve(count, s, 1));
		for (std::uint32_t i = 0; i < count && !s.failed(); i++) {
			r.args.push_back(s.cstr());
		}
	});
}

CodecResult<TradeItem> decode_trade_item(ByteView payload) {
	return decode_with<TradeItem>(payload, server_op::trade_item, [](FieldScanner &s, TradeItem &r) {
		r.side = s.u8();
		r.icon_id = s.u16();
		r.name_key = s.cstr();
		r.bless = s.u8();
		r.attributes = s.counted_bytes();
	});
}

CodecResult<AgitList> decode_agit_list(ByteView payload) {
	return decode_with<AgitList>(payload, server_op::agit_list, [](FieldScanner &s, AgitList &r) {
		r.object_id = s.u32();
		const std::uint16_t count = s.u16();
		r.rows.reserve(list_reserve(count, s, 13));
		for (std::uint32_t i = 0; i < count && !s.failed(); i++) {
			AgitRow row;
			row.id = s.u32();
			row.name = s.cstr();
			row.area = s.u16();
			row.month = s.u8();
			row.day = s.u8();
			row.price = s.u32();
			r.rows.push_back(row);
		}
	});
}

CodecResult<TradeStart> decode_trade_start(ByteView payload) {
	return decode_with<TradeStart>(payload, server_op::trade_start, [](FieldScanner &s, TradeStart &r) {
		r.partner = s.cstr();
	});
}

CodecResult<TradeEnd> decode_trade_end(ByteView payload) {
	return decode_with<TradeEnd>(payload, server_op::trade_end, [](FieldScanner &s, TradeEnd &r) {
		r.result = s.u8();
	});
}

CodecResult<PetTarget> decode_pet_target(ByteView payload) {
	return decode_with<PetTarget>(payload, server_op::pet_target, [](FieldScanner &s, PetTarget &r) {
		r.object_id = s.u32();
		r.code = s.u8();
	});
}

CodecResult<AgitLocation> decode_agit_location(ByteView payload) {
	return decode_with<AgitLocation>(payload, server_op::agit_location, [](FieldScanner &s, AgitLocation &r) {
		r.object_id = s.u32();
		r.agit_id = s.u32();
	});
}

} // namespace vx::proto
