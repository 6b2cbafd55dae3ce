// An XML document from outside: read every node, skipping the section of every
// other element start.
#include "core/io/xml_parser.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size == 0) {
		return 0;
	}
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(size));
	memcpy(bytes.ptrw(), data, size);

	XMLParser parser;
	if (parser.open_buffer(bytes) != OK) {
		return 0;
	}
	int elements = 0;
	while (parser.read() == OK) {
		if (parser.get_node_type() == XMLParser::NODE_ELEMENT) {
			(void)parser.get_named_attribute_value_safe("id");
			if (++elements % 2 == 0) {
				parser.skip_section();
			}
		}
		(void)parser.get_node_name();
	}
	return 0;
}
