#pragma once

#include "vx_orvane/proto/character_packets.h"
#include "vx_orvane/proto/inventory_packets.h"
#include "vx_orvane/proto/login_packets.h"
#include "vx_orvane/proto/message_packets.h"
#include "vx_orvane/proto/object_packets.h"
#include "vx_orvane/proto/packet_fields.h"
#include "vx_orvane/proto/server_opcodes.h"
#include "vx_orvane/proto/shop_packets.h"

#include <cstdint>
#include <optional>

namespace vx::proto {

// Decodes a server payload with the decoder of its opcode and, when it
// decodes, calls visit(opcode, record). Yields nothing on success, or the
// decoder's error; an empty payload is truncated, and an opcode without a
// decoder (56, 85, 99, 117, 128 and the unused ones) is wrong_opcode.
// Opcode 103 goes to ObjectTimedShield: a caller that reads 103 as a result
// code calls decode_result itself. The shop list of opcode 43 carries
// attributes when `server_version` is above kShopAttributesAfterVersion.
template <typename Visitor>
std::optional<CodecError> visit_server_packet(ByteView payload, std::uint32_t server_version, Visitor &&visit) {
	if (payload.empty()) {
		return CodecError::truncated;
	}
	const std::uint8_t opcode = payload[0];
	auto pass = [&](auto &&result) -> std::optional<CodecError> {
		if (!result) {
			return result.error();
		}
		visit(opcode, *result);
		return std::nullopt;
	};
	switch (opcode) {
		case server_op::server_hello:
			return pass(decode_server_hello(payload));
		case server_op::result_notice:
			return pass(decode_result_notice(payload));
		case 2:
		case 6:
		case 7:
		case 8:
		case 9:
			return pass(decode_result(payload));
		case server_op::character_count:
			return pass(decode_character_count(payload));
		case server_op::character_info:
		case server_op::character_changed:
			return pass(decode_character_info(payload));
		case server_op::object_description:
		case server_op::object_description_expanded:
			return pass(decode_object_description(payload));
		case server_op::session_seed:
			return pass(decode_session_seed(payload));
		case server_op::map_position:
			return pass(decode_map_position(payload));
		case server_op::wire_text_mode:
			return pass(decode_wire_text_mode(payload));
		case server_op::disconnect:
			return pass(decode_disconnect(payload));

		case server_op::object_appear:
			return pass(decode_object_appear(payload));
		case server_op::object_stance:
			return pass(decode_object_stance(payload));
		case server_op::object_move:
			return pass(decode_object_move(payload));
		case server_op::object_remove:
			return pass(decode_object_remove(payload));
		case server_op::object_light:
			return pass(decode_object_light(payload));
		case server_op::object_heading:
			return pass(decode_object_heading(payload));
		case server_op::object_stance_value:
			return pass(decode_object_stance_value(payload));
		case server_op::object_motion:
			return pass(decode_object_motion(payload));
		case server_op::cell_effect:
			return pass(decode_cell_effect(payload));
		case server_op::object_action_shot:
			return pass(decode_object_action_shot(payload));
		case server_op::paralysis:
			return pass(decode_paralysis(payload));
		case server_op::object_sprite:
			return pass(decode_object_sprite(payload));
		case server_op::map_underwater:
			return pass(decode_map_underwater(payload));
		case server_op::object_timed_state:
			return pass(decode_object_timed_state(payload));
		case server_op::area_action:
			return pass(decode_area_action(payload));
		case server_op::object_title:
			return pass(decode_object_title(payload));
		case server_op::object_poison:
			return pass(decode_object_poison(payload));
		case server_op::screen_mode:
			return pass(decode_screen_mode(payload));
		case server_op::object_invisible:
			return pass(decode_object_invisible(payload));
		case server_op::emblem_image:
			return pass(decode_emblem_image(payload));
		case server_op::object_skill:
			return pass(decode_object_skill(payload));
		case server_op::object_attack:
			return pass(decode_object_attack(payload));
		case server_op::object_vip_badge:
			return pass(decode_object_vip_badge(payload));
		case server_op::effect_event:
			return pass(decode_effect_event(payload));
		case server_op::object_master:
			return pass(decode_object_master(payload));
		case server_op::object_alignment:
			return pass(decode_object_alignment(payload));
		case server_op::object_timed_mode:
			return pass(decode_object_timed_mode(payload));
		case server_op::object_effect:
			return pass(decode_object_effect(payload));
		case server_op::object_timed_shield:
			return pass(decode_object_timed_shield(payload));
		case server_op::object_health:
			return pass(decode_object_health(payload));
		case server_op::object_pledge:
			return pass(decode_object_pledge(payload));
		case server_op::object_criminal:
			return pass(decode_object_criminal(payload));
		case server_op::object_identity:
			return pass(decode_object_identity(payload));
		case server_op::object_marker:
			return pass(decode_object_marker(payload));
		case server_op::object_attack_speed:
			return pass(decode_object_attack_speed(payload));

		case server_op::blindness:
			return pass(decode_blindness(payload));
		case server_op::character_status:
			return pass(decode_character_status(payload));
		case server_op::hit_points:
			return pass(decode_hit_points(payload));
		case server_op::spells_learned:
			return pass(decode_spells_learned(payload));
		case server_op::spells_forgotten:
			return pass(decode_spells_forgotten(payload));
		case server_op::world_time:
			return pass(decode_world_time(payload));
		case server_op::ability_value:
			return pass(decode_ability_value(payload));
		case server_op::indexed_value:
			return pass(decode_indexed_value(payload));
		case server_op::stat_values:
			return pass(decode_stat_values(payload));
		case server_op::mana_points:
			return pass(decode_mana_points(payload));
		case server_op::character_attributes:
			return pass(decode_character_attributes(payload));
		case server_op::level_exp:
			return pass(decode_level_exp(payload));
		case server_op::armour_class:
			return pass(decode_armour_class(payload));
		case server_op::spell_power:
			return pass(decode_spell_power(payload));
		case server_op::strength_timer:
			return pass(decode_strength_timer(payload));
		case server_op::dexterity_timer:
			return pass(decode_dexterity_timer(payload));
		case server_op::timed_buff:
			return pass(decode_timed_buff(payload));
		case server_op::timed_value:
			return pass(decode_timed_value(payload));
		case server_op::action_flags:
			return pass(decode_action_flags(payload));

		case server_op::inventory_bless:
			return pass(decode_inventory_bless(payload));
		case server_op::inventory_add:
			return pass(decode_inventory_add(payload));
		case server_op::inventory_remove:
			return pass(decode_inventory_remove(payload));
		case server_op::inventory_rename:
			return pass(decode_inventory_rename(payload));
		case server_op::inventory_use_action:
			return pass(decode_inventory_use_action(payload));
		case server_op::inventory_count:
			return pass(decode_inventory_count(payload));
		case server_op::inventory_update:
			return pass(decode_inventory_update(payload));
		case server_op::inventory_contents:
			return pass(decode_inventory_contents(payload));

		case server_op::shop_sell_list:
			return pass(decode_shop_sell_list(payload, server_version > kShopAttributesAfterVersion));
		case server_op::shop_buy_list:
			return pass(decode_shop_buy_list(payload));
		case server_op::shop_item_list:
			return pass(decode_shop_item_list(payload));
		case server_op::trade_start:
			return pass(decode_trade_start(payload));
		case server_op::trade_item:
			return pass(decode_trade_item(payload));
		case server_op::trade_end:
			return pass(decode_trade_end(payload));
		case server_op::repair_list:
			return pass(decode_repair_list(payload));
		case server_op::skill_buy_list:
			return pass(decode_skill_buy_list(payload));
		case server_op::pet_target:
			return pass(decode_pet_target(payload));
		case server_op::amount_dialog:
			return pass(decode_amount_dialog(payload));
		case server_op::skill_learn_list:
			return pass(decode_skill_learn_list(payload));
		case server_op::agit_list:
			return pass(decode_agit_list(payload));
		case server_op::agit_location:
			return pass(decode_agit_location(payload));

		case server_op::chat_message:
			return pass(decode_chat_message(payload));
		case server_op::server_message:
			return pass(decode_server_message(payload));
		case server_op::chat_from:
			return pass(decode_chat_from(payload));
		case server_op::question_dialog:
			return pass(decode_question_dialog(payload));
		case server_op::html_dialog:
			return pass(decode_html_dialog(payload));
		case server_op::bookmark:
			return pass(decode_bookmark(payload));
		case server_op::pledge_war:
			return pass(decode_pledge_war(payload));
		case server_op::spell_message:
			return pass(decode_spell_message(payload));
		case server_op::letter:
			return pass(decode_letter(payload));
		case server_op::board_list:
			return pass(decode_board_list(payload));
		case server_op::board_read:
			return pass(decode_board_read(payload));
		case server_op::ping_reply:
			return pass(decode_ping_reply(payload));
		case server_op::subtype_notice:
			return pass(decode_subtype_notice(payload));

		default:
			return CodecError::wrong_opcode;
	}
}

} // namespace vx::proto
