#include "vx_orvane/proto/client_packets.h"

#include "vx_orvane/proto/packet_writer.h"

#include <limits>

namespace vx::proto {

namespace {

// Writes fields in order and remembers the first failure; once a write has
// failed nothing more is written, and the packet reports that failure.
class FieldSink {
public:
	FieldSink(MutableByteView out, std::uint8_t opcode) :
			writer_(out) {
		u8(opcode);
	}

	FieldSink &u8(std::uint32_t value) { return keep(failed() ? FieldResult<void>() : writer_.write_u8(value)); }
	FieldSink &u16(std::uint32_t value) { return keep(failed() ? FieldResult<void>() : writer_.write_u16(value)); }
	FieldSink &u32(std::uint32_t value) { return keep(failed() ? FieldResult<void>() : writer_.write_u32(value)); }
	FieldSink &cstr(ByteView text) { return keep(failed() ? FieldResult<void>() : writer_.write_cstring(text)); }
	FieldSink &bytes(ByteView raw) { return keep(failed() ? FieldResult<void>() : writer_.write_bytes(raw)); }

	EncodeResult finish() const {
		if (error_) {
			return *error_;
		}
		return static_cast<std::size_t>(writer_.length());
	}

private:
	bool failed() const { return error_.has_value(); }
	FieldSink &keep(FieldResult<void> &&result) {
		if (!result) {
			error_ = to_codec_error(result.error());
		}
		return *this;
	}

	PacketWriter writer_;
	std::optional<CodecError> error_;
};

// The fixed client version block that answers the server's key packet.
constexpr std::uint16_t kVersionWord = 51;
constexpr std::uint32_t kVersionStamp = 1448607863;
constexpr std::uint8_t kVersionByte = 72;
constexpr std::uint16_t kVersionTail = 21212;

constexpr std::uint8_t kChatKindsExtended[] = { 3, 12 };
constexpr std::size_t kMaxListEntries = std::numeric_limits<std::uint16_t>::max();

} // namespace

EncodeResult encode_opcode_only(std::uint8_t opcode, MutableByteView out) {
	return FieldSink(out, opcode).finish();
}

EncodeResult encode_opcode_u8(std::uint8_t opcode, std::uint8_t value, MutableByteView out) {
	return FieldSink(out, opcode).u8(value).finish();
}

EncodeResult encode_opcode_u32(std::uint8_t opcode, std::uint32_t value, MutableByteView out) {
	return FieldSink(out, opcode).u32(value).finish();
}

EncodeResult encode_opcode_cstring(std::uint8_t opcode, ByteView text, MutableByteView out) {
	return FieldSink(out, opcode).cstr(text).finish();
}

EncodeResult encode_u32_list(std::uint8_t opcode, std::span<const std::uint32_t> values, MutableByteView out) {
	if (values.size() > kMaxListEntries) {
		return CodecError::malformed;
	}
	FieldSink sink(out, opcode);
	sink.u16(static_cast<std::uint32_t>(values.size()));
	for (std::uint32_t value : values) {
		sink.u32(value);
	}
	return sink.finish();
}

EncodeResult encode_three_u16(std::uint8_t opcode, std::uint16_t a, std::uint16_t b, std::uint16_t c, MutableByteView out) {
	return FieldSink(out, opcode).u16(a).u16(b).u16(c).finish();
}

EncodeResult encode_client_version(MutableByteView out) {
	return FieldSink(out, client_op::client_version).u16(kVersionWord).u32(kVersionStamp).u8(kVersionByte).u16(kVersionTail).finish();
}

EncodeResult encode_login(ByteView account, ByteView password, MutableByteView out) {
	return FieldSink(out, client_op::login).cstr(account).cstr(password).u32(0).finish();
}

EncodeResult encode_enter_world(ByteView name, MutableByteView out) {
	return encode_opcode_cstring(client_op::enter_world, name, out);
}

EncodeResult encode_delete_character(ByteView name, MutableByteView out) {
	return encode_opcode_cstring(client_op::delete_character, name, out);
}

EncodeResult encode_leave_world(MutableByteView out) {
	return encode_opcode_only(client_op::leave_world, out);
}

EncodeResult encode_create_character(const CharacterCreation &creation, MutableByteView out) {
	FieldSink sink(out, client_op::create_character);
	sink.cstr(creation.name).u8(creation.char_class).u8(creation.sex);
	for (std::uint8_t stat : creation.stats) {
		sink.u8(stat);
	}
	return sink.finish();
}

EncodeResult encode_client_proof(std::span<const std::uint8_t, 16> client_nonce, std::span<const std::uint8_t, 32> proof, MutableByteView out) {
	return FieldSink(out, client_op::client_proof).bytes(client_nonce).bytes(proof).finish();
}

EncodeResult encode_view_request_9(std::uint8_t value, MutableByteView out) {
	return encode_opcode_u8(client_op::view_request_9, value, out);
}

EncodeResult encode_view_request_11(std::uint16_t a, std::uint16_t b, std::uint32_t c, std::uint32_t d, std::uint8_t e, MutableByteView out) {
	return FieldSink(out, client_op::view_request_11).u16(a).u16(b).u32(c).u32(d).u8(e).finish();
}

EncodeResult encode_view_request_14(std::uint16_t wire_x, std::uint16_t y, std::uint32_t value, MutableByteView out) {
	return FieldSink(out, client_op::view_request_14).u16(wire_x).u16(y).u32(value).finish();
}

EncodeResult encode_view_request_41(std::uint32_t value, MutableByteView out) {
	return encode_opcode_u32(client_op::view_request_41, value, out);
}

EncodeResult encode_view_request_115(std::uint16_t a, std::uint16_t b, MutableByteView out) {
	return FieldSink(out, client_op::view_request_115).u16(a).u16(b).finish();
}

EncodeResult encode_object_action(std::uint32_t kind, std::uint32_t value, std::uint16_t a, std::uint16_t b, MutableByteView out) {
	std::uint8_t opcode = client_op::object_action;
	if (kind == client_op::object_action_122) {
		opcode = client_op::object_action_122;
	} else if (kind == client_op::object_action_24) {
		opcode = client_op::object_action_24;
	}
	return FieldSink(out, opcode).u32(value).u16(a).u16(b).finish();
}

EncodeResult encode_move(std::uint16_t wire_x, std::uint16_t y, std::uint8_t heading, MutableByteView out) {
	return FieldSink(out, client_op::move).u16(wire_x).u16(y).u8(heading).finish();
}

EncodeResult encode_drop_item(std::uint16_t wire_x, std::uint16_t y, std::uint32_t object_id, std::uint32_t count, MutableByteView out) {
	return FieldSink(out, client_op::drop_item).u16(wire_x).u16(y).u32(object_id).u32(count).finish();
}

EncodeResult encode_client_option(std::uint8_t option, std::uint8_t enabled, MutableByteView out) {
	return FieldSink(out, client_op::client_option).u8(option).u8(enabled).finish();
}

EncodeResult encode_give_item(std::uint32_t target_id, std::uint16_t wire_x, std::uint16_t y, std::uint32_t object_id, std::uint32_t count, MutableByteView out) {
	return FieldSink(out, client_op::give_item).u32(target_id).u16(wire_x).u16(y).u32(object_id).u32(count).finish();
}

EncodeResult encode_chat(std::uint8_t kind, ByteView text, MutableByteView out, std::optional<std::uint32_t> server_version) {
	std::uint8_t opcode = client_op::chat;
	if (server_version && *server_version >= kChatExtendedFromVersion) {
		for (std::uint8_t extended : kChatKindsExtended) {
			if (kind == extended) {
				opcode = client_op::chat_extended;
			}
		}
	}
	return FieldSink(out, opcode).u8(kind).cstr(text).finish();
}

EncodeResult encode_use_spell(std::uint32_t spell_id, ByteView target, MutableByteView out) {
	return FieldSink(out, client_op::use_spell).u8(spell_id >> 3).u8(spell_id & 7).bytes(target).finish();
}

EncodeResult encode_whisper(ByteView target, ByteView text, MutableByteView out) {
	return FieldSink(out, client_op::whisper).cstr(target).cstr(text).finish();
}

EncodeResult encode_use_item(std::uint32_t object_id, ByteView target, MutableByteView out) {
	return FieldSink(out, client_op::use_item).u32(object_id).bytes(target).finish();
}

EncodeResult encode_answer(std::uint16_t question_id, std::uint8_t yes, ByteView text, MutableByteView out) {
	return FieldSink(out, client_op::answer).u16(question_id).u8(yes).cstr(text).finish();
}

EncodeResult encode_npc_action(std::uint32_t npc_id, ByteView action, ByteView token, MutableByteView out) {
	return FieldSink(out, client_op::npc_action).u32(npc_id).cstr(action).cstr(token).finish();
}

EncodeResult encode_shop(std::uint32_t npc_id, std::uint8_t mode, std::span<const ShopEntry> entries, MutableByteView out) {
	if (entries.size() > kMaxListEntries) {
		return CodecError::malformed;
	}
	FieldSink sink(out, client_op::shop);
	sink.u32(npc_id).u8(mode).u16(static_cast<std::uint32_t>(entries.size()));
	for (const ShopEntry &entry : entries) {
		sink.u32(entry.object_id).u32(entry.count);
	}
	return sink.finish();
}

EncodeResult encode_emblem_upload(ByteView pixels, MutableByteView out) {
	if (pixels.size() != kEmblemBytes) {
		return CodecError::malformed;
	}
	return FieldSink(out, client_op::emblem_upload).bytes(pixels).finish();
}

EncodeResult encode_emblem_request(std::uint32_t emblem_id, MutableByteView out) {
	return encode_opcode_u32(client_op::emblem_request, emblem_id, out);
}

EncodeResult encode_news_acknowledged(MutableByteView out) {
	return encode_opcode_only(client_op::news_acknowledged, out);
}

EncodeResult encode_trade_finish(bool accept, MutableByteView out) {
	return encode_opcode_only(accept ? client_op::trade_accept : client_op::trade_decline, out);
}

EncodeResult encode_trade_add(std::uint32_t object_id, std::uint32_t count, MutableByteView out) {
	return FieldSink(out, client_op::trade_add).u32(object_id).u32(count).finish();
}

EncodeResult encode_creation_class(std::uint8_t char_class, MutableByteView out) {
	return encode_opcode_u8(client_op::creation_class, char_class, out);
}

EncodeResult encode_repair(std::uint32_t object_id, MutableByteView out) {
	return encode_opcode_u32(client_op::repair, object_id, out);
}

EncodeResult encode_repair_list_request(MutableByteView out) {
	return encode_opcode_only(client_op::repair_list_request, out);
}

EncodeResult encode_skill_buy(std::uint32_t npc_id, bool exchange, MutableByteView out) {
	return encode_opcode_u32(exchange ? client_op::skill_exchange : client_op::skill_purchase, npc_id, out);
}

EncodeResult encode_spell_list(bool learn, std::span<const std::uint32_t> spell_ids, MutableByteView out) {
	return encode_u32_list(learn ? client_op::spell_list_to_learn : client_op::spell_list, spell_ids, out);
}

EncodeResult encode_ship_landing(std::uint16_t map_id, std::uint16_t x, std::uint16_t y, MutableByteView out) {
	return encode_three_u16(client_op::ship_landing, map_id, x, y, out);
}

EncodeResult encode_enter_ship(std::uint8_t ticket, MutableByteView out) {
	return encode_opcode_u8(client_op::enter_ship, ticket, out);
}

EncodeResult encode_exit_ghost(MutableByteView out) {
	return encode_opcode_only(client_op::exit_ghost, out);
}

EncodeResult encode_ping(std::uint8_t which, MutableByteView out) {
	return encode_opcode_u8(client_op::ping, which, out);
}

EncodeResult encode_propose(std::uint8_t kind, MutableByteView out) {
	return encode_opcode_u8(client_op::propose, kind, out);
}

EncodeResult encode_destroy_item(std::uint32_t object_id, MutableByteView out) {
	return encode_opcode_u32(client_op::destroy_item, object_id, out);
}

EncodeResult encode_acknowledgement(std::uint32_t value, MutableByteView out) {
	return encode_opcode_u32(client_op::acknowledgement, value, out);
}

} // namespace vx::proto
