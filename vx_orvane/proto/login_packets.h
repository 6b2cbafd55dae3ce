#pragma once

#include "vx_orvane/proto/packet_fields.h"

#include <cstdint>
#include <optional>

// Server packets of the login and character-selection phase, and the few
// session-wide notices (text mode, disconnect, map position, descriptions).
namespace vx::proto {

// Opcode 0. With status 1 the server refuses the client and nothing follows.
struct ServerHello {
	std::uint8_t status = 0;
	std::uint8_t flags = 0;
	std::uint32_t version = 0;
	std::uint32_t value_1 = 0;
	std::uint32_t value_2 = 0;
	std::uint32_t value_3 = 0;
	std::uint32_t value_4 = 0;
	std::uint8_t byte_1 = 0;
	std::uint8_t byte_2 = 0;
	// Sent only by servers whose version is above 10301.
	std::optional<std::uint8_t> byte_3;
};

// Opcode 1.
struct ResultNotice {
	std::uint8_t code = 0;
	std::uint32_t value = 0;
	ByteView text;
	std::uint8_t aux_code = 0;
	std::uint16_t extra = 0;
};

// Opcodes 2, 6, 7, 8, 9 and 103.
struct Result {
	std::uint8_t opcode = 0;
	std::uint8_t code = 0;
	std::uint32_t value = 0;
};

// Opcode 3: the number of entries that follow.
struct CharacterCount {
	std::uint8_t count = 0;
};

// Opcodes 4 (a character list entry) and 5 (a character created or changed).
struct CharacterInfo {
	std::uint8_t opcode = 0;
	ByteView name;
	ByteView s2;
	std::uint8_t char_class = 0;
	std::uint8_t sex = 0;
	std::int16_t alignment = 0;
	std::uint16_t hp = 0;
	std::uint16_t mp = 0;
	std::uint8_t c26 = 0;
	std::uint8_t level = 0;
	std::uint8_t str = 0;
	std::uint8_t dex = 0;
	std::uint8_t con = 0;
	std::uint8_t wis = 0;
	std::uint8_t cha = 0;
	std::uint8_t intel = 0;
	std::uint8_t tail_byte = 0;
};

// Opcodes 19 and 45 (45: the expanded description).
struct ObjectDescription {
	std::uint8_t opcode = 0;
	std::uint8_t type = 0;
	std::uint32_t object_id = 0;
	ByteView text;
	std::uint16_t value_1 = 0;
	std::uint16_t value_2 = 0;
};

// Opcode 58: the seed of the packet cipher.
struct SessionSeed {
	std::uint32_t seed = 0;
};

// Opcode 97: non-zero switches the connection's strings to UTF-8.
struct WireTextMode {
	std::uint8_t utf8 = 0;
};

// Opcode 102.
struct Disconnect {
	std::uint8_t reason = 0;
};

// Opcode 90: raw coordinates as sent.
struct MapPosition {
	std::uint16_t map_id = 0;
	std::uint16_t x = 0;
	std::uint16_t y = 0;
};

CodecResult<ServerHello> decode_server_hello(ByteView payload);
CodecResult<ResultNotice> decode_result_notice(ByteView payload);
CodecResult<Result> decode_result(ByteView payload);
CodecResult<CharacterCount> decode_character_count(ByteView payload);
CodecResult<CharacterInfo> decode_character_info(ByteView payload);
CodecResult<ObjectDescription> decode_object_description(ByteView payload);
CodecResult<SessionSeed> decode_session_seed(ByteView payload);
CodecResult<WireTextMode> decode_wire_text_mode(ByteView payload);
CodecResult<Disconnect> decode_disconnect(ByteView payload);
CodecResult<MapPosition> decode_map_position(ByteView payload);

} // namespace vx::proto
