// Every parser of the secure handshake and the authentication, and the key
// exchange steps that consume server messages, over arbitrary payloads.

#include "vx_orvane/proto/secure/key_exchange.h"
#include "vx_orvane/proto/secure/secure_messages.h"

#include <cstdlib>

using namespace vx::proto::secure;

namespace {

struct Fixture {
	std::vector<PinnedKeyEntry> pinned;
	Key ephemeral{};
	KeyExchangeState state;

	Fixture() {
		PinnedKeyEntry first{};
		PinnedKeyEntry second{};
		first[0] = 3;
		second[0] = 7;
		for (int i = 1; i < 33; i++) {
			first[i] = static_cast<std::uint8_t>(i);
			second[i] = static_cast<std::uint8_t>(2 * i + 1);
		}
		pinned = { first, second };
		for (int i = 0; i < 32; i++) {
			ephemeral[i] = static_cast<std::uint8_t>(0x55 ^ i);
		}
		const AuthNonce random{};
		const std::uint8_t entries[] = { 0, 3, 255 };
		state = start_key_exchange(build_secure_hello(random, entries).value(), pinned, ephemeral).value();
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const Fixture fixture;
	const ByteSpan payload(data, size);

	(void)secure_message_kind(payload);
	const auto hello = parse_secure_hello(payload);
	if (hello && (hello->count == 0 || hello->count > kMaxHelloEntries || size != kHelloFixedSize + hello->count)) {
		std::abort();
	}
	(void)parse_secure_key_exchange(payload);
	(void)parse_secure_key_confirm(payload);
	(void)parse_secure_features(payload);
	(void)parse_auth_message(payload);
	(void)parse_client_auth(payload);

	const auto started = start_key_exchange(payload, fixture.pinned, fixture.ephemeral);
	if (started && (!hello || started->hello.size() != size)) {
		std::abort();
	}
	// A forged confirmation must never be taken.
	if (finish_key_exchange(fixture.state, payload)) {
		std::abort();
	}
	return 0;
}
