#pragma once

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

// A compiled Perl-compatible regular expression (PCRE2, UTF mode). Positions
// are in characters of the subject String.
class RegEx : public RefCounted {
	OVCLASS(RegEx, RefCounted);

	void *code = nullptr; // pcre2_code_8, null until a pattern compiles.
	String pattern;

	void _free_code();

public:
	void clear();
	// Compiles the pattern; a malformed one is reported when p_show_error is
	// set and leaves the expression invalid.
	Error compile(const String &p_pattern, bool p_show_error = true);
	static Ref<RegEx> create_from_string(const String &p_pattern, bool p_show_error = true);

	bool is_valid() const { return code != nullptr; }
	String get_pattern() const { return pattern; }

	// The subject with the first match (or every match, with p_all) at or
	// after p_offset and before p_end (-1: the end) replaced. The replacement
	// may name groups as $1 or ${name}. An invalid expression gives "".
	String sub(const String &p_subject, const String &p_replacement, bool p_all = false, int p_offset = 0, int p_end = -1) const;

	RegEx() {}
	explicit RegEx(const String &p_pattern);
	~RegEx() override;
};
