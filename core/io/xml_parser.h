#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

#include <cstdint>

// A forward-only pull reader over an XML document: each read() parses the next
// node (element start or end, text, comment, CDATA section, or other markup such
// as a processing instruction) and makes it the current one. It neither
// validates nor builds a tree nor resolves namespaces; malformed markup is read
// on as text or names, and unterminated constructs run to the end of the data.
// Nothing is ever read past the data.
class XMLParser : public RefCounted {
	OVCLASS(XMLParser, RefCounted);

public:
	enum NodeType {
		NODE_NONE,
		NODE_ELEMENT,
		NODE_ELEMENT_END,
		NODE_TEXT,
		NODE_COMMENT,
		NODE_CDATA,
		NODE_UNKNOWN
	};

private:
	struct Attribute {
		String name;
		String value;
	};

	// The buffer of the copying opens (files and byte arrays), with one zero
	// byte after the data; null for the in-place open.
	char *owned_data = nullptr;
	const char *data = nullptr;
	const char *cursor = nullptr;
	uint64_t length = 0;
	uint64_t current_line = 0;
	String node_name;
	bool node_empty = false;
	NodeType node_type = NODE_NONE;
	uint64_t node_offset = 0;
	Vector<Attribute> attributes;

	_FORCE_INLINE_ const char *_end() const { return data + length; }
	_FORCE_INLINE_ void _next() {
		if (*cursor == '\n') {
			current_line++;
		}
		cursor++;
	}
	void _release_owned();
	void _parse_closing_xml_element();
	void _parse_opening_xml_element();
	void _parse_comment();
	void _parse_cdata();
	void _parse_unknown();
	void _parse_current_node();

protected:
	static void _bind_methods();

public:
	Error open(const String &p_path);
	Error open_buffer(const Vector<uint8_t> &p_buffer);
	// Reads the caller's bytes in place: they must stay alive and unchanged
	// while the parser reads them.
	Error _open_buffer(const uint8_t *p_buffer, size_t p_size);

	// Parses the next node; ERR_FILE_EOF at the end of the data.
	Error read();
	// Moves to p_pos and reads the node there.
	Error seek(uint64_t p_pos);
	// Reads on to the end of the current element: its children and its end
	// tag. Does nothing when the current element closes itself.
	void skip_section();

	NodeType get_node_type() const { return node_type; }
	// The element name, or the text of a comment, CDATA or other node.
	String get_node_name() const;
	// The text of a text node.
	String get_node_data() const;
	uint64_t get_node_offset() const { return node_offset; }
	int get_attribute_count() const { return int(attributes.size()); }
	String get_attribute_name(int p_idx) const;
	String get_attribute_value(int p_idx) const;
	bool has_attribute(const String &p_name) const;
	String get_named_attribute_value(const String &p_name) const;
	String get_named_attribute_value_safe(const String &p_name) const;
	bool is_empty() const { return node_empty; }
	int get_current_line() const { return int(current_line); }

	XMLParser() {}
	~XMLParser();
};
