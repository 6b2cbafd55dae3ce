#include "core/io/xml_parser.h"

#include "core/error/error_macros.h"

#include <cstring>

static inline bool xml_is_whitespace(char c) {
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text between two positions of the document, read as UTF-8.
static String xml_text(const char *p_begin, const char *p_end) {
	return String::utf8(p_begin, int(p_end - p_begin));
}

bool XMLParser::_at_end() const {
	if (P == nullptr) {
		return true;
	}
	// An open document has at least one byte.
	const uint64_t offset = uint64_t(P - data.ptr());
	return offset >= length - 1 || *P == 0;
}

Error XMLParser::open_buffer(const Vector<uint8_t> &p_buffer) {
	ERR_FAIL_COND_V(p_buffer.is_empty(), ERR_INVALID_DATA);
	close();
	length = uint64_t(p_buffer.size());
	data.resize(int64_t(length + 1));
	memcpy(data.ptrw(), p_buffer.ptr(), length);
	data.ptrw()[length] = 0;
	P = data.ptr();
	return OK;
}

void XMLParser::close() {
	data.clear();
	length = 0;
	P = nullptr;
	node_type = NODE_NONE;
	node_name = String();
	node_empty = false;
	attributes.clear();
}

Error XMLParser::read() {
	if (_at_end()) {
		return ERR_FILE_EOF;
	}
	attributes.clear();

	if (*P != '<') {
		_parse_text();
		return OK;
	}
	P++;
	switch (*P) {
		case '/':
			_parse_closing_xml_element();
			break;
		case '?':
		case '!':
			if (strncmp(P, "![CDATA[", 8) == 0) {
				_parse_cdata();
			} else {
				_parse_comment_or_unknown();
			}
			break;
		default:
			_parse_opening_xml_element();
			break;
	}
	return OK;
}

void XMLParser::_parse_text() {
	const char *start = P;
	while (*P != '<' && *P != 0) {
		P++;
	}
	node_type = NODE_TEXT;
	node_name = xml_text(start, P);
}

void XMLParser::_parse_closing_xml_element() {
	node_type = NODE_ELEMENT_END;
	node_empty = false;
	P++; // The '/'.
	const char *start = P;
	while (*P != '>' && *P != 0 && !xml_is_whitespace(*P)) {
		P++;
	}
	node_name = xml_text(start, P);
	while (*P != '>' && *P != 0) {
		P++;
	}
	if (*P == '>') {
		P++;
	}
}

void XMLParser::_parse_opening_xml_element() {
	node_type = NODE_ELEMENT;
	node_empty = false;

	const char *start = P;
	while (*P != 0 && *P != '>' && *P != '/' && !xml_is_whitespace(*P)) {
		P++;
	}
	node_name = xml_text(start, P);

	// Attributes: name="value" or name='value', until '>' or "/>".
	while (*P != 0 && *P != '>') {
		if (xml_is_whitespace(*P)) {
			P++;
			continue;
		}
		if (*P == '/') {
			P++;
			if (*P == '>') {
				node_empty = true;
			}
			continue;
		}
		const char *attr_start = P;
		while (*P != 0 && *P != '=' && *P != '>' && *P != '/' && !xml_is_whitespace(*P)) {
			P++;
		}
		const String attr_name = xml_text(attr_start, P);
		while (xml_is_whitespace(*P)) {
			P++;
		}
		if (*P != '=') {
			// A name without a value is kept with an empty one.
			if (!attr_name.is_empty()) {
				attributes.push_back(Attribute{ attr_name, String() });
			}
			if (attr_start == P && *P != 0 && *P != '>' && *P != '/') {
				P++;
			}
			continue;
		}
		P++; // The '='.
		while (xml_is_whitespace(*P)) {
			P++;
		}
		const char quote = *P;
		if (quote != '"' && quote != '\'') {
			attributes.push_back(Attribute{ attr_name, String() });
			continue;
		}
		P++;
		const char *value_start = P;
		while (*P != 0 && *P != quote) {
			P++;
		}
		attributes.push_back(Attribute{ attr_name, xml_text(value_start, P) });
		if (*P == quote) {
			P++;
		}
	}
	if (*P == '>') {
		P++;
	}
}

void XMLParser::_parse_cdata() {
	node_type = NODE_CDATA;
	P += 8; // "![CDATA[".
	const char *start = P;
	const char *end = strstr(P, "]]>");
	if (end == nullptr) {
		end = P + strlen(P);
		P = end;
	} else {
		P = end + 3;
	}
	node_name = xml_text(start, end);
}

void XMLParser::_parse_comment_or_unknown() {
	if (strncmp(P, "!--", 3) == 0) {
		node_type = NODE_COMMENT;
		P += 3;
		const char *start = P;
		const char *end = strstr(P, "-->");
		if (end == nullptr) {
			end = P + strlen(P);
			P = end;
		} else {
			P = end + 3;
		}
		node_name = xml_text(start, end);
		return;
	}

	// "<?...?>", "<!DOCTYPE ...>" and the like, with nested brackets counted.
	node_type = NODE_UNKNOWN;
	P++;
	const char *start = P;
	int count = 1;
	while (*P != 0 && count > 0) {
		if (*P == '>') {
			count--;
		} else if (*P == '<') {
			count++;
		}
		P++;
	}
	node_name = xml_text(start, count == 0 ? P - 1 : P);
}

void XMLParser::skip_section() {
	// A self-closing element has no section to skip.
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

String XMLParser::get_node_name() const {
	return node_name;
}

String XMLParser::get_node_data() const {
	return node_type == NODE_ELEMENT || node_type == NODE_ELEMENT_END ? String() : node_name;
}

String XMLParser::get_attribute_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), String());
	return attributes[p_idx].name;
}

String XMLParser::get_attribute_value(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), String());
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

String XMLParser::get_named_attribute_value_safe(const String &p_name) const {
	for (int64_t i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			return attributes[i].value;
		}
	}
	return String();
}
