#include "tests/vx_orvane/proto/peer/client_packet_decoders.h"
#include "tests/vx_orvane/proto/peer/frame_stream.h"
#include "tests/vx_orvane/proto/peer/server_packet_encoders.h"

#include "vx_orvane/proto/client_packets.h"

#include <gtest/gtest.h>

#include <string_view>

// The test server's codecs against the client library's: whatever one side
// writes, the other must read back field for field, or the session tests
// would prove nothing.
namespace vx::test_peer {
namespace {

using proto::ByteView;

ByteView view_of(std::string_view text) {
	return ByteView(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

std::string_view text_of(ByteView bytes) {
	return std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

TEST(PeerServerPackets, ReadBackByTheClientDecodersFieldForField) {
	proto::ServerHello hello;
	hello.flags = 0x81;
	hello.version = 10302;
	hello.value_1 = 0x01020304;
	hello.value_4 = 0xa0b0c0d0;
	hello.byte_1 = 7;
	hello.byte_2 = 8;
	hello.byte_3 = 9;
	const auto hello_back = proto::decode_server_hello(encode_server_hello(hello));
	ASSERT_TRUE(hello_back);
	EXPECT_EQ(hello_back->flags, 0x81);
	EXPECT_EQ(hello_back->version, 10302u);
	EXPECT_EQ(hello_back->value_1, 0x01020304u);
	EXPECT_EQ(hello_back->value_4, 0xa0b0c0d0u);
	EXPECT_EQ(hello_back->byte_2, 8);
	EXPECT_EQ(hello_back->byte_3, 9);
	hello.version = 10301;
	EXPECT_EQ(encode_server_hello(hello).size(), 25u) << "no third byte at 10301";

	proto::CharacterInfo info;
	info.opcode = 5;
	info.name = view_of("Aria");
	info.s2 = view_of("pledge");
	info.char_class = 2;
	info.sex = 1;
	info.alignment = -300;
	info.hp = 0x1234;
	info.mp = 0x0456;
	info.c26 = 26;
	info.level = 50;
	info.str = 1;
	info.dex = 2;
	info.con = 3;
	info.wis = 4;
	info.cha = 5;
	info.intel = 6;
	info.tail_byte = 0xee;
	const Bytes info_bytes = encode_character_info(info);
	const auto info_back = proto::decode_character_info(info_bytes);
	ASSERT_TRUE(info_back);
	EXPECT_EQ(info_back->opcode, 5);
	EXPECT_EQ(text_of(info_back->name), "Aria");
	EXPECT_EQ(text_of(info_back->s2), "pledge");
	EXPECT_EQ(info_back->alignment, -300);
	EXPECT_EQ(info_back->hp, 0x1234);
	EXPECT_EQ(info_back->mp, 0x0456);
	EXPECT_EQ(info_back->c26, 26);
	EXPECT_EQ(info_back->level, 50);
	EXPECT_EQ(info_back->intel, 6);
	EXPECT_EQ(info_back->tail_byte, 0xee);
	EXPECT_EQ(info_bytes.size(), 1u + 5 + 7 + 2 + 6 + 9);

	proto::CharacterStatus status;
	status.object_id = 0x0a0b0c0d;
	status.level = 9;
	status.exp = 123456;
	status.cha = 17;
	status.hp = 100;
	status.hp_max = 120;
	status.mp = 30;
	status.mp_max = 40;
	status.ac = -12;
	status.world_time = 777;
	status.alignment = -5;
	status.earth_resist = -3;
	const auto status_back = proto::decode_character_status(encode_character_status(status));
	ASSERT_TRUE(status_back);
	EXPECT_EQ(status_back->object_id, 0x0a0b0c0du);
	EXPECT_EQ(status_back->exp, 123456u);
	EXPECT_EQ(status_back->cha, 17);
	EXPECT_EQ(status_back->hp_max, 120);
	EXPECT_EQ(status_back->mp_max, 40);
	EXPECT_EQ(status_back->ac, -12);
	EXPECT_EQ(status_back->world_time, 777u);
	EXPECT_EQ(status_back->alignment, -5);
	EXPECT_EQ(status_back->earth_resist, -3);

	proto::ObjectAppear appear;
	appear.x = 0x8001;
	appear.y = 0x7ff0;
	appear.object_id = 42;
	appear.alignment = -1;
	appear.name = view_of("me");
	appear.pledge = view_of("guild");
	appear.status_flags = 4;
	appear.emblem_id = 99;
	appear.tail_2 = -7;
	appear.tail_4 = 4;
	const Bytes appear_bytes = encode_object_appear(appear);
	const auto appear_back = proto::decode_object_appear(appear_bytes);
	ASSERT_TRUE(appear_back);
	EXPECT_EQ(appear_back->x, 0x8001);
	EXPECT_EQ(appear_back->object_id, 42u);
	EXPECT_EQ(text_of(appear_back->name), "me");
	EXPECT_EQ(text_of(appear_back->pledge), "guild");
	EXPECT_EQ(appear_back->emblem_id, 99u);
	EXPECT_EQ(appear_back->tail_2, -7);
	EXPECT_EQ(appear_back->tail_4, 4);

	proto::ResultNotice notice;
	notice.code = 8;
	notice.value = 5;
	notice.text = view_of("no");
	notice.aux_code = 17;
	notice.extra = 0x0102;
	const Bytes notice_bytes = encode_result_notice(notice);
	const auto notice_back = proto::decode_result_notice(notice_bytes);
	ASSERT_TRUE(notice_back);
	EXPECT_EQ(notice_back->code, 8);
	EXPECT_EQ(text_of(notice_back->text), "no");
	EXPECT_EQ(notice_back->extra, 0x0102);

	const auto result_back = proto::decode_result(encode_result({ 103, 37, 0xffffffff }));
	ASSERT_TRUE(result_back);
	EXPECT_EQ(result_back->opcode, 103);
	EXPECT_EQ(result_back->code, 37);
	EXPECT_EQ(result_back->value, 0xffffffffu);

	EXPECT_EQ(proto::decode_session_seed(encode_session_seed(0xdeadbeef))->seed, 0xdeadbeefu);
	EXPECT_EQ(proto::decode_character_count(encode_character_count(3))->count, 3);
	EXPECT_EQ(proto::decode_map_position(encode_map_position({ 4, 5, 6 }))->y, 6);
	EXPECT_FALSE(proto::decode_map_underwater(encode_map_underwater({ 4, std::nullopt }))->underwater);
	EXPECT_EQ(proto::decode_map_underwater(encode_map_underwater({ 4, 1 }))->underwater, 1);
}

TEST(PeerClientPackets, ReadWhatTheClientEncodersWrite) {
	Bytes buffer(64);
	ASSERT_EQ(proto::encode_client_version(buffer).value(), 10u);
	const auto version = decode_client_version(buffer);
	ASSERT_TRUE(version);
	EXPECT_EQ(version->word, 51);
	EXPECT_EQ(version->stamp, 1448607863u);
	EXPECT_EQ(version->byte, 72);
	EXPECT_EQ(version->tail, 21212);

	const std::size_t login_size = proto::encode_login(view_of("acct"), view_of("pw"), buffer).value();
	const auto login = decode_login(ByteView(buffer.data(), login_size));
	ASSERT_TRUE(login);
	EXPECT_EQ(text_of(login->account), "acct");
	EXPECT_EQ(text_of(login->password), "pw");

	proto::CharacterCreation creation;
	creation.name = view_of("Cyra");
	creation.char_class = 3;
	creation.sex = 1;
	creation.stats = { 8, 7, 12, 12, 8, 12 };
	const std::size_t create_size = proto::encode_create_character(creation, buffer).value();
	const auto create = decode_create_character(ByteView(buffer.data(), create_size));
	ASSERT_TRUE(create);
	EXPECT_EQ(text_of(create->name), "Cyra");
	EXPECT_EQ(create->char_class, 3);
	EXPECT_EQ(create->sex, 1);
	EXPECT_EQ(create->stats, creation.stats);

	const std::size_t enter_size = proto::encode_enter_world(view_of("Cyra"), buffer).value();
	EXPECT_EQ(text_of(decode_enter_world(ByteView(buffer.data(), enter_size)).value()), "Cyra");
	EXPECT_EQ(decode_delete_character(ByteView(buffer.data(), enter_size)).error(), proto::CodecError::wrong_opcode);
	EXPECT_EQ(decode_login(ByteView(buffer.data(), 0)).error(), proto::CodecError::truncated);
	const std::uint8_t cut_login[] = { 1, 'a', 0, 'b' };
	EXPECT_EQ(decode_login(cut_login).error(), proto::CodecError::malformed);
	const std::uint8_t short_create[] = { 112, 'a', 0, 1, 0, 1, 2 };
	EXPECT_EQ(decode_create_character(short_create).error(), proto::CodecError::truncated);
}

TEST(PeerFrames, CutAStreamWhateverItsChunks) {
	const Bytes first = make_frame(Bytes{ 1, 2, 3 }).value();
	const Bytes second = make_frame(Bytes{ 9 }).value();
	EXPECT_EQ(first, (Bytes{ 5, 0, 1, 2, 3 }));
	Bytes stream = first;
	stream.insert(stream.end(), second.begin(), second.end());

	FrameReader reader;
	for (std::uint8_t byte : stream) {
		reader.append(ByteView(&byte, 1));
	}
	EXPECT_EQ(reader.next(), (Bytes{ 1, 2, 3 }));
	EXPECT_EQ(reader.next(), (Bytes{ 9 }));
	EXPECT_FALSE(reader.next());

	reader.append(Bytes{ 4, 0, 7 });
	EXPECT_FALSE(reader.next()) << "a frame still short of a byte waits";
	reader.append(Bytes{ 8 });
	EXPECT_EQ(reader.next(), (Bytes{ 7, 8 }));

	// A length below 3 carries no payload and stops the cutting there.
	reader.append(Bytes{ 2, 0, 3, 0, 1 });
	EXPECT_FALSE(reader.next());
	EXPECT_EQ(reader.buffered(), 5u);

	EXPECT_FALSE(make_frame(Bytes()));
	EXPECT_FALSE(make_frame(Bytes(65534, 0)));
	EXPECT_EQ(make_frame(Bytes(65533, 0))->size(), 65535u);
}

} // namespace
} // namespace vx::test_peer
