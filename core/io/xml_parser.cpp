#include "core/io/xml_parser.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"

#include <cstring>

static _FORCE_INLINE_ bool xml_is_whitespace(char c) {
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The bytes between two positions, read as UTF-8.
static String xml_text(const char *p_begin, const char *p_end) {
	String s;
	if (p_end > p_begin) {
		s.append_utf8(p_begin, int(p_end - p_begin));
	}
	return s;
}

XMLParser::~XMLParser() {
	_release_owned();
}

void XMLParser::_release_owned() {
	if (owned_data != nullptr) {
		memdelete_arr(owned_data);
		owned_data = nullptr;
	}
}

/*************************************************************************/
/*  Opening.                                                             */
/*************************************************************************/

Error XMLParser::open(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
	ERR_FAIL_COND_V(file.is_null(), ERR_FILE_CANT_OPEN);

	length = file->get_length();
	ERR_FAIL_COND_V(length < 1, ERR_FILE_CORRUPT);

	_release_owned();
	owned_data = memnew_arr(char, length + 1);
	// A file that shrank since its length was taken ends where its bytes end.
	length = file->get_buffer(reinterpret_cast<uint8_t *>(owned_data), length);
	owned_data[length] = 0;
	data = owned_data;
	cursor = data;
	current_line = 0;
	return OK;
}

Error XMLParser::open_buffer(const Vector<uint8_t> &p_buffer) {
	ERR_FAIL_COND_V(p_buffer.is_empty(), ERR_INVALID_DATA);
	_release_owned();
	length = uint64_t(p_buffer.size());
	owned_data = memnew_arr(char, length + 1);
	memcpy(owned_data, p_buffer.ptr(), length);
	owned_data[length] = 0;
	data = owned_data;
	cursor = data;
	current_line = 0;
	return OK;
}

Error XMLParser::_open_buffer(const uint8_t *p_buffer, size_t p_size) {
	ERR_FAIL_COND_V(p_size == 0, ERR_INVALID_DATA);
	ERR_FAIL_NULL_V(p_buffer, ERR_INVALID_DATA);
	_release_owned();
	length = p_size;
	data = reinterpret_cast<const char *>(p_buffer);
	cursor = data;
	current_line = 0;
	return OK;
}

/*************************************************************************/
/*  Reading.                                                             */
/*************************************************************************/

// Every scan below stops at the end of the data or at a zero byte; the in-place
// open has no terminator of its own, so the end is always tested first.
#define XML_AT_STOP(m_ptr) ((m_ptr) >= _end() || *(m_ptr) == 0)

Error XMLParser::read() {
	if (cursor == nullptr || int64_t(cursor - data) >= int64_t(length) - 1 || *cursor == 0) {
		return ERR_FILE_EOF;
	}
	_parse_current_node();
	return OK;
}

void XMLParser::_parse_current_node() {
	node_offset = uint64_t(cursor - data);

	const char *start = cursor;
	while (!XML_AT_STOP(cursor) && *cursor != '<') {
		_next();
	}
	if (cursor > start) {
		const int64_t len = cursor - start;
		bool blank = len <= 2;
		for (const char *p = start; blank && p < cursor; p++) {
			blank = xml_is_whitespace(*p);
		}
		// One or two blanks between tags are no node of their own.
		if (!blank) {
			node_type = NODE_TEXT;
			node_name = xml_text(start, cursor).xml_unescape();
			return;
		}
	}

	if (XML_AT_STOP(cursor)) {
		return;
	}
	cursor++; // The "<".

	const char kind = cursor < _end() ? *cursor : 0;
	switch (kind) {
		case '!':
			if (cursor + 1 < _end() && cursor[1] == '[') {
				_parse_cdata();
			} else {
				_parse_comment();
			}
			break;
		case '/':
			_parse_closing_xml_element();
			break;
		case '?':
			_parse_unknown();
			break;
		default:
			_parse_opening_xml_element();
			break;
	}
}

void XMLParser::_parse_cdata() {
	node_type = NODE_CDATA;
	// "![CDATA[", whatever the bytes are.
	for (int i = 0; i < 8 && cursor < _end(); i++) {
		_next();
	}
	const char *start = cursor;
	const char *p = cursor;
	while (!XML_AT_STOP(p)) {
		if (*p == '>' && p - start >= 2 && p[-1] == ']' && p[-2] == ']') {
			break;
		}
		p++;
	}
	const bool closed = !XML_AT_STOP(p);
	const char *text_end = closed ? p - 2 : p;
	node_name = xml_text(start, text_end);
	const char *stop = closed ? p + 1 : p;
	while (cursor < stop) {
		_next();
	}
}

void XMLParser::_parse_comment() {
	node_type = NODE_COMMENT;
	cursor++; // The "!".

	if (cursor + 1 < _end() && cursor[0] == '-' && cursor[1] == '-') {
		_next();
		_next();
		// Bounded by the length alone, as a comment may hold zero bytes.
		const char *start = cursor;
		const char *p = start;
		while (p + 2 < _end() && !(p[0] == '-' && p[1] == '-' && p[2] == '>')) {
			p++;
		}
		const bool closed = p + 2 < _end();
		const char *text_end = closed ? p : _end();
		node_name = xml_text(start, text_end);
		const char *stop = closed ? p + 3 : _end();
		while (cursor < stop) {
			_next();
		}
		return;
	}

	// "<!DOCTYPE ...>" and the like: nested angle brackets are counted.
	const char *start = cursor;
	int depth = 1;
	while (!XML_AT_STOP(cursor)) {
		if (*cursor == '<') {
			depth++;
		} else if (*cursor == '>') {
			depth--;
			if (depth == 0) {
				break;
			}
		}
		_next();
	}
	node_name = xml_text(start, cursor);
	if (!XML_AT_STOP(cursor)) {
		_next(); // The ">".
	}
}

void XMLParser::_parse_closing_xml_element() {
	node_type = NODE_ELEMENT_END;
	node_empty = false;
	attributes.clear();

	cursor++; // The "/".
	const char *start = cursor;
	while (!XML_AT_STOP(cursor) && *cursor != '>') {
		_next();
	}
	node_name = xml_text(start, cursor);
	if (!XML_AT_STOP(cursor)) {
		_next(); // The ">".
	}
}

void XMLParser::_parse_unknown() {
	node_type = NODE_UNKNOWN;
	const char *start = cursor; // The "?" belongs to the text.
	while (!XML_AT_STOP(cursor) && *cursor != '>') {
		_next();
	}
	node_name = xml_text(start, cursor);
	if (!XML_AT_STOP(cursor)) {
		_next(); // The ">".
	}
}

void XMLParser::_parse_opening_xml_element() {
	node_type = NODE_ELEMENT;
	node_empty = false;
	attributes.clear();

	const char *start = cursor;
	while (!XML_AT_STOP(cursor) && *cursor != '>' && !xml_is_whitespace(*cursor)) {
		_next();
	}
	const char *name_end = cursor;

	while (!XML_AT_STOP(cursor) && *cursor != '>') {
		if (xml_is_whitespace(*cursor)) {
			_next();
			continue;
		}
		if (*cursor == '/') {
			node_empty = true;
			_next();
			break;
		}

		const char *attr_name_start = cursor;
		while (!XML_AT_STOP(cursor) && !xml_is_whitespace(*cursor) && *cursor != '=') {
			_next();
		}
		if (XML_AT_STOP(cursor)) {
			break;
		}
		const char *attr_name_end = cursor;
		_next(); // Normally the "=".

		while (!XML_AT_STOP(cursor) && *cursor != '"' && *cursor != '\'') {
			_next();
		}
		if (XML_AT_STOP(cursor)) {
			break;
		}
		const char quote = *cursor;
		_next();
		const char *value_start = cursor;
		while (!XML_AT_STOP(cursor) && *cursor != quote) {
			_next();
		}
		const char *value_end = cursor;
		if (!XML_AT_STOP(cursor)) {
			_next(); // The closing quote.
		}

		Attribute attr;
		attr.name = xml_text(attr_name_start, attr_name_end);
		attr.value = xml_text(value_start, value_end).xml_unescape();
		attributes.push_back(attr);
	}

	// "<br/>": the slash ends up in the name.
	if (name_end > start && name_end[-1] == '/') {
		node_empty = true;
		name_end--;
	}
	node_name = xml_text(start, name_end);

	if (!XML_AT_STOP(cursor)) {
		_next(); // Normally the ">".
	}
}

#undef XML_AT_STOP

Error XMLParser::seek(uint64_t p_pos) {
	ERR_FAIL_NULL_V(data, ERR_FILE_EOF);
	ERR_FAIL_COND_V(p_pos >= length, ERR_FILE_EOF);
	cursor = data + p_pos;
	return read();
}

void XMLParser::skip_section() {
	if (node_empty) {
		return;
	}
	int tagcount = 1;
	while (tagcount && read() == OK) {
		if (node_type == NODE_ELEMENT && !node_empty) {
			tagcount++;
		} else if (node_type == NODE_ELEMENT_END) {
			tagcount--;
		}
	}
}

/*************************************************************************/
/*  The current node.                                                    */
/*************************************************************************/

String XMLParser::get_node_name() const {
	ERR_FAIL_COND_V(node_type == NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_node_data() const {
	ERR_FAIL_COND_V(node_type != NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_attribute_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
	return attributes[p_idx].name;
}

String XMLParser::get_attribute_value(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
	return attributes[p_idx].value;
}

bool XMLParser::has_attribute(const String &p_name) const {
	for (int64_t i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			return true;
		}
	}
	return false;
}

String XMLParser::get_named_attribute_value(const String &p_name) const {
	int idx = -1;
	for (int64_t i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			idx = int(i);
			break;
		}
	}
	ERR_FAIL_COND_V_MSG(idx < 0, "", vformat("Attribute not found: '%s'.", p_name));
	return attributes[idx].value;
}

String XMLParser::get_named_attribute_value_safe(const String &p_name) const {
	for (int64_t i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			return attributes[i].value;
		}
	}
	return "";
}

void XMLParser::_bind_methods() {
	ClassDB::bind_method("read", &XMLParser::read);
	ClassDB::bind_method("get_node_type", &XMLParser::get_node_type);
	ClassDB::bind_method("get_node_name", &XMLParser::get_node_name);
	ClassDB::bind_method("get_node_data", &XMLParser::get_node_data);
	ClassDB::bind_method("get_node_offset", &XMLParser::get_node_offset);
	ClassDB::bind_method("get_attribute_count", &XMLParser::get_attribute_count);
	ClassDB::bind_method("get_attribute_name", &XMLParser::get_attribute_name);
	ClassDB::bind_method("get_attribute_value", &XMLParser::get_attribute_value);
	ClassDB::bind_method("has_attribute", &XMLParser::has_attribute);
	ClassDB::bind_method("get_named_attribute_value", &XMLParser::get_named_attribute_value);
	ClassDB::bind_method("get_named_attribute_value_safe", &XMLParser::get_named_attribute_value_safe);
	ClassDB::bind_method("is_empty", &XMLParser::is_empty);
	ClassDB::bind_method("get_current_line", &XMLParser::get_current_line);
	ClassDB::bind_method("skip_section", &XMLParser::skip_section);
	ClassDB::bind_method("seek", &XMLParser::seek);
	ClassDB::bind_method("open", &XMLParser::open);
	ClassDB::bind_method("open_buffer", &XMLParser::open_buffer);

	BIND_ENUM_CONSTANT(NodeType, NODE_NONE);
	BIND_ENUM_CONSTANT(NodeType, NODE_ELEMENT);
	BIND_ENUM_CONSTANT(NodeType, NODE_ELEMENT_END);
	BIND_ENUM_CONSTANT(NodeType, NODE_TEXT);
	BIND_ENUM_CONSTANT(NodeType, NODE_COMMENT);
	BIND_ENUM_CONSTANT(NodeType, NODE_CDATA);
	BIND_ENUM_CONSTANT(NodeType, NODE_UNKNOWN);
}
