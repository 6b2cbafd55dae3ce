#include "core/io/xml_parser.h"

#include "core/os/thread.h"
#include "drivers/unix/file_access_unix.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const bool xml_main_thread_marked = [] {
	Thread::make_main_thread();
	return true;
}();

Vector<uint8_t> bytes_of(const char *p_text) {
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(strlen(p_text)));
	memcpy(bytes.ptrw(), p_text, strlen(p_text));
	return bytes;
}

Ref<XMLParser> parser_of(const char *p_text) {
	Ref<XMLParser> parser;
	parser.instantiate();
	EXPECT_EQ(parser->open_buffer(bytes_of(p_text)), OK);
	return parser;
}

// The name or the text of the current node, whichever it has.
std::string node_text(const Ref<XMLParser> &p_parser) {
	return std_utf8(p_parser->get_node_type() == XMLParser::NODE_TEXT ? p_parser->get_node_data() : p_parser->get_node_name());
}

struct Node {
	XMLParser::NodeType type;
	const char *text;
	bool empty;
};

void expect_nodes(const char *p_document, std::initializer_list<Node> p_nodes) {
	Ref<XMLParser> parser = parser_of(p_document);
	for (const Node &n : p_nodes) {
		ASSERT_EQ(parser->read(), OK) << p_document << " before " << n.text;
		EXPECT_EQ(parser->get_node_type(), n.type) << p_document << ": " << n.text;
		EXPECT_EQ(node_text(parser), n.text) << p_document;
		EXPECT_EQ(parser->is_empty(), n.empty) << p_document << ": " << n.text;
	}
	EXPECT_EQ(parser->read(), ERR_FILE_EOF) << p_document;
}

TEST(XMLParser, ReadsEveryKindOfNode) {
	// The last byte of the data never starts a node: documents end with a blank.
	expect_nodes("<?xml version=\"1.0\"?><a x='1'><!--c--><![CDATA[<raw> &amp;]]>text &amp; more<b/></a> ",
			{
					{ XMLParser::NODE_UNKNOWN, "?xml version=\"1.0\"?", false },
					{ XMLParser::NODE_ELEMENT, "a", false },
					{ XMLParser::NODE_COMMENT, "c", false },
					{ XMLParser::NODE_CDATA, "<raw> &amp;", false },
					{ XMLParser::NODE_TEXT, "text & more", false },
					{ XMLParser::NODE_ELEMENT, "b", true },
					{ XMLParser::NODE_ELEMENT_END, "a", false },
			});
	expect_nodes("<a/>", { { XMLParser::NODE_ELEMENT, "a", true } });
	expect_nodes("<a></a>", { { XMLParser::NODE_ELEMENT, "a", false }, { XMLParser::NODE_ELEMENT_END, "a", false } });
	expect_nodes("<a>x &amp; y</a>", { { XMLParser::NODE_ELEMENT, "a", false }, { XMLParser::NODE_TEXT, "x & y", false }, { XMLParser::NODE_ELEMENT_END, "a", false } });
	expect_nodes("<!-- c --> ", { { XMLParser::NODE_COMMENT, " c ", false } });
	expect_nodes("<!----> ", { { XMLParser::NODE_COMMENT, "", false } });
	expect_nodes("<!DOCTYPE x [<!ENTITY y 'z'>]> ", { { XMLParser::NODE_COMMENT, "DOCTYPE x [<!ENTITY y 'z'>]", false } });
	expect_nodes("<![CDATA[a<b]]> ", { { XMLParser::NODE_CDATA, "a<b", false } });
	expect_nodes("</a >", { { XMLParser::NODE_ELEMENT_END, "a ", false } });
	expect_nodes("<br/> ", { { XMLParser::NODE_ELEMENT, "br", true } });
	expect_nodes("<p>&#233;&#x1F600;&lt;</p>", { { XMLParser::NODE_ELEMENT, "p", false }, { XMLParser::NODE_TEXT, "é😀<", false }, { XMLParser::NODE_ELEMENT_END, "p", false } });
}

TEST(XMLParser, ReadsAttributesWithEitherQuote) {
	Ref<XMLParser> parser = parser_of("<a b='1' c = \"2\" d=\"x&amp;'y\" e='He said \"hi\"'/> ");
	ASSERT_EQ(parser->read(), OK);
	ASSERT_EQ(parser->get_attribute_count(), 4);
	EXPECT_EQ(parser->get_attribute_name(0), String("b"));
	EXPECT_EQ(parser->get_attribute_value(0), String("1"));
	EXPECT_EQ(parser->get_attribute_name(1), String("c"));
	EXPECT_EQ(parser->get_attribute_value(1), String("2"));
	EXPECT_EQ(std_utf8(parser->get_named_attribute_value("d")), "x&'y");
	EXPECT_EQ(std_utf8(parser->get_named_attribute_value("e")), "He said \"hi\"");
	EXPECT_TRUE(parser->has_attribute("c"));
	EXPECT_FALSE(parser->has_attribute("C"));
	EXPECT_TRUE(parser->is_empty());
}

TEST(XMLParser, OneOrTwoBlanksBetweenTagsAreNoNode) {
	Ref<XMLParser> two = parser_of("  <a/> ");
	ASSERT_EQ(two->read(), OK);
	EXPECT_EQ(two->get_node_type(), XMLParser::NODE_ELEMENT);
	EXPECT_EQ(two->get_node_offset(), 0u);

	Ref<XMLParser> three = parser_of("   <a/> ");
	ASSERT_EQ(three->read(), OK);
	EXPECT_EQ(three->get_node_type(), XMLParser::NODE_TEXT);
	EXPECT_EQ(three->get_node_data(), String("   "));
	ASSERT_EQ(three->read(), OK);
	EXPECT_EQ(three->get_node_offset(), 3u);
}

TEST(XMLParser, CountsLines) {
	Ref<XMLParser> parser = parser_of("<a>\n<b/>\n<!--\n\n-->\n<c/> ");
	while (parser->read() == OK && !(parser->get_node_type() == XMLParser::NODE_ELEMENT && parser->get_node_name() == String("b"))) {
	}
	EXPECT_EQ(parser->get_current_line(), 1);
	while (parser->read() == OK && !(parser->get_node_type() == XMLParser::NODE_ELEMENT && parser->get_node_name() == String("c"))) {
	}
	EXPECT_EQ(parser->get_current_line(), 5);
}

TEST(XMLParser, SkipSectionRunsToTheMatchingEnd) {
	Ref<XMLParser> parser = parser_of("<a><b/><c></c></a><d/> ");
	ASSERT_EQ(parser->read(), OK);
	parser->skip_section();
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT_END);
	EXPECT_EQ(parser->get_node_name(), String("a"));
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), String("d"));
	// On an empty element nothing is read.
	parser->skip_section();
	EXPECT_EQ(parser->get_node_name(), String("d"));

	// Unbalanced markup runs the skip to the end of the data.
	Ref<XMLParser> open = parser_of("<a><b></a> ");
	ASSERT_EQ(open->read(), OK);
	open->skip_section();
	EXPECT_EQ(open->read(), ERR_FILE_EOF);
}

TEST(XMLParser, SeekReReadsAnEarlierNode) {
	Ref<XMLParser> parser = parser_of("<r><x k='v'/><y/></r> ");
	ASSERT_EQ(parser->read(), OK);
	ASSERT_EQ(parser->read(), OK);
	const uint64_t x_offset = parser->get_node_offset();
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), String("y"));

	ASSERT_EQ(parser->seek(x_offset), OK);
	EXPECT_EQ(parser->get_node_name(), String("x"));
	EXPECT_EQ(parser->get_named_attribute_value_safe("k"), String("v"));

	ErrorCapture capture;
	EXPECT_EQ(parser->seek(1000), ERR_FILE_EOF);
	EXPECT_EQ(capture.last().error, "Condition \"p_pos >= length\" is true. Returning: ERR_FILE_EOF");

	Ref<XMLParser> empty;
	empty.instantiate();
	EXPECT_EQ(empty->seek(0), ERR_FILE_EOF);
	EXPECT_EQ(capture.last().error, "Parameter \"data\" is null.");
	EXPECT_EQ(empty->read(), ERR_FILE_EOF);
}

TEST(XMLParser, GettersReportMisuse) {
	Ref<XMLParser> parser = parser_of("<a b='1'>text</a>");
	ErrorCapture capture;
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_data(), String());
	EXPECT_EQ(capture.last().error, "Condition \"node_type != NODE_TEXT\" is true. Returning: \"\"");
	EXPECT_EQ(parser->get_named_attribute_value("zz"), String());
	EXPECT_EQ(capture.last().error, "Condition \"idx < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.last().message, "Attribute not found: 'zz'.");
	EXPECT_EQ(parser->get_attribute_name(1), String());
	EXPECT_EQ(capture.last().error, "Index p_idx = 1 is out of bounds (attributes.size() = 1).");

	capture.clear();
	EXPECT_EQ(parser->get_named_attribute_value_safe("zz"), String());
	EXPECT_TRUE(capture.empty());

	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), String());
	EXPECT_EQ(capture.last().error, "Condition \"node_type == NODE_TEXT\" is true. Returning: \"\"");
	// Attributes stay those of the last element.
	EXPECT_EQ(parser->get_attribute_count(), 1);
}

TEST(XMLParser, BadOpensKeepThePreviousData) {
	Ref<XMLParser> parser = parser_of("<a/><b/> ");
	ErrorCapture capture;
	EXPECT_EQ(parser->open_buffer(Vector<uint8_t>()), ERR_INVALID_DATA);
	EXPECT_EQ(capture.last().error, "Condition \"p_buffer.is_empty()\" is true. Returning: ERR_INVALID_DATA");
	EXPECT_EQ(parser->_open_buffer(nullptr, 4), ERR_INVALID_DATA);
	EXPECT_EQ(capture.last().error, "Parameter \"p_buffer\" is null.");
	const uint8_t byte = '<';
	EXPECT_EQ(parser->_open_buffer(&byte, 0), ERR_INVALID_DATA);
	EXPECT_EQ(capture.last().error, "Condition \"p_size == 0\" is true. Returning: ERR_INVALID_DATA");
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), String("a"));

	// A one-byte document has no node.
	EXPECT_EQ(parser_of("x")->read(), ERR_FILE_EOF);
}

TEST(XMLParser, InPlaceOpenReadsNothingPastTheBlock) {
	// Exactly the bytes, no terminator: the sanitizer catches any read beyond.
	for (const char *text : { "<a b='1", "<a b=", "<!-- x", "<![CDATA[abc", "<!DOCTYPE <x", "</abc", "<?pi", "<", "<a>text", "<a b=\"x\" /" }) {
		const std::vector<uint8_t> block(text, text + strlen(text));
		Ref<XMLParser> parser;
		parser.instantiate();
		ASSERT_EQ(parser->_open_buffer(block.data(), block.size()), OK);
		int nodes = 0;
		while (parser->read() == OK && nodes < 10) {
			nodes++;
		}
		EXPECT_LE(nodes, 2) << text;
		parser->skip_section();
	}
}

TEST(XMLParser, TruncatedMarkupRunsToTheEnd) {
	expect_nodes("<!-- open  ", { { XMLParser::NODE_COMMENT, " open  ", false } });
	expect_nodes("<![CDATA[ open  ", { { XMLParser::NODE_CDATA, " open  ", false } });
	expect_nodes("<a x=\"unterminated  ", { { XMLParser::NODE_ELEMENT, "a", false } });
}

TEST(XMLParser, OpensFiles) {
	FileAccessUnix::register_defaults();
	std::string dir = (std::filesystem::temp_directory_path() / "ov_xml_XXXXXX").string();
	ASSERT_NE(mkdtemp(dir.data()), nullptr);
	const std::string good = dir + "/doc.xml";
	const std::string empty = dir + "/empty.xml";
	{
		std::ofstream(good) << "<root>\n<item id=\"7\"/>\n</root>\n";
		std::ofstream(empty) << "";
	}

	Ref<XMLParser> parser;
	parser.instantiate();
	ASSERT_EQ(parser->open(String::utf8(good.c_str())), OK);
	ASSERT_EQ(parser->read(), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_named_attribute_value("id"), String("7"));
	EXPECT_EQ(parser->get_current_line(), 1);

	ErrorCapture capture;
	EXPECT_EQ(parser->open(String::utf8(empty.c_str())), ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.last().error, "Condition \"length < 1\" is true. Returning: ERR_FILE_CORRUPT");
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);

	const String missing = String::utf8((dir + "/missing.xml").c_str());
	EXPECT_NE(parser->open(missing), OK);
	EXPECT_EQ(capture.last().message, std_utf8("Cannot open file '" + missing + "'."));

	std::filesystem::remove_all(dir);
}

} // namespace
