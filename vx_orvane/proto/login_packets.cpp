#include "vx_orvane/proto/login_packets.h"

#include "vx_orvane/proto/field_scanner.h"
#include "vx_orvane/proto/server_opcodes.h"

namespace vx::proto {

using detail::check_opcode;
using detail::check_opcode_in;
using detail::FieldScanner;

namespace {
// The last byte of the hello arrived with the protocol after this version.
constexpr std::uint32_t kHelloByte3After = 10301;
constexpr std::uint8_t kStatusRefused = 1;
} // namespace

CodecResult<ServerHello> decode_server_hello(ByteView payload) {
	if (auto error = check_opcode(payload, server_op::server_hello)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	ServerHello r;
	r.status = s.u8();
	if (!s.failed() && r.status == kStatusRefused) {
		return r;
	}
	r.flags = s.u8();
	r.version = s.u32();
	r.value_1 = s.u32();
	r.value_2 = s.u32();
	r.value_3 = s.u32();
	r.value_4 = s.u32();
	r.byte_1 = s.u8();
	r.byte_2 = s.u8();
	if (r.version > kHelloByte3After) {
		r.byte_3 = s.u8();
	}
	return s.finish(std::move(r));
}

CodecResult<ResultNotice> decode_result_notice(ByteView payload) {
	if (auto error = check_opcode(payload, server_op::result_notice)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	ResultNotice r;
	r.code = s.u8();
	r.value = s.u32();
	r.text = s.cstr();
	r.aux_code = s.u8();
	r.extra = s.u16();
	return s.finish(std::move(r));
}

CodecResult<Result> decode_result(ByteView payload) {
	if (auto error = check_opcode_in(payload, server_op::result_opcodes)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	Result r;
	r.opcode = payload[0];
	r.code = s.u8();
	r.value = s.u32();
	return s.finish(std::move(r));
}

CodecResult<CharacterCount> decode_character_count(ByteView payload) {
	if (auto error = check_opcode(payload, server_op::character_count)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	CharacterCount r;
	r.count = s.u8();
	return s.finish(std::move(r));
}

CodecResult<CharacterInfo> decode_character_info(ByteView payload) {
	static constexpr std::uint8_t kOpcodes[] = { server_op::character_info, server_op::character_changed };
	if (auto error = check_opcode_in(payload, kOpcodes)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	CharacterInfo r;
	r.opcode = payload[0];
	r.name = s.cstr();
	r.s2 = s.cstr();
	r.char_class = s.u8();
	r.sex = s.u8();
	r.alignment = s.s16();
	r.hp = s.u16();
	r.mp = s.u16();
	r.c26 = s.u8();
	r.level = s.u8();
	r.str = s.u8();
	r.dex = s.u8();
	r.con = s.u8();
	r.wis = s.u8();
	r.cha = s.u8();
	r.intel = s.u8();
	r.tail_byte = s.u8();
	return s.finish(std::move(r));
}

CodecResult<ObjectDescription> decode_object_description(ByteView payload) {
	static constexpr std::uint8_t kOpcodes[] = { server_op::object_description, server_op::object_description_expanded };
	if (auto error = check_opcode_in(payload, kOpcodes)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	ObjectDescription r;
	r.opcode = payload[0];
	r.type = s.u8();
	r.object_id = s.u32();
	r.text = s.cstr();
	r.value_1 = s.u16();
	r.value_2 = s.u16();
	return s.finish(std::move(r));
}

CodecResult<SessionSeed> decode_session_seed(ByteView payload) {
	if (auto error = check_opcode(payload, server_op::session_seed)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	SessionSeed r;
	r.seed = s.u32();
	return s.finish(std::move(r));
}

CodecResult<WireTextMode> decode_wire_text_mode(ByteView payload) {
	if (auto error = check_opcode(payload, server_op::wire_text_mode)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	WireTextMode r;
	r.utf8 = s.u8();
	return s.finish(std::move(r));
}

CodecResult<Disconnect> decode_disconnect(ByteView payload) {
	if (auto error = check_opcode(payload, server_op::disconnect)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	Disconnect r;
	r.reason = s.u8();
	return s.finish(std::move(r));
}

CodecResult<MapPosition> decode_map_position(ByteView payload) {
	if (auto error = check_opcode(payload, server_op::map_position)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	MapPosition r;
	r.map_id = s.u16();
	r.x = s.u16();
	r.y = s.u16();
	return s.finish(std::move(r));
}

} // namespace vx::proto
