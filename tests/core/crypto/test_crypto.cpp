#include "core/crypto/crypto.h"
#include "core/crypto/crypto_mbedtls.h"

#include "core/os/thread.h"
#include "drivers/unix/file_access_unix.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const bool crypto_main_thread_marked = [] {
	Thread::make_main_thread();
	return true;
}();

PackedByteArray from_hex(const std::string &p_hex) {
	PackedByteArray out;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		out.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
	}
	return out;
}

PackedByteArray bytes_of(const std::string &p_text) {
	PackedByteArray out;
	for (char c : p_text) {
		out.push_back(uint8_t(c));
	}
	return out;
}

std::string hex(const PackedByteArray &p_bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (uint8_t b : p_bytes) {
		out += digits[b >> 4];
		out += digits[b & 15];
	}
	return out;
}

// The standard output of a shell command, or nullopt-like empty with ok false.
bool run(const std::string &p_command, std::string &r_output) {
	FILE *pipe = popen((p_command + " 2>/dev/null").c_str(), "r");
	if (pipe == nullptr) {
		return false;
	}
	char chunk[1024];
	size_t n = 0;
	r_output.clear();
	while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
		r_output.append(chunk, n);
	}
	return pclose(pipe) == 0;
}

bool have_openssl() {
	std::string out;
	return run("openssl version", out);
}

/*************************************************************************/
/*  Without an implementation.                                           */
/*************************************************************************/

TEST(CryptoWithoutModule, CreationAnswersNull) {
	CryptoMbedTLS::finalize_crypto();
	ErrorCapture capture;
	EXPECT_EQ(Crypto::create(), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Crypto is not available when the mbedtls module is disabled.");

	capture.clear();
	EXPECT_EQ(CryptoKey::create(), nullptr);
	EXPECT_EQ(X509Certificate::create(), nullptr);
	Crypto::load_default_certificates("");
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(HMACContext::create(), nullptr);
	EXPECT_EQ(capture.last().message, "HMACContext is not available when the mbedtls module is disabled.");
}

/*************************************************************************/
/*  Over mbed TLS.                                                       */
/*************************************************************************/

class CryptoTest : public ::testing::Test {
protected:
	Ref<Crypto> crypto;
	std::string dir;

	void SetUp() override {
		CryptoMbedTLS::initialize_crypto();
		FileAccessUnix::register_defaults();
		crypto = Ref<Crypto>(Crypto::create());
		ASSERT_TRUE(crypto.is_valid());
		dir = (std::filesystem::temp_directory_path() / "ov_crypto_XXXXXX").string();
		ASSERT_NE(mkdtemp(dir.data()), nullptr);
	}

	void TearDown() override {
		crypto.unref();
		CryptoMbedTLS::finalize_crypto();
		std::filesystem::remove_all(dir);
	}

	String path(const char *p_name) const { return String::utf8((dir + "/" + p_name).c_str()); }
	std::string std_path(const char *p_name) const { return dir + "/" + p_name; }

	Ref<CryptoKey> small_key() {
		// 1024 bits keeps the generation quick under the sanitizers.
		Ref<CryptoKey> key = crypto->generate_rsa(1024);
		EXPECT_TRUE(key.is_valid());
		return key;
	}
};

TEST_F(CryptoTest, RandomBytesInRequestsOfAnySize) {
	EXPECT_EQ(crypto->generate_random_bytes(0).size(), 0);
	const PackedByteArray a = crypto->generate_random_bytes(5000);
	const PackedByteArray b = crypto->generate_random_bytes(5000);
	EXPECT_EQ(a.size(), 5000);
	EXPECT_NE(a, b);

	ErrorCapture capture;
	EXPECT_EQ(crypto->generate_random_bytes(-1).size(), 0);
	EXPECT_EQ(capture.last().error, "Condition \"p_bytes < 0\" is true. Returning: PackedByteArray()");
}

struct HmacVector {
	HashingContext::HashType type;
	const char *key_hex;
	const char *message;
	const char *mac;
};

TEST_F(CryptoTest, HmacMatchesPublishedVectors) {
	static const std::string long_key(262, 'a');
	const HmacVector vectors[] = {
		// RFC 4231 test cases 1 and 2.
		{ HashingContext::HASH_SHA256, "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
		{ HashingContext::HASH_SHA256, "4a656665", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
		// RFC 4231 test case 6: a key longer than the block.
		{ HashingContext::HASH_SHA256, long_key.c_str(), "Test Using Larger Than Block-Size Key - Hash Key First", "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
		// RFC 2202 test cases 1 and 2.
		{ HashingContext::HASH_SHA1, "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00" },
		{ HashingContext::HASH_SHA1, "4a656665", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79" },
	};
	for (const HmacVector &v : vectors) {
		const PackedByteArray key = from_hex(v.key_hex);
		const PackedByteArray message = bytes_of(v.message);
		EXPECT_EQ(hex(crypto->hmac_digest(v.type, key, message)), v.mac) << v.message;

		// The streaming context, fed in two pieces, agrees.
		Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
		ASSERT_EQ(ctx->start(v.type, key), OK);
		ASSERT_EQ(ctx->update(message.slice(0, 3)), OK);
		ASSERT_EQ(ctx->update(message.slice(3)), OK);
		EXPECT_EQ(hex(ctx->finish()), v.mac) << v.message;
		// A finished context starts again.
		EXPECT_EQ(ctx->start(v.type, key), OK);
	}
}

TEST_F(CryptoTest, HmacMisuseIsReported) {
	ErrorCapture capture;
	const PackedByteArray key = bytes_of("key");
	EXPECT_EQ(crypto->hmac_digest(HashingContext::HASH_MD5, key, bytes_of("m")).size(), 0);
	EXPECT_EQ(capture.reports()[0].message, "Unsupported hash type.");
	EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: PackedByteArray()");

	capture.clear();
	EXPECT_EQ(crypto->hmac_digest(HashingContext::HASH_SHA256, PackedByteArray(), bytes_of("m")).size(), 0);
	EXPECT_EQ(capture.reports()[0].message, "Key must not be empty.");
	EXPECT_EQ(crypto->hmac_digest(HashingContext::HASH_SHA256, key, PackedByteArray()).size(), 0);
	EXPECT_EQ(capture.reports()[2].message, "Src must not be empty.");

	Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
	EXPECT_EQ(ctx->update(key), ERR_INVALID_DATA);
	EXPECT_EQ(capture.last().message, "Start must be called before update.");
	EXPECT_EQ(ctx->finish().size(), 0);
	EXPECT_EQ(capture.last().message, "Start must be called before finish.");
	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA1, key), OK);
	EXPECT_EQ(ctx->start(HashingContext::HASH_SHA1, key), ERR_FILE_ALREADY_IN_USE);
	EXPECT_EQ(capture.last().message, "HMACContext already started.");
}

TEST_F(CryptoTest, KeysSaveAndLoadAsPemAndDer) {
	Ref<CryptoKey> key = small_key();
	EXPECT_FALSE(key->is_public_only());

	ASSERT_EQ(key->save(path("k.key")), OK);
	ASSERT_EQ(key->save(path("k.pub"), true), OK);
	const String private_text = key->save_to_string();
	const String public_text = key->save_to_string(true);
	EXPECT_TRUE(private_text.begins_with("-----BEGIN RSA PRIVATE KEY-----"));
	EXPECT_TRUE(public_text.begins_with("-----BEGIN PUBLIC KEY-----"));

	Ref<CryptoKey> loaded = Ref<CryptoKey>(CryptoKey::create());
	EXPECT_TRUE(loaded->is_public_only());
	ASSERT_EQ(loaded->load(path("k.key")), OK);
	EXPECT_FALSE(loaded->is_public_only());
	EXPECT_EQ(loaded->save_to_string(), private_text);

	Ref<CryptoKey> pub = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(pub->load(path("k.pub"), true), OK);
	EXPECT_TRUE(pub->is_public_only());
	EXPECT_EQ(pub->save_to_string(true), public_text);

	Ref<CryptoKey> from_text = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(from_text->load_from_string(public_text, true), OK);
	EXPECT_EQ(from_text->save_to_string(true), public_text);

	if (!have_openssl()) {
		GTEST_SKIP() << "openssl is not available for the DER forms";
	}
	std::string out;
	ASSERT_TRUE(run("openssl rsa -in '" + std_path("k.key") + "' -outform DER -out '" + std_path("k.der") + "'", out));
	ASSERT_TRUE(run("openssl rsa -pubin -in '" + std_path("k.pub") + "' -outform DER -out '" + std_path("k.pub.der") + "'", out));
	Ref<CryptoKey> der = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(der->load(path("k.der")), OK);
	EXPECT_EQ(der->save_to_string(), private_text);
	Ref<CryptoKey> der_pub = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(der_pub->load(path("k.pub.der"), true), OK);
	EXPECT_EQ(der_pub->save_to_string(true), public_text);
	// The reference tool reads what was written.
	EXPECT_TRUE(run("openssl rsa -check -noout -in '" + std_path("k.key") + "'", out));
}

TEST_F(CryptoTest, KeyFileErrors) {
	ErrorCapture capture;
	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
	EXPECT_EQ(key->load(path("missing.key")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, std_utf8("Cannot open CryptoKeyMbedTLS file '" + path("missing.key") + "'."));

	std::ofstream(std_path("garbage.key")) << "not a key";
	EXPECT_EQ(key->load(path("garbage.key")), FAILED);
	EXPECT_EQ(capture.last().message.rfind("Error parsing key '", 0), 0u) << capture.last().message;
	EXPECT_EQ(key->load_from_string("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", true), FAILED);

	EXPECT_EQ(key->save(path("no/such/dir/k.key")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, std_utf8("Cannot save CryptoKeyMbedTLS file '" + path("no/such/dir/k.key") + "'."));
}

TEST_F(CryptoTest, SelfSignedCertificatesSaveAndLoad) {
	Ref<CryptoKey> key = small_key();
	Ref<X509Certificate> cert = crypto->generate_self_signed_certificate(key, "CN=myserver,O=myorganisation,C=IT", "20140101000000", "20340101000000");
	ASSERT_TRUE(cert.is_valid());
	const String text = cert->save_to_string();
	EXPECT_TRUE(text.begins_with("-----BEGIN CERTIFICATE-----\n"));
	ASSERT_EQ(cert->save(path("c.crt")), OK);

	Ref<X509Certificate> loaded = Ref<X509Certificate>(X509Certificate::create());
	ASSERT_EQ(loaded->load(path("c.crt")), OK);
	EXPECT_EQ(loaded->save_to_string(), text);

	Ref<X509Certificate> from_text = Ref<X509Certificate>(X509Certificate::create());
	ASSERT_EQ(from_text->load_from_string(text), OK);
	EXPECT_EQ(from_text->save_to_string(), text);

	// A chain of two: both come back in order.
	Ref<X509Certificate> chain = Ref<X509Certificate>(X509Certificate::create());
	ASSERT_EQ(chain->load_from_string(text + text), OK);
	EXPECT_EQ(chain->save_to_string(), text + text);

	if (!have_openssl()) {
		GTEST_SKIP() << "openssl is not available to read the certificate";
	}
	std::string out;
	ASSERT_TRUE(run("openssl x509 -in '" + std_path("c.crt") + "' -noout -subject -issuer -startdate -enddate", out));
	EXPECT_NE(out.find("subject=CN = myserver, O = myorganisation, C = IT"), std::string::npos) << out;
	EXPECT_NE(out.find("issuer=CN = myserver, O = myorganisation, C = IT"), std::string::npos) << out;
	EXPECT_NE(out.find("notBefore=Jan  1 00:00:00 2014 GMT"), std::string::npos) << out;
	EXPECT_NE(out.find("notAfter=Jan  1 00:00:00 2034 GMT"), std::string::npos) << out;
	// The certificate is signed by its own key.
	EXPECT_TRUE(run("openssl verify -CAfile '" + std_path("c.crt") + "' '" + std_path("c.crt") + "'", out)) << out;

	ASSERT_TRUE(run("openssl x509 -in '" + std_path("c.crt") + "' -outform DER -out '" + std_path("c.der") + "'", out));
	Ref<X509Certificate> der = Ref<X509Certificate>(X509Certificate::create());
	ASSERT_EQ(der->load(path("c.der")), OK);
	EXPECT_EQ(der->save_to_string(), text);
}

TEST_F(CryptoTest, CertificateErrors) {
	ErrorCapture capture;
	Ref<X509Certificate> cert = Ref<X509Certificate>(X509Certificate::create());
	EXPECT_EQ(cert->load(path("missing.crt")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, std_utf8("Cannot open X509CertificateMbedTLS file '" + path("missing.crt") + "'."));

	std::ofstream(std_path("bad.crt")) << "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
	EXPECT_EQ(cert->load(path("bad.crt")), FAILED);
	const std::string parse_error = std_utf8("Error parsing X509 certificates from file '" + path("bad.crt") + "': ");
	EXPECT_EQ(capture.last().message.rfind(parse_error, 0), 0u) << capture.last().message;
	EXPECT_EQ(cert->load_from_string("garbage"), FAILED);
	EXPECT_EQ(capture.last().message.rfind("Error parsing X509 certificates: -", 0), 0u) << capture.last().message;

	EXPECT_FALSE(crypto->generate_self_signed_certificate(Ref<CryptoKey>(), "CN=x", "20140101000000", "20340101000000").is_valid());
	EXPECT_EQ(capture.last().message, "Invalid private key argument.");
}

TEST_F(CryptoTest, SignVerifyEncryptDecrypt) {
	Ref<CryptoKey> key = small_key();
	PackedByteArray hash;
	hash.resize(32);
	for (int i = 0; i < 32; i++) {
		hash.set(i, uint8_t(i * 7));
	}
	const PackedByteArray signature = crypto->sign(HashingContext::HASH_SHA256, hash, key);
	EXPECT_EQ(signature.size(), 128);
	EXPECT_TRUE(crypto->verify(HashingContext::HASH_SHA256, hash, signature, key));

	// The public half alone verifies; a changed hash does not.
	Ref<CryptoKey> pub = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(pub->load_from_string(key->save_to_string(true), true), OK);
	EXPECT_TRUE(crypto->verify(HashingContext::HASH_SHA256, hash, signature, pub));
	PackedByteArray changed = hash;
	changed.set(0, 1);
	EXPECT_FALSE(crypto->verify(HashingContext::HASH_SHA256, changed, signature, pub));

	const PackedByteArray plain = bytes_of("attack at dawn");
	const PackedByteArray cipher = crypto->encrypt(pub, plain);
	EXPECT_EQ(cipher.size(), 128);
	EXPECT_EQ(crypto->decrypt(key, cipher), plain);

	ErrorCapture capture;
	EXPECT_EQ(crypto->sign(HashingContext::HASH_SHA1, hash, key).size(), 0);
	EXPECT_EQ(capture.last().message, "Invalid hash provided. Size must be 20");
	EXPECT_EQ(crypto->sign(HashingContext::HashType(9), hash, key).size(), 0);
	EXPECT_EQ(capture.last().message, "Invalid hash type.");
	EXPECT_EQ(crypto->sign(HashingContext::HASH_SHA256, hash, Ref<CryptoKey>()).size(), 0);
	EXPECT_EQ(capture.last().message, "Invalid key provided.");
	EXPECT_EQ(crypto->sign(HashingContext::HASH_SHA256, hash, pub).size(), 0);
	EXPECT_EQ(capture.last().message, "Invalid key provided. Cannot sign with public_only keys.");
	EXPECT_FALSE(crypto->verify(HashingContext::HASH_MD5, hash, signature, pub));
	EXPECT_EQ(capture.last().message, "Invalid hash provided. Size must be 16");
	EXPECT_EQ(crypto->decrypt(pub, cipher).size(), 0);
	EXPECT_EQ(capture.last().message, "Invalid key provided. Cannot decrypt using a public_only key.");
	EXPECT_EQ(crypto->encrypt(Ref<CryptoKey>(), plain).size(), 0);
	EXPECT_EQ(capture.last().message, "Invalid key provided.");
	EXPECT_EQ(crypto->decrypt(key, plain).size(), 0);
	EXPECT_EQ(capture.last().message.rfind("Error while decrypting: ", 0), 0u);
}

TEST_F(CryptoTest, ConstantTimeCompare) {
	EXPECT_TRUE(crypto->constant_time_compare(PackedByteArray(), PackedByteArray()));
	EXPECT_FALSE(crypto->constant_time_compare(bytes_of("abc"), bytes_of("abcd")));
	EXPECT_FALSE(crypto->constant_time_compare(bytes_of("abcd"), bytes_of("abce")));
	EXPECT_TRUE(crypto->constant_time_compare(bytes_of("abcd"), bytes_of("abcd")));
}

TEST_F(CryptoTest, DefaultCertificatesLoadOnce) {
	std::ofstream(std_path("none.crt")) << "";
	ErrorCapture capture;
	Crypto::load_default_certificates("");
	ASSERT_TRUE(CryptoMbedTLS::get_default_certificates().is_valid());
	Crypto::load_default_certificates("");
	EXPECT_EQ(capture.last().error, "Condition \"default_certs.is_valid()\" is true.");
}

TEST(TLSOptions, HoldWhatTheyAreGiven) {
	Ref<TLSOptions> client = TLSOptions::client();
	EXPECT_FALSE(client->is_server());
	EXPECT_FALSE(client->is_unsafe_client());
	EXPECT_TRUE(client->get_common_name_override().is_empty());
	EXPECT_TRUE(client->get_trusted_ca_chain().is_null());
	EXPECT_TRUE(client->get_private_key().is_null());
	EXPECT_TRUE(client->get_own_certificate().is_null());

	EXPECT_EQ(TLSOptions::client(Ref<X509Certificate>(), "example.org")->get_common_name_override(), String("example.org"));
	EXPECT_TRUE(TLSOptions::client_unsafe()->is_unsafe_client());

	CryptoMbedTLS::initialize_crypto();
	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
	Ref<X509Certificate> cert = Ref<X509Certificate>(X509Certificate::create());
	Ref<TLSOptions> server = TLSOptions::server(key, cert);
	EXPECT_TRUE(server->is_server());
	EXPECT_EQ(server->get_private_key(), key);
	EXPECT_EQ(server->get_own_certificate(), cert);
	CryptoMbedTLS::finalize_crypto();
}

} // namespace
