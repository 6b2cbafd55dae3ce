#include "vx_orvane/proto/secure/secure_channel.h"

#include "vx_orvane/proto/secure/aead_chacha20_poly1305.h"
#include "vx_orvane/proto/secure/constant_time.h"

namespace vx::proto::secure {

namespace {

constexpr ByteSpan kNoAdditionalData;

} // namespace

SecureChannel::~SecureChannel() {
	secure_wipe(send_key);
	secure_wipe(recv_key);
	secure_wipe(binding);
	secure_wipe(send_map.forward);
	secure_wipe(send_map.inverse);
	secure_wipe(recv_map.forward);
	secure_wipe(recv_map.inverse);
}

void install_channel(SecureChannel &channel, const KeySchedule &schedule, ChannelSide side) {
	const bool client = side == ChannelSide::client;
	channel.send_key = client ? schedule.c2s_key : schedule.s2c_key;
	channel.recv_key = client ? schedule.s2c_key : schedule.c2s_key;
	channel.send_counter = 0;
	channel.recv_counter = 0;
	channel.failed = false;
	channel.binding = schedule.binding;
	channel.send_map = build_opcode_map(schedule.opmap_seed, client ? "c2s" : "s2c");
	channel.recv_map = build_opcode_map(schedule.opmap_seed, client ? "s2c" : "c2s");
	channel.send_map_on = false;
	channel.recv_map_on = false;
}

Nonce record_nonce(std::uint64_t counter) {
	Nonce nonce{};
	detail::store_le64(nonce.data() + 4, counter);
	return nonce;
}

void seal_record(SecureChannel &channel, ByteSpan payload, std::vector<std::uint8_t> &frame) {
	const std::size_t start = frame.size();
	frame.insert(frame.end(), payload.begin(), payload.end());
	const MutableByteSpan record(frame.data() + start, payload.size());
	if (channel.send_map_on && !record.empty()) {
		record[0] = channel.send_map.forward[record[0]];
	}
	const Nonce nonce = record_nonce(channel.send_counter++);
	const Tag tag = aead_seal(channel.send_key, nonce, kNoAdditionalData, record);
	frame.insert(frame.end(), tag.begin(), tag.end());
}

Outcome<void, SecureError> open_record(SecureChannel &channel, ByteSpan record, std::vector<std::uint8_t> &plaintext) {
	plaintext.clear();
	if (channel.failed) {
		return SecureError::channel_failed;
	}
	if (record.size() <= kRecordTagSize || record.size() > kMaxRecordSize) {
		channel.failed = true;
		return record.size() <= kRecordTagSize ? SecureError::truncated : SecureError::oversized;
	}
	const std::size_t size = record.size() - kRecordTagSize;
	plaintext.assign(record.begin(), record.begin() + size);
	const TagSpan tag(record.data() + size, kRecordTagSize);
	const Nonce nonce = record_nonce(channel.recv_counter);
	if (!aead_open(channel.recv_key, nonce, kNoAdditionalData, plaintext, tag)) {
		channel.failed = true;
		plaintext.clear();
		return SecureError::bad_tag;
	}
	channel.recv_counter++;
	if (channel.recv_map_on) {
		plaintext[0] = channel.recv_map.inverse[plaintext[0]];
	}
	return {};
}

} // namespace vx::proto::secure
