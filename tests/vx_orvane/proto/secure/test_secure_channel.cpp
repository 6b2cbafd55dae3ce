#include "vx_orvane/proto/secure/secure_channel.h"

#include "vx_orvane/proto/secure/aead_chacha20_poly1305.h"

#include "tests/vx_orvane/proto/secure/handshake_fixture.h"
#include "tests/vx_orvane/proto/secure/hex.h"

#include <gtest/gtest.h>

namespace vx::proto::secure {
namespace {

using test::ChannelPair;
using test::establish;
using test::to_hex;

std::vector<std::uint8_t> seal(SecureChannel &channel, std::vector<std::uint8_t> payload) {
	std::vector<std::uint8_t> record;
	seal_record(channel, payload, record);
	return record;
}

TEST(RecordNonce, IsFourZeroBytesThenTheLittleEndianCounter) {
	EXPECT_EQ(to_hex(record_nonce(0)), "000000000000000000000000");
	EXPECT_EQ(to_hex(record_nonce(0x0102030405060708)), "000000000807060504030201");
}

TEST(SecureChannel, InstallsMirroredDirections) {
	ChannelPair pair = establish();
	EXPECT_EQ(pair.client.send_key, pair.server.recv_key);
	EXPECT_EQ(pair.client.recv_key, pair.server.send_key);
	EXPECT_NE(pair.client.send_key, pair.client.recv_key);
	EXPECT_EQ(pair.client.binding, pair.server.binding);
	EXPECT_EQ(pair.client.send_map.forward, pair.server.recv_map.forward);
	EXPECT_EQ(pair.client.recv_map.forward, pair.server.send_map.forward);
	EXPECT_EQ(pair.client.send_counter, 0u);
	EXPECT_EQ(pair.client.recv_counter, 0u);
	EXPECT_FALSE(pair.client.send_map_on || pair.client.recv_map_on || pair.client.failed);
}

TEST(SecureChannel, RecordsCrossInBothDirectionsWithCountersFromZero) {
	ChannelPair pair = establish();
	// The first record of a direction is sealed under counter 0, without
	// additional data, and appended after what the frame already holds.
	std::vector<std::uint8_t> frame = { 0, 0 };
	const std::vector<std::uint8_t> payload = { 0x05, 'h', 'i' };
	seal_record(pair.client, payload, frame);
	ASSERT_EQ(frame.size(), 2 + payload.size() + 16);
	std::vector<std::uint8_t> expected = payload;
	const Tag tag = aead_seal(pair.client.send_key, record_nonce(0), {}, expected);
	expected.insert(expected.end(), tag.begin(), tag.end());
	EXPECT_EQ(std::vector<std::uint8_t>(frame.begin() + 2, frame.end()), expected);
	EXPECT_EQ(pair.client.send_counter, 1u);

	std::vector<std::uint8_t> plain;
	ASSERT_TRUE(open_record(pair.server, std::span(frame).subspan(2), plain));
	EXPECT_EQ(plain, payload);
	EXPECT_EQ(pair.server.recv_counter, 1u);

	for (int i = 0; i < 3; i++) {
		const std::vector<std::uint8_t> answer(1 + i * 100, static_cast<std::uint8_t>(i));
		ASSERT_TRUE(open_record(pair.client, seal(pair.server, answer), plain)) << i;
		EXPECT_EQ(plain, answer);
	}
	EXPECT_EQ(pair.client.recv_counter, 3u);
}

TEST(SecureChannel, ShortRecordsFailAndA17ByteRecordCarriesOneByte) {
	ChannelPair pair = establish();
	const std::vector<std::uint8_t> one = seal(pair.client, { 0x2a });
	ASSERT_EQ(one.size(), 17u);
	std::vector<std::uint8_t> plain;
	ASSERT_TRUE(open_record(pair.server, one, plain));
	EXPECT_EQ(plain, std::vector<std::uint8_t>{ 0x2a });

	// A bare tag (an empty payload sealed) and anything shorter never open.
	for (std::size_t size : { 0, 1, 15, 16 }) {
		ChannelPair fresh = establish();
		const std::vector<std::uint8_t> empty_record = seal(fresh.client, {});
		const auto opened = open_record(fresh.server, std::span(empty_record).first(size), plain);
		ASSERT_FALSE(opened) << size;
		EXPECT_EQ(opened.error(), SecureError::truncated);
		EXPECT_TRUE(fresh.server.failed);
	}
}

TEST(SecureChannel, AFailedRecordFailsTheChannelForGood) {
	ChannelPair pair = establish();
	std::vector<std::uint8_t> first = seal(pair.client, { 1, 2, 3 });
	const std::vector<std::uint8_t> second = seal(pair.client, { 4, 5, 6 });
	first[1] ^= 0x40;
	std::vector<std::uint8_t> plain = { 9, 9 };
	const auto opened = open_record(pair.server, first, plain);
	ASSERT_FALSE(opened);
	EXPECT_EQ(opened.error(), SecureError::bad_tag);
	EXPECT_TRUE(plain.empty());
	EXPECT_TRUE(pair.server.failed);
	EXPECT_EQ(pair.server.recv_counter, 0u);
	EXPECT_EQ(open_record(pair.server, second, plain).error(), SecureError::channel_failed);
}

TEST(SecureChannel, ReplayedReorderedOrCrossedRecordsDoNotOpen) {
	struct Case {
		const char *what;
		int record; // which of the sealed records is offered first
	};
	for (const Case c : { Case{ "second before first", 1 }, Case{ "replay of an opened one", 0 } }) {
		ChannelPair pair = establish();
		const std::vector<std::vector<std::uint8_t>> records = { seal(pair.client, { 1 }), seal(pair.client, { 2 }) };
		std::vector<std::uint8_t> plain;
		if (c.record == 0) {
			ASSERT_TRUE(open_record(pair.server, records[0], plain));
		}
		EXPECT_EQ(open_record(pair.server, records[c.record], plain).error(), SecureError::bad_tag) << c.what;
	}
	// A record sent back to its own sender is under the other direction's key.
	ChannelPair pair = establish();
	const std::vector<std::uint8_t> mine = seal(pair.client, { 7 });
	std::vector<std::uint8_t> plain;
	EXPECT_EQ(open_record(pair.client, mine, plain).error(), SecureError::bad_tag);
}

TEST(SecureChannel, OversizedRecordIsRefusedBeforeAnyWork) {
	ChannelPair pair = establish();
	const std::vector<std::uint8_t> huge(kMaxRecordSize + 1, 0);
	std::vector<std::uint8_t> plain;
	EXPECT_EQ(open_record(pair.server, huge, plain).error(), SecureError::oversized);
}

TEST(SecureChannel, OpcodeMapsPermuteOnlyTheFirstByte) {
	ChannelPair pair = establish();
	std::vector<std::uint8_t> plain;
	pair.client.send_map_on = true;
	const std::vector<std::uint8_t> payload = { 0x80, 0x03, 0x01 };
	ASSERT_TRUE(open_record(pair.server, seal(pair.client, payload), plain));
	// The receiver has not switched its map on yet: it sees the mapped byte.
	EXPECT_EQ(plain[0], pair.client.send_map.forward[0x80]);
	EXPECT_EQ(plain[1], 0x03);
	EXPECT_EQ(plain[2], 0x01);

	pair.server.recv_map_on = true;
	for (int opcode = 0; opcode < 256; opcode++) {
		const std::vector<std::uint8_t> packet = { static_cast<std::uint8_t>(opcode), 0x10 };
		ASSERT_TRUE(open_record(pair.server, seal(pair.client, packet), plain));
		EXPECT_EQ(plain, packet) << opcode;
	}
}

} // namespace
} // namespace vx::proto::secure

namespace vx::proto::secure {
namespace {

// Keys, nonces and secrets must never reach a log: the whole handshake, the
// records and every failure path write nothing to either stream.
TEST(SecureChannel, NothingIsPrintedOnSuccessOrFailure) {
	::testing::internal::CaptureStdout();
	::testing::internal::CaptureStderr();
	{
		ChannelPair pair = establish();
		std::vector<std::uint8_t> record = seal(pair.client, { 1, 2, 3 });
		std::vector<std::uint8_t> plain;
		(void)open_record(pair.server, record, plain);
		record[0] ^= 1;
		(void)open_record(pair.server, record, plain);
		(void)open_record(pair.server, record, plain);
		const test::HandshakeKeys keys;
		const PinnedKeyEntry pinned = keys.pinned();
		const auto state = start_key_exchange(keys.hello({ 3 }), std::span(&pinned, 1)).value();
		(void)finish_key_exchange(state, build_secure_key_confirm(Bytes32{}, Bytes32{}));
		(void)start_key_exchange(keys.hello({ 9 }), std::span(&pinned, 1));
	}
	EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace vx::proto::secure
