#include "vx_orvane/proto/secure/key_exchange.h"

#include "vx_orvane/proto/secure/x25519.h"

#include "tests/vx_orvane/proto/secure/handshake_fixture.h"
#include "tests/vx_orvane/proto/secure/hex.h"

#include <gtest/gtest.h>

namespace vx::proto::secure {
namespace {

using test::array_from_hex;
using test::HandshakeKeys;
using test::to_hex;

PinnedKeyEntry entry(std::uint8_t id, std::uint8_t fill) {
	PinnedKeyEntry e;
	e.fill(fill);
	e[0] = id;
	return e;
}

TEST(StartKeyExchange, TheServersOrderChoosesAmongPinnedIds) {
	const HandshakeKeys keys;
	const std::vector<PinnedKeyEntry> pinned = { entry(3, 0x33), entry(7, 0x77) };
	const auto state = start_key_exchange(keys.hello({ 7, 3 }), pinned, keys.client_ephemeral);
	ASSERT_TRUE(state.has_value());
	EXPECT_EQ(state->key_exchange[2], 7);
	EXPECT_EQ(state->server_static, array_from_hex<32>(std::string(64, '7')));

	const auto other = start_key_exchange(keys.hello({ 0, 3, 7 }), pinned, keys.client_ephemeral);
	ASSERT_TRUE(other.has_value());
	EXPECT_EQ(other->key_exchange[2], 3);
}

TEST(StartKeyExchange, BuildsTheKeyExchangeAndKeepsTheTranscript) {
	const HandshakeKeys keys;
	const std::vector<std::uint8_t> hello = keys.hello({ 0, 3, 255 });
	const PinnedKeyEntry pinned = keys.pinned();
	const auto state = start_key_exchange(hello, std::span(&pinned, 1), keys.client_ephemeral);
	ASSERT_TRUE(state.has_value());
	EXPECT_TRUE(state->valid);
	EXPECT_TRUE(state->binding_marker);
	EXPECT_TRUE(state->opcode_map_marker);
	EXPECT_EQ(state->hello, hello);
	const Bytes32 client_public = x25519_base(keys.client_ephemeral);
	EXPECT_EQ(to_hex(state->key_exchange), "800103" + to_hex(client_public));
}

TEST(StartKeyExchange, FailsWithoutAPinnedMatchOrOnAMalformedHello) {
	const HandshakeKeys keys;
	const std::vector<PinnedKeyEntry> pinned = { entry(3, 1) };
	// Markers are never key ids, even when an entry's first byte is 0 or 255.
	const std::vector<PinnedKeyEntry> marker_ids = { entry(0, 1), entry(255, 1) };
	EXPECT_EQ(start_key_exchange(keys.hello({ 4, 5 }), pinned).error(), SecureError::no_pinned_key);
	EXPECT_EQ(start_key_exchange(keys.hello({ 0, 255 }), marker_ids).error(), SecureError::no_pinned_key);
	EXPECT_EQ(start_key_exchange(keys.hello({ 3 }), {}).error(), SecureError::no_pinned_key);
	std::vector<std::uint8_t> long_hello = keys.hello({ 3 });
	long_hello.push_back(3);
	EXPECT_EQ(start_key_exchange(long_hello, pinned).error(), SecureError::oversized);
}

TEST(StartKeyExchange, DrawsAFreshEphemeralKeyEachTime) {
	const HandshakeKeys keys;
	const PinnedKeyEntry pinned = keys.pinned();
	const auto first = start_key_exchange(keys.hello({ 3 }), std::span(&pinned, 1));
	const auto second = start_key_exchange(keys.hello({ 3 }), std::span(&pinned, 1));
	ASSERT_TRUE(first.has_value() && second.has_value());
	EXPECT_NE(first->ephemeral_private, second->ephemeral_private);
	EXPECT_NE(first->key_exchange, second->key_exchange);
}

class KeyConfirmation : public ::testing::Test {
protected:
	void SetUp() override {
		hello_ = keys_.hello({ 0, 3 });
		const PinnedKeyEntry pinned = keys_.pinned();
		state_ = start_key_exchange(hello_, std::span(&pinned, 1), keys_.client_ephemeral).value();
		server_ = accept_key_exchange(hello_, state_.key_exchange, keys_.server_static, keys_.server_ephemeral).value();
	}

	HandshakeKeys keys_;
	std::vector<std::uint8_t> hello_;
	KeyExchangeState state_;
	ServerKeyExchange server_;
};

TEST_F(KeyConfirmation, BothSidesDeriveTheSameSchedule) {
	const auto schedule = finish_key_exchange(state_, server_.key_confirm);
	ASSERT_TRUE(schedule.has_value());
	EXPECT_EQ(schedule->c2s_key, server_.schedule.c2s_key);
	EXPECT_EQ(schedule->s2c_key, server_.schedule.s2c_key);
	EXPECT_EQ(schedule->binding, server_.schedule.binding);
	EXPECT_EQ(schedule->opmap_seed, server_.schedule.opmap_seed);
	EXPECT_EQ(schedule->confirm, server_.schedule.confirm);
	// The five values are distinct keys.
	EXPECT_NE(schedule->c2s_key, schedule->s2c_key);
	EXPECT_NE(schedule->binding, schedule->opmap_seed);
}

// The schedule of fixed inputs is part of the wire protocol: pinned.
TEST_F(KeyConfirmation, ScheduleOfFixedInputsIsStable) {
	const KeySchedule schedule = finish_key_exchange(state_, server_.key_confirm).value();
	EXPECT_EQ(to_hex(server_.key_confirm).substr(0, 4), "8001");
	EXPECT_EQ(to_hex(schedule.c2s_key), "96387e15a0b5752859db0cc0e7fad6905b36f2adb7eb502be2a7cf4a29310b0c");
	EXPECT_EQ(to_hex(schedule.confirm), "2ee9cd397f9ef5cd4e56bde3f3a2393293875f06a44570626d2419f9b5a0ea79");
}

TEST_F(KeyConfirmation, AnyDefectFailsTheExchange) {
	std::array<std::uint8_t, kKeyConfirmSize> wrong_confirm = server_.key_confirm;
	wrong_confirm[65] ^= 1;
	EXPECT_EQ(finish_key_exchange(state_, wrong_confirm).error(), SecureError::confirm_mismatch);

	std::array<std::uint8_t, kKeyConfirmSize> zero_point = server_.key_confirm;
	std::fill(zero_point.begin() + 2, zero_point.begin() + 34, 0);
	EXPECT_EQ(finish_key_exchange(state_, zero_point).error(), SecureError::weak_shared_secret);

	EXPECT_EQ(finish_key_exchange(state_, std::span(server_.key_confirm).first(65)).error(), SecureError::truncated);

	KeyExchangeState cleared = state_;
	cleared.clear();
	EXPECT_FALSE(cleared.valid);
	EXPECT_EQ(cleared.ephemeral_private, Key{});
	EXPECT_EQ(finish_key_exchange(cleared, server_.key_confirm).error(), SecureError::no_key_exchange);
}

// The transcript covers the hello: a server that answers for a different
// hello (here without the binding marker) is not confirmed.
TEST_F(KeyConfirmation, ADifferentHelloOnTheServerSideFailsConfirmation) {
	const std::vector<std::uint8_t> other_hello = keys_.hello({ 3 });
	const ServerKeyExchange other =
		accept_key_exchange(other_hello, state_.key_exchange, keys_.server_static, keys_.server_ephemeral).value();
	EXPECT_EQ(finish_key_exchange(state_, other.key_confirm).error(), SecureError::confirm_mismatch);
}

TEST_F(KeyConfirmation, AServerWithoutThePinnedStaticKeyFailsConfirmation) {
	const Key impostor = array_from_hex<32>("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4");
	const ServerKeyExchange other =
		accept_key_exchange(hello_, state_.key_exchange, impostor, keys_.server_ephemeral).value();
	EXPECT_EQ(finish_key_exchange(state_, other.key_confirm).error(), SecureError::confirm_mismatch);
}

TEST(AcceptKeyExchange, RefusesMalformedOrLowOrderClientKeys) {
	const HandshakeKeys keys;
	const std::vector<std::uint8_t> hello = keys.hello({ 3 });
	const auto zero = build_secure_key_exchange(3, Bytes32{});
	EXPECT_EQ(accept_key_exchange(hello, zero, keys.server_static, keys.server_ephemeral).error(),
		SecureError::weak_shared_secret);
	EXPECT_EQ(accept_key_exchange(hello, std::span(zero).first(34), keys.server_static, keys.server_ephemeral).error(),
		SecureError::truncated);
}

} // namespace
} // namespace vx::proto::secure
