#pragma once

#include <cstdint>

// First byte of every server packet that has a decoder, by packet name.
namespace vx::proto::server_op {

// Login and character selection.
inline constexpr std::uint8_t server_hello = 0;
inline constexpr std::uint8_t result_notice = 1;
inline constexpr std::uint8_t character_count = 3;
inline constexpr std::uint8_t character_info = 4;
inline constexpr std::uint8_t character_changed = 5;
inline constexpr std::uint8_t object_description = 19;
inline constexpr std::uint8_t object_description_expanded = 45;
inline constexpr std::uint8_t session_seed = 58;
inline constexpr std::uint8_t map_position = 90;
inline constexpr std::uint8_t wire_text_mode = 97;
inline constexpr std::uint8_t disconnect = 102;
// The members of the result set, in the order the result decoder tests them.
inline constexpr std::uint8_t result_opcodes[] = { 2, 6, 7, 8, 9, 103 };

// World objects.
inline constexpr std::uint8_t object_appear = 11;
inline constexpr std::uint8_t object_stance = 17;
inline constexpr std::uint8_t object_move = 18;
inline constexpr std::uint8_t object_remove = 21;
inline constexpr std::uint8_t object_light = 27;
inline constexpr std::uint8_t object_heading = 28;
inline constexpr std::uint8_t object_stance_value = 29;
inline constexpr std::uint8_t object_motion = 32;
inline constexpr std::uint8_t cell_effect = 34;
inline constexpr std::uint8_t object_action_shot = 35;
inline constexpr std::uint8_t paralysis = 37;
inline constexpr std::uint8_t object_sprite = 39;
inline constexpr std::uint8_t map_underwater = 40;
inline constexpr std::uint8_t object_timed_state = 41;
inline constexpr std::uint8_t area_action = 46;
inline constexpr std::uint8_t object_title = 47;
inline constexpr std::uint8_t object_poison = 50;
inline constexpr std::uint8_t screen_mode = 51;
inline constexpr std::uint8_t object_invisible = 52;
inline constexpr std::uint8_t emblem_image = 53;
inline constexpr std::uint8_t object_skill = 55;
inline constexpr std::uint8_t object_attack = 57;
inline constexpr std::uint8_t object_vip_badge = 65;
inline constexpr std::uint8_t effect_event = 74;
inline constexpr std::uint8_t object_master = 79;
inline constexpr std::uint8_t object_alignment = 89;
inline constexpr std::uint8_t object_timed_mode = 98;
inline constexpr std::uint8_t object_effect = 100;
inline constexpr std::uint8_t object_timed_shield = 103;
inline constexpr std::uint8_t object_health = 104;
inline constexpr std::uint8_t object_pledge = 105;
inline constexpr std::uint8_t object_criminal = 106;
inline constexpr std::uint8_t object_identity = 121;
inline constexpr std::uint8_t object_marker = 125;
inline constexpr std::uint8_t object_attack_speed = 127;

// Own character.
inline constexpr std::uint8_t blindness = 10;
inline constexpr std::uint8_t character_status = 12;
inline constexpr std::uint8_t hit_points = 13;
inline constexpr std::uint8_t spells_learned = 30;
inline constexpr std::uint8_t spells_forgotten = 31;
inline constexpr std::uint8_t world_time = 33;
inline constexpr std::uint8_t ability_value = 38;
inline constexpr std::uint8_t indexed_value = 71;
inline constexpr std::uint8_t stat_values = 72;
inline constexpr std::uint8_t mana_points = 77;
inline constexpr std::uint8_t character_attributes = 80;
inline constexpr std::uint8_t level_exp = 81;
inline constexpr std::uint8_t armour_class = 82;
inline constexpr std::uint8_t spell_power = 86;
inline constexpr std::uint8_t strength_timer = 107;
inline constexpr std::uint8_t dexterity_timer = 108;
inline constexpr std::uint8_t timed_buff = 109;
inline constexpr std::uint8_t timed_value = 119;
inline constexpr std::uint8_t action_flags = 126;

// Inventory.
inline constexpr std::uint8_t inventory_bless = 14;
inline constexpr std::uint8_t inventory_add = 22;
inline constexpr std::uint8_t inventory_remove = 23;
inline constexpr std::uint8_t inventory_rename = 24;
inline constexpr std::uint8_t inventory_use_action = 25;
inline constexpr std::uint8_t inventory_count = 26;
inline constexpr std::uint8_t inventory_update = 111;
inline constexpr std::uint8_t inventory_contents = 124;

// Shops, trade and services.
inline constexpr std::uint8_t shop_sell_list = 43;
inline constexpr std::uint8_t shop_buy_list = 44;
inline constexpr std::uint8_t shop_item_list = 49;
inline constexpr std::uint8_t trade_start = 60;
inline constexpr std::uint8_t trade_item = 61;
inline constexpr std::uint8_t trade_end = 62;
inline constexpr std::uint8_t repair_list = 73;
inline constexpr std::uint8_t skill_buy_list = 78;
inline constexpr std::uint8_t pet_target = 87;
inline constexpr std::uint8_t amount_dialog = 91;
inline constexpr std::uint8_t skill_learn_list = 92;
inline constexpr std::uint8_t agit_list = 115;
inline constexpr std::uint8_t agit_location = 116;

// Messages, dialogs and mail.
inline constexpr std::uint8_t chat_message = 15;
inline constexpr std::uint8_t server_message = 16;
inline constexpr std::uint8_t chat_from = 20;
inline constexpr std::uint8_t question_dialog = 36;
inline constexpr std::uint8_t html_dialog = 42;
inline constexpr std::uint8_t bookmark = 48;
inline constexpr std::uint8_t pledge_war = 54;
inline constexpr std::uint8_t spell_message = 93;
inline constexpr std::uint8_t letter = 94;
inline constexpr std::uint8_t board_list = 95;
inline constexpr std::uint8_t board_read = 96;
inline constexpr std::uint8_t ping_reply = 120;
inline constexpr std::uint8_t subtype_notice = 123;

} // namespace vx::proto::server_op
