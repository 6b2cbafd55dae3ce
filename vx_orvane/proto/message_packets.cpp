#include "vx_orvane/proto/message_packets.h"

#include "vx_orvane/proto/field_scanner.h"
#include "vx_orvane/proto/server_opcodes.h"

namespace vx::proto {

using detail::decode_with;
using detail::FieldScanner;
using detail::list_reserve;

namespace {

// The question that carries two arguments, and those that carry none; every
// other question carries one.
constexpr std::uint16_t kQuestionWithTwoArgs = 102;
constexpr std::uint16_t kQuestionsWithoutArgs[] = { 180, 289, 321, 325, 512, 479 };

bool question_has_no_args(std::uint16_t question_id) {
	for (std::uint16_t id : kQuestionsWithoutArgs) {
		if (id == question_id) {
			return true;
		}
	}
	return false;
}

} // namespace

CodecResult<ServerMessage> decode_server_message(ByteView payload) {
	return decode_with<ServerMessage>(payload, server_op::server_message, [](FieldScanner &s, ServerMessage &r) {
		r.string_id = s.u16();
		r.count = s.u8();
		if (s.failed()) {
			return;
		}
		if (r.count > ServerMessage::kMaxArgs) {
			s.fail(CodecError::malformed);
			return;
		}
		for (std::uint8_t i = 0; i < r.count; i++) {
			r.args[i] = s.cstr();
		}
	});
}

CodecResult<QuestionDialog> decode_question_dialog(ByteView payload) {
	return decode_with<QuestionDialog>(payload, server_op::question_dialog, [](FieldScanner &s, QuestionDialog &r) {
		r.question_id = s.u16();
		if (s.failed()) {
			return;
		}
		if (r.question_id == kQuestionWithTwoArgs) {
			r.arg_1 = s.cstr();
			r.arg_2 = s.cstr();
		} else if (!question_has_no_args(r.question_id)) {
			r.arg_1 = s.cstr();
		}
	});
}

CodecResult<HtmlDialog> decode_html_dialog(ByteView payload) {
	return decode_with<HtmlDialog>(payload, server_op::html_dialog, [](FieldScanner &s, HtmlDialog &r) {
		r.object_id = s.u32();
		r.page = s.cstr();
		r.token = s.cstr();
		const std::int16_t count = s.s16();
		if (count <= 0) {
			return;
		}
		r.args.reserve(list_reserve(static_cast<std::uint64_t>(count), s, 1));
		for (std::int32_t i = 0; i < count && !s.failed(); i++) {
			r.args.push_back(s.cstr());
		}
	});
}

CodecResult<Letter> decode_letter(ByteView payload) {
	return decode_with<Letter>(payload, server_op::letter, [](FieldScanner &s, Letter &r) {
		r.item_id = s.u32();
		r.value_1 = s.u16();
		r.value_2 = s.u16();
		r.name1 = s.cstr();
		r.name2 = s.cstr();
		r.subject = s.wstr();
		r.body = s.wstr();
		r.flag = s.u8();
		r.tail_text = s.cstr();
	});
}

CodecResult<BoardList> decode_board_list(ByteView payload) {
	return decode_with<BoardList>(payload, server_op::board_list, [](FieldScanner &s, BoardList &r) {
		r.npc_id = s.u32();
		r.cursor = s.u32();
		const std::uint8_t count = s.u8();
		if (s.failed()) {
			return;
		}
		if (r.cursor == BoardList::kHeaderCursor) {
			r.header = s.cstr();
			r.fee = s.u16();
		}
		r.rows.reserve(list_reserve(count, s, 7));
		for (std::uint32_t i = 0; i < count && !s.failed(); i++) {
			BoardRow row;
			row.id = s.u32();
			row.writer = s.cstr();
			row.date = s.cstr();
			row.subject = s.cstr();
			r.rows.push_back(row);
		}
	});
}

CodecResult<BoardRead> decode_board_read(ByteView payload) {
	return decode_with<BoardRead>(payload, server_op::board_read, [](FieldScanner &s, BoardRead &r) {
		r.id = s.u32();
		r.writer = s.cstr();
		r.subject = s.cstr();
		r.date = s.cstr();
		r.text = s.cstr();
	});
}

CodecResult<SubtypeNotice> decode_subtype_notice(ByteView payload) {
	return decode_with<SubtypeNotice>(payload, server_op::subtype_notice, [](FieldScanner &s, SubtypeNotice &r) {
		r.subtype = s.u8();
		r.body = s.rest();
	});
}

CodecResult<ChatMessage> decode_chat_message(ByteView payload) {
	return decode_with<ChatMessage>(payload, server_op::chat_message, [](FieldScanner &s, ChatMessage &r) {
		r.type = s.u8();
		r.text = s.cstr();
	});
}

CodecResult<ChatFrom> decode_chat_from(ByteView payload) {
	return decode_with<ChatFrom>(payload, server_op::chat_from, [](FieldScanner &s, ChatFrom &r) {
		r.sender = s.cstr();
		r.text = s.cstr();
	});
}

CodecResult<Bookmark> decode_bookmark(ByteView payload) {
	return decode_with<Bookmark>(payload, server_op::bookmark, [](FieldScanner &s, Bookmark &r) {
		r.name = s.cstr();
		r.map_id = s.u16();
		r.x = s.u16();
		r.y = s.u16();
	});
}

CodecResult<PledgeWar> decode_pledge_war(ByteView payload) {
	return decode_with<PledgeWar>(payload, server_op::pledge_war, [](FieldScanner &s, PledgeWar &r) {
		r.kind = s.u8();
		r.pledge = s.cstr();
		r.other_pledge = s.cstr();
	});
}

CodecResult<SpellMessage> decode_spell_message(ByteView payload) {
	return decode_with<SpellMessage>(payload, server_op::spell_message, [](FieldScanner &s, SpellMessage &r) {
		r.spell_id = s.u32();
	});
}

CodecResult<PingReply> decode_ping_reply(ByteView payload) {
	return decode_with<PingReply>(payload, server_op::ping_reply, [](FieldScanner &s, PingReply &r) {
		r.server = s.u8();
	});
}

} // namespace vx::proto
