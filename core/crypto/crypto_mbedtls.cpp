#include "core/crypto/crypto_mbedtls.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md.h>
#include <mbedtls/pem.h>
#include <mbedtls/pk.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/rsa.h>
#include <mbedtls/x509_crt.h>

#include <cstring>

namespace {

constexpr const char *PEM_BEGIN_CRT = "-----BEGIN CERTIFICATE-----\n";
constexpr const char *PEM_END_CRT = "-----END CERTIFICATE-----\n";
// The PEM writers of the library need room for the base64 text and the frame.
constexpr size_t PEM_KEY_BUFFER = 16000;

// Whether the bytes look like PEM text: the library wants PEM with its
// terminating zero counted and DER without one.
bool is_pem(const Vector<uint8_t> &p_bytes) {
	static const char marker[] = "-----BEGIN ";
	const int64_t n = p_bytes.size();
	const int64_t m = int64_t(sizeof(marker) - 1);
	for (int64_t i = 0; i + m <= n; i++) {
		if (memcmp(p_bytes.ptr() + i, marker, size_t(m)) == 0) {
			return true;
		}
	}
	return false;
}

// The bytes as the library's parsers take them: PEM with a terminating zero.
Vector<uint8_t> parser_input(const Vector<uint8_t> &p_bytes) {
	Vector<uint8_t> out = p_bytes;
	if (is_pem(p_bytes)) {
		out.push_back(0);
	}
	return out;
}

Vector<uint8_t> utf8_bytes(const String &p_text) {
	const CharString cs = p_text.to_utf8();
	Vector<uint8_t> out;
	out.resize(cs.length());
	if (cs.length() > 0) {
		memcpy(out.ptrw(), cs.get_data(), size_t(cs.length()));
	}
	return out;
}

bool hash_info(HashingContext::HashType p_type, mbedtls_md_type_t &r_md, int &r_size) {
	switch (p_type) {
		case HashingContext::HASH_MD5:
			r_md = MBEDTLS_MD_MD5;
			r_size = 16;
			return true;
		case HashingContext::HASH_SHA1:
			r_md = MBEDTLS_MD_SHA1;
			r_size = 20;
			return true;
		case HashingContext::HASH_SHA256:
			r_md = MBEDTLS_MD_SHA256;
			r_size = 32;
			return true;
	}
	return false;
}

} // namespace

/*************************************************************************/
/*  Keys.                                                                */
/*************************************************************************/

CryptoKey *CryptoKeyMbedTLS::create(bool p_notify_postinitialize) {
	(void)p_notify_postinitialize;
	return memnew(CryptoKeyMbedTLS);
}

CryptoKeyMbedTLS::CryptoKeyMbedTLS() {
	pkey = memnew(mbedtls_pk_context);
	mbedtls_pk_init(pkey);
}

CryptoKeyMbedTLS::~CryptoKeyMbedTLS() {
	mbedtls_pk_free(pkey);
	memdelete(pkey);
}

Error CryptoKeyMbedTLS::load(const String &p_path, bool p_public_only) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Key is in use");

	Error err = OK;
	const Vector<uint8_t> bytes = FileAccess::get_file_as_bytes(p_path, &err);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_PARAMETER, "Cannot open CryptoKeyMbedTLS file '" + p_path + "'.");

	const Vector<uint8_t> input = parser_input(bytes);
	mbedtls_pk_free(pkey);
	mbedtls_pk_init(pkey);
	int ret = 0;
	if (p_public_only) {
		ret = mbedtls_pk_parse_public_key(pkey, input.ptr(), size_t(input.size()));
	} else {
		ret = mbedtls_pk_parse_key(pkey, input.ptr(), size_t(input.size()), nullptr, 0);
	}
	ERR_FAIL_COND_V_MSG(ret, FAILED, "Error parsing key '" + itos(ret) + "'.");

	public_only = p_public_only;
	return OK;
}

Error CryptoKeyMbedTLS::save(const String &p_path, bool p_public_only) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_INVALID_PARAMETER, "Cannot save CryptoKeyMbedTLS file '" + p_path + "'.");

	unsigned char *w = memnew_arr(unsigned char, PEM_KEY_BUFFER);
	memset(w, 0, PEM_KEY_BUFFER);
	int ret = 0;
	if (p_public_only) {
		ret = mbedtls_pk_write_pubkey_pem(pkey, w, PEM_KEY_BUFFER);
	} else {
		ret = mbedtls_pk_write_key_pem(pkey, w, PEM_KEY_BUFFER);
	}
	if (ret != 0) {
		// Nothing of the key may linger in memory.
		mbedtls_platform_zeroize(w, PEM_KEY_BUFFER);
		memdelete_arr(w);
		f.unref();
		ERR_FAIL_V_MSG(FAILED, "Error writing key '" + itos(ret) + "'.");
	}

	const size_t len = strlen(reinterpret_cast<const char *>(w));
	const bool stored = f->store_buffer(w, len);
	mbedtls_platform_zeroize(w, PEM_KEY_BUFFER);
	memdelete_arr(w);
	ERR_FAIL_COND_V_MSG(!stored, FAILED, "Error writing key '" + p_path + "'.");
	return OK;
}

String CryptoKeyMbedTLS::save_to_string(bool p_public_only) {
	unsigned char *w = memnew_arr(unsigned char, PEM_KEY_BUFFER);
	memset(w, 0, PEM_KEY_BUFFER);
	int ret = 0;
	if (p_public_only) {
		ret = mbedtls_pk_write_pubkey_pem(pkey, w, PEM_KEY_BUFFER);
	} else {
		ret = mbedtls_pk_write_key_pem(pkey, w, PEM_KEY_BUFFER);
	}
	String s;
	if (ret == 0) {
		s = String::utf8(reinterpret_cast<const char *>(w));
	}
	mbedtls_platform_zeroize(w, PEM_KEY_BUFFER);
	memdelete_arr(w);
	ERR_FAIL_COND_V_MSG(ret, String(), "Error saving key '" + itos(ret) + "'.");
	return s;
}

Error CryptoKeyMbedTLS::load_from_string(const String &p_string_key, bool p_public_only) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Key is in use");
	const Vector<uint8_t> input = parser_input(utf8_bytes(p_string_key));
	mbedtls_pk_free(pkey);
	mbedtls_pk_init(pkey);
	int ret = 0;
	if (p_public_only) {
		ret = mbedtls_pk_parse_public_key(pkey, input.ptr(), size_t(input.size()));
	} else {
		ret = mbedtls_pk_parse_key(pkey, input.ptr(), size_t(input.size()), nullptr, 0);
	}
	ERR_FAIL_COND_V_MSG(ret, FAILED, "Error parsing key '" + itos(ret) + "'.");
	public_only = p_public_only;
	return OK;
}

/*************************************************************************/
/*  Certificates.                                                        */
/*************************************************************************/

X509Certificate *X509CertificateMbedTLS::create(bool p_notify_postinitialize) {
	(void)p_notify_postinitialize;
	return memnew(X509CertificateMbedTLS);
}

X509CertificateMbedTLS::X509CertificateMbedTLS() {
	cert = memnew(mbedtls_x509_crt);
	mbedtls_x509_crt_init(cert);
}

X509CertificateMbedTLS::~X509CertificateMbedTLS() {
	mbedtls_x509_crt_free(cert);
	memdelete(cert);
}

Error X509CertificateMbedTLS::load(const String &p_path) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Certificate is already in use.");

	Error err = OK;
	const Vector<uint8_t> bytes = FileAccess::get_file_as_bytes(p_path, &err);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_PARAMETER, vformat("Cannot open X509CertificateMbedTLS file '%s'.", p_path));

	const Vector<uint8_t> input = parser_input(bytes);
	const int ret = mbedtls_x509_crt_parse(cert, input.ptr(), size_t(input.size()));
	ERR_FAIL_COND_V_MSG(ret < 0, FAILED, vformat("Error parsing X509 certificates from file '%s': %d.", p_path, ret));
	if (ret > 0) {
		print_verbose(vformat("MbedTLS: Some X509 certificates could not be parsed (%d certificates skipped).", ret));
	}
	return OK;
}

Error X509CertificateMbedTLS::load_from_memory(const uint8_t *p_buffer, int p_len) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Certificate is already in use.");
	ERR_FAIL_COND_V(p_buffer == nullptr || p_len < 0, ERR_INVALID_PARAMETER);
	Vector<uint8_t> bytes;
	bytes.resize(p_len);
	if (p_len > 0) {
		memcpy(bytes.ptrw(), p_buffer, size_t(p_len));
	}
	const Vector<uint8_t> input = parser_input(bytes);
	const int ret = mbedtls_x509_crt_parse(cert, input.ptr(), size_t(input.size()));
	ERR_FAIL_COND_V_MSG(ret < 0, FAILED, vformat("Error parsing X509 certificates: %d.", ret));
	if (ret > 0) {
		print_verbose(vformat("MbedTLS: Some X509 certificates could not be parsed (%d certificates skipped).", ret));
	}
	return OK;
}

Error X509CertificateMbedTLS::save(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_INVALID_PARAMETER, vformat("Cannot save X509CertificateMbedTLS file '%s'.", p_path));

	mbedtls_x509_crt *crt = cert;
	while (crt != nullptr && crt->raw.len > 0) {
		unsigned char w[4096];
		size_t wrote = 0;
		const int ret = mbedtls_pem_write_buffer(PEM_BEGIN_CRT, PEM_END_CRT, crt->raw.p, crt->raw.len, w, sizeof(w), &wrote);
		ERR_FAIL_COND_V_MSG(ret != 0 || wrote == 0, FAILED, "Error writing certificate '" + itos(ret) + "'.");
		// The written count includes the terminating zero.
		ERR_FAIL_COND_V_MSG(!f->store_buffer(w, wrote - 1), FAILED, "Error writing certificate '" + p_path + "'.");
		crt = crt->next;
	}
	return OK;
}

String X509CertificateMbedTLS::save_to_string() {
	String out;
	mbedtls_x509_crt *crt = cert;
	while (crt != nullptr && crt->raw.len > 0) {
		unsigned char w[4096];
		size_t wrote = 0;
		const int ret = mbedtls_pem_write_buffer(PEM_BEGIN_CRT, PEM_END_CRT, crt->raw.p, crt->raw.len, w, sizeof(w), &wrote);
		ERR_FAIL_COND_V_MSG(ret != 0 || wrote == 0, String(), "Error saving the certificate.");
		out += String::utf8(reinterpret_cast<const char *>(w), int(wrote - 1));
		crt = crt->next;
	}
	return out;
}

Error X509CertificateMbedTLS::load_from_string(const String &p_string) {
	const Vector<uint8_t> bytes = utf8_bytes(p_string);
	return load_from_memory(bytes.ptr(), int(bytes.size()));
}

/*************************************************************************/
/*  HMAC.                                                                */
/*************************************************************************/

HMACContext *HMACContextMbedTLS::create(bool p_notify_postinitialize) {
	(void)p_notify_postinitialize;
	return memnew(HMACContextMbedTLS);
}

Error HMACContextMbedTLS::start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) {
	ERR_FAIL_COND_V_MSG(ctx != nullptr, ERR_FILE_ALREADY_IN_USE, "HMACContext already started.");
	ERR_FAIL_COND_V_MSG(p_key.is_empty(), ERR_INVALID_PARAMETER, "Key must not be empty.");
	ERR_FAIL_COND_V_MSG(p_hash_type != HashingContext::HASH_SHA1 && p_hash_type != HashingContext::HASH_SHA256, ERR_INVALID_PARAMETER, "Unsupported hash type.");

	mbedtls_md_type_t md = MBEDTLS_MD_NONE;
	hash_info(p_hash_type, md, hash_len);
	hash_type = p_hash_type;

	ctx = memnew(mbedtls_md_context_t);
	mbedtls_md_init(ctx);
	int ret = mbedtls_md_setup(ctx, mbedtls_md_info_from_type(md), 1);
	if (ret == 0) {
		ret = mbedtls_md_hmac_starts(ctx, p_key.ptr(), size_t(p_key.size()));
	}
	if (ret != 0) {
		mbedtls_md_free(ctx);
		memdelete(ctx);
		ctx = nullptr;
		return FAILED;
	}
	return OK;
}

Error HMACContextMbedTLS::update(const PackedByteArray &p_data) {
	ERR_FAIL_NULL_V_MSG(ctx, ERR_INVALID_DATA, "Start must be called before update.");
	ERR_FAIL_COND_V_MSG(p_data.is_empty(), ERR_INVALID_PARAMETER, "Src must not be empty.");
	const int ret = mbedtls_md_hmac_update(ctx, p_data.ptr(), size_t(p_data.size()));
	return ret ? FAILED : OK;
}

PackedByteArray HMACContextMbedTLS::finish() {
	ERR_FAIL_NULL_V_MSG(ctx, PackedByteArray(), "Start must be called before finish.");
	PackedByteArray out;
	out.resize(hash_len);
	const int ret = mbedtls_md_hmac_finish(ctx, out.ptrw());
	mbedtls_md_free(ctx);
	memdelete(ctx);
	ctx = nullptr;
	ERR_FAIL_COND_V_MSG(ret, PackedByteArray(), "Error received while finishing HMAC");
	return out;
}

HMACContextMbedTLS::~HMACContextMbedTLS() {
	if (ctx != nullptr) {
		mbedtls_md_free(ctx);
		memdelete(ctx);
	}
}

/*************************************************************************/
/*  Crypto.                                                              */
/*************************************************************************/

Ref<X509CertificateMbedTLS> CryptoMbedTLS::default_certs;

Crypto *CryptoMbedTLS::create(bool p_notify_postinitialize) {
	(void)p_notify_postinitialize;
	return memnew(CryptoMbedTLS);
}

void CryptoMbedTLS::initialize_crypto() {
	Crypto::_create = create;
	Crypto::_load_default_certificates = load_default_certificates;
	X509CertificateMbedTLS::make_default();
	CryptoKeyMbedTLS::make_default();
	HMACContextMbedTLS::make_default();
}

void CryptoMbedTLS::finalize_crypto() {
	Crypto::_create = nullptr;
	Crypto::_load_default_certificates = nullptr;
	default_certs.unref();
	X509CertificateMbedTLS::finalize();
	CryptoKeyMbedTLS::finalize();
	HMACContextMbedTLS::finalize();
}

void CryptoMbedTLS::load_default_certificates(const String &p_path) {
	ERR_FAIL_COND(default_certs.is_valid());

	default_certs.instantiate();
	ERR_FAIL_COND(default_certs.is_null());

	if (!p_path.is_empty()) {
		default_certs->load(p_path);
		return;
	}
	// The operating system's bundle of certificate authorities.
	static const char *system_bundles[] = {
		"/etc/ssl/certs/ca-certificates.crt",
		"/etc/pki/tls/certs/ca-bundle.crt",
		"/etc/ssl/ca-bundle.pem",
		"/etc/ssl/cert.pem",
	};
	for (const char *bundle : system_bundles) {
		if (FileAccess::exists(bundle) && default_certs->load(bundle) == OK) {
			print_verbose("Loaded system CA certificates");
			return;
		}
	}
}

CryptoMbedTLS::CryptoMbedTLS() {
	entropy = memnew(mbedtls_entropy_context);
	mbedtls_entropy_init(entropy);
	ctr_drbg = memnew(mbedtls_ctr_drbg_context);
	mbedtls_ctr_drbg_init(ctr_drbg);
	const int ret = mbedtls_ctr_drbg_seed(ctr_drbg, mbedtls_entropy_func, entropy, nullptr, 0);
	if (ret != 0) {
		ERR_PRINT(" failed\n  ! mbedtls_ctr_drbg_seed returned an error " + itos(ret));
	}
}

CryptoMbedTLS::~CryptoMbedTLS() {
	mbedtls_ctr_drbg_free(ctr_drbg);
	memdelete(ctr_drbg);
	mbedtls_entropy_free(entropy);
	memdelete(entropy);
}

PackedByteArray CryptoMbedTLS::generate_random_bytes(int p_bytes) {
	ERR_FAIL_COND_V(p_bytes < 0, PackedByteArray());
	PackedByteArray out;
	out.resize(p_bytes);
	int left = p_bytes;
	int pos = 0;
	// The generator serves at most 1024 bytes per request.
	while (left > 0) {
		const int to_read = MIN(left, MBEDTLS_CTR_DRBG_MAX_REQUEST);
		const int ret = mbedtls_ctr_drbg_random(ctr_drbg, out.ptrw() + pos, size_t(to_read));
		ERR_FAIL_COND_V_MSG(ret != 0, PackedByteArray(), vformat("Failed to generate %d random bytes(s). Error: %d.", p_bytes, ret));
		left -= to_read;
		pos += to_read;
	}
	return out;
}

Ref<CryptoKey> CryptoMbedTLS::generate_rsa(int p_bytes) {
	Ref<CryptoKeyMbedTLS> out;
	out.instantiate();
	int ret = mbedtls_pk_setup(out->get_context(), mbedtls_pk_info_from_type(MBEDTLS_PK_RSA));
	ERR_FAIL_COND_V(ret != 0, Ref<CryptoKey>());
	ret = mbedtls_rsa_gen_key(mbedtls_pk_rsa(*out->get_context()), mbedtls_ctr_drbg_random, ctr_drbg, unsigned(p_bytes), 65537);
	ERR_FAIL_COND_V(ret != 0, Ref<CryptoKey>());
	// A generated key holds its private part.
	out->public_only = false;
	return out;
}

Ref<X509Certificate> CryptoMbedTLS::generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) {
	Ref<CryptoKeyMbedTLS> key = p_key;
	ERR_FAIL_COND_V_MSG(key.is_null(), Ref<X509Certificate>(), "Invalid private key argument.");

	mbedtls_x509write_cert crt;
	mbedtls_x509write_crt_init(&crt);

	mbedtls_x509write_crt_set_subject_key(&crt, key->get_context());
	mbedtls_x509write_crt_set_issuer_key(&crt, key->get_context());
	const CharString issuer = p_issuer_name.to_utf8();
	mbedtls_x509write_crt_set_subject_name(&crt, issuer.get_data());
	mbedtls_x509write_crt_set_issuer_name(&crt, issuer.get_data());
	mbedtls_x509write_crt_set_version(&crt, MBEDTLS_X509_CRT_VERSION_3);
	mbedtls_x509write_crt_set_md_alg(&crt, MBEDTLS_MD_SHA256);

	uint8_t rand_serial[20];
	mbedtls_ctr_drbg_random(ctr_drbg, rand_serial, sizeof(rand_serial));
	// A positive serial number: the top bit clear.
	rand_serial[0] &= 0x7F;
	mbedtls_mpi serial;
	mbedtls_mpi_init(&serial);
	int ret = mbedtls_mpi_read_binary(&serial, rand_serial, sizeof(rand_serial));
	if (ret == 0) {
		ret = mbedtls_x509write_crt_set_serial(&crt, &serial);
	}
	mbedtls_mpi_free(&serial);
	if (ret == 0) {
		const CharString before = p_not_before.to_utf8();
		const CharString after = p_not_after.to_utf8();
		ret = mbedtls_x509write_crt_set_validity(&crt, before.get_data(), after.get_data());
	}
	if (ret == 0) {
		ret = mbedtls_x509write_crt_set_basic_constraints(&crt, 1, 0);
	}

	unsigned char buf[4096];
	memset(buf, 0, sizeof(buf));
	if (ret == 0) {
		ret = mbedtls_x509write_crt_pem(&crt, buf, sizeof(buf), mbedtls_ctr_drbg_random, ctr_drbg);
	}
	mbedtls_x509write_crt_free(&crt);
	ERR_FAIL_COND_V_MSG(ret != 0, Ref<X509Certificate>(), "Failed to generate certificate: " + itos(ret));
	buf[sizeof(buf) - 1] = 0;

	Ref<X509CertificateMbedTLS> out;
	out.instantiate();
	ret = mbedtls_x509_crt_parse(out->get_context(), buf, strlen(reinterpret_cast<const char *>(buf)) + 1);
	ERR_FAIL_COND_V_MSG(ret != 0, Ref<X509Certificate>(), "Failed to generate certificate: " + itos(ret));
	return out;
}

Vector<uint8_t> CryptoMbedTLS::sign(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, Ref<CryptoKey> p_key) {
	mbedtls_md_type_t type = MBEDTLS_MD_NONE;
	int size = 0;
	ERR_FAIL_COND_V_MSG(!hash_info(p_hash_type, type, size), Vector<uint8_t>(), "Invalid hash type.");
	ERR_FAIL_COND_V_MSG(p_hash.size() != size, Vector<uint8_t>(), "Invalid hash provided. Size must be " + itos(size));
	Ref<CryptoKeyMbedTLS> key = p_key;
	ERR_FAIL_COND_V_MSG(key.is_null(), Vector<uint8_t>(), "Invalid key provided.");
	ERR_FAIL_COND_V_MSG(key->is_public_only(), Vector<uint8_t>(), "Invalid key provided. Cannot sign with public_only keys.");

	size_t sig_size = 0;
	unsigned char buf[MBEDTLS_PK_SIGNATURE_MAX_SIZE];
	const int ret = mbedtls_pk_sign(key->get_context(), type, p_hash.ptr(), size_t(size), buf, &sig_size, mbedtls_ctr_drbg_random, ctr_drbg);
	ERR_FAIL_COND_V_MSG(ret, Vector<uint8_t>(), "Error while signing: " + itos(ret));
	Vector<uint8_t> out;
	out.resize(int64_t(sig_size));
	memcpy(out.ptrw(), buf, sig_size);
	return out;
}

bool CryptoMbedTLS::verify(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, const Vector<uint8_t> &p_signature, Ref<CryptoKey> p_key) {
	mbedtls_md_type_t type = MBEDTLS_MD_NONE;
	int size = 0;
	ERR_FAIL_COND_V_MSG(!hash_info(p_hash_type, type, size), false, "Invalid hash type.");
	ERR_FAIL_COND_V_MSG(p_hash.size() != size, false, "Invalid hash provided. Size must be " + itos(size));
	Ref<CryptoKeyMbedTLS> key = p_key;
	ERR_FAIL_COND_V_MSG(key.is_null(), false, "Invalid key provided.");
	return mbedtls_pk_verify(key->get_context(), type, p_hash.ptr(), size_t(size), p_signature.ptr(), size_t(p_signature.size())) == 0;
}

Vector<uint8_t> CryptoMbedTLS::encrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_plaintext) {
	Ref<CryptoKeyMbedTLS> key = p_key;
	ERR_FAIL_COND_V_MSG(key.is_null(), Vector<uint8_t>(), "Invalid key provided.");
	uint8_t buf[1024];
	size_t size = 0;
	const int ret = mbedtls_pk_encrypt(key->get_context(), p_plaintext.ptr(), size_t(p_plaintext.size()), buf, &size, sizeof(buf), mbedtls_ctr_drbg_random, ctr_drbg);
	ERR_FAIL_COND_V_MSG(ret != 0, Vector<uint8_t>(), "Error while encrypting: " + itos(ret));
	Vector<uint8_t> out;
	out.resize(int64_t(size));
	memcpy(out.ptrw(), buf, size);
	return out;
}

Vector<uint8_t> CryptoMbedTLS::decrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_ciphertext) {
	Ref<CryptoKeyMbedTLS> key = p_key;
	ERR_FAIL_COND_V_MSG(key.is_null(), Vector<uint8_t>(), "Invalid key provided.");
	ERR_FAIL_COND_V_MSG(key->is_public_only(), Vector<uint8_t>(), "Invalid key provided. Cannot decrypt using a public_only key.");
	uint8_t buf[2048];
	size_t size = 0;
	const int ret = mbedtls_pk_decrypt(key->get_context(), p_ciphertext.ptr(), size_t(p_ciphertext.size()), buf, &size, sizeof(buf), mbedtls_ctr_drbg_random, ctr_drbg);
	ERR_FAIL_COND_V_MSG(ret != 0, Vector<uint8_t>(), "Error while decrypting: " + itos(ret));
	Vector<uint8_t> out;
	out.resize(int64_t(size));
	memcpy(out.ptrw(), buf, size);
	mbedtls_platform_zeroize(buf, sizeof(buf));
	return out;
}
