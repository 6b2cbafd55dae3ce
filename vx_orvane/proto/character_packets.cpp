#include "vx_orvane/proto/character_packets.h"

#include "vx_orvane/proto/field_scanner.h"
#include "vx_orvane/proto/packet_shapes.h"
#include "vx_orvane/proto/server_opcodes.h"

#include <algorithm>

namespace vx::proto {

using detail::decode_with;
using detail::FieldScanner;

namespace {

CodecResult<SpellMask> decode_spell_mask(ByteView payload, std::uint8_t opcode) {
	CodecResult<ByteView> mask = decode_counted_bytes(payload, opcode);
	if (!mask) {
		return mask.error();
	}
	return SpellMask{ *mask };
}

} // namespace

CodecResult<CharacterStatus> decode_character_status(ByteView payload) {
	return decode_with<CharacterStatus>(payload, server_op::character_status, [](FieldScanner &s, CharacterStatus &r) {
		r.object_id = s.u32();
		r.level = s.u8();
		r.exp = s.u32();
		r.str = s.u8();
		r.intel = s.u8();
		r.wis = s.u8();
		r.dex = s.u8();
		r.con = s.u8();
		r.cha = s.u8();
		r.hp = s.u16();
		r.hp_max = s.u16();
		r.mp = s.u16();
		r.mp_max = s.u16();
		r.ac = s.s8();
		r.world_time = s.u32();
		r.v834 = s.u8();
		r.v833 = s.u8();
		r.alignment = s.s16();
		r.fire_resist = s.s8();
		r.water_resist = s.s8();
		r.wind_resist = s.s8();
		r.earth_resist = s.s8();
	});
}

CodecResult<CharacterAttributes> decode_character_attributes(ByteView payload) {
	return decode_with<CharacterAttributes>(payload, server_op::character_attributes, [](FieldScanner &s, CharacterAttributes &r) {
		r.str = s.u8();
		r.intel = s.u8();
		r.wis = s.u8();
		r.dex = s.u8();
		r.con = s.u8();
		r.cha = s.u8();
		if (!s.failed() && !s.at_end()) {
			r.v833 = s.u8();
		}
	});
}

CodecResult<StrengthTimer> decode_strength_timer(ByteView payload) {
	return decode_with<StrengthTimer>(payload, server_op::strength_timer, [](FieldScanner &s, StrengthTimer &r) {
		r.seconds = s.u16();
		if (!s.failed() && !s.at_end()) {
			r.str = s.u8();
			r.value = s.u8();
		}
	});
}

CodecResult<DexterityTimer> decode_dexterity_timer(ByteView payload) {
	return decode_with<DexterityTimer>(payload, server_op::dexterity_timer, [](FieldScanner &s, DexterityTimer &r) {
		r.seconds = s.u16();
		if (!s.failed() && !s.at_end()) {
			r.dex = s.u8();
		}
	});
}

CodecResult<SpellMask> decode_spells_learned(ByteView payload) {
	return decode_spell_mask(payload, server_op::spells_learned);
}

CodecResult<SpellMask> decode_spells_forgotten(ByteView payload) {
	return decode_spell_mask(payload, server_op::spells_forgotten);
}

CodecResult<Blindness> decode_blindness(ByteView payload) {
	return decode_with<Blindness>(payload, server_op::blindness, [](FieldScanner &s, Blindness &r) {
		r.blind = s.u8();
	});
}

CodecResult<HitPoints> decode_hit_points(ByteView payload) {
	return decode_with<HitPoints>(payload, server_op::hit_points, [](FieldScanner &s, HitPoints &r) {
		r.hp = s.u16();
		r.hp_max = s.u16();
	});
}

CodecResult<ManaPoints> decode_mana_points(ByteView payload) {
	return decode_with<ManaPoints>(payload, server_op::mana_points, [](FieldScanner &s, ManaPoints &r) {
		r.mp = s.u16();
		r.mp_max = s.u16();
	});
}

CodecResult<WorldTime> decode_world_time(ByteView payload) {
	return decode_with<WorldTime>(payload, server_op::world_time, [](FieldScanner &s, WorldTime &r) {
		r.world_time = s.u32();
	});
}

CodecResult<AbilityValue> decode_ability_value(ByteView payload) {
	return decode_with<AbilityValue>(payload, server_op::ability_value, [](FieldScanner &s, AbilityValue &r) {
		r.index = s.u8();
		r.value = s.u8();
	});
}

CodecResult<IndexedValue> decode_indexed_value(ByteView payload) {
	return decode_with<IndexedValue>(payload, server_op::indexed_value, [](FieldScanner &s, IndexedValue &r) {
		r.index = s.u8();
		r.value = s.u32();
	});
}

CodecResult<StatValues> decode_stat_values(ByteView payload) {
	return decode_with<StatValues>(payload, server_op::stat_values, [](FieldScanner &s, StatValues &r) {
		const ByteView stats = s.bytes(r.stats.size());
		if (!s.failed()) {
			std::copy(stats.begin(), stats.end(), r.stats.begin());
		}
	});
}

CodecResult<LevelExp> decode_level_exp(ByteView payload) {
	return decode_with<LevelExp>(payload, server_op::level_exp, [](FieldScanner &s, LevelExp &r) {
		r.level = s.u8();
		r.exp = s.u32();
	});
}

CodecResult<ArmourClass> decode_armour_class(ByteView payload) {
	return decode_with<ArmourClass>(payload, server_op::armour_class, [](FieldScanner &s, ArmourClass &r) {
		r.ac = s.s8();
		r.value_1 = s.u8();
		r.value_2 = s.u8();
		r.value_3 = s.u8();
		r.value_4 = s.u8();
	});
}

CodecResult<SpellPower> decode_spell_power(ByteView payload) {
	return decode_with<SpellPower>(payload, server_op::spell_power, [](FieldScanner &s, SpellPower &r) {
		r.sp = s.u8();
		r.mr = s.u8();
	});
}

CodecResult<TimedBuff> decode_timed_buff(ByteView payload) {
	return decode_with<TimedBuff>(payload, server_op::timed_buff, [](FieldScanner &s, TimedBuff &r) {
		r.seconds = s.u16();
		r.kind = s.u8();
	});
}

CodecResult<TimedValue> decode_timed_value(ByteView payload) {
	return decode_with<TimedValue>(payload, server_op::timed_value, [](FieldScanner &s, TimedValue &r) {
		r.value = s.u32();
		r.seconds = s.u16();
	});
}

CodecResult<ActionFlags> decode_action_flags(ByteView payload) {
	return decode_with<ActionFlags>(payload, server_op::action_flags, [](FieldScanner &s, ActionFlags &r) {
		r.value = s.u32();
	});
}

} // namespace vx::proto
