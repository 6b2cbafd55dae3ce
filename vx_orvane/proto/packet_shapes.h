#pragma once

#include "vx_orvane/proto/packet_fields.h"
#include "vx_orvane/proto/packet_reader.h"

#include <cstdint>

// Field groups that several server packets share.
namespace vx::proto {

// Opcode, u32, terminated string.
struct U32Text {
	std::uint32_t value = 0;
	ByteView text;
};

// Opcode, u32, u8.
struct U32Byte {
	std::uint32_t value = 0;
	std::uint8_t byte = 0;
};

// One inventory item as the server sends it (the element of the inventory
// list and the body of a single added item).
struct ItemEntry {
	std::uint32_t object_id = 0;
	std::uint8_t use_category = 0;
	std::uint8_t use_action = 0;
	std::uint16_t icon_id = 0;
	std::uint8_t bless = 0;
	std::uint32_t count = 0;
	std::uint8_t identified = 0;
	ByteView name_key;
	ByteView attributes;
};

CodecResult<U32Text> decode_u32_cstring(ByteView payload, std::uint8_t opcode);
CodecResult<U32Byte> decode_u32_u8(ByteView payload, std::uint8_t opcode);
// A u8 length and that many bytes; a length past the end is truncated.
CodecResult<ByteView> decode_counted_bytes(ByteView payload, std::uint8_t opcode);

// Reads one item at the reader's position (no opcode of its own). On success
// the reader stands after the item; on failure it is left where it was.
CodecResult<ItemEntry> read_item_record(PacketReader &reader);

} // namespace vx::proto
