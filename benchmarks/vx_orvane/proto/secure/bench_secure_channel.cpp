// Sealed-record throughput and the primitives under it, beside OpenSSL's
// libcrypto (when the build found it) doing the same work per record.

#include "vx_orvane/proto/secure/aead_chacha20_poly1305.h"
#include "vx_orvane/proto/secure/chacha20.h"
#include "vx_orvane/proto/secure/poly1305.h"
#include "vx_orvane/proto/secure/secure_channel.h"
#include "vx_orvane/proto/secure/sha256.h"
#include "vx_orvane/proto/secure/x25519.h"

#include <benchmark/benchmark.h>

#if defined(VX_BENCH_WITH_OPENSSL)
#include <openssl/evp.h>
#endif

#include <vector>

using namespace vx::proto::secure;

namespace {

KeySchedule bench_schedule() {
	KeySchedule schedule;
	for (int i = 0; i < 32; i++) {
		schedule.c2s_key[i] = static_cast<std::uint8_t>(i * 3 + 1);
		schedule.s2c_key[i] = static_cast<std::uint8_t>(i * 5 + 2);
		schedule.opmap_seed[i] = static_cast<std::uint8_t>(i * 7 + 3);
	}
	return schedule;
}

std::vector<std::uint8_t> payload_of(std::size_t size) {
	std::vector<std::uint8_t> payload(size);
	for (std::size_t i = 0; i < size; i++) {
		payload[i] = static_cast<std::uint8_t>(i * 31);
	}
	return payload;
}

// Record sizes: a small game packet, a typical one, a full Ethernet frame's
// worth, and the largest payload a frame carries.
void record_sizes(benchmark::internal::Benchmark *b) {
	for (int size : { 64, 512, 1400, 5118 }) {
		b->Arg(size);
	}
}

void BM_SealRecord(benchmark::State &state) {
	SecureChannel channel;
	install_channel(channel, bench_schedule(), ChannelSide::client);
	channel.send_map_on = true;
	const std::vector<std::uint8_t> payload = payload_of(static_cast<std::size_t>(state.range(0)));
	std::vector<std::uint8_t> frame;
	frame.reserve(payload.size() + 32);
	for (auto _ : state) {
		frame.assign(2, 0);
		seal_record(channel, payload, frame);
		benchmark::DoNotOptimize(frame.data());
	}
	state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SealRecord)->Apply(record_sizes);

void BM_OpenRecord(benchmark::State &state) {
	SecureChannel sender;
	SecureChannel receiver;
	install_channel(sender, bench_schedule(), ChannelSide::server);
	install_channel(receiver, bench_schedule(), ChannelSide::client);
	std::vector<std::uint8_t> record;
	seal_record(sender, payload_of(static_cast<std::size_t>(state.range(0))), record);
	std::vector<std::uint8_t> plain;
	for (auto _ : state) {
		receiver.recv_counter = 0;
		if (!open_record(receiver, record, plain)) {
			state.SkipWithError("record did not open");
			break;
		}
		benchmark::DoNotOptimize(plain.data());
	}
	state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OpenRecord)->Apply(record_sizes);

// The two halves of a sealed record, to see where its time goes.
void BM_ChaCha20Xor(benchmark::State &state) {
	const KeySchedule schedule = bench_schedule();
	std::vector<std::uint8_t> data = payload_of(static_cast<std::size_t>(state.range(0)));
	const Nonce nonce = record_nonce(1);
	for (auto _ : state) {
		chacha20_xor(schedule.c2s_key, 1, nonce, data);
		benchmark::DoNotOptimize(data.data());
	}
	state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ChaCha20Xor)->Arg(5118);

void BM_Poly1305(benchmark::State &state) {
	const KeySchedule schedule = bench_schedule();
	const std::vector<std::uint8_t> data = payload_of(static_cast<std::size_t>(state.range(0)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(poly1305(schedule.c2s_key, data));
	}
	state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Poly1305)->Arg(5118);

void BM_Sha256(benchmark::State &state) {
	const std::vector<std::uint8_t> data = payload_of(static_cast<std::size_t>(state.range(0)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(sha256(data));
	}
	state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha256)->Arg(64)->Arg(4096);

void BM_X25519(benchmark::State &state) {
	Key scalar{};
	Bytes32 u = { 9 };
	for (int i = 0; i < 32; i++) {
		scalar[i] = static_cast<std::uint8_t>(i * 11 + 5);
	}
	for (auto _ : state) {
		u = x25519(scalar, u);
		benchmark::DoNotOptimize(u.data());
	}
}
BENCHMARK(BM_X25519);

#if defined(VX_BENCH_WITH_OPENSSL)

// The same record through EVP: a fresh nonce per record, no additional data,
// the 16-byte tag appended.
void BM_OpenSSL_SealRecord(benchmark::State &state) {
	const KeySchedule schedule = bench_schedule();
	const std::vector<std::uint8_t> payload = payload_of(static_cast<std::size_t>(state.range(0)));
	std::vector<std::uint8_t> frame(2 + payload.size() + 16);
	EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
	EVP_EncryptInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, schedule.c2s_key.data(), nullptr);
	std::uint64_t counter = 0;
	for (auto _ : state) {
		const Nonce nonce = record_nonce(counter++);
		int written = 0;
		EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce.data());
		EVP_EncryptUpdate(ctx, frame.data() + 2, &written, payload.data(), static_cast<int>(payload.size()));
		EVP_EncryptFinal_ex(ctx, frame.data() + 2 + written, &written);
		EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, frame.data() + 2 + payload.size());
		benchmark::DoNotOptimize(frame.data());
	}
	EVP_CIPHER_CTX_free(ctx);
	state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OpenSSL_SealRecord)->Apply(record_sizes);

void BM_OpenSSL_Sha256(benchmark::State &state) {
	const std::vector<std::uint8_t> data = payload_of(static_cast<std::size_t>(state.range(0)));
	unsigned char digest[32];
	for (auto _ : state) {
		EVP_Digest(data.data(), data.size(), digest, nullptr, EVP_sha256(), nullptr);
		benchmark::DoNotOptimize(digest);
	}
	state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OpenSSL_Sha256)->Arg(64)->Arg(4096);

void BM_OpenSSL_X25519(benchmark::State &state) {
	Key scalar{};
	for (int i = 0; i < 32; i++) {
		scalar[i] = static_cast<std::uint8_t>(i * 11 + 5);
	}
	const Bytes32 peer_public = x25519_base(scalar);
	EVP_PKEY *mine = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, scalar.data(), scalar.size());
	EVP_PKEY *peer = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer_public.data(), peer_public.size());
	EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(mine, nullptr);
	EVP_PKEY_derive_init(ctx);
	EVP_PKEY_derive_set_peer(ctx, peer);
	unsigned char shared[32];
	for (auto _ : state) {
		std::size_t length = sizeof(shared);
		EVP_PKEY_derive(ctx, shared, &length);
		benchmark::DoNotOptimize(shared);
	}
	EVP_PKEY_CTX_free(ctx);
	EVP_PKEY_free(peer);
	EVP_PKEY_free(mine);
}
BENCHMARK(BM_OpenSSL_X25519);

#endif

} // namespace
