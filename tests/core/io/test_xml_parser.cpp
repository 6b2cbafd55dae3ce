#include "core/io/xml_parser.h"

#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

XMLParser *open(XMLParser &r_parser, const char *p_text) {
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(strlen(p_text)));
	memcpy(bytes.ptrw(), p_text, strlen(p_text));
	EXPECT_EQ(r_parser.open_buffer(bytes), OK);
	return &r_parser;
}

// Reads until the element start named p_name is current.
void read_to(XMLParser &p_parser, const char *p_name) {
	while (p_parser.read() == OK) {
		if (p_parser.get_node_type() == XMLParser::NODE_ELEMENT && p_parser.get_node_name() == String(p_name)) {
			return;
		}
	}
	FAIL() << "no element " << p_name;
}

TEST(XMLParser, ReadsNodesInOrder) {
	XMLParser parser;
	open(parser, "<?xml version=\"1.0\"?><a x='1' y=\"two\"><!--c--><![CDATA[<raw>]]>text<b/></a> ");
	struct Expected {
		XMLParser::NodeType type;
		const char *name;
		bool empty;
	};
	const Expected nodes[] = {
		{ XMLParser::NODE_UNKNOWN, "xml version=\"1.0\"?", false },
		{ XMLParser::NODE_ELEMENT, "a", false },
		{ XMLParser::NODE_COMMENT, "c", false },
		{ XMLParser::NODE_CDATA, "<raw>", false },
		{ XMLParser::NODE_TEXT, "text", false },
		{ XMLParser::NODE_ELEMENT, "b", true },
		{ XMLParser::NODE_ELEMENT_END, "a", false },
	};
	for (const Expected &e : nodes) {
		ASSERT_EQ(parser.read(), OK) << e.name;
		EXPECT_EQ(parser.get_node_type(), e.type) << e.name;
		EXPECT_EQ(std_utf8(parser.get_node_name()), e.name);
		EXPECT_EQ(parser.is_empty(), e.empty) << e.name;
		if (e.type == XMLParser::NODE_ELEMENT && String(e.name) == String("a")) {
			EXPECT_EQ(parser.get_attribute_count(), 2);
			EXPECT_EQ(parser.get_named_attribute_value_safe("y"), String("two"));
			EXPECT_EQ(parser.get_attribute_value(0), String("1"));
		}
	}
	// The last byte is never a node of its own.
	EXPECT_EQ(parser.read(), ERR_FILE_EOF);
}

TEST(XMLParser, SkipSectionRunsToTheClosingTag) {
	XMLParser parser;
	open(parser, "<a><b/><c>t</c></a><d/> ");
	read_to(parser, "a");
	parser.skip_section();
	EXPECT_EQ(parser.get_node_type(), XMLParser::NODE_ELEMENT_END);
	EXPECT_EQ(parser.get_node_name(), String("a"));
	ASSERT_EQ(parser.read(), OK);
	EXPECT_EQ(parser.get_node_name(), String("d"));
}

TEST(XMLParser, SkipSectionOfASelfClosingElementReadsNothing) {
	XMLParser parser;
	open(parser, "<r><e/>text<!--x--></r> ");
	read_to(parser, "e");
	parser.skip_section();
	EXPECT_EQ(parser.get_node_name(), String("e"));

	// Text and comments leave the flag set: still nothing is read.
	ASSERT_EQ(parser.read(), OK);
	EXPECT_EQ(parser.get_node_type(), XMLParser::NODE_TEXT);
	parser.skip_section();
	EXPECT_EQ(parser.get_node_type(), XMLParser::NODE_TEXT);
	ASSERT_EQ(parser.read(), OK);
	EXPECT_EQ(parser.get_node_type(), XMLParser::NODE_COMMENT);
}

TEST(XMLParser, SkipSectionFromInsideRunsToTheEnclosingEnd) {
	XMLParser parser;
	open(parser, "<q><p>inner<i>x</i></p><z/></q> ");
	read_to(parser, "p");
	ASSERT_EQ(parser.read(), OK);
	ASSERT_EQ(parser.get_node_type(), XMLParser::NODE_TEXT);
	parser.skip_section();
	EXPECT_EQ(parser.get_node_type(), XMLParser::NODE_ELEMENT_END);
	EXPECT_EQ(parser.get_node_name(), String("p"));

	// From an element end the skip runs to the end of the enclosing element.
	parser.skip_section();
	EXPECT_EQ(parser.get_node_name(), String("q"));
}

TEST(XMLParser, SkipSectionCountsTagsOnly) {
	XMLParser parser;
	open(parser, "<a><b></a> ");
	read_to(parser, "a");
	parser.skip_section();
	// The end of "a" only closes "b": the skip ran to the end of the document.
	EXPECT_EQ(parser.get_node_name(), String("a"));
	EXPECT_EQ(parser.read(), ERR_FILE_EOF);

	XMLParser closed;
	closed.skip_section();
	EXPECT_EQ(closed.get_node_type(), XMLParser::NODE_NONE);
	EXPECT_EQ(closed.read(), ERR_FILE_EOF);
}

TEST(XMLParser, TruncatedMarkupEndsTheDocument) {
	for (const char *text : { "<a x=\"unterminated", "<!-- open", "<![CDATA[ open", "<!DOCTYPE <x", "</", "<" }) {
		XMLParser parser;
		open(parser, text);
		int nodes = 0;
		while (parser.read() == OK && nodes < 10) {
			nodes++;
		}
		EXPECT_LE(nodes, 1) << text;
		parser.skip_section();
	}
}

} // namespace
