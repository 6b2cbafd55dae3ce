// A configuration file from outside, parsed from memory. What parses is
// encoded again and must parse again.
#include "core/io/config_file.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "fuzz/core/fuzz_core_setup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();

	Ref<ConfigFile> cf;
	cf.instantiate();
	if (cf->parse(String::utf8(reinterpret_cast<const char *>(data), int(size))) != OK) {
		return 0;
	}
	const String text = cf->encode_to_text();
	Ref<ConfigFile> again;
	again.instantiate();
	if (again->parse(text) != OK) {
		abort();
	}
	if (again->get_sections().size() != cf->get_sections().size()) {
		abort();
	}
	return 0;
}
