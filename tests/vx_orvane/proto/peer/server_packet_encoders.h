#pragma once

#include "vx_orvane/proto/character_packets.h"
#include "vx_orvane/proto/login_packets.h"
#include "vx_orvane/proto/object_packets.h"
#include "vx_orvane/proto/packet_fields.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The server's side of the packets that the client's session reads: each
// encoder writes one packet in wire order from the record the client decodes
// it into, so a peer can speak exactly what the client expects.
namespace vx::test_peer {

using Bytes = std::vector<std::uint8_t>;

// Appends little-endian fields to a growing packet.
class PacketBuilder {
public:
	explicit PacketBuilder(std::uint8_t opcode) { u8(opcode); }

	PacketBuilder &u8(std::uint32_t value);
	PacketBuilder &u16(std::uint32_t value);
	PacketBuilder &u32(std::uint32_t value);
	// The bytes, then one 0 byte.
	PacketBuilder &cstr(proto::ByteView text);
	PacketBuilder &cstr(std::string_view text);
	PacketBuilder &raw(proto::ByteView bytes);

	Bytes take() { return std::move(bytes_); }

private:
	Bytes bytes_;
};

// Opcode 58.
Bytes encode_session_seed(std::uint32_t seed);
// Opcode 0. Status 1 ends the packet; byte_3 is written (0 when absent)
// exactly when the version is above 10301.
Bytes encode_server_hello(const proto::ServerHello &hello);
// Opcode 1.
Bytes encode_result_notice(const proto::ResultNotice &notice);
// Opcodes 2, 6, 7, 8, 9 and 103.
Bytes encode_result(const proto::Result &result);
// Opcode 3.
Bytes encode_character_count(std::uint8_t count);
// Opcode 4 (list entry) or 5 (created or changed), as info.opcode says.
Bytes encode_character_info(const proto::CharacterInfo &info);
// Opcode 11.
Bytes encode_object_appear(const proto::ObjectAppear &appear);
// Opcode 12.
Bytes encode_character_status(const proto::CharacterStatus &status);
// Opcode 40; the underwater byte only when present.
Bytes encode_map_underwater(const proto::MapUnderwater &map);
// Opcode 90.
Bytes encode_map_position(const proto::MapPosition &position);

} // namespace vx::test_peer
