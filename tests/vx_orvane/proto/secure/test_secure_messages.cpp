#include "vx_orvane/proto/secure/secure_messages.h"

#include "tests/vx_orvane/proto/secure/hex.h"

#include <gtest/gtest.h>

#include <optional>

namespace vx::proto::secure {
namespace {

std::vector<std::uint8_t> hello_with(std::vector<std::uint8_t> entries, std::size_t declared_count) {
	std::vector<std::uint8_t> payload = { 0x80, 0x00, 0x01 };
	for (int i = 0; i < 16; i++) {
		payload.push_back(static_cast<std::uint8_t>(0xa0 + i));
	}
	payload.push_back(static_cast<std::uint8_t>(declared_count));
	payload.insert(payload.end(), entries.begin(), entries.end());
	return payload;
}

TEST(SecureHello, ParsesRandomEntriesAndMarkers) {
	const auto parsed = parse_secure_hello(hello_with({ 7, 0, 3, 255 }, 4));
	ASSERT_TRUE(parsed.has_value());
	EXPECT_EQ(parsed->server_random[0], 0xa0);
	EXPECT_EQ(parsed->server_random[15], 0xaf);
	EXPECT_EQ(std::vector<std::uint8_t>(parsed->listed().begin(), parsed->listed().end()),
		(std::vector<std::uint8_t>{ 7, 0, 3, 255 }));
	EXPECT_TRUE(parsed->binding_marker);
	EXPECT_TRUE(parsed->opcode_map_marker);

	const auto plain = parse_secure_hello(hello_with({ 9 }, 1));
	ASSERT_TRUE(plain.has_value());
	EXPECT_FALSE(plain->binding_marker);
	EXPECT_FALSE(plain->opcode_map_marker);
}

TEST(SecureHello, RejectsEveryMalformedForm) {
	struct Case {
		const char *what;
		std::vector<std::uint8_t> payload;
		SecureError error;
	};
	std::vector<std::uint8_t> wrong_version = hello_with({ 1 }, 1);
	wrong_version[2] = 2;
	std::vector<std::uint8_t> wrong_subtype = hello_with({ 1 }, 1);
	wrong_subtype[1] = 3;
	std::vector<std::uint8_t> nineteen = hello_with({}, 1);
	nineteen.pop_back();
	const Case cases[] = {
		{ "empty", {}, SecureError::not_secure_message },
		{ "one byte", { 0x80 }, SecureError::not_secure_message },
		{ "other opcode", { 0x81, 0x00 }, SecureError::not_secure_message },
		{ "other sub-type", wrong_subtype, SecureError::wrong_subtype },
		{ "19 bytes", nineteen, SecureError::truncated },
		{ "version 2", wrong_version, SecureError::wrong_version },
		{ "count 0", hello_with({}, 0), SecureError::bad_key_count },
		{ "count 9", hello_with({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 9), SecureError::bad_key_count },
		{ "count 255 with nothing after", hello_with({}, 255), SecureError::bad_key_count },
		{ "one entry short", hello_with({ 1, 2 }, 3), SecureError::truncated },
		{ "one entry too many", hello_with({ 1, 2, 3, 4 }, 3), SecureError::oversized },
	};
	for (const Case &c : cases) {
		const auto parsed = parse_secure_hello(c.payload);
		ASSERT_FALSE(parsed.has_value()) << c.what;
		EXPECT_EQ(parsed.error(), c.error) << c.what;
	}
	EXPECT_TRUE(parse_secure_hello(hello_with({ 1, 2, 3, 4, 5, 6, 7, 8 }, 8)).has_value());
}

TEST(SecureMessageKind, TellsSubTypesAndIgnoresTheRest) {
	const std::vector<std::uint8_t> two = { 0x80, 0x02, 0xff };
	EXPECT_EQ(secure_message_kind(two).value(), SecureMessageKind::decline);
	EXPECT_EQ(secure_message_kind(std::vector<std::uint8_t>{ 0x80, 0x03 }).value(), SecureMessageKind::features);
	for (const std::vector<std::uint8_t> &payload :
		{ std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{ 0x80 }, std::vector<std::uint8_t>{ 0x80, 0x04 },
			std::vector<std::uint8_t>{ 0x7f, 0x00 } }) {
		const auto kind = secure_message_kind(payload);
		ASSERT_FALSE(kind.has_value());
		EXPECT_EQ(kind.error(), SecureError::not_secure_message);
	}
}

TEST(SecureFixedMessages, AcceptOnlyTheirExactSize) {
	const Bytes32 a = test::array_from_hex<32>("0101010101010101010101010101010101010101010101010101010101010101");
	const Bytes32 b = test::array_from_hex<32>("0202020202020202020202020202020202020202020202020202020202020202");
	const auto confirm = build_secure_key_confirm(a, b);
	std::vector<std::uint8_t> bytes(confirm.begin(), confirm.end());
	const auto parsed = parse_secure_key_confirm(bytes);
	ASSERT_TRUE(parsed.has_value());
	EXPECT_EQ(parsed->server_public, a);
	EXPECT_EQ(parsed->confirm, b);
	bytes.push_back(0);
	EXPECT_EQ(parse_secure_key_confirm(bytes).error(), SecureError::oversized);
	bytes.resize(65);
	EXPECT_EQ(parse_secure_key_confirm(bytes).error(), SecureError::truncated);
	EXPECT_EQ(parse_secure_key_confirm(build_secure_decline()).error(), SecureError::wrong_subtype);

	const auto exchange = build_secure_key_exchange(42, a);
	const auto exchanged = parse_secure_key_exchange(exchange);
	ASSERT_TRUE(exchanged.has_value());
	EXPECT_EQ(exchanged->key_id, 42);
	EXPECT_EQ(exchanged->client_public, a);
	EXPECT_EQ(parse_secure_key_exchange(std::span(exchange).first(34)).error(), SecureError::truncated);

	EXPECT_EQ(parse_secure_features(build_secure_features(1)).value(), 1);
	EXPECT_EQ(parse_secure_features(std::vector<std::uint8_t>{ 0x80, 0x03 }).error(), SecureError::truncated);
	EXPECT_EQ(parse_secure_features(std::vector<std::uint8_t>{ 0x80, 0x03, 1, 0 }).error(), SecureError::oversized);
}

TEST(AuthMessages, ParseOnlyTheExactLengthOfEachSubType) {
	const AuthNonce nonce = test::array_from_hex<16>("000102030405060708090a0b0c0d0e0f");
	const Digest proof = test::array_from_hex<32>("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff000102030405060708090a0b0c0d0e0f");

	const auto challenge = parse_auth_message(build_auth_challenge(nonce));
	ASSERT_TRUE(challenge.has_value());
	EXPECT_EQ(challenge->kind, AuthMessageKind::challenge);
	EXPECT_EQ(challenge->server_nonce, nonce);
	const auto proven = parse_auth_message(build_auth_proof(proof));
	ASSERT_TRUE(proven.has_value());
	EXPECT_EQ(proven->kind, AuthMessageKind::proof);
	EXPECT_EQ(proven->proof, proof);
	EXPECT_EQ(parse_auth_message(build_auth_reject())->kind, AuthMessageKind::reject);

	struct Case {
		std::vector<std::uint8_t> payload;
		SecureError error;
	};
	const Case cases[] = {
		{ {}, SecureError::not_secure_message },
		{ { 117 }, SecureError::not_secure_message },
		{ { 116, 0 }, SecureError::not_secure_message },
		{ { 117, 3 }, SecureError::wrong_subtype },
		{ std::vector<std::uint8_t>(17, 0), SecureError::not_secure_message },
		{ { 117, 0, 1, 2 }, SecureError::truncated },
		{ { 117, 2, 0 }, SecureError::oversized },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(parse_auth_message(c.payload).error(), c.error) << test::to_hex(c.payload);
	}
	std::vector<std::uint8_t> long_challenge(19, 0);
	long_challenge[0] = 117;
	EXPECT_EQ(parse_auth_message(long_challenge).error(), SecureError::oversized);

	const auto client = build_client_auth(nonce, proof);
	EXPECT_EQ(client.size(), 49u);
	EXPECT_EQ(client[0], 116);
	const auto parsed_client = parse_client_auth(client);
	ASSERT_TRUE(parsed_client.has_value());
	EXPECT_EQ(parsed_client->client_nonce, nonce);
	EXPECT_EQ(parsed_client->proof, proof);
	EXPECT_EQ(parse_client_auth(std::span(client).first(48)).error(), SecureError::truncated);
}

} // namespace
} // namespace vx::proto::secure
