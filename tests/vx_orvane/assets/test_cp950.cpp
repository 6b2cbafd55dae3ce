#include "vx_orvane/assets/cp950.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <map>

namespace vx::assets {
namespace {

std::u16string decode(std::initializer_list<std::uint8_t> bytes) {
	const std::vector<std::uint8_t> v(bytes);
	return decode_cp950(v);
}

TEST(Cp950, DecodesSingleBytesAndPairs) {
	EXPECT_EQ(decode({ 'A', 0, 0x7F }), std::u16string(u"A\0\x7F", 3));
	EXPECT_EQ(decode({ 0x80, 0xFF }), u"\u0080\uF8F8");
	EXPECT_EQ(decode({ 0xA4, 0x40 }), u"\u4E00");
	EXPECT_EQ(decode({ 0xFA, 0x40 }), u"\uE000");
	EXPECT_EQ(decode({ 0xFE, 0xFE }), u"\uE310");
	EXPECT_EQ(decode({ 0x81, 0x40 }), u"\uEEB8");
	EXPECT_EQ(decode({ 0x8E, 0x40 }), u"\uE311");
	EXPECT_EQ(decode({ 0xC6, 0xA1 }), u"\uF6B1");
	EXPECT_EQ(decode({ 0xC8, 0xFE }), u"\uF848");
	EXPECT_EQ(decode({ 0xA3, 0xE1 }), u"\u20AC");
	EXPECT_EQ(decode({ 0xF9, 0xF9 }), u"\u2550");
	// Bad trail bytes consume both bytes; unmapped codes give '?'.
	EXPECT_EQ(decode({ 0x81, 0x20 }), u"?");
	EXPECT_EQ(decode({ 0xA3, 0xC0, 'x' }), u"?x");
	// A lead byte at the end or before a NUL consumes only itself.
	EXPECT_EQ(decode({ 'a', 0xA4 }), u"a?");
	EXPECT_EQ(decode({ 0xA4, 0, 'b' }), std::u16string(u"?\0b", 3));
}

TEST(Cp950, EncodesWithOneCodePerCharacter) {
	struct Case {
		char16_t unit;
		std::string bytes;
	};
	const Case cases[] = {
		{ u'\u2550', "\xF9\xF9" },
		{ u'\u255E', "\xF9\xE9" },
		{ u'\u2561', "\xF9\xEB" },
		{ u'\u256A', "\xF9\xEA" },
		{ u'\u256D', "\xA2\x7E" },
		{ u'\u256E', "\xA2\xA1" },
		{ u'\u256F', "\xA2\xA3" },
		{ u'\u2570', "\xA2\xA2" },
		{ u'\u5341', "\xA4\x51" },
		{ u'\u5345', "\xA4\xCA" },
		{ u'\u4E00', "\xA4\x40" },
		{ u'\u0080', "\x80" },
		{ u'\uF8F8', "\xFF" },
		{ u'\uE000', "\xFA\x40" },
		{ u'A', "A" },
	};
	for (const Case &c : cases) {
		const std::optional<std::string> encoded = encode_cp950(std::u16string(1, c.unit));
		ASSERT_TRUE(encoded) << std::hex << int(c.unit);
		EXPECT_EQ(*encoded, c.bytes) << std::hex << int(c.unit);
	}
	EXPECT_FALSE(encode_cp950(u"caf\u00E9"));
	EXPECT_FALSE(encode_cp950(u"\xD800"));
	EXPECT_EQ(*encode_cp950(u""), "");
}

TEST(Cp950, EveryMappedCodeRoundTrips) {
	std::size_t mapped = 0;
	for (int lead = 0x81; lead <= 0xFE; lead++) {
		for (int trail = 0x40; trail <= 0xFE; trail++) {
			if (trail > 0x7E && trail < 0xA1) {
				continue;
			}
			const std::u16string text = decode({ static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail) });
			ASSERT_EQ(text.size(), 1u);
			if (text == u"?") {
				EXPECT_EQ(lead, 0xA3);
				continue;
			}
			mapped++;
			const std::optional<std::string> back = encode_cp950(text);
			ASSERT_TRUE(back);
			ASSERT_EQ(back->size(), 2u);
			const int code = (static_cast<std::uint8_t>((*back)[0]) << 8) | static_cast<std::uint8_t>((*back)[1]);
			// Only the ten characters with two codes come back as the other code.
			if (code != ((lead << 8) | trail)) {
				EXPECT_EQ(decode_cp950(*back), text);
			}
		}
	}
	EXPECT_EQ(mapped, 126u * 157 - 62);
}

// The system's own converter (glibc iconv) is an independent implementation of
// the standard rows and of the user-defined row 0xC6A1-0xC8FE.
class Cp950AgainstIconv : public ::testing::Test {
protected:
	void SetUp() override {
		to_utf16_ = iconv_open("UTF-16LE", "CP950");
		from_utf16_ = iconv_open("CP950", "UTF-16LE");
		if (to_utf16_ == reinterpret_cast<iconv_t>(-1) || from_utf16_ == reinterpret_cast<iconv_t>(-1)) {
			GTEST_SKIP() << "iconv has no CP950 converter on this machine";
		}
	}
	void TearDown() override {
		if (to_utf16_ != reinterpret_cast<iconv_t>(-1)) {
			iconv_close(to_utf16_);
		}
		if (from_utf16_ != reinterpret_cast<iconv_t>(-1)) {
			iconv_close(from_utf16_);
		}
	}

	static bool convert(iconv_t cd, std::string in, std::string &out) {
		iconv(cd, nullptr, nullptr, nullptr, nullptr);
		char buffer[16];
		char *src = in.data();
		std::size_t src_left = in.size();
		char *dst = buffer;
		std::size_t dst_left = sizeof(buffer);
		if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1) || src_left != 0) {
			return false;
		}
		out.assign(buffer, sizeof(buffer) - dst_left);
		return true;
	}

	iconv_t to_utf16_ = reinterpret_cast<iconv_t>(-1);
	iconv_t from_utf16_ = reinterpret_cast<iconv_t>(-1);
};

TEST_F(Cp950AgainstIconv, DecodingAgreesOnEveryCodeIconvKnows) {
	std::size_t compared = 0;
	for (int lead = 0x81; lead <= 0xFE; lead++) {
		for (int trail = 0x40; trail <= 0xFE; trail++) {
			if (trail > 0x7E && trail < 0xA1) {
				continue;
			}
			const std::string bytes{ static_cast<char>(lead), static_cast<char>(trail) };
			std::string utf16;
			const std::u16string ours = decode_cp950(bytes);
			if (!convert(to_utf16_, bytes, utf16) || utf16.size() != 2) {
				// Rows iconv leaves out: Windows' user-defined areas, in code order.
				const int index = (lead - 0x81) * 157 + (trail <= 0x7E ? trail - 0x40 : trail - 0xA1 + 63);
				char16_t expected = u'?';
				if (lead <= 0x8D) {
					expected = static_cast<char16_t>(0xEEB8 + index);
				} else if (lead <= 0xA0) {
					expected = static_cast<char16_t>(0xE311 + index - 13 * 157);
				} else if (lead >= 0xFA) {
					expected = static_cast<char16_t>(0xE000 + index - (0xFA - 0x81) * 157);
				}
				EXPECT_EQ(ours, std::u16string(1, expected)) << std::hex << lead << " " << trail;
				continue;
			}
			const char16_t theirs = static_cast<char16_t>(static_cast<std::uint8_t>(utf16[0]) | (static_cast<std::uint8_t>(utf16[1]) << 8));
			EXPECT_EQ(ours, std::u16string(1, theirs)) << std::hex << lead << " " << trail;
			compared++;
		}
	}
	EXPECT_GT(compared, 13000u);
}

TEST_F(Cp950AgainstIconv, EncodingAgreesOnATableOfCharacters) {
	// Common characters of everyday text and punctuation, plus boundaries of the rows.
	const std::u16string sample = u"\u4E00\u4E59\u4E8C\u4EBA\u5927\u5C0F\u5929\u5730\u6211\u4F60\u4ED6\u7684\u662F"
								  u"\u4E0D\u5728\u6709\u9019\u500B\u4E2D\u6587\u5B57\u9F98\u3000\uFF0C\u3002\uFF01"
								  u"\u00A7\u00B0\u2605\u2160\u3105\u3129\u2460\u20AC\uFE5D\u7881\u9F0D\uFFE3";
	for (char16_t unit : sample) {
		std::string input{ static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8) };
		std::string theirs;
		const std::optional<std::string> ours = encode_cp950(std::u16string(1, unit));
		if (!convert(from_utf16_, input, theirs)) {
			EXPECT_FALSE(ours) << std::hex << int(unit);
			continue;
		}
		ASSERT_TRUE(ours) << std::hex << int(unit);
		EXPECT_EQ(*ours, theirs) << std::hex << int(unit);
	}
}

} // namespace
} // namespace vx::assets
