#pragma once

#include "vx_orvane/proto/packet_fields.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Server packets that bring text: chat, messages, questions, dialogs, letters,
// boards, bookmarks and notices. cstr texts are in the connection's wire text
// encoding; wstr texts (the letter's subject and body) are UTF-16LE.
namespace vx::proto {

// Opcode 16: a message by text number with up to ten arguments.
struct ServerMessage {
	static constexpr std::uint8_t kMaxArgs = 10;
	std::uint16_t string_id = 0;
	std::uint8_t count = 0;
	// The first `count` slots are filled.
	std::array<ByteView, kMaxArgs> args{};
};

// Opcode 36: a yes/no question; absent arguments are empty views.
struct QuestionDialog {
	std::uint16_t question_id = 0;
	ByteView arg_1;
	ByteView arg_2;
};

// Opcode 42.
struct HtmlDialog {
	std::uint32_t object_id = 0;
	ByteView page;
	ByteView token;
	std::vector<ByteView> args;
};

// Opcode 94.
struct Letter {
	std::uint32_t item_id = 0;
	std::uint16_t value_1 = 0;
	std::uint16_t value_2 = 0;
	ByteView name1;
	ByteView name2;
	ByteView subject;
	ByteView body;
	std::uint8_t flag = 0;
	ByteView tail_text;
};

struct BoardRow {
	std::uint32_t id = 0;
	ByteView writer;
	ByteView date;
	ByteView subject;
};

// Opcode 95: a page of a board; the header page carries a title and a fee.
struct BoardList {
	static constexpr std::uint32_t kHeaderCursor = 0x7fffffff;
	std::uint32_t npc_id = 0;
	std::uint32_t cursor = 0;
	std::optional<ByteView> header;
	std::optional<std::uint16_t> fee;
	std::vector<BoardRow> rows;
};

// Opcode 96.
struct BoardRead {
	std::uint32_t id = 0;
	ByteView writer;
	ByteView subject;
	ByteView date;
	ByteView text;
};

// Opcode 123: the body is read by the dispatch according to the sub-type.
struct SubtypeNotice {
	std::uint8_t subtype = 0;
	ByteView body;
};

// Opcode 15.
struct ChatMessage {
	std::uint8_t type = 0;
	ByteView text;
};

// Opcode 20.
struct ChatFrom {
	ByteView sender;
	ByteView text;
};

// Opcode 48.
struct Bookmark {
	ByteView name;
	std::uint16_t map_id = 0;
	std::uint16_t x = 0;
	std::uint16_t y = 0;
};

// Opcode 54.
struct PledgeWar {
	std::uint8_t kind = 0;
	ByteView pledge;
	ByteView other_pledge;
};

// Opcode 93.
struct SpellMessage {
	std::uint32_t spell_id = 0;
};

// Opcode 120.
struct PingReply {
	std::uint8_t server = 0;
};

CodecResult<ServerMessage> decode_server_message(ByteView payload);
CodecResult<QuestionDialog> decode_question_dialog(ByteView payload);
CodecResult<HtmlDialog> decode_html_dialog(ByteView payload);
CodecResult<Letter> decode_letter(ByteView payload);
CodecResult<BoardList> decode_board_list(ByteView payload);
CodecResult<BoardRead> decode_board_read(ByteView payload);
CodecResult<SubtypeNotice> decode_subtype_notice(ByteView payload);
CodecResult<ChatMessage> decode_chat_message(ByteView payload);
CodecResult<ChatFrom> decode_chat_from(ByteView payload);
CodecResult<Bookmark> decode_bookmark(ByteView payload);
CodecResult<PledgeWar> decode_pledge_war(ByteView payload);
CodecResult<SpellMessage> decode_spell_message(ByteView payload);
CodecResult<PingReply> decode_ping_reply(ByteView payload);

} // namespace vx::proto
