#include "vx_orvane/proto/server_packets.h"

#include "tests/vx_orvane/proto/payload_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace vx::proto {
namespace {

using testing::as_text;
using testing::PayloadBuilder;
using testing::to_vector;
using Bytes = std::vector<std::uint8_t>;

// An opcode that no decoder accepts.
constexpr std::uint8_t kForeignOpcode = 200;

// One server packet: its decoder, a complete payload written field by field,
// and the check that the decoded record holds the values written.
struct DecoderCase {
	std::string name;
	std::function<std::optional<CodecError>(ByteView, bool check)> run;
	Bytes sample;
	// Length of the shortest payload that decodes; every shorter prefix fails.
	std::size_t shortest;
	// Whether the first field is a terminated string (so the opcode alone is
	// malformed rather than truncated).
	bool text_first;
};

template <typename Decode, typename Check>
DecoderCase make_case(std::string name, Decode decode, const PayloadBuilder &sample, Check check,
	bool text_first = false, std::size_t shortest = 0) {
	using Record = typename decltype(decode(ByteView()))::value_type;
	DecoderCase c;
	c.name = std::move(name);
	c.run = [decode, check](ByteView payload, bool with_check) -> std::optional<CodecError> {
		auto result = decode(payload);
		if (!result) {
			return result.error();
		}
		if (with_check) {
			const Record &record = *result;
			check(record);
		}
		return std::nullopt;
	};
	c.sample = sample.bytes();
	c.shortest = shortest == 0 ? c.sample.size() : shortest;
	c.text_first = text_first;
	return c;
}

std::vector<DecoderCase> login_cases() {
	std::vector<DecoderCase> cases;
	cases.push_back(make_case("ServerHello", decode_server_hello,
		PayloadBuilder(0).u8(0).u8(7).u32(10302).u32(11).u32(12).u32(13).u32(14).u8(21).u8(22).u8(23),
		[](const ServerHello &r) {
			EXPECT_EQ(r.status, 0);
			EXPECT_EQ(r.flags, 7);
			EXPECT_EQ(r.version, 10302u);
			EXPECT_EQ(r.value_1, 11u);
			EXPECT_EQ(r.value_2, 12u);
			EXPECT_EQ(r.value_3, 13u);
			EXPECT_EQ(r.value_4, 14u);
			EXPECT_EQ(r.byte_1, 21);
			EXPECT_EQ(r.byte_2, 22);
			EXPECT_EQ(r.byte_3, std::optional<std::uint8_t>(23));
		}));
	cases.push_back(make_case("ResultNotice", decode_result_notice,
		PayloadBuilder(1).u8(4).u32(0x11223344).cstr("done").u8(17).u16(0xbeef),
		[](const ResultNotice &r) {
			EXPECT_EQ(r.code, 4);
			EXPECT_EQ(r.value, 0x11223344u);
			EXPECT_EQ(as_text(r.text), "done");
			EXPECT_EQ(r.aux_code, 17);
			EXPECT_EQ(r.extra, 0xbeef);
		}));
	for (std::uint8_t op : server_op::result_opcodes) {
		cases.push_back(make_case("Result " + std::to_string(op), decode_result,
			PayloadBuilder(op).u8(33).u32(0xa0b0c0d0),
			[op](const Result &r) {
				EXPECT_EQ(r.opcode, op);
				EXPECT_EQ(r.code, 33);
				EXPECT_EQ(r.value, 0xa0b0c0d0u);
			}));
	}
	cases.push_back(make_case("CharacterCount", decode_character_count, PayloadBuilder(3).u8(2),
		[](const CharacterCount &r) { EXPECT_EQ(r.count, 2); }));
	for (std::uint8_t op : { 4, 5 }) {
		cases.push_back(make_case(
			"CharacterInfo " + std::to_string(op), decode_character_info,
			PayloadBuilder(op).cstr("Aria").cstr("clan").u8(2).u8(1).u16(0xfff6).u16(120).u16(45).u8(9).u8(52).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(77),
			[op](const CharacterInfo &r) {
				EXPECT_EQ(r.opcode, op);
				EXPECT_EQ(as_text(r.name), "Aria");
				EXPECT_EQ(as_text(r.s2), "clan");
				EXPECT_EQ(r.char_class, 2);
				EXPECT_EQ(r.sex, 1);
				EXPECT_EQ(r.alignment, -10);
				EXPECT_EQ(r.hp, 120);
				EXPECT_EQ(r.mp, 45);
				EXPECT_EQ(r.c26, 9);
				EXPECT_EQ(r.level, 52);
				EXPECT_EQ(r.str, 1);
				EXPECT_EQ(r.dex, 2);
				EXPECT_EQ(r.con, 3);
				EXPECT_EQ(r.wis, 4);
				EXPECT_EQ(r.cha, 5);
				EXPECT_EQ(r.intel, 6);
				EXPECT_EQ(r.tail_byte, 77);
			},
			true));
	}
	for (std::uint8_t op : { 19, 45 }) {
		cases.push_back(make_case("ObjectDescription " + std::to_string(op), decode_object_description,
			PayloadBuilder(op).u8(3).u32(555).cstr("a rock").u16(8).u16(9),
			[op](const ObjectDescription &r) {
				EXPECT_EQ(r.opcode, op);
				EXPECT_EQ(r.type, 3);
				EXPECT_EQ(r.object_id, 555u);
				EXPECT_EQ(as_text(r.text), "a rock");
				EXPECT_EQ(r.value_1, 8);
				EXPECT_EQ(r.value_2, 9);
			}));
	}
	cases.push_back(make_case("SessionSeed", decode_session_seed, PayloadBuilder(58).u32(0xcafef00d),
		[](const SessionSeed &r) { EXPECT_EQ(r.seed, 0xcafef00du); }));
	cases.push_back(make_case("WireTextMode", decode_wire_text_mode, PayloadBuilder(97).u8(1),
		[](const WireTextMode &r) { EXPECT_EQ(r.utf8, 1); }));
	cases.push_back(make_case("Disconnect", decode_disconnect, PayloadBuilder(102).u8(6),
		[](const Disconnect &r) { EXPECT_EQ(r.reason, 6); }));
	cases.push_back(make_case("MapPosition", decode_map_position, PayloadBuilder(90).u16(4).u16(0x7f10).u16(0x8020),
		[](const MapPosition &r) {
			EXPECT_EQ(r.map_id, 4);
			EXPECT_EQ(r.x, 0x7f10);
			EXPECT_EQ(r.y, 0x8020);
		}));
	return cases;
}

std::vector<DecoderCase> object_cases() {
	std::vector<DecoderCase> cases;
	cases.push_back(make_case("ObjectAppear", decode_object_appear,
		PayloadBuilder(11).u16(0x8001).u16(0x7ff0).u32(1001).u16(114).u8(4).u8(5).u8(6).u8(2).u32(0x80000001).u16(0xfc18).cstr("Orc").cstr("the Brave").u8(0x26).u32(42).cstr("Pledge").cstr("").u8(1).u8(0xfe).u8(3).u8(4),
		[](const ObjectAppear &r) {
			EXPECT_EQ(r.x, 0x8001);
			EXPECT_EQ(r.y, 0x7ff0);
			EXPECT_EQ(r.object_id, 1001u);
			EXPECT_EQ(r.sprite_id, 114);
			EXPECT_EQ(r.stance, 4);
			EXPECT_EQ(r.heading, 5);
			EXPECT_EQ(r.aux_1, 6);
			EXPECT_EQ(r.aux_2, 2);
			EXPECT_EQ(r.aux_value, 0x80000001u);
			EXPECT_EQ(r.alignment, -1000);
			EXPECT_EQ(as_text(r.name), "Orc");
			EXPECT_EQ(as_text(r.title), "the Brave");
			EXPECT_EQ(r.status_flags, 0x26);
			EXPECT_EQ(r.emblem_id, 42u);
			EXPECT_EQ(as_text(r.pledge), "Pledge");
			EXPECT_TRUE(r.master_name.empty());
			EXPECT_EQ(r.tail_1, 1);
			EXPECT_EQ(r.tail_2, -2);
			EXPECT_EQ(r.tail_3, 3);
			EXPECT_EQ(r.tail_4, 4);
		}));
	cases.push_back(make_case("ObjectActionShot", decode_object_action_shot,
		PayloadBuilder(35).u8(1).u32(10).u32(20).u8(2).u8(3).u32(99).u16(167).u8(1).u16(100).u16(200).u16(300).u16(400).u8(5).cstr("arrow"),
		[](const ObjectActionShot &r) {
			EXPECT_EQ(r.action, 1);
			EXPECT_EQ(r.object_id, 10u);
			EXPECT_EQ(r.target_id, 20u);
			EXPECT_EQ(r.value_1, 2);
			EXPECT_EQ(r.value_2, 3);
			EXPECT_EQ(r.shot_id, 99u);
			ASSERT_TRUE(r.shot);
			EXPECT_EQ(r.shot->shot_value, 167);
			EXPECT_EQ(r.shot->shot_flag, 1);
			EXPECT_EQ(r.shot->from_x, 100);
			EXPECT_EQ(r.shot->from_y, 200);
			EXPECT_EQ(r.shot->to_x, 300);
			EXPECT_EQ(r.shot->to_y, 400);
			EXPECT_EQ(r.shot->shot_mode, 5);
			EXPECT_EQ(as_text(r.shot->shot_text), "arrow");
		}));
	cases.push_back(make_case("ObjectAttack", decode_object_attack,
		PayloadBuilder(57).u8(1).u32(10).u16(0x8000).u16(0x7000).u8(2).u32(20).u16(35).u8(3).u8(4).cstr("hit").u16(2).u32(30).u8(1).u32(31).u8(0),
		[](const ObjectAttack &r) {
			EXPECT_EQ(r.action, 1);
			EXPECT_EQ(r.object_id, 10u);
			EXPECT_EQ(r.x, 0x8000);
			EXPECT_EQ(r.y, 0x7000);
			EXPECT_EQ(r.mode, 2);
			EXPECT_EQ(r.target_id, 20u);
			EXPECT_EQ(r.amount, 35);
			EXPECT_EQ(r.value_1, 3);
			EXPECT_EQ(r.value_2, 4);
			EXPECT_EQ(as_text(r.text), "hit");
			ASSERT_EQ(r.hits.size(), 2u);
			EXPECT_EQ(r.hits[0].object_id, 30u);
			EXPECT_EQ(r.hits[0].result, 1);
			EXPECT_EQ(r.hits[1].object_id, 31u);
			EXPECT_EQ(r.hits[1].result, 0);
		}));
	cases.push_back(make_case("AreaAction", decode_area_action,
		PayloadBuilder(46).u8(18).u32(10).u16(2).u32(40).u8(1).u32(41).u8(2),
		[](const AreaAction &r) {
			EXPECT_EQ(r.action, 18);
			EXPECT_EQ(r.object_id, 10u);
			ASSERT_EQ(r.targets.size(), 2u);
			EXPECT_EQ(r.targets[1].object_id, 41u);
			EXPECT_EQ(r.targets[1].result, 2);
		}));
	{
		PayloadBuilder emblem(53);
		emblem.u32(77);
		for (int i = 0; i < 384; i++) {
			emblem.u8(i);
		}
		cases.push_back(make_case("EmblemImage", decode_emblem_image, emblem, [](const EmblemImage &r) {
			EXPECT_EQ(r.emblem_id, 77u);
			ASSERT_EQ(r.pixels.size(), 384u);
			EXPECT_EQ(r.pixels[0], 0);
			EXPECT_EQ(r.pixels[383], 383 & 0xff);
		}));
	}
	cases.push_back(make_case("ObjectStance", decode_object_stance, PayloadBuilder(17).u32(1).u8(2).u32(3).u16(4),
		[](const ObjectStance &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.stance, 2);
			EXPECT_EQ(r.aux_value, 3u);
			EXPECT_EQ(r.sprite_id, 4);
		}));
	cases.push_back(make_case("ObjectMove", decode_object_move, PayloadBuilder(18).u32(1).u16(2).u16(3).u8(4),
		[](const ObjectMove &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.x, 2);
			EXPECT_EQ(r.y, 3);
			EXPECT_EQ(r.heading, 4);
		}));
	cases.push_back(make_case("ObjectRemove", decode_object_remove, PayloadBuilder(21).u32(0xfffffffe),
		[](const ObjectRemove &r) { EXPECT_EQ(r.object_id, 0xfffffffeu); }));
	cases.push_back(make_case("CellEffect", decode_cell_effect, PayloadBuilder(34).u16(1).u16(2).u8(3).u8(4),
		[](const CellEffect &r) {
			EXPECT_EQ(r.x, 1);
			EXPECT_EQ(r.y, 2);
			EXPECT_EQ(r.x_phase, 3);
			EXPECT_EQ(r.value, 4);
		}));
	cases.push_back(make_case("Paralysis", decode_paralysis, PayloadBuilder(37).u8(5),
		[](const Paralysis &r) { EXPECT_EQ(r.value, 5); }));
	cases.push_back(make_case("ObjectSprite", decode_object_sprite, PayloadBuilder(39).u32(1).u16(2).u8(3),
		[](const ObjectSprite &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.sprite_id, 2);
			EXPECT_EQ(r.stance, 3);
		}));
	cases.push_back(make_case(
		"MapUnderwater", decode_map_underwater, PayloadBuilder(40).u16(300).u8(1),
		[](const MapUnderwater &r) {
			EXPECT_EQ(r.map_id, 300);
			EXPECT_EQ(r.underwater, std::optional<std::uint8_t>(1));
		},
		false, 3));
	cases.push_back(make_case("ObjectTimedState", decode_object_timed_state, PayloadBuilder(41).u32(1).u8(2).u16(3),
		[](const ObjectTimedState &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.state, 2);
			EXPECT_EQ(r.seconds, 3);
		}));
	cases.push_back(make_case("ObjectTitle", decode_object_title, PayloadBuilder(47).u32(1).cstr("Sir"),
		[](const ObjectTitle &r) {
			EXPECT_EQ(r.value, 1u);
			EXPECT_EQ(as_text(r.text), "Sir");
		}));
	cases.push_back(make_case("ObjectMaster", decode_object_master, PayloadBuilder(79).u32(2).cstr("Owner"),
		[](const ObjectMaster &r) {
			EXPECT_EQ(r.value, 2u);
			EXPECT_EQ(as_text(r.text), "Owner");
		}));
	cases.push_back(make_case("ObjectSkill", decode_object_skill, PayloadBuilder(55).u32(1).u16(2),
		[](const ObjectSkill &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.skill_id, 2);
		}));
	cases.push_back(make_case("ObjectAlignment", decode_object_alignment, PayloadBuilder(89).u32(1).u16(0x8000),
		[](const ObjectAlignment &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.alignment, -32768);
		}));
	cases.push_back(make_case("ObjectTimedMode", decode_object_timed_mode, PayloadBuilder(98).u32(1).u8(2).u16(3),
		[](const ObjectTimedMode &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.mode, 2);
			EXPECT_EQ(r.seconds, 3);
		}));
	cases.push_back(make_case("ObjectEffect", decode_object_effect, PayloadBuilder(100).u32(9).u32(1).u16(2).u8(3),
		[](const ObjectEffect &r) {
			EXPECT_EQ(r.aux_value, 9u);
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.effect_id, 2);
			EXPECT_EQ(r.value, 3);
		}));
	cases.push_back(make_case("ObjectTimedShield", decode_object_timed_shield, PayloadBuilder(103).u32(1).u16(2),
		[](const ObjectTimedShield &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.seconds, 2);
		}));
	cases.push_back(make_case(
		"ObjectPledge", decode_object_pledge, PayloadBuilder(105).u32(1).cstr("Wolves").cstr("Elder").u32(12),
		[](const ObjectPledge &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(as_text(r.pledge), "Wolves");
			EXPECT_EQ(as_text(r.title), "Elder");
			EXPECT_EQ(r.emblem_id, std::optional<std::uint32_t>(12));
		},
		false, 18));
	cases.push_back(make_case("ObjectIdentity", decode_object_identity, PayloadBuilder(121).u32(1).u32(2).u16(3).u16(0xffff).u8(5).cstr("T"),
		[](const ObjectIdentity &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.emblem_id, 2u);
			EXPECT_EQ(r.sprite_id, 3);
			EXPECT_EQ(r.alignment, -1);
			EXPECT_EQ(r.stance, 5);
			EXPECT_EQ(as_text(r.title), "T");
		}));
	cases.push_back(make_case("EffectEvent", decode_effect_event, PayloadBuilder(74).u8(1).u16(2),
		[](const EffectEvent &r) {
			EXPECT_EQ(r.kind, 1);
			EXPECT_EQ(r.effect_id, 2);
		}));
	cases.push_back(make_case("ScreenMode", decode_screen_mode, PayloadBuilder(51).u8(3),
		[](const ScreenMode &r) { EXPECT_EQ(r.value, 3); }));
	cases.push_back(make_case("ObjectPoison", decode_object_poison, PayloadBuilder(50).u32(1).u8(2).u8(3),
		[](const ObjectPoison &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.value, 2);
			EXPECT_EQ(r.value_2, 3);
		}));
	const std::pair<std::uint8_t, CodecResult<ObjectValue> (*)(ByteView)> values[] = {
		{ 27, decode_object_light },
		{ 28, decode_object_heading },
		{ 29, decode_object_stance_value },
		{ 32, decode_object_motion },
		{ 52, decode_object_invisible },
		{ 65, decode_object_vip_badge },
		{ 104, decode_object_health },
		{ 106, decode_object_criminal },
		{ 125, decode_object_marker },
		{ 127, decode_object_attack_speed },
	};
	for (const auto &[op, decode] : values) {
		cases.push_back(make_case("ObjectValue " + std::to_string(op), decode, PayloadBuilder(op).u32(500 + op).u8(op),
			[op = op](const ObjectValue &r) {
				EXPECT_EQ(r.object_id, 500u + op);
				EXPECT_EQ(r.value, op);
			}));
	}
	return cases;
}

std::vector<DecoderCase> character_cases() {
	std::vector<DecoderCase> cases;
	cases.push_back(make_case("CharacterStatus", decode_character_status,
		PayloadBuilder(12).u32(1).u8(2).u32(3).u8(4).u8(5).u8(6).u8(7).u8(8).u8(9).u16(10).u16(11).u16(12).u16(13).u8(0xf6).u32(15).u8(16).u8(17).u16(0xffee).u8(0xff).u8(20).u8(0x80).u8(22),
		[](const CharacterStatus &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.level, 2);
			EXPECT_EQ(r.exp, 3u);
			EXPECT_EQ(r.str, 4);
			EXPECT_EQ(r.intel, 5);
			EXPECT_EQ(r.wis, 6);
			EXPECT_EQ(r.dex, 7);
			EXPECT_EQ(r.con, 8);
			EXPECT_EQ(r.cha, 9);
			EXPECT_EQ(r.hp, 10);
			EXPECT_EQ(r.hp_max, 11);
			EXPECT_EQ(r.mp, 12);
			EXPECT_EQ(r.mp_max, 13);
			EXPECT_EQ(r.ac, -10);
			EXPECT_EQ(r.world_time, 15u);
			EXPECT_EQ(r.v834, 16);
			EXPECT_EQ(r.v833, 17);
			EXPECT_EQ(r.alignment, -18);
			EXPECT_EQ(r.fire_resist, -1);
			EXPECT_EQ(r.water_resist, 20);
			EXPECT_EQ(r.wind_resist, -128);
			EXPECT_EQ(r.earth_resist, 22);
		}));
	cases.push_back(make_case(
		"CharacterAttributes", decode_character_attributes, PayloadBuilder(80).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(7),
		[](const CharacterAttributes &r) {
			EXPECT_EQ(r.str, 1);
			EXPECT_EQ(r.intel, 2);
			EXPECT_EQ(r.wis, 3);
			EXPECT_EQ(r.dex, 4);
			EXPECT_EQ(r.con, 5);
			EXPECT_EQ(r.cha, 6);
			EXPECT_EQ(r.v833, std::optional<std::uint8_t>(7));
		},
		false, 7));
	cases.push_back(make_case(
		"StrengthTimer", decode_strength_timer, PayloadBuilder(107).u16(300).u8(2).u8(3),
		[](const StrengthTimer &r) {
			EXPECT_EQ(r.seconds, 300);
			EXPECT_EQ(r.str, std::optional<std::uint8_t>(2));
			EXPECT_EQ(r.value, std::optional<std::uint8_t>(3));
		},
		false, 3));
	cases.push_back(make_case(
		"DexterityTimer", decode_dexterity_timer, PayloadBuilder(108).u16(300).u8(4),
		[](const DexterityTimer &r) {
			EXPECT_EQ(r.seconds, 300);
			EXPECT_EQ(r.dex, std::optional<std::uint8_t>(4));
		},
		false, 3));
	cases.push_back(make_case("SpellsLearned", decode_spells_learned, PayloadBuilder(30).counted({ 0x81, 0x01 }),
		[](const SpellMask &r) { EXPECT_EQ(to_vector(r.mask), (Bytes{ 0x81, 0x01 })); }));
	cases.push_back(make_case("SpellsForgotten", decode_spells_forgotten, PayloadBuilder(31).counted({ 0x02 }),
		[](const SpellMask &r) { EXPECT_EQ(to_vector(r.mask), (Bytes{ 0x02 })); }));
	cases.push_back(make_case("Blindness", decode_blindness, PayloadBuilder(10).u8(2),
		[](const Blindness &r) { EXPECT_EQ(r.blind, 2); }));
	cases.push_back(make_case("HitPoints", decode_hit_points, PayloadBuilder(13).u16(50).u16(60),
		[](const HitPoints &r) {
			EXPECT_EQ(r.hp, 50);
			EXPECT_EQ(r.hp_max, 60);
		}));
	cases.push_back(make_case("ManaPoints", decode_mana_points, PayloadBuilder(77).u16(5).u16(6),
		[](const ManaPoints &r) {
			EXPECT_EQ(r.mp, 5);
			EXPECT_EQ(r.mp_max, 6);
		}));
	cases.push_back(make_case("WorldTime", decode_world_time, PayloadBuilder(33).u32(123456789),
		[](const WorldTime &r) { EXPECT_EQ(r.world_time, 123456789u); }));
	cases.push_back(make_case("AbilityValue", decode_ability_value, PayloadBuilder(38).u8(5).u8(9),
		[](const AbilityValue &r) {
			EXPECT_EQ(r.index, 5);
			EXPECT_EQ(r.value, 9);
		}));
	cases.push_back(make_case("IndexedValue", decode_indexed_value, PayloadBuilder(71).u8(6).u32(1000),
		[](const IndexedValue &r) {
			EXPECT_EQ(r.index, 6);
			EXPECT_EQ(r.value, 1000u);
		}));
	cases.push_back(make_case("StatValues", decode_stat_values, PayloadBuilder(72).u8(13).u8(10).u8(10).u8(11).u8(13).u8(10),
		[](const StatValues &r) { EXPECT_EQ(r.stats, (std::array<std::uint8_t, 6>{ 13, 10, 10, 11, 13, 10 })); }));
	cases.push_back(make_case("LevelExp", decode_level_exp, PayloadBuilder(81).u8(40).u32(99999),
		[](const LevelExp &r) {
			EXPECT_EQ(r.level, 40);
			EXPECT_EQ(r.exp, 99999u);
		}));
	cases.push_back(make_case("ArmourClass", decode_armour_class, PayloadBuilder(82).u8(0xf0).u8(1).u8(2).u8(3).u8(4),
		[](const ArmourClass &r) {
			EXPECT_EQ(r.ac, -16);
			EXPECT_EQ(r.value_1, 1);
			EXPECT_EQ(r.value_2, 2);
			EXPECT_EQ(r.value_3, 3);
			EXPECT_EQ(r.value_4, 4);
		}));
	cases.push_back(make_case("SpellPower", decode_spell_power, PayloadBuilder(86).u8(3).u8(4),
		[](const SpellPower &r) {
			EXPECT_EQ(r.sp, 3);
			EXPECT_EQ(r.mr, 4);
		}));
	cases.push_back(make_case("TimedBuff", decode_timed_buff, PayloadBuilder(109).u16(60).u8(2),
		[](const TimedBuff &r) {
			EXPECT_EQ(r.seconds, 60);
			EXPECT_EQ(r.kind, 2);
		}));
	cases.push_back(make_case("TimedValue", decode_timed_value, PayloadBuilder(119).u32(7).u16(8),
		[](const TimedValue &r) {
			EXPECT_EQ(r.value, 7u);
			EXPECT_EQ(r.seconds, 8);
		}));
	cases.push_back(make_case("ActionFlags", decode_action_flags, PayloadBuilder(126).u32(5),
		[](const ActionFlags &r) { EXPECT_EQ(r.value, 5u); }));
	return cases;
}

PayloadBuilder &item(PayloadBuilder &b, std::uint32_t id, const char *name, std::initializer_list<std::uint8_t> attributes) {
	return b.u32(id).u8(1).u8(2).u16(3).u8(1).u32(10).u8(1).cstr(name).counted(attributes);
}

void expect_item(const ItemEntry &e, std::uint32_t id, const char *name, const Bytes &attributes) {
	EXPECT_EQ(e.object_id, id);
	EXPECT_EQ(e.use_category, 1);
	EXPECT_EQ(e.use_action, 2);
	EXPECT_EQ(e.icon_id, 3);
	EXPECT_EQ(e.bless, 1);
	EXPECT_EQ(e.count, 10u);
	EXPECT_EQ(e.identified, 1);
	EXPECT_EQ(as_text(e.name_key), name);
	EXPECT_EQ(to_vector(e.attributes), attributes);
}

std::vector<DecoderCase> inventory_cases() {
	std::vector<DecoderCase> cases;
	{
		PayloadBuilder b(124);
		b.u8(2);
		item(b, 1, "apple", {});
		item(b, 2, "sword", { 0x05, 0x03 });
		cases.push_back(make_case("InventoryContents", decode_inventory_contents, b, [](const InventoryContents &r) {
			ASSERT_EQ(r.items.size(), 2u);
			expect_item(r.items[0], 1, "apple", {});
			expect_item(r.items[1], 2, "sword", { 0x05, 0x03 });
		}));
	}
	{
		PayloadBuilder b(22);
		item(b, 9, "shield", { 0x07 });
		cases.push_back(make_case("InventoryAdd", decode_inventory_add, b,
			[](const InventoryAdd &r) { expect_item(r.item, 9, "shield", { 0x07 }); }));
	}
	cases.push_back(make_case("InventoryUpdate", decode_inventory_update, PayloadBuilder(111).u32(4).cstr("bow").u32(2).counted({ 1, 2 }),
		[](const InventoryUpdate &r) {
			EXPECT_EQ(r.object_id, 4u);
			EXPECT_EQ(as_text(r.name_key), "bow");
			EXPECT_EQ(r.count, 2u);
			EXPECT_EQ(to_vector(r.attributes), (Bytes{ 1, 2 }));
		}));
	cases.push_back(make_case("InventoryRemove", decode_inventory_remove, PayloadBuilder(23).u32(4),
		[](const InventoryRemove &r) { EXPECT_EQ(r.object_id, 4u); }));
	cases.push_back(make_case("InventoryRename", decode_inventory_rename, PayloadBuilder(24).u32(4).cstr("new"),
		[](const InventoryRename &r) {
			EXPECT_EQ(r.object_id, 4u);
			EXPECT_EQ(as_text(r.name_key), "new");
		}));
	cases.push_back(make_case("InventoryCount", decode_inventory_count, PayloadBuilder(26).u32(4).u32(77),
		[](const InventoryCount &r) {
			EXPECT_EQ(r.object_id, 4u);
			EXPECT_EQ(r.count, 77u);
		}));
	cases.push_back(make_case("InventoryBless", decode_inventory_bless, PayloadBuilder(14).u32(4).u8(3),
		[](const InventoryBless &r) {
			EXPECT_EQ(r.value, 4u);
			EXPECT_EQ(r.byte, 3);
		}));
	cases.push_back(make_case("InventoryUseAction", decode_inventory_use_action, PayloadBuilder(25).u32(4).u8(167),
		[](const InventoryUseAction &r) {
			EXPECT_EQ(r.value, 4u);
			EXPECT_EQ(r.byte, 167);
		}));
	return cases;
}

std::vector<DecoderCase> shop_cases() {
	std::vector<DecoderCase> cases;
	cases.push_back(make_case(
		"ShopSellList with attributes", [](ByteView p) { return decode_shop_sell_list(p, true); },
		PayloadBuilder(43).u32(8).u16(2).u32(1).u16(2).u32(300).cstr("potion").counted({ 4 }).u32(5).u16(6).u32(700).cstr("scroll").counted({}),
		[](const ShopSellList &r) {
			EXPECT_EQ(r.npc_id, 8u);
			ASSERT_EQ(r.rows.size(), 2u);
			EXPECT_EQ(r.rows[0].object_id, 1u);
			EXPECT_EQ(r.rows[0].icon_id, 2);
			EXPECT_EQ(r.rows[0].price, 300u);
			EXPECT_EQ(as_text(r.rows[0].name_key), "potion");
			EXPECT_EQ(to_vector(r.rows[0].attributes), Bytes{ 4 });
			EXPECT_EQ(as_text(r.rows[1].name_key), "scroll");
			EXPECT_TRUE(r.rows[1].attributes.empty());
		}));
	cases.push_back(make_case(
		"ShopSellList without attributes", [](ByteView p) { return decode_shop_sell_list(p, false); },
		PayloadBuilder(43).u32(8).u16(1).u32(1).u16(2).u32(300).cstr("potion"),
		[](const ShopSellList &r) {
			ASSERT_EQ(r.rows.size(), 1u);
			EXPECT_EQ(as_text(r.rows[0].name_key), "potion");
			EXPECT_TRUE(r.rows[0].attributes.empty());
		}));
	cases.push_back(make_case("ShopItemList", decode_shop_item_list,
		PayloadBuilder(49).u32(8).u16(1).u8(12).u32(1).u8(2).u16(3).u8(1).u32(5).u8(1).cstr("ring").u32(250),
		[](const ShopItemList &r) {
			EXPECT_EQ(r.npc_id, 8u);
			EXPECT_EQ(r.mode, 12);
			ASSERT_EQ(r.rows.size(), 1u);
			EXPECT_EQ(r.rows[0].object_id, 1u);
			EXPECT_EQ(r.rows[0].use_category, 2);
			EXPECT_EQ(r.rows[0].icon_id, 3);
			EXPECT_EQ(r.rows[0].bless, 1);
			EXPECT_EQ(r.rows[0].count, 5u);
			EXPECT_EQ(r.rows[0].identified, 1);
			EXPECT_EQ(as_text(r.rows[0].name_key), "ring");
			EXPECT_EQ(r.fee, std::optional<std::uint32_t>(250));
		}));
	cases.push_back(make_case("ShopBuyList", decode_shop_buy_list, PayloadBuilder(44).u32(8).u16(2).u32(1).u32(10).u32(2).u32(20),
		[](const ShopBuyList &r) {
			EXPECT_EQ(r.npc_id, 8u);
			ASSERT_EQ(r.rows.size(), 2u);
			EXPECT_EQ(r.rows[1].object_id, 2u);
			EXPECT_EQ(r.rows[1].price, 20u);
		}));
	cases.push_back(make_case("RepairList", decode_repair_list, PayloadBuilder(73).u32(15).u16(1).u32(3).u8(40),
		[](const RepairList &r) {
			EXPECT_EQ(r.unit_price, 15u);
			ASSERT_EQ(r.rows.size(), 1u);
			EXPECT_EQ(r.rows[0].object_id, 3u);
			EXPECT_EQ(r.rows[0].durability, 40);
		}));
	cases.push_back(make_case("SkillBuyList", decode_skill_buy_list, PayloadBuilder(78).u32(100).u16(2).u32(9).u32(17),
		[](const SkillBuyList &r) {
			EXPECT_EQ(r.unit_price, 100u);
			EXPECT_EQ(r.skills, (std::vector<std::uint32_t>{ 9, 17 }));
			EXPECT_FALSE(r.object_id);
		}));
	cases.push_back(make_case("SkillLearnList", decode_skill_learn_list, PayloadBuilder(92).u16(1).u32(33),
		[](const SkillLearnList &r) { EXPECT_EQ(r.skills, (std::vector<std::uint32_t>{ 33 })); }));
	cases.push_back(make_case("AmountDialog", decode_amount_dialog,
		PayloadBuilder(91).u32(1).u32(2).u32(3).u32(4).u32(5).u8(6).cstr("act").cstr("page").cstr("text").u16(2).cstr("a").cstr("b"),
		[](const AmountDialog &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.aux_value, 2u);
			EXPECT_EQ(r.value, 3u);
			EXPECT_EQ(r.min, 4u);
			EXPECT_EQ(r.max, 5u);
			EXPECT_EQ(r.flag, 6);
			EXPECT_EQ(as_text(r.action), "act");
			EXPECT_EQ(as_text(r.page), "page");
			EXPECT_EQ(as_text(r.text), "text");
			ASSERT_EQ(r.args.size(), 2u);
			EXPECT_EQ(as_text(r.args[1]), "b");
		}));
	cases.push_back(make_case("TradeItem", decode_trade_item, PayloadBuilder(61).u8(1).u16(2).cstr("gem").u8(3).counted({ 9, 9 }),
		[](const TradeItem &r) {
			EXPECT_EQ(r.side, 1);
			EXPECT_EQ(r.icon_id, 2);
			EXPECT_EQ(as_text(r.name_key), "gem");
			EXPECT_EQ(r.bless, 3);
			EXPECT_EQ(to_vector(r.attributes), (Bytes{ 9, 9 }));
		}));
	cases.push_back(make_case("AgitList", decode_agit_list, PayloadBuilder(115).u32(1).u16(1).u32(2).cstr("Hall").u16(3).u8(4).u8(5).u32(6),
		[](const AgitList &r) {
			EXPECT_EQ(r.object_id, 1u);
			ASSERT_EQ(r.rows.size(), 1u);
			EXPECT_EQ(r.rows[0].id, 2u);
			EXPECT_EQ(as_text(r.rows[0].name), "Hall");
			EXPECT_EQ(r.rows[0].area, 3);
			EXPECT_EQ(r.rows[0].month, 4);
			EXPECT_EQ(r.rows[0].day, 5);
			EXPECT_EQ(r.rows[0].price, 6u);
		}));
	cases.push_back(make_case(
		"TradeStart", decode_trade_start, PayloadBuilder(60).cstr("Bob"),
		[](const TradeStart &r) { EXPECT_EQ(as_text(r.partner), "Bob"); }, true));
	cases.push_back(make_case("TradeEnd", decode_trade_end, PayloadBuilder(62).u8(1),
		[](const TradeEnd &r) { EXPECT_EQ(r.result, 1); }));
	cases.push_back(make_case("PetTarget", decode_pet_target, PayloadBuilder(87).u32(1).u8(2),
		[](const PetTarget &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.code, 2);
		}));
	cases.push_back(make_case("AgitLocation", decode_agit_location, PayloadBuilder(116).u32(1).u32(2),
		[](const AgitLocation &r) {
			EXPECT_EQ(r.object_id, 1u);
			EXPECT_EQ(r.agit_id, 2u);
		}));
	return cases;
}

std::vector<DecoderCase> message_cases() {
	std::vector<DecoderCase> cases;
	cases.push_back(make_case("ServerMessage", decode_server_message, PayloadBuilder(16).u16(300).u8(2).cstr("x").cstr("y"),
		[](const ServerMessage &r) {
			EXPECT_EQ(r.string_id, 300);
			EXPECT_EQ(r.count, 2);
			EXPECT_EQ(as_text(r.args[0]), "x");
			EXPECT_EQ(as_text(r.args[1]), "y");
			EXPECT_TRUE(r.args[2].empty());
		}));
	cases.push_back(make_case("QuestionDialog", decode_question_dialog, PayloadBuilder(36).u16(102).cstr("p").cstr("q"),
		[](const QuestionDialog &r) {
			EXPECT_EQ(r.question_id, 102);
			EXPECT_EQ(as_text(r.arg_1), "p");
			EXPECT_EQ(as_text(r.arg_2), "q");
		}));
	cases.push_back(make_case("HtmlDialog", decode_html_dialog, PayloadBuilder(42).u32(5).cstr("page").cstr("tok").u16(1).cstr("arg"),
		[](const HtmlDialog &r) {
			EXPECT_EQ(r.object_id, 5u);
			EXPECT_EQ(as_text(r.page), "page");
			EXPECT_EQ(as_text(r.token), "tok");
			ASSERT_EQ(r.args.size(), 1u);
			EXPECT_EQ(as_text(r.args[0]), "arg");
		}));
	cases.push_back(make_case("Letter", decode_letter,
		PayloadBuilder(94).u32(1).u16(2).u16(3).cstr("from").cstr("to").wstr("Hi").wstr("Body").u8(4).cstr("tail"),
		[](const Letter &r) {
			EXPECT_EQ(r.item_id, 1u);
			EXPECT_EQ(r.value_1, 2);
			EXPECT_EQ(r.value_2, 3);
			EXPECT_EQ(as_text(r.name1), "from");
			EXPECT_EQ(as_text(r.name2), "to");
			EXPECT_EQ(to_vector(r.subject), (Bytes{ 'H', 0, 'i', 0 }));
			EXPECT_EQ(r.body.size(), 8u);
			EXPECT_EQ(r.flag, 4);
			EXPECT_EQ(as_text(r.tail_text), "tail");
		}));
	cases.push_back(make_case("BoardList", decode_board_list,
		PayloadBuilder(95).u32(1).u32(0x7fffffff).u8(1).cstr("Notices").u16(300).u32(9).cstr("me").cstr("today").cstr("hello"),
		[](const BoardList &r) {
			EXPECT_EQ(r.npc_id, 1u);
			EXPECT_EQ(r.cursor, 0x7fffffffu);
			ASSERT_TRUE(r.header);
			EXPECT_EQ(as_text(*r.header), "Notices");
			EXPECT_EQ(r.fee, std::optional<std::uint16_t>(300));
			ASSERT_EQ(r.rows.size(), 1u);
			EXPECT_EQ(r.rows[0].id, 9u);
			EXPECT_EQ(as_text(r.rows[0].writer), "me");
			EXPECT_EQ(as_text(r.rows[0].date), "today");
			EXPECT_EQ(as_text(r.rows[0].subject), "hello");
		}));
	cases.push_back(make_case("BoardRead", decode_board_read, PayloadBuilder(96).u32(9).cstr("w").cstr("s").cstr("d").cstr("t"),
		[](const BoardRead &r) {
			EXPECT_EQ(r.id, 9u);
			EXPECT_EQ(as_text(r.writer), "w");
			EXPECT_EQ(as_text(r.subject), "s");
			EXPECT_EQ(as_text(r.date), "d");
			EXPECT_EQ(as_text(r.text), "t");
		}));
	cases.push_back(make_case(
		"SubtypeNotice", decode_subtype_notice, PayloadBuilder(123).u8(7).u8(1).u8(2),
		[](const SubtypeNotice &r) {
			EXPECT_EQ(r.subtype, 7);
			// The body is everything after the subtype, trailing bytes included.
			EXPECT_GE(r.body.size(), 2u);
			EXPECT_EQ(r.body[0], 1);
		},
		false, 2));
	cases.push_back(make_case("ChatMessage", decode_chat_message, PayloadBuilder(15).u8(3).cstr("hello"),
		[](const ChatMessage &r) {
			EXPECT_EQ(r.type, 3);
			EXPECT_EQ(as_text(r.text), "hello");
		}));
	cases.push_back(make_case(
		"ChatFrom", decode_chat_from, PayloadBuilder(20).cstr("Ann").cstr("psst"),
		[](const ChatFrom &r) {
			EXPECT_EQ(as_text(r.sender), "Ann");
			EXPECT_EQ(as_text(r.text), "psst");
		},
		true));
	cases.push_back(make_case(
		"Bookmark", decode_bookmark, PayloadBuilder(48).cstr("home").u16(4).u16(5).u16(6),
		[](const Bookmark &r) {
			EXPECT_EQ(as_text(r.name), "home");
			EXPECT_EQ(r.map_id, 4);
			EXPECT_EQ(r.x, 5);
			EXPECT_EQ(r.y, 6);
		},
		true));
	cases.push_back(make_case("PledgeWar", decode_pledge_war, PayloadBuilder(54).u8(2).cstr("A").cstr("B"),
		[](const PledgeWar &r) {
			EXPECT_EQ(r.kind, 2);
			EXPECT_EQ(as_text(r.pledge), "A");
			EXPECT_EQ(as_text(r.other_pledge), "B");
		}));
	cases.push_back(make_case("SpellMessage", decode_spell_message, PayloadBuilder(93).u32(44),
		[](const SpellMessage &r) { EXPECT_EQ(r.spell_id, 44u); }));
	cases.push_back(make_case("PingReply", decode_ping_reply, PayloadBuilder(120).u8(3),
		[](const PingReply &r) { EXPECT_EQ(r.server, 3); }));
	return cases;
}

std::vector<DecoderCase> all_cases() {
	std::vector<DecoderCase> all;
	for (auto part : { login_cases, object_cases, character_cases, inventory_cases, shop_cases, message_cases }) {
		for (DecoderCase &c : part()) {
			all.push_back(std::move(c));
		}
	}
	return all;
}

// Runs a decoder over a copy of exactly `length` bytes, so that the address
// checker sees any read past the end of the payload.
std::optional<CodecError> run_exact(const DecoderCase &c, const Bytes &source, std::size_t length, bool check) {
	std::vector<std::uint8_t> copy(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(length));
	return c.run(ByteView(copy.data(), copy.size()), check);
}

TEST(ServerPackets, EveryDecoderReadsBackWhatWasWritten) {
	for (const DecoderCase &c : all_cases()) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(run_exact(c, c.sample, c.sample.size(), true), std::nullopt);
	}
}

TEST(ServerPackets, EveryDecoderIgnoresTrailingBytes) {
	for (const DecoderCase &c : all_cases()) {
		SCOPED_TRACE(c.name);
		Bytes longer = c.sample;
		longer.insert(longer.end(), { 0xab, 0xcd, 0x00 });
		EXPECT_EQ(run_exact(c, longer, longer.size(), true), std::nullopt);
	}
}

TEST(ServerPackets, EveryDecoderRefusesEmptyAndForeignPayloads) {
	for (const DecoderCase &c : all_cases()) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.run(ByteView(), false), CodecError::truncated);
		const Bytes foreign = { kForeignOpcode };
		EXPECT_EQ(run_exact(c, foreign, 1, false), CodecError::wrong_opcode);
		// The opcode alone decides, whatever follows it.
		Bytes relabelled = c.sample;
		relabelled[0] = kForeignOpcode;
		EXPECT_EQ(run_exact(c, relabelled, relabelled.size(), false), CodecError::wrong_opcode);
	}
}

TEST(ServerPackets, OpcodeAloneIsTruncatedOrMalformedByFirstField) {
	for (const DecoderCase &c : all_cases()) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(run_exact(c, c.sample, 1, false), c.text_first ? CodecError::malformed : CodecError::truncated);
	}
}

TEST(ServerPackets, EveryShortPrefixFailsWithinBounds) {
	for (const DecoderCase &c : all_cases()) {
		SCOPED_TRACE(c.name);
		for (std::size_t length = 1; length < c.shortest; length++) {
			const auto error = run_exact(c, c.sample, length, false);
			ASSERT_TRUE(error.has_value()) << "prefix of " << length << " bytes decoded";
			EXPECT_TRUE(*error == CodecError::truncated || *error == CodecError::malformed) << length;
		}
	}
}

// A payload given as fields, and what its decoder must make of it.
struct EdgeCase {
	const char *name;
	std::function<std::optional<CodecError>(ByteView)> decode;
	PayloadBuilder payload;
	std::optional<CodecError> expected;
};

template <typename Decode>
std::function<std::optional<CodecError>(ByteView)> outcome_of(Decode decode) {
	return [decode](ByteView p) -> std::optional<CodecError> {
		auto r = decode(p);
		if (r) {
			return std::nullopt;
		}
		return r.error();
	};
}

TEST(ServerPackets, LayoutsChosenByEarlierFieldsAndVersions) {
	const auto ok = std::nullopt;
	const auto truncated = CodecError::truncated;
	const auto malformed = CodecError::malformed;
	auto sell_old = outcome_of([](ByteView p) { return decode_shop_sell_list(p, false); });
	auto sell_new = outcome_of([](ByteView p) { return decode_shop_sell_list(p, true); });
	const EdgeCase cases[] = {
		{ "hello 10301 ends after byte_2", outcome_of(decode_server_hello), PayloadBuilder(0).u8(0).u8(0).u32(10301).u32(0).u32(0).u32(0).u32(0).u8(0).u8(0), ok },
		{ "hello 10302 needs byte_3", outcome_of(decode_server_hello), PayloadBuilder(0).u8(0).u8(0).u32(10302).u32(0).u32(0).u32(0).u32(0).u8(0).u8(0), truncated },
		{ "hello refusal is one byte", outcome_of(decode_server_hello), PayloadBuilder(0).u8(1), ok },
		{ "shot id 0 is the short form", outcome_of(decode_object_action_shot), PayloadBuilder(35).u8(1).u32(2).u32(3).u8(4).u8(5).u32(0), ok },
		{ "shot id 1 needs the projectile", outcome_of(decode_object_action_shot), PayloadBuilder(35).u8(1).u32(2).u32(3).u8(4).u8(5).u32(1), truncated },
		{ "shot text unterminated", outcome_of(decode_object_action_shot), PayloadBuilder(35).u8(1).u32(2).u32(3).u8(4).u8(5).u32(1).u16(0).u8(0).u16(0).u16(0).u16(0).u16(0).u8(0).raw({ 'x' }), malformed },
		{ "attack with no hits", outcome_of(decode_object_attack), PayloadBuilder(57).u8(0).u32(0).u16(0).u16(0).u8(0).u32(0).u16(0).u8(0).u8(0).cstr("").u16(0), ok },
		{ "attack of 3 hits with 14 bytes", outcome_of(decode_object_attack), PayloadBuilder(57).u8(0).u32(0).u16(0).u16(0).u8(0).u32(0).u16(0).u8(0).u8(0).cstr("").u16(3).fill(14, 1), truncated },
		{ "area action short element", outcome_of(decode_area_action), PayloadBuilder(46).u8(0).u32(0).u16(2).u32(1).u8(1).u32(2), truncated },
		{ "area action huge count", outcome_of(decode_area_action), PayloadBuilder(46).u8(0).u32(0).u16(0xffff), truncated },
		{ "emblem of 383 bytes", outcome_of(decode_emblem_image), PayloadBuilder(53).u32(1).fill(383, 7), truncated },
		{ "appear without its last tail byte", outcome_of(decode_object_appear), PayloadBuilder(11).u16(0).u16(0).u32(0).u16(0).u8(0).u8(0).u8(0).u8(0).u32(0).u16(0).cstr("").cstr("").u8(0).u32(0).cstr("").cstr("").u8(0).u8(0).u8(0), truncated },
		{ "pledge without emblem", outcome_of(decode_object_pledge), PayloadBuilder(105).u32(1).cstr("p").cstr("t"), ok },
		{ "pledge with two emblem bytes", outcome_of(decode_object_pledge), PayloadBuilder(105).u32(1).cstr("p").cstr("t").u16(1), truncated },
		{ "underwater absent", outcome_of(decode_map_underwater), PayloadBuilder(40).u16(4), ok },
		{ "attributes of six bytes", outcome_of(decode_character_attributes), PayloadBuilder(80).fill(6, 9), ok },
		{ "strength timer alone", outcome_of(decode_strength_timer), PayloadBuilder(107).u16(10), ok },
		{ "strength timer with one extra byte", outcome_of(decode_strength_timer), PayloadBuilder(107).u16(10).u8(1), truncated },
		{ "dexterity timer ended", outcome_of(decode_dexterity_timer), PayloadBuilder(108).u16(0), ok },
		{ "spell mask empty", outcome_of(decode_spells_learned), PayloadBuilder(30).u8(0), ok },
		{ "spell mask of 4 with 3", outcome_of(decode_spells_learned), PayloadBuilder(30).u8(4).fill(3, 0xff), truncated },
		{ "status one byte short", outcome_of(decode_character_status), PayloadBuilder(12).fill(35, 0), truncated },
		{ "inventory of nothing", outcome_of(decode_inventory_contents), PayloadBuilder(124).u8(0), ok },
		{ "inventory second item short", outcome_of(decode_inventory_contents), PayloadBuilder(124).u8(2).u32(1).u8(0).u8(0).u16(0).u8(0).u32(0).u8(0).cstr("a").u8(0), truncated },
		{ "update with exact attributes", outcome_of(decode_inventory_update), PayloadBuilder(111).u32(1).cstr("n").u32(1).counted({ 1, 2 }), ok },
		{ "update with short attributes", outcome_of(decode_inventory_update), PayloadBuilder(111).u32(1).cstr("n").u32(1).u8(3).u8(1).u8(2), truncated },
		{ "sell list 10424 reads no attributes", sell_old, PayloadBuilder(43).u32(1).u16(1).u32(1).u16(1).u32(1).cstr("n"), ok },
		{ "sell list 10425 needs attributes", sell_new, PayloadBuilder(43).u32(1).u16(1).u32(1).u16(1).u32(1).cstr("n"), truncated },
		{ "sell list negative count", sell_new, PayloadBuilder(43).u32(1).u16(0x8000), ok },
		{ "item list negative count", outcome_of(decode_shop_item_list), PayloadBuilder(49).u32(1).u16(0x8000).u8(0), ok },
		{ "buy list 0x8000 rows on a short payload", outcome_of(decode_shop_buy_list), PayloadBuilder(44).u32(1).u16(0x8000).u32(1), truncated },
		{ "item list mode 12 needs the fee", outcome_of(decode_shop_item_list), PayloadBuilder(49).u32(1).u16(0).u8(12), truncated },
		{ "item list mode 11 has no fee", outcome_of(decode_shop_item_list), PayloadBuilder(49).u32(1).u16(0).u8(11), ok },
		{ "skill list count 0 with object", outcome_of(decode_skill_buy_list), PayloadBuilder(78).u32(1).u16(0).u32(5), ok },
		{ "skill list count 0 without object", outcome_of(decode_skill_buy_list), PayloadBuilder(78).u32(1).u16(0), truncated },
		{ "amount dialog without arguments", outcome_of(decode_amount_dialog), PayloadBuilder(91).fill(21, 0).cstr("").cstr("").cstr("").u16(0), ok },
		{ "amount dialog unterminated argument", outcome_of(decode_amount_dialog), PayloadBuilder(91).fill(21, 0).cstr("").cstr("").cstr("").u16(1).raw({ 'a' }), malformed },
		{ "trade item short attributes", outcome_of(decode_trade_item), PayloadBuilder(61).u8(0).u16(0).cstr("g").u8(0).u8(2).u8(1), truncated },
		{ "question 180 has no argument", outcome_of(decode_question_dialog), PayloadBuilder(36).u16(180), ok },
		{ "question 479 has no argument", outcome_of(decode_question_dialog), PayloadBuilder(36).u16(479), ok },
		{ "question 102 with one string", outcome_of(decode_question_dialog), PayloadBuilder(36).u16(102).cstr("a"), malformed },
		{ "question 7 without its string", outcome_of(decode_question_dialog), PayloadBuilder(36).u16(7), malformed },
		{ "message with ten arguments", outcome_of(decode_server_message), PayloadBuilder(16).u16(1).u8(10).fill(10, 0), ok },
		{ "message with eleven arguments", outcome_of(decode_server_message), PayloadBuilder(16).u16(1).u8(11).fill(11, 0), malformed },
		{ "html dialog negative count", outcome_of(decode_html_dialog), PayloadBuilder(42).u32(1).cstr("p").cstr("").u16(0xffff), ok },
		{ "board header page without header", outcome_of(decode_board_list), PayloadBuilder(95).u32(1).u32(0x7fffffff).u8(0), malformed },
		{ "board plain page rows follow count", outcome_of(decode_board_list), PayloadBuilder(95).u32(1).u32(5).u8(1).u32(2).cstr("w").cstr("d").cstr("s"), ok },
		{ "letter subject with odd byte count", outcome_of(decode_letter), PayloadBuilder(94).u32(1).u16(0).u16(0).cstr("a").cstr("b").raw({ 'H', 0, 'i' }), malformed },
		{ "notice of two bytes", outcome_of(decode_subtype_notice), PayloadBuilder(123).u8(4), ok },
	};
	for (const EdgeCase &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes exact = c.payload.bytes();
		EXPECT_EQ(c.decode(ByteView(exact.data(), exact.size())), c.expected);
	}
}

TEST(ServerPackets, OptionalTailsAreAbsentWhenThePayloadEnds) {
	const auto hello_bytes = PayloadBuilder(0).u8(0).u8(0).u32(10301).u32(0).u32(0).u32(0).u32(0).u8(0).u8(0);
	auto hello = decode_server_hello(hello_bytes.view());
	ASSERT_TRUE(hello);
	EXPECT_FALSE(hello->byte_3);

	const auto pledge_bytes = PayloadBuilder(105).u32(1).cstr("p").cstr("t");
	auto pledge = decode_object_pledge(pledge_bytes.view());
	ASSERT_TRUE(pledge);
	EXPECT_FALSE(pledge->emblem_id);

	const auto water_bytes = PayloadBuilder(40).u16(4);
	auto water = decode_map_underwater(water_bytes.view());
	ASSERT_TRUE(water);
	EXPECT_FALSE(water->underwater);

	const auto shot_bytes = PayloadBuilder(35).u8(1).u32(2).u32(3).u8(4).u8(5).u32(0);
	auto shot = decode_object_action_shot(shot_bytes.view());
	ASSERT_TRUE(shot);
	EXPECT_FALSE(shot->shot);

	const auto skills_bytes = PayloadBuilder(78).u32(1).u16(0).u32(5);
	auto skills = decode_skill_buy_list(skills_bytes.view());
	ASSERT_TRUE(skills);
	EXPECT_TRUE(skills->skills.empty());
	EXPECT_EQ(skills->object_id, std::optional<std::uint32_t>(5));

	const auto board_bytes = PayloadBuilder(95).u32(1).u32(5).u8(0);
	auto board = decode_board_list(board_bytes.view());
	ASSERT_TRUE(board);
	EXPECT_FALSE(board->header);
	EXPECT_FALSE(board->fee);

	const auto question_bytes = PayloadBuilder(36).u16(7).cstr("only");
	auto question = decode_question_dialog(question_bytes.view());
	ASSERT_TRUE(question);
	EXPECT_EQ(as_text(question->arg_1), "only");
	EXPECT_TRUE(question->arg_2.empty());
}

TEST(ServerPackets, EmblemViewCoversExactlyTheFirst384Bytes) {
	const auto payload = PayloadBuilder(53).u32(1).fill(400, 7);
	auto emblem = decode_emblem_image(payload.view());
	ASSERT_TRUE(emblem);
	EXPECT_EQ(emblem->pixels.size(), 384u);
}

TEST(ServerPackets, ResultAndTimedShieldBothAccept103) {
	const auto payload = PayloadBuilder(103).u32(0x0102).u16(30);
	auto result = decode_result(payload.view());
	ASSERT_TRUE(result);
	EXPECT_EQ(result->opcode, 103);
	EXPECT_EQ(result->code, 0x02);
	auto shield = decode_object_timed_shield(payload.view());
	ASSERT_TRUE(shield);
	EXPECT_EQ(shield->seconds, 30);
}

TEST(ServerPackets, VisitRoutesByOpcode) {
	struct Seen {
		int opcode = -1;
		std::string kind;
	};
	auto visit_one = [](ByteView payload, std::uint32_t version, Seen &seen) {
		return visit_server_packet(payload, version, [&](std::uint8_t opcode, const auto &record) {
			seen.opcode = opcode;
			using Record = std::decay_t<decltype(record)>;
			if constexpr (std::is_same_v<Record, ObjectTimedShield>) {
				seen.kind = "shield";
			} else if constexpr (std::is_same_v<Record, ShopSellList>) {
				seen.kind = record.rows.empty() || record.rows[0].attributes.empty() ? "sell" : "sell+attributes";
			} else if constexpr (std::is_same_v<Record, ObjectValue>) {
				seen.kind = "value";
			} else {
				seen.kind = "other";
			}
		});
	};
	Seen seen;
	EXPECT_EQ(visit_one(PayloadBuilder(103).u32(1).u16(2).view(), 0, seen), std::nullopt);
	EXPECT_EQ(seen.kind, "shield");

	const auto sell = PayloadBuilder(43).u32(1).u16(1).u32(1).u16(1).u32(1).cstr("n").counted({ 3 });
	EXPECT_EQ(visit_one(sell.view(), 10425, seen), std::nullopt);
	EXPECT_EQ(seen.kind, "sell+attributes");
	EXPECT_EQ(visit_one(sell.view(), 10424, seen), std::nullopt);
	EXPECT_EQ(seen.kind, "sell");

	EXPECT_EQ(visit_one(PayloadBuilder(104).u32(1).u8(0xff).view(), 0, seen), std::nullopt);
	EXPECT_EQ(seen.opcode, 104);
	EXPECT_EQ(seen.kind, "value");

	seen = Seen();
	for (std::uint8_t op : { 56, 85, 99, 117, 128, 255 }) {
		EXPECT_EQ(visit_one(PayloadBuilder(op).u32(0).view(), 0, seen), CodecError::wrong_opcode) << int(op);
	}
	EXPECT_EQ(visit_one(ByteView(), 0, seen), CodecError::truncated);
	EXPECT_EQ(visit_one(PayloadBuilder(18).u32(1).view(), 0, seen), CodecError::truncated);
	EXPECT_EQ(seen.opcode, -1);
}

// Every case of the table goes through the router too, so the router and the
// table cannot drift apart. The router reads 103 as the timed shield and
// takes the shop list's layout from the version, so those cases are left to
// the tests above.
TEST(ServerPackets, VisitAcceptsEveryTableSample) {
	for (const DecoderCase &c : all_cases()) {
		if (c.name == "Result 103" || c.sample[0] == server_op::shop_sell_list) {
			continue;
		}
		SCOPED_TRACE(c.name);
		int visits = 0;
		const auto error = visit_server_packet(ByteView(c.sample.data(), c.sample.size()), 0, [&](std::uint8_t, const auto &) { visits++; });
		EXPECT_EQ(error, std::nullopt);
		EXPECT_EQ(visits, 1);
	}
}

} // namespace
} // namespace vx::proto
