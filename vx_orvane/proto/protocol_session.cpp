#include "vx_orvane/proto/protocol_session.h"

#include "vx_orvane/proto/character_limits.h"
#include "vx_orvane/proto/character_packets.h"
#include "vx_orvane/proto/login_packets.h"
#include "vx_orvane/proto/object_packets.h"
#include "vx_orvane/proto/secure/auth_proof.h"
#include "vx_orvane/proto/secure/constant_time.h"
#include "vx_orvane/proto/secure/legacy_cipher.h"
#include "vx_orvane/proto/secure/random_bytes.h"
#include "vx_orvane/proto/server_opcodes.h"

#include <algorithm>
#include <array>

namespace vx::proto {

namespace {

constexpr std::size_t kFrameHeaderSize = 2;

// Opcodes whose packet carries a result code the session reads.
constexpr bool is_result_opcode(std::uint8_t opcode) {
	switch (opcode) {
		case 1:
		case 2:
		case 6:
		case 7:
		case 8:
		case 9:
		case 103:
			return true;
		default:
			return false;
	}
}

WireBytes to_bytes(ByteView view) {
	return WireBytes(view.begin(), view.end());
}

bool same_bytes(const WireBytes &a, ByteView b) {
	return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

CharacterEntry entry_from(const CharacterInfo &info) {
	CharacterEntry entry;
	entry.name = to_bytes(info.name);
	entry.s2 = to_bytes(info.s2);
	entry.char_class = info.char_class;
	entry.sex = info.sex;
	entry.alignment = static_cast<std::uint16_t>(info.alignment);
	entry.hp = info.hp;
	entry.mp = info.mp;
	entry.c26 = info.c26;
	entry.level = info.level;
	entry.str = info.str;
	entry.dex = info.dex;
	entry.con = info.con;
	entry.wis = info.wis;
	entry.cha = info.cha;
	entry.intel = info.intel;
	entry.tail_byte = info.tail_byte;
	return entry;
}

// The length field counts the whole frame, its own two bytes included.
void write_frame_length(Frame &frame) {
	frame[0] = static_cast<std::uint8_t>(frame.size());
	frame[1] = static_cast<std::uint8_t>(frame.size() >> 8);
}

} // namespace

ProtocolSession::ProtocolSession(WireBytes account, std::vector<std::uint8_t> password, secure::SessionConfig config) :
		account_(std::move(account)), password_(std::move(password)), config_(std::move(config)) {}

void ProtocolSession::reset() {
	*this = ProtocolSession();
}

bool ProtocolSession::character_list_complete() const {
	return list_header_received_ && character_names_.size() >= expected_characters_;
}

// Receiving -----------------------------------------------------------------

std::vector<Frame> ProtocolSession::handle_payload(ByteView payload) {
	output_.clear();
	payload_buffer_.clear();
	if (stage_ == SessionStage::closed || payload.empty()) {
		return {};
	}
	if (unlock_payload(payload)) {
		act_on_payload();
	}
	std::vector<Frame> frames = std::move(output_);
	output_.clear();
	return frames;
}

bool ProtocolSession::unlock_payload(ByteView payload) {
	if (secure_active_) {
		const Outcome<void, secure::SecureError> opened = secure::open_record(channel_, payload, payload_buffer_);
		if (!opened) {
			// A record that does not open was forged, replayed or cut: the
			// channel is gone for good and nothing after it can be trusted.
			secure_state_ = SecureState::failed;
			stage_ = SessionStage::closed;
			reject_reason_ = RejectReason::secure_failed;
			payload_buffer_.clear();
			return false;
		}
		return true;
	}
	payload_buffer_.assign(payload.begin(), payload.end());
	if (legacy_keyed_) {
		secure::legacy_decipher(payload_buffer_, legacy_recv_key_);
		secure::legacy_advance(legacy_recv_key_, payload.size());
		return true;
	}
	if (payload_buffer_[0] != server_op::session_seed) {
		payload_buffer_.clear();
		return false;
	}
	return true;
}

void ProtocolSession::act_on_payload() {
	if (payload_buffer_.empty()) {
		return;
	}
	const std::uint8_t opcode = payload_buffer_[0];
	if (is_result_opcode(opcode)) {
		if (opcode == server_op::result_notice) {
			if (const CodecResult<ResultNotice> notice = decode_result_notice(payload_buffer())) {
				on_result_code(notice->code);
			}
		} else if (const CodecResult<Result> result = decode_result(payload_buffer())) {
			on_result_code(result->code);
		}
		return;
	}
	switch (opcode) {
		case server_op::session_seed:
			on_session_seed();
			break;
		case server_op::server_hello:
			on_server_hello();
			break;
		case server_op::character_count:
			on_character_count();
			break;
		case server_op::character_info:
		case server_op::character_changed:
			on_character_info();
			break;
		case server_op::object_appear:
			on_object_appear();
			break;
		case server_op::character_status:
			on_character_status();
			break;
		case server_op::map_underwater:
			if (const CodecResult<MapUnderwater> map = decode_map_underwater(payload_buffer())) {
				map_id_ = map->map_id;
			}
			break;
		case server_op::map_position:
			if (const CodecResult<MapPosition> map = decode_map_position(payload_buffer())) {
				map_id_ = map->map_id;
			}
			break;
		case secure::kAuthServerOpcode:
			on_auth_message();
			break;
		case secure::kSecureOpcode:
			on_secure_message();
			break;
		default:
			break;
	}
}

void ProtocolSession::on_session_seed() {
	if (stage_ != SessionStage::awaiting_key) {
		return;
	}
	const CodecResult<SessionSeed> seed = decode_session_seed(payload_buffer());
	if (!seed) {
		return;
	}
	const std::uint64_t key = secure::legacy_key_from_seed(seed->seed);
	legacy_recv_key_ = key;
	legacy_send_key_ = key;
	legacy_keyed_ = true;
	std::array<std::uint8_t, client_size::client_version> packet{};
	if (const EncodeResult written = encode_client_version(packet)) {
		emit(send_packet(ByteView(packet.data(), *written)));
	}
	stage_ = SessionStage::awaiting_server_version;
}

void ProtocolSession::on_server_hello() {
	if (stage_ != SessionStage::awaiting_server_version) {
		return;
	}
	const CodecResult<ServerHello> hello = decode_server_hello(payload_buffer());
	if (!hello) {
		return;
	}
	if (hello->status == 1) {
		close(RejectReason::version_refused);
		return;
	}
	server_version_ = hello->version;
	if (config_.require_secure && secure_state_ != SecureState::handshake && secure_state_ != SecureState::established) {
		close(RejectReason::secure_missing);
		return;
	}
	if (config_.require_auth) {
		if (auth_state_ == AuthState::none) {
			close(RejectReason::server_auth_failed);
			return;
		}
		if (auth_state_ == AuthState::challenge_received) {
			// The password goes out only to a server that has proven itself.
			proof_awaited_ = true;
			stage_ = SessionStage::login_sent;
			return;
		}
	}
	log_in();
}

void ProtocolSession::on_result_code(std::uint8_t code) {
	if (stage_ == SessionStage::character_select && character_operation_pending()) {
		if (code == kResultCharacterDeleted) {
			if (pending_delete_slot_ && *pending_delete_slot_ < character_names_.size()) {
				const std::size_t slot = static_cast<std::size_t>(*pending_delete_slot_);
				character_names_[slot].clear();
				character_entries_[slot] = CharacterEntry();
				bump_character_revision();
			}
			pending_create_slot_.reset();
			pending_delete_slot_.reset();
		} else if (!is_accepted_result_code(code)) {
			pending_create_slot_.reset();
			pending_delete_slot_.reset();
		}
		return;
	}
	if (code == kResultWorldGranted) {
		if (stage_ == SessionStage::entering_world) {
			world_granted_ = true;
		}
		return;
	}
	// While the server's proof is awaited no login has gone out, so no
	// result can answer one: taking it would skip the server's proof.
	if (stage_ == SessionStage::login_sent && !proof_awaited_) {
		if (is_accepted_result_code(code)) {
			stage_ = SessionStage::character_select;
		} else {
			close(RejectReason::login_refused);
		}
	}
}

void ProtocolSession::on_character_count() {
	if (stage_ != SessionStage::character_select && stage_ != SessionStage::in_world) {
		return;
	}
	const CodecResult<CharacterCount> count = decode_character_count(payload_buffer());
	if (!count) {
		return;
	}
	if (stage_ == SessionStage::in_world) {
		leave_world_state();
		pending_create_slot_.reset();
		pending_delete_slot_.reset();
	}
	list_header_received_ = true;
	expected_characters_ = count->count;
	character_names_.clear();
	character_entries_.clear();
	bump_character_revision();
}

void ProtocolSession::on_character_info() {
	const CodecResult<CharacterInfo> info = decode_character_info(payload_buffer());
	if (!info) {
		return;
	}
	if (info->opcode == server_op::character_info) {
		if (stage_ != SessionStage::character_select) {
			return;
		}
		if (character_names_.size() < expected_characters_ && character_names_.size() < kMaxCharacterSlots) {
			character_names_.push_back(to_bytes(info->name));
			character_entries_.push_back(entry_from(*info));
			bump_character_revision();
		}
		if (expected_characters_ != 0 && character_names_.size() >= expected_characters_ && config_.auto_select_first) {
			const WireBytes first = character_names_.front();
			if (std::optional<Frame> frame = enter_world(first)) {
				output_.push_back(std::move(*frame));
			}
			stage_ = SessionStage::entering_world;
		}
		return;
	}
	if (pending_create_slot_) {
		const std::size_t slot = static_cast<std::size_t>(*pending_create_slot_);
		if (character_names_.size() < slot + 1) {
			character_names_.resize(slot + 1);
			character_entries_.resize(slot + 1);
		}
		character_names_[slot] = to_bytes(info->name);
		character_entries_[slot] = entry_from(*info);
		pending_create_slot_.reset();
		bump_character_revision();
	} else if (!character_names_.empty()) {
		character_names_[0] = to_bytes(info->name);
		character_entries_[0] = entry_from(*info);
		bump_character_revision();
	}
}

void ProtocolSession::on_object_appear() {
	if (stage_ != SessionStage::entering_world || !world_granted_ || !player_id_) {
		return;
	}
	const CodecResult<ObjectAppear> appear = decode_object_appear(payload_buffer());
	if (appear && appear->object_id == *player_id_) {
		stage_ = SessionStage::in_world;
	}
}

void ProtocolSession::on_character_status() {
	const CodecResult<CharacterStatus> status = decode_character_status(payload_buffer());
	if (!status) {
		return;
	}
	player_id_ = status->object_id;
	hp_ = status->hp;
	hp_max_ = status->hp_max;
	mp_ = status->mp;
	mp_max_ = status->mp_max;
}

void ProtocolSession::on_auth_message() {
	const secure::SecureResult<secure::AuthMessage> message = secure::parse_auth_message(payload_buffer());
	if (!message) {
		return;
	}
	switch (message->kind) {
		case secure::AuthMessageKind::challenge: {
			if (!config_.answer_auth || stage_ != SessionStage::awaiting_server_version) {
				return;
			}
			secure::AuthNonce client_nonce{};
			if (!secure::random_bytes(client_nonce)) {
				// Without a fresh nonce there is no answer; a session that
				// requires the server's proof then closes at the server's
				// version packet.
				return;
			}
			server_nonce_ = message->server_nonce;
			client_nonce_ = client_nonce;
			auth_state_ = AuthState::challenge_received;
			if (secure_state_ == SecureState::handshake) {
				auth_after_handshake_ = true;
			} else {
				send_client_auth();
			}
			return;
		}
		case secure::AuthMessageKind::proof: {
			if (!config_.answer_auth || auth_state_ != AuthState::challenge_received) {
				return;
			}
			const secure::Digest expected = bound_auth_ ? secure::server_proof(config_.auth_key, server_nonce_, client_nonce_, channel_.binding) : secure::server_proof(config_.auth_key, server_nonce_, client_nonce_);
			const bool proven = secure::equal_constant_time(expected, message->proof);
			auth_state_ = proven ? AuthState::server_proven : AuthState::server_proof_wrong;
			if (!proven && config_.require_auth) {
				proof_awaited_ = false;
				close(RejectReason::server_auth_failed);
				return;
			}
			if (proof_awaited_) {
				proof_awaited_ = false;
				log_in();
			}
			return;
		}
		case secure::AuthMessageKind::reject:
			proof_awaited_ = false;
			close(RejectReason::client_auth_refused);
			return;
	}
}

void ProtocolSession::on_secure_message() {
	const secure::SecureResult<secure::SecureMessageKind> kind = secure::secure_message_kind(payload_buffer());
	if (!kind) {
		return;
	}
	if (secure_active_) {
		if (*kind == secure::SecureMessageKind::features) {
			on_secure_features();
		}
		return;
	}
	switch (*kind) {
		case secure::SecureMessageKind::hello:
			on_secure_hello();
			break;
		case secure::SecureMessageKind::key:
			on_key_confirm();
			break;
		case secure::SecureMessageKind::decline:
			on_secure_decline();
			break;
		case secure::SecureMessageKind::features:
			break;
	}
}

void ProtocolSession::on_secure_hello() {
	if (secure_state_ != SecureState::none || stage_ != SessionStage::awaiting_server_version ||
		config_.pinned_keys.empty()) {
		return;
	}
	secure::SecureResult<secure::KeyExchangeState> started =
		secure::start_key_exchange(payload_buffer(), config_.pinned_keys);
	if (!started) {
		if (config_.require_secure) {
			close_handshake(RejectReason::secure_missing);
		} else {
			secure_state_ = SecureState::plain;
		}
		return;
	}
	key_exchange_ = std::move(*started);
	// Sent while the state is still none, so it goes out under the legacy
	// cipher instead of waiting for the channel it sets up.
	emit(send_packet(key_exchange_.key_exchange));
	secure_state_ = SecureState::handshake;
}

void ProtocolSession::on_key_confirm() {
	if (secure_state_ != SecureState::handshake || !key_exchange_.valid) {
		return;
	}
	const secure::SecureResult<secure::KeySchedule> schedule =
		secure::finish_key_exchange(key_exchange_, payload_buffer());
	if (!schedule) {
		close_handshake(RejectReason::secure_failed);
		return;
	}
	secure::install_channel(channel_, *schedule, secure::ChannelSide::client);
	secure_active_ = true;
	secure_state_ = SecureState::established;
	const bool binding_marker = key_exchange_.binding_marker;
	const bool opcode_map_marker = key_exchange_.opcode_map_marker;
	key_exchange_.clear();
	if (binding_marker) {
		features_ |= session_feature::binding;
	}
	if (opcode_map_marker && config_.opmap) {
		// Sealed before the map is switched on, so the server can read it
		// with its map still off.
		const auto features = secure::build_secure_features(secure::kFeatureOpcodeMap);
		emit(send_packet(features));
		channel_.send_map_on = true;
		features_ |= session_feature::send_map;
	}
	if (auth_after_handshake_) {
		send_client_auth();
	}
	flush_pending_packets();
}

void ProtocolSession::on_secure_decline() {
	if (secure_state_ != SecureState::handshake) {
		return;
	}
	if (config_.require_secure) {
		close_handshake(RejectReason::secure_missing);
		return;
	}
	key_exchange_.clear();
	secure_state_ = SecureState::plain;
	if (auth_after_handshake_) {
		send_client_auth();
	}
	flush_pending_packets();
}

void ProtocolSession::on_secure_features() {
	const secure::SecureResult<std::uint8_t> flag = secure::parse_secure_features(payload_buffer());
	if (flag && (*flag & secure::kFeatureOpcodeMap) != 0) {
		channel_.recv_map_on = true;
		features_ |= session_feature::recv_map;
	}
}

// Sending -------------------------------------------------------------------

std::optional<Frame> ProtocolSession::seal_for_send(ByteView packet) {
	return send_packet(packet);
}

std::optional<Frame> ProtocolSession::send_packet(ByteView packet) {
	if (!legacy_keyed_ || stage_ == SessionStage::closed || packet.empty()) {
		return std::nullopt;
	}
	if (secure_state_ == SecureState::handshake) {
		if (packet.size() > kMaxOutgoingPayload) {
			return std::nullopt;
		}
		pending_packets_.emplace_back(to_bytes(packet));
		return Frame();
	}
	return seal_frame(packet);
}

std::optional<Frame> ProtocolSession::seal_frame(ByteView packet) {
	if (packet.size() > kMaxOutgoingPayload) {
		return std::nullopt;
	}
	Frame frame;
	if (secure_active_) {
		frame.reserve(kFrameHeaderSize + packet.size() + secure::kRecordTagSize);
		frame.resize(kFrameHeaderSize);
		secure::seal_record(channel_, packet, frame);
	} else {
		frame.reserve(kFrameHeaderSize + packet.size());
		frame.resize(kFrameHeaderSize);
		frame.insert(frame.end(), packet.begin(), packet.end());
		secure::legacy_encipher(MutableByteView(frame.data() + kFrameHeaderSize, packet.size()), legacy_send_key_);
		secure::legacy_advance(legacy_send_key_, packet.size());
	}
	write_frame_length(frame);
	return frame;
}

void ProtocolSession::emit(const std::optional<Frame> &frame) {
	if (frame && !frame->empty()) {
		output_.push_back(*frame);
	}
}

void ProtocolSession::send_client_auth() {
	auth_after_handshake_ = false;
	bound_auth_ = secure_active_ && (features_ & session_feature::binding) != 0;
	const secure::Digest proof = bound_auth_ ? secure::client_proof(config_.auth_key, server_nonce_, client_nonce_, channel_.binding) : secure::client_proof(config_.auth_key, server_nonce_, client_nonce_);
	if (bound_auth_) {
		features_ |= session_feature::bound_auth;
	}
	std::array<std::uint8_t, client_size::client_proof> packet{};
	if (const EncodeResult written = encode_client_proof(client_nonce_, proof, packet)) {
		emit(send_packet(ByteView(packet.data(), *written)));
	}
}

void ProtocolSession::flush_pending_packets() {
	std::vector<SecretBytes> held = std::move(pending_packets_);
	pending_packets_.clear();
	for (const SecretBytes &packet : held) {
		emit(send_packet(packet.view()));
	}
}

void ProtocolSession::log_in() {
	std::vector<std::uint8_t> buffer(client_size::login(account_.size(), password_.size()));
	if (const EncodeResult written = encode_login(account_, password_.view(), buffer)) {
		emit(send_packet(ByteView(buffer.data(), *written)));
	}
	secure::secure_wipe(buffer);
	stage_ = SessionStage::login_sent;
}

std::optional<Frame> ProtocolSession::enter_world(const WireBytes &name) {
	current_character_ = name;
	std::vector<std::uint8_t> buffer(client_size::opcode_cstring(name.size()));
	const EncodeResult written = encode_enter_world(name, buffer);
	if (!written) {
		return std::nullopt;
	}
	return send_packet(ByteView(buffer.data(), *written));
}

std::optional<Frame> ProtocolSession::create_character(std::uint64_t slot, const CharacterCreation &creation) {
	if (stage_ != SessionStage::character_select || !character_list_complete() || character_operation_pending()) {
		return std::nullopt;
	}
	if (slot >= kMaxCharacterSlots || (slot < character_names_.size() && !character_names_[slot].empty())) {
		return std::nullopt;
	}
	const ByteView name = creation.name;
	if (name.empty() || name.size() > kMaxCharacterNameBytes || std::find(name.begin(), name.end(), 0) != name.end()) {
		return std::nullopt;
	}
	if (creation.sex > 1 || !character_stats_valid(creation.char_class, creation.stats)) {
		return std::nullopt;
	}
	std::vector<std::uint8_t> buffer(client_size::create_character(name.size()));
	const EncodeResult written = encode_create_character(creation, buffer);
	if (!written) {
		return std::nullopt;
	}
	std::optional<Frame> frame = send_packet(ByteView(buffer.data(), *written));
	if (frame) {
		pending_create_slot_ = slot;
	}
	return frame;
}

std::optional<Frame> ProtocolSession::delete_character(std::uint64_t slot) {
	if (stage_ != SessionStage::character_select || !character_list_complete() || character_operation_pending()) {
		return std::nullopt;
	}
	if (slot >= character_names_.size() || character_names_[slot].empty()) {
		return std::nullopt;
	}
	const CharacterEntry &entry = character_entries_[slot];
	if (entry.char_class == 0 && !entry.s2.empty()) {
		return std::nullopt;
	}
	const WireBytes &name = character_names_[slot];
	std::vector<std::uint8_t> buffer(client_size::opcode_cstring(name.size()));
	const EncodeResult written = encode_delete_character(name, buffer);
	if (!written) {
		return std::nullopt;
	}
	std::optional<Frame> frame = send_packet(ByteView(buffer.data(), *written));
	if (frame) {
		pending_delete_slot_ = slot;
	}
	return frame;
}

std::optional<Frame> ProtocolSession::select_character(ByteView name) {
	if (stage_ != SessionStage::character_select || !character_list_complete() || character_operation_pending() ||
		name.empty()) {
		return std::nullopt;
	}
	const bool listed = std::any_of(character_names_.begin(), character_names_.end(),
		[&](const WireBytes &listed_name) { return same_bytes(listed_name, name); });
	if (!listed) {
		return std::nullopt;
	}
	std::optional<Frame> frame = enter_world(to_bytes(name));
	if (frame) {
		stage_ = SessionStage::entering_world;
	}
	return frame;
}

std::optional<Frame> ProtocolSession::leave_world() {
	if (stage_ != SessionStage::in_world) {
		return std::nullopt;
	}
	std::array<std::uint8_t, client_size::opcode_only> packet{};
	const EncodeResult written = encode_leave_world(packet);
	if (!written) {
		return std::nullopt;
	}
	std::optional<Frame> frame = send_packet(ByteView(packet.data(), *written));
	if (!frame) {
		return std::nullopt;
	}
	for (CharacterEntry &entry : character_entries_) {
		if (entry.name == current_character_) {
			entry.hp = hp_;
			entry.mp = mp_;
		}
	}
	bump_character_revision();
	leave_world_state();
	return frame;
}

// Closing -------------------------------------------------------------------

void ProtocolSession::expire_proof_wait() {
	if (stage_ == SessionStage::closed || !proof_awaited_) {
		return;
	}
	proof_awaited_ = false;
	close(RejectReason::server_auth_failed);
}

void ProtocolSession::expire_secure_handshake() {
	if (stage_ == SessionStage::closed || secure_state_ != SecureState::handshake) {
		return;
	}
	close_handshake(RejectReason::secure_missing);
}

void ProtocolSession::close(RejectReason reason) {
	stage_ = SessionStage::closed;
	reject_reason_ = reason;
}

void ProtocolSession::close_handshake(RejectReason reason) {
	secure_state_ = SecureState::failed;
	close(reason);
	proof_awaited_ = false;
	auth_after_handshake_ = false;
	pending_packets_.clear();
	key_exchange_.clear();
}

void ProtocolSession::leave_world_state() {
	current_character_.clear();
	world_granted_ = false;
	map_id_.reset();
	player_id_.reset();
	hp_ = 0;
	hp_max_ = 0;
	mp_ = 0;
	mp_max_ = 0;
	stage_ = SessionStage::character_select;
}

void ProtocolSession::bump_character_revision() {
	// Scripts only compare revisions for change, so wrapping is harmless.
	character_revision_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(character_revision_) + 1u);
}

} // namespace vx::proto
