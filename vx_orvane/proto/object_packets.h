#pragma once

#include "vx_orvane/proto/packet_fields.h"
#include "vx_orvane/proto/packet_shapes.h"

#include <cstdint>
#include <optional>
#include <vector>

// Server packets about the objects of the world around the player. X and Y
// coordinates are carried raw; the dispatch converts X with x_from_wire.
namespace vx::proto {

// Opcode 11: an object entering view with its whole appearance.
struct ObjectAppear {
	std::uint16_t x = 0;
	std::uint16_t y = 0;
	std::uint32_t object_id = 0;
	std::uint16_t sprite_id = 0;
	std::uint8_t stance = 0;
	std::uint8_t heading = 0;
	std::uint8_t aux_1 = 0;
	std::uint8_t aux_2 = 0;
	std::uint32_t aux_value = 0;
	std::int16_t alignment = 0;
	ByteView name;
	ByteView title;
	std::uint8_t status_flags = 0;
	std::uint32_t emblem_id = 0;
	ByteView pledge;
	ByteView master_name;
	std::uint8_t tail_1 = 0;
	std::int8_t tail_2 = 0;
	std::uint8_t tail_3 = 0;
	std::uint8_t tail_4 = 0;
};

// The projectile part of opcode 35.
struct ActionShot {
	std::uint16_t shot_value = 0;
	std::uint8_t shot_flag = 0;
	std::uint16_t from_x = 0;
	std::uint16_t from_y = 0;
	std::uint16_t to_x = 0;
	std::uint16_t to_y = 0;
	std::uint8_t shot_mode = 0;
	ByteView shot_text;
};

// Opcode 35: one object acting on another, with a projectile when shot_id is
// not 0.
struct ObjectActionShot {
	std::uint8_t action = 0;
	std::uint32_t object_id = 0;
	std::uint32_t target_id = 0;
	std::uint8_t value_1 = 0;
	std::uint8_t value_2 = 0;
	std::uint32_t shot_id = 0;
	std::optional<ActionShot> shot;
};

// An element of the hit lists of opcodes 46 and 57.
struct ObjectHit {
	std::uint32_t object_id = 0;
	std::uint8_t result = 0;
};

// Opcode 57.
struct ObjectAttack {
	std::uint8_t action = 0;
	std::uint32_t object_id = 0;
	std::uint16_t x = 0;
	std::uint16_t y = 0;
	std::uint8_t mode = 0;
	std::uint32_t target_id = 0;
	std::uint16_t amount = 0;
	std::uint8_t value_1 = 0;
	std::uint8_t value_2 = 0;
	ByteView text;
	std::vector<ObjectHit> hits;
};

// Opcode 46.
struct AreaAction {
	std::uint8_t action = 0;
	std::uint32_t object_id = 0;
	std::vector<ObjectHit> targets;
};

// Opcode 53: a pledge emblem picture.
struct EmblemImage {
	static constexpr std::size_t kPixelBytes = 384;
	std::uint32_t emblem_id = 0;
	ByteView pixels;
};

// Opcode 17.
struct ObjectStance {
	std::uint32_t object_id = 0;
	std::uint8_t stance = 0;
	std::uint32_t aux_value = 0;
	std::uint16_t sprite_id = 0;
};

// Opcode 18.
struct ObjectMove {
	std::uint32_t object_id = 0;
	std::uint16_t x = 0;
	std::uint16_t y = 0;
	std::uint8_t heading = 0;
};

// Opcode 21.
struct ObjectRemove {
	std::uint32_t object_id = 0;
};

// Opcode 34.
struct CellEffect {
	std::uint16_t x = 0;
	std::uint16_t y = 0;
	std::uint8_t x_phase = 0;
	std::uint8_t value = 0;
};

// Opcode 37.
struct Paralysis {
	std::uint8_t value = 0;
};

// Opcode 39.
struct ObjectSprite {
	std::uint32_t object_id = 0;
	std::uint16_t sprite_id = 0;
	std::uint8_t stance = 0;
};

// Opcode 40.
struct MapUnderwater {
	std::uint16_t map_id = 0;
	std::optional<std::uint8_t> underwater;
};

// Opcode 41.
struct ObjectTimedState {
	std::uint32_t object_id = 0;
	std::uint8_t state = 0;
	std::uint16_t seconds = 0;
};

// Opcodes 47 and 79: object id and a text (the title, or the master's name).
using ObjectTitle = U32Text;
using ObjectMaster = U32Text;

// Opcode 55.
struct ObjectSkill {
	std::uint32_t object_id = 0;
	std::uint16_t skill_id = 0;
};

// Opcode 89.
struct ObjectAlignment {
	std::uint32_t object_id = 0;
	std::int16_t alignment = 0;
};

// Opcode 98.
struct ObjectTimedMode {
	std::uint32_t object_id = 0;
	std::uint8_t mode = 0;
	std::uint16_t seconds = 0;
};

// Opcode 100.
struct ObjectEffect {
	std::uint32_t aux_value = 0;
	std::uint32_t object_id = 0;
	std::uint16_t effect_id = 0;
	std::uint8_t value = 0;
};

// Opcode 103 (as a world packet; the session reads 103 as a result).
struct ObjectTimedShield {
	std::uint32_t object_id = 0;
	std::uint16_t seconds = 0;
};

// Opcode 105.
struct ObjectPledge {
	std::uint32_t object_id = 0;
	ByteView pledge;
	ByteView title;
	std::optional<std::uint32_t> emblem_id;
};

// Opcode 121.
struct ObjectIdentity {
	std::uint32_t object_id = 0;
	std::uint32_t emblem_id = 0;
	std::uint16_t sprite_id = 0;
	std::int16_t alignment = 0;
	std::uint8_t stance = 0;
	ByteView title;
};

// Opcode 74.
struct EffectEvent {
	std::uint8_t kind = 0;
	std::uint16_t effect_id = 0;
};

// Opcode 51.
struct ScreenMode {
	std::uint8_t value = 0;
};

// Opcodes 27, 28, 29, 32, 52, 65, 104, 106, 125 and 127: one value of an
// object, whose meaning the opcode sets.
struct ObjectValue {
	std::uint32_t object_id = 0;
	std::uint8_t value = 0;
};

// Opcode 50: poisoned (non-zero) and a second state.
struct ObjectPoison {
	std::uint32_t object_id = 0;
	std::uint8_t value = 0;
	std::uint8_t value_2 = 0;
};

CodecResult<ObjectAppear> decode_object_appear(ByteView payload);
CodecResult<ObjectActionShot> decode_object_action_shot(ByteView payload);
CodecResult<ObjectAttack> decode_object_attack(ByteView payload);
CodecResult<AreaAction> decode_area_action(ByteView payload);
CodecResult<EmblemImage> decode_emblem_image(ByteView payload);
CodecResult<ObjectStance> decode_object_stance(ByteView payload);
CodecResult<ObjectMove> decode_object_move(ByteView payload);
CodecResult<ObjectRemove> decode_object_remove(ByteView payload);
CodecResult<CellEffect> decode_cell_effect(ByteView payload);
CodecResult<Paralysis> decode_paralysis(ByteView payload);
CodecResult<ObjectSprite> decode_object_sprite(ByteView payload);
CodecResult<MapUnderwater> decode_map_underwater(ByteView payload);
CodecResult<ObjectTimedState> decode_object_timed_state(ByteView payload);
CodecResult<ObjectTitle> decode_object_title(ByteView payload);
CodecResult<ObjectMaster> decode_object_master(ByteView payload);
CodecResult<ObjectSkill> decode_object_skill(ByteView payload);
CodecResult<ObjectAlignment> decode_object_alignment(ByteView payload);
CodecResult<ObjectTimedMode> decode_object_timed_mode(ByteView payload);
CodecResult<ObjectEffect> decode_object_effect(ByteView payload);
CodecResult<ObjectTimedShield> decode_object_timed_shield(ByteView payload);
CodecResult<ObjectPledge> decode_object_pledge(ByteView payload);
CodecResult<ObjectIdentity> decode_object_identity(ByteView payload);
CodecResult<EffectEvent> decode_effect_event(ByteView payload);
CodecResult<ScreenMode> decode_screen_mode(ByteView payload);
CodecResult<ObjectPoison> decode_object_poison(ByteView payload);
CodecResult<ObjectValue> decode_object_light(ByteView payload);
CodecResult<ObjectValue> decode_object_heading(ByteView payload);
CodecResult<ObjectValue> decode_object_stance_value(ByteView payload);
CodecResult<ObjectValue> decode_object_motion(ByteView payload);
CodecResult<ObjectValue> decode_object_invisible(ByteView payload);
CodecResult<ObjectValue> decode_object_vip_badge(ByteView payload);
CodecResult<ObjectValue> decode_object_health(ByteView payload);
CodecResult<ObjectValue> decode_object_criminal(ByteView payload);
CodecResult<ObjectValue> decode_object_marker(ByteView payload);
CodecResult<ObjectValue> decode_object_attack_speed(ByteView payload);

} // namespace vx::proto
