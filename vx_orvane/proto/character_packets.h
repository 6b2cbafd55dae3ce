#pragma once

#include "vx_orvane/proto/packet_fields.h"

#include <array>
#include <cstdint>
#include <optional>

// Server packets about the player's own character.
namespace vx::proto {

// Opcode 12: the whole status block, sent on entering the world.
struct CharacterStatus {
	std::uint32_t object_id = 0;
	std::uint8_t level = 0;
	std::uint32_t exp = 0;
	std::uint8_t str = 0;
	std::uint8_t intel = 0;
	std::uint8_t wis = 0;
	std::uint8_t dex = 0;
	std::uint8_t con = 0;
	std::uint8_t cha = 0;
	std::uint16_t hp = 0;
	std::uint16_t hp_max = 0;
	std::uint16_t mp = 0;
	std::uint16_t mp_max = 0;
	std::int8_t ac = 0;
	std::uint32_t world_time = 0;
	std::uint8_t v834 = 0;
	std::uint8_t v833 = 0;
	std::int16_t alignment = 0;
	std::int8_t fire_resist = 0;
	std::int8_t water_resist = 0;
	std::int8_t wind_resist = 0;
	std::int8_t earth_resist = 0;
};

// Opcode 80.
struct CharacterAttributes {
	std::uint8_t str = 0;
	std::uint8_t intel = 0;
	std::uint8_t wis = 0;
	std::uint8_t dex = 0;
	std::uint8_t con = 0;
	std::uint8_t cha = 0;
	std::optional<std::uint8_t> v833;
};

// Opcode 107: the two optional bytes come together or not at all.
struct StrengthTimer {
	std::uint16_t seconds = 0;
	std::optional<std::uint8_t> str;
	std::optional<std::uint8_t> value;
};

// Opcode 108.
struct DexterityTimer {
	std::uint16_t seconds = 0;
	std::optional<std::uint8_t> dex;
};

// Opcodes 30 and 31: bit k of byte n stands for spell slot 8n + k.
struct SpellMask {
	ByteView mask;
};

// Opcode 10.
struct Blindness {
	std::uint8_t blind = 0;
};

// Opcode 13.
struct HitPoints {
	std::uint16_t hp = 0;
	std::uint16_t hp_max = 0;
};

// Opcode 77.
struct ManaPoints {
	std::uint16_t mp = 0;
	std::uint16_t mp_max = 0;
};

// Opcode 33.
struct WorldTime {
	std::uint32_t world_time = 0;
};

// Opcode 38.
struct AbilityValue {
	std::uint8_t index = 0;
	std::uint8_t value = 0;
};

// Opcode 71.
struct IndexedValue {
	std::uint8_t index = 0;
	std::uint32_t value = 0;
};

// Opcode 72: the six values offered for character creation.
struct StatValues {
	std::array<std::uint8_t, 6> stats{};
};

// Opcode 81.
struct LevelExp {
	std::uint8_t level = 0;
	std::uint32_t exp = 0;
};

// Opcode 82.
struct ArmourClass {
	std::int8_t ac = 0;
	std::uint8_t value_1 = 0;
	std::uint8_t value_2 = 0;
	std::uint8_t value_3 = 0;
	std::uint8_t value_4 = 0;
};

// Opcode 86.
struct SpellPower {
	std::uint8_t sp = 0;
	std::uint8_t mr = 0;
};

// Opcode 109.
struct TimedBuff {
	std::uint16_t seconds = 0;
	std::uint8_t kind = 0;
};

// Opcode 119.
struct TimedValue {
	std::uint32_t value = 0;
	std::uint16_t seconds = 0;
};

// Opcode 126: bits 0 to 2 switch the handling of opcodes 125, 127 and 65.
struct ActionFlags {
	std::uint32_t value = 0;
};

CodecResult<CharacterStatus> decode_character_status(ByteView payload);
CodecResult<CharacterAttributes> decode_character_attributes(ByteView payload);
CodecResult<StrengthTimer> decode_strength_timer(ByteView payload);
CodecResult<DexterityTimer> decode_dexterity_timer(ByteView payload);
CodecResult<SpellMask> decode_spells_learned(ByteView payload);
CodecResult<SpellMask> decode_spells_forgotten(ByteView payload);
CodecResult<Blindness> decode_blindness(ByteView payload);
CodecResult<HitPoints> decode_hit_points(ByteView payload);
CodecResult<ManaPoints> decode_mana_points(ByteView payload);
CodecResult<WorldTime> decode_world_time(ByteView payload);
CodecResult<AbilityValue> decode_ability_value(ByteView payload);
CodecResult<IndexedValue> decode_indexed_value(ByteView payload);
CodecResult<StatValues> decode_stat_values(ByteView payload);
CodecResult<LevelExp> decode_level_exp(ByteView payload);
CodecResult<ArmourClass> decode_armour_class(ByteView payload);
CodecResult<SpellPower> decode_spell_power(ByteView payload);
CodecResult<TimedBuff> decode_timed_buff(ByteView payload);
CodecResult<TimedValue> decode_timed_value(ByteView payload);
CodecResult<ActionFlags> decode_action_flags(ByteView payload);

} // namespace vx::proto
