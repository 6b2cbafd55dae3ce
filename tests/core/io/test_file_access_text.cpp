#include "core/io/file_access.h"

#include "core/io/file_access_memory.h"
#include "core/math/vector3.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/error_capture.h"
#include "tests/core/io/file_access_test_fixture.h"

#include <gtest/gtest.h>

namespace {

class TextFilesTest : public HostFilesTest {
protected:
	Ref<FileAccess> open_text(const std::string &p_text) {
		write_text("text.txt", p_text);
		Ref<FileAccess> f = FileAccess::open(path("text.txt"), FileAccess::READ);
		EXPECT_TRUE(f.is_valid());
		return f;
	}

	Ref<FileAccess> open_for_writing() {
		Ref<FileAccess> f = FileAccess::open(path("out.txt"), FileAccess::WRITE_READ);
		EXPECT_TRUE(f.is_valid());
		return f;
	}

	std::string written(const Ref<FileAccess> &p_file) {
		p_file->flush();
		const std::vector<uint8_t> bytes = read_bytes("out.txt");
		return std::string(bytes.begin(), bytes.end());
	}
};

std::vector<std::string> fields(const Vector<String> &p_fields) {
	std::vector<std::string> out;
	for (const String &field : p_fields) {
		out.push_back(utf8_of(field));
	}
	return out;
}

} // namespace

/* Lines and words. */

TEST_F(TextFilesTest, LinesEndAtEveryKindOfTerminator) {
	struct Case {
		const char *name;
		std::string text;
		std::vector<std::string> lines;
	};
	const Case cases[] = {
		{ "CR LF, lone CR, LF", std::string("a\r\nb\rc\n"), { "a", "b", "c" } },
		{ "trailing lone CR", std::string("x\ry\r"), { "x", "y" } },
		{ "zero byte", std::string("ab\0cd\n", 6), { "ab", "cd" } },
		{ "no final terminator", std::string("ab"), { "ab" } },
		{ "empty lines", std::string("\n\nz\n"), { "", "", "z" } },
		{ "UTF-8", std::string("h\xC3\xA9\n"), { "h\xC3\xA9" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<FileAccess> f = open_text(c.text);
		for (const std::string &line : c.lines) {
			EXPECT_EQ(utf8_of(f->get_line()), line);
		}
		EXPECT_EQ(f->get_line(), "");
		EXPECT_TRUE(f->eof_reached());
	}
}

TEST_F(TextFilesTest, LongLinesGrowPastTheInlineBuffer) {
	std::string long_line(5000, 'q');
	long_line[300] = 'X';
	Ref<FileAccess> f = open_text(long_line + "\nshort\n");
	EXPECT_EQ(utf8_of(f->get_line()), long_line);
	EXPECT_EQ(f->get_line(), "short");
}

TEST_F(TextFilesTest, WordsAreRunsAboveSpace) {
	Ref<FileAccess> f = open_text("  one\ttwo\n\n three");
	EXPECT_EQ(f->get_word(), "one");
	EXPECT_EQ(f->get_word(), "two");
	EXPECT_EQ(f->get_word(), "three");
	EXPECT_EQ(f->get_word(), "");
	EXPECT_TRUE(f->eof_reached());
}

/* CSV. */

TEST_F(TextFilesTest, CsvRecordsUnquoteAndSpanLines) {
	Ref<FileAccess> f = open_text("a,\"b,c\",\"d\"\"e\"\nx,\"two\nlines\",y\n");
	EXPECT_EQ(fields(f->get_csv_line()), (std::vector<std::string>{ "a", "b,c", "d\"e" }));
	EXPECT_EQ(fields(f->get_csv_line()), (std::vector<std::string>{ "x", "two\nlines", "y" }));
	EXPECT_EQ(fields(f->get_csv_line()), (std::vector<std::string>{ "" }));
}

TEST_F(TextFilesTest, CsvWithAnOtherDelimiter) {
	Ref<FileAccess> f = open_text("p;q,r;\"s;t\"\n");
	EXPECT_EQ(fields(f->get_csv_line(";")), (std::vector<std::string>{ "p", "q,r", "s;t" }));
}

TEST_F(TextFilesTest, CsvWarnsAboutAnUnclosedQuote) {
	Ref<FileAccess> f = open_text("a,\"open");
	ErrorCapture capture;
	EXPECT_EQ(fields(f->get_csv_line()), (std::vector<std::string>{ "a", "open" }));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.last().error, utf8_of(vformat("Reached end of file before closing '\"' in CSV file '%s'.", path("text.txt"))));
}

TEST_F(TextFilesTest, CsvRefusesUnusableDelimiters) {
	Ref<FileAccess> f = open_text("a,b\n");
	ErrorCapture capture;
	EXPECT_TRUE(f->get_csv_line(";;").is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"p_delim.length() != 1\" is true. Returning: Vector<String>()");
	EXPECT_EQ(capture.last().message, "Only single character delimiters are supported to parse CSV lines.");
	EXPECT_TRUE(f->get_csv_line("\"").is_empty());
	EXPECT_EQ(capture.last().message, "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");
	EXPECT_EQ(f->get_position(), 0u);

	Ref<FileAccess> out = open_for_writing();
	capture.clear();
	EXPECT_FALSE(out->store_csv_line({ "a" }, ""));
	EXPECT_EQ(capture.last().error, "Condition \"p_delim.length() != 1\" is true. Returning: false");
}

TEST_F(TextFilesTest, CsvWritingQuotesOnlyWhereNeeded) {
	Ref<FileAccess> f = open_for_writing();
	EXPECT_TRUE(f->store_csv_line({ "x\"y", "p;q" }, ";"));
	EXPECT_TRUE(f->store_csv_line({ "\r", "plain", "two\nlines" }));
	EXPECT_EQ(written(f), "\"x\"\"y\";\"p;q\"\n\r,plain,\"two\nlines\"\n");

	f->seek(0);
	EXPECT_EQ(fields(f->get_csv_line(";")), (std::vector<std::string>{ "x\"y", "p;q" }));
}

/* Strings, whole texts and pascal strings. */

TEST_F(TextFilesTest, StoringStringsAndLines) {
	Ref<FileAccess> f = open_for_writing();
	EXPECT_TRUE(f->store_string(""));
	EXPECT_EQ(written(f), "");
	EXPECT_TRUE(f->store_string(String::utf8("\xC3\xA9")));
	EXPECT_TRUE(f->store_line("end"));
	EXPECT_EQ(written(f), "\xC3\xA9"
						  "end\n");
}

TEST_F(TextFilesTest, WholeTextKeepsThePositionAndDropsTheByteOrderMark) {
	Ref<FileAccess> f = open_text("\xEF\xBB\xBFline1\r\nline2");
	f->seek(3);
	EXPECT_EQ(f->get_as_text(), "line1\r\nline2");
	EXPECT_EQ(f->get_position(), 3u);
	EXPECT_EQ(f->get_as_text(true), "line1\nline2");
	EXPECT_EQ(f->get_as_utf8_string(), "");

	// From the start, the plain read takes everything.
	f->seek(0);
	EXPECT_EQ(f->get_as_utf8_string(), "line1\r\nline2");
}

TEST_F(TextFilesTest, PascalStringsArePrefixedWithTheirByteCount) {
	Ref<FileAccess> f = open_for_writing();
	EXPECT_TRUE(f->store_pascal_string(String::utf8("\xC3\xA9")));
	EXPECT_EQ(written(f), std::string("\x02\x00\x00\x00\xC3\xA9", 6));

	f->set_big_endian(true);
	EXPECT_TRUE(f->store_pascal_string("ab"));
	EXPECT_EQ(written(f).substr(6), std::string("\x00\x00\x00\x02"
												"ab",
					6));

	f->seek(0);
	f->set_big_endian(false);
	EXPECT_EQ(f->get_pascal_string(), String::utf8("\xC3\xA9"));
	f->set_big_endian(true);
	EXPECT_EQ(f->get_pascal_string(), "ab");
}

TEST_F(TextFilesTest, PascalStringsWithADamagedCountDecodeWhatIsThere) {
	Ref<FileAccess> f = open_text(std::string("\xFF\xFF\xFF\xFF"
											  "abc",
			7));
	EXPECT_EQ(f->get_pascal_string(), "abc");
}

/* Stored values. */

TEST_F(TextFilesTest, StoredValuesRoundTrip) {
	Array array;
	array.push_back(1);
	array.push_back("two");
	Dictionary dictionary;
	dictionary["key"] = Vector3(1, 2, 3);
	const Variant values[] = { Variant(), Variant(true), Variant(int64_t(-5)), Variant(1.25), Variant("text"), Variant(Vector3(4, 5, 6)), Variant(array), Variant(dictionary) };

	for (bool big_endian : { false, true }) {
		SCOPED_TRACE(big_endian);
		Ref<FileAccess> f = open_for_writing();
		f->set_big_endian(big_endian);
		for (const Variant &value : values) {
			EXPECT_TRUE(f->store_var(value));
		}
		f->seek(0);
		for (const Variant &value : values) {
			EXPECT_EQ(f->get_var(), value);
		}
	}
}

TEST_F(TextFilesTest, ATruncatedStoredValueReadsAsNil) {
	{
		Ref<FileAccess> f = open_for_writing();
		EXPECT_TRUE(f->store_var("a longer text value"));
	}
	std::vector<uint8_t> bytes = read_bytes("out.txt");
	ASSERT_GT(bytes.size(), 8u);
	bytes.erase(bytes.end() - 3, bytes.end());
	write_bytes("cut.bin", bytes);

	Ref<FileAccess> f = FileAccess::open(path("cut.bin"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	ErrorCapture capture;
	EXPECT_EQ(f->get_var(), Variant());
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"(uint32_t)buff.size() != len\" is true. Returning: Variant()");
}

TEST_F(TextFilesTest, AnUndecodableStoredValueReadsAsNil) {
	// A length of 4, then a type number no value has.
	write_bytes("bad.bin", { 4, 0, 0, 0, 0xFF, 0, 0, 0 });
	Ref<FileAccess> f = FileAccess::open(path("bad.bin"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	ErrorCapture capture;
	EXPECT_EQ(f->get_var(), Variant());
	EXPECT_EQ(capture.last().message, "Error when trying to decode Variant.");
}

/* The same helpers over a memory file. */

TEST(FileAccessTextInMemory, LinesReadFromABuffer) {
	std::string text = "one\ntwo\n";
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(reinterpret_cast<const uint8_t *>(text.data()), text.size());
	EXPECT_EQ(f->get_line(), "one");
	EXPECT_EQ(f->get_line(), "two");
	EXPECT_TRUE(f->eof_reached());
}
