// An XML document from outside, read in place (no terminator after the bytes)
// node by node, with the getters of every node and a section skip on every
// other element start.
#include "core/io/xml_parser.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "fuzz/core/fuzz_core_setup.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();

	if (size == 0) {
		return 0;
	}
	// A copy of exactly the bytes, so that any read past them is caught.
	const std::vector<uint8_t> block(data, data + size);
	{
		Ref<XMLParser> parser;
		parser.instantiate();
		if (parser->_open_buffer(block.data(), block.size()) == OK) {
			int elements = 0;
			while (parser->read() == OK) {
				switch (parser->get_node_type()) {
					case XMLParser::NODE_ELEMENT:
						for (int i = 0; i < parser->get_attribute_count(); i++) {
							(void)parser->get_attribute_name(i);
							(void)parser->get_attribute_value(i);
						}
						(void)parser->get_named_attribute_value_safe("id");
						(void)parser->get_node_name();
						if (++elements % 2 == 0) {
							parser->skip_section();
						}
						break;
					case XMLParser::NODE_TEXT:
						(void)parser->get_node_data();
						break;
					default:
						(void)parser->get_node_name();
						break;
				}
			}
		}
	}
	return 0;
}
