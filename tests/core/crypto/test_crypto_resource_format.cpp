#include "core/crypto/crypto_resource_format.h"

#include "core/crypto/crypto.h"
#include "core/crypto/crypto_mbedtls.h"
#include "core/os/thread.h"
#include "drivers/unix/file_access_unix.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const bool crypto_format_main_thread_marked = [] {
	Thread::make_main_thread();
	return true;
}();

std::vector<std::string> names(const List<String> &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(std_utf8(s));
	}
	return out;
}

std::string file_text(const std::string &p_path) {
	std::ifstream in(p_path);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

class CryptoResourceFormat : public ::testing::Test {
protected:
	Ref<ResourceFormatLoaderCrypto> loader;
	Ref<ResourceFormatSaverCrypto> saver;
	std::string dir;

	void SetUp() override {
		CryptoMbedTLS::initialize_crypto();
		FileAccessUnix::register_defaults();
		loader.instantiate();
		saver.instantiate();
		dir = (std::filesystem::temp_directory_path() / "ov_crypto_format_XXXXXX").string();
		ASSERT_NE(mkdtemp(dir.data()), nullptr);
	}

	void TearDown() override {
		CryptoMbedTLS::finalize_crypto();
		std::filesystem::remove_all(dir);
	}

	String path(const char *p_name) const { return String::utf8((dir + "/" + p_name).c_str()); }
};

TEST_F(CryptoResourceFormat, TypesFollowTheExtension) {
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	EXPECT_EQ(names(extensions), (std::vector<std::string>{ "crt", "key", "pub" }));
	EXPECT_EQ(loader->get_resource_type("a/b.CRT"), String("X509Certificate"));
	EXPECT_EQ(loader->get_resource_type("a.Key"), String("CryptoKey"));
	EXPECT_EQ(loader->get_resource_type("a.pub"), String("CryptoKey"));
	EXPECT_EQ(loader->get_resource_type("a.pem"), String());
	EXPECT_TRUE(loader->handles_type("CryptoKey"));
	EXPECT_TRUE(loader->handles_type("X509Certificate"));
	EXPECT_FALSE(loader->handles_type("Resource"));
}

TEST_F(CryptoResourceFormat, KeysAndCertificatesRoundTrip) {
	Ref<Crypto> crypto = Ref<Crypto>(Crypto::create());
	Ref<CryptoKey> key = crypto->generate_rsa(1024);
	Ref<X509Certificate> cert = crypto->generate_self_signed_certificate(key, "CN=test", "20200101000000", "20300101000000");

	List<String> key_extensions;
	saver->get_recognized_extensions(key, &key_extensions);
	EXPECT_EQ(names(key_extensions), (std::vector<std::string>{ "key", "pub" }));
	List<String> cert_extensions;
	saver->get_recognized_extensions(cert, &cert_extensions);
	EXPECT_EQ(names(cert_extensions), (std::vector<std::string>{ "crt" }));
	EXPECT_TRUE(saver->recognize(key));
	EXPECT_TRUE(saver->recognize(cert));

	ASSERT_EQ(saver->save(key, path("k.KEY")), OK);
	ASSERT_EQ(saver->save(key, path("k.PUB")), OK);
	ASSERT_EQ(saver->save(cert, path("c.crt")), OK);
	// The "pub" extension writes only the public part.
	EXPECT_NE(file_text(dir + "/k.KEY").find("PRIVATE KEY"), std::string::npos);
	EXPECT_EQ(file_text(dir + "/k.PUB").find("PRIVATE"), std::string::npos);
	EXPECT_NE(file_text(dir + "/k.PUB").find("BEGIN PUBLIC KEY"), std::string::npos);

	Ref<CryptoKey> private_key = loader->load(path("k.KEY"));
	ASSERT_TRUE(private_key.is_valid());
	EXPECT_FALSE(private_key->is_public_only());
	EXPECT_EQ(private_key->save_to_string(), key->save_to_string());

	Ref<CryptoKey> public_key = loader->load(path("k.PUB"));
	ASSERT_TRUE(public_key.is_valid());
	EXPECT_TRUE(public_key->is_public_only());
	List<String> public_extensions;
	saver->get_recognized_extensions(public_key, &public_extensions);
	EXPECT_EQ(names(public_extensions), (std::vector<std::string>{ "pub" }));

	Ref<X509Certificate> loaded_cert = loader->load(path("c.crt"));
	ASSERT_TRUE(loaded_cert.is_valid());
	EXPECT_EQ(loaded_cert->save_to_string(), cert->save_to_string());

	// Through the registries as well.
	ResourceSaver::add_resource_format_saver(saver);
	ResourceLoader::add_resource_format_loader(loader);
	EXPECT_EQ(ResourceSaver::save(cert, path("d.crt")), OK);
	EXPECT_TRUE(ResourceLoader::exists(path("d.crt"), "X509Certificate"));
	Ref<X509Certificate> through_registry = ResourceLoader::load(path("d.crt"));
	ASSERT_TRUE(through_registry.is_valid());
	EXPECT_EQ(through_registry->save_to_string(), cert->save_to_string());
	ResourceSaver::remove_resource_format_saver(saver);
	ResourceLoader::remove_resource_format_loader(loader);
}

TEST_F(CryptoResourceFormat, FailuresAndMissingFiles) {
	ErrorCapture capture;
	// A missing file still gives the new, empty certificate; the error value
	// is left alone.
	Error err = ERR_BUG;
	Ref<Resource> missing = loader->load(path("missing.crt"), "", &err);
	EXPECT_TRUE(missing.is_valid());
	EXPECT_EQ(err, ERR_BUG);
	EXPECT_FALSE(capture.empty());
	EXPECT_TRUE(loader->load(path("x.pem")).is_null());

	Ref<Resource> other;
	other.instantiate();
	EXPECT_FALSE(saver->recognize(other));
	EXPECT_EQ(saver->save(other, path("o.crt")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");

	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
	EXPECT_EQ(saver->save(key, path("no/dir/k.key")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(capture.last().message, std_utf8("Cannot save Crypto resource to file '" + path("no/dir/k.key") + "'."));

	// Without the crypto implementation nothing is made.
	CryptoMbedTLS::finalize_crypto();
	EXPECT_TRUE(loader->load(path("k.key")).is_null());
}

} // namespace
