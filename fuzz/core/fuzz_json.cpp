// JSON text from outside: parsed; a parsed value is written back in both forms,
// read again and run through the type-keeping conversion (objects refused).
#include "core/io/json.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "fuzz/core/fuzz_core_setup.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();

	if (size > 1 << 20) {
		return 0;
	}
	String text;
	text.append_utf8(reinterpret_cast<const char *>(data), int(size));

	Ref<JSON> json;
	json.instantiate();
	if (json->parse(text) != OK) {
		(void)json->get_error_message();
		return 0;
	}
	const Variant value = json->get_data();
	const String compact = JSON::stringify(value, "", true, true);
	(void)JSON::stringify(value, "\t", false, false);
	Ref<JSON> again;
	again.instantiate();
	(void)again->parse(compact);
	(void)JSON::to_native(value, false);
	(void)JSON::from_native(value, false);
	return 0;
}
