// Plural-forms rules as catalogue headers bring them: parsed into a test tree,
// then asked for the form of a range of counts (each test is parsed and run as
// an expression).
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/string/plural_rules.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "fuzz/core/fuzz_core_setup.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();

	const int len = int(size > 4096 ? 4096 : size);
	const String text = String::utf8(reinterpret_cast<const char *>(data), len);

	PluralRules *rules = PluralRules::parse(text);
	if (rules) {
		for (int n : { 0, 1, 2, 3, 5, 11, 21, 101, -1, 1000000, 2147483647, -2147483647 - 1 }) {
			(void)rules->get_plural_index(n);
		}
		(void)rules->get_nplurals();
		memdelete(rules);
	}
	return 0;
}
