// Locale codes as settings, command lines and file names bring them: parsed,
// standardized, compared, named and used to look up rules and number text.
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"
#include "fuzz/core/fuzz_core_setup.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();

	// The comparison cache keeps every pair it has seen; a fresh server now and
	// then keeps a long run's memory bounded.
	static TranslationServer *server = nullptr;
	static int runs = 0;
	if (server == nullptr || ++runs % 4096 == 0) {
		if (server) {
			memdelete(server);
		}
		server = memnew(TranslationServer);
	}

	const int len = int(size > 4096 ? 4096 : size);
	const String text = String::utf8(reinterpret_cast<const char *>(data), len);

	// The text whole, and split at its first "|" into two codes.
	const int bar = text.find_char('|');
	const String a = bar == -1 ? text : text.substr(0, bar);
	const String b = bar == -1 ? String("en_US") : text.substr(bar + 1);

	(void)server->standardize_locale(text);
	(void)server->standardize_locale(text, true);
	(void)server->compare_locales(a, b);
	(void)server->compare_locales(b, a);
	(void)server->get_locale_name(text);
	(void)server->get_plural_rules(text);
	(void)server->locale_uses_script(a, b);
	(void)server->get_language_name(text);

	if (!a.is_empty()) {
		(void)server->parse_number(server->format_number(b, a), a);
		(void)server->get_percent_sign(a);
	}
	return 0;
}
