#pragma once

#include "vx_orvane/proto/client_packets.h"
#include "vx_orvane/proto/packet_fields.h"
#include "vx_orvane/proto/secret_bytes.h"
#include "vx_orvane/proto/secure/key_exchange.h"
#include "vx_orvane/proto/secure/secure_channel.h"
#include "vx_orvane/proto/secure/secure_messages.h"
#include "vx_orvane/proto/secure/session_config.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vx::proto {

// Where the connection stands; the numbers are what scripts read.
enum class SessionStage : std::uint8_t {
	awaiting_key = 0, // only the server's key packet is taken
	awaiting_server_version = 1, // legacy cipher keyed, client version sent
	login_sent = 2, // login sent, or held until the server has proven itself
	character_select = 3,
	entering_world = 4,
	in_world = 5,
	closed = 6, // final: see the reject reason
};

// Why a session closed; none while it is open.
enum class RejectReason : std::uint8_t {
	none = 0,
	version_refused = 1,
	login_refused = 2,
	server_auth_failed = 3,
	client_auth_refused = 4,
	secure_missing = 5,
	secure_failed = 6,
};

enum class SecureState : std::uint8_t {
	none = 0,
	handshake = 1,
	established = 2,
	plain = 3, // the server declined and plain was allowed
	failed = 4,
};

enum class AuthState : std::uint8_t {
	none = 0,
	challenge_received = 1,
	server_proven = 2,
	server_proof_wrong = 3,
};

// Bits of ProtocolSession::features().
namespace session_feature {
inline constexpr std::uint8_t binding = 1; // the server's hello carried the binding marker
inline constexpr std::uint8_t send_map = 2; // our sending direction maps opcodes
inline constexpr std::uint8_t recv_map = 4; // the server's sending direction maps opcodes
inline constexpr std::uint8_t bound_auth = 8; // our proof was bound to the channel
} // namespace session_feature

// The result codes that accept a login (and leave a pending character
// operation as it is).
inline constexpr std::uint8_t kAcceptedResultCodes[] = { 0, 1, 2, 24, 25, 33, 34, 35, 37 };
constexpr bool is_accepted_result_code(std::uint8_t code) {
	for (std::uint8_t accepted : kAcceptedResultCodes) {
		if (accepted == code) {
			return true;
		}
	}
	return false;
}
// The result code that completes a pending deletion.
inline constexpr std::uint8_t kResultCharacterDeleted = 5;
// The result code that lets the chosen character into the world.
inline constexpr std::uint8_t kResultWorldGranted = 3;

// The largest client payload a frame may carry.
inline constexpr std::size_t kMaxOutgoingPayload = 5118;

// A byte string of the wire (a name, a text), owned.
using WireBytes = std::vector<std::uint8_t>;
// One complete frame for the stream: u16 little-endian length counting
// itself, then the body.
using Frame = std::vector<std::uint8_t>;

// One slot of the character list, as the server described it.
struct CharacterEntry {
	WireBytes name;
	WireBytes s2;
	std::uint8_t char_class = 0;
	std::uint8_t sex = 0;
	std::uint16_t alignment = 0;
	std::uint16_t hp = 0;
	std::uint16_t mp = 0;
	std::uint8_t c26 = 0;
	std::uint8_t level = 0;
	std::uint8_t str = 0;
	std::uint8_t dex = 0;
	std::uint8_t con = 0;
	std::uint8_t wis = 0;
	std::uint8_t cha = 0;
	std::uint8_t intel = 0;
	std::uint8_t tail_byte = 0;

	bool operator==(const CharacterEntry &) const = default;
};

// The connection-level state machine of the game client. It unlocks the
// stream (legacy cipher, then the secure channel and the mutual
// authentication), logs in, keeps the character list, creates, deletes and
// selects characters, and enters and leaves the world. Every received
// payload passes through handle_payload, which answers with the frames to
// write at once and leaves the plain payload in payload_buffer() for the
// dispatch; every client packet leaves through seal_for_send or one of the
// character operations.
//
// The session never throws, never logs, and never closes the connection
// itself: a failure moves it to `closed` with a reject reason, after which it
// takes and sends nothing. Operations that may send give an optional frame:
// nothing when refused, an empty frame when the packet is held back during
// the secure handshake, else the frame's bytes.
class ProtocolSession {
public:
	// A session that was never configured: stage awaiting_key with no
	// credentials; NetClient holds one of these while it is not connected.
	ProtocolSession() = default;
	ProtocolSession(WireBytes account, std::vector<std::uint8_t> password, secure::SessionConfig config);

	ProtocolSession(const ProtocolSession &) = delete;
	ProtocolSession &operator=(const ProtocolSession &) = delete;
	ProtocolSession(ProtocolSession &&) = default;
	ProtocolSession &operator=(ProtocolSession &&) = default;
	~ProtocolSession() = default;

	// Back to an unconfigured session; every secret it held is wiped.
	void reset();

	// Takes one received payload (a frame's bytes after the length) and gives
	// the frames to send now, in order.
	std::vector<Frame> handle_payload(ByteView payload);
	// The payload last handled, deciphered; empty when it was dropped.
	ByteView payload_buffer() const { return ByteView(payload_buffer_.data(), payload_buffer_.size()); }

	// The path of every other client packet. Refused before the legacy
	// cipher is keyed and once the session is closed.
	std::optional<Frame> seal_for_send(ByteView packet);

	std::optional<Frame> create_character(std::uint64_t slot, const CharacterCreation &creation);
	std::optional<Frame> delete_character(std::uint64_t slot);
	std::optional<Frame> select_character(ByteView name);
	std::optional<Frame> leave_world();

	// The watchdogs of the poll loop: the server's proof or the secure
	// handshake took too long. Each closes the session (reason 3 or 5) only
	// while its wait is still on and the session is open.
	void expire_proof_wait();
	void expire_secure_handshake();

	bool character_list_complete() const;

	SessionStage stage() const { return stage_; }
	RejectReason reject_reason() const { return reject_reason_; }
	AuthState auth_state() const { return auth_state_; }
	SecureState secure_state() const { return secure_state_; }
	std::uint8_t features() const { return features_; }
	bool proof_awaited() const { return proof_awaited_; }
	bool auth_after_handshake() const { return auth_after_handshake_; }
	bool legacy_keyed() const { return legacy_keyed_; }
	bool secure_active() const { return secure_active_; }
	std::uint32_t server_version() const { return server_version_; }
	std::optional<std::uint32_t> player_id() const { return player_id_; }
	std::optional<std::uint16_t> map_id() const { return map_id_; }
	std::uint16_t hp() const { return hp_; }
	std::uint16_t hp_max() const { return hp_max_; }
	std::uint16_t mp() const { return mp_; }
	std::uint16_t mp_max() const { return mp_max_; }
	const std::vector<WireBytes> &character_names() const { return character_names_; }
	const std::vector<CharacterEntry> &character_entries() const { return character_entries_; }
	const WireBytes &current_character() const { return current_character_; }
	std::int32_t character_revision() const { return character_revision_; }
	std::uint8_t expected_characters() const { return expected_characters_; }
	bool list_header_received() const { return list_header_received_; }
	bool world_granted() const { return world_granted_; }
	std::optional<std::uint64_t> pending_create_slot() const { return pending_create_slot_; }
	std::optional<std::uint64_t> pending_delete_slot() const { return pending_delete_slot_; }
	bool character_operation_pending() const { return pending_create_slot_ || pending_delete_slot_; }
	// Packets held back while the secure handshake runs; they may hold the
	// login, so they are wiped when they go.
	const std::vector<SecretBytes> &pending_packets() const { return pending_packets_; }

private:
	// Receiving.
	bool unlock_payload(ByteView payload);
	void act_on_payload();
	void on_session_seed();
	void on_server_hello();
	void on_result_code(std::uint8_t code);
	void on_character_count();
	void on_character_info();
	void on_object_appear();
	void on_character_status();
	void on_auth_message();
	void on_secure_message();
	void on_secure_hello();
	void on_key_confirm();
	void on_secure_decline();
	void on_secure_features();

	// Sending.
	std::optional<Frame> send_packet(ByteView packet);
	std::optional<Frame> seal_frame(ByteView packet);
	void emit(const std::optional<Frame> &frame);
	void send_client_auth();
	void flush_pending_packets();
	void log_in();
	std::optional<Frame> enter_world(const WireBytes &name);

	// Closing.
	void close(RejectReason reason);
	void close_handshake(RejectReason reason);
	// Back from the world to the character list: what belonged to the
	// character in play is dropped.
	void leave_world_state();
	void bump_character_revision();

	WireBytes account_;
	SecretBytes password_;
	secure::SessionConfig config_;

	SessionStage stage_ = SessionStage::awaiting_key;
	RejectReason reject_reason_ = RejectReason::none;

	bool legacy_keyed_ = false;
	std::uint64_t legacy_recv_key_ = 0;
	std::uint64_t legacy_send_key_ = 0;

	std::uint32_t server_version_ = 0;
	std::optional<std::uint16_t> map_id_;
	std::optional<std::uint32_t> player_id_;
	std::uint16_t hp_ = 0;
	std::uint16_t hp_max_ = 0;
	std::uint16_t mp_ = 0;
	std::uint16_t mp_max_ = 0;

	std::vector<WireBytes> character_names_;
	std::vector<CharacterEntry> character_entries_;
	WireBytes current_character_;
	bool world_granted_ = false;
	bool list_header_received_ = false;
	std::optional<std::uint64_t> pending_create_slot_;
	std::optional<std::uint64_t> pending_delete_slot_;
	std::int32_t character_revision_ = 0;
	std::uint8_t expected_characters_ = 0;

	std::vector<std::uint8_t> payload_buffer_;
	std::vector<Frame> output_;

	AuthState auth_state_ = AuthState::none;
	bool proof_awaited_ = false;
	secure::AuthNonce server_nonce_{};
	secure::AuthNonce client_nonce_{};
	bool auth_after_handshake_ = false;
	bool bound_auth_ = false;

	SecureState secure_state_ = SecureState::none;
	secure::KeyExchangeState key_exchange_;
	secure::SecureChannel channel_;
	bool secure_active_ = false;
	std::uint8_t features_ = 0;

	std::vector<SecretBytes> pending_packets_;
};

} // namespace vx::proto
