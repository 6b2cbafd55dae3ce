#include "core/string/translation_domain.h"

#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

namespace {

String cps(std::initializer_list<char32_t> p_code_points) {
	String s;
	for (char32_t c : p_code_points) {
		s += c;
	}
	return s;
}

String pseudo(const Ref<TranslationDomain> &p_domain, const String &p_message) {
	return p_domain->pseudolocalize(StringName(p_message));
}

class PseudolocalizationTest : public ::testing::Test {
protected:
	Ref<TranslationDomain> domain;

	void SetUp() override { domain.instantiate(); }
};

TEST_F(PseudolocalizationTest, DefaultsAccentLettersAndKeepPlaceholders) {
	EXPECT_FALSE(domain->is_pseudolocalization_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_accents_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_skip_placeholders_enabled());
	EXPECT_EQ(domain->get_pseudolocalization_prefix(), "[");
	EXPECT_EQ(domain->get_pseudolocalization_suffix(), "]");
	EXPECT_EQ(domain->get_pseudolocalization_expansion_ratio(), 0.0f);

	EXPECT_EQ(pseudo(domain, "Hello %s"), cps({ '[', 0x124, 0xE9, 0x142, 0x142, 0xF4, ' ', '%', 's', ']' }));

	domain->set_pseudolocalization_skip_placeholders_enabled(false);
	EXPECT_EQ(pseudo(domain, "Hello %s"), cps({ '[', 0x124, 0xE9, 0x142, 0x142, 0xF4, ' ', '%', 0x161, ']' }));
}

TEST_F(PseudolocalizationTest, EveryAsciiLetterHasItsStandIn) {
	const String upper = pseudo(domain, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
	EXPECT_EQ(upper, cps({ '[', 0xC5, 0xDF, 0xC7, 0xD0, 0xC9, 'F', 0x301, 0x11C, 0x124, 0x128, 0x134, 0x138, 0x141, 0x1E3E, 0x439, 0xD6, 0x1E54, 'Q', 0x301, 0x158, 0x15C, 0x166, 0x168, 0x1E7C, 0x174, 'X', 0x301, 0x178, 0x17D, ']' }));

	const String lower = pseudo(domain, "abcdefghijklmnopqrstuvwxyz");
	EXPECT_EQ(lower, cps({ '[', 0xE1, 0x1E05, 0x107, 'd', 0x301, 0xE9, 'f', 0x301, 0x1F5, 'h', 0x300, 0xED, 0x1F0, 0x1E31, 0x142, 'm', 0x300, 0x1F75, 0xF4, 0x1E55, 'q', 0x301, 0x155, 0x161, 0x167, 0xFC, 0x1E7D, 0x175, 'x', 0x301, 0xFD, 0x17A, ']' }));

	// Everything else is copied.
	EXPECT_EQ(pseudo(domain, U"1 é!"), String(U"[1 é!]"));
}

TEST_F(PseudolocalizationTest, OverrideStarsEverythingButPlaceholders) {
	domain->set_pseudolocalization_override_enabled(true);
	EXPECT_EQ(pseudo(domain, "Hi %d!"), "[***%d*]");
	// A percent sign as the last character is not a placeholder.
	EXPECT_EQ(pseudo(domain, "5%"), "[**]");
	EXPECT_EQ(pseudo(domain, "%%d"), "[*%d]");
}

TEST_F(PseudolocalizationTest, DoubledVowelsAreAccentedAfterwards) {
	domain->set_pseudolocalization_double_vowels_enabled(true);
	EXPECT_EQ(pseudo(domain, "Aa"), cps({ '[', 0xC5, 0xC5, 0xE1, 0xE1, ']' }));

	domain->set_pseudolocalization_accents_enabled(false);
	EXPECT_EQ(pseudo(domain, "Queue %o"), "[Quueeuuee %o]");
}

TEST_F(PseudolocalizationTest, FakeBidiWrapsLinesAndPlaceholders) {
	domain->set_pseudolocalization_accents_enabled(false);
	domain->set_pseudolocalization_fake_bidi_enabled(true);
	EXPECT_EQ(pseudo(domain, "a\nb"), cps({ '[', 0x202E, 'a', 0x202C, '\n', 0x202E, 'b', 0x202C, ']' }));
	EXPECT_EQ(pseudo(domain, "x%fy"), cps({ '[', 0x202E, 'x', 0x202C, '%', 'f', 0x202E, 'y', 0x202C, ']' }));
}

TEST_F(PseudolocalizationTest, ExpansionPadsBySourceLength) {
	domain->set_pseudolocalization_accents_enabled(false);
	domain->set_pseudolocalization_expansion_ratio(0.5f);
	EXPECT_EQ(pseudo(domain, "abcd"), "[_abcd_]");

	domain->set_pseudolocalization_expansion_ratio(0.3f);
	EXPECT_EQ(pseudo(domain, "abc"), "[abc]");

	// The length is the source's, before doubling or wrapping grows it.
	domain->set_pseudolocalization_expansion_ratio(1.0f);
	domain->set_pseudolocalization_double_vowels_enabled(true);
	domain->set_pseudolocalization_prefix("<<");
	domain->set_pseudolocalization_suffix(">>");
	EXPECT_EQ(pseudo(domain, "oo"), "<<_oooo_>>");
}

TEST_F(PseudolocalizationTest, ANegativeRatioReportsAndAddsNothing) {
	domain->set_pseudolocalization_accents_enabled(false);
	domain->set_pseudolocalization_expansion_ratio(-1.0f);
	ErrorCapture capture;
	EXPECT_EQ(pseudo(domain, "abcd"), "[abcd]");
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(PseudolocalizationTest, TheEmptyMessageStaysEmpty) {
	domain->set_pseudolocalization_expansion_ratio(4.0f);
	EXPECT_EQ(domain->pseudolocalize(StringName()), StringName());
}

} // namespace
