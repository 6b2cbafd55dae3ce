#include "tests/vx_orvane/proto/peer/server_packet_encoders.h"

#include "vx_orvane/proto/server_opcodes.h"

namespace vx::test_peer {

namespace op = proto::server_op;

// Servers newer than this add a third trailing byte to their hello.
constexpr std::uint32_t kHelloByte3AfterVersion = 10301;

PacketBuilder &PacketBuilder::u8(std::uint32_t value) {
	bytes_.push_back(static_cast<std::uint8_t>(value));
	return *this;
}

PacketBuilder &PacketBuilder::u16(std::uint32_t value) {
	u8(value);
	return u8(value >> 8);
}

PacketBuilder &PacketBuilder::u32(std::uint32_t value) {
	u16(value);
	return u16(value >> 16);
}

PacketBuilder &PacketBuilder::cstr(proto::ByteView text) {
	raw(text);
	return u8(0);
}

PacketBuilder &PacketBuilder::cstr(std::string_view text) {
	return cstr(proto::ByteView(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

PacketBuilder &PacketBuilder::raw(proto::ByteView bytes) {
	bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
	return *this;
}

Bytes encode_session_seed(std::uint32_t seed) {
	return PacketBuilder(op::session_seed).u32(seed).take();
}

Bytes encode_server_hello(const proto::ServerHello &hello) {
	PacketBuilder packet(op::server_hello);
	packet.u8(hello.status);
	if (hello.status == 1) {
		return packet.take();
	}
	packet.u8(hello.flags).u32(hello.version);
	packet.u32(hello.value_1).u32(hello.value_2).u32(hello.value_3).u32(hello.value_4);
	packet.u8(hello.byte_1).u8(hello.byte_2);
	if (hello.version > kHelloByte3AfterVersion) {
		packet.u8(hello.byte_3.value_or(0));
	}
	return packet.take();
}

Bytes encode_result_notice(const proto::ResultNotice &notice) {
	return PacketBuilder(op::result_notice)
		.u8(notice.code)
		.u32(notice.value)
		.cstr(notice.text)
		.u8(notice.aux_code)
		.u16(notice.extra)
		.take();
}

Bytes encode_result(const proto::Result &result) {
	return PacketBuilder(result.opcode).u8(result.code).u32(result.value).take();
}

Bytes encode_character_count(std::uint8_t count) {
	return PacketBuilder(op::character_count).u8(count).take();
}

Bytes encode_character_info(const proto::CharacterInfo &info) {
	return PacketBuilder(info.opcode)
		.cstr(info.name)
		.cstr(info.s2)
		.u8(info.char_class)
		.u8(info.sex)
		.u16(static_cast<std::uint16_t>(info.alignment))
		.u16(info.hp)
		.u16(info.mp)
		.u8(info.c26)
		.u8(info.level)
		.u8(info.str)
		.u8(info.dex)
		.u8(info.con)
		.u8(info.wis)
		.u8(info.cha)
		.u8(info.intel)
		.u8(info.tail_byte)
		.take();
}

Bytes encode_object_appear(const proto::ObjectAppear &appear) {
	return PacketBuilder(op::object_appear)
		.u16(appear.x)
		.u16(appear.y)
		.u32(appear.object_id)
		.u16(appear.sprite_id)
		.u8(appear.stance)
		.u8(appear.heading)
		.u8(appear.aux_1)
		.u8(appear.aux_2)
		.u32(appear.aux_value)
		.u16(static_cast<std::uint16_t>(appear.alignment))
		.cstr(appear.name)
		.cstr(appear.title)
		.u8(appear.status_flags)
		.u32(appear.emblem_id)
		.cstr(appear.pledge)
		.cstr(appear.master_name)
		.u8(appear.tail_1)
		.u8(static_cast<std::uint8_t>(appear.tail_2))
		.u8(appear.tail_3)
		.u8(appear.tail_4)
		.take();
}

Bytes encode_character_status(const proto::CharacterStatus &status) {
	return PacketBuilder(op::character_status)
		.u32(status.object_id)
		.u8(status.level)
		.u32(status.exp)
		.u8(status.str)
		.u8(status.intel)
		.u8(status.wis)
		.u8(status.dex)
		.u8(status.con)
		.u8(status.cha)
		.u16(status.hp)
		.u16(status.hp_max)
		.u16(status.mp)
		.u16(status.mp_max)
		.u8(static_cast<std::uint8_t>(status.ac))
		.u32(status.world_time)
		.u8(status.v834)
		.u8(status.v833)
		.u16(static_cast<std::uint16_t>(status.alignment))
		.u8(static_cast<std::uint8_t>(status.fire_resist))
		.u8(static_cast<std::uint8_t>(status.water_resist))
		.u8(static_cast<std::uint8_t>(status.wind_resist))
		.u8(static_cast<std::uint8_t>(status.earth_resist))
		.take();
}

Bytes encode_map_underwater(const proto::MapUnderwater &map) {
	PacketBuilder packet(op::map_underwater);
	packet.u16(map.map_id);
	if (map.underwater) {
		packet.u8(*map.underwater);
	}
	return packet.take();
}

Bytes encode_map_position(const proto::MapPosition &position) {
	return PacketBuilder(op::map_position).u16(position.map_id).u16(position.x).u16(position.y).take();
}

} // namespace vx::test_peer
