#include "core/crypto/aes_context.h"

#include "core/os/thread.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const bool aes_main_thread_marked = [] {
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

std::string hex(const PackedByteArray &p_bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (uint8_t b : p_bytes) {
		out += digits[b >> 4];
		out += digits[b & 15];
	}
	return out;
}

// NIST SP 800-38A, F.1 and F.2: the four blocks of the example plaintext.
const char *sp800_plaintext =
		"6bc1bee22e409f96e93d7e117393172a"
		"ae2d8a571e03ac9c9eb76fac45af8e51"
		"30c81c46a35ce411e5fbc1191a0a52ef"
		"f69f2445df4f9b17ad2b417be66c3710";
const char *sp800_iv = "000102030405060708090a0b0c0d0e0f";

struct NistVector {
	AESContext::Mode encrypt;
	AESContext::Mode decrypt;
	const char *key;
	const char *ciphertext;
};

TEST(AESContext, MatchesNistVectors) {
	const NistVector vectors[] = {
		// F.1.1 ECB-AES128, F.1.5 ECB-AES256.
		{ AESContext::MODE_ECB_ENCRYPT, AESContext::MODE_ECB_DECRYPT, "2b7e151628aed2a6abf7158809cf4f3c",
				"3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4" },
		{ AESContext::MODE_ECB_ENCRYPT, AESContext::MODE_ECB_DECRYPT, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
				"f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7" },
		// F.2.1 CBC-AES128, F.2.5 CBC-AES256.
		{ AESContext::MODE_CBC_ENCRYPT, AESContext::MODE_CBC_DECRYPT, "2b7e151628aed2a6abf7158809cf4f3c",
				"7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7" },
		{ AESContext::MODE_CBC_ENCRYPT, AESContext::MODE_CBC_DECRYPT, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
				"f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b" },
	};
	for (const NistVector &v : vectors) {
		Ref<AESContext> aes;
		aes.instantiate();
		ASSERT_EQ(aes->start(v.encrypt, from_hex(v.key), from_hex(sp800_iv)), OK);
		EXPECT_EQ(hex(aes->update(from_hex(sp800_plaintext))), v.ciphertext) << v.key;
		aes->finish();

		ASSERT_EQ(aes->start(v.decrypt, from_hex(v.key), from_hex(sp800_iv)), OK);
		EXPECT_EQ(hex(aes->update(from_hex(v.ciphertext))), sp800_plaintext) << v.key;
		aes->finish();
	}
}

TEST(AESContext, CbcChainsAcrossUpdatesAndExposesTheIV) {
	const PackedByteArray key = from_hex("2b7e151628aed2a6abf7158809cf4f3c");
	const PackedByteArray iv = from_hex(sp800_iv);
	const PackedByteArray plain = from_hex(std::string(sp800_plaintext).substr(0, 64));

	Ref<AESContext> whole;
	whole.instantiate();
	ASSERT_EQ(whole->start(AESContext::MODE_CBC_ENCRYPT, key, iv), OK);
	EXPECT_EQ(whole->get_iv_state(), iv);
	const PackedByteArray one_call = whole->update(plain);

	Ref<AESContext> parts;
	parts.instantiate();
	ASSERT_EQ(parts->start(AESContext::MODE_CBC_ENCRYPT, key, iv), OK);
	const PackedByteArray first = parts->update(plain.slice(0, 16));
	EXPECT_EQ(parts->get_iv_state(), first);
	const PackedByteArray second = parts->update(plain.slice(16, 32));
	EXPECT_EQ(parts->get_iv_state(), second);
	PackedByteArray joined = first;
	joined.append_array(second);
	EXPECT_EQ(joined, one_call);
	// The caller's IV is copied, never chained in place.
	EXPECT_EQ(hex(iv), sp800_iv);
}

TEST(AESContext, MisuseIsReportedAndLeavesTheStateAlone) {
	Ref<AESContext> aes;
	aes.instantiate();
	const PackedByteArray key16 = from_hex("2b7e151628aed2a6abf7158809cf4f3c");
	ErrorCapture capture;

	aes->finish(); // Never started: nothing to report.
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(aes->update(key16).size(), 0);
	EXPECT_EQ(capture.last().error, "Condition \"mode < 0 || mode >= MODE_MAX\" is true. Returning: PackedByteArray()");
	EXPECT_EQ(capture.last().message, "AESContext not started. Call 'start' before calling 'update'.");

	EXPECT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, from_hex("000102030405060708090a0b0c0d0e0f1011121314151617")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"key_bits != 128 && key_bits != 256\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "AES key must be either 16 or 32 bytes");

	EXPECT_EQ(aes->start(AESContext::Mode(7), key16), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Invalid mode requested.");

	EXPECT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, key16, from_hex("0011")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_iv.size() != 16\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "The initialization vector (IV) must be exactly 16 bytes.");

	// ECB takes any IV, and has no chaining state to show.
	ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, key16, from_hex("01")), OK);
	EXPECT_EQ(aes->get_iv_state().size(), 0);
	EXPECT_EQ(capture.last().message, "Calling 'get_iv_state' only makes sense when the context is started in CBC mode.");

	EXPECT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, key16), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.last().message, "AESContext already started. Call 'finish' before starting a new one.");

	capture.clear();
	EXPECT_EQ(aes->update(PackedByteArray()).size(), 0);
	EXPECT_TRUE(capture.empty());

	PackedByteArray odd;
	odd.resize(17);
	EXPECT_EQ(aes->update(odd).size(), 0);
	EXPECT_EQ(capture.last().error, "Condition \"len % 16\" is true. Returning: PackedByteArray()");
	EXPECT_EQ(capture.last().message, "The number of bytes to be encrypted must be multiple of 16. Add padding if needed");
	// Still started.
	EXPECT_EQ(aes->update(key16).size(), 16);

	aes->finish();
	EXPECT_EQ(aes->start(AESContext::MODE_CBC_DECRYPT, key16, from_hex(sp800_iv)), OK);
}

} // namespace
