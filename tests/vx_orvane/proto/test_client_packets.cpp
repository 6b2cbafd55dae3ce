#include "vx_orvane/proto/client_packets.h"
#include "vx_orvane/proto/packet_reader.h"

#include "tests/vx_orvane/proto/payload_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::proto {
namespace {

using testing::as_text;
using testing::PayloadBuilder;
using Bytes = std::vector<std::uint8_t>;

ByteView text(std::string_view s) {
	return ByteView(reinterpret_cast<const std::uint8_t *>(s.data()), s.size());
}

// One client packet: the encoder call, the size the sender allocates, and the
// exact bytes it must produce.
struct EncoderCase {
	const char *name;
	std::function<EncodeResult(MutableByteView)> encode;
	std::size_t size;
	Bytes expected;
};

const Bytes kNonce = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
const std::array<std::uint32_t, 3> kSpells = { 1, 0x100, 0x01020304 };
const std::array<ShopEntry, 2> kShop = { ShopEntry{ 7, 2 }, ShopEntry{ 0x01000000, 0xffffffff } };

Bytes proof_bytes() {
	Bytes proof(32);
	for (std::size_t i = 0; i < proof.size(); i++) {
		proof[i] = static_cast<std::uint8_t>(0xa0 + i);
	}
	return proof;
}

Bytes emblem_pixels(std::size_t size) {
	Bytes pixels(size);
	for (std::size_t i = 0; i < size; i++) {
		pixels[i] = static_cast<std::uint8_t>(i * 7);
	}
	return pixels;
}

std::vector<EncoderCase> encoder_cases() {
	static const Bytes proof = proof_bytes();
	static const Bytes emblem = emblem_pixels(384);
	CharacterCreation creation;
	creation.name = text("Aria");
	creation.char_class = 1;
	creation.sex = 1;
	creation.stats = { 20, 12, 14, 9, 12, 8 };

	auto pb = [](std::uint8_t op) { return PayloadBuilder(op); };
	return {
		{ "client version", [](MutableByteView o) { return encode_client_version(o); }, client_size::client_version,
			pb(0).u16(51).u32(1448607863).u8(72).u16(21212).bytes() },
		{ "login", [](MutableByteView o) { return encode_login(text("acct"), text("pw"), o); }, client_size::login(4, 2),
			pb(1).cstr("acct").cstr("pw").u32(0).bytes() },
		{ "enter world", [](MutableByteView o) { return encode_enter_world(text("Aria"), o); }, client_size::opcode_cstring(4),
			pb(5).cstr("Aria").bytes() },
		{ "delete character", [](MutableByteView o) { return encode_delete_character(text("Aria"), o); }, client_size::opcode_cstring(4),
			pb(7).cstr("Aria").bytes() },
		{ "view request 9", [](MutableByteView o) { return encode_view_request_9(3, o); }, client_size::view_request_9, pb(9).u8(3).bytes() },
		{ "move", [](MutableByteView o) { return encode_move(0x8001, 0x7ff0, 6, o); }, client_size::move,
			pb(10).u16(0x8001).u16(0x7ff0).u8(6).bytes() },
		{ "view request 11", [](MutableByteView o) { return encode_view_request_11(1, 2, 3, 4, 0, o); }, client_size::view_request_11,
			pb(11).u16(1).u16(2).u32(3).u32(4).u8(0).bytes() },
		{ "drop item", [](MutableByteView o) { return encode_drop_item(0x8001, 0x7ff0, 16909060, 5, o); }, client_size::drop_item,
			{ 0x0c, 0x01, 0x80, 0xf0, 0x7f, 0x04, 0x03, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00 } },
		{ "client option", [](MutableByteView o) { return encode_client_option(2, 1, o); }, client_size::client_option, pb(13).u8(2).u8(1).bytes() },
		{ "view request 14", [](MutableByteView o) { return encode_view_request_14(0x8000, 9, 77, o); }, client_size::view_request_14,
			pb(14).u16(0x8000).u16(9).u32(77).bytes() },
		{ "leave world", [](MutableByteView o) { return encode_leave_world(o); }, client_size::opcode_only, { 16 } },
		{ "give item", [](MutableByteView o) { return encode_give_item(9, 0x8000, 0x8000, 10, 11, o); }, client_size::give_item,
			pb(17).u32(9).u16(0x8000).u16(0x8000).u32(10).u32(11).bytes() },
		{ "chat", [](MutableByteView o) { return encode_chat(3, text("hi"), o); }, client_size::chat(2), pb(19).u8(3).cstr("hi").bytes() },
		{ "use spell", [](MutableByteView o) { return encode_use_spell(43, text("\x01\x02\x03\x04"), o); }, client_size::use_spell(4),
			{ 0x14, 0x05, 0x03, 0x01, 0x02, 0x03, 0x04 } },
		{ "use spell keeps the low byte of id / 8", [](MutableByteView o) { return encode_use_spell(0x80f, ByteView(), o); }, client_size::use_spell(0),
			{ 0x14, 0x01, 0x07 } },
		{ "object action 23", [](MutableByteView o) { return encode_object_action(5, 1, 2, 3, o); }, client_size::object_action,
			pb(23).u32(1).u16(2).u16(3).bytes() },
		{ "object action 24", [](MutableByteView o) { return encode_object_action(24, 1, 2, 3, o); }, client_size::object_action,
			pb(24).u32(1).u16(2).u16(3).bytes() },
		{ "object action 122", [](MutableByteView o) { return encode_object_action(122, 1, 2, 3, o); }, client_size::object_action,
			pb(122).u32(1).u16(2).u16(3).bytes() },
		{ "whisper", [](MutableByteView o) { return encode_whisper(text("Bob"), text("yo"), o); }, client_size::whisper(3, 2),
			pb(27).cstr("Bob").cstr("yo").bytes() },
		{ "use item", [](MutableByteView o) { return encode_use_item(8, text("\x09\x08"), o); }, client_size::use_item(2),
			pb(28).u32(8).raw({ 9, 8 }).bytes() },
		{ "answer", [](MutableByteView o) { return encode_answer(102, 1, text("ok"), o); }, client_size::answer(2),
			pb(35).u16(102).u8(1).cstr("ok").bytes() },
		{ "npc action", [](MutableByteView o) { return encode_npc_action(4, text("buy"), text("t"), o); }, client_size::npc_action(3, 1),
			pb(39).u32(4).cstr("buy").cstr("t").bytes() },
		{ "shop", [](MutableByteView o) { return encode_shop(4, 1, kShop, o); }, client_size::shop(2),
			pb(40).u32(4).u8(1).u16(2).u32(7).u32(2).u32(0x01000000).u32(0xffffffff).bytes() },
		{ "shop of nothing", [](MutableByteView o) { return encode_shop(4, 0, {}, o); }, client_size::shop(0), pb(40).u32(4).u8(0).u16(0).bytes() },
		{ "view request 41", [](MutableByteView o) { return encode_view_request_41(6, o); }, client_size::view_request_41, pb(41).u32(6).bytes() },
		{ "emblem upload", [](MutableByteView o) { return encode_emblem_upload(ByteView(emblem.data(), emblem.size()), o); }, client_size::emblem_upload,
			pb(47).raw(ByteView(emblem.data(), emblem.size())).bytes() },
		{ "emblem request", [](MutableByteView o) { return encode_emblem_request(12, o); }, client_size::emblem_request, pb(48).u32(12).bytes() },
		{ "news acknowledged", [](MutableByteView o) { return encode_news_acknowledged(o); }, client_size::opcode_only, { 51 } },
		{ "trade decline", [](MutableByteView o) { return encode_trade_finish(false, o); }, client_size::opcode_only, { 0x36 } },
		{ "trade accept", [](MutableByteView o) { return encode_trade_finish(true, o); }, client_size::opcode_only, { 0x37 } },
		{ "trade add", [](MutableByteView o) { return encode_trade_add(3, 4, o); }, client_size::trade_add, pb(56).u32(3).u32(4).bytes() },
		{ "creation class", [](MutableByteView o) { return encode_creation_class(2, o); }, client_size::creation_class, pb(67).u8(2).bytes() },
		{ "repair", [](MutableByteView o) { return encode_repair(3, o); }, client_size::opcode_u32, pb(68).u32(3).bytes() },
		{ "repair list request", [](MutableByteView o) { return encode_repair_list_request(o); }, client_size::opcode_only, { 69 } },
		{ "skill purchase", [](MutableByteView o) { return encode_skill_buy(3, false, o); }, client_size::opcode_u32, pb(73).u32(3).bytes() },
		{ "skill exchange", [](MutableByteView o) { return encode_skill_buy(3, true, o); }, client_size::opcode_u32, pb(82).u32(3).bytes() },
		{ "spell list", [](MutableByteView o) { return encode_spell_list(false, kSpells, o); }, client_size::u32_list(3),
			pb(74).u16(3).u32(1).u32(0x100).u32(0x01020304).bytes() },
		{ "spell list to learn", [](MutableByteView o) { return encode_spell_list(true, kSpells, o); }, client_size::u32_list(3),
			pb(83).u16(3).u32(1).u32(0x100).u32(0x01020304).bytes() },
		{ "ship landing", [](MutableByteView o) { return encode_ship_landing(4, 0x8002, 5, o); }, client_size::three_u16,
			pb(89).u16(4).u16(0x8002).u16(5).bytes() },
		{ "enter ship", [](MutableByteView o) { return encode_enter_ship(1, o); }, client_size::opcode_u8, pb(102).u8(1).bytes() },
		{ "exit ghost", [](MutableByteView o) { return encode_exit_ghost(o); }, client_size::opcode_only, { 106 } },
		{ "create character", [creation](MutableByteView o) { return encode_create_character(creation, o); }, client_size::create_character(4),
			pb(112).cstr("Aria").u8(1).u8(1).u8(20).u8(12).u8(14).u8(9).u8(12).u8(8).bytes() },
		{ "ping", [](MutableByteView o) { return encode_ping(2, o); }, client_size::opcode_u8, pb(113).u8(2).bytes() },
		{ "view request 115", [](MutableByteView o) { return encode_view_request_115(1, 2, o); }, client_size::view_request_115,
			pb(115).u16(1).u16(2).bytes() },
		{ "client proof",
			[](MutableByteView o) {
				return encode_client_proof(std::span<const std::uint8_t, 16>(kNonce.data(), 16), std::span<const std::uint8_t, 32>(proof.data(), 32), o);
			},
			client_size::client_proof, pb(116).raw(ByteView(kNonce.data(), 16)).raw(ByteView(proof.data(), 32)).bytes() },
		{ "propose", [](MutableByteView o) { return encode_propose(4, o); }, client_size::opcode_u8, pb(117).u8(4).bytes() },
		{ "destroy item", [](MutableByteView o) { return encode_destroy_item(3, o); }, client_size::destroy_item, pb(118).u32(3).bytes() },
		{ "acknowledgement", [](MutableByteView o) { return encode_acknowledgement(3, o); }, client_size::acknowledgement, pb(124).u32(3).bytes() },
	};
}

TEST(ClientPackets, EveryEncoderWritesExactlyItsSize) {
	for (const EncoderCase &c : encoder_cases()) {
		SCOPED_TRACE(c.name);
		Bytes buffer(c.size, 0xee);
		auto written = c.encode(MutableByteView(buffer.data(), buffer.size()));
		ASSERT_TRUE(written);
		EXPECT_EQ(*written, c.size);
		EXPECT_EQ(buffer, c.expected);
	}
}

TEST(ClientPackets, EveryEncoderRefusesABufferOneByteShort) {
	for (const EncoderCase &c : encoder_cases()) {
		SCOPED_TRACE(c.name);
		// An exact-size buffer lets the address checker catch a write past its end.
		Bytes buffer(c.size - 1, 0xee);
		auto written = c.encode(MutableByteView(buffer.data(), buffer.size()));
		ASSERT_FALSE(written);
		EXPECT_EQ(written.error(), CodecError::no_room);
		auto none = c.encode(MutableByteView());
		ASSERT_FALSE(none);
		EXPECT_EQ(none.error(), CodecError::no_room);
	}
}

TEST(ClientPackets, LargerBufferTakesOnlyThePacket) {
	for (const EncoderCase &c : encoder_cases()) {
		SCOPED_TRACE(c.name);
		Bytes buffer(c.size + 8, 0xee);
		auto written = c.encode(MutableByteView(buffer.data(), buffer.size()));
		ASSERT_TRUE(written);
		EXPECT_EQ(*written, c.size);
		EXPECT_EQ(buffer[c.size], 0xee);
	}
}

// The packets read back field by field, as the server would read them.
TEST(ClientPackets, EncodedFieldsReadBack) {
	std::array<std::uint8_t, 64> buffer{};
	auto login = encode_login(text("account"), text("secret"), buffer);
	ASSERT_TRUE(login);
	PacketReader reader(ByteView(buffer.data(), *login));
	EXPECT_EQ(*reader.read_u8(), client_op::login);
	EXPECT_EQ(as_text(*reader.read_cstring()), "account");
	EXPECT_EQ(as_text(*reader.read_cstring()), "secret");
	EXPECT_EQ(*reader.read_u32(), 0u);
	EXPECT_TRUE(reader.at_end());

	auto answer = encode_answer(289, 0, text(""), buffer);
	ASSERT_TRUE(answer);
	PacketReader answer_reader(ByteView(buffer.data(), *answer));
	EXPECT_EQ(*answer_reader.read_u8(), client_op::answer);
	EXPECT_EQ(*answer_reader.read_u16(), 289);
	EXPECT_EQ(*answer_reader.read_u8(), 0);
	EXPECT_EQ(answer_reader.read_cstring()->size(), 0u);
	EXPECT_TRUE(answer_reader.at_end());
}

TEST(ClientPackets, LimitsAreMalformedBeforeWriting) {
	const Bytes short_emblem = emblem_pixels(383);
	const Bytes long_emblem = emblem_pixels(385);
	const std::vector<ShopEntry> too_many_entries(65536);
	const std::vector<std::uint32_t> too_many_spells(65536);
	const std::vector<ShopEntry> most_entries(65535);
	struct Case {
		const char *name;
		std::function<EncodeResult(MutableByteView)> encode;
		std::optional<CodecError> error;
	};
	const Case cases[] = {
		{ "emblem of 383", [&](MutableByteView o) { return encode_emblem_upload(ByteView(short_emblem.data(), short_emblem.size()), o); }, CodecError::malformed },
		{ "emblem of 385", [&](MutableByteView o) { return encode_emblem_upload(ByteView(long_emblem.data(), long_emblem.size()), o); }, CodecError::malformed },
		{ "shop of 65536 entries", [&](MutableByteView o) { return encode_shop(1, 0, too_many_entries, o); }, CodecError::malformed },
		{ "spells of 65536 ids", [&](MutableByteView o) { return encode_spell_list(true, too_many_spells, o); }, CodecError::malformed },
		{ "shop of 65535 entries", [&](MutableByteView o) { return encode_shop(1, 0, most_entries, o); }, std::nullopt },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes buffer(client_size::shop(65536), 0xee);
		auto result = c.encode(MutableByteView(buffer.data(), buffer.size()));
		if (c.error) {
			ASSERT_FALSE(result);
			EXPECT_EQ(result.error(), *c.error);
			EXPECT_EQ(buffer[0], 0xee) << "wrote before refusing";
		} else {
			ASSERT_TRUE(result);
			EXPECT_EQ(*result, client_size::shop(65535));
		}
	}
}

TEST(ClientPackets, ChatTakesTheExtendedOpcodeOnlyWhenAskedTo) {
	struct Case {
		std::uint8_t kind;
		std::optional<std::uint32_t> version;
		std::uint8_t opcode;
	};
	const Case cases[] = {
		{ 3, std::nullopt, 19 },
		{ 3, 20401, 19 },
		{ 3, 20402, 119 },
		{ 12, 30000, 119 },
		{ 0, 30000, 19 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.kind));
		std::array<std::uint8_t, 8> buffer{};
		auto written = encode_chat(c.kind, text("hey"), buffer, c.version);
		ASSERT_TRUE(written);
		EXPECT_EQ(buffer[0], c.opcode);
		EXPECT_EQ(buffer[1], c.kind);
	}
}

} // namespace
} // namespace vx::proto
