#pragma once

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cstdint>

// A pull reader over an XML document held in memory: each read() parses the
// next node and makes it the current one. Only the structure is read (element
// starts and ends with their attributes, text, comments, CDATA sections and
// other markup such as processing instructions); entities are left as they
// stand and nothing is validated. Malformed input ends the document early,
// never reads outside it.
class XMLParser {
public:
	enum NodeType {
		NODE_NONE,
		NODE_ELEMENT,
		NODE_ELEMENT_END,
		NODE_TEXT,
		NODE_COMMENT,
		NODE_CDATA,
		NODE_UNKNOWN,
	};

private:
	struct Attribute {
		String name;
		String value;
	};

	// The document followed by one zero byte.
	Vector<char> data;
	uint64_t length = 0;
	// Where the next node begins; null while no document is open.
	const char *P = nullptr;

	NodeType node_type = NODE_NONE;
	String node_name;
	bool node_empty = false;
	Vector<Attribute> attributes;

	bool _at_end() const;
	void _parse_closing_xml_element();
	void _parse_opening_xml_element();
	void _parse_comment_or_unknown();
	void _parse_cdata();
	void _parse_text();

public:
	Error open_buffer(const Vector<uint8_t> &p_buffer);
	void close();

	// Parses the next node; ERR_FILE_EOF at the end of the document.
	Error read();
	// Moves past the subtree of the current element: its children and its
	// closing tag. Does nothing when the current element is self-closing.
	void skip_section();

	NodeType get_node_type() const { return node_type; }
	// The element name for element nodes, the text for text, comment, CDATA and
	// other nodes.
	String get_node_name() const;
	String get_node_data() const;
	// True when the last element start read was self-closing ("<a/>").
	bool is_empty() const { return node_empty; }

	int get_attribute_count() const { return int(attributes.size()); }
	String get_attribute_name(int p_idx) const;
	String get_attribute_value(int p_idx) const;
	bool has_attribute(const String &p_name) const;
	// The value of the named attribute, or the empty string.
	String get_named_attribute_value_safe(const String &p_name) const;
};
