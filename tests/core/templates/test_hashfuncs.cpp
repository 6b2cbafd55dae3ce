#include "core/templates/hashfuncs.h"

#include "core/math/color.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(HashFuncs, Djb2OfText) {
	EXPECT_EQ(hash_djb2(""), 5381u);
	EXPECT_EQ(hash_djb2("abc"), 193485963u);
	// Bytes are read unsigned: Latin-1 text hashes by its code points.
	EXPECT_EQ(hash_djb2("\xe9"), 5381u * 33u + 0xe9u);
}

TEST(HashFuncs, StringHashesAreDjb2OverCodePoints) {
	EXPECT_EQ(String().hash(), 5381u);
	EXPECT_EQ(String("").hash(), 5381u);
	EXPECT_EQ(String("abc").hash(), 193485963u);
	EXPECT_EQ(String::hash("abc"), 193485963u);
	// Latin-1 text hashes alike as 8-bit bytes and as code points.
	EXPECT_EQ(String::hash("caf\xe9"), String(U"caf\u00e9").hash());
	EXPECT_EQ(HashMapHasherDefault::hash(String("abc")), 193485963u);
	EXPECT_EQ(HashMapHasherDefault::hash(CharString("abc")), ((((5381u * 33u) ^ 'a') * 33u ^ 'b') * 33u) ^ 'c');
	EXPECT_EQ(HashMapHasherDefault::hash(CharString()), 5381u);
}

// The tables hash String keys eight code points at a time; every length, around
// the block size and with code points above 16 bits, must give String::hash.
TEST(HashFuncs, TableHashOfStringIsStringHashAtEveryLength) {
	String text;
	for (int len = 0; len <= 40; len++) {
		EXPECT_EQ(HashMapHasherDefault::hash(text), text.hash()) << "length " << len;
		EXPECT_EQ(hash_djb2_char32(text.get_data(), text.length()), String::hash(text.get_data(), text.length()));
		text += char32_t(len % 3 == 0 ? 0x1F600 + len : (len % 3 == 1 ? U'a' + len : 0xFFFF0 + len));
	}
}

TEST(HashFuncs, MurmurBufferMatchesTheReferenceVectors) {
	const struct {
		const char *data;
		int len;
		uint32_t seed;
		uint32_t expected;
	} cases[] = {
		{ "", 0, 0, 0 },
		{ "", 0, 1, 0x514E28B7 },
		{ "", 0, 0xffffffff, 0x81F16F39 },
		{ "\xff\xff\xff\xff", 4, 0, 0x76293B50 },
		{ "!Ce\x87", 4, 0, 0xF55B516B },
		{ "!Ce\x87", 4, 0x5082EDEE, 0x2362F9DE },
		{ "!Ce", 3, 0, 0x7E4A8634 },
		{ "!C", 2, 0, 0xA0F7B07A },
		{ "!", 1, 0, 0x72661CF4 },
		{ "\0\0\0\0", 4, 0, 0x2362F9DE },
		{ "\0\0\0", 3, 0, 0x85F0B427 },
		{ "\0\0", 2, 0, 0x30F4C306 },
		{ "\0", 1, 0, 0x514E28B7 },
		{ "Hello, world!", 13, 1234, 0xFAF6CDB3 },
		{ "The quick brown fox jumps over the lazy dog", 43, 0x9747B28C, 0x2FA826CD },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(hash_murmur3_buffer(c.data, c.len, c.seed), c.expected) << "length " << c.len << " seed " << c.seed;
	}
}

TEST(HashFuncs, IntegerMixes) {
	EXPECT_EQ(hash_fmix32(0), 0u);
	EXPECT_EQ(hash_fmix32(1), 0x514E28B7u); // the finaliser alone, as the empty buffer with seed 1
	EXPECT_EQ(hash_one_uint64(0), 720020139u);
	EXPECT_EQ(hash_one_uint64(1), 357654460u);
	EXPECT_EQ(hash_one_uint64(0xFFFFFFFFFFFFFFFFull), 532412650u);
	EXPECT_EQ(hash_murmur3_one_32(0, 0), 0xE6546B64u);
	EXPECT_EQ(hash_murmur3_one_64(uint64_t(7) << 32 | 5), hash_murmur3_one_32(7, hash_murmur3_one_32(5)));
}

TEST(HashFuncs, FloatsHashZerosAndNaNsAlike) {
	EXPECT_EQ(hash_murmur3_one_float(0.0f), hash_murmur3_one_float(-0.0f));
	EXPECT_EQ(hash_murmur3_one_float(std::nanf("1")), hash_murmur3_one_float(-std::numeric_limits<float>::quiet_NaN()));
	EXPECT_EQ(hash_murmur3_one_float(std::nanf("")), hash_murmur3_one_32(0x7fc00000));
	EXPECT_EQ(hash_murmur3_one_double(0.0), hash_murmur3_one_double(-0.0));
	EXPECT_EQ(hash_murmur3_one_double(std::nan("7")), hash_murmur3_one_64(0x7ff8000000000000ull));
	EXPECT_NE(hash_murmur3_one_float(1.0f), hash_murmur3_one_float(-1.0f));
}

TEST(HashFuncs, DefaultHashersByKeyType) {
	EXPECT_EQ(HashMapHasherDefault::hash(int32_t(-1)), hash_fmix32(0xFFFFFFFFu));
	EXPECT_EQ(HashMapHasherDefault::hash(int16_t(-1)), hash_fmix32(0xFFFFFFFFu));
	EXPECT_EQ(HashMapHasherDefault::hash(char32_t(65)), hash_fmix32(65));
	EXPECT_EQ(HashMapHasherDefault::hash(int64_t(5)), hash_one_uint64(5));
	EXPECT_EQ(HashMapHasherDefault::hash(2.5), hash_murmur3_one_double(2.5));
	int x = 0;
	EXPECT_EQ(HashMapHasherDefault::hash(&x), hash_one_uint64(uint64_t(reinterpret_cast<uintptr_t>(&x))));
	const Pair<int64_t, int64_t> p(1, 2);
	EXPECT_EQ(HashMapHasherDefault::hash(p), hash_one_uint64((uint64_t(hash_one_uint64(1)) << 32) | hash_one_uint64(2)));

	uint32_t h = hash_murmur3_one_32(3);
	h = hash_murmur3_one_32(4, h);
	EXPECT_EQ(HashMapHasherDefault::hash(Vector2i(3, 4)), hash_fmix32(h));
	EXPECT_EQ(HashMapHasherDefault::hash(Vector3(0.0f, 1.0f, 2.0f)), HashMapHasherDefault::hash(Vector3(-0.0f, 1.0f, 2.0f)));
	EXPECT_EQ(HashMapHasherDefault::hash(Color(1, 0, 0, 1)), HashMapHasherDefault::hash(Color(1, 0, 0, 1)));
	EXPECT_EQ(HashMapHasherKeys::hash(9), hash_fmix32(9));
}

TEST(HashFuncs, DefaultComparatorsTreatNaNAsEqualToNaN) {
	const double nan = std::nan("");
	EXPECT_TRUE(HashMapComparatorDefault<double>::compare(nan, nan));
	EXPECT_FALSE(HashMapComparatorDefault<double>::compare(nan, 1.0));
	const Vector3 a(nan, 1, 2);
	EXPECT_TRUE(HashMapComparatorDefault<Vector3>::compare(a, a));
	EXPECT_FALSE(HashMapComparatorDefault<Vector3>::compare(a, Vector3(0, 1, 2)));
	EXPECT_TRUE(HashMapComparatorDefault<int>::compare(3, 3));
}

TEST(HashFuncs, PrimeInversesReplaceTheModulo) {
	for (uint32_t i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
		const uint32_t p = HASH_TABLE_PRIMES[i];
		const uint64_t inv = HASH_TABLE_PRIME_INVERSES[i];
		for (uint32_t h : { 0u, 1u, p - 1, p, p + 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu, 2654435761u }) {
			ASSERT_EQ(fastmod(h, inv, p), h % p) << "prime " << p << " hash " << h;
		}
	}
	EXPECT_EQ(HASH_TABLE_PRIME_INVERSES[0], 0x3333333333333334ull);
}

} // namespace
