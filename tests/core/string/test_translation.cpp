#include "core/string/translation.h"

#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

namespace {

Ref<Translation> make_translation() {
	Ref<Translation> t;
	t.instantiate();
	return t;
}

PackedStringArray forms(std::initializer_list<const char *> p_texts) {
	PackedStringArray out;
	for (const char *text : p_texts) {
		out.push_back(String(text));
	}
	return out;
}

TEST(Translation, AddingAgainReplacesTheTextInPlace) {
	Ref<Translation> t = make_translation();
	t->add_message("Open", "Ouvrir");
	t->add_message("Close", "Fermer");
	t->add_message("Open", "Ouvrir...");
	EXPECT_EQ(t->get_message_count(), 2);
	EXPECT_EQ(t->get_message("Open"), StringName("Ouvrir..."));
	EXPECT_EQ(t->_get_message_list(), forms({ "Open", "Close" }));
	EXPECT_EQ(t->get_message("Missing"), StringName());
}

TEST(Translation, ContextsKeepMessagesApartAndJoinWithEotInTheList) {
	Ref<Translation> t = make_translation();
	t->add_message("Close", "Fermer");
	t->add_message("Close", "Proche", "distance");
	EXPECT_EQ(t->get_message_count(), 2);
	EXPECT_EQ(t->get_message("Close"), StringName("Fermer"));
	EXPECT_EQ(t->get_message("Close", "distance"), StringName("Proche"));
	const PackedStringArray list = t->_get_message_list();
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list[1], String("distance") + String::chr(0x04) + String("Close"));

	t->erase_message("Nope");
	EXPECT_EQ(t->get_message_count(), 2);
	t->erase_message("Close", "distance");
	EXPECT_EQ(t->get_message_count(), 1);
}

TEST(Translation, PluralFormsFollowTheRulesInEffect) {
	Ref<Translation> t = make_translation();
	t->add_plural_message("%d file", forms({ "%d fichier", "%d fichiers" }));
	t->add_message("%d apple", "%d pomme");
	// A plural message read as a plain one gives its first form.
	EXPECT_EQ(t->get_message("%d file"), StringName("%d fichier"));
	// Default rules: nplurals=2; plural=(n != 1).
	EXPECT_EQ(t->get_plural_message("%d file", "%d files", 0), StringName("%d fichiers"));
	EXPECT_EQ(t->get_plural_message("%d file", "%d files", 1), StringName("%d fichier"));
	EXPECT_EQ(t->get_plural_message("%d file", "%d files", 2), StringName("%d fichiers"));
	EXPECT_EQ(t->get_plural_form_count(), 2);
	EXPECT_EQ(t->get_plural_message("unknown", "unknowns", 2), StringName());

	ErrorCapture capture;
	EXPECT_EQ(t->get_plural_message("%d apple", "%d apples", 2), StringName());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index index = 1 is out of bounds (msgstrs->size() = 1).");
	EXPECT_EQ(capture.last().message, "Plural index returned or number of plural translations is not valid.");

	EXPECT_EQ(t->get_plural_message("%d file", "%d files", -1), StringName());
	EXPECT_EQ(capture.last().error, "Condition \"p_n < 0\" is true. Returning: StringName()");
}

TEST(Translation, OverrideRulesReplaceTheLocaleRulesUntilCleared) {
	Ref<Translation> t = make_translation();
	t->add_plural_message("day", forms({ "one", "few", "many" }));
	t->set_plural_rules_override("nplurals=3; plural=(n==1 ? 0 : n<5 ? 1 : 2);");
	EXPECT_EQ(t->get_plural_form_count(), 3);
	EXPECT_EQ(t->get_plural_message("day", "days", 3), StringName("few"));
	EXPECT_EQ(t->get_plural_message("day", "days", 7), StringName("many"));
	// The locale does not matter while an override is set.
	t->set_locale("ja");
	EXPECT_EQ(t->get_plural_message("day", "days", 3), StringName("few"));

	{
		// An override that does not parse falls back to the default rules.
		ErrorCapture capture;
		t->set_plural_rules_override("nplurals=banana");
		EXPECT_EQ(t->get_plural_form_count(), 2);
	}
	t->set_plural_rules_override("");
	EXPECT_EQ(t->get_plural_form_count(), 2);
}

TEST(Translation, LocaleRulesComeFromTheServerAndChangeWithTheLocale) {
	TranslationServer *server = memnew(TranslationServer);
	{
		Ref<Translation> t = make_translation();
		t->set_locale("ru_RU");
		EXPECT_EQ(t->get_locale(), "ru_RU");
		EXPECT_EQ(t->get_plural_form_count(), 3);
		t->set_locale("ja");
		EXPECT_EQ(t->get_plural_form_count(), 1);
	}
	memdelete(server);
}

TEST(Translation, EmptyPluralFormsAreRefused) {
	Ref<Translation> t = make_translation();
	ErrorCapture capture;
	t->add_plural_message("x", PackedStringArray());
	EXPECT_EQ(t->get_message_count(), 0);
	EXPECT_EQ(capture.last().error, "Condition \"p_plural_xlated_texts.is_empty()\" is true.");
	EXPECT_EQ(capture.last().message, "Parameter vector p_plural_xlated_texts passed in is empty.");
}

TEST(Translation, SuspiciousKeysWarnButAreStored) {
	Ref<Translation> t = make_translation();
	ErrorCapture capture;
	t->add_message("", "nothing");
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.last().error, "Both context and the untranslated string are empty. This may cause issues with the translation system and external tools.");
	t->add_message(String("a") + String::chr(0x04) + "b", "x", "ctx");
	EXPECT_EQ(capture.last().error, "Found EOT character (0x04) within untranslated string 'a\x04"
									"b'. This may cause issues with the translation system and external tools.");
	EXPECT_EQ(t->get_message_count(), 2);
}

TEST(Translation, StoredMessagesRoundTripInOrder) {
	Ref<Translation> t = make_translation();
	t->add_message("b", "B");
	t->add_plural_message("apple", forms({ "pomme", "pommes" }), "fruit");
	t->add_message("a", "A");
	const Dictionary stored = t->_get_messages();
	ASSERT_EQ(stored.size(), 3);
	const Array first_key = stored.keys()[1];
	EXPECT_EQ(first_key[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(first_key[0], Variant(StringName("fruit")));
	EXPECT_EQ(first_key[1], Variant(StringName("apple")));

	Ref<Translation> copy = make_translation();
	copy->_set_messages(stored);
	EXPECT_EQ(copy->_get_message_list(), t->_get_message_list());
	EXPECT_EQ(copy->get_translated_message_list(), t->get_translated_message_list());
	EXPECT_EQ(copy->get_plural_message("apple", "apples", 5, "fruit"), StringName("pommes"));
}

TEST(Translation, LoadingTakesTheOlderFormAndSkipsBadPairs) {
	Dictionary messages;
	messages["Hello"] = "Bonjour";
	Array empty_forms_key;
	empty_forms_key.push_back(StringName());
	empty_forms_key.push_back(StringName("Empty"));
	messages[empty_forms_key] = Array();
	messages[Variant(42)] = "number";
	Array short_key;
	short_key.push_back(StringName("only"));
	messages[short_key] = "x";
	Array packed_key;
	packed_key.push_back(StringName("ctx"));
	packed_key.push_back(StringName("Packed"));
	messages[packed_key] = forms({ "P1", "P2" });

	Ref<Translation> t = make_translation();
	ErrorCapture capture;
	t->_set_messages(messages);
	EXPECT_EQ(t->get_message_count(), 2);
	EXPECT_EQ(t->get_message("Hello"), StringName("Bonjour"));
	EXPECT_EQ(t->get_plural_message("Packed", "", 2, "ctx"), StringName("P2"));
	const std::vector<CapturedReport> reports = capture.reports();
	ASSERT_EQ(reports.size(), 3u);
	EXPECT_EQ(reports[0].error, "Condition \"storage_value.is_empty()\" is true. Continuing.");
	EXPECT_EQ(reports[0].message, "No translated strings for untranslated string 'Empty' with context ''.");
	EXPECT_EQ(reports[1].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(reports[1].error, "Invalid key type in messages dictionary: int.");
	EXPECT_EQ(reports[2].error, "Invalid message key in messages dictionary: expected [context, source text], got 1 element(s).");
}

} // namespace
