#pragma once

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

#include <cstdint>

// Collects pieces of text and joins them into one String with one allocation.
// String pieces are kept by reference (shared buffers) and C strings by
// pointer: a C string passed to append must stay alive and unchanged until the
// last as_string call.
class StringBuilder {
	uint32_t string_length = 0;

	LocalVector<String> strings;
	LocalVector<const char *> c_strings;

	// One entry per piece: -1 for the next kept String, else the byte length of
	// the next C string.
	LocalVector<int32_t> appended_strings;

public:
	StringBuilder &append(const String &p_string);
	StringBuilder &append(const char *p_cstring);

	_FORCE_INLINE_ StringBuilder &operator+(const String &p_string) { return append(p_string); }
	_FORCE_INLINE_ StringBuilder &operator+(const char *p_cstring) { return append(p_cstring); }
	_FORCE_INLINE_ void operator+=(const String &p_string) { append(p_string); }
	_FORCE_INLINE_ void operator+=(const char *p_cstring) { append(p_cstring); }

	_FORCE_INLINE_ int num_strings_appended() const { return int(appended_strings.size()); }
	_FORCE_INLINE_ uint32_t get_string_length() const { return string_length; }

	String as_string() const;

	_FORCE_INLINE_ operator String() const { return as_string(); }
};
