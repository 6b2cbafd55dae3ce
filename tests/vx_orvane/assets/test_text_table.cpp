#include "vx_orvane/assets/text_table.h"

#include "vx_orvane/assets/data_roots.h"

#include "tests/vx_orvane/assets/fixture_writer.h"

#include <gtest/gtest.h>

namespace vx::assets {
namespace {

using Strings = std::vector<std::string>;

TEST(TextTable, LanguagesAndEntryNames) {
	struct Case {
		std::int32_t code_page;
		std::uint8_t language;
		char letter;
	};
	const Case cases[] = { { 932, 1, 'j' }, { 936, 2, 'h' }, { 949, 3, 'k' }, { 950, 4, 'c' }, { 1252, 0, 'e' }, { -1, 0, 'e' } };
	for (const Case &c : cases) {
		EXPECT_EQ(language_for_code_page(c.code_page), c.language) << c.code_page;
		EXPECT_EQ(language_letter(c.language), c.letter) << c.code_page;
	}
	EXPECT_EQ(language_letter(200), 'e');
	EXPECT_EQ(text_table_entry_name("string", 4), "string-c.tbl");
}

TEST(TextTable, LeadingInt) {
	EXPECT_EQ(parse_leading_int(" \t42abc"), 42);
	EXPECT_EQ(parse_leading_int("-17"), -17);
	EXPECT_EQ(parse_leading_int("+5"), 5);
	EXPECT_EQ(parse_leading_int("99999999999"), 2147483647);
	EXPECT_EQ(parse_leading_int("-99999999999"), -2147483647);
	EXPECT_EQ(parse_leading_int("x1"), 0);
	EXPECT_EQ(parse_leading_int("- 1"), 0);
	EXPECT_EQ(parse_leading_int(""), 0);
}

TEST(TextTable, ListForm) {
	struct Case {
		const char *text;
		std::int32_t count;
		Strings entries;
	};
	const Case cases[] = {
		{ "3\r\nA\r\nB\r\n", 3, { "A", "B", "" } },
		{ "0\r\nA\r\n", 0, {} },
		{ "2", 2, {} },
		{ "2\r\nfirst\r\nsecond\r\nthird\r\n", 2, { "first", "second" } },
		{ "5\r\nlast without end", 5, { "last without end" } },
		{ "4\r\na\nb\r\nc\r", 4, { "a\nb", "c" } },
		{ "2\r", 2, {} },
		{ "-3\r\nA\r\n", -3, {} },
	};
	for (const Case &c : cases) {
		const TextTable table = parse_text_list(std::string_view(c.text));
		EXPECT_EQ(table.count, c.count) << c.text;
		EXPECT_EQ(table.entries, c.entries) << c.text;
	}
}

TEST(TextTable, IndexForm) {
	Result<TextTable> table = parse_text_index(std::string_view("3\r\n1\tone\r\nx\r\n2 two\r\n7\tseven"));
	ASSERT_TRUE(table);
	EXPECT_EQ(table->count, 3);
	EXPECT_EQ(table->entries, (Strings{ "", "one", "two" }));

	Result<TextTable> replaced = parse_text_index(std::string_view("2\r\n#0:first\r\n0 again\r\n1\r\n1|\r\n"));
	ASSERT_TRUE(replaced);
	EXPECT_EQ(replaced->entries, (Strings{ "again", "" }));

	EXPECT_EQ(parse_text_index(std::string_view("0\r\n")).error(), Error::malformed);
	EXPECT_EQ(parse_text_index(std::string_view("32768\r\n")).error(), Error::malformed);
	Result<TextTable> largest = parse_text_index(std::string_view("32767"));
	ASSERT_TRUE(largest);
	EXPECT_EQ(largest->entries.size(), 32767u);
}

TEST(TextTable, MergingNewerTables) {
	TextTable older{ 3, { "Sword", "abc", "" } };
	TextTable newer{ 4, { "\xA4\x4D", "abc", "x", "new" } };
	const TextTable merged = merge_localized(older, newer);
	EXPECT_EQ(merged.entries, (Strings{ "\xA4\x4D", "abc", "", "new" }));
	EXPECT_EQ(merged.count, 4);
	const TextTable extended = extend_table(older, newer);
	EXPECT_EQ(extended.entries, (Strings{ "Sword", "abc", "", "new" }));
	EXPECT_EQ(extended.count, 4);
	// A shorter newer table adds nothing; digits alone are not a translation target.
	const TextTable shorter = merge_localized(TextTable{ 2, { "12", "Hi" } }, TextTable{ 1, { "\xA4\x40" } });
	EXPECT_EQ(shorter.entries, (Strings{ "12", "Hi" }));
}

TEST(TextTable, ExpandsReferences) {
	const Strings strings = { "zero", "one" };
	struct Case {
		const char *text;
		const char *expanded;
	};
	const Case cases[] = {
		{ "a$1;b", "aoneb" },
		{ "$1$0", "onezero" },
		{ "$9", "" },
		{ "$x", "x" },
		{ "$$1", "$1" },
		{ "end$", "end" },
		{ "$99999999999", "" },
		{ "no refs", "no refs" },
		{ "$0;;", "zero;" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(expand_text_refs(strings, c.text), c.expanded) << c.text;
	}
}

TEST(TextTable, FormatsMessages) {
	const Strings templates = { "%0 says %s: %1%%", "%9%d%o%x%", "plain" };
	const Strings strings = { "zero", "one" };
	const std::string_view arguments[] = { "Ann", "$1" };
	EXPECT_EQ(*format_message(templates, strings, 0, arguments, 4), "Ann says : one%");
	EXPECT_EQ(*format_message(templates, strings, 1, arguments, 0), "x");
	EXPECT_EQ(*format_message(templates, strings, 5, arguments, 0), "");
	EXPECT_EQ(*format_message(templates, strings, -1, arguments, 0), "");
	EXPECT_EQ(format_message(templates, strings, 2, arguments, 3).error(), Error::unsupported);
}

class TextTableLoading : public ::testing::Test {
protected:
	void SetUp() override {
		set_patch_root({});
		set_stream_cache({}, {});
	}
	test::TempDir dir;
};

TEST_F(TextTableLoading, ReadsFromTheEncipheredTextArchive) {
	test::write_pak(dir.path(), "Text",
		{ { "string-c.tbl", test::to_bytes(std::string_view("2\r\nhello\r\nworld\r\n\0junk", 23)) },
			{ "ItemDesc-e.tbl", test::to_bytes("2\r\n1 sword\r\n") } },
		true);
	Result<TextTable> list = load_text_list(dir.path(), "string", 4);
	ASSERT_TRUE(list);
	EXPECT_EQ(list->entries, (Strings{ "hello", "world" }));
	Result<TextTable> index = load_text_index(dir.path(), "ItemDesc", 0);
	ASSERT_TRUE(index);
	EXPECT_EQ(index->entries, (Strings{ "", "sword" }));
	EXPECT_EQ(load_text_list(dir.path(), "desc", 4).error(), Error::not_found);
	test::TempDir none;
	EXPECT_EQ(load_text_index(none.path(), "ItemDesc", 0).error(), Error::not_found);
}

} // namespace
} // namespace vx::assets
