// The primitives and the channel's derivations against independent
// implementations on this machine, on random inputs: python3's hashlib and
// hmac, python3's cryptography package, and the openssl command. A test whose
// tool is missing is skipped, not failed.

#include "vx_orvane/proto/secure/aead_chacha20_poly1305.h"
#include "vx_orvane/proto/secure/auth_proof.h"
#include "vx_orvane/proto/secure/chacha20.h"
#include "vx_orvane/proto/secure/hmac_sha256.h"
#include "vx_orvane/proto/secure/key_exchange.h"
#include "vx_orvane/proto/secure/poly1305.h"
#include "vx_orvane/proto/secure/secure_channel.h"
#include "vx_orvane/proto/secure/sha256.h"
#include "vx_orvane/proto/secure/x25519.h"

#include "tests/vx_orvane/proto/secure/hex.h"
#include "tests/vx_orvane/proto/secure/reference_tools.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace vx::proto::secure {
namespace {

using test::from_hex;
using test::hex_digits;
using test::run_command;
using test::ScratchDir;
using test::to_hex;
using test::tool_available;

// Random inputs, reproducible from the seed that each test reports.
class RandomInputs {
public:
	RandomInputs() :
			seed_(std::random_device{}()), engine_(seed_) {}

	std::uint32_t seed() const { return seed_; }

	std::vector<std::uint8_t> bytes(std::size_t size) {
		std::vector<std::uint8_t> out(size);
		for (std::uint8_t &b : out) {
			b = static_cast<std::uint8_t>(engine_());
		}
		return out;
	}
	template <std::size_t N>
	std::array<std::uint8_t, N> array() {
		std::array<std::uint8_t, N> out;
		for (std::uint8_t &b : out) {
			b = static_cast<std::uint8_t>(engine_());
		}
		return out;
	}
	std::size_t size(std::size_t limit) { return std::uniform_int_distribution<std::size_t>(0, limit)(engine_); }

private:
	std::uint32_t seed_;
	std::mt19937 engine_;
};

// Hex of a field on a request line; '-' stands for no bytes.
std::string field(std::span<const std::uint8_t> bytes) {
	return bytes.empty() ? "-" : to_hex(bytes);
}

std::vector<std::string> lines_of(const std::string &text) {
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);) {
		lines.push_back(line);
	}
	return lines;
}

constexpr const char *kHashlibScript = R"PY(
import sys, hashlib, hmac
def b(x): return b'' if x == '-' else bytes.fromhex(x)
for line in sys.stdin:
    f = line.split()
    a = [b(x) for x in f[1:]]
    if f[0] == 'sha256':
        out = hashlib.sha256(a[0]).digest()
    elif f[0] == 'hmac':
        out = hmac.new(a[0], a[1], hashlib.sha256).digest()
    elif f[0] == 'keystream':
        key, nonce, data = a
        stream = b''.join(hmac.new(key, nonce + i.to_bytes(4, 'little'), hashlib.sha256).digest()
                          for i in range((len(data) + 31) // 32))
        out = bytes(x ^ y for x, y in zip(data, stream))
    print(out.hex())
)PY";

constexpr const char *kCryptographyScript = R"PY(
import sys, hashlib, hmac
try:
    from cryptography.hazmat.primitives import hashes
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms
    from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305
    from cryptography.hazmat.primitives.poly1305 import Poly1305
    from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
    from cryptography.hazmat.primitives.kdf.hkdf import HKDFExpand
    from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat
except ImportError:
    sys.exit(3)
def b(x): return b'' if x == '-' else bytes.fromhex(x)
def chacha(key, counter, nonce, data):
    return Cipher(algorithms.ChaCha20(key, counter.to_bytes(4, 'little') + nonce), mode=None).encryptor().update(data)
def base(k):
    return X25519PrivateKey.from_private_bytes(k).public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)
def dh(k, u):
    return X25519PrivateKey.from_private_bytes(k).exchange(X25519PublicKey.from_public_bytes(u))
def mac(k, *m): return hmac.new(k, b''.join(m), hashlib.sha256).digest()
def opmap(seed, label):
    nonce = label[:12].ljust(12, b'\0')
    state = {'block': b'', 'counter': 0, 'pos': 64}
    def draw():
        if state['pos'] == 64:
            state['block'] = chacha(seed, state['counter'], nonce, bytes(64))
            state['counter'] += 1
            state['pos'] = 0
        d = int.from_bytes(state['block'][state['pos']:state['pos'] + 2], 'little')
        state['pos'] += 2
        return d
    t = list(range(256))
    for n in range(255, 0, -1):
        limit = 65536 - 65536 % (n + 1)
        d = draw()
        while d >= limit:
            d = draw()
        j = d % (n + 1)
        t[n], t[j] = t[j], t[n]
    return bytes(t)
for line in sys.stdin:
    f = line.split()
    a = [b(x) for x in f[1:]]
    if f[0] == 'chacha':
        out = [chacha(a[0], int.from_bytes(a[1], 'little'), a[2], a[3])]
    elif f[0] == 'poly':
        out = [Poly1305.generate_tag(a[0], a[1])]
    elif f[0] == 'aead':
        out = [ChaCha20Poly1305(a[0]).encrypt(a[1], a[3], a[2] if a[2] else None)]
    elif f[0] == 'dh':
        out = [base(a[0]), dh(a[0], a[1])]
    elif f[0] == 'hkdf':
        out = [HKDFExpand(hashes.SHA256(), 32, a[1]).derive(a[0])]
    elif f[0] == 'handshake':
        hello, ce, ss, se, kid, auth_key, sn, cn, plain = a
        kx = b'\x80\x01' + kid + base(ce)
        static_pub, eph_pub = base(ss), base(se)
        th = hashlib.sha256(b'VX-secure-v1' + hello + kx + eph_pub + static_pub).digest()
        prk = mac(th, dh(ce, static_pub), dh(ce, eph_pub))
        e = lambda label: mac(prk, label, b'\x01')
        c2s, binding, seed = e(b'c2s'), e(b'binding'), e(b'opmap')
        confirm = b'\x80\x01' + eph_pub + mac(e(b'confirm'), th)
        record = ChaCha20Poly1305(c2s).encrypt(bytes(12), plain, None)
        out = [kx, confirm, binding, opmap(seed, b'c2s'), opmap(seed, b's2c'), record,
               mac(auth_key, b'VX-client', sn, cn), mac(auth_key, b'VX-client-v2', sn, cn, binding),
               mac(auth_key, b'VX-server', sn, cn), mac(auth_key, b'VX-server-v2', sn, cn, binding)]
    print(' '.join(x.hex() for x in out))
)PY";

// Runs a python script over request lines; the script's exit status 3 means a
// module it needs is missing.
std::optional<std::vector<std::string>> run_python(const ScratchDir &dir, const char *script, const std::string &requests,
	int *status) {
	dir.write_text("script.py", script);
	dir.write_text("requests.txt", requests);
	const std::optional<std::string> out = run_command(
		"python3 '" + dir.file("script.py").string() + "' < '" + dir.file("requests.txt").string() + "'", status);
	if (!out) {
		return std::nullopt;
	}
	return lines_of(*out);
}

TEST(ReferenceTools, HashAndMacMatchPythonHashlib) {
	if (!tool_available("python3")) {
		GTEST_SKIP() << "python3 is not installed";
	}
	ScratchDir dir;
	ASSERT_TRUE(dir.ok());
	RandomInputs random;
	SCOPED_TRACE("seed " + std::to_string(random.seed()));

	std::ostringstream requests;
	std::vector<std::string> expected;
	for (int i = 0; i < 60; i++) {
		// Lengths around the 64-byte block and its padding boundary are drawn often.
		const std::size_t length = i < 20 ? 50 + i : random.size(300);
		const std::vector<std::uint8_t> message = random.bytes(length);
		requests << "sha256 " << field(message) << "\n";
		expected.push_back(to_hex(sha256(message)));

		const std::vector<std::uint8_t> key = random.bytes(random.size(150));
		requests << "hmac " << field(key) << " " << field(message) << "\n";
		expected.push_back(to_hex(hmac_sha256(key, message)));

		const auto stream_key = random.array<32>();
		const auto nonce = random.array<16>();
		std::vector<std::uint8_t> data = random.bytes(random.size(200));
		requests << "keystream " << to_hex(stream_key) << " " << to_hex(nonce) << " " << field(data) << "\n";
		hmac_keystream_xor(stream_key, nonce, data);
		expected.push_back(to_hex(data));
	}
	int status = 0;
	const auto lines = run_python(dir, kHashlibScript, requests.str(), &status);
	ASSERT_TRUE(lines.has_value()) << "python3 failed with status " << status;
	ASSERT_EQ(lines->size(), expected.size());
	for (std::size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ((*lines)[i], expected[i]) << "request " << i;
	}
}

TEST(ReferenceTools, CipherMacAeadAndX25519MatchPythonCryptography) {
	if (!tool_available("python3")) {
		GTEST_SKIP() << "python3 is not installed";
	}
	ScratchDir dir;
	ASSERT_TRUE(dir.ok());
	RandomInputs random;
	SCOPED_TRACE("seed " + std::to_string(random.seed()));

	std::ostringstream requests;
	std::vector<std::string> expected;
	for (int i = 0; i < 40; i++) {
		const Key key = random.array<32>();
		const Nonce nonce = random.array<12>();
		const std::uint32_t counter = static_cast<std::uint32_t>(random.size(1000));
		std::vector<std::uint8_t> data = random.bytes(random.size(300));
		std::uint8_t counter_bytes[4];
		detail::store_le32(counter_bytes, counter);
		requests << "chacha " << to_hex(key) << " " << to_hex(counter_bytes) << " " << to_hex(nonce) << " "
				 << field(data) << "\n";
		std::vector<std::uint8_t> enciphered = data;
		chacha20_xor(key, counter, nonce, enciphered);
		expected.push_back(to_hex(enciphered));

		requests << "poly " << to_hex(key) << " " << field(data) << "\n";
		expected.push_back(to_hex(poly1305(key, data)));

		const std::vector<std::uint8_t> aad = random.bytes(random.size(40));
		requests << "aead " << to_hex(key) << " " << to_hex(nonce) << " " << field(aad) << " " << field(data) << "\n";
		std::vector<std::uint8_t> sealed = data;
		const Tag tag = aead_seal(key, nonce, aad, sealed);
		sealed.insert(sealed.end(), tag.begin(), tag.end());
		expected.push_back(to_hex(sealed));

		const Key scalar = random.array<32>();
		Bytes32 u = random.array<32>();
		requests << "dh " << to_hex(scalar) << " " << to_hex(u) << "\n";
		expected.push_back(to_hex(x25519_base(scalar)) + " " + to_hex(x25519(scalar, u)));

		const std::vector<std::uint8_t> label = random.bytes(1 + random.size(40));
		requests << "hkdf " << to_hex(key) << " " << field(label) << "\n";
		expected.push_back(to_hex(hkdf_expand_one(key, label)));
	}
	int status = 0;
	const auto lines = run_python(dir, kCryptographyScript, requests.str(), &status);
	if (!lines && status == 3) {
		GTEST_SKIP() << "python3 has no cryptography package";
	}
	ASSERT_TRUE(lines.has_value()) << "python3 failed with status " << status;
	ASSERT_EQ(lines->size(), expected.size());
	for (std::size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ((*lines)[i], expected[i]) << "request " << i;
	}
}

// The whole key exchange, the key schedule, the opcode maps, a sealed record
// and the proofs, written again in python from their description.
TEST(ReferenceTools, HandshakeDerivationsMatchAnIndependentPythonWriting) {
	if (!tool_available("python3")) {
		GTEST_SKIP() << "python3 is not installed";
	}
	ScratchDir dir;
	ASSERT_TRUE(dir.ok());
	RandomInputs random;
	SCOPED_TRACE("seed " + std::to_string(random.seed()));

	for (int round = 0; round < 4; round++) {
		const std::uint8_t id = static_cast<std::uint8_t>(1 + random.size(253));
		const auto server_random = random.array<16>();
		const std::uint8_t entries[] = { kBindingMarker, id, kOpcodeMapMarker };
		const std::vector<std::uint8_t> hello = build_secure_hello(server_random, entries).value();
		const Key client_eph = random.array<32>();
		const Key server_static = random.array<32>();
		const Key server_eph = random.array<32>();
		const Key auth_key = random.array<32>();
		const AuthNonce server_nonce = random.array<16>();
		const AuthNonce client_nonce = random.array<16>();
		const std::vector<std::uint8_t> plain = random.bytes(1 + random.size(100));

		PinnedKeyEntry pinned{};
		pinned[0] = id;
		const Bytes32 static_public = x25519_base(server_static);
		std::copy(static_public.begin(), static_public.end(), pinned.begin() + 1);
		const SecureResult<KeyExchangeState> state = start_key_exchange(hello, std::span(&pinned, 1), client_eph);
		ASSERT_TRUE(state.has_value());
		const SecureResult<ServerKeyExchange> server =
			accept_key_exchange(hello, state->key_exchange, server_static, server_eph);
		ASSERT_TRUE(server.has_value());
		const SecureResult<KeySchedule> schedule = finish_key_exchange(*state, server->key_confirm);
		ASSERT_TRUE(schedule.has_value());
		SecureChannel channel;
		install_channel(channel, *schedule, ChannelSide::client);
		std::vector<std::uint8_t> record;
		seal_record(channel, plain, record);

		const std::string request = "handshake " + to_hex(hello) + " " + to_hex(client_eph) + " " +
			to_hex(server_static) + " " + to_hex(server_eph) + " " + to_hex(std::span(&id, 1)) + " " +
			to_hex(auth_key) + " " + to_hex(server_nonce) + " " + to_hex(client_nonce) + " " + to_hex(plain) + "\n";
		int status = 0;
		const auto lines = run_python(dir, kCryptographyScript, request, &status);
		if (!lines && status == 3) {
			GTEST_SKIP() << "python3 has no cryptography package";
		}
		ASSERT_TRUE(lines.has_value() && lines->size() == 1) << "python3 failed with status " << status;
		const std::string mine = to_hex(state->key_exchange) + " " + to_hex(server->key_confirm) + " " +
			to_hex(schedule->binding) + " " + to_hex(channel.send_map.forward) + " " +
			to_hex(channel.recv_map.forward) + " " + to_hex(record) + " " +
			to_hex(client_proof(auth_key, server_nonce, client_nonce)) + " " +
			to_hex(client_proof(auth_key, server_nonce, client_nonce, schedule->binding)) + " " +
			to_hex(server_proof(auth_key, server_nonce, client_nonce)) + " " +
			to_hex(server_proof(auth_key, server_nonce, client_nonce, schedule->binding));
		EXPECT_EQ((*lines)[0], mine) << "round " << round;
	}
}

// openssl works on files; one command per case.
class OpensslTool : public ::testing::Test {
protected:
	void SetUp() override {
		if (!tool_available("openssl")) {
			GTEST_SKIP() << "the openssl command is not installed";
		}
		ASSERT_TRUE(dir_.ok());
	}

	std::string path(const std::string &name) const { return "'" + dir_.file(name).string() + "'"; }

	ScratchDir dir_;
	RandomInputs random_;
};

TEST_F(OpensslTool, HashMacAndHkdfMatch) {
	SCOPED_TRACE("seed " + std::to_string(random_.seed()));
	for (int i = 0; i < 8; i++) {
		const std::vector<std::uint8_t> message = random_.bytes(random_.size(300));
		dir_.write("message", message);

		const auto digest = run_command("openssl dgst -sha256 -r " + path("message"));
		ASSERT_TRUE(digest.has_value());
		EXPECT_EQ(digest->substr(0, 64), to_hex(sha256(message)));

		const std::vector<std::uint8_t> key = random_.bytes(1 + random_.size(100));
		const auto mac = run_command("openssl mac -digest SHA256 -macopt hexkey:" + to_hex(key) + " -in " +
			path("message") + " HMAC");
		ASSERT_TRUE(mac.has_value());
		EXPECT_EQ(hex_digits(*mac), to_hex(hmac_sha256(key, message)));

		const Key prk = random_.array<32>();
		const std::vector<std::uint8_t> label = random_.bytes(1 + random_.size(30));
		const auto okm = run_command("openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt mode:EXPAND_ONLY -kdfopt hexkey:" +
			to_hex(prk) + " -kdfopt hexinfo:" + to_hex(label) + " HKDF");
		ASSERT_TRUE(okm.has_value());
		EXPECT_EQ(hex_digits(*okm), to_hex(hkdf_expand_one(prk, label)));
	}
}

TEST_F(OpensslTool, ChaCha20AndPoly1305Match) {
	SCOPED_TRACE("seed " + std::to_string(random_.seed()));
	for (int i = 0; i < 8; i++) {
		const Key key = random_.array<32>();
		const Nonce nonce = random_.array<12>();
		const std::uint32_t counter = static_cast<std::uint32_t>(random_.size(1u << 20));
		const std::vector<std::uint8_t> data = random_.bytes(1 + random_.size(400));
		dir_.write("plain", data);

		// openssl's 16-byte IV is the 32-bit little-endian counter, then the nonce.
		std::vector<std::uint8_t> iv(4);
		detail::store_le32(iv.data(), counter);
		iv.insert(iv.end(), nonce.begin(), nonce.end());
		ASSERT_TRUE(run_command("openssl enc -chacha20 -K " + to_hex(key) + " -iv " + to_hex(iv) + " -in " +
			path("plain") + " -out " + path("cipher")));
		std::vector<std::uint8_t> mine = data;
		chacha20_xor(key, counter, nonce, mine);
		EXPECT_EQ(dir_.read("cipher"), mine);

		const auto tag = run_command("openssl mac -macopt hexkey:" + to_hex(key) + " -in " + path("plain") + " POLY1305");
		ASSERT_TRUE(tag.has_value());
		EXPECT_EQ(hex_digits(*tag), to_hex(poly1305(key, data)));
	}
}

TEST_F(OpensslTool, X25519PublicKeysAndSharedSecretsMatch) {
	SCOPED_TRACE("seed " + std::to_string(random_.seed()));
	// DER wrappers of a raw X25519 private key (PKCS #8) and public key (SPKI).
	const std::vector<std::uint8_t> private_prefix = from_hex("302e020100300506032b656e04220420");
	const std::vector<std::uint8_t> public_prefix = from_hex("302a300506032b656e032100");
	for (int i = 0; i < 6; i++) {
		const Key mine_private = random_.array<32>();
		const Key peer_private = random_.array<32>();
		std::vector<std::uint8_t> der = private_prefix;
		der.insert(der.end(), mine_private.begin(), mine_private.end());
		dir_.write("mine.der", der);
		der = private_prefix;
		der.insert(der.end(), peer_private.begin(), peer_private.end());
		dir_.write("peer_private.der", der);

		ASSERT_TRUE(run_command("openssl pkey -inform DER -in " + path("peer_private.der") +
			" -pubout -outform DER -out " + path("peer.der")));
		const auto peer_der = dir_.read("peer.der");
		ASSERT_TRUE(peer_der.has_value() && peer_der->size() == public_prefix.size() + 32);
		const std::vector<std::uint8_t> peer_public(peer_der->end() - 32, peer_der->end());
		EXPECT_EQ(to_hex(peer_public), to_hex(x25519_base(peer_private)));

		ASSERT_TRUE(run_command("openssl pkeyutl -derive -keyform DER -inkey " + path("mine.der") +
			" -peerform DER -peerkey " + path("peer.der") + " -out " + path("shared")));
		const Bytes32 shared = x25519(mine_private, KeySpan(peer_public.data(), 32));
		EXPECT_EQ(dir_.read("shared"), std::vector<std::uint8_t>(shared.begin(), shared.end()));
	}
}

} // namespace
} // namespace vx::proto::secure
