#include "core/io/config_file.h"

#include "core/io/file_access.h"
#include "core/os/thread.h"
#include "drivers/unix/file_access_unix.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Classes bind their members on the main thread.
const bool config_file_main_thread_marked = [] {
	Thread::make_main_thread();
	return true;
}();

std::vector<std::string> strings_of(const PackedStringArray &p_array) {
	std::vector<std::string> out;
	for (const String &s : p_array) {
		out.push_back(std_utf8(s));
	}
	return out;
}

/* The table. */

TEST(ConfigFile, SetGetAndOrder) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("b", "k1", 1);
	cf->set_value("a", "k2", "two");
	cf->set_value("b", "k0", 0);
	cf->set_value("b", "k1", 11); // Replaced in place.
	cf->set_value("", "top", true); // The unnamed section goes first.

	EXPECT_EQ(strings_of(cf->get_sections()), std::vector<std::string>({ "", "b", "a" }));
	EXPECT_EQ(strings_of(cf->get_section_keys("b")), std::vector<std::string>({ "k1", "k0" }));
	EXPECT_EQ(cf->get_value("b", "k1"), Variant(11));
	EXPECT_TRUE(cf->has_section("a"));
	EXPECT_TRUE(cf->has_section_key("a", "k2"));
	EXPECT_FALSE(cf->has_section_key("a", "k1"));
	EXPECT_FALSE(cf->has_section_key("zz", "k1"));

	List<String> sections;
	cf->get_sections(&sections);
	EXPECT_EQ(sections.size(), 3);
}

TEST(ConfigFile, NilErasesAndEmptySectionsGo) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	ErrorCapture capture;
	cf->set_value("none", "k", Variant());
	EXPECT_FALSE(cf->has_section("none"));

	cf->set_value("s", "only", 1);
	cf->set_value("s", "only", Variant());
	EXPECT_FALSE(cf->has_section("s"));

	cf->set_value("s", "a", 1);
	cf->set_value("s", "b", 2);
	cf->erase_section_key("s", "a");
	EXPECT_TRUE(cf->has_section("s"));
	cf->erase_section_key("s", "b");
	EXPECT_FALSE(cf->has_section("s"));
	EXPECT_TRUE(capture.empty());

	cf->set_value("x", "a", 1);
	cf->erase_section("x");
	EXPECT_FALSE(cf->has_section("x"));
	cf->set_value("x", "a", 1);
	cf->clear();
	EXPECT_TRUE(cf->get_sections().is_empty());
}

TEST(ConfigFile, MissingSectionsAndKeysAreReported) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("s", "k", 1);
	ErrorCapture capture;

	EXPECT_EQ(cf->get_value("s", "missing", 0), Variant(0));
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(cf->get_value("s", "missing").get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_default.get_type() == Variant::NIL\" is true. Returning: Variant()");
	EXPECT_EQ(capture.last().message, "Couldn't find the given section \"s\" and key \"missing\", and no default was given.");

	capture.clear();
	EXPECT_TRUE(cf->get_section_keys("nope").is_empty());
	cf->erase_section("nope");
	cf->erase_section_key("nope", "k");
	cf->erase_section_key("s", "nope");
	const std::vector<CapturedReport> reports = capture.reports();
	ASSERT_EQ(reports.size(), 4u);
	EXPECT_EQ(reports[0].message, "Cannot get keys from nonexistent section \"nope\".");
	EXPECT_EQ(reports[0].error, "Condition \"!values.has(p_section)\" is true. Returning: keys");
	EXPECT_EQ(reports[1].message, "Cannot erase nonexistent section \"nope\".");
	EXPECT_EQ(reports[2].message, "Cannot erase key \"k\" from nonexistent section \"nope\".");
	EXPECT_EQ(reports[3].message, "Cannot erase nonexistent key \"nope\" from section \"s\".");
	EXPECT_EQ(reports[3].error, "Condition \"!values[p_section].has(p_key)\" is true.");
	EXPECT_TRUE(cf->has_section_key("s", "k"));
}

/* The text form. */

TEST(ConfigFile, EncodesSectionsKeysAndValues) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("a", "x", 1);
	cf->set_value("b", "y", Vector2(1, 2));
	EXPECT_EQ(cf->encode_to_text(), "[a]\n\nx=1\n\n[b]\n\ny=Vector2(1, 2)\n");

	cf->set_value("", "first", -INFINITY);
	cf->set_value("a", "bytes", PackedByteArray({ 1, 2 }));
	EXPECT_EQ(cf->encode_to_text(), "first=inf_neg\n\n[a]\n\nx=1\nbytes=PackedByteArray(1, 2)\n\n[b]\n\ny=Vector2(1, 2)\n");
}

TEST(ConfigFile, QuotedKeysAndBracketedSectionNamesRoundTrip) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	const String odd_keys[] = {
		"with space", "a=b", String::utf8("n\xc3\xa9"), "semi;colon", "[x]", "q\"uote", "back\\slash", "tab\there", "a b\\c",
	};
	for (const String &key : odd_keys) {
		cf->set_value("s]ect [ion]", key, key);
	}
	cf->set_value("plain", "k", 1);

	const String text = cf->encode_to_text();
	EXPECT_TRUE(text.begins_with("[s\\]ect [ion\\]]\n\n\"with space\"=\"with space\"\n")) << std_utf8(text);
	// Only quoted keys double their backslashes.
	EXPECT_TRUE(text.contains("\nback\\slash=")) << std_utf8(text);
	EXPECT_TRUE(text.contains("\n\"a b\\\\c\"=")) << std_utf8(text);

	Ref<ConfigFile> back;
	back.instantiate();
	ASSERT_EQ(back->parse(text), OK);
	EXPECT_EQ(strings_of(back->get_sections()), strings_of(cf->get_sections()));
	for (const String &key : odd_keys) {
		EXPECT_EQ(back->get_value("s]ect [ion]", key, "missing"), Variant(key)) << std_utf8(key);
	}
	EXPECT_EQ(back->encode_to_text(), text);
}

TEST(ConfigFile, SectionNameEndingInABackslashStaysReadable) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("dir\\", "k", 1);
	const String text = cf->encode_to_text();
	EXPECT_EQ(text, "[dir\\ ]\n\nk=1\n");
	Ref<ConfigFile> back;
	back.instantiate();
	ASSERT_EQ(back->parse(text), OK);
	EXPECT_EQ(back->get_value("dir\\", "k", 0), Variant(1));
}

TEST(ConfigFile, ParseAddsToWhatIsHeld) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("keep", "k", 1);
	cf->set_value("s", "gone", 2);
	cf->set_value("s", "stay", 3);
	ASSERT_EQ(cf->parse("; comment\n[s]\ngone = null\nnew = { \"a\": [1, 2] }\n[empty]\n"), OK);
	EXPECT_EQ(cf->get_value("keep", "k"), Variant(1));
	EXPECT_FALSE(cf->has_section_key("s", "gone"));
	EXPECT_EQ(cf->get_value("s", "stay"), Variant(3));
	EXPECT_EQ(Dictionary(cf->get_value("s", "new")).size(), 1);
	// A section named without keys is not created.
	EXPECT_FALSE(cf->has_section("empty"));
}

TEST(ConfigFile, ParseErrorsKeepWhatWasReadAndNameTheSource) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(cf->parse("[a]\nx = 1\ny = Vector2(1)\nz = 3\n"), ERR_PARSE_ERROR);
	EXPECT_EQ(cf->get_value("a", "x"), Variant(1));
	EXPECT_FALSE(cf->has_section_key("a", "z"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "ConfigFile parse error at <string>:2: Expected 2 arguments for constructor.");

	capture.clear();
	EXPECT_EQ(cf->parse("[open"), ERR_PARSE_ERROR);
	EXPECT_EQ(capture.last().error, "ConfigFile parse error at <string>:0: Unexpected EOF while parsing simple tag.");

	capture.clear();
	EXPECT_EQ(cf->parse("a = [1, 2"), ERR_FILE_CORRUPT);
	EXPECT_EQ(cf->parse("\"key"), ERR_PARSE_ERROR);
}

/* Files. */

class ConfigFileFiles : public ::testing::Test {
protected:
	std::filesystem::path dir;

	void SetUp() override {
		FileAccessUnix::register_defaults();
		const char *tmp = std::getenv("TMPDIR");
		std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ov_config_file_XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		dir = pattern;
	}

	void TearDown() override {
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}

	String path(const char *p_name) const { return String::utf8((dir / p_name).string().c_str()); }

	std::string read_file(const char *p_name) const {
		std::ifstream in(dir / p_name, std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}
};

TEST_F(ConfigFileFiles, SaveAndLoadPlainFiles) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("player", "name", String::utf8("J\xc3\xb6rg"));
	cf->set_value("player", "pos", Vector3(1, 2, 3));
	cf->set_value("", "version", 2);
	ASSERT_EQ(cf->save(path("a.cfg")), OK);
	EXPECT_EQ(read_file("a.cfg"), "version=2\n\n[player]\n\nname=\"J\xc3\xb6rg\"\npos=Vector3(1, 2, 3)\n");

	Ref<ConfigFile> back;
	back.instantiate();
	back->set_value("other", "k", 1);
	ASSERT_EQ(back->load(path("a.cfg")), OK);
	EXPECT_EQ(back->get_value("player", "name"), Variant(String::utf8("J\xc3\xb6rg")));
	EXPECT_EQ(back->get_value("player", "pos"), Variant(Vector3(1, 2, 3)));
	EXPECT_EQ(back->get_value("other", "k"), Variant(1));

	ErrorCapture capture;
	EXPECT_NE(back->load(path("missing.cfg")), OK);
	EXPECT_NE(back->save(path("no_dir/x.cfg")), OK);
}

TEST_F(ConfigFileFiles, LoadErrorsNameThePath) {
	{
		std::ofstream out(dir / "bad.cfg", std::ios::binary);
		out << "[s]\na = 1\n\nb = Vector3(1, 2)\n";
	}
	Ref<ConfigFile> cf;
	cf.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(cf->load(path("bad.cfg")), ERR_PARSE_ERROR);
	EXPECT_EQ(cf->get_value("s", "a"), Variant(1));
	ASSERT_FALSE(capture.empty());
	EXPECT_EQ(capture.last().error, "ConfigFile parse error at " + std_utf8(path("bad.cfg")) + ":3: Expected 3 arguments for constructor.");
}

TEST_F(ConfigFileFiles, EncryptedWithKeyAndPassword) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("secret", "token", "abc");
	cf->set_value("secret", "n", 42);

	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back(uint8_t(i * 7));
	}
	ASSERT_EQ(cf->save_encrypted(path("k.cfg"), key), OK);
	ASSERT_EQ(cf->save_encrypted_pass(path("p.cfg"), "hunter2"), OK);
	EXPECT_EQ(read_file("k.cfg").find("token"), std::string::npos);
	EXPECT_EQ(read_file("p.cfg").find("token"), std::string::npos);

	Ref<ConfigFile> back;
	back.instantiate();
	ASSERT_EQ(back->load_encrypted(path("k.cfg"), key), OK);
	EXPECT_EQ(back->get_value("secret", "token"), Variant("abc"));
	back->clear();
	ASSERT_EQ(back->load_encrypted_pass(path("p.cfg"), "hunter2"), OK);
	EXPECT_EQ(back->get_value("secret", "n"), Variant(42));

	// Wrong secrets fail and leave the table as it was.
	back->clear();
	back->set_value("keep", "k", 1);
	ErrorCapture capture;
	EXPECT_NE(back->load_encrypted_pass(path("p.cfg"), "wrong"), OK);
	Vector<uint8_t> wrong_key = key;
	wrong_key.set(0, 1);
	EXPECT_NE(back->load_encrypted(path("k.cfg"), wrong_key), OK);
	EXPECT_EQ(strings_of(back->get_sections()), std::vector<std::string>({ "keep" }));
	// A plain file is not an encrypted one.
	ASSERT_EQ(cf->save(path("plain.cfg")), OK);
	EXPECT_NE(back->load_encrypted_pass(path("plain.cfg"), "hunter2"), OK);
	EXPECT_NE(back->load_encrypted_pass(path("missing.cfg"), "hunter2"), OK);
}

} // namespace
