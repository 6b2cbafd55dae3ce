#pragma once

#include "tests/vx_orvane/proto/peer/frame_stream.h"

#include "vx_orvane/proto/packet_fields.h"
#include "vx_orvane/proto/secure/crypto_types.h"
#include "vx_orvane/proto/secure/key_exchange.h"
#include "vx_orvane/proto/secure/secure_channel.h"
#include "vx_orvane/proto/secure/secure_messages.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A small game server: the server's side of the connection from the key
// packet to the world. It keys the legacy cipher, offers (or declines) the
// secure channel under its static keys, challenges the client and proves
// itself, checks logins against its accounts, keeps each account's
// characters, creates and deletes them and lets one into the world. It is
// driven by bytes (receive, take_output), so it runs over a socket as well
// as over an in-memory pipe, and it never prints anything.
namespace vx::test_peer {

namespace secure = proto::secure;

// Result codes this server answers with.
namespace result_code {
inline constexpr std::uint8_t login_accepted = 0;
inline constexpr std::uint8_t world_granted = 3;
inline constexpr std::uint8_t character_deleted = 5;
inline constexpr std::uint8_t login_refused = 8;
inline constexpr std::uint8_t create_refused = 9;
inline constexpr std::uint8_t delete_refused = 10;
inline constexpr std::uint8_t enter_refused = 11;
} // namespace result_code

// One static key of the server, announced in its hello under `id`.
struct ServerKey {
	std::uint8_t id = 1;
	secure::Key private_key{};

	// The entry a client pins for this key: the id, then the public key.
	secure::PinnedKeyEntry pinned() const;
};

struct PeerCharacter {
	std::string name;
	std::string s2;
	std::uint8_t char_class = 0;
	std::uint8_t sex = 0;
	std::int16_t alignment = 0;
	std::uint8_t level = 1;
	// In the order of the create packet; listed as str, dex, con, wis, cha, intel.
	std::array<std::uint8_t, 6> stats{};
	std::uint16_t hp = 0;
	std::uint16_t hp_max = 0;
	std::uint16_t mp = 0;
	std::uint16_t mp_max = 0;
	std::uint32_t object_id = 0;
};

struct PeerAccount {
	std::string password;
	std::vector<PeerCharacter> characters;
};

enum class SecureOffer : std::uint8_t {
	none, // no hello: the connection stays under the legacy cipher
	offer, // hello, key exchange, sealed records
	decline, // hello, then a decline of the client's key exchange
};

// What the server answers to a correct client proof.
enum class ProofAnswer : std::uint8_t {
	correct,
	wrong, // a proof that does not verify
	reject, // an AuthReject although the client proved itself
};

struct PeerConfig {
	std::uint32_t seed = 0x5eed1234;
	std::uint32_t server_version = 10302;
	bool refuse_version = false;

	SecureOffer secure = SecureOffer::offer;
	std::vector<ServerKey> keys;
	bool binding_marker = true;
	bool opcode_map_marker = true;
	// Announce and apply the opcode map on the server's own sending direction.
	bool map_own_sending = true;

	bool challenge = true;
	secure::Key auth_key{};
	// Refuse a login until the client has proven that it knows the key.
	bool require_client_auth = true;
	ProofAnswer proof_answer = ProofAnswer::correct;

	std::map<std::string, PeerAccount> accounts;
	std::uint32_t next_object_id = 0x00100000;
	std::uint16_t map_id = 4;
	std::uint16_t map_x = 0x8120;
	std::uint16_t map_y = 0x7f40;
};

enum class PeerStage : std::uint8_t {
	not_started,
	awaiting_client_version,
	awaiting_login,
	character_select,
	in_world,
	closed, // the client broke the protocol or failed the channel
};

class GamePeer {
public:
	explicit GamePeer(PeerConfig config);

	// Sends the key packet in plain and keys the legacy cipher.
	void start();
	// Takes bytes from the client; every whole frame is handled at once.
	void receive(proto::ByteView bytes);
	// The bytes to deliver to the client.
	Bytes take_output() { return std::exchange(output_, Bytes()); }

	// Sends one server packet through the current cipher.
	void send(proto::ByteView payload);
	// Corrupts the next sealed record on its way out.
	void tamper_next_record() { tamper_next_ = true; }
	// Sends the account's character list again: from the world this takes
	// the client back to its character selection.
	void send_character_list();

	PeerStage stage() const { return stage_; }
	bool channel_active() const { return channel_active_; }
	bool client_authenticated() const { return client_authenticated_; }
	bool client_maps_opcodes() const { return channel_.recv_map_on; }
	bool proof_was_bound() const { return proof_bound_; }
	const std::string &logged_in_account() const { return account_; }
	const std::string &character_in_world() const { return in_world_; }
	const PeerAccount *account(const std::string &name) const;
	// The plain opcode of every payload received, in order.
	const std::vector<std::uint8_t> &received_opcodes() const { return received_opcodes_; }
	// Client packets that were malformed, out of place or failed to open.
	int violations() const { return violations_; }
	int refused_logins() const { return refused_logins_; }

private:
	void handle_frame(proto::ByteView frame_payload);
	void handle_packet(proto::ByteView packet);
	void on_client_version(proto::ByteView packet);
	void on_secure_message(proto::ByteView packet);
	void on_key_exchange(proto::ByteView packet);
	void on_client_features(proto::ByteView packet);
	void on_client_auth(proto::ByteView packet);
	void on_login(proto::ByteView packet);
	void on_create(proto::ByteView packet);
	void on_delete(proto::ByteView packet);
	void on_enter_world(proto::ByteView packet);
	void on_leave_world();
	void send_result(std::uint8_t code);
	void violation();
	PeerAccount &current_account();
	bool name_taken(proto::ByteView name) const;

	PeerConfig config_;
	PeerStage stage_ = PeerStage::not_started;
	FrameReader input_;
	Bytes output_;

	std::uint64_t legacy_send_key_ = 0;
	std::uint64_t legacy_recv_key_ = 0;
	Bytes hello_;
	bool key_exchange_done_ = false;
	bool channel_active_ = false;
	secure::SecureChannel channel_;
	bool tamper_next_ = false;

	bool challenge_sent_ = false;
	secure::AuthNonce server_nonce_{};
	bool client_authenticated_ = false;
	bool proof_bound_ = false;

	std::string account_;
	std::string in_world_;
	std::vector<std::uint8_t> received_opcodes_;
	int violations_ = 0;
	int refused_logins_ = 0;
};

} // namespace vx::test_peer
