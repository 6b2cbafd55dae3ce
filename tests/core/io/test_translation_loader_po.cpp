#include "core/io/translation_loader_po.h"

#include "core/string/translation.h"
#include "core/string/translation_server.h"
#include "drivers/unix/file_access_unix.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A German catalogue with a header, plain, context and plural entries, and a
// fuzzy entry that must not be stored.
const char *const GERMAN_PO = R"(# A comment
msgid ""
msgstr ""
"Project-Id-Version: test\n"
"Language: de\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

msgid "Hello"
msgstr "Hallo"

msgctxt "door"
msgid "Open"
msgstr "Offen"

msgctxt "file"
msgid "Open"
msgstr "Öffnen"

msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d Datei"
msgstr[1] "%d Dateien"

#, fuzzy
msgid "Unsure"
msgstr "Unsicher"

msgid "Split "
"line"
msgstr "Geteilte \"Zeile\""
)";

class TranslationLoaderPOTest : public ::testing::Test {
protected:
	std::string dir;

	void SetUp() override {
		FileAccessUnix::register_defaults();
		char tmpl[] = "/tmp/ov_po_XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}
	void TearDown() override {
		const std::string cmd = "rm -rf '" + dir + "'";
		ASSERT_EQ(std::system(cmd.c_str()), 0);
	}

	std::string write(const std::string &p_name, const std::string &p_text) {
		const std::string path = dir + "/" + p_name;
		std::ofstream(path, std::ios::binary) << p_text;
		return path;
	}

	static Ref<Translation> load(const std::string &p_path, Error *r_error = nullptr) {
		Ref<TranslationLoaderPO> loader;
		loader.instantiate();
		return loader->load(String::utf8(p_path.c_str()), "", r_error);
	}

	// The text as a catalogue file of its own; r_path receives its path.
	Ref<Translation> load_text(const char *p_text, Error *r_error = nullptr, std::string *r_path = nullptr) {
		const std::string path = write("case" + std::to_string(cases_written++) + ".po", p_text);
		if (r_path) {
			*r_path = path;
		}
		return load(path, r_error);
	}

	int cases_written = 0;

	static void expect_german(const Ref<Translation> &t) {
		ASSERT_TRUE(t.is_valid());
		EXPECT_EQ(t->get_locale(), "de");
		EXPECT_EQ(t->get_message("Hello"), StringName("Hallo"));
		EXPECT_EQ(t->get_message("Open", "door"), StringName("Offen"));
		EXPECT_EQ(t->get_message("Open", "file"), StringName(String::utf8("Öffnen")));
		EXPECT_EQ(t->get_plural_message("%d file", "%d files", 1), StringName("%d Datei"));
		EXPECT_EQ(t->get_plural_message("%d file", "%d files", 5), StringName("%d Dateien"));
		EXPECT_EQ(t->get_message("Unsure"), StringName());
		EXPECT_EQ(t->get_message("Split line"), StringName("Geteilte \"Zeile\""));
		EXPECT_EQ(t->get_message_count(), 5);
	}
};

TEST_F(TranslationLoaderPOTest, TextCatalogueLoadsEveryKindOfEntry) {
	Error err = FAILED;
	const Ref<Translation> t = load(write("de.po", GERMAN_PO), &err);
	EXPECT_EQ(err, OK);
	expect_german(t);
}

TEST_F(TranslationLoaderPOTest, BinaryCatalogueFromMsgfmtLoadsTheSame) {
	if (std::system("command -v msgfmt >/dev/null 2>&1") != 0) {
		GTEST_SKIP() << "msgfmt (gettext) is not installed";
	}
	// msgfmt leaves fuzzy entries out of the binary catalogue as well.
	const std::string po = write("de.po", GERMAN_PO);
	const std::string mo = dir + "/de.mo";
	const std::string cmd = "msgfmt -o '" + mo + "' '" + po + "'";
	ASSERT_EQ(std::system(cmd.c_str()), 0);
	Error err = FAILED;
	const Ref<Translation> t = load(mo, &err);
	EXPECT_EQ(err, OK);
	expect_german(t);
}

// A little-endian MO image: entries are (source bytes, translation bytes).
std::string make_mo(uint32_t p_revision, const std::vector<std::pair<std::string, std::string>> &p_entries) {
	auto put32 = [](std::string &s, uint32_t v) {
		for (int i = 0; i < 4; i++) {
			s.push_back(char((v >> (8 * i)) & 0xFF));
		}
	};
	const uint32_t n = uint32_t(p_entries.size());
	const uint32_t ids = 28;
	const uint32_t strs = ids + n * 8;
	uint32_t data = strs + n * 8;
	std::string head, id_table, str_table, blob;
	for (const auto &e : p_entries) {
		put32(id_table, uint32_t(e.first.size()));
		put32(id_table, data + uint32_t(blob.size()));
		blob += e.first + std::string(1, '\0');
	}
	for (const auto &e : p_entries) {
		put32(str_table, uint32_t(e.second.size()));
		put32(str_table, data + uint32_t(blob.size()));
		blob += e.second + std::string(1, '\0');
	}
	put32(head, 0x950412DE);
	put32(head, p_revision);
	put32(head, n);
	put32(head, ids);
	put32(head, strs);
	put32(head, 0);
	put32(head, 0);
	return head + id_table + str_table + blob;
}

TEST_F(TranslationLoaderPOTest, BinaryPluralEntryWithContext) {
	const std::string header = "Language: fr\nPlural-Forms: nplurals=2; plural=(n > 1);\n";
	const std::string mo = make_mo(1, {
		{ "", header },
		{ std::string("menu\x04") + "%d item" + std::string(1, '\0') + "%d items", std::string("%d article") + std::string(1, '\0') + "%d articles" },
	});
	const Ref<Translation> t = load(write("fr.mo", mo));
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(t->get_locale(), "fr");
	EXPECT_EQ(t->get_plural_message("%d item", "", 1, "menu"), StringName("%d article"));
	EXPECT_EQ(t->get_plural_message("%d item", "", 2, "menu"), StringName("%d articles"));
	EXPECT_EQ(t->get_message_count(), 1);
}

TEST_F(TranslationLoaderPOTest, BinaryRevisionAndDamagedTablesAreRefused) {
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(load(write("v2.mo", make_mo(0x00020000, { { "", "Language: de\n" } })), &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.last().error, "Condition \"version_maj > 1\" is true. Returning: Ref<Resource>()");
	EXPECT_NE(capture.last().message.find("version 2.0."), std::string::npos);

	// A string whose offset points past the end of the file.
	std::string mo = make_mo(0, { { "", "Language: de\n" }, { "a", "b" } });
	mo[28 + 12] = char(0xFF);
	mo[28 + 13] = char(0xFF);
	EXPECT_TRUE(load(write("bad.mo", mo), &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_NE(capture.last().message.find("lies outside the file"), std::string::npos);

	// A string count far beyond what the file holds.
	std::string huge = make_mo(0, { { "", "Language: de\n" } });
	huge[8] = char(0xFF);
	huge[9] = char(0xFF);
	huge[10] = char(0xFF);
	EXPECT_TRUE(load(write("huge.mo", huge), &err).is_null());
	EXPECT_NE(capture.last().message.find("lie outside the file"), std::string::npos);
}

TEST_F(TranslationLoaderPOTest, MalformedTextCataloguesNameTheLine) {
	struct Case {
		const char *text;
		const char *message;
	};
	const char *const header = "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";
	const std::string with_header_third_form = std::string(header) + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\nmsgstr[2] \"z\"\n";
	const std::string with_header_one_form = std::string(header) + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n\nmsgid \"b\"\nmsgstr \"c\"\n";
	const std::string one_form_at_end = std::string(header) + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n";
	const std::string two_digit = std::string(header) + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[10] \"x\"\n";
	const Case cases[] = {
		{ "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n", "PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: FILE:2." },
		{ with_header_third_form.c_str(), "Unexpected plural form while parsing: FILE:8." },
		{ with_header_one_form.c_str(), "Number of 'msgstr[]' doesn't match with number of plural forms: FILE:8." },
		{ one_form_at_end.c_str(), "Unexpected EOF while reading PO file at: FILE:7." },
		{ two_digit.c_str(), "Invalid line '] \"x\"' while parsing: FILE:6." },
		{ "msgid \"a\"\nmsgid \"b\"\n", "Unexpected 'msgid', was expecting 'msgstr' while parsing: FILE:2." },
		{ "msgstr \"a\"\n", "Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: FILE:1." },
		{ "msgctxt \"a\"\n", "Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: FILE:1." },
		{ "msgid \"a\n", "Expected '\"' at end of message while parsing: FILE:1." },
		{ "\"orphan\"\n", "Invalid line '\"orphan\"' while parsing: FILE:1." },
		{ "msgid \"a\"\n", "Unexpected EOF while reading PO file at: FILE:2." },
		{ "msgid \"a\"\nmsgstr \"b\"\n", "No config found in file: 'FILE'." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		Error err = OK;
		std::string path;
		EXPECT_TRUE(load_text(c.text, &err, &path).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		std::string expected = c.message;
		const size_t at = expected.find("FILE");
		if (at != std::string::npos) {
			expected.replace(at, 4, path);
		}
		EXPECT_EQ(capture.last().message, expected);
	}
	// Text after the closing quote is ignored.
	const Ref<Translation> trailing = load_text("msgid \"\"\nmsgstr \"Language: it\\n\" and more\n\nmsgid \"a\" b\nmsgstr \"c\" d\n");
	ASSERT_TRUE(trailing.is_valid());
	EXPECT_EQ(trailing->get_message("a"), StringName("c"));
	// Without the final line end the unfinished entry is dropped silently.
	ErrorCapture capture;
	EXPECT_TRUE(load_text("msgid \"\"\nmsgstr \"Language: it\\n\"\n\nmsgid \"a\"").is_valid());
	EXPECT_TRUE(capture.empty());
}

TEST_F(TranslationLoaderPOTest, LoaderAnswersForItsExtensions) {
	Ref<TranslationLoaderPO> loader;
	loader.instantiate();
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(extensions.front()->get(), "po");
	EXPECT_EQ(extensions.back()->get(), "mo");
	EXPECT_EQ(loader->get_resource_type("res://lang/DE.PO"), "Translation");
	EXPECT_EQ(loader->get_resource_type("res://lang/de.txt"), "");
	EXPECT_TRUE(loader->handles_type("Translation"));
	EXPECT_FALSE(loader->handles_type("OptimizedTranslation"));
	EXPECT_EQ(loader->get_resource_uid("res://x.po"), -1);

	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(load(dir + "/missing.po", &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
	EXPECT_EQ(capture.last().error, "Condition \"f.is_null()\" is true. Returning: Ref<Resource>()");
}

} // namespace
