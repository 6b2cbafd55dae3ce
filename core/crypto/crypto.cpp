#include "core/crypto/crypto.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"

/* CryptoKey */

CryptoKey *(*CryptoKey::_create)(bool) = nullptr;

CryptoKey *CryptoKey::create(bool p_notify_postinitialize) {
	if (_create) {
		return _create(p_notify_postinitialize);
	}
	return nullptr;
}

void CryptoKey::_bind_methods() {
	ClassDB::bind_method("save", &CryptoKey::save, DEFVAL(false));
	ClassDB::bind_method("load", &CryptoKey::load, DEFVAL(false));
	ClassDB::bind_method("is_public_only", &CryptoKey::is_public_only);
	ClassDB::bind_method("save_to_string", &CryptoKey::save_to_string, DEFVAL(false));
	ClassDB::bind_method("load_from_string", &CryptoKey::load_from_string, DEFVAL(false));
}

/* X509Certificate */

X509Certificate *(*X509Certificate::_create)(bool) = nullptr;

X509Certificate *X509Certificate::create(bool p_notify_postinitialize) {
	if (_create) {
		return _create(p_notify_postinitialize);
	}
	return nullptr;
}

void X509Certificate::_bind_methods() {
	ClassDB::bind_method("save", &X509Certificate::save);
	ClassDB::bind_method("load", &X509Certificate::load);
	ClassDB::bind_method("save_to_string", &X509Certificate::save_to_string);
	ClassDB::bind_method("load_from_string", &X509Certificate::load_from_string);
}

/* TLSOptions */

Ref<TLSOptions> TLSOptions::client(const Ref<X509Certificate> &p_trusted_chain, const String &p_common_name_override) {
	Ref<TLSOptions> opts;
	opts.instantiate();
	opts->mode = 0;
	opts->trusted_ca_chain = p_trusted_chain;
	opts->common_name = p_common_name_override;
	return opts;
}

Ref<TLSOptions> TLSOptions::client_unsafe(const Ref<X509Certificate> &p_trusted_chain) {
	Ref<TLSOptions> opts;
	opts.instantiate();
	opts->mode = 1;
	opts->trusted_ca_chain = p_trusted_chain;
	return opts;
}

Ref<TLSOptions> TLSOptions::server(const Ref<CryptoKey> &p_own_key, const Ref<X509Certificate> &p_own_certificate) {
	Ref<TLSOptions> opts;
	opts.instantiate();
	opts->mode = 2;
	opts->private_key = p_own_key;
	opts->own_certificate = p_own_certificate;
	return opts;
}

TLSOptions::~TLSOptions() {
	// In the order the connection set them up: key, own chain, trusted chain.
	private_key.unref();
	own_certificate.unref();
	trusted_ca_chain.unref();
	common_name = String();
}

void TLSOptions::_bind_methods() {
	ClassDB::bind_static_method("TLSOptions", "client", &TLSOptions::client, DEFVAL(Ref<X509Certificate>()), DEFVAL(String()));
	ClassDB::bind_static_method("TLSOptions", "client_unsafe", &TLSOptions::client_unsafe, DEFVAL(Ref<X509Certificate>()));
	ClassDB::bind_static_method("TLSOptions", "server", &TLSOptions::server);

	ClassDB::bind_method("is_server", &TLSOptions::is_server);
	ClassDB::bind_method("is_unsafe_client", &TLSOptions::is_unsafe_client);
	ClassDB::bind_method("get_common_name_override", &TLSOptions::get_common_name_override);
	ClassDB::bind_method("get_trusted_ca_chain", &TLSOptions::get_trusted_ca_chain);
	ClassDB::bind_method("get_private_key", &TLSOptions::get_private_key);
	ClassDB::bind_method("get_own_certificate", &TLSOptions::get_own_certificate);
}

/* HMACContext */

HMACContext *(*HMACContext::_create)(bool) = nullptr;

HMACContext *HMACContext::create(bool p_notify_postinitialize) {
	if (_create) {
		return _create(p_notify_postinitialize);
	}
	ERR_FAIL_V_MSG(nullptr, "HMACContext is not available when the mbedtls module is disabled.");
}

void HMACContext::_bind_methods() {
	ClassDB::bind_method("start", &HMACContext::start);
	ClassDB::bind_method("update", &HMACContext::update);
	ClassDB::bind_method("finish", &HMACContext::finish);
}

/* Crypto */

Crypto *(*Crypto::_create)(bool) = nullptr;
void (*Crypto::_load_default_certificates)(const String &p_path) = nullptr;

Crypto *Crypto::create(bool p_notify_postinitialize) {
	if (_create) {
		return _create(p_notify_postinitialize);
	}
	ERR_FAIL_V_MSG(nullptr, "Crypto is not available when the mbedtls module is disabled.");
}

void Crypto::load_default_certificates(const String &p_path) {
	if (_load_default_certificates) {
		_load_default_certificates(p_path);
	}
}

PackedByteArray Crypto::hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key, const PackedByteArray &p_msg) {
	Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
	ERR_FAIL_COND_V_MSG(ctx.is_null(), PackedByteArray(), "HMAC is not available without mbedtls module.");
	Error err = ctx->start(p_hash_type, p_key);
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	err = ctx->update(p_msg);
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return ctx->finish();
}

bool Crypto::constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received) {
	const uint8_t *t = p_trusted.ptr();
	const uint8_t *r = p_received.ptr();
	const int tlen = int(p_trusted.size());
	const int rlen = int(p_received.size());
	if (tlen != rlen) {
		return false;
	}
	// Volatile keeps the loop from stopping at the first difference.
	volatile uint8_t v = 0;
	for (int i = 0; i < tlen; i++) {
		v = v | uint8_t(t[i] ^ r[i]);
	}
	return v == 0;
}

void Crypto::_bind_methods() {
	ClassDB::bind_method("generate_random_bytes", &Crypto::generate_random_bytes);
	ClassDB::bind_method("generate_rsa", &Crypto::generate_rsa);
	ClassDB::bind_method("generate_self_signed_certificate", &Crypto::generate_self_signed_certificate, DEFVAL("CN=myserver,O=myorganisation,C=IT"), DEFVAL("20140101000000"), DEFVAL("20340101000000"));
	ClassDB::bind_method("sign", &Crypto::sign);
	ClassDB::bind_method("verify", &Crypto::verify);
	ClassDB::bind_method("encrypt", &Crypto::encrypt);
	ClassDB::bind_method("decrypt", &Crypto::decrypt);
	ClassDB::bind_method("hmac_digest", &Crypto::hmac_digest);
	ClassDB::bind_method("constant_time_compare", &Crypto::constant_time_compare);
}
