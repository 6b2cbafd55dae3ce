#pragma once

#include "core/error/error_list.h"

#include <cstddef>
#include <cstdint>

class String;

struct mbedtls_aes_context;
struct mbedtls_ctr_drbg_context;
struct mbedtls_entropy_context;
struct mbedtls_md5_context;
struct mbedtls_sha1_context;
struct mbedtls_sha256_context;

// The engine's low-level cryptographic primitives, each a thin adapter over the
// system's mbed TLS crypto library: a library status of 0 becomes OK, any other
// FAILED. Nothing here keeps global state; every object owns its own library
// context, allocated from engine memory, and must be used by one thread at a time.
class CryptoCore {
public:
	CryptoCore() = delete;

	// A CTR-DRBG generator seeded from an entropy collector that draws on the
	// operating system's random source. Construct, call init() once, then draw.
	// The library serialises each request, so one seeded generator may serve
	// several threads.
	class RandomGenerator {
		mbedtls_entropy_context *entropy = nullptr;
		mbedtls_ctr_drbg_context *ctx = nullptr;
		// Set only by a successful init(): the library would otherwise hand out
		// bytes from an unseeded, predictable state after a failed seeding.
		bool seeded = false;

	public:
		Error init();
		// At most 1024 bytes per call (the generator's request limit); callers
		// that need more split the request.
		Error get_random_bytes(uint8_t *r_buffer, size_t p_bytes);

		RandomGenerator();
		~RandomGenerator();
		RandomGenerator(const RandomGenerator &) = delete;
		RandomGenerator &operator=(const RandomGenerator &) = delete;
	};

	// Streaming digests: start, update any number of times, finish; a finished
	// hasher may be started again. finish writes 16 (MD5), 20 (SHA-1) or 32
	// (SHA-256) bytes.
	class MD5Hasher {
		mbedtls_md5_context *ctx = nullptr;

	public:
		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(uint8_t r_hash[16]);

		MD5Hasher();
		~MD5Hasher();
		MD5Hasher(const MD5Hasher &) = delete;
		MD5Hasher &operator=(const MD5Hasher &) = delete;
	};

	class SHA1Hasher {
		mbedtls_sha1_context *ctx = nullptr;

	public:
		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(uint8_t r_hash[20]);

		SHA1Hasher();
		~SHA1Hasher();
		SHA1Hasher(const SHA1Hasher &) = delete;
		SHA1Hasher &operator=(const SHA1Hasher &) = delete;
	};

	// Always the 256-bit variant of SHA-2.
	class SHA256Hasher {
		mbedtls_sha256_context *ctx = nullptr;

	public:
		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(uint8_t r_hash[32]);

		SHA256Hasher();
		~SHA256Hasher();
		SHA256Hasher(const SHA256Hasher &) = delete;
		SHA256Hasher &operator=(const SHA256Hasher &) = delete;
	};

	// AES with 128-, 192- or 256-bit keys. The cipher holds one key schedule, the
	// one set last: an encryption schedule serves ECB and CBC encryption and both
	// CFB directions, a decryption schedule serves ECB and CBC decryption; the
	// caller sets the matching one. The CBC and CFB operations read the caller's
	// 16-byte IV and leave the chaining state in it, so consecutive calls continue
	// one stream (for CFB only while every call but the last covers whole blocks).
	// Until a key has been set successfully every operation fails.
	class AESCipher {
		mbedtls_aes_context *ctx = nullptr;
		bool keyed = false;

	public:
		Error set_encrypt_key(const uint8_t *p_key, uint32_t p_bits);
		Error set_decrypt_key(const uint8_t *p_key, uint32_t p_bits);
		Error ecb_encrypt(const uint8_t p_src[16], uint8_t r_dst[16]);
		Error ecb_decrypt(const uint8_t p_src[16], uint8_t r_dst[16]);
		// p_length must be a multiple of 16.
		Error cbc_encrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error cbc_decrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error cfb_encrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error cfb_decrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);

		AESCipher();
		~AESCipher();
		AESCipher(const AESCipher &) = delete;
		AESCipher &operator=(const AESCipher &) = delete;
	};

	// Standard base64 (RFC 4648 alphabet, padded, no line breaks). The encoder
	// answers an empty String on failure. The decoder accepts line breaks between
	// groups, stores the number of bytes written and fails (writing 0 to r_len) on
	// text that is not complete padded base64 or a destination that is too small;
	// (p_src_len + 3) / 4 * 3 bytes always suffice.
	static String b64_encode(const uint8_t *p_src, size_t p_src_len);
	static Error b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);

	// One-shot digests of one buffer.
	static Error md5(const uint8_t *p_src, size_t p_src_len, uint8_t r_hash[16]);
	static Error sha1(const uint8_t *p_src, size_t p_src_len, uint8_t r_hash[20]);
	static Error sha256(const uint8_t *p_src, size_t p_src_len, uint8_t r_hash[32]);
};
