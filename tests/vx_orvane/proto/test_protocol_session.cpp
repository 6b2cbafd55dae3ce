#include "vx_orvane/proto/protocol_session.h"

#include "vx_orvane/proto/character_limits.h"

#include "tests/vx_orvane/proto/peer/server_packet_encoders.h"

#include "vx_orvane/proto/client_packets.h"
#include "vx_orvane/proto/secure/auth_proof.h"
#include "vx_orvane/proto/secure/legacy_cipher.h"
#include "vx_orvane/proto/secure/x25519.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The session driven payload by payload under the legacy cipher, with the
// server's packets written by hand. The whole conversation with a server is
// in test_protocol_session_peer.cpp.
namespace vx::proto {
namespace {

using test_peer::Bytes;

constexpr std::uint32_t kSeed = 0x01020304;

Bytes bytes_of(std::string_view text) {
	return Bytes(text.begin(), text.end());
}

ByteView view_of(std::string_view text) {
	return ByteView(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

secure::Key test_auth_key() {
	secure::Key key{};
	for (std::size_t i = 0; i < key.size(); i++) {
		key[i] = static_cast<std::uint8_t>(0x40 + i);
	}
	return key;
}

// The server's end of a connection under the legacy cipher.
class LegacyServer {
public:
	explicit LegacyServer(std::uint32_t seed) :
			send_key_(secure::legacy_key_from_seed(seed)), recv_key_(send_key_) {}

	Bytes seal(Bytes payload) {
		secure::legacy_encipher(payload, send_key_);
		secure::legacy_advance(send_key_, payload.size());
		return payload;
	}

	// The plain packet of one client frame, after checking its length field.
	Bytes open(const Frame &frame) {
		EXPECT_GE(frame.size(), 3u);
		EXPECT_EQ(frame[0] | (frame[1] << 8), static_cast<int>(frame.size()));
		Bytes packet(frame.begin() + 2, frame.end());
		secure::legacy_decipher(packet, recv_key_);
		secure::legacy_advance(recv_key_, packet.size());
		return packet;
	}

private:
	std::uint64_t send_key_;
	std::uint64_t recv_key_;
};

proto::CharacterInfo character(std::string_view name, std::uint8_t opcode = 4, std::uint8_t char_class = 1,
	std::string_view s2 = "") {
	proto::CharacterInfo info;
	info.opcode = opcode;
	info.name = view_of(name);
	info.s2 = view_of(s2);
	info.char_class = char_class;
	info.hp = 20;
	info.mp = 5;
	info.level = 3;
	return info;
}

Bytes result(std::uint8_t code, std::uint8_t opcode = 2) {
	proto::Result packet;
	packet.opcode = opcode;
	packet.code = code;
	return test_peer::encode_result(packet);
}

Bytes server_hello(std::uint32_t version = 10302) {
	proto::ServerHello hello;
	hello.version = version;
	return test_peer::encode_server_hello(hello);
}

Bytes character_status(std::uint32_t object_id, std::uint16_t hp, std::uint16_t mp) {
	proto::CharacterStatus status;
	status.object_id = object_id;
	status.hp = hp;
	status.hp_max = 40;
	status.mp = mp;
	status.mp_max = 12;
	return test_peer::encode_character_status(status);
}

Bytes object_appear(std::uint32_t object_id) {
	proto::ObjectAppear appear;
	appear.object_id = object_id;
	appear.name = view_of("someone");
	return test_peer::encode_object_appear(appear);
}

secure::SessionConfig plain_config() {
	secure::SessionConfig config;
	config.auth_key = test_auth_key();
	config.require_auth = false;
	config.require_secure = false;
	return config;
}

class ProtocolSessionTest : public ::testing::Test {
protected:
	void configure(secure::SessionConfig config) {
		session = ProtocolSession(bytes_of("tester"), bytes_of("pass-word"), std::move(config));
	}

	std::vector<Frame> feed(Bytes plain) { return session.handle_payload(server.seal(std::move(plain))); }

	void key() {
		const std::vector<Frame> frames = session.handle_payload(test_peer::encode_session_seed(kSeed));
		ASSERT_EQ(frames.size(), 1u);
		server.open(frames[0]);
	}

	// Keyed, logged in and accepted.
	void log_in() {
		key();
		const std::vector<Frame> frames = feed(server_hello());
		ASSERT_EQ(frames.size(), 1u);
		server.open(frames[0]);
		feed(result(0));
		ASSERT_EQ(session.stage(), SessionStage::character_select);
	}

	void list(std::uint8_t count, const std::vector<proto::CharacterInfo> &entries) {
		feed(test_peer::encode_character_count(count));
		for (const proto::CharacterInfo &entry : entries) {
			feed(test_peer::encode_character_info(entry));
		}
	}

	void enter_world(std::string_view name, std::uint32_t object_id) {
		const std::optional<Frame> frame = session.select_character(view_of(name));
		ASSERT_TRUE(frame && !frame->empty());
		server.open(*frame);
		feed(result(kResultWorldGranted));
		feed(character_status(object_id, 30, 9));
		feed(object_appear(object_id));
		ASSERT_EQ(session.stage(), SessionStage::in_world);
	}

	ProtocolSession session{ bytes_of("tester"), bytes_of("pass-word"), plain_config() };
	LegacyServer server{ kSeed };
};

std::vector<std::string> names_of(const ProtocolSession &session) {
	std::vector<std::string> names;
	for (const WireBytes &name : session.character_names()) {
		names.emplace_back(name.begin(), name.end());
	}
	return names;
}

TEST_F(ProtocolSessionTest, DropsEveryPayloadButTheKeyPacketUntilKeyed) {
	EXPECT_TRUE(session.handle_payload(server_hello()).empty());
	EXPECT_TRUE(session.payload_buffer().empty());
	EXPECT_EQ(session.stage(), SessionStage::awaiting_key);
	EXPECT_TRUE(session.handle_payload(Bytes()).empty());
	EXPECT_FALSE(session.seal_for_send(Bytes{ 113, 1 }));

	const Bytes seed = test_peer::encode_session_seed(kSeed);
	const std::vector<Frame> frames = session.handle_payload(seed);
	EXPECT_EQ(Bytes(session.payload_buffer().begin(), session.payload_buffer().end()), seed);
	ASSERT_EQ(frames.size(), 1u);
	ASSERT_EQ(frames[0].size(), 12u);
	EXPECT_EQ(frames[0][0], 12);
	EXPECT_EQ(frames[0][1], 0);
	std::array<std::uint8_t, client_size::client_version> version{};
	ASSERT_TRUE(encode_client_version(version));
	EXPECT_EQ(server.open(frames[0]), Bytes(version.begin(), version.end()));
	EXPECT_EQ(session.stage(), SessionStage::awaiting_server_version);
	EXPECT_TRUE(session.legacy_keyed());
}

TEST_F(ProtocolSessionTest, KeyPacketIsTakenOnlyOnce) {
	key();
	EXPECT_TRUE(feed(test_peer::encode_session_seed(0x99999999)).empty());
	// The first byte went through the cipher, so the dispatch sees the seed
	// packet in plain; the keys stayed, so the next packet still deciphers.
	EXPECT_EQ(session.payload_buffer()[0], 58);
	const std::vector<Frame> frames = feed(server_hello());
	ASSERT_EQ(frames.size(), 1u);
	EXPECT_EQ(server.open(frames[0])[0], client_op::login);
}

TEST_F(ProtocolSessionTest, LoginCarriesTheCredentialsAndTheServerVersionIsKept) {
	key();
	const std::vector<Frame> frames = feed(server_hello(20401));
	ASSERT_EQ(frames.size(), 1u);
	const Bytes expected = { 1, 't', 'e', 's', 't', 'e', 'r', 0, 'p', 'a', 's', 's', '-', 'w', 'o', 'r', 'd', 0, 0, 0, 0, 0 };
	EXPECT_EQ(server.open(frames[0]), expected);
	EXPECT_EQ(session.server_version(), 20401u);
	EXPECT_EQ(session.stage(), SessionStage::login_sent);

	// A second hello in login_sent changes nothing.
	EXPECT_TRUE(feed(server_hello(1)).empty());
	EXPECT_EQ(session.server_version(), 20401u);
	EXPECT_EQ(session.stage(), SessionStage::login_sent);
}

TEST_F(ProtocolSessionTest, RefusedVersionClosesForGood) {
	key();
	proto::ServerHello refusal;
	refusal.status = 1;
	EXPECT_TRUE(feed(test_peer::encode_server_hello(refusal)).empty());
	EXPECT_EQ(session.stage(), SessionStage::closed);
	EXPECT_EQ(session.reject_reason(), RejectReason::version_refused);
	EXPECT_TRUE(feed(server_hello()).empty());
	EXPECT_TRUE(session.payload_buffer().empty());
	EXPECT_FALSE(session.seal_for_send(Bytes{ 113, 1 }));
}

TEST_F(ProtocolSessionTest, LoginResultCodesDecideTheLogin) {
	struct Case {
		std::uint8_t opcode;
		std::uint8_t code;
		SessionStage stage;
		RejectReason reason;
	};
	const Case cases[] = {
		{ 2, 0, SessionStage::character_select, RejectReason::none },
		{ 6, 1, SessionStage::character_select, RejectReason::none },
		{ 7, 2, SessionStage::character_select, RejectReason::none },
		{ 8, 24, SessionStage::character_select, RejectReason::none },
		{ 9, 25, SessionStage::character_select, RejectReason::none },
		{ 103, 33, SessionStage::character_select, RejectReason::none },
		{ 2, 37, SessionStage::character_select, RejectReason::none },
		{ 2, 3, SessionStage::login_sent, RejectReason::none },
		{ 2, 8, SessionStage::closed, RejectReason::login_refused },
		{ 103, 36, SessionStage::closed, RejectReason::login_refused },
		{ 1, 0, SessionStage::character_select, RejectReason::none },
		{ 1, 4, SessionStage::closed, RejectReason::login_refused },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "opcode " << int(c.opcode) << " code " << int(c.code));
		configure(plain_config());
		server = LegacyServer(kSeed);
		key();
		feed(server_hello());
		if (c.opcode == 1) {
			proto::ResultNotice notice;
			notice.code = c.code;
			notice.text = view_of("text");
			feed(test_peer::encode_result_notice(notice));
		} else {
			feed(result(c.code, c.opcode));
		}
		EXPECT_EQ(session.stage(), c.stage);
		EXPECT_EQ(session.reject_reason(), c.reason);
	}
}

TEST_F(ProtocolSessionTest, CharacterListStopsAtTheAnnouncedCount) {
	log_in();
	EXPECT_FALSE(session.character_list_complete());
	list(2, { character("Aria"), character("Borin") });
	EXPECT_TRUE(session.character_list_complete());
	EXPECT_EQ(session.character_revision(), 3);
	feed(test_peer::encode_character_info(character("Cyra")));
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Aria", "Borin" }));
	EXPECT_EQ(session.character_revision(), 3);
	EXPECT_EQ(session.character_entries()[1].name, bytes_of("Borin"));
	EXPECT_EQ(session.character_entries()[1].hp, 20);

	// A new announcement starts the list over.
	list(1, { character("Dane") });
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Dane" }));
}

TEST_F(ProtocolSessionTest, AutoSelectEntersWithTheFirstNameOnceTheListIsComplete) {
	secure::SessionConfig config = plain_config();
	config.auto_select_first = true;
	configure(std::move(config));
	log_in();
	feed(test_peer::encode_character_count(2));
	EXPECT_TRUE(feed(test_peer::encode_character_info(character("Aria"))).empty());
	const std::vector<Frame> frames = feed(test_peer::encode_character_info(character("Borin")));
	ASSERT_EQ(frames.size(), 1u);
	EXPECT_EQ(server.open(frames[0]), (Bytes{ 5, 'A', 'r', 'i', 'a', 0 }));
	EXPECT_EQ(session.stage(), SessionStage::entering_world);
	EXPECT_EQ(session.current_character(), bytes_of("Aria"));
}

TEST_F(ProtocolSessionTest, AutoSelectNeverFiresForAnEmptyList) {
	secure::SessionConfig config = plain_config();
	config.auto_select_first = true;
	configure(std::move(config));
	log_in();
	EXPECT_TRUE(feed(test_peer::encode_character_count(0)).empty());
	EXPECT_TRUE(feed(test_peer::encode_character_info(character("Aria"))).empty());
	EXPECT_EQ(session.stage(), SessionStage::character_select);
	EXPECT_TRUE(session.character_list_complete());
	EXPECT_TRUE(session.character_names().empty());
}

TEST_F(ProtocolSessionTest, ChangedEntryWithoutPendingCreationReplacesSlotZero) {
	log_in();
	list(0, {});
	feed(test_peer::encode_character_info(character("Ghost", 5)));
	EXPECT_TRUE(session.character_names().empty());

	list(2, { character("Aria"), character("Borin") });
	const std::int32_t revision = session.character_revision();
	feed(test_peer::encode_character_info(character("Aria2", 5)));
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Aria2", "Borin" }));
	EXPECT_EQ(session.character_entries()[0].name, bytes_of("Aria2"));
	EXPECT_EQ(session.character_revision(), revision + 1);
}

struct CreateCase {
	const char *what;
	std::uint64_t slot;
	std::string name;
	std::uint8_t char_class;
	std::uint8_t sex;
	CharacterStats stats;
	bool accepted;
};

TEST_F(ProtocolSessionTest, CreateCharacterChecksSlotNameClassAndStats) {
	const CharacterStats good = { 20, 12, 14, 9, 12, 8 };
	const CreateCase cases[] = {
		{ "class 1 at its limits, sum 75", 2, "Cyra", 1, 0, good, true },
		{ "a 12-byte name", 2, "Abcdefghijkl", 1, 1, good, true },
		{ "class 0 at its minimum", 2, "Cyra", 0, 0, { 13, 10, 10, 11, 13, 10 }, true },
		{ "a 13-byte name", 2, "Abcdefghijklm", 1, 0, good, false },
		{ "an empty name", 2, "", 1, 0, good, false },
		{ "a name holding a 0 byte", 2, std::string("Cy\0ra", 5), 1, 0, good, false },
		{ "slot 3", 3, "Cyra", 1, 0, good, false },
		{ "an occupied slot", 1, "Cyra", 1, 0, good, false },
		{ "stats summing to 76", 2, "Cyra", 1, 0, { 20, 12, 14, 10, 12, 8 }, false },
		{ "a sixth stat under the class minimum", 2, "Cyra", 1, 0, { 20, 12, 14, 9, 12, 7 }, false },
		{ "a stat over the class maximum", 2, "Cyra", 1, 0, { 20, 17, 14, 9, 7, 8 }, false },
		{ "class 4", 2, "Cyra", 4, 0, good, false },
		{ "sex 2", 2, "Cyra", 1, 2, good, false },
	};
	for (const CreateCase &c : cases) {
		SCOPED_TRACE(c.what);
		configure(plain_config());
		server = LegacyServer(kSeed);
		log_in();
		list(2, { character("Aria"), character("Borin") });
		CharacterCreation creation;
		creation.name = view_of(c.name);
		creation.char_class = c.char_class;
		creation.sex = c.sex;
		creation.stats = c.stats;
		const std::optional<Frame> frame = session.create_character(c.slot, creation);
		EXPECT_EQ(frame.has_value(), c.accepted);
		EXPECT_EQ(session.pending_create_slot().has_value(), c.accepted);
		if (frame) {
			Bytes expected = { client_op::create_character };
			expected.insert(expected.end(), c.name.begin(), c.name.end());
			expected.push_back(0);
			expected.push_back(c.char_class);
			expected.push_back(c.sex);
			expected.insert(expected.end(), c.stats.begin(), c.stats.end());
			EXPECT_EQ(server.open(*frame), expected);
		}
	}
}

TEST_F(ProtocolSessionTest, CharacterRequestsNeedACompleteListAndNothingPending) {
	CharacterCreation creation;
	creation.name = view_of("Cyra");
	creation.char_class = 1;
	creation.stats = { 20, 12, 14, 9, 12, 8 };

	key();
	EXPECT_FALSE(session.create_character(0, creation));
	feed(server_hello());
	feed(result(0));
	EXPECT_FALSE(session.create_character(0, creation)) << "no list yet";
	feed(test_peer::encode_character_count(2));
	feed(test_peer::encode_character_info(character("Aria")));
	EXPECT_FALSE(session.create_character(1, creation)) << "list incomplete";
	EXPECT_FALSE(session.select_character(view_of("Aria"))) << "list incomplete";
	feed(test_peer::encode_character_info(character("Borin")));

	ASSERT_TRUE(session.create_character(2, creation));
	EXPECT_FALSE(session.create_character(2, creation)) << "creation pending";
	EXPECT_FALSE(session.delete_character(0)) << "creation pending";
	EXPECT_FALSE(session.select_character(view_of("Aria"))) << "creation pending";
}

TEST_F(ProtocolSessionTest, CreatedCharacterFillsThePendingSlot) {
	log_in();
	list(1, { character("Aria") });
	CharacterCreation creation;
	creation.name = view_of("Cyra");
	creation.char_class = 1;
	creation.stats = { 20, 12, 14, 9, 12, 8 };
	ASSERT_TRUE(session.create_character(2, creation));
	const std::int32_t revision = session.character_revision();

	// An accepted code leaves the creation pending.
	feed(result(0));
	EXPECT_EQ(session.pending_create_slot(), 2u);

	feed(test_peer::encode_character_info(character("Cyra", 5)));
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Aria", "", "Cyra" }));
	EXPECT_EQ(session.character_entries()[1], CharacterEntry());
	EXPECT_EQ(session.character_entries()[2].name, bytes_of("Cyra"));
	EXPECT_FALSE(session.character_operation_pending());
	EXPECT_EQ(session.character_revision(), revision + 1);
}

TEST_F(ProtocolSessionTest, RefusedCreationClearsThePendingMark) {
	log_in();
	list(1, { character("Aria") });
	CharacterCreation creation;
	creation.name = view_of("Cyra");
	creation.char_class = 1;
	creation.stats = { 20, 12, 14, 9, 12, 8 };
	ASSERT_TRUE(session.create_character(1, creation));
	feed(result(9));
	EXPECT_FALSE(session.character_operation_pending());
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Aria" }));
	EXPECT_TRUE(session.create_character(1, creation)) << "a new try is allowed";
}

TEST_F(ProtocolSessionTest, DeletionCompletesOnlyWithItsResultCode) {
	log_in();
	list(2, { character("Aria"), character("Borin") });

	const std::optional<Frame> frame = session.delete_character(1);
	ASSERT_TRUE(frame);
	EXPECT_EQ(server.open(*frame), (Bytes{ 7, 'B', 'o', 'r', 'i', 'n', 0 }));
	EXPECT_EQ(session.pending_delete_slot(), 1u);
	feed(result(0));
	EXPECT_EQ(session.pending_delete_slot(), 1u);
	const std::int32_t revision = session.character_revision();
	feed(result(kResultCharacterDeleted));
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Aria", "" }));
	EXPECT_EQ(session.character_entries()[1], CharacterEntry());
	EXPECT_EQ(session.character_revision(), revision + 1);
	EXPECT_FALSE(session.character_operation_pending());

	EXPECT_FALSE(session.delete_character(1)) << "the slot is empty now";
	EXPECT_FALSE(session.delete_character(2)) << "beyond the list";
	ASSERT_TRUE(session.delete_character(0));
	feed(result(10));
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Aria", "" }));
	EXPECT_FALSE(session.character_operation_pending());
}

TEST_F(ProtocolSessionTest, DeletionRefusesAClassZeroEntryWithASecondText) {
	log_in();
	list(3, { character("Aria", 4, 0, "pledge"), character("Borin", 4, 1, "pledge"), character("Cyra", 4, 0, "") });
	EXPECT_FALSE(session.delete_character(0));
	EXPECT_TRUE(session.delete_character(1));
	feed(result(10));
	EXPECT_TRUE(session.delete_character(2));
}

TEST_F(ProtocolSessionTest, EnteringTheWorldWaitsForTheGrantAndTheOwnObject) {
	log_in();
	list(2, { character("Aria"), character("Borin") });
	EXPECT_FALSE(session.select_character(view_of("Nobody")));
	EXPECT_FALSE(session.select_character(view_of("Bori")));
	EXPECT_FALSE(session.select_character(ByteView()));

	const std::optional<Frame> frame = session.select_character(view_of("Borin"));
	ASSERT_TRUE(frame);
	EXPECT_EQ(server.open(*frame), (Bytes{ 5, 'B', 'o', 'r', 'i', 'n', 0 }));
	EXPECT_EQ(session.stage(), SessionStage::entering_world);

	feed(character_status(77, 30, 9));
	feed(object_appear(77));
	EXPECT_EQ(session.stage(), SessionStage::entering_world) << "not granted yet";
	feed(result(kResultWorldGranted));
	EXPECT_TRUE(session.world_granted());
	feed(object_appear(78));
	EXPECT_EQ(session.stage(), SessionStage::entering_world) << "someone else";
	feed(object_appear(77));
	EXPECT_EQ(session.stage(), SessionStage::in_world);
	EXPECT_EQ(session.player_id(), 77u);
	EXPECT_EQ(session.hp(), 30);
	EXPECT_EQ(session.hp_max(), 40);
	EXPECT_EQ(session.mp(), 9);
	EXPECT_EQ(session.mp_max(), 12);
}

TEST_F(ProtocolSessionTest, MapIdComesFromEitherMapPacket) {
	log_in();
	EXPECT_FALSE(session.map_id());
	feed(test_peer::encode_map_position({ 4, 1, 2 }));
	EXPECT_EQ(session.map_id(), 4u);
	feed(test_peer::encode_map_underwater({ 9, std::nullopt }));
	EXPECT_EQ(session.map_id(), 9u);
	feed(Bytes{ 90, 1 });
	EXPECT_EQ(session.map_id(), 9u) << "a packet that does not decode changes nothing";
}

TEST_F(ProtocolSessionTest, LeavingTheWorldKeepsTheVitalsInTheEntry) {
	log_in();
	list(2, { character("Aria"), character("Borin") });
	enter_world("Borin", 77);
	feed(test_peer::encode_map_position({ 4, 1, 2 }));
	feed(character_status(77, 13, 2));
	const std::int32_t revision = session.character_revision();

	const std::optional<Frame> frame = session.leave_world();
	ASSERT_TRUE(frame);
	EXPECT_EQ(frame->size(), 3u);
	EXPECT_EQ(server.open(*frame), (Bytes{ 16 }));
	EXPECT_EQ(session.stage(), SessionStage::character_select);
	EXPECT_EQ(session.character_entries()[1].hp, 13);
	EXPECT_EQ(session.character_entries()[1].mp, 2);
	EXPECT_EQ(session.character_entries()[0].hp, 20);
	EXPECT_EQ(session.character_revision(), revision + 1);
	EXPECT_FALSE(session.player_id());
	EXPECT_FALSE(session.map_id());
	EXPECT_FALSE(session.world_granted());
	EXPECT_TRUE(session.current_character().empty());
	EXPECT_EQ(session.hp(), 0);
	EXPECT_FALSE(session.leave_world()) << "not in the world any more";
}

TEST_F(ProtocolSessionTest, CharacterCountFromTheWorldReturnsToSelection) {
	log_in();
	list(1, { character("Aria") });
	enter_world("Aria", 5);
	list(1, { character("Aria") });
	EXPECT_EQ(session.stage(), SessionStage::character_select);
	EXPECT_FALSE(session.player_id());
	EXPECT_FALSE(session.world_granted());
	EXPECT_EQ(session.hp(), 0);
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Aria" }));
}

TEST_F(ProtocolSessionTest, LegacyFramesStopAtTheFramingLimit) {
	key();
	EXPECT_FALSE(session.seal_for_send(Bytes()));
	EXPECT_FALSE(session.seal_for_send(Bytes(kMaxOutgoingPayload + 1, 0x41)));
	Bytes largest(kMaxOutgoingPayload, 0x42);
	largest[0] = 19;
	const std::optional<Frame> frame = session.seal_for_send(largest);
	ASSERT_TRUE(frame);
	EXPECT_EQ(frame->size(), 5120u);
	// The refused packet left the cipher alone: the next frames still open.
	EXPECT_EQ(server.open(*frame), largest);
	const std::optional<Frame> next = session.seal_for_send(Bytes{ 113, 1 });
	ASSERT_TRUE(next);
	EXPECT_EQ(server.open(*next), (Bytes{ 113, 1 }));
}

TEST_F(ProtocolSessionTest, UndecodablePacketsChangeNothing) {
	log_in();
	list(1, { character("Aria") });
	const std::int32_t revision = session.character_revision();
	feed(Bytes{ 3 });
	feed(Bytes{ 4, 'x' });
	feed(Bytes{ 12, 1, 2 });
	feed(Bytes{ 2 });
	feed(Bytes{ 117, 0, 1 });
	feed(Bytes{ 0x80, 9 });
	EXPECT_EQ(session.stage(), SessionStage::character_select);
	EXPECT_EQ(session.character_revision(), revision);
	EXPECT_FALSE(session.player_id());
}

// The mutual authentication under the legacy cipher, with the server's
// proof required.
class AuthenticatedSessionTest : public ProtocolSessionTest {
protected:
	void SetUp() override {
		secure::SessionConfig config = plain_config();
		config.require_auth = true;
		configure(std::move(config));
		key();
	}

	// Sends the challenge and reads the client's answer.
	secure::ClientAuth challenge() {
		const auto challenge_packet = secure::build_auth_challenge(server_nonce);
		const std::vector<Frame> frames = feed(Bytes(challenge_packet.begin(), challenge_packet.end()));
		EXPECT_EQ(frames.size(), 1u);
		const Bytes packet = server.open(frames.at(0));
		const secure::SecureResult<secure::ClientAuth> auth = secure::parse_client_auth(packet);
		EXPECT_TRUE(auth);
		return auth.value();
	}

	Bytes proof_packet(const secure::ClientAuth &auth, bool correct) {
		secure::Digest proof = secure::server_proof(test_auth_key(), server_nonce, auth.client_nonce);
		if (!correct) {
			proof[31] ^= 1;
		}
		const auto packet = secure::build_auth_proof(proof);
		return Bytes(packet.begin(), packet.end());
	}

	const secure::AuthNonce server_nonce = { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6 };
};

TEST_F(AuthenticatedSessionTest, LoginWaitsForTheServersProof) {
	const secure::ClientAuth auth = challenge();
	EXPECT_EQ(auth.proof, secure::client_proof(test_auth_key(), server_nonce, auth.client_nonce));
	EXPECT_EQ(session.auth_state(), AuthState::challenge_received);
	EXPECT_EQ(session.features() & session_feature::bound_auth, 0);

	EXPECT_TRUE(feed(server_hello()).empty());
	EXPECT_EQ(session.stage(), SessionStage::login_sent);
	EXPECT_TRUE(session.proof_awaited());

	const std::vector<Frame> frames = feed(proof_packet(auth, true));
	ASSERT_EQ(frames.size(), 1u);
	EXPECT_EQ(server.open(frames[0])[0], client_op::login);
	EXPECT_EQ(session.auth_state(), AuthState::server_proven);
	EXPECT_FALSE(session.proof_awaited());
	feed(result(0));
	EXPECT_EQ(session.stage(), SessionStage::character_select);
}

TEST_F(AuthenticatedSessionTest, ResultsBeforeTheProofAnswerNoLogin) {
	const secure::ClientAuth auth = challenge();
	feed(server_hello());
	feed(result(0));
	EXPECT_EQ(session.stage(), SessionStage::login_sent) << "no login went out to be accepted";
	feed(result(8));
	EXPECT_EQ(session.stage(), SessionStage::login_sent) << "nor to be refused";
	EXPECT_EQ(feed(proof_packet(auth, true)).size(), 1u);
}

TEST_F(AuthenticatedSessionTest, WrongProofClosesWithoutSendingTheLogin) {
	const secure::ClientAuth auth = challenge();
	feed(server_hello());
	EXPECT_TRUE(feed(proof_packet(auth, false)).empty());
	EXPECT_EQ(session.stage(), SessionStage::closed);
	EXPECT_EQ(session.reject_reason(), RejectReason::server_auth_failed);
	EXPECT_EQ(session.auth_state(), AuthState::server_proof_wrong);
	EXPECT_FALSE(session.proof_awaited());
}

TEST_F(AuthenticatedSessionTest, WrongProofWithoutRequiredAuthLetsTheLoginGoOn) {
	configure(plain_config());
	server = LegacyServer(kSeed);
	key();
	const secure::ClientAuth auth = challenge();
	EXPECT_EQ(feed(server_hello()).size(), 1u) << "the login does not wait";
	feed(proof_packet(auth, false));
	EXPECT_EQ(session.auth_state(), AuthState::server_proof_wrong);
	feed(result(0));
	EXPECT_EQ(session.stage(), SessionStage::character_select);
}

TEST_F(AuthenticatedSessionTest, VersionPacketWithoutAChallengeCloses) {
	feed(server_hello());
	EXPECT_EQ(session.stage(), SessionStage::closed);
	EXPECT_EQ(session.reject_reason(), RejectReason::server_auth_failed);
}

TEST_F(AuthenticatedSessionTest, RejectionClosesInAnyStage) {
	challenge();
	feed(server_hello());
	feed(Bytes{ 117, 2 });
	EXPECT_EQ(session.stage(), SessionStage::closed);
	EXPECT_EQ(session.reject_reason(), RejectReason::client_auth_refused);
	EXPECT_FALSE(session.proof_awaited());
}

TEST_F(AuthenticatedSessionTest, ProofWatchdogClosesOnlyWhileTheProofIsAwaited) {
	challenge();
	session.expire_proof_wait();
	EXPECT_EQ(session.stage(), SessionStage::awaiting_server_version);
	feed(server_hello());
	session.expire_proof_wait();
	EXPECT_EQ(session.stage(), SessionStage::closed);
	EXPECT_EQ(session.reject_reason(), RejectReason::server_auth_failed);
	EXPECT_FALSE(session.proof_awaited());
}

// The start of the secure handshake under the legacy cipher: a client that
// has sent its key exchange and waits for the confirmation.
class HandshakeStartTest : public ProtocolSessionTest {
protected:
	secure::SessionConfig secure_config(bool require_secure) {
		secure::SessionConfig config = plain_config();
		config.require_secure = require_secure;
		secure::PinnedKeyEntry entry{};
		entry[0] = 3;
		const secure::Key server_private = { 1, 2, 3 };
		const secure::Bytes32 server_public = secure::x25519_base(server_private);
		std::copy(server_public.begin(), server_public.end(), entry.begin() + 1);
		config.pinned_keys = { entry };
		return config;
	}

	Bytes hello(std::vector<std::uint8_t> entries) {
		const secure::AuthNonce random{};
		return secure::build_secure_hello(random, entries).value();
	}
};

TEST_F(HandshakeStartTest, HelloStartsTheKeyExchangeUnderTheLegacyCipher) {
	configure(secure_config(true));
	key();
	const std::vector<Frame> frames = feed(hello({ 0, 7, 3, 255 }));
	ASSERT_EQ(frames.size(), 1u);
	const Bytes exchange = server.open(frames[0]);
	ASSERT_TRUE(secure::parse_secure_key_exchange(exchange));
	EXPECT_EQ(exchange[2], 3);
	EXPECT_EQ(session.secure_state(), SecureState::handshake);

	// Held back while the handshake runs.
	const std::optional<Frame> held = session.seal_for_send(Bytes{ 113, 1 });
	ASSERT_TRUE(held);
	EXPECT_TRUE(held->empty());
	EXPECT_FALSE(session.seal_for_send(Bytes(kMaxOutgoingPayload + 1, 1)));
	EXPECT_EQ(session.pending_packets().size(), 1u);
	// The server's version packet finds the handshake in progress.
	EXPECT_TRUE(feed(server_hello()).empty());
	EXPECT_EQ(session.stage(), SessionStage::login_sent);
	EXPECT_EQ(session.pending_packets().size(), 2u) << "the login waits for the channel too";
}

TEST_F(HandshakeStartTest, UnusableHelloFollowsThePolicy) {
	const std::vector<std::vector<std::uint8_t>> entries = { { 9 }, { 0, 255 } };
	for (const std::vector<std::uint8_t> &list : entries) {
		configure(secure_config(true));
		server = LegacyServer(kSeed);
		key();
		feed(hello(list));
		EXPECT_EQ(session.stage(), SessionStage::closed);
		EXPECT_EQ(session.reject_reason(), RejectReason::secure_missing);
		EXPECT_EQ(session.secure_state(), SecureState::failed);

		configure(secure_config(false));
		server = LegacyServer(kSeed);
		key();
		feed(hello(list));
		EXPECT_EQ(session.secure_state(), SecureState::plain);
		EXPECT_EQ(feed(server_hello()).size(), 1u) << "the login goes out in plain";
	}
	// A hello of the wrong length is no hello at all.
	configure(secure_config(true));
	server = LegacyServer(kSeed);
	key();
	Bytes longer = hello({ 3 });
	longer.push_back(0);
	feed(longer);
	EXPECT_EQ(session.reject_reason(), RejectReason::secure_missing);
}

TEST_F(HandshakeStartTest, VersionPacketWithoutHandshakeClosesWhenTheChannelIsRequired) {
	configure(secure_config(true));
	key();
	feed(server_hello());
	EXPECT_EQ(session.stage(), SessionStage::closed);
	EXPECT_EQ(session.reject_reason(), RejectReason::secure_missing);
}

TEST_F(HandshakeStartTest, HandshakeWatchdogDropsWhatWasHeld) {
	configure(secure_config(true));
	key();
	feed(hello({ 3 }));
	ASSERT_TRUE(session.seal_for_send(Bytes{ 113, 1 }));
	session.expire_secure_handshake();
	EXPECT_EQ(session.stage(), SessionStage::closed);
	EXPECT_EQ(session.reject_reason(), RejectReason::secure_missing);
	EXPECT_EQ(session.secure_state(), SecureState::failed);
	EXPECT_TRUE(session.pending_packets().empty());
	EXPECT_FALSE(session.seal_for_send(Bytes{ 113, 1 }));
}

TEST_F(HandshakeStartTest, ClosedSessionKeepsItsFirstReason) {
	configure(secure_config(true));
	key();
	feed(hello({ 3 }));
	feed(Bytes{ 117, 2 });
	EXPECT_EQ(session.reject_reason(), RejectReason::client_auth_refused);
	session.expire_secure_handshake();
	session.expire_proof_wait();
	EXPECT_EQ(session.reject_reason(), RejectReason::client_auth_refused);
}

TEST_F(HandshakeStartTest, DeclineFollowsThePolicy) {
	configure(secure_config(true));
	key();
	feed(hello({ 3 }));
	feed(Bytes{ 0x80, 2, 0xff });
	EXPECT_EQ(session.reject_reason(), RejectReason::secure_missing);
	EXPECT_EQ(session.secure_state(), SecureState::failed);

	configure(secure_config(false));
	server = LegacyServer(kSeed);
	key();
	server.open(feed(hello({ 3 })).at(0));
	ASSERT_TRUE(session.seal_for_send(Bytes{ 113, 1 }));
	const std::vector<Frame> frames = feed(Bytes{ 0x80, 2 });
	EXPECT_EQ(session.secure_state(), SecureState::plain);
	ASSERT_EQ(frames.size(), 1u);
	EXPECT_EQ(server.open(frames[0]), (Bytes{ 113, 1 }));
	EXPECT_TRUE(session.pending_packets().empty());
}

TEST_F(ProtocolSessionTest, ResetForgetsEverything) {
	log_in();
	list(1, { character("Aria") });
	session.reset();
	EXPECT_EQ(session.stage(), SessionStage::awaiting_key);
	EXPECT_FALSE(session.legacy_keyed());
	EXPECT_TRUE(session.character_names().empty());
	EXPECT_EQ(session.character_revision(), 0);
}

} // namespace
} // namespace vx::proto
