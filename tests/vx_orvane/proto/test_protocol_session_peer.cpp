#include "vx_orvane/proto/protocol_session.h"

#include "tests/vx_orvane/proto/peer/frame_stream.h"
#include "tests/vx_orvane/proto/peer/game_peer.h"

#include "vx_orvane/proto/client_packets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The client's session against the test server, joined by an in-memory byte
// pipe, from the key packet to the world and back, with and without the
// secure channel.
namespace vx::proto {
namespace {

using test_peer::Bytes;
using test_peer::GamePeer;
using test_peer::PeerConfig;

constexpr std::string_view kAccount = "tester";
constexpr std::string_view kPassword = "correct horse 7";

Bytes bytes_of(std::string_view text) {
	return Bytes(text.begin(), text.end());
}

ByteView view_of(std::string_view text) {
	return ByteView(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

template <typename Container>
bool contains(const Bytes &haystack, const Container &needle) {
	return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

secure::Key filled_key(std::uint8_t first) {
	secure::Key key{};
	for (std::size_t i = 0; i < key.size(); i++) {
		key[i] = static_cast<std::uint8_t>(first + 3 * i);
	}
	return key;
}

const test_peer::ServerKey kServerKey{ 3, filled_key(0x21) };
const secure::Key kAuthKey = filled_key(0x90);

test_peer::PeerCharacter peer_character(std::string name, std::uint8_t char_class, std::uint32_t object_id) {
	test_peer::PeerCharacter c;
	c.name = std::move(name);
	c.char_class = char_class;
	c.level = 12;
	c.stats = { 16, 12, 14, 9, 12, 8 };
	c.hp = 48;
	c.hp_max = 50;
	c.mp = 7;
	c.mp_max = 9;
	c.object_id = object_id;
	return c;
}

PeerConfig peer_config(bool secure) {
	PeerConfig config;
	config.secure = secure ? test_peer::SecureOffer::offer : test_peer::SecureOffer::none;
	config.keys = { kServerKey };
	config.auth_key = kAuthKey;
	config.accounts[std::string(kAccount)] = { std::string(kPassword),
		{ peer_character("Aria", 1, 0x1001), peer_character("Borin", 0, 0x1002) } };
	config.accounts["other"] = { "other pass", { peer_character("Taken", 2, 0x2001) } };
	return config;
}

secure::SessionConfig client_config(bool secure) {
	secure::SessionConfig config;
	config.auth_key = kAuthKey;
	config.pinned_keys = { kServerKey.pinned() };
	config.require_auth = true;
	config.require_secure = secure;
	return config;
}

CharacterCreation creation_of(std::string_view name) {
	CharacterCreation creation;
	creation.name = view_of(name);
	creation.char_class = 1;
	creation.stats = { 20, 12, 14, 9, 12, 8 };
	return creation;
}

std::vector<std::string> names_of(const ProtocolSession &session) {
	std::vector<std::string> names;
	for (const WireBytes &name : session.character_names()) {
		names.emplace_back(name.begin(), name.end());
	}
	return names;
}

// A client session and the test server joined by a byte pipe. Delivery is
// explicit, so a test can stop the conversation at any point; everything
// that crosses the pipe is kept for inspection.
class SessionOverPipe {
public:
	SessionOverPipe(secure::SessionConfig client, PeerConfig server, std::string_view account = kAccount,
		std::string_view password = kPassword) :
			session(bytes_of(account), bytes_of(password), std::move(client)),
			peer(std::move(server)) {}

	void connect() {
		peer.start();
		run();
	}

	// The server's pending bytes to the client, which answers at once.
	bool deliver_to_client() {
		const Bytes bytes = peer.take_output();
		if (bytes.empty()) {
			return false;
		}
		to_client.insert(to_client.end(), bytes.begin(), bytes.end());
		pipe.to_client.write(bytes);
		client_input.append(pipe.to_client.take_all());
		while (std::optional<Bytes> payload = client_input.next()) {
			for (const Frame &frame : session.handle_payload(*payload)) {
				pipe.to_server.write(frame);
			}
			dispatched.emplace_back(session.payload_buffer().begin(), session.payload_buffer().end());
		}
		return true;
	}

	bool deliver_to_server() {
		const Bytes bytes = pipe.to_server.take_all();
		if (bytes.empty()) {
			return false;
		}
		to_server.insert(to_server.end(), bytes.begin(), bytes.end());
		peer.receive(bytes);
		return true;
	}

	// Until neither side has anything more to say.
	void run() {
		for (int round = 0; round < 64; round++) {
			const bool to_peer = deliver_to_server();
			const bool to_session = deliver_to_client();
			if (!to_peer && !to_session) {
				return;
			}
		}
		ADD_FAILURE() << "the conversation did not settle";
	}

	// Writes the frame of a request and lets both sides answer.
	void send(const std::optional<Frame> &frame) {
		ASSERT_TRUE(frame.has_value()) << "the session refused the request";
		pipe.to_server.write(*frame);
		run();
	}

	std::vector<std::uint8_t> dispatched_opcodes() const {
		std::vector<std::uint8_t> opcodes;
		for (const Bytes &payload : dispatched) {
			if (!payload.empty()) {
				opcodes.push_back(payload[0]);
			}
		}
		return opcodes;
	}

	ProtocolSession session;
	GamePeer peer;
	test_peer::BytePipe pipe;
	test_peer::FrameReader client_input;
	std::vector<Bytes> dispatched;
	Bytes to_server;
	Bytes to_client;
};

class SessionWithPeer : public ::testing::TestWithParam<bool> {
protected:
	bool secure() const { return GetParam(); }
	SessionOverPipe link() const { return SessionOverPipe(client_config(secure()), peer_config(secure())); }
};

INSTANTIATE_TEST_SUITE_P(Channel, SessionWithPeer, ::testing::Values(true, false),
	[](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Secure" : "Legacy"; });

TEST_P(SessionWithPeer, LogsInListsCreatesAndEntersTheWorld) {
	SessionOverPipe link = this->link();
	link.connect();

	ProtocolSession &session = link.session;
	EXPECT_EQ(session.stage(), SessionStage::character_select);
	EXPECT_EQ(session.reject_reason(), RejectReason::none);
	EXPECT_EQ(session.auth_state(), AuthState::server_proven);
	EXPECT_EQ(session.secure_state(), secure() ? SecureState::established : SecureState::none);
	EXPECT_EQ(session.server_version(), 10302u);
	EXPECT_TRUE(link.peer.client_authenticated());
	EXPECT_EQ(link.peer.logged_in_account(), kAccount);
	EXPECT_TRUE(session.character_list_complete());
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Aria", "Borin" }));
	EXPECT_EQ(session.character_entries()[0].level, 12);
	EXPECT_EQ(session.character_entries()[1].char_class, 0);

	link.send(session.create_character(2, creation_of("Cyra")));
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Aria", "Borin", "Cyra" }));
	EXPECT_FALSE(session.character_operation_pending());
	EXPECT_EQ(link.peer.account(std::string(kAccount))->characters.size(), 3u);

	link.send(session.select_character(view_of("Cyra")));
	EXPECT_EQ(session.stage(), SessionStage::in_world);
	EXPECT_TRUE(session.world_granted());
	const std::uint32_t cyra_id = link.peer.account(std::string(kAccount))->characters[2].object_id;
	EXPECT_EQ(session.player_id(), cyra_id);
	EXPECT_EQ(session.map_id(), 4u);
	EXPECT_EQ(link.peer.character_in_world(), "Cyra");

	// World packets reach the dispatch in plain, opcode first.
	const std::vector<std::uint8_t> opcodes = link.dispatched_opcodes();
	for (std::uint8_t opcode : { 3, 4, 5, 12, 90, 11 }) {
		EXPECT_NE(std::find(opcodes.begin(), opcodes.end(), opcode), opcodes.end()) << int(opcode);
	}

	link.send(session.seal_for_send(Bytes{ client_op::ping, 1 }));
	EXPECT_EQ(link.peer.received_opcodes().back(), client_op::ping);

	link.send(session.leave_world());
	EXPECT_EQ(session.stage(), SessionStage::character_select);
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Aria", "Borin", "Cyra" }));
	EXPECT_EQ(link.peer.violations(), 0);
}

TEST_P(SessionWithPeer, DeletesACharacter) {
	SessionOverPipe link = this->link();
	link.connect();
	ProtocolSession &session = link.session;
	const std::int32_t revision = session.character_revision();

	link.send(session.delete_character(0));
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "", "Borin" }));
	EXPECT_GT(session.character_revision(), revision);
	EXPECT_FALSE(session.character_operation_pending());
	const auto &left = link.peer.account(std::string(kAccount))->characters;
	ASSERT_EQ(left.size(), 1u);
	EXPECT_EQ(left[0].name, "Borin");

	// The freed slot takes a new character.
	link.send(session.create_character(0, creation_of("Dara")));
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Dara", "Borin" }));
	EXPECT_EQ(link.peer.violations(), 0);
}

TEST_P(SessionWithPeer, ServerRefusalClearsThePendingCreation) {
	SessionOverPipe link = this->link();
	link.connect();
	ProtocolSession &session = link.session;

	link.send(session.create_character(2, creation_of("Taken")));
	EXPECT_FALSE(session.character_operation_pending());
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Aria", "Borin" }));
	EXPECT_EQ(session.stage(), SessionStage::character_select);
	link.send(session.create_character(2, creation_of("Fresh")));
	EXPECT_EQ(names_of(session), (std::vector<std::string>{ "Aria", "Borin", "Fresh" }));
}

TEST_P(SessionWithPeer, AutoSelectEntersTheWorldWithTheFirstCharacter) {
	secure::SessionConfig config = client_config(secure());
	config.auto_select_first = true;
	SessionOverPipe link(std::move(config), peer_config(secure()));
	link.connect();
	EXPECT_EQ(link.session.stage(), SessionStage::in_world);
	EXPECT_EQ(link.session.current_character(), bytes_of("Aria"));
	EXPECT_EQ(link.session.player_id(), 0x1001u);
}

TEST_P(SessionWithPeer, ServerCanSendTheListAgainFromTheWorld) {
	SessionOverPipe link = this->link();
	link.connect();
	link.send(link.session.select_character(view_of("Borin")));
	ASSERT_EQ(link.session.stage(), SessionStage::in_world);
	link.peer.send_character_list();
	link.run();
	EXPECT_EQ(link.session.stage(), SessionStage::character_select);
	EXPECT_FALSE(link.session.player_id());
	EXPECT_EQ(names_of(link.session), (std::vector<std::string>{ "Aria", "Borin" }));
}

TEST_P(SessionWithPeer, WrongCredentialsCloseTheSession) {
	struct Case {
		const char *what;
		std::string_view account;
		std::string_view password;
	};
	const Case cases[] = {
		{ "wrong password", kAccount, "correct horse 8" },
		{ "unknown account", "nobody", kPassword },
		{ "another account's password", kAccount, "other pass" },
		{ "empty password", kAccount, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		SessionOverPipe link(client_config(secure()), peer_config(secure()), c.account, c.password);
		link.connect();
		EXPECT_EQ(link.session.stage(), SessionStage::closed);
		EXPECT_EQ(link.session.reject_reason(), RejectReason::login_refused);
		EXPECT_EQ(link.peer.refused_logins(), 1);
		EXPECT_TRUE(link.session.character_names().empty());
		EXPECT_FALSE(link.session.seal_for_send(Bytes{ client_op::ping, 1 }));
	}
}

TEST_P(SessionWithPeer, RefusedVersionClosesBeforeTheLogin) {
	PeerConfig config = peer_config(secure());
	config.refuse_version = true;
	SessionOverPipe link(client_config(secure()), std::move(config));
	link.connect();
	EXPECT_EQ(link.session.stage(), SessionStage::closed);
	EXPECT_EQ(link.session.reject_reason(), RejectReason::version_refused);
	EXPECT_EQ(link.peer.received_opcodes(), (std::vector<std::uint8_t>{ client_op::client_version }));
}

TEST_P(SessionWithPeer, ServerThatCannotProveItselfNeverSeesThePassword) {
	struct Case {
		const char *what;
		test_peer::ProofAnswer answer;
		secure::Key client_key;
		RejectReason reason;
	};
	const Case cases[] = {
		{ "wrong server proof", test_peer::ProofAnswer::wrong, kAuthKey, RejectReason::server_auth_failed },
		{ "server rejects a good proof", test_peer::ProofAnswer::reject, kAuthKey, RejectReason::client_auth_refused },
		{ "client holds another key", test_peer::ProofAnswer::correct, filled_key(0x91), RejectReason::client_auth_refused },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		PeerConfig server = peer_config(secure());
		server.proof_answer = c.answer;
		secure::SessionConfig client = client_config(secure());
		client.auth_key = c.client_key;
		SessionOverPipe link(std::move(client), std::move(server));
		link.connect();
		EXPECT_EQ(link.session.stage(), SessionStage::closed);
		EXPECT_EQ(link.session.reject_reason(), c.reason);
		const std::vector<std::uint8_t> &received = link.peer.received_opcodes();
		EXPECT_EQ(std::count(received.begin(), received.end(), client_op::login), 0);
		EXPECT_FALSE(contains(link.to_server, kPassword));
	}
}

TEST_P(SessionWithPeer, ServerWithoutAChallengeIsRefusedWhenItsProofIsRequired) {
	PeerConfig server = peer_config(secure());
	server.challenge = false;
	server.require_client_auth = false;
	SessionOverPipe link(client_config(secure()), std::move(server));
	link.connect();
	EXPECT_EQ(link.session.reject_reason(), RejectReason::server_auth_failed);

	secure::SessionConfig client = client_config(secure());
	client.require_auth = false;
	PeerConfig lenient = peer_config(secure());
	lenient.challenge = false;
	lenient.require_client_auth = false;
	SessionOverPipe without(std::move(client), std::move(lenient));
	without.connect();
	EXPECT_EQ(without.session.stage(), SessionStage::character_select);
	EXPECT_EQ(without.session.auth_state(), AuthState::none);
}

TEST_P(SessionWithPeer, NoSecretIsPrintedOrSentInTheClear) {
	::testing::internal::CaptureStdout();
	::testing::internal::CaptureStderr();
	{
		SessionOverPipe link = this->link();
		link.connect();
		link.send(link.session.select_character(view_of("Aria")));
		link.send(link.session.leave_world());
		EXPECT_EQ(link.session.stage(), SessionStage::character_select);
		EXPECT_FALSE(contains(link.to_server, kAuthKey));
		EXPECT_FALSE(contains(link.to_client, kAuthKey));
		EXPECT_FALSE(contains(link.to_server, kServerKey.private_key));
		EXPECT_FALSE(contains(link.to_client, kServerKey.private_key));
		if (secure()) {
			EXPECT_FALSE(contains(link.to_server, kPassword));
		}
		// Refusals and failures are silent too.
		SessionOverPipe refused(client_config(secure()), peer_config(secure()), kAccount, "guess");
		refused.connect();
		EXPECT_EQ(refused.session.stage(), SessionStage::closed);
	}
	EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

class SecureSessionWithPeer : public ::testing::Test {};

TEST_F(SecureSessionWithPeer, ChannelBindsTheProofsAndMapsOpcodesBothWays) {
	SessionOverPipe link(client_config(true), peer_config(true));
	link.connect();
	using namespace session_feature;
	EXPECT_EQ(link.session.features(), binding | send_map | recv_map | bound_auth);
	EXPECT_TRUE(link.peer.proof_was_bound());
	EXPECT_TRUE(link.peer.client_maps_opcodes());
	// The client's first sealed payloads: its features, then its proof.
	const std::vector<std::uint8_t> &received = link.peer.received_opcodes();
	ASSERT_GE(received.size(), 4u);
	EXPECT_EQ(received[1], secure::kSecureOpcode);
	EXPECT_EQ(received[2], secure::kSecureOpcode);
	EXPECT_EQ(received[3], secure::kAuthClientOpcode);
}

TEST_F(SecureSessionWithPeer, WithoutTheMapWishOnlyTheServerMaps) {
	secure::SessionConfig client = client_config(true);
	client.opmap = false;
	PeerConfig server = peer_config(true);
	server.binding_marker = false;
	SessionOverPipe link(std::move(client), std::move(server));
	link.connect();
	EXPECT_EQ(link.session.stage(), SessionStage::character_select);
	EXPECT_EQ(link.session.features(), session_feature::recv_map);
	EXPECT_FALSE(link.peer.client_maps_opcodes());
	EXPECT_FALSE(link.peer.proof_was_bound());
	EXPECT_EQ(link.peer.violations(), 0);
}

TEST_F(SecureSessionWithPeer, TamperedRecordClosesTheSessionForGood) {
	SessionOverPipe link(client_config(true), peer_config(true));
	link.connect();
	ProtocolSession &session = link.session;
	ASSERT_EQ(session.stage(), SessionStage::character_select);
	const std::int32_t revision = session.character_revision();
	const std::size_t dispatched = link.dispatched.size();

	link.peer.tamper_next_record();
	link.peer.send_character_list();
	link.run();
	EXPECT_EQ(session.stage(), SessionStage::closed);
	EXPECT_EQ(session.reject_reason(), RejectReason::secure_failed);
	EXPECT_EQ(session.secure_state(), SecureState::failed);
	ASSERT_GT(link.dispatched.size(), dispatched);
	// Nothing of the forged record, nor of the sound records behind it,
	// reaches the dispatch or the lists.
	for (std::size_t i = dispatched; i < link.dispatched.size(); i++) {
		EXPECT_TRUE(link.dispatched[i].empty());
	}
	EXPECT_EQ(session.character_revision(), revision);
	link.peer.send_character_list();
	link.run();
	EXPECT_EQ(session.reject_reason(), RejectReason::secure_failed);
	EXPECT_EQ(session.character_revision(), revision);

	// And nothing more goes out.
	EXPECT_FALSE(session.seal_for_send(Bytes{ client_op::ping, 1 }));
	EXPECT_FALSE(session.create_character(2, creation_of("Cyra")));
	EXPECT_FALSE(session.select_character(view_of("Aria")));
}

TEST_F(SecureSessionWithPeer, TamperedFirstRecordStopsTheLogin) {
	SessionOverPipe link(client_config(true), peer_config(true));
	link.peer.tamper_next_record();
	link.connect();
	EXPECT_EQ(link.session.reject_reason(), RejectReason::secure_failed);
	EXPECT_FALSE(contains(link.to_server, kPassword));
	const std::vector<std::uint8_t> &received = link.peer.received_opcodes();
	EXPECT_EQ(std::count(received.begin(), received.end(), client_op::login), 0);
}

TEST_F(SecureSessionWithPeer, PacketsHeldDuringTheHandshakeFollowTheConfirmation) {
	SessionOverPipe link(client_config(true), peer_config(true));
	link.peer.start();
	link.deliver_to_client(); // key packet: the client answers with its version
	link.deliver_to_server(); // the server sends hello, challenge, version
	link.deliver_to_client(); // key exchange out; proof answer and login wait
	ASSERT_EQ(link.session.secure_state(), SecureState::handshake);
	ASSERT_TRUE(link.session.proof_awaited());
	ASSERT_TRUE(link.session.auth_after_handshake());

	const std::optional<Frame> held = link.session.seal_for_send(Bytes{ client_op::ping, 7 });
	ASSERT_TRUE(held);
	EXPECT_TRUE(held->empty());
	link.run();

	const std::vector<std::uint8_t> &received = link.peer.received_opcodes();
	// version, key exchange, features, proof, the held ping, then the login
	// once the server has proven itself.
	const std::vector<std::uint8_t> expected = { client_op::client_version, secure::kSecureOpcode, secure::kSecureOpcode,
		secure::kAuthClientOpcode, client_op::ping, client_op::login };
	ASSERT_GE(received.size(), expected.size());
	EXPECT_EQ(std::vector<std::uint8_t>(received.begin(), received.begin() + expected.size()), expected);
	EXPECT_EQ(link.session.stage(), SessionStage::character_select);
	EXPECT_TRUE(link.session.pending_packets().empty());
}

TEST_F(SecureSessionWithPeer, DeclinedChannelFollowsThePolicy) {
	PeerConfig declining = peer_config(true);
	declining.secure = test_peer::SecureOffer::decline;
	SessionOverPipe required(client_config(true), declining);
	required.connect();
	EXPECT_EQ(required.session.reject_reason(), RejectReason::secure_missing);
	EXPECT_EQ(required.session.secure_state(), SecureState::failed);

	SessionOverPipe allowed(client_config(false), std::move(declining));
	allowed.connect();
	EXPECT_EQ(allowed.session.secure_state(), SecureState::plain);
	EXPECT_EQ(allowed.session.stage(), SessionStage::character_select);
	allowed.send(allowed.session.select_character(view_of("Borin")));
	EXPECT_EQ(allowed.session.stage(), SessionStage::in_world);
	EXPECT_EQ(allowed.peer.violations(), 0);
}

TEST_F(SecureSessionWithPeer, ServerWithoutTheChannelIsRefusedWhenItIsRequired) {
	SessionOverPipe link(client_config(true), peer_config(false));
	link.connect();
	EXPECT_EQ(link.session.stage(), SessionStage::closed);
	EXPECT_EQ(link.session.reject_reason(), RejectReason::secure_missing);
	EXPECT_FALSE(contains(link.to_server, kPassword));
}

TEST_F(SecureSessionWithPeer, ServerKeyMustBeThePinnedOne) {
	// Another key under the pinned id: the confirmation cannot match.
	PeerConfig impostor = peer_config(true);
	impostor.keys = { test_peer::ServerKey{ kServerKey.id, filled_key(0x55) } };
	SessionOverPipe wrong_key(client_config(true), std::move(impostor));
	wrong_key.connect();
	EXPECT_EQ(wrong_key.session.reject_reason(), RejectReason::secure_failed);
	EXPECT_FALSE(contains(wrong_key.to_server, kPassword));

	// No pinned id at all: the exchange cannot start.
	PeerConfig unknown = peer_config(true);
	unknown.keys = { test_peer::ServerKey{ 9, kServerKey.private_key } };
	SessionOverPipe no_id(client_config(true), std::move(unknown));
	no_id.connect();
	EXPECT_EQ(no_id.session.reject_reason(), RejectReason::secure_missing);
}

} // namespace
} // namespace vx::proto
