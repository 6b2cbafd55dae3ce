#include "core/variant/variant_parser.h"

#include "tests/core/variant/variant_parser_test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using VP = VariantParser;

// One item read by parse_tag_or_assignment.
struct Item {
	Error err = OK;
	String error_text;
	VP::Tag tag;
	String key;
	Variant value;
};

// Reads items until the end of input or the first error.
struct ItemReader {
	VP::StreamString stream;
	int line = 0;
	bool simple;

	explicit ItemReader(const String &p_text, bool p_simple = true, bool p_readahead = true) :
			stream(p_readahead), simple(p_simple) { stream.s = p_text; }

	Item next() {
		Item item;
		item.err = VP::parse_tag_or_assignment(&stream, line, item.error_text, item.tag, item.key, item.value, nullptr, simple);
		return item;
	}
};

TEST(VariantParserTags, SimpleTagsKeepEverythingBetweenTheBrackets) {
	struct Case {
		String text;
		String name;
	};
	const Case cases[] = {
		{ "[a b]", "a b" },
		{ "[ x ]", "x" },
		{ "[a\\]b]", "a\\]b" },
		{ "[a=b; c]", "a=b; c" },
		{ "[\\\\]x]", "\\\\]x" },
		{ String::utf8("[\xc3\xa9t\xc3\xa9]"), String::utf8("\xc3\xa9t\xc3\xa9") },
	};
	for (const Case &c : cases) {
		ItemReader reader(c.text);
		const Item item = reader.next();
		ASSERT_EQ(item.err, OK) << std_utf8(c.text);
		EXPECT_TRUE(item.key.is_empty());
		EXPECT_EQ(item.tag.name, c.name) << std_utf8(c.text);
		EXPECT_EQ(reader.next().err, ERR_FILE_EOF);
	}

	ItemReader cut("[abc");
	const Item item = cut.next();
	EXPECT_EQ(item.err, ERR_PARSE_ERROR);
	EXPECT_EQ(item.error_text, "Unexpected EOF while parsing simple tag");
}

TEST(VariantParserTags, FullTagsReadNameAndFields) {
	ItemReader reader("[a.b:c f=1 g=\"two\" f=3]", false);
	Item item = reader.next();
	ASSERT_EQ(item.err, OK) << std_utf8(item.error_text);
	EXPECT_EQ(item.tag.name, "a.b:c");
	ASSERT_EQ(item.tag.fields.size(), 2u);
	// A repeated field keeps its first place and takes the last value.
	EXPECT_EQ(item.tag.fields.begin()->key, "f");
	EXPECT_EQ(item.tag.fields["f"], Variant(3));
	EXPECT_EQ(item.tag.fields["g"], Variant("two"));

	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "[a f=1 g]", ERR_PARSE_ERROR, "Expected '=' after identifier" },
		{ "[a =1]", ERR_PARSE_ERROR, "Expected identifier" },
		{ "[1]", ERR_PARSE_ERROR, "Expected identifier (tag name)" },
		{ "[a f=", ERR_PARSE_ERROR, "Expected value, got 'EOF'" },
		{ "[a f=1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing tag 'a'" },
		{ "[ext_resource id=Vector2(1)]", ERR_PARSE_ERROR, "Expected 2 arguments for constructor" },
	};
	for (const Case &c : cases) {
		ItemReader bad(c.text, false);
		item = bad.next();
		EXPECT_EQ(item.err, c.err) << c.text;
		EXPECT_EQ(item.error_text, c.message) << c.text;
	}
}

TEST(VariantParserTags, ParseTagReadsOneHeader) {
	VP::StreamString stream;
	stream.s = "[ov_resource type=\"Resource\" format=3]\n";
	int line = 0;
	String err;
	VP::Tag tag;
	ASSERT_EQ(VP::parse_tag(&stream, line, err, tag), OK) << std_utf8(err);
	EXPECT_EQ(tag.name, "ov_resource");
	EXPECT_EQ(tag.fields["format"], Variant(3));
	EXPECT_EQ(VP::parse_tag(&stream, line, err, tag), ERR_FILE_EOF);

	VP::StreamString not_a_tag;
	not_a_tag.s = "a = 1";
	EXPECT_EQ(VP::parse_tag(&not_a_tag, line, err, tag), ERR_PARSE_ERROR);
	EXPECT_EQ(err, "Expected '['");
}

TEST(VariantParserTags, AssignmentKeys) {
	struct Case {
		const char *text;
		const char *key;
		Variant value;
	};
	const Case cases[] = {
		{ "a b = 1", "ab", 1 },
		{ "\"a b\" = 1", "a b", 1 },
		{ "= 1", "", 1 },
		{ "a[1] = 2", "a[1]", 2 },
		{ "a;b = 1\nc = 2", "ac", 2 },
		{ "path/to:key=\"v\"", "path/to:key", "v" },
	};
	for (const Case &c : cases) {
		ItemReader reader(c.text);
		const Item item = reader.next();
		ASSERT_EQ(item.err, OK) << c.text << ": " << std_utf8(item.error_text);
		EXPECT_EQ(item.key, c.key) << c.text;
		EXPECT_EQ(item.value, c.value) << c.text;
		EXPECT_EQ(reader.next().err, ERR_FILE_EOF) << c.text;
	}

	ItemReader bad("\"open = 1");
	Item item = bad.next();
	EXPECT_EQ(item.err, ERR_PARSE_ERROR);
	EXPECT_EQ(item.error_text, "Unterminated string");

	ItemReader bad_value("a = Vector2(1)");
	item = bad_value.next();
	EXPECT_EQ(item.err, ERR_PARSE_ERROR);
	EXPECT_EQ(item.error_text, "Expected 2 arguments for constructor");
}

TEST(VariantParserTags, AWholeFileReadsInOrderWithLineNumbers) {
	ItemReader reader("; header comment\n\n[first]\n\na = 1\nb = [1,\n2]\n\n[second section]\nc = { \"k\": Vector2(1, 2) }\n; trailing");
	struct Expected {
		const char *tag;
		const char *key;
		int line_after;
	};
	const Expected expected[] = {
		{ "first", "", 2 },
		{ "", "a", 4 },
		{ "", "b", 6 },
		{ "second section", "", 8 },
		{ "", "c", 9 },
	};
	for (const Expected &e : expected) {
		const Item item = reader.next();
		ASSERT_EQ(item.err, OK) << std_utf8(item.error_text);
		EXPECT_EQ(item.key, e.key);
		if (item.key.is_empty()) {
			EXPECT_EQ(item.tag.name, e.tag);
		}
		EXPECT_EQ(reader.line, e.line_after) << e.key << e.tag;
	}
	EXPECT_EQ(reader.next().err, ERR_FILE_EOF);

	// Without a final newline the end is still ERR_FILE_EOF.
	ItemReader no_newline("a = 1");
	EXPECT_EQ(no_newline.next().err, OK);
	EXPECT_EQ(no_newline.next().err, ERR_FILE_EOF);
}

TEST(VariantParserTags, StreamWithoutReadAheadEnds) {
	// Read one character at a time, the stream still reports its end, so
	// readers that skip control characters stop.
	ItemReader reader("a = 1\n[b]\n  ", true, false);
	Item item = reader.next();
	ASSERT_EQ(item.err, OK);
	EXPECT_EQ(item.key, "a");
	item = reader.next();
	ASSERT_EQ(item.err, OK);
	EXPECT_EQ(item.tag.name, "b");
	EXPECT_EQ(reader.next().err, ERR_FILE_EOF);
}

TEST(VariantParserTags, ReadingFromBytesDecodesUtf8) {
	// A file stream sees bytes; string tokens and simple tags decode them.
	class ByteStream : public VP::Stream {
		std::string bytes;
		int pos = 0;

	protected:
		uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override {
			uint32_t n = 0;
			while (n < p_num_chars && pos < int(bytes.size())) {
				p_buffer[n++] = uint8_t(bytes[pos++]);
			}
			return n;
		}
		bool _is_eof() const override { return pos >= int(bytes.size()); }

	public:
		bool is_utf8() const override { return true; }
		explicit ByteStream(const char *p_text) :
				bytes(p_text) {}
	};

	ByteStream stream("[s\xc3\xa9]\n\"k\xc3\xa9y\" = \"v\xe2\x82\xac\"\n");
	int line = 0;
	String err;
	VP::Tag tag;
	String key;
	Variant value;
	ASSERT_EQ(VP::parse_tag_or_assignment(&stream, line, err, tag, key, value, nullptr, true), OK);
	EXPECT_EQ(tag.name, String::utf8("s\xc3\xa9"));
	ASSERT_EQ(VP::parse_tag_or_assignment(&stream, line, err, tag, key, value, nullptr, true), OK);
	EXPECT_EQ(key, String::utf8("k\xc3\xa9y"));
	EXPECT_EQ(value, Variant(String::utf8("v\xe2\x82\xac")));
}

} // namespace
