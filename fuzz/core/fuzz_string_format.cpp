// Formats and placeholders taken from outside text: printf-style formats over a
// fixed set of arguments, placeholder patterns, and the text as a node path.
#include "core/string/node_path.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const bool ready = [] {
		stderr_printing_enabled = false;
		StringName::setup();
		Variant::register_types();
		return true;
	}();
	(void)ready;

	const int len = int(size > 4096 ? 4096 : size);
	const String s = String::utf8(reinterpret_cast<const char *>(data), len);

	// One argument of each kind the conversions distinguish.
	const Variant args[] = { Variant(42), Variant(-3.5), Variant("text"), Variant(Vector3(1, -2, 3)), Variant(65), Variant(StringName("n")), Variant(), Variant(Vector2i(4, 5)) };
	bool error = false;
	for (uint64_t count = 0; count <= 8; count += 2) {
		(void)s.sprintf(Span<Variant>(args, count), &error);
	}

	// The first half as a placeholder pattern for the second.
	const int half = s.length() / 2;
	const String text = s.right(s.length() - half);
	const String pattern = s.left(half);
	(void)text.format(Variant(Array({ Variant("a"), Variant(Array({ Variant("k"), Variant(1) })), Variant(2.5) })), pattern);
	(void)text.format(Variant(Dictionary({ { Variant("k"), Variant("v") }, { Variant(1), Variant(pattern) } })), pattern);

	const NodePath path(s);
	const String normalised = String(path);
	// The text form parses back to an equal path.
	const NodePath reparsed(normalised);
	if (reparsed != path || reparsed.hash() != path.hash() || String(reparsed) != normalised) {
		__builtin_trap();
	}
	const int total = path.get_name_count() + path.get_subname_count();
	for (int begin = -total - 1; begin <= total + 1; begin += 2) {
		(void)String(path.slice(begin, total - begin));
	}
	(void)String(path.get_as_property_path());
	if (path.is_absolute()) {
		const NodePath anchor("/root/a");
		(void)String(anchor.rel_path_to(path));
		(void)String(path.rel_path_to(anchor));
	}
	// The editing operations work on a private copy of the data.
	NodePath edited(normalised);
	(void)String(edited.simplified());
	edited.prepend_dot();
	(void)edited.hash();
	return 0;
}
