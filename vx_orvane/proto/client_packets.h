#pragma once

#include "vx_orvane/proto/packet_fields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Encoders of every packet the client sends. Each writes the opcode and its
// fields into a buffer the caller sized with the matching size below, and
// yields the number of bytes written, or no_room when the buffer is short and
// malformed when a count or block breaks the packet's limits. X fields marked
// "wire" take the value already converted with x_to_wire.
namespace vx::proto {

namespace client_op {
inline constexpr std::uint8_t client_version = 0;
inline constexpr std::uint8_t login = 1;
inline constexpr std::uint8_t enter_world = 5;
inline constexpr std::uint8_t delete_character = 7;
inline constexpr std::uint8_t view_request_9 = 9;
inline constexpr std::uint8_t move = 10;
inline constexpr std::uint8_t view_request_11 = 11;
inline constexpr std::uint8_t drop_item = 12;
inline constexpr std::uint8_t client_option = 13;
inline constexpr std::uint8_t view_request_14 = 14;
inline constexpr std::uint8_t leave_world = 16;
inline constexpr std::uint8_t give_item = 17;
inline constexpr std::uint8_t chat = 19;
inline constexpr std::uint8_t use_spell = 20;
inline constexpr std::uint8_t object_action = 23;
inline constexpr std::uint8_t object_action_24 = 24;
inline constexpr std::uint8_t whisper = 27;
inline constexpr std::uint8_t use_item = 28;
inline constexpr std::uint8_t answer = 35;
inline constexpr std::uint8_t npc_action = 39;
inline constexpr std::uint8_t shop = 40;
inline constexpr std::uint8_t view_request_41 = 41;
inline constexpr std::uint8_t emblem_upload = 47;
inline constexpr std::uint8_t emblem_request = 48;
inline constexpr std::uint8_t news_acknowledged = 51;
inline constexpr std::uint8_t trade_decline = 54;
inline constexpr std::uint8_t trade_accept = 55;
inline constexpr std::uint8_t trade_add = 56;
inline constexpr std::uint8_t creation_class = 67;
inline constexpr std::uint8_t repair = 68;
inline constexpr std::uint8_t repair_list_request = 69;
inline constexpr std::uint8_t skill_purchase = 73;
inline constexpr std::uint8_t spell_list = 74;
inline constexpr std::uint8_t skill_exchange = 82;
inline constexpr std::uint8_t spell_list_to_learn = 83;
inline constexpr std::uint8_t ship_landing = 89;
inline constexpr std::uint8_t enter_ship = 102;
inline constexpr std::uint8_t exit_ghost = 106;
inline constexpr std::uint8_t create_character = 112;
inline constexpr std::uint8_t ping = 113;
inline constexpr std::uint8_t view_request_115 = 115;
inline constexpr std::uint8_t client_proof = 116;
inline constexpr std::uint8_t propose = 117;
inline constexpr std::uint8_t destroy_item = 118;
inline constexpr std::uint8_t chat_extended = 119;
inline constexpr std::uint8_t object_action_122 = 122;
inline constexpr std::uint8_t acknowledgement = 124;
} // namespace client_op

// The exact size of each packet. Fixed sizes are constants; the others take
// the byte lengths of their strings or raw runs, or their entry counts.
namespace client_size {
inline constexpr std::size_t client_version = 10;
constexpr std::size_t login(std::size_t account, std::size_t password) {
	return account + password + 7;
}
// Opcode and one terminated string (enter world, delete character).
constexpr std::size_t opcode_cstring(std::size_t text) {
	return text + 2;
}
inline constexpr std::size_t opcode_only = 1;
inline constexpr std::size_t opcode_u8 = 2;
inline constexpr std::size_t opcode_u32 = 5;
inline constexpr std::size_t view_request_9 = 2;
inline constexpr std::size_t move = 6;
inline constexpr std::size_t view_request_11 = 14;
inline constexpr std::size_t drop_item = 13;
inline constexpr std::size_t client_option = 3;
inline constexpr std::size_t view_request_14 = 9;
inline constexpr std::size_t give_item = 17;
constexpr std::size_t chat(std::size_t text) {
	return text + 3;
}
constexpr std::size_t use_spell(std::size_t target) {
	return target + 3;
}
inline constexpr std::size_t object_action = 9;
constexpr std::size_t whisper(std::size_t target, std::size_t text) {
	return target + text + 3;
}
constexpr std::size_t use_item(std::size_t target) {
	return target + 5;
}
constexpr std::size_t answer(std::size_t text) {
	return text + 5;
}
constexpr std::size_t npc_action(std::size_t action, std::size_t token) {
	return action + token + 7;
}
constexpr std::size_t shop(std::size_t entries) {
	return 8 * entries + 8;
}
inline constexpr std::size_t view_request_41 = 5;
inline constexpr std::size_t emblem_upload = 385;
inline constexpr std::size_t emblem_request = 5;
inline constexpr std::size_t trade_add = 9;
inline constexpr std::size_t creation_class = 2;
constexpr std::size_t u32_list(std::size_t entries) {
	return 4 * entries + 3;
}
inline constexpr std::size_t three_u16 = 7;
constexpr std::size_t create_character(std::size_t name) {
	return name + 10;
}
inline constexpr std::size_t view_request_115 = 5;
inline constexpr std::size_t client_proof = 49;
inline constexpr std::size_t destroy_item = 5;
inline constexpr std::size_t acknowledgement = 5;
} // namespace client_size

// The pixel block of an emblem upload.
inline constexpr std::size_t kEmblemBytes = 384;
// The chat kinds that a server from kChatExtendedFromVersion on takes as
// opcode 119.
inline constexpr std::uint32_t kChatExtendedFromVersion = 20402;

// One line of a shop submission.
struct ShopEntry {
	std::uint32_t object_id = 0;
	std::uint32_t count = 0;
};

// A new character: the name and the class, sex and six stats in the order
// the create packet carries them.
struct CharacterCreation {
	ByteView name;
	std::uint8_t char_class = 0;
	std::uint8_t sex = 0;
	std::array<std::uint8_t, 6> stats{};
};

using EncodeResult = CodecResult<std::size_t>;

// Shapes shared by several opcodes.
EncodeResult encode_opcode_only(std::uint8_t opcode, MutableByteView out);
EncodeResult encode_opcode_u8(std::uint8_t opcode, std::uint8_t value, MutableByteView out);
EncodeResult encode_opcode_u32(std::uint8_t opcode, std::uint32_t value, MutableByteView out);
EncodeResult encode_opcode_cstring(std::uint8_t opcode, ByteView text, MutableByteView out);
// u16 count then the values; 65536 values or more are malformed.
EncodeResult encode_u32_list(std::uint8_t opcode, std::span<const std::uint32_t> values, MutableByteView out);
EncodeResult encode_three_u16(std::uint8_t opcode, std::uint16_t a, std::uint16_t b, std::uint16_t c, MutableByteView out);

// Opcode 0: the fixed client version block.
EncodeResult encode_client_version(MutableByteView out);
// Opcode 1.
EncodeResult encode_login(ByteView account, ByteView password, MutableByteView out);
// Opcodes 5 and 7.
EncodeResult encode_enter_world(ByteView name, MutableByteView out);
EncodeResult encode_delete_character(ByteView name, MutableByteView out);
// Opcode 16.
EncodeResult encode_leave_world(MutableByteView out);
// Opcode 112.
EncodeResult encode_create_character(const CharacterCreation &creation, MutableByteView out);
// Opcode 116.
EncodeResult encode_client_proof(std::span<const std::uint8_t, 16> client_nonce, std::span<const std::uint8_t, 32> proof, MutableByteView out);

// The world view's requests; the meaning of their fields is the view's.
EncodeResult encode_view_request_9(std::uint8_t value, MutableByteView out);
EncodeResult encode_view_request_11(std::uint16_t a, std::uint16_t b, std::uint32_t c, std::uint32_t d, std::uint8_t e, MutableByteView out);
EncodeResult encode_view_request_14(std::uint16_t wire_x, std::uint16_t y, std::uint32_t value, MutableByteView out);
EncodeResult encode_view_request_41(std::uint32_t value, MutableByteView out);
EncodeResult encode_view_request_115(std::uint16_t a, std::uint16_t b, MutableByteView out);
// Opcode 122 for kind 122, 24 for kind 24, 23 for every other kind.
EncodeResult encode_object_action(std::uint32_t kind, std::uint32_t value, std::uint16_t a, std::uint16_t b, MutableByteView out);
// Opcode 10.
EncodeResult encode_move(std::uint16_t wire_x, std::uint16_t y, std::uint8_t heading, MutableByteView out);

// Opcode 12.
EncodeResult encode_drop_item(std::uint16_t wire_x, std::uint16_t y, std::uint32_t object_id, std::uint32_t count, MutableByteView out);
// Opcode 13.
EncodeResult encode_client_option(std::uint8_t option, std::uint8_t enabled, MutableByteView out);
// Opcode 17.
EncodeResult encode_give_item(std::uint32_t target_id, std::uint16_t wire_x, std::uint16_t y, std::uint32_t object_id, std::uint32_t count, MutableByteView out);
// Opcode 19; with a server version of at least kChatExtendedFromVersion,
// chat kinds 3 and 12 go out as opcode 119.
EncodeResult encode_chat(std::uint8_t kind, ByteView text, MutableByteView out, std::optional<std::uint32_t> server_version = std::nullopt);
// Opcode 20: the id split into id / 8 and id % 8, then the raw target bytes.
EncodeResult encode_use_spell(std::uint32_t spell_id, ByteView target, MutableByteView out);
// Opcode 27.
EncodeResult encode_whisper(ByteView target, ByteView text, MutableByteView out);
// Opcode 28: the raw target bytes run to the end of the packet.
EncodeResult encode_use_item(std::uint32_t object_id, ByteView target, MutableByteView out);
// Opcode 35.
EncodeResult encode_answer(std::uint16_t question_id, std::uint8_t yes, ByteView text, MutableByteView out);
// Opcode 39.
EncodeResult encode_npc_action(std::uint32_t npc_id, ByteView action, ByteView token, MutableByteView out);
// Opcode 40; more than 65535 entries are malformed.
EncodeResult encode_shop(std::uint32_t npc_id, std::uint8_t mode, std::span<const ShopEntry> entries, MutableByteView out);
// Opcode 47: exactly kEmblemBytes pixels, else malformed.
EncodeResult encode_emblem_upload(ByteView pixels, MutableByteView out);
// Opcode 48.
EncodeResult encode_emblem_request(std::uint32_t emblem_id, MutableByteView out);
// Opcode 51.
EncodeResult encode_news_acknowledged(MutableByteView out);
// Opcode 55 when accepting, 54 when declining.
EncodeResult encode_trade_finish(bool accept, MutableByteView out);
// Opcode 56.
EncodeResult encode_trade_add(std::uint32_t object_id, std::uint32_t count, MutableByteView out);
// Opcode 67.
EncodeResult encode_creation_class(std::uint8_t char_class, MutableByteView out);
// Opcode 68.
EncodeResult encode_repair(std::uint32_t object_id, MutableByteView out);
// Opcode 69.
EncodeResult encode_repair_list_request(MutableByteView out);
// Opcode 82 for an exchange, 73 for a purchase.
EncodeResult encode_skill_buy(std::uint32_t npc_id, bool exchange, MutableByteView out);
// Opcode 83 to learn, 74 otherwise.
EncodeResult encode_spell_list(bool learn, std::span<const std::uint32_t> spell_ids, MutableByteView out);
// Opcode 89: X is sent as given, not converted.
EncodeResult encode_ship_landing(std::uint16_t map_id, std::uint16_t x, std::uint16_t y, MutableByteView out);
// Opcode 102.
EncodeResult encode_enter_ship(std::uint8_t ticket, MutableByteView out);
// Opcode 106.
EncodeResult encode_exit_ghost(MutableByteView out);
// Opcode 113.
EncodeResult encode_ping(std::uint8_t which, MutableByteView out);
// Opcode 117.
EncodeResult encode_propose(std::uint8_t kind, MutableByteView out);
// Opcode 118.
EncodeResult encode_destroy_item(std::uint32_t object_id, MutableByteView out);
// Opcode 124.
EncodeResult encode_acknowledgement(std::uint32_t value, MutableByteView out);

} // namespace vx::proto
