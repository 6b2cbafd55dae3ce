#include "core/crypto/crypto_core.h"

#include "core/string/ustring.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::string hex(const uint8_t *p_bytes, size_t p_len) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (size_t i = 0; i < p_len; i++) {
		out += digits[p_bytes[i] >> 4];
		out += digits[p_bytes[i] & 15];
	}
	return out;
}

std::string hex(const Bytes &p_bytes) {
	return hex(p_bytes.data(), p_bytes.size());
}

Bytes from_hex(const std::string &p_hex) {
	Bytes out;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		out.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
	}
	return out;
}

Bytes text_bytes(const std::string &p_text) {
	return Bytes(p_text.begin(), p_text.end());
}

std::string to_std(const String &p_string) {
	return std::string(p_string.ascii().get_data());
}

Bytes random_input(std::mt19937 &p_rng, size_t p_size) {
	Bytes out(p_size);
	for (uint8_t &b : out) {
		b = uint8_t(p_rng());
	}
	return out;
}

// Lengths around the 64-byte block of the digests, the 3-byte group of base64,
// and a few larger buffers.
const size_t RANDOM_SIZES[] = { 0, 1, 2, 3, 4, 15, 16, 17, 55, 56, 57, 63, 64, 65, 119, 128, 1000, 4097, 65536, 200003 };

/*************************************************************************/
/*  Running the coreutils tools.                                          */
/*************************************************************************/

bool has_tool(const char *p_name) {
	const std::string cmd = std::string("command -v ") + p_name + " >/dev/null 2>&1";
	return std::system(cmd.c_str()) == 0;
}

// A file in the temporary directory, removed when the object goes.
class TempFile {
	std::string file_path;

public:
	explicit TempFile(const Bytes &p_contents) {
		std::string pattern = (std::filesystem::temp_directory_path() / "ov_crypto_XXXXXX").string();
		const int fd = mkstemp(pattern.data());
		if (fd < 0) {
			return;
		}
		file_path = pattern;
		size_t done = 0;
		while (done < p_contents.size()) {
			const ssize_t n = write(fd, p_contents.data() + done, p_contents.size() - done);
			if (n <= 0) {
				break;
			}
			done += size_t(n);
		}
		close(fd);
	}
	~TempFile() {
		if (!file_path.empty()) {
			unlink(file_path.c_str());
		}
	}
	TempFile(const TempFile &) = delete;
	TempFile &operator=(const TempFile &) = delete;

	bool ok() const { return !file_path.empty(); }
	const std::string &path() const { return file_path; }
};

struct ToolResult {
	int status = -1;
	Bytes output;
};

// The temporary paths hold only safe characters, so they go into the command
// line quoted as they are.
ToolResult run_tool(const std::string &p_command) {
	ToolResult result;
	FILE *pipe = popen(p_command.c_str(), "r");
	if (!pipe) {
		return result;
	}
	uint8_t buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0) {
		result.output.insert(result.output.end(), buf, buf + n);
	}
	result.status = pclose(pipe);
	return result;
}

// The digest that md5sum/sha1sum/sha256sum print for a file.
std::string tool_digest(const char *p_tool, const TempFile &p_file) {
	const ToolResult r = run_tool(std::string(p_tool) + " '" + p_file.path() + "'");
	if (r.status != 0) {
		return "<" + std::string(p_tool) + " failed>";
	}
	const std::string text(r.output.begin(), r.output.end());
	return text.substr(0, text.find(' '));
}

/*************************************************************************/
/*  Digests.                                                              */
/*************************************************************************/

struct DigestSet {
	std::string md5;
	std::string sha1;
	std::string sha256;
};

DigestSet one_shot_digests(const Bytes &p_in) {
	uint8_t md5[16];
	uint8_t sha1[20];
	uint8_t sha256[32];
	EXPECT_EQ(CryptoCore::md5(p_in.data(), p_in.size(), md5), OK);
	EXPECT_EQ(CryptoCore::sha1(p_in.data(), p_in.size(), sha1), OK);
	EXPECT_EQ(CryptoCore::sha256(p_in.data(), p_in.size(), sha256), OK);
	return { hex(md5, 16), hex(sha1, 20), hex(sha256, 32) };
}

// Feeds the input in pieces of random length, empty pieces included.
template <typename H, size_t N>
std::string streamed_digest(const Bytes &p_in, std::mt19937 &p_rng) {
	H hasher;
	uint8_t out[N];
	EXPECT_EQ(hasher.start(), OK);
	size_t pos = 0;
	while (pos < p_in.size()) {
		const size_t piece = std::min(p_in.size() - pos, size_t(p_rng() % 200));
		EXPECT_EQ(hasher.update(p_in.data() + pos, piece), OK);
		pos += piece;
	}
	EXPECT_EQ(hasher.finish(out), OK);
	return hex(out, N);
}

TEST(CryptoCore, DigestsOfKnownInputs) {
	struct Case {
		const char *input;
		const char *md5;
		const char *sha1;
		const char *sha256;
	} cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		{ "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a", "84983e441c3bd26ebaae4aa1f95129e5e54670f1", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
	};
	for (const Case &c : cases) {
		const DigestSet d = one_shot_digests(text_bytes(c.input));
		EXPECT_EQ(d.md5, c.md5) << c.input;
		EXPECT_EQ(d.sha1, c.sha1) << c.input;
		EXPECT_EQ(d.sha256, c.sha256) << c.input;
	}
}

TEST(CryptoCore, DigestsMatchCoreutilsOnRandomInputs) {
	for (const char *tool : { "md5sum", "sha1sum", "sha256sum" }) {
		if (!has_tool(tool)) {
			GTEST_SKIP() << tool << " is not installed";
		}
	}
	std::mt19937 rng(0x5eed);
	for (size_t size : RANDOM_SIZES) {
		const Bytes input = random_input(rng, size);
		const TempFile file(input);
		ASSERT_TRUE(file.ok());
		const DigestSet expected = { tool_digest("md5sum", file), tool_digest("sha1sum", file), tool_digest("sha256sum", file) };
		const DigestSet once = one_shot_digests(input);
		EXPECT_EQ(once.md5, expected.md5) << "size " << size;
		EXPECT_EQ(once.sha1, expected.sha1) << "size " << size;
		EXPECT_EQ(once.sha256, expected.sha256) << "size " << size;
		EXPECT_EQ((streamed_digest<CryptoCore::MD5Hasher, 16>(input, rng)), expected.md5) << "size " << size;
		EXPECT_EQ((streamed_digest<CryptoCore::SHA1Hasher, 20>(input, rng)), expected.sha1) << "size " << size;
		EXPECT_EQ((streamed_digest<CryptoCore::SHA256Hasher, 32>(input, rng)), expected.sha256) << "size " << size;
	}
}

template <typename H, size_t N>
void check_hasher_restarts(const std::string &p_empty_digest) {
	H hasher;
	uint8_t out[N];
	ASSERT_EQ(hasher.start(), OK);
	ASSERT_EQ(hasher.finish(out), OK);
	EXPECT_EQ(hex(out, N), p_empty_digest);

	const Bytes data = text_bytes("split across two updates");
	ASSERT_EQ(hasher.start(), OK);
	ASSERT_EQ(hasher.update(data.data(), 7), OK);
	ASSERT_EQ(hasher.update(data.data() + 7, data.size() - 7), OK);
	ASSERT_EQ(hasher.finish(out), OK);
	const std::string split = hex(out, N);

	ASSERT_EQ(hasher.start(), OK);
	ASSERT_EQ(hasher.update(data.data(), data.size()), OK);
	ASSERT_EQ(hasher.finish(out), OK);
	EXPECT_EQ(hex(out, N), split);
	EXPECT_NE(split, p_empty_digest);
}

TEST(CryptoCore, HashersRestartAfterFinish) {
	const DigestSet empty = one_shot_digests(Bytes());
	check_hasher_restarts<CryptoCore::MD5Hasher, 16>(empty.md5);
	check_hasher_restarts<CryptoCore::SHA1Hasher, 20>(empty.sha1);
	check_hasher_restarts<CryptoCore::SHA256Hasher, 32>(empty.sha256);
}

TEST(CryptoCore, DigestsRejectMissingBuffers) {
	uint8_t out[32];
	const uint8_t one = 'x';
	EXPECT_EQ(CryptoCore::md5(nullptr, 0, out), OK);
	EXPECT_EQ(CryptoCore::md5(nullptr, 4, out), FAILED);
	EXPECT_EQ(CryptoCore::sha1(nullptr, 1, out), FAILED);
	EXPECT_EQ(CryptoCore::sha256(&one, 1, nullptr), FAILED);

	CryptoCore::SHA256Hasher hasher;
	ASSERT_EQ(hasher.start(), OK);
	EXPECT_EQ(hasher.update(nullptr, 0), OK);
	EXPECT_EQ(hasher.update(nullptr, 3), FAILED);
	EXPECT_EQ(hasher.finish(nullptr), FAILED);
	ASSERT_EQ(hasher.finish(out), OK);
	EXPECT_EQ(hex(out, 32), one_shot_digests(Bytes()).sha256);
}

/*************************************************************************/
/*  AES.                                                                  */
/*************************************************************************/

// FIPS-197 appendix C: one block under keys 00 01 02 ... of each size.
TEST(CryptoCore, AesMatchesFips197ExampleVectors) {
	const Bytes plain = from_hex("00112233445566778899aabbccddeeff");
	const struct {
		uint32_t bits;
		const char *cipher;
	} cases[] = {
		{ 128, "69c4e0d86a7b0430d8cdb78070b4c55a" },
		{ 192, "dda97ca4864cdfe06eaf70a0ec0d7191" },
		{ 256, "8ea2b7ca516745bfeafc49904b496089" },
	};
	for (const auto &c : cases) {
		Bytes key(c.bits / 8);
		for (size_t i = 0; i < key.size(); i++) {
			key[i] = uint8_t(i);
		}
		CryptoCore::AESCipher aes;
		uint8_t out[16];
		ASSERT_EQ(aes.set_encrypt_key(key.data(), c.bits), OK);
		ASSERT_EQ(aes.ecb_encrypt(plain.data(), out), OK);
		EXPECT_EQ(hex(out, 16), c.cipher) << c.bits;
		ASSERT_EQ(aes.set_decrypt_key(key.data(), c.bits), OK);
		const Bytes cipher = from_hex(c.cipher);
		ASSERT_EQ(aes.ecb_decrypt(cipher.data(), out), OK);
		EXPECT_EQ(hex(out, 16), hex(plain)) << c.bits;
	}
}

enum class Mode {
	ECB,
	CBC,
	CFB,
};

// SP 800-38A appendix F: the four-block example message under the example keys,
// IV 00 01 ... 0f for the chained modes.
struct Sp80038aCase {
	const char *name;
	Mode mode;
	const char *key;
	const char *cipher;
};

const char *const SP800_38A_PLAIN = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char *const SP800_38A_IV = "000102030405060708090a0b0c0d0e0f";
const char *const KEY_128 = "2b7e151628aed2a6abf7158809cf4f3c";
const char *const KEY_192 = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
const char *const KEY_256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";

const Sp80038aCase SP800_38A_CASES[] = {
	{ "F.1.1 ECB-AES128", Mode::ECB, KEY_128, "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4" },
	{ "F.1.3 ECB-AES192", Mode::ECB, KEY_192, "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eefef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e" },
	{ "F.1.5 ECB-AES256", Mode::ECB, KEY_256, "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7" },
	{ "F.2.1 CBC-AES128", Mode::CBC, KEY_128, "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7" },
	{ "F.2.3 CBC-AES192", Mode::CBC, KEY_192, "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd" },
	{ "F.2.5 CBC-AES256", Mode::CBC, KEY_256, "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b" },
	{ "F.3.13 CFB128-AES128", Mode::CFB, KEY_128, "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6" },
	{ "F.3.15 CFB128-AES192", Mode::CFB, KEY_192, "cdc80d6fddf18cab34c25909c99a417467ce7f7f81173621961a2b70171d3d7a2e1e8a1dd59b88b1c8e60fed1efac4c9c05f9f9ca9834fa042ae8fba584b09ff" },
	{ "F.3.17 CFB128-AES256", Mode::CFB, KEY_256, "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407bdf10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471" },
};

// Runs one direction over the whole message in pieces of p_piece bytes, the
// chained modes carrying the IV from piece to piece.
Bytes aes_run(const Sp80038aCase &p_case, bool p_encrypt, const Bytes &p_in, size_t p_piece, Bytes *r_final_iv = nullptr) {
	const Bytes key = from_hex(p_case.key);
	const uint32_t bits = uint32_t(key.size() * 8);
	CryptoCore::AESCipher aes;
	// CFB runs the block cipher forwards in both directions.
	const bool forward_key = p_encrypt || p_case.mode == Mode::CFB;
	EXPECT_EQ(forward_key ? aes.set_encrypt_key(key.data(), bits) : aes.set_decrypt_key(key.data(), bits), OK);
	Bytes iv = from_hex(SP800_38A_IV);
	Bytes out(p_in.size());
	for (size_t pos = 0; pos < p_in.size(); pos += p_piece) {
		const size_t len = std::min(p_piece, p_in.size() - pos);
		const uint8_t *src = p_in.data() + pos;
		uint8_t *dst = out.data() + pos;
		Error err = FAILED;
		switch (p_case.mode) {
			case Mode::ECB:
				err = p_encrypt ? aes.ecb_encrypt(src, dst) : aes.ecb_decrypt(src, dst);
				break;
			case Mode::CBC:
				err = p_encrypt ? aes.cbc_encrypt(len, iv.data(), src, dst) : aes.cbc_decrypt(len, iv.data(), src, dst);
				break;
			case Mode::CFB:
				err = p_encrypt ? aes.cfb_encrypt(len, iv.data(), src, dst) : aes.cfb_decrypt(len, iv.data(), src, dst);
				break;
		}
		EXPECT_EQ(err, OK) << p_case.name;
	}
	if (r_final_iv) {
		*r_final_iv = iv;
	}
	return out;
}

TEST(CryptoCore, AesMatchesSp80038aVectors) {
	const Bytes plain = from_hex(SP800_38A_PLAIN);
	for (const Sp80038aCase &c : SP800_38A_CASES) {
		const Bytes cipher = from_hex(c.cipher);
		// ECB transforms one block per call; the chained modes take the whole
		// message at once and block by block, which must continue one stream.
		const size_t whole = c.mode == Mode::ECB ? 16 : plain.size();
		for (size_t piece : { whole, size_t(16) }) {
			Bytes iv;
			EXPECT_EQ(hex(aes_run(c, true, plain, piece, &iv)), c.cipher) << c.name << " piece " << piece;
			if (c.mode != Mode::ECB) {
				// The IV is left holding the last ciphertext block.
				EXPECT_EQ(hex(iv), hex(Bytes(cipher.end() - 16, cipher.end()))) << c.name;
			}
			EXPECT_EQ(hex(aes_run(c, false, cipher, piece)), SP800_38A_PLAIN) << c.name << " piece " << piece;
		}
	}
}

TEST(CryptoCore, CfbContinuesOnlyAfterWholeBlocks) {
	const Sp80038aCase &c = SP800_38A_CASES[6];
	ASSERT_EQ(c.mode, Mode::CFB);
	const Bytes plain = from_hex(SP800_38A_PLAIN);
	const Bytes first21(plain.begin(), plain.begin() + 21);
	const std::string one_call = hex(aes_run(c, true, first21, 21));
	EXPECT_EQ(one_call, std::string(c.cipher).substr(0, 42));
	EXPECT_EQ(hex(aes_run(c, true, first21, 16)), one_call); // 16 then 5.

	// 5 then 16: the second call restarts at a block boundary of the keystream.
	const Bytes key = from_hex(c.key);
	CryptoCore::AESCipher aes;
	ASSERT_EQ(aes.set_encrypt_key(key.data(), 128), OK);
	Bytes iv = from_hex(SP800_38A_IV);
	Bytes out(21);
	ASSERT_EQ(aes.cfb_encrypt(5, iv.data(), first21.data(), out.data()), OK);
	ASSERT_EQ(aes.cfb_encrypt(16, iv.data(), first21.data() + 5, out.data() + 5), OK);
	EXPECT_EQ(hex(out).substr(0, 10), one_call.substr(0, 10));
	EXPECT_NE(hex(out), one_call);
}

TEST(CryptoCore, AesAcceptsOnlyStandardKeySizes) {
	const Bytes key(64, 0x42);
	const struct {
		uint32_t bits;
		Error expected;
	} cases[] = {
		{ 128, OK },
		{ 192, OK },
		{ 256, OK },
		{ 0, FAILED },
		{ 64, FAILED },
		{ 160, FAILED },
		{ 255, FAILED },
		{ 512, FAILED },
	};
	for (const auto &c : cases) {
		CryptoCore::AESCipher enc;
		CryptoCore::AESCipher dec;
		EXPECT_EQ(enc.set_encrypt_key(key.data(), c.bits), c.expected) << c.bits;
		EXPECT_EQ(dec.set_decrypt_key(key.data(), c.bits), c.expected) << c.bits;
	}
	CryptoCore::AESCipher aes;
	EXPECT_EQ(aes.set_encrypt_key(nullptr, 128), FAILED);
}

TEST(CryptoCore, AesFailsWithoutAUsableKey) {
	const Bytes key(32, 7);
	const Bytes block(16, 1);
	uint8_t out[16];
	uint8_t iv[16] = {};

	CryptoCore::AESCipher never_keyed;
	EXPECT_EQ(never_keyed.ecb_encrypt(block.data(), out), FAILED);
	EXPECT_EQ(never_keyed.ecb_decrypt(block.data(), out), FAILED);
	EXPECT_EQ(never_keyed.cbc_encrypt(16, iv, block.data(), out), FAILED);
	EXPECT_EQ(never_keyed.cfb_decrypt(16, iv, block.data(), out), FAILED);

	// A rejected key does not leave the previous one in use.
	CryptoCore::AESCipher rekeyed;
	ASSERT_EQ(rekeyed.set_encrypt_key(key.data(), 256), OK);
	ASSERT_EQ(rekeyed.ecb_encrypt(block.data(), out), OK);
	EXPECT_EQ(rekeyed.set_encrypt_key(key.data(), 160), FAILED);
	EXPECT_EQ(rekeyed.ecb_encrypt(block.data(), out), FAILED);
	ASSERT_EQ(rekeyed.set_decrypt_key(key.data(), 128), OK);
	EXPECT_EQ(rekeyed.ecb_decrypt(block.data(), out), OK);
}

TEST(CryptoCore, CbcNeedsWholeBlocksButCfbDoesNot) {
	const Bytes key(16, 9);
	const Bytes data(64, 3);
	Bytes out(64);
	CryptoCore::AESCipher aes;
	ASSERT_EQ(aes.set_encrypt_key(key.data(), 128), OK);
	for (size_t len : { size_t(1), size_t(15), size_t(17), size_t(33), size_t(63) }) {
		uint8_t iv[16] = {};
		EXPECT_EQ(aes.cbc_encrypt(len, iv, data.data(), out.data()), FAILED) << len;
		EXPECT_EQ(aes.cbc_decrypt(len, iv, data.data(), out.data()), FAILED) << len;
		EXPECT_EQ(aes.cfb_encrypt(len, iv, data.data(), out.data()), OK) << len;
	}
	uint8_t iv[16] = {};
	EXPECT_EQ(aes.cbc_encrypt(0, iv, data.data(), out.data()), OK);
	EXPECT_EQ(aes.cbc_encrypt(16, nullptr, data.data(), out.data()), FAILED);
}

TEST(CryptoCore, AesRoundTripsInPlace) {
	std::mt19937 rng(42);
	const Bytes key = random_input(rng, 32);
	const Bytes plain = random_input(rng, 160);
	const Bytes iv0 = random_input(rng, 16);
	CryptoCore::AESCipher enc;
	CryptoCore::AESCipher dec;
	ASSERT_EQ(enc.set_encrypt_key(key.data(), 256), OK);
	ASSERT_EQ(dec.set_decrypt_key(key.data(), 256), OK);

	Bytes buf = plain;
	Bytes iv = iv0;
	ASSERT_EQ(enc.cbc_encrypt(buf.size(), iv.data(), buf.data(), buf.data()), OK);
	EXPECT_NE(buf, plain);
	iv = iv0;
	ASSERT_EQ(dec.cbc_decrypt(buf.size(), iv.data(), buf.data(), buf.data()), OK);
	EXPECT_EQ(buf, plain);

	buf.assign(plain.begin(), plain.begin() + 77);
	iv = iv0;
	ASSERT_EQ(enc.cfb_encrypt(buf.size(), iv.data(), buf.data(), buf.data()), OK);
	iv = iv0;
	ASSERT_EQ(enc.cfb_decrypt(buf.size(), iv.data(), buf.data(), buf.data()), OK);
	EXPECT_EQ(buf, Bytes(plain.begin(), plain.begin() + 77));
}

/*************************************************************************/
/*  Base64.                                                               */
/*************************************************************************/

std::string encode(const Bytes &p_in) {
	return to_std(CryptoCore::b64_encode(p_in.data(), p_in.size()));
}

Error decode(const std::string &p_text, Bytes &r_out) {
	r_out.assign((p_text.size() + 3) / 4 * 3, 0);
	size_t written = 99;
	const Error err = CryptoCore::b64_decode(r_out.data(), r_out.size(), &written, reinterpret_cast<const uint8_t *>(p_text.data()), p_text.size());
	EXPECT_LE(written, r_out.size());
	if (err != OK) {
		EXPECT_EQ(written, 0u) << p_text;
	}
	r_out.resize(written);
	return err;
}

TEST(CryptoCore, Base64OfRfc4648Examples) {
	const struct {
		const char *plain;
		const char *text;
	} cases[] = {
		{ "", "" },
		{ "f", "Zg==" },
		{ "fo", "Zm8=" },
		{ "foo", "Zm9v" },
		{ "foob", "Zm9vYg==" },
		{ "fooba", "Zm9vYmE=" },
		{ "foobar", "Zm9vYmFy" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(encode(text_bytes(c.plain)), c.text);
		Bytes out;
		EXPECT_EQ(decode(c.text, out), OK) << c.text;
		EXPECT_EQ(out, text_bytes(c.plain)) << c.text;
	}
	EXPECT_EQ(to_std(CryptoCore::b64_encode(nullptr, 0)), "");
	// Bytes above 0x7f use the last characters of the alphabet.
	EXPECT_EQ(encode(from_hex("fbff")), "+/8=");
}

TEST(CryptoCore, Base64MatchesCoreutilsOnRandomInputs) {
	if (!has_tool("base64")) {
		GTEST_SKIP() << "base64 is not installed";
	}
	std::mt19937 rng(0xb64);
	for (size_t size : RANDOM_SIZES) {
		const Bytes input = random_input(rng, size);
		const TempFile raw(input);
		ASSERT_TRUE(raw.ok());

		const ToolResult unwrapped = run_tool("base64 -w 0 '" + raw.path() + "'");
		ASSERT_EQ(unwrapped.status, 0);
		const std::string ours = encode(input);
		EXPECT_EQ(ours, std::string(unwrapped.output.begin(), unwrapped.output.end())) << "size " << size;

		Bytes decoded;
		EXPECT_EQ(decode(std::string(unwrapped.output.begin(), unwrapped.output.end()), decoded), OK) << "size " << size;
		EXPECT_EQ(decoded, input) << "size " << size;

		// The tool's default output is wrapped at 76 columns with line feeds.
		const ToolResult wrapped = run_tool("base64 '" + raw.path() + "'");
		ASSERT_EQ(wrapped.status, 0);
		EXPECT_EQ(decode(std::string(wrapped.output.begin(), wrapped.output.end()), decoded), OK) << "size " << size;
		EXPECT_EQ(decoded, input) << "size " << size;

		const TempFile text(text_bytes(ours));
		ASSERT_TRUE(text.ok());
		const ToolResult back = run_tool("base64 -d '" + text.path() + "'");
		EXPECT_EQ(back.status, 0) << "size " << size;
		EXPECT_EQ(back.output, input) << "size " << size;
	}
}

TEST(CryptoCore, Base64RejectsMalformedText) {
	const std::string cases[] = {
		"Zm9v!", // outside the alphabet
		"Zm9v-_", // the URL-safe alphabet is not accepted
		"Zg", // missing padding
		"Zg=",
		"Zm9vY", // a lone final character
		"Zm9vYmE", // a final group cut short
		"Z===", // too much padding
		"====",
		"=Zg=", // padding before data
		"Zg==Zg==", // data after padding
		"Zm 9v", // a space inside a group
		std::string("Zm9v\0Zm9v", 9), // an embedded zero byte
		"\xc3\xa9\xc3\xa9", // non-ASCII bytes
	};
	for (const std::string &text : cases) {
		Bytes out;
		EXPECT_EQ(decode(text, out), FAILED) << text;
	}
}

TEST(CryptoCore, Base64DecodeNeedsRoomForTheResult) {
	const std::string text = "Zm9vYmFy";
	uint8_t out[6];
	size_t written = 99;
	const uint8_t *src = reinterpret_cast<const uint8_t *>(text.data());
	EXPECT_EQ(CryptoCore::b64_decode(out, 5, &written, src, text.size()), FAILED);
	EXPECT_EQ(written, 0u);
	EXPECT_EQ(CryptoCore::b64_decode(nullptr, 0, &written, src, text.size()), FAILED);
	EXPECT_EQ(CryptoCore::b64_decode(out, 6, nullptr, src, text.size()), FAILED);
	EXPECT_EQ(CryptoCore::b64_decode(out, 6, &written, src, text.size()), OK);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(out), written), "foobar");
	// Line breaks between groups are skipped.
	const std::string broken = "Zm9v\r\nYmFy\n";
	EXPECT_EQ(CryptoCore::b64_decode(out, 6, &written, reinterpret_cast<const uint8_t *>(broken.data()), broken.size()), OK);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(out), written), "foobar");
}

/*************************************************************************/
/*  Random bytes.                                                         */
/*************************************************************************/

TEST(CryptoCore, RandomBytesAreFreshOnEveryCall) {
	CryptoCore::RandomGenerator rng;
	ASSERT_EQ(rng.init(), OK);
	Bytes a(1024);
	Bytes b(1024);
	ASSERT_EQ(rng.get_random_bytes(a.data(), a.size()), OK);
	ASSERT_EQ(rng.get_random_bytes(b.data(), b.size()), OK);
	EXPECT_NE(a, Bytes(1024, 0));
	EXPECT_NE(a, b);
	// 2048 random bytes show about 255.9 distinct values on average (a value is
	// missing with chance (255/256)^2048, about 1/3000); fewer than 200 would
	// mean a stuck or badly biased generator.
	std::set<uint8_t> seen(a.begin(), a.end());
	seen.insert(b.begin(), b.end());
	EXPECT_GT(seen.size(), 200u);

	CryptoCore::RandomGenerator other;
	ASSERT_EQ(other.init(), OK);
	Bytes c(32);
	ASSERT_EQ(other.get_random_bytes(c.data(), c.size()), OK);
	EXPECT_NE(c, Bytes(a.begin(), a.begin() + 32));
	EXPECT_EQ(rng.get_random_bytes(nullptr, 0), OK);
}

TEST(CryptoCore, RandomRequestAboveTheLimitFails) {
	CryptoCore::RandomGenerator rng;
	ASSERT_EQ(rng.init(), OK);
	Bytes buf(1025);
	ErrorCapture capture;
	EXPECT_EQ(rng.get_random_bytes(buf.data(), 1025), FAILED);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"ret\" is true. Returning: FAILED");
	EXPECT_TRUE(capture.last().message.empty());
	EXPECT_EQ(rng.get_random_bytes(buf.data(), 1024), OK);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(CryptoCore, UnseededGeneratorRefusesToDraw) {
	CryptoCore::RandomGenerator rng;
	uint8_t buf[16];
	ErrorCapture capture;
	EXPECT_EQ(rng.get_random_bytes(buf, sizeof(buf)), ERR_UNCONFIGURED);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!seeded\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(capture.last().message, "The random generator must be seeded with a successful init() before drawing bytes.");
}

TEST(CryptoCore, OneGeneratorServesSeveralThreads) {
	CryptoCore::RandomGenerator rng;
	ASSERT_EQ(rng.init(), OK);
	constexpr int THREADS = 4;
	constexpr int DRAWS = 200;
	std::vector<std::vector<Bytes>> drawn(THREADS);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&rng, &drawn, t]() {
			for (int i = 0; i < DRAWS; i++) {
				Bytes b(32);
				if (rng.get_random_bytes(b.data(), b.size()) == OK) {
					drawn[t].push_back(b);
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	std::set<Bytes> distinct;
	for (const std::vector<Bytes> &list : drawn) {
		EXPECT_EQ(list.size(), size_t(DRAWS));
		distinct.insert(list.begin(), list.end());
	}
	EXPECT_EQ(distinct.size(), size_t(THREADS * DRAWS));
}

} // namespace
