#pragma once

#include "core/crypto/hashing_context.h"
#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

// The script-facing cryptography API. Crypto, CryptoKey, X509Certificate and
// HMACContext are abstract: a crypto implementation installs creation functions
// for them when it starts (see crypto_mbedtls.h) and instances come only from
// each class's create(). Without an implementation create() answers null.

// A public or private key, as a resource.
class CryptoKey : public Resource {
	OVCLASS(CryptoKey, Resource);

protected:
	static void _bind_methods();
	static CryptoKey *(*_create)(bool p_notify_postinitialize);

	friend class CryptoMbedTLS;

public:
	static CryptoKey *create(bool p_notify_postinitialize = true);
	static Object *_create_instance_func(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }

	virtual Error load(const String &p_path, bool p_public_only = false) = 0;
	virtual Error save(const String &p_path, bool p_public_only = false) = 0;
	virtual String save_to_string(bool p_public_only = false) = 0;
	virtual Error load_from_string(const String &p_string_key, bool p_public_only = false) = 0;
	virtual bool is_public_only() const = 0;
};

// A chain of X.509 certificates, as a resource.
class X509Certificate : public Resource {
	OVCLASS(X509Certificate, Resource);

protected:
	static void _bind_methods();
	static X509Certificate *(*_create)(bool p_notify_postinitialize);

	friend class CryptoMbedTLS;

public:
	static X509Certificate *create(bool p_notify_postinitialize = true);
	static Object *_create_instance_func(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }

	virtual Error load(const String &p_path) = 0;
	virtual Error load_from_memory(const uint8_t *p_buffer, int p_len) = 0;
	virtual Error save(const String &p_path) = 0;
	virtual String save_to_string() = 0;
	virtual Error load_from_string(const String &p_string) = 0;
};

// The settings of one TLS client or server connection.
class TLSOptions : public RefCounted {
	OVCLASS(TLSOptions, RefCounted);

	int mode = 0; // 0 client, 1 unsafe client, 2 server.
	String common_name;
	Ref<X509Certificate> trusted_ca_chain;
	Ref<X509Certificate> own_certificate;
	Ref<CryptoKey> private_key;

protected:
	static void _bind_methods();

public:
	static Ref<TLSOptions> client(const Ref<X509Certificate> &p_trusted_chain = Ref<X509Certificate>(), const String &p_common_name_override = String());
	static Ref<TLSOptions> client_unsafe(const Ref<X509Certificate> &p_trusted_chain = Ref<X509Certificate>());
	static Ref<TLSOptions> server(const Ref<CryptoKey> &p_own_key, const Ref<X509Certificate> &p_own_certificate);

	bool is_server() const { return mode == 2; }
	bool is_unsafe_client() const { return mode == 1; }
	String get_common_name_override() const { return common_name; }
	Ref<X509Certificate> get_trusted_ca_chain() const { return trusted_ca_chain; }
	Ref<X509Certificate> get_own_certificate() const { return own_certificate; }
	Ref<CryptoKey> get_private_key() const { return private_key; }

	~TLSOptions();
};

// A message authentication code computed over data fed in chunks.
class HMACContext : public RefCounted {
	OVCLASS(HMACContext, RefCounted);

protected:
	static void _bind_methods();
	static HMACContext *(*_create)(bool p_notify_postinitialize);

	friend class CryptoMbedTLS;

public:
	static HMACContext *create(bool p_notify_postinitialize = true);
	static Object *_create_instance_func(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }

	virtual Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) = 0;
	virtual Error update(const PackedByteArray &p_data) = 0;
	virtual PackedByteArray finish() = 0;
};

// Random bytes, RSA keys, self-signed certificates, signatures, RSA encryption,
// HMAC and constant-time comparison.
class Crypto : public RefCounted {
	OVCLASS(Crypto, RefCounted);

protected:
	static void _bind_methods();
	static Crypto *(*_create)(bool p_notify_postinitialize);
	static void (*_load_default_certificates)(const String &p_path);

	friend class CryptoMbedTLS;

public:
	static Crypto *create(bool p_notify_postinitialize = true);
	static Object *_create_instance_func(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }
	static void load_default_certificates(const String &p_path);

	virtual PackedByteArray generate_random_bytes(int p_bytes) = 0;
	virtual Ref<CryptoKey> generate_rsa(int p_bytes) = 0;
	virtual Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) = 0;
	virtual Vector<uint8_t> sign(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, Ref<CryptoKey> p_key) = 0;
	virtual bool verify(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, const Vector<uint8_t> &p_signature, Ref<CryptoKey> p_key) = 0;
	virtual Vector<uint8_t> encrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_plaintext) = 0;
	virtual Vector<uint8_t> decrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_ciphertext) = 0;

	PackedByteArray hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key, const PackedByteArray &p_msg);
	// Equal lengths and equal bytes, examining every byte whatever the first
	// difference; the length itself is not hidden.
	bool constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received);
};
