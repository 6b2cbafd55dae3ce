// The readers of outside text other than the decoders: URL and percent
// decoding, XML entities, C escapes, paths and wildcard patterns.
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	stderr_printing_enabled = false;
	const int len = int(size > 4096 ? 4096 : size);
	const String s = String::utf8(reinterpret_cast<const char *>(data), len);

	String scheme, host, path, fragment;
	int port = 0;
	(void)s.parse_url(scheme, host, port, path, fragment);
	(void)s.uri_decode();
	(void)s.uri_file_decode();
	(void)s.xml_unescape();
	(void)s.c_unescape();
	(void)s.simplify_path();
	(void)s.get_base_dir();
	(void)s.get_basename();
	(void)s.relative_path_to("res://a/b");
	(void)s.relative_path_to_file(s);
	(void)s.dedent();
	(void)s.split_compound_words();
	(void)s.validate_unicode_identifier();

	// Escaping and unescaping give the text back.
	if (s.uri_encode().uri_decode() != s) {
		__builtin_trap();
	}
	if (s.xml_escape(true).xml_unescape() != s) {
		__builtin_trap();
	}
	if (!s.contains_char('\\') && s.c_escape().c_unescape() != s) {
		__builtin_trap();
	}

	// The first half as a wildcard pattern for the second.
	const int half = s.length() / 2;
	(void)s.right(s.length() - half).match(s.left(half));
	(void)s.naturalnocasecmp_to(s.reverse());
	(void)s.filenocasecmp_to(s.left(half));
	return 0;
}
