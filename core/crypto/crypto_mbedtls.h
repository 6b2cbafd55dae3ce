#pragma once

#include "core/crypto/crypto.h"

#include <cstdint>

struct mbedtls_pk_context;
struct mbedtls_x509_crt;
struct mbedtls_entropy_context;
struct mbedtls_ctr_drbg_context;
struct mbedtls_md_context_t;

// The crypto implementation over the system's mbed TLS library. Keys and
// certificates are read as PEM or DER and written as PEM.

class CryptoKeyMbedTLS : public CryptoKey {
	OVCLASS(CryptoKeyMbedTLS, CryptoKey);

	mbedtls_pk_context *pkey = nullptr;
	// TLS contexts that use the key; a key in use cannot be replaced.
	int locks = 0;
	bool public_only = true;

	friend class CryptoMbedTLS;

public:
	static CryptoKey *create(bool p_notify_postinitialize = true);
	static void make_default() { CryptoKey::_create = create; }
	static void finalize() { CryptoKey::_create = nullptr; }

	Error load(const String &p_path, bool p_public_only) override;
	Error save(const String &p_path, bool p_public_only) override;
	String save_to_string(bool p_public_only) override;
	Error load_from_string(const String &p_string_key, bool p_public_only) override;
	bool is_public_only() const override { return public_only; }

	mbedtls_pk_context *get_context() { return pkey; }
	void lock() { locks++; }
	void unlock() { locks--; }

	CryptoKeyMbedTLS();
	~CryptoKeyMbedTLS();
};

class X509CertificateMbedTLS : public X509Certificate {
	OVCLASS(X509CertificateMbedTLS, X509Certificate);

	mbedtls_x509_crt *cert = nullptr;
	int locks = 0;

public:
	static X509Certificate *create(bool p_notify_postinitialize = true);
	static void make_default() { X509Certificate::_create = create; }
	static void finalize() { X509Certificate::_create = nullptr; }

	Error load(const String &p_path) override;
	Error load_from_memory(const uint8_t *p_buffer, int p_len) override;
	Error save(const String &p_path) override;
	String save_to_string() override;
	Error load_from_string(const String &p_string) override;

	mbedtls_x509_crt *get_context() { return cert; }
	void lock() { locks++; }
	void unlock() { locks--; }

	X509CertificateMbedTLS();
	~X509CertificateMbedTLS();
};

class HMACContextMbedTLS : public HMACContext {
	OVCLASS(HMACContextMbedTLS, HMACContext);

	HashingContext::HashType hash_type = HashingContext::HASH_MD5;
	int hash_len = 0;
	mbedtls_md_context_t *ctx = nullptr;

public:
	static HMACContext *create(bool p_notify_postinitialize = true);
	static void make_default() { HMACContext::_create = create; }
	static void finalize() { HMACContext::_create = nullptr; }

	Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) override;
	Error update(const PackedByteArray &p_data) override;
	PackedByteArray finish() override;

	HMACContextMbedTLS() {}
	~HMACContextMbedTLS();
};

class CryptoMbedTLS : public Crypto {
	OVCLASS(CryptoMbedTLS, Crypto);

	mbedtls_entropy_context *entropy = nullptr;
	mbedtls_ctr_drbg_context *ctr_drbg = nullptr;
	static Ref<X509CertificateMbedTLS> default_certs;

public:
	static Crypto *create(bool p_notify_postinitialize = true);
	// The crypto module's start and stop: install and clear the five hooks of
	// the front classes; stopping also drops the default certificate chain.
	static void initialize_crypto();
	static void finalize_crypto();

	static Ref<X509CertificateMbedTLS> get_default_certificates() { return default_certs; }
	static void load_default_certificates(const String &p_path);

	PackedByteArray generate_random_bytes(int p_bytes) override;
	Ref<CryptoKey> generate_rsa(int p_bytes) override;
	Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) override;
	Vector<uint8_t> sign(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, Ref<CryptoKey> p_key) override;
	bool verify(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, const Vector<uint8_t> &p_signature, Ref<CryptoKey> p_key) override;
	Vector<uint8_t> encrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_plaintext) override;
	Vector<uint8_t> decrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_ciphertext) override;

	CryptoMbedTLS();
	~CryptoMbedTLS();
};
