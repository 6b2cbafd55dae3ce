#include "vx_orvane/proto/secure/sha256.h"

#include "tests/vx_orvane/proto/secure/hex.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::proto::secure {
namespace {

using test::text_bytes;
using test::to_hex;

struct ShaVector {
	std::string message;
	const char *digest;
};

// FIPS 180-4 examples (one block, two blocks, empty) and the million 'a'.
TEST(Sha256, MatchesPublishedVectors) {
	const ShaVector vectors[] = {
		{ "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		{ "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
			"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
		{ std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
	};
	for (const ShaVector &v : vectors) {
		EXPECT_EQ(to_hex(sha256(text_bytes(v.message))), v.digest) << "length " << v.message.size();
	}
}

// Every way of cutting a message around the block and padding boundaries
// must give the one-shot digest.
TEST(Sha256, PiecesOfAnySizeGiveTheSameDigest) {
	std::string message;
	for (int i = 0; i < 200; i++) {
		message.push_back(static_cast<char>(i * 7 + 3));
	}
	for (std::size_t length : { 0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 200 }) {
		const auto whole = text_bytes(std::string_view(message).substr(0, length));
		const Digest expected = sha256(whole);
		for (std::size_t piece : { 1, 3, 31, 64, 65 }) {
			Sha256 hash;
			for (std::size_t at = 0; at < length; at += piece) {
				hash.update(whole.subspan(at, std::min(piece, length - at)));
			}
			EXPECT_EQ(hash.finish(), expected) << "length " << length << " piece " << piece;
		}
	}
}

TEST(Sha256, ContextStartsOverAfterFinish) {
	Sha256 hash;
	hash.update(text_bytes("something else"));
	(void)hash.finish();
	hash.update(text_bytes("abc"));
	EXPECT_EQ(to_hex(hash.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
} // namespace vx::proto::secure
