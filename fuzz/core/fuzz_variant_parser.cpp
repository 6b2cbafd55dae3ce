// Text in the engine's value syntax from outside: read as values from a string
// and as key = value items from bytes. Whatever reads without an error is
// written back and must read again.
#include "core/io/file_access_memory.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"
#include "fuzz/core/fuzz_core_setup.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check_round_trip(const Variant &p_value) {
	String text;
	VariantWriter::write_to_string(p_value, text, nullptr, nullptr, false);
	VariantParser::StreamString stream;
	stream.s = text;
	Variant back;
	String err;
	int line = 0;
	if (VariantParser::parse(&stream, back, err, line) != OK) {
		abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();

	// Values, one after another, from the decoded text.
	{
		VariantParser::StreamString stream;
		stream.s = String::utf8(reinterpret_cast<const char *>(data), int(size));
		int line = 0;
		for (int i = 0; i < 64; i++) {
			Variant value;
			String err;
			if (VariantParser::parse(&stream, value, err, line) != OK) {
				break;
			}
			check_round_trip(value);
		}
	}

	// Headers and assignments from the raw bytes, as a file reader sees them.
	{
		Ref<FileAccessMemory> file;
		file.instantiate();
		if (file->open_custom(data, size) == OK) {
			VariantParser::StreamFile stream;
			stream.f = file;
			const bool simple = size > 0 && (data[0] & 1);
			int line = 0;
			for (int i = 0; i < 256; i++) {
				VariantParser::Tag tag;
				String key;
				Variant value;
				String err;
				if (VariantParser::parse_tag_or_assignment(&stream, line, err, tag, key, value, nullptr, simple) != OK) {
					break;
				}
				if (!key.is_empty()) {
					check_round_trip(value);
				}
			}
		}
	}
	return 0;
}
