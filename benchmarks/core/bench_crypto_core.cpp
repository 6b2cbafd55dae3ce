// SHA-256 and AES-CBC through CryptoCore beside the same mbed TLS calls made
// directly, so the figures show what the adapter costs on small and large buffers.
#include "core/crypto/crypto_core.h"

#include <mbedtls/aes.h>
#include <mbedtls/sha256.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> make_data(int64_t p_size) {
	std::vector<uint8_t> out(static_cast<size_t>(p_size));
	uint32_t x = 0x12345678;
	for (uint8_t &b : out) {
		x = x * 1664525u + 1013904223u;
		b = uint8_t(x >> 24);
	}
	return out;
}

const uint8_t KEY[32] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32 };

void BM_Sha256_CryptoCore(benchmark::State &state) {
	const std::vector<uint8_t> data = make_data(state.range(0));
	uint8_t hash[32];
	for (auto _ : state) {
		CryptoCore::sha256(data.data(), data.size(), hash);
		benchmark::DoNotOptimize(hash);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Sha256_MbedTLS(benchmark::State &state) {
	const std::vector<uint8_t> data = make_data(state.range(0));
	uint8_t hash[32];
	for (auto _ : state) {
		mbedtls_sha256_ret(data.data(), data.size(), hash, 0);
		benchmark::DoNotOptimize(hash);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// The streaming form, with a hasher kept across iterations as its users do.
void BM_Sha256Hasher_CryptoCore(benchmark::State &state) {
	const std::vector<uint8_t> data = make_data(state.range(0));
	CryptoCore::SHA256Hasher hasher;
	uint8_t hash[32];
	for (auto _ : state) {
		hasher.start();
		hasher.update(data.data(), data.size());
		hasher.finish(hash);
		benchmark::DoNotOptimize(hash);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Sha256Hasher_MbedTLS(benchmark::State &state) {
	const std::vector<uint8_t> data = make_data(state.range(0));
	mbedtls_sha256_context ctx;
	mbedtls_sha256_init(&ctx);
	uint8_t hash[32];
	for (auto _ : state) {
		mbedtls_sha256_starts_ret(&ctx, 0);
		mbedtls_sha256_update_ret(&ctx, data.data(), data.size());
		mbedtls_sha256_finish_ret(&ctx, hash);
		benchmark::DoNotOptimize(hash);
	}
	mbedtls_sha256_free(&ctx);
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_AesCbcEncrypt_CryptoCore(benchmark::State &state) {
	const std::vector<uint8_t> data = make_data(state.range(0));
	std::vector<uint8_t> out(data.size());
	CryptoCore::AESCipher aes;
	aes.set_encrypt_key(KEY, 256);
	uint8_t iv[16] = {};
	for (auto _ : state) {
		aes.cbc_encrypt(data.size(), iv, data.data(), out.data());
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_AesCbcEncrypt_MbedTLS(benchmark::State &state) {
	const std::vector<uint8_t> data = make_data(state.range(0));
	std::vector<uint8_t> out(data.size());
	mbedtls_aes_context ctx;
	mbedtls_aes_init(&ctx);
	mbedtls_aes_setkey_enc(&ctx, KEY, 256);
	uint8_t iv[16] = {};
	for (auto _ : state) {
		mbedtls_aes_crypt_cbc(&ctx, MBEDTLS_AES_ENCRYPT, data.size(), iv, data.data(), out.data());
		benchmark::DoNotOptimize(out.data());
	}
	mbedtls_aes_free(&ctx);
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_AesCbcDecrypt_CryptoCore(benchmark::State &state) {
	const std::vector<uint8_t> data = make_data(state.range(0));
	std::vector<uint8_t> out(data.size());
	CryptoCore::AESCipher aes;
	aes.set_decrypt_key(KEY, 256);
	uint8_t iv[16] = {};
	for (auto _ : state) {
		aes.cbc_decrypt(data.size(), iv, data.data(), out.data());
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_AesCbcDecrypt_MbedTLS(benchmark::State &state) {
	const std::vector<uint8_t> data = make_data(state.range(0));
	std::vector<uint8_t> out(data.size());
	mbedtls_aes_context ctx;
	mbedtls_aes_init(&ctx);
	mbedtls_aes_setkey_dec(&ctx, KEY, 256);
	uint8_t iv[16] = {};
	for (auto _ : state) {
		mbedtls_aes_crypt_cbc(&ctx, MBEDTLS_AES_DECRYPT, data.size(), iv, data.data(), out.data());
		benchmark::DoNotOptimize(out.data());
	}
	mbedtls_aes_free(&ctx);
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

// Argument: buffer size in bytes (one small record, then 64 KiB).
BENCHMARK(BM_Sha256_CryptoCore)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_Sha256_MbedTLS)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_Sha256Hasher_CryptoCore)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_Sha256Hasher_MbedTLS)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_AesCbcEncrypt_CryptoCore)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_AesCbcEncrypt_MbedTLS)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_AesCbcDecrypt_CryptoCore)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_AesCbcDecrypt_MbedTLS)->Arg(64)->Arg(64 << 10);
