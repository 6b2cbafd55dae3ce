#include "core/string/translation_domain.h"

#include "core/string/translation_server.h"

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

namespace {

Ref<Translation> translation_for(const char *p_locale, std::initializer_list<std::pair<const char *, const char *>> p_messages) {
	Ref<Translation> t;
	t.instantiate();
	t->set_locale(p_locale);
	for (const auto &m : p_messages) {
		t->add_message(m.first, m.second);
	}
	return t;
}

class TranslationDomainLookup : public ::testing::Test {
protected:
	TranslationServer *server = nullptr;
	Ref<TranslationDomain> domain;

	void SetUp() override {
		server = memnew(TranslationServer);
		domain.instantiate();
	}
	void TearDown() override {
		domain.unref();
		memdelete(server);
	}
};

TEST_F(TranslationDomainLookup, ExactLocaleWinsFirstAndCloseLocalesLast) {
	domain->set_locale_override("es_AR");
	const Ref<Translation> es1 = translation_for("es", { { "Hi", "Hola (1)" } });
	const Ref<Translation> es2 = translation_for("es", { { "Hi", "Hola (2)" } });
	domain->add_translation(es1);
	domain->add_translation(es2);
	// Equal scores below an exact match: the later translation answers.
	EXPECT_EQ(domain->translate("Hi"), StringName("Hola (2)"));

	const Ref<Translation> ar1 = translation_for("es_AR", { { "Hi", "Che (1)" } });
	const Ref<Translation> ar2 = translation_for("es_AR", { { "Hi", "Che (2)" } });
	domain->add_translation(ar1);
	domain->add_translation(ar2);
	// Exact matches: the first one answers and the search stops.
	EXPECT_EQ(domain->translate("Hi"), StringName("Che (1)"));
	EXPECT_EQ(domain->get_translation_object("es_AR"), ar1);

	// Removing moves the last member into the removed one's place.
	domain->remove_translation(es1);
	EXPECT_EQ(domain->get_translations_array()[0], Variant(ar2));
	EXPECT_EQ(domain->translate("Hi"), StringName("Che (2)"));
}

TEST_F(TranslationDomainLookup, AnExactTranslationWithoutTheMessageDoesNotStopTheSearch) {
	domain->set_locale_override("de_AT");
	domain->add_translation(translation_for("de", { { "Bye", "Tschüss" } }));
	domain->add_translation(translation_for("de_AT", { { "Hi", "Servus" } }));
	EXPECT_EQ(domain->translate("Bye"), StringName("Tschüss"));
	EXPECT_EQ(domain->translate("Hi"), StringName("Servus"));
	EXPECT_EQ(domain->translate("Unknown"), StringName("Unknown"));
}

TEST_F(TranslationDomainLookup, LocaleOverrideReplacesTheServerLocale) {
	domain->add_translation(translation_for("it", { { "Hi", "Ciao" } }));
	// The server starts in English, with no fallback.
	EXPECT_EQ(domain->translate("Hi"), StringName("Hi"));
	domain->set_locale_override("it-IT");
	EXPECT_EQ(domain->get_locale_override(), "it_IT");
	EXPECT_EQ(domain->translate("Hi"), StringName("Ciao"));
	domain->set_locale_override("");
	EXPECT_EQ(domain->get_locale_override(), "");
	EXPECT_EQ(domain->translate("Hi"), StringName("Hi"));
}

TEST_F(TranslationDomainLookup, DisabledDomainAndPluralsGiveTheUntranslatedForm) {
	EXPECT_EQ(domain->translate_plural("%d cat", "%d cats", 1), StringName("%d cat"));
	EXPECT_EQ(domain->translate_plural("%d cat", "%d cats", 0), StringName("%d cats"));
	EXPECT_EQ(domain->translate_plural("%d cat", "%d cats", 2), StringName("%d cats"));

	domain->set_pseudolocalization_enabled(true);
	// Pseudolocalization applies to singular lookups only.
	EXPECT_NE(domain->translate("Hello"), StringName("Hello"));
	EXPECT_EQ(domain->translate_plural("%d cat", "%d cats", 2), StringName("%d cats"));

	domain->add_translation(translation_for("en", { { "Hello", "Howdy" } }));
	domain->set_enabled(false);
	EXPECT_EQ(domain->translate("Hello"), StringName("Hello"));
	EXPECT_EQ(domain->translate_plural("%d cat", "%d cats", 1), StringName("%d cat"));
}

TEST_F(TranslationDomainLookup, MembershipAndSearchesByLocale) {
	const Ref<Translation> en_us = translation_for("en_US", {});
	domain->add_translation(en_us);
	domain->add_translation(en_us);
	EXPECT_EQ(domain->get_translations_array().size(), 1);
	EXPECT_EQ(domain->get_translations_array().get_typed_class_name(), StringName("Translation"));
	EXPECT_EQ(domain->find_translations("en", false).get_typed_class_name(), StringName("Translation"));
	EXPECT_TRUE(domain->has_translation(en_us));
	EXPECT_FALSE(domain->has_translation_for_locale("en", true));
	EXPECT_TRUE(domain->has_translation_for_locale("en", false));
	EXPECT_EQ(domain->find_translations("en", false).size(), 1);
	EXPECT_EQ(domain->find_translations("en", true).size(), 0);
	domain->add_translation(translation_for("en_US", {}));
	domain->add_translation(translation_for("fr", {}));
	const Vector<String> locales = domain->get_loaded_locales();
	ASSERT_EQ(locales.size(), 2);
	EXPECT_EQ(locales[0], "en_US");
	EXPECT_EQ(locales[1], "fr");

	ErrorCapture capture;
	domain->add_translation(Ref<Translation>());
	EXPECT_EQ(capture.last().error, "Condition \"p_translation.is_null()\" is true.");
	EXPECT_EQ(capture.last().message, "Invalid translation provided.");
	domain->clear();
	EXPECT_EQ(domain->get_translations_array().size(), 0);
}

} // namespace
