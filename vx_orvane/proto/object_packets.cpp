#include "vx_orvane/proto/object_packets.h"

#include "vx_orvane/proto/field_scanner.h"
#include "vx_orvane/proto/server_opcodes.h"

namespace vx::proto {

using detail::decode_with;
using detail::FieldScanner;

namespace {

constexpr std::uint64_t kHitBytes = 5;

CodecResult<ObjectValue> decode_object_value(ByteView payload, std::uint8_t opcode) {
	return decode_with<ObjectValue>(payload, opcode, [](FieldScanner &s, ObjectValue &r) {
		r.object_id = s.u32();
		r.value = s.u8();
	});
}

void scan_hits(FieldScanner &s, std::uint16_t count, std::vector<ObjectHit> &hits) {
	hits.reserve(detail::list_reserve(count, s, kHitBytes));
	for (std::uint32_t i = 0; i < count && !s.failed(); i++) {
		ObjectHit hit;
		hit.object_id = s.u32();
		hit.result = s.u8();
		hits.push_back(hit);
	}
}

} // namespace

CodecResult<ObjectAppear> decode_object_appear(ByteView payload) {
	return decode_with<ObjectAppear>(payload, server_op::object_appear, [](FieldScanner &s, ObjectAppear &r) {
		r.x = s.u16();
		r.y = s.u16();
		r.object_id = s.u32();
		r.sprite_id = s.u16();
		r.stance = s.u8();
		r.heading = s.u8();
		r.aux_1 = s.u8();
		r.aux_2 = s.u8();
		r.aux_value = s.u32();
		r.alignment = s.s16();
		r.name = s.cstr();
		r.title = s.cstr();
		r.status_flags = s.u8();
		r.emblem_id = s.u32();
		r.pledge = s.cstr();
		r.master_name = s.cstr();
		r.tail_1 = s.u8();
		r.tail_2 = s.s8();
		r.tail_3 = s.u8();
		r.tail_4 = s.u8();
	});
}

CodecResult<ObjectActionShot> decode_object_action_shot(ByteView payload) {
	return decode_with<ObjectActionShot>(payload, server_op::object_action_shot, [](FieldScanner &s, ObjectActionShot &r) {
		r.action = s.u8();
		r.object_id = s.u32();
		r.target_id = s.u32();
		r.value_1 = s.u8();
		r.value_2 = s.u8();
		r.shot_id = s.u32();
		if (s.failed() || r.shot_id == 0) {
			return;
		}
		ActionShot shot;
		shot.shot_value = s.u16();
		shot.shot_flag = s.u8();
		shot.from_x = s.u16();
		shot.from_y = s.u16();
		shot.to_x = s.u16();
		shot.to_y = s.u16();
		shot.shot_mode = s.u8();
		shot.shot_text = s.cstr();
		r.shot = shot;
	});
}

CodecResult<ObjectAttack> decode_object_attack(ByteView payload) {
	return decode_with<ObjectAttack>(payload, server_op::object_attack, [](FieldScanner &s, ObjectAttack &r) {
		r.action = s.u8();
		r.object_id = s.u32();
		r.x = s.u16();
		r.y = s.u16();
		r.mode = s.u8();
		r.target_id = s.u32();
		r.amount = s.u16();
		r.value_1 = s.u8();
		r.value_2 = s.u8();
		r.text = s.cstr();
		const std::uint16_t count = s.u16();
		if (s.failed()) {
			return;
		}
		// The hit list is checked whole before anything is reserved.
		if (s.remaining() < count * kHitBytes) {
			s.fail(CodecError::truncated);
			return;
		}
		scan_hits(s, count, r.hits);
	});
}

CodecResult<AreaAction> decode_area_action(ByteView payload) {
	return decode_with<AreaAction>(payload, server_op::area_action, [](FieldScanner &s, AreaAction &r) {
		r.action = s.u8();
		r.object_id = s.u32();
		const std::uint16_t count = s.u16();
		scan_hits(s, count, r.targets);
	});
}

CodecResult<EmblemImage> decode_emblem_image(ByteView payload) {
	return decode_with<EmblemImage>(payload, server_op::emblem_image, [](FieldScanner &s, EmblemImage &r) {
		r.emblem_id = s.u32();
		r.pixels = s.bytes(EmblemImage::kPixelBytes);
	});
}

CodecResult<ObjectStance> decode_object_stance(ByteView payload) {
	return decode_with<ObjectStance>(payload, server_op::object_stance, [](FieldScanner &s, ObjectStance &r) {
		r.object_id = s.u32();
		r.stance = s.u8();
		r.aux_value = s.u32();
		r.sprite_id = s.u16();
	});
}

CodecResult<ObjectMove> decode_object_move(ByteView payload) {
	return decode_with<ObjectMove>(payload, server_op::object_move, [](FieldScanner &s, ObjectMove &r) {
		r.object_id = s.u32();
		r.x = s.u16();
		r.y = s.u16();
		r.heading = s.u8();
	});
}

CodecResult<ObjectRemove> decode_object_remove(ByteView payload) {
	return decode_with<ObjectRemove>(payload, server_op::object_remove, [](FieldScanner &s, ObjectRemove &r) {
		r.object_id = s.u32();
	});
}

CodecResult<CellEffect> decode_cell_effect(ByteView payload) {
	return decode_with<CellEffect>(payload, server_op::cell_effect, [](FieldScanner &s, CellEffect &r) {
		r.x = s.u16();
		r.y = s.u16();
		r.x_phase = s.u8();
		r.value = s.u8();
	});
}

CodecResult<Paralysis> decode_paralysis(ByteView payload) {
	return decode_with<Paralysis>(payload, server_op::paralysis, [](FieldScanner &s, Paralysis &r) {
		r.value = s.u8();
	});
}

CodecResult<ObjectSprite> decode_object_sprite(ByteView payload) {
	return decode_with<ObjectSprite>(payload, server_op::object_sprite, [](FieldScanner &s, ObjectSprite &r) {
		r.object_id = s.u32();
		r.sprite_id = s.u16();
		r.stance = s.u8();
	});
}

CodecResult<MapUnderwater> decode_map_underwater(ByteView payload) {
	return decode_with<MapUnderwater>(payload, server_op::map_underwater, [](FieldScanner &s, MapUnderwater &r) {
		r.map_id = s.u16();
		if (!s.failed() && !s.at_end()) {
			r.underwater = s.u8();
		}
	});
}

CodecResult<ObjectTimedState> decode_object_timed_state(ByteView payload) {
	return decode_with<ObjectTimedState>(payload, server_op::object_timed_state, [](FieldScanner &s, ObjectTimedState &r) {
		r.object_id = s.u32();
		r.state = s.u8();
		r.seconds = s.u16();
	});
}

CodecResult<ObjectTitle> decode_object_title(ByteView payload) {
	return decode_u32_cstring(payload, server_op::object_title);
}

CodecResult<ObjectMaster> decode_object_master(ByteView payload) {
	return decode_u32_cstring(payload, server_op::object_master);
}

CodecResult<ObjectSkill> decode_object_skill(ByteView payload) {
	return decode_with<ObjectSkill>(payload, server_op::object_skill, [](FieldScanner &s, ObjectSkill &r) {
		r.object_id = s.u32();
		r.skill_id = s.u16();
	});
}

CodecResult<ObjectAlignment> decode_object_alignment(ByteView payload) {
	return decode_with<ObjectAlignment>(payload, server_op::object_alignment, [](FieldScanner &s, ObjectAlignment &r) {
		r.object_id = s.u32();
		r.alignment = s.s16();
	});
}

CodecResult<ObjectTimedMode> decode_object_timed_mode(ByteView payload) {
	return decode_with<ObjectTimedMode>(payload, server_op::object_timed_mode, [](FieldScanner &s, ObjectTimedMode &r) {
		r.object_id = s.u32();
		r.mode = s.u8();
		r.seconds = s.u16();
	});
}

CodecResult<ObjectEffect> decode_object_effect(ByteView payload) {
	return decode_with<ObjectEffect>(payload, server_op::object_effect, [](FieldScanner &s, ObjectEffect &r) {
		r.aux_value = s.u32();
		r.object_id = s.u32();
		r.effect_id = s.u16();
		r.value = s.u8();
	});
}

CodecResult<ObjectTimedShield> decode_object_timed_shield(ByteView payload) {
	return decode_with<ObjectTimedShield>(payload, server_op::object_timed_shield, [](FieldScanner &s, ObjectTimedShield &r) {
		r.object_id = s.u32();
		r.seconds = s.u16();
	});
}

CodecResult<ObjectPledge> decode_object_pledge(ByteView payload) {
	return decode_with<ObjectPledge>(payload, server_op::object_pledge, [](FieldScanner &s, ObjectPledge &r) {
		r.object_id = s.u32();
		r.pledge = s.cstr();
		r.title = s.cstr();
		if (!s.failed() && !s.at_end()) {
			r.emblem_id = s.u32();
		}
	});
}

CodecResult<ObjectIdentity> decode_object_identity(ByteView payload) {
	return decode_with<ObjectIdentity>(payload, server_op::object_identity, [](FieldScanner &s, ObjectIdentity &r) {
		r.object_id = s.u32();
		r.emblem_id = s.u32();
		r.sprite_id = s.u16();
		r.alignment = s.s16();
		r.stance = s.u8();
		r.title = s.cstr();
	});
}

CodecResult<EffectEvent> decode_effect_event(ByteView payload) {
	return decode_with<EffectEvent>(payload, server_op::effect_event, [](FieldScanner &s, EffectEvent &r) {
		r.kind = s.u8();
		r.effect_id = s.u16();
	});
}

CodecResult<ScreenMode> decode_screen_mode(ByteView payload) {
	return decode_with<ScreenMode>(payload, server_op::screen_mode, [](FieldScanner &s, ScreenMode &r) {
		r.value = s.u8();
	});
}

CodecResult<ObjectPoison> decode_object_poison(ByteView payload) {
	return decode_with<ObjectPoison>(payload, server_op::object_poison, [](FieldScanner &s, ObjectPoison &r) {
		r.object_id = s.u32();
		r.value = s.u8();
		r.value_2 = s.u8();
	});
}

CodecResult<ObjectValue> decode_object_light(ByteView payload) {
	return decode_object_value(payload, server_op::object_light);
}

CodecResult<ObjectValue> decode_object_heading(ByteView payload) {
	return decode_object_value(payload, server_op::object_heading);
}

CodecResult<ObjectValue> decode_object_stance_value(ByteView payload) {
	return decode_object_value(payload, server_op::object_stance_value);
}

CodecResult<ObjectValue> decode_object_motion(ByteView payload) {
	return decode_object_value(payload, server_op::object_motion);
}

CodecResult<ObjectValue> decode_object_invisible(ByteView payload) {
	return decode_object_value(payload, server_op::object_invisible);
}

CodecResult<ObjectValue> decode_object_vip_badge(ByteView payload) {
	return decode_object_value(payload, server_op::object_vip_badge);
}

CodecResult<ObjectValue> decode_object_health(ByteView payload) {
	return decode_object_value(payload, server_op::object_health);
}

CodecResult<ObjectValue> decode_object_criminal(ByteView payload) {
	return decode_object_value(payload, server_op::object_criminal);
}

CodecResult<ObjectValue> decode_object_marker(ByteView payload) {
	return decode_object_value(payload, server_op::object_marker);
}

CodecResult<ObjectValue> decode_object_attack_speed(ByteView payload) {
	return decode_object_value(payload, server_op::object_attack_speed);
}

} // namespace vx::proto
