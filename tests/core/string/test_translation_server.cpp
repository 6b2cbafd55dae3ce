#include "core/string/translation_server.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/io/translation_loader_po.h"
#include "core/os/main_loop.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "drivers/unix/file_access_unix.h"
#include "core/os/memory.h"
#include "tests/core/error_capture.h"
#include "tests/core/os/test_os.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::string u8(const String &p_text) {
	return p_text.to_utf8().get_data();
}

String cps(std::initializer_list<char32_t> p_code_points) {
	String s;
	for (char32_t c : p_code_points) {
		s += c;
	}
	return s;
}

class TranslationServerTest : public ::testing::Test {
protected:
	TranslationServer *ts = nullptr;

	void SetUp() override { ts = memnew(TranslationServer); }
	void TearDown() override { memdelete(ts); }
};

TEST_F(TranslationServerTest, StartsInEnglishWithoutFallback) {
	EXPECT_EQ(TranslationServer::get_singleton(), ts);
	EXPECT_EQ(ts->get_locale(), "en");
	EXPECT_EQ(ts->get_fallback_locale(), "");
	EXPECT_EQ(ts->translate(StringName("Hello")), StringName("Hello"));
}

TEST_F(TranslationServerTest, ASecondServerIsRefused) {
	ErrorCapture capture;
	TranslationServer *second = memnew(TranslationServer);
	EXPECT_EQ(TranslationServer::get_singleton(), ts);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "TranslationServer already exists.");
	memdelete(second);
	EXPECT_EQ(TranslationServer::get_singleton(), ts);
}

TEST(TranslationServerLifetime, TheSingletonGoesWithTheServer) {
	EXPECT_EQ(TranslationServer::get_singleton(), nullptr);
	TranslationServer *ts = memnew(TranslationServer);
	EXPECT_EQ(TranslationServer::get_singleton(), ts);
	memdelete(ts);
	EXPECT_EQ(TranslationServer::get_singleton(), nullptr);
}

TEST_F(TranslationServerTest, StandardizesLocaleCodes) {
	const struct {
		const char *code;
		const char *standard;
	} cases[] = {
		{ "en-US", "en_US" },
		{ "in", "id" },
		{ "iw_IL", "he_IL" },
		{ "no_NO", "nb_NO" },
		{ "C", "en" },
		{ "en_UK", "en_GB" },
		{ "pt_BU", "pt_MM" },
		{ "ca_ES@valencia", "ca_ES_valencia" },
		{ "es_ES@valencia", "es_ES" },
		{ "de_DE@euro", "de_DE" },
		{ "sr_RS@latin", "sr_Latn_RS" },
		{ "uz_UZ@cyrillic;latin", "uz_Cyrl_UZ" },
		{ "sa_IN@devanagari", "sa_Deva_IN" },
		{ "en_Xxxx", "en" },
		{ "EN_us", "EN" },
		{ "en__US", "en_US" },
		{ "zh-Hant-TW", "zh_Hant_TW" },
		{ "sr_Latn_RS", "sr_Latn_RS" },
		{ "ca_ES_VALENCIA", "ca_ES_valencia" },
		{ "ca_Latn_ES_valencia", "ca_Latn_ES_valencia" },
		{ "es_ES_tradnl", "es_ES_tradnl" },
		{ "ca_ES_valencia@tradnl", "ca_ES_valencia" },
		{ "en_US_GB", "en_GB" },
		{ "en_US@latin@cyrillic", "en_Latn_US" },
		{ "", "" },
		{ "@", "" },
		{ "_", "" },
		{ "-_-@;;", "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(ts->standardize_locale(c.code)), c.standard) << c.code;
	}
}

TEST_F(TranslationServerTest, DefaultsFillScriptAndCountry) {
	const struct {
		const char *code;
		const char *standard;
	} cases[] = {
		{ "zh", "zh_Hans_CN" },
		{ "zh_TW", "zh_Hant_TW" },
		{ "zh_SG", "zh_Hans_SG" },
		{ "zh_Hant", "zh_Hant_TW" },
		{ "sr", "sr_Cyrl" },
		{ "sr_ME", "sr_Latn_ME" },
		{ "pa", "pa_Arab_PK" },
		{ "uz_AF", "uz_Arab_AF" },
		{ "en", "en" },
		{ "az_RU", "az_RU" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(ts->standardize_locale(c.code, true)), c.standard) << c.code;
	}
}

TEST_F(TranslationServerTest, ComparesLocales) {
	const struct {
		const char *a;
		const char *b;
		int score;
	} cases[] = {
		{ "en_US", "en_US", 10 },
		{ "en_US", "en-US", 10 },
		{ "en", "fr", 0 },
		{ "en", "en_US", 5 },
		{ "en_US", "en_GB", 4 },
		{ "zh", "zh_CN", 10 },
		{ "zh_TW", "zh_CN", 3 },
		{ "ca_ES_valencia", "ca_ES", 6 },
		{ "sr_Latn", "sr_Cyrl_RS", 4 },
		{ "sr_Latn_ME", "sr_ME", 10 },
		{ "iw", "he", 10 },
		{ "", "en", 0 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(ts->compare_locales(c.a, c.b), c.score) << c.a << " / " << c.b;
	}
}

TEST_F(TranslationServerTest, NamesLocales) {
	EXPECT_EQ(u8(ts->get_locale_name("sr_Latn_RS")), "Serbian (Latin), Serbia");
	EXPECT_EQ(u8(ts->get_locale_name("xx_YY")), "xx, YY");
	EXPECT_EQ(u8(ts->get_locale_name("en")), "English");
	EXPECT_EQ(u8(ts->get_locale_name("pt-BR")), "Portuguese, Brazil");
	EXPECT_EQ(u8(ts->get_locale_name("zh_Hant")), "Chinese (Traditional Han)");
	EXPECT_EQ(u8(ts->get_locale_name("nb_NO")), "Norwegian Bokmål, Norway");
	EXPECT_EQ(u8(ts->get_locale_name("ca_ES@valencia")), "Catalan, Spain");
	EXPECT_EQ(u8(ts->get_locale_name("")), "");
}

TEST_F(TranslationServerTest, FindsPluralRules) {
	EXPECT_EQ(ts->get_plural_rules("ja"), "nplurals=1; plural=0;");
	EXPECT_EQ(ts->get_plural_rules("xx"), "");
	EXPECT_EQ(ts->get_plural_rules("pt_BR"), "nplurals=2; plural=(n > 1);");
	EXPECT_EQ(ts->get_plural_rules("pt_PT"), "nplurals=2; plural=(n != 1);");
	EXPECT_EQ(ts->get_plural_rules("pt-BR"), "nplurals=2; plural=(n > 1);");
	EXPECT_EQ(ts->get_plural_rules("ru_RU"), ts->get_plural_rules("ru"));
	// The code as given is looked up before it is renamed.
	EXPECT_EQ(ts->get_plural_rules("iw"), "nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);");
	EXPECT_EQ(ts->get_plural_rules("he"), "nplurals=2; plural=(n != 1);");
	EXPECT_EQ(ts->get_plural_rules("iw_IL"), "nplurals=2; plural=(n != 1);");
}

TEST_F(TranslationServerTest, TellsWhetherALocaleUsesAScript) {
	EXPECT_TRUE(ts->locale_uses_script("ja", "Hani"));
	EXPECT_FALSE(ts->locale_uses_script("en", "Cyrl"));
	EXPECT_TRUE(ts->locale_uses_script("en", "Latn"));
	EXPECT_TRUE(ts->locale_uses_script("sr", "Cyrl"));
	EXPECT_TRUE(ts->locale_uses_script("sr", "Latn"));
	EXPECT_TRUE(ts->locale_uses_script("xx", ""));
	EXPECT_FALSE(ts->locale_uses_script("xx", "Latn"));
	EXPECT_TRUE(ts->locale_uses_script("nan", "Latn"));
	EXPECT_TRUE(ts->locale_uses_script("nan", "Hant"));
}

TEST_F(TranslationServerTest, ListsAndNamesLanguages) {
	const PackedStringArray languages = ts->get_all_languages();
	ASSERT_EQ(languages.size(), 616);
	EXPECT_EQ(languages[0], "aa");
	EXPECT_EQ(languages[1], "ab");
	EXPECT_EQ(languages[2], "ace");
	EXPECT_EQ(languages[613], "zu");
	EXPECT_EQ(languages[614], "zun");
	EXPECT_EQ(languages[615], "zza");
	int nan_count = 0;
	for (const String &code : languages) {
		nan_count += code == "nan" ? 1 : 0;
	}
	EXPECT_EQ(nan_count, 1);
	EXPECT_LT(languages.find("nan"), languages.find("nap"));

	EXPECT_EQ(u8(ts->get_language_name("nb")), "Norwegian Bokmål");
	EXPECT_EQ(u8(ts->get_language_name("gwi")), "Gwich\u02BCin");
	EXPECT_EQ(u8(ts->get_language_name("nan")), "Min Nan Chinese");
	EXPECT_EQ(u8(ts->get_language_name("xx")), "xx");
	EXPECT_EQ(u8(ts->get_language_name("EN")), "EN");
}

TEST_F(TranslationServerTest, ListsAndNamesScriptsAndCountries) {
	const PackedStringArray scripts = ts->get_all_scripts();
	ASSERT_EQ(scripts.size(), 191);
	EXPECT_EQ(scripts[0], "Adlm");
	EXPECT_EQ(scripts[190], "Zanb");
	EXPECT_EQ(u8(ts->get_script_name("Hans")), "Simplified Han");
	EXPECT_EQ(u8(ts->get_script_name("Nshu")), "Nüshu");
	EXPECT_EQ(u8(ts->get_script_name("Jpan")), "Jpan");

	const PackedStringArray countries = ts->get_all_countries();
	ASSERT_EQ(countries.size(), 261);
	EXPECT_EQ(countries[0], "AC");
	EXPECT_EQ(countries[260], "ZW");
	EXPECT_EQ(u8(ts->get_country_name("XK")), "Kosovo");
	EXPECT_EQ(u8(ts->get_country_name("CD")), "Congo - Kinshasa");
	EXPECT_EQ(u8(ts->get_country_name("AX")), "Åland Islands");
	EXPECT_EQ(u8(ts->get_country_name("us")), "us");
}

TEST_F(TranslationServerTest, EveryListedCodeHasAName) {
	for (const String &code : ts->get_all_languages()) {
		EXPECT_FALSE(ts->get_language_name(code).is_empty()) << u8(code);
		EXPECT_NE(ts->get_language_name(code), code) << u8(code);
	}
	for (const String &code : ts->get_all_countries()) {
		EXPECT_NE(ts->get_country_name(code), code) << u8(code);
	}
}

TEST_F(TranslationServerTest, FormatsNumbersInLocaleDigits) {
	EXPECT_EQ(ts->format_number("1,234.5", "ar_EG"), cps({ 0x661, 0x66B, 0x662, 0x663, 0x664, 0x66B, 0x665 }));
	EXPECT_EQ(ts->format_number("1e5", "fa"), cps({ 0x6F1, 0x627, 0x633, 0x6F5 }));
	EXPECT_EQ(ts->format_number("1E5", "ar"), cps({ 0x661, 0x627, 0x633, 0x665 }));
	EXPECT_EQ(ts->format_number("-0.5%", "bn"), cps({ '-', 0x9E6, '.', 0x9EB, '%' }));
	EXPECT_EQ(ts->format_number("12", "ccp"), cps({ 0x11137, 0x11138 }));
	EXPECT_EQ(ts->format_number("1e2", "ff"), cps({ 0x1E951, 0x1E909, 0x1E952 }));
	EXPECT_EQ(ts->format_number("12.5", "en"), "12.5");
	EXPECT_EQ(ts->format_number("12.5", "ar_Arab_EG"), "12.5");
}

TEST_F(TranslationServerTest, ParsesNumbersBack) {
	EXPECT_EQ(ts->parse_number(cps({ 0x6F1, 0x627, 0x633, 0x6F5 }), "fa"), "1e5");
	EXPECT_EQ(ts->parse_number(ts->format_number("1E5", "ar"), "ar"), "1e5");
	EXPECT_EQ(ts->parse_number(cps({ 0x9E7, '2' }), "bn"), "12");
	EXPECT_EQ(ts->parse_number(ts->format_number("1,234.5", "ar_EG"), "ar_EG"), "1.234.5");
	EXPECT_EQ(ts->parse_number(ts->format_number("-3.25e-7", "ff"), "ff"), "-3.25e-7");
	EXPECT_EQ(ts->parse_number(cps({ 0x661 }), "en"), cps({ 0x661 }));
}

TEST_F(TranslationServerTest, GivesPercentSigns) {
	EXPECT_EQ(ts->get_percent_sign("ar"), cps({ 0x66A }));
	EXPECT_EQ(ts->get_percent_sign("pa_PK"), cps({ 0x66A }));
	EXPECT_EQ(ts->get_percent_sign("bn"), "%");
	EXPECT_EQ(ts->get_percent_sign("de"), "%");
}

TEST_F(TranslationServerTest, AnEmptyLocaleIsReportedByTheNumberOperations) {
	ErrorCapture capture;
	EXPECT_EQ(ts->format_number("5", ""), "5");
	EXPECT_EQ(ts->parse_number("5", ""), "5");
	EXPECT_EQ(ts->get_percent_sign(""), "%");
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
									"Condition \"p_locale.is_empty()\" is true. Returning: p_string",
									"Condition \"p_locale.is_empty()\" is true. Returning: p_string",
									"Condition \"p_locale.is_empty()\" is true. Returning: \"%\"",
								}));
}

TEST_F(TranslationServerTest, PseudolocalizesThroughTheMainDomain) {
	EXPECT_FALSE(ts->is_pseudolocalization_enabled());
	EXPECT_EQ(ts->pseudolocalize(StringName("ab")), StringName(cps({ '[', 0xE1, 0x1E05, ']' })));
	EXPECT_EQ(ts->pseudolocalize(StringName()), StringName());
}

} // namespace

namespace {

class LocaleOS : public TestOS {
public:
	String locale = "en_US";
	String get_locale() const override { return locale; }
};

class CountingMainLoop : public MainLoop {
	OVCLASS(CountingMainLoop, MainLoop);

public:
	int translation_changes = 0;
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_TRANSLATION_CHANGED) {
			translation_changes++;
		}
	}
};

Ref<Translation> translation_in(const char *p_locale) {
	Ref<Translation> t;
	t.instantiate();
	t->set_locale(p_locale);
	return t;
}

class TranslationServiceTest : public ::testing::Test {
protected:
	LocaleOS os;
	CountingMainLoop *main_loop = nullptr;
	TranslationServer *ts = nullptr;

	void SetUp() override {
		main_loop = memnew(CountingMainLoop);
		os.set_main_loop(main_loop);
		ts = memnew(TranslationServer);
	}
	void TearDown() override {
		memdelete(ts);
		os.delete_main_loop();
		memdelete(main_loop);
	}
};

TEST_F(TranslationServiceTest, SetLocaleNotifiesOnlyOnAChange) {
	ts->set_locale("en-US");
	EXPECT_EQ(ts->get_locale(), "en_US");
	EXPECT_EQ(main_loop->translation_changes, 1);
	ts->set_locale("en_US");
	EXPECT_EQ(main_loop->translation_changes, 1);
	ts->set_locale("fr");
	EXPECT_EQ(main_loop->translation_changes, 2);

	ErrorCapture capture;
	ts->set_locale("");
	EXPECT_EQ(ts->get_locale(), "fr");
	EXPECT_EQ(capture.last().error, "Condition \"p_locale.is_empty()\" is true.");
	EXPECT_EQ(capture.last().message, "Locale cannot be an empty string.");

	// Switching pseudolocalization always notifies, even without a change.
	ts->set_pseudolocalization_enabled(false);
	EXPECT_EQ(main_loop->translation_changes, 3);
}

TEST_F(TranslationServiceTest, ToolLocaleIsTheBestLoadedLocale) {
	ProjectSettings *settings = memnew(ProjectSettings);
	ts->load_locale_settings();
	EXPECT_EQ(ts->get_locale(), "en_US");
	EXPECT_EQ(ts->get_fallback_locale(), "en");
	EXPECT_EQ(ts->get_tool_locale(), "en");

	ts->add_translation(translation_in("fr"));
	ts->add_translation(translation_in("en"));
	EXPECT_EQ(ts->get_tool_locale(), "en");
	ts->set_locale("zh");
	ts->add_translation(translation_in("zh_Hans_CN"));
	EXPECT_EQ(ts->get_tool_locale(), "zh");
	memdelete(settings);
}

TEST_F(TranslationServiceTest, TestLocaleSettingWinsOverTheSystemLocale) {
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("internationalization/locale/test", " de ");
	settings->set_setting("internationalization/pseudolocalization/prefix", "<<");
	ts->load_locale_settings();
	EXPECT_EQ(ts->get_locale(), "de");
	EXPECT_EQ(ts->get_or_add_domain(StringName())->get_pseudolocalization_prefix(), "<<");
	memdelete(settings);
}

TEST_F(TranslationServiceTest, DomainsAreMadeOnceAndTheMainOneStays) {
	const Ref<TranslationDomain> game = ts->get_or_add_domain("game");
	EXPECT_EQ(ts->get_or_add_domain("game"), game);
	EXPECT_TRUE(ts->has_domain("game"));
	EXPECT_TRUE(ts->has_domain(StringName()));
	EXPECT_FALSE(ts->has_domain("other"));

	ErrorCapture capture;
	ts->remove_domain(StringName());
	EXPECT_EQ(capture.last().message, "Cannot remove main translation domain.");
	Ref<Translation> fr = translation_in("en");
	fr->add_message("Yes", "Yep");
	ts->add_translation(fr);
	EXPECT_EQ(ts->translate("Yes"), StringName("Yep"));
	ts->remove_domain("game");
	EXPECT_FALSE(ts->has_domain("game"));
	EXPECT_NE(ts->get_or_add_domain("game"), game);
}

TEST_F(TranslationServiceTest, ProjectTranslationsLoadAndMissingOnesAreSkipped) {
	FileAccessUnix::register_defaults();
	char tmpl[] = "/tmp/ov_ts_XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const String dir = String::utf8(tmpl);
	{
		Ref<FileAccess> f = FileAccess::open(dir.path_join("de.po"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_string("msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgid \"Yes\"\nmsgstr \"Ja\"\n");
	}
	Ref<TranslationLoaderPO> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader);
	ProjectSettings *settings = memnew(ProjectSettings);
	PackedStringArray paths;
	paths.push_back(dir.path_join("missing.po"));
	paths.push_back(dir.path_join("de.po"));
	settings->set_setting("internationalization/locale/translations", paths);

	ts->add_translation(translation_in("it"));
	{
		ErrorCapture capture;
		ts->load_project_translations(ts->get_or_add_domain(StringName()));
	}
	ASSERT_EQ(ts->get_translations().size(), 1);
	ts->set_locale("de_DE");
	EXPECT_EQ(ts->translate("Yes"), StringName("Ja"));

	memdelete(settings);
	ResourceLoader::remove_resource_format_loader(loader);
	const std::string command = "rm -rf '" + std::string(tmpl) + "'";
	ASSERT_EQ(std::system(command.c_str()), 0);
}

} // namespace
