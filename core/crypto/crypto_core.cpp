#include "core/crypto/crypto_core.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

namespace {

Error from_status(int p_status) {
	return p_status == 0 ? OK : FAILED;
}

// A zero-length input still needs a valid pointer for the library.
const unsigned char *input_or_empty(const uint8_t *p_src, size_t p_len) {
	static const unsigned char empty = 0;
	return (p_src && p_len > 0) ? p_src : &empty;
}

bool valid_input(const uint8_t *p_src, size_t p_len) {
	return p_src || p_len == 0;
}

} // namespace

/*************************************************************************/
/*  Random bytes.                                                        */
/*************************************************************************/

// The system library's collector registers the operating system's random source
// itself, as a strong source, when it is initialised.
CryptoCore::RandomGenerator::RandomGenerator() {
	entropy = memnew(mbedtls_entropy_context);
	if (entropy) {
		mbedtls_entropy_init(entropy);
	}
	ctx = memnew(mbedtls_ctr_drbg_context);
	if (ctx) {
		mbedtls_ctr_drbg_init(ctx);
	}
}

CryptoCore::RandomGenerator::~RandomGenerator() {
	if (ctx) {
		mbedtls_ctr_drbg_free(ctx);
		memdelete(ctx);
	}
	if (entropy) {
		mbedtls_entropy_free(entropy);
		memdelete(entropy);
	}
}

Error CryptoCore::RandomGenerator::init() {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	ERR_FAIL_NULL_V(entropy, ERR_UNCONFIGURED);
	seeded = false;
	int ret = mbedtls_ctr_drbg_seed(ctx, mbedtls_entropy_func, entropy, nullptr, 0);
	ERR_FAIL_COND_V_MSG(ret, FAILED, " failed\n  ! mbedtls_ctr_drbg_seed returned an error " + itos(ret) + ".");
	seeded = true;
	return OK;
}

Error CryptoCore::RandomGenerator::get_random_bytes(uint8_t *r_buffer, size_t p_bytes) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	ERR_FAIL_COND_V_MSG(!seeded, ERR_UNCONFIGURED, "The random generator must be seeded with a successful init() before drawing bytes.");
	if (!r_buffer && p_bytes > 0) {
		return FAILED;
	}
	int ret = mbedtls_ctr_drbg_random(ctx, r_buffer, p_bytes);
	ERR_FAIL_COND_V(ret, FAILED);
	return OK;
}

/*************************************************************************/
/*  Digests.                                                             */
/*************************************************************************/

CryptoCore::MD5Hasher::MD5Hasher() {
	ctx = memnew(mbedtls_md5_context);
	if (ctx) {
		mbedtls_md5_init(ctx);
	}
}

CryptoCore::MD5Hasher::~MD5Hasher() {
	if (ctx) {
		mbedtls_md5_free(ctx);
		memdelete(ctx);
	}
}

Error CryptoCore::MD5Hasher::start() {
	if (!ctx) {
		return FAILED;
	}
	return from_status(mbedtls_md5_starts_ret(ctx));
}

Error CryptoCore::MD5Hasher::update(const uint8_t *p_src, size_t p_len) {
	if (!ctx || !valid_input(p_src, p_len)) {
		return FAILED;
	}
	return from_status(mbedtls_md5_update_ret(ctx, input_or_empty(p_src, p_len), p_len));
}

Error CryptoCore::MD5Hasher::finish(uint8_t r_hash[16]) {
	if (!ctx || !r_hash) {
		return FAILED;
	}
	return from_status(mbedtls_md5_finish_ret(ctx, r_hash));
}

CryptoCore::SHA1Hasher::SHA1Hasher() {
	ctx = memnew(mbedtls_sha1_context);
	if (ctx) {
		mbedtls_sha1_init(ctx);
	}
}

CryptoCore::SHA1Hasher::~SHA1Hasher() {
	if (ctx) {
		mbedtls_sha1_free(ctx);
		memdelete(ctx);
	}
}

Error CryptoCore::SHA1Hasher::start() {
	if (!ctx) {
		return FAILED;
	}
	return from_status(mbedtls_sha1_starts_ret(ctx));
}

Error CryptoCore::SHA1Hasher::update(const uint8_t *p_src, size_t p_len) {
	if (!ctx || !valid_input(p_src, p_len)) {
		return FAILED;
	}
	return from_status(mbedtls_sha1_update_ret(ctx, input_or_empty(p_src, p_len), p_len));
}

Error CryptoCore::SHA1Hasher::finish(uint8_t r_hash[20]) {
	if (!ctx || !r_hash) {
		return FAILED;
	}
	return from_status(mbedtls_sha1_finish_ret(ctx, r_hash));
}

CryptoCore::SHA256Hasher::SHA256Hasher() {
	ctx = memnew(mbedtls_sha256_context);
	if (ctx) {
		mbedtls_sha256_init(ctx);
	}
}

CryptoCore::SHA256Hasher::~SHA256Hasher() {
	if (ctx) {
		mbedtls_sha256_free(ctx);
		memdelete(ctx);
	}
}

Error CryptoCore::SHA256Hasher::start() {
	if (!ctx) {
		return FAILED;
	}
	return from_status(mbedtls_sha256_starts_ret(ctx, 0));
}

Error CryptoCore::SHA256Hasher::update(const uint8_t *p_src, size_t p_len) {
	if (!ctx || !valid_input(p_src, p_len)) {
		return FAILED;
	}
	return from_status(mbedtls_sha256_update_ret(ctx, input_or_empty(p_src, p_len), p_len));
}

Error CryptoCore::SHA256Hasher::finish(uint8_t r_hash[32]) {
	if (!ctx || !r_hash) {
		return FAILED;
	}
	return from_status(mbedtls_sha256_finish_ret(ctx, r_hash));
}

/*************************************************************************/
/*  AES.                                                                 */
/*************************************************************************/

CryptoCore::AESCipher::AESCipher() {
	ctx = memnew(mbedtls_aes_context);
	if (ctx) {
		mbedtls_aes_init(ctx);
	}
}

CryptoCore::AESCipher::~AESCipher() {
	if (ctx) {
		mbedtls_aes_free(ctx);
		memdelete(ctx);
	}
}

// A failed keying leaves the cipher unusable rather than silently keeping the
// previous key: the library may already have touched the old schedule.
Error CryptoCore::AESCipher::set_encrypt_key(const uint8_t *p_key, uint32_t p_bits) {
	keyed = false;
	if (!ctx || !p_key) {
		return FAILED;
	}
	keyed = mbedtls_aes_setkey_enc(ctx, p_key, p_bits) == 0;
	return keyed ? OK : FAILED;
}

Error CryptoCore::AESCipher::set_decrypt_key(const uint8_t *p_key, uint32_t p_bits) {
	keyed = false;
	if (!ctx || !p_key) {
		return FAILED;
	}
	keyed = mbedtls_aes_setkey_dec(ctx, p_key, p_bits) == 0;
	return keyed ? OK : FAILED;
}

Error CryptoCore::AESCipher::ecb_encrypt(const uint8_t p_src[16], uint8_t r_dst[16]) {
	if (!keyed || !p_src || !r_dst) {
		return FAILED;
	}
	return from_status(mbedtls_aes_crypt_ecb(ctx, MBEDTLS_AES_ENCRYPT, p_src, r_dst));
}

Error CryptoCore::AESCipher::ecb_decrypt(const uint8_t p_src[16], uint8_t r_dst[16]) {
	if (!keyed || !p_src || !r_dst) {
		return FAILED;
	}
	return from_status(mbedtls_aes_crypt_ecb(ctx, MBEDTLS_AES_DECRYPT, p_src, r_dst));
}

Error CryptoCore::AESCipher::cbc_encrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	if (!keyed || !r_iv || !valid_input(p_src, p_length) || !valid_input(r_dst, p_length)) {
		return FAILED;
	}
	return from_status(mbedtls_aes_crypt_cbc(ctx, MBEDTLS_AES_ENCRYPT, p_length, r_iv, p_src, r_dst));
}

Error CryptoCore::AESCipher::cbc_decrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	if (!keyed || !r_iv || !valid_input(p_src, p_length) || !valid_input(r_dst, p_length)) {
		return FAILED;
	}
	return from_status(mbedtls_aes_crypt_cbc(ctx, MBEDTLS_AES_DECRYPT, p_length, r_iv, p_src, r_dst));
}

// Each call starts at the beginning of a keystream block.
Error CryptoCore::AESCipher::cfb_encrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	if (!keyed || !r_iv || !valid_input(p_src, p_length) || !valid_input(r_dst, p_length)) {
		return FAILED;
	}
	size_t iv_off = 0;
	return from_status(mbedtls_aes_crypt_cfb128(ctx, MBEDTLS_AES_ENCRYPT, p_length, &iv_off, r_iv, p_src, r_dst));
}

Error CryptoCore::AESCipher::cfb_decrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	if (!keyed || !r_iv || !valid_input(p_src, p_length) || !valid_input(r_dst, p_length)) {
		return FAILED;
	}
	size_t iv_off = 0;
	return from_status(mbedtls_aes_crypt_cfb128(ctx, MBEDTLS_AES_DECRYPT, p_length, &iv_off, r_iv, p_src, r_dst));
}

/*************************************************************************/
/*  Base64.                                                              */
/*************************************************************************/

String CryptoCore::b64_encode(const uint8_t *p_src, size_t p_src_len) {
	if (!valid_input(p_src, p_src_len)) {
		return String();
	}
	Vector<uint8_t> b64buff;
	if (b64buff.resize(int64_t(p_src_len / 3 * 4 + 5)) != OK) {
		return String();
	}
	uint8_t *w64 = b64buff.ptrw();
	size_t written = 0;
	int ret = mbedtls_base64_encode(w64, size_t(b64buff.size()), &written, input_or_empty(p_src, p_src_len), p_src_len);
	if (ret != 0) {
		return String();
	}
	w64[written] = 0;
	return String(reinterpret_cast<const char *>(w64));
}

// The library skips line breaks and rejects foreign characters, but quietly
// drops a final group of fewer than four characters; that text is not base64
// either, and accepting it would lose its last bytes without a word.
Error CryptoCore::b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
	if (!r_len) {
		return FAILED;
	}
	*r_len = 0;
	if (!valid_input(p_src, p_src_len) || !valid_input(r_dst, p_dst_len)) {
		return FAILED;
	}
	size_t written = 0;
	if (mbedtls_base64_decode(r_dst, p_dst_len, &written, input_or_empty(p_src, p_src_len), p_src_len) != 0) {
		return FAILED;
	}
	size_t digits = 0;
	for (size_t i = 0; i < p_src_len; i++) {
		if (p_src[i] != ' ' && p_src[i] != '\r' && p_src[i] != '\n') {
			digits++;
		}
	}
	if (digits % 4 != 0) {
		return FAILED;
	}
	*r_len = written;
	return OK;
}

/*************************************************************************/
/*  One-shot digests.                                                    */
/*************************************************************************/

Error CryptoCore::md5(const uint8_t *p_src, size_t p_src_len, uint8_t r_hash[16]) {
	if (!r_hash || !valid_input(p_src, p_src_len)) {
		return FAILED;
	}
	return from_status(mbedtls_md5_ret(input_or_empty(p_src, p_src_len), p_src_len, r_hash));
}

Error CryptoCore::sha1(const uint8_t *p_src, size_t p_src_len, uint8_t r_hash[20]) {
	if (!r_hash || !valid_input(p_src, p_src_len)) {
		return FAILED;
	}
	return from_status(mbedtls_sha1_ret(input_or_empty(p_src, p_src_len), p_src_len, r_hash));
}

// The last argument picks SHA-256 over SHA-224.
Error CryptoCore::sha256(const uint8_t *p_src, size_t p_src_len, uint8_t r_hash[32]) {
	if (!r_hash || !valid_input(p_src, p_src_len)) {
		return FAILED;
	}
	return from_status(mbedtls_sha256_ret(input_or_empty(p_src, p_src_len), p_src_len, r_hash, 0));
}
