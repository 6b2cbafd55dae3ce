#include "tests/vx_orvane/proto/peer/game_peer.h"

#include "tests/vx_orvane/proto/peer/client_packet_decoders.h"
#include "tests/vx_orvane/proto/peer/server_packet_encoders.h"

#include "vx_orvane/proto/client_packets.h"
#include "vx_orvane/proto/secure/auth_proof.h"
#include "vx_orvane/proto/secure/constant_time.h"
#include "vx_orvane/proto/secure/legacy_cipher.h"
#include "vx_orvane/proto/secure/random_bytes.h"
#include "vx_orvane/proto/secure/x25519.h"
#include "vx_orvane/proto/server_opcodes.h"

#include <algorithm>

namespace vx::test_peer {

namespace {

using proto::ByteView;

// The version block every client of this protocol sends first.
constexpr ClientVersion kExpectedClientVersion = { 51, 1448607863, 72, 21212 };

constexpr std::size_t kMaxCharacters = 3;
constexpr std::size_t kMaxNameBytes = 12;
constexpr unsigned kMaxStatTotal = 75;

// This server's own creation rules, per class: lowest and highest value of
// each stat in create-packet order.
struct StatRange {
	std::array<std::uint8_t, 6> low;
	std::array<std::uint8_t, 6> high;
};
constexpr StatRange kStatRanges[] = {
	{ { 13, 10, 10, 11, 13, 10 }, { 20, 18, 18, 18, 18, 18 } },
	{ { 16, 12, 14, 9, 12, 8 }, { 20, 16, 18, 13, 16, 12 } },
	{ { 11, 12, 12, 12, 9, 12 }, { 18, 18, 18, 18, 16, 18 } },
	{ { 8, 7, 12, 12, 8, 12 }, { 20, 18, 18, 18, 18, 18 } },
};

bool creation_allowed(const CreateRequest &create) {
	if (create.char_class >= std::size(kStatRanges) || create.sex > 1) {
		return false;
	}
	const StatRange &range = kStatRanges[create.char_class];
	unsigned total = 0;
	for (std::size_t i = 0; i < create.stats.size(); i++) {
		if (create.stats[i] < range.low[i] || create.stats[i] > range.high[i]) {
			return false;
		}
		total += create.stats[i];
	}
	return total <= kMaxStatTotal;
}

ByteView view_of(const std::string &text) {
	return ByteView(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

std::string text_of(ByteView bytes) {
	return std::string(bytes.begin(), bytes.end());
}

bool same_text(const std::string &text, ByteView bytes) {
	return text.size() == bytes.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

proto::CharacterInfo info_of(const PeerCharacter &c, std::uint8_t opcode) {
	proto::CharacterInfo info;
	info.opcode = opcode;
	info.name = view_of(c.name);
	info.s2 = view_of(c.s2);
	info.char_class = c.char_class;
	info.sex = c.sex;
	info.alignment = c.alignment;
	info.hp = c.hp;
	info.mp = c.mp;
	info.level = c.level;
	info.str = c.stats[0];
	info.dex = c.stats[1];
	info.con = c.stats[2];
	info.wis = c.stats[3];
	info.cha = c.stats[4];
	info.intel = c.stats[5];
	return info;
}

} // namespace

secure::PinnedKeyEntry ServerKey::pinned() const {
	secure::PinnedKeyEntry entry{};
	entry[0] = id;
	const secure::Bytes32 public_key = secure::x25519_base(private_key);
	std::copy(public_key.begin(), public_key.end(), entry.begin() + 1);
	return entry;
}

GamePeer::GamePeer(PeerConfig config) :
		config_(std::move(config)) {}

void GamePeer::start() {
	if (stage_ != PeerStage::not_started) {
		return;
	}
	// The key packet is the one payload that travels in plain.
	const Bytes seed = encode_session_seed(config_.seed);
	const std::optional<Bytes> frame = make_frame(seed);
	output_.insert(output_.end(), frame->begin(), frame->end());
	legacy_send_key_ = secure::legacy_key_from_seed(config_.seed);
	legacy_recv_key_ = legacy_send_key_;
	stage_ = PeerStage::awaiting_client_version;
}

void GamePeer::receive(ByteView bytes) {
	input_.append(bytes);
	while (std::optional<Bytes> payload = input_.next()) {
		handle_frame(*payload);
	}
}

void GamePeer::send(ByteView payload) {
	if (payload.empty()) {
		return;
	}
	Bytes frame(kFrameHeaderSize);
	if (channel_active_) {
		secure::seal_record(channel_, payload, frame);
		if (tamper_next_) {
			frame[kFrameHeaderSize] ^= 0x01;
			tamper_next_ = false;
		}
	} else {
		frame.insert(frame.end(), payload.begin(), payload.end());
		secure::legacy_encipher(secure::MutableByteSpan(frame.data() + kFrameHeaderSize, payload.size()), legacy_send_key_);
		secure::legacy_advance(legacy_send_key_, payload.size());
	}
	frame[0] = static_cast<std::uint8_t>(frame.size());
	frame[1] = static_cast<std::uint8_t>(frame.size() >> 8);
	output_.insert(output_.end(), frame.begin(), frame.end());
}

void GamePeer::handle_frame(ByteView frame_payload) {
	if (stage_ == PeerStage::closed || stage_ == PeerStage::not_started) {
		return;
	}
	Bytes packet;
	if (channel_active_) {
		if (!secure::open_record(channel_, frame_payload, packet)) {
			violation();
			return;
		}
	} else {
		packet.assign(frame_payload.begin(), frame_payload.end());
		secure::legacy_decipher(packet, legacy_recv_key_);
		secure::legacy_advance(legacy_recv_key_, packet.size());
	}
	handle_packet(packet);
}

void GamePeer::handle_packet(ByteView packet) {
	received_opcodes_.push_back(packet[0]);
	switch (packet[0]) {
		case proto::client_op::client_version:
			on_client_version(packet);
			break;
		case secure::kSecureOpcode:
			on_secure_message(packet);
			break;
		case secure::kAuthClientOpcode:
			on_client_auth(packet);
			break;
		case proto::client_op::login:
			on_login(packet);
			break;
		case proto::client_op::create_character:
			on_create(packet);
			break;
		case proto::client_op::delete_character:
			on_delete(packet);
			break;
		case proto::client_op::enter_world:
			on_enter_world(packet);
			break;
		case proto::client_op::leave_world:
			on_leave_world();
			break;
		default:
			// Requests of the world; this server only takes note of them.
			break;
	}
}

void GamePeer::on_client_version(ByteView packet) {
	const Decoded<ClientVersion> version = decode_client_version(packet);
	if (stage_ != PeerStage::awaiting_client_version || !version) {
		violation();
		return;
	}
	const bool known = version->word == kExpectedClientVersion.word && version->stamp == kExpectedClientVersion.stamp &&
		version->byte == kExpectedClientVersion.byte && version->tail == kExpectedClientVersion.tail;
	if (!known || config_.refuse_version) {
		proto::ServerHello refusal;
		refusal.status = 1;
		send(encode_server_hello(refusal));
		stage_ = PeerStage::closed;
		return;
	}
	if (config_.secure != SecureOffer::none) {
		std::vector<std::uint8_t> entries;
		if (config_.binding_marker) {
			entries.push_back(secure::kBindingMarker);
		}
		for (const ServerKey &key : config_.keys) {
			entries.push_back(key.id);
		}
		if (config_.opcode_map_marker) {
			entries.push_back(secure::kOpcodeMapMarker);
		}
		secure::AuthNonce random{};
		secure::SecureResult<std::vector<std::uint8_t>> hello =
			secure::random_bytes(random) ? secure::build_secure_hello(random, entries) : secure::SecureError::no_randomness;
		if (!hello) {
			violation();
			return;
		}
		hello_ = std::move(*hello);
		send(hello_);
	}
	if (config_.challenge) {
		if (!secure::random_bytes(server_nonce_)) {
			violation();
			return;
		}
		send(secure::build_auth_challenge(server_nonce_));
		challenge_sent_ = true;
	}
	proto::ServerHello hello;
	hello.version = config_.server_version;
	send(encode_server_hello(hello));
	stage_ = PeerStage::awaiting_login;
}

void GamePeer::on_secure_message(ByteView packet) {
	const secure::SecureResult<secure::SecureMessageKind> kind = secure::secure_message_kind(packet);
	if (!kind) {
		violation();
		return;
	}
	switch (*kind) {
		case secure::SecureMessageKind::key:
			on_key_exchange(packet);
			break;
		case secure::SecureMessageKind::features:
			on_client_features(packet);
			break;
		default:
			violation();
			break;
	}
}

void GamePeer::on_key_exchange(ByteView packet) {
	const secure::SecureResult<secure::SecureKeyExchange> exchange = secure::parse_secure_key_exchange(packet);
	if (hello_.empty() || key_exchange_done_ || channel_active_ || !exchange) {
		violation();
		return;
	}
	key_exchange_done_ = true;
	if (config_.secure == SecureOffer::decline) {
		send(secure::build_secure_decline());
		return;
	}
	const auto key = std::find_if(config_.keys.begin(), config_.keys.end(),
		[&](const ServerKey &k) { return k.id == exchange->key_id; });
	secure::Key ephemeral{};
	if (key == config_.keys.end() || !secure::random_bytes(ephemeral)) {
		violation();
		return;
	}
	const secure::SecureResult<secure::ServerKeyExchange> accepted =
		secure::accept_key_exchange(hello_, packet, key->private_key, ephemeral);
	secure::secure_wipe(ephemeral);
	if (!accepted) {
		violation();
		return;
	}
	// The confirmation is the last payload under the legacy cipher; both
	// directions are sealed from here on.
	send(accepted->key_confirm);
	secure::install_channel(channel_, accepted->schedule, secure::ChannelSide::server);
	channel_active_ = true;
	if (config_.opcode_map_marker && config_.map_own_sending) {
		send(secure::build_secure_features(secure::kFeatureOpcodeMap));
		channel_.send_map_on = true;
	}
}

void GamePeer::on_client_features(ByteView packet) {
	const secure::SecureResult<std::uint8_t> flag = secure::parse_secure_features(packet);
	if (!channel_active_ || !flag) {
		violation();
		return;
	}
	if ((*flag & secure::kFeatureOpcodeMap) != 0) {
		channel_.recv_map_on = true;
	}
}

void GamePeer::on_client_auth(ByteView packet) {
	const secure::SecureResult<secure::ClientAuth> auth = secure::parse_client_auth(packet);
	if (!challenge_sent_ || !auth) {
		violation();
		return;
	}
	proof_bound_ = channel_active_ && config_.binding_marker;
	const secure::Digest expected = proof_bound_ ? secure::client_proof(config_.auth_key, server_nonce_, auth->client_nonce, channel_.binding) : secure::client_proof(config_.auth_key, server_nonce_, auth->client_nonce);
	if (!secure::equal_constant_time(expected, auth->proof)) {
		client_authenticated_ = false;
		send(secure::build_auth_reject());
		return;
	}
	client_authenticated_ = true;
	secure::Digest proof = proof_bound_ ? secure::server_proof(config_.auth_key, server_nonce_, auth->client_nonce, channel_.binding) : secure::server_proof(config_.auth_key, server_nonce_, auth->client_nonce);
	switch (config_.proof_answer) {
		case ProofAnswer::correct:
			send(secure::build_auth_proof(proof));
			break;
		case ProofAnswer::wrong:
			proof[0] ^= 0x80;
			send(secure::build_auth_proof(proof));
			break;
		case ProofAnswer::reject:
			send(secure::build_auth_reject());
			break;
	}
}

void GamePeer::on_login(ByteView packet) {
	const Decoded<LoginRequest> login = decode_login(packet);
	if (stage_ != PeerStage::awaiting_login || !login) {
		violation();
		return;
	}
	const auto account = config_.accounts.find(text_of(login->account));
	const bool known = account != config_.accounts.end() &&
		secure::equal_constant_time(view_of(account->second.password), login->password);
	if (!known || (config_.require_client_auth && !client_authenticated_)) {
		refused_logins_++;
		proto::ResultNotice refusal;
		refusal.code = result_code::login_refused;
		static constexpr char kText[] = "wrong account or password";
		refusal.text = ByteView(reinterpret_cast<const std::uint8_t *>(kText), sizeof(kText) - 1);
		send(encode_result_notice(refusal));
		return;
	}
	account_ = account->first;
	send_result(result_code::login_accepted);
	stage_ = PeerStage::character_select;
	send_character_list();
}

void GamePeer::send_character_list() {
	if (account_.empty()) {
		return;
	}
	const PeerAccount &account = current_account();
	send(encode_character_count(static_cast<std::uint8_t>(account.characters.size())));
	for (const PeerCharacter &character : account.characters) {
		send(encode_character_info(info_of(character, proto::server_op::character_info)));
	}
	stage_ = PeerStage::character_select;
	in_world_.clear();
}

void GamePeer::on_create(ByteView packet) {
	const Decoded<CreateRequest> create = decode_create_character(packet);
	if (stage_ != PeerStage::character_select || !create) {
		violation();
		return;
	}
	PeerAccount &account = current_account();
	const bool name_ok = !create->name.empty() && create->name.size() <= kMaxNameBytes && !name_taken(create->name);
	if (!name_ok || account.characters.size() >= kMaxCharacters || !creation_allowed(*create)) {
		send_result(result_code::create_refused);
		return;
	}
	PeerCharacter character;
	character.name = text_of(create->name);
	character.char_class = create->char_class;
	character.sex = create->sex;
	character.stats = create->stats;
	character.hp = static_cast<std::uint16_t>(create->stats[2] + 10);
	character.hp_max = character.hp;
	character.mp = create->stats[3];
	character.mp_max = character.mp;
	character.object_id = config_.next_object_id++;
	account.characters.push_back(character);
	send(encode_character_info(info_of(character, proto::server_op::character_changed)));
}

void GamePeer::on_delete(ByteView packet) {
	const Decoded<ByteView> name = decode_delete_character(packet);
	if (stage_ != PeerStage::character_select || !name) {
		violation();
		return;
	}
	std::vector<PeerCharacter> &characters = current_account().characters;
	const auto found = std::find_if(characters.begin(), characters.end(),
		[&](const PeerCharacter &c) { return same_text(c.name, *name); });
	if (found == characters.end()) {
		send_result(result_code::delete_refused);
		return;
	}
	characters.erase(found);
	send_result(result_code::character_deleted);
}

void GamePeer::on_enter_world(ByteView packet) {
	const Decoded<ByteView> name = decode_enter_world(packet);
	if (stage_ != PeerStage::character_select || !name) {
		violation();
		return;
	}
	const std::vector<PeerCharacter> &characters = current_account().characters;
	const auto found = std::find_if(characters.begin(), characters.end(),
		[&](const PeerCharacter &c) { return same_text(c.name, *name); });
	if (found == characters.end()) {
		send_result(result_code::enter_refused);
		return;
	}
	const PeerCharacter &c = *found;
	send_result(result_code::world_granted);

	proto::CharacterStatus status;
	status.object_id = c.object_id;
	status.level = c.level;
	status.str = c.stats[0];
	status.dex = c.stats[1];
	status.con = c.stats[2];
	status.wis = c.stats[3];
	status.cha = c.stats[4];
	status.intel = c.stats[5];
	status.hp = c.hp;
	status.hp_max = c.hp_max;
	status.mp = c.mp;
	status.mp_max = c.mp_max;
	status.alignment = c.alignment;
	send(encode_character_status(status));

	proto::MapPosition position;
	position.map_id = config_.map_id;
	position.x = config_.map_x;
	position.y = config_.map_y;
	send(encode_map_position(position));

	proto::ObjectAppear appear;
	appear.x = config_.map_x;
	appear.y = config_.map_y;
	appear.object_id = c.object_id;
	appear.alignment = c.alignment;
	appear.name = view_of(c.name);
	appear.status_flags = 0x04; // a player character
	send(encode_object_appear(appear));

	in_world_ = c.name;
	stage_ = PeerStage::in_world;
}

void GamePeer::on_leave_world() {
	if (stage_ != PeerStage::in_world) {
		violation();
		return;
	}
	send_character_list();
}

void GamePeer::send_result(std::uint8_t code) {
	proto::Result result;
	result.opcode = 2;
	result.code = code;
	send(encode_result(result));
}

void GamePeer::violation() {
	violations_++;
	stage_ = PeerStage::closed;
}

PeerAccount &GamePeer::current_account() {
	return config_.accounts.at(account_);
}

const PeerAccount *GamePeer::account(const std::string &name) const {
	const auto found = config_.accounts.find(name);
	return found == config_.accounts.end() ? nullptr : &found->second;
}

bool GamePeer::name_taken(ByteView name) const {
	for (const auto &[account_name, account] : config_.accounts) {
		for (const PeerCharacter &character : account.characters) {
			if (same_text(character.name, name)) {
				return true;
			}
		}
	}
	return false;
}

} // namespace vx::test_peer
