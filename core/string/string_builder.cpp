#include "core/string/string_builder.h"

#include <cstring>

StringBuilder &StringBuilder::append(const String &p_string) {
	if (p_string.is_empty()) {
		return *this;
	}
	strings.push_back(p_string);
	appended_strings.push_back(-1);
	string_length += uint32_t(p_string.length());
	return *this;
}

StringBuilder &StringBuilder::append(const char *p_cstring) {
	const int32_t len = int32_t(strlen(p_cstring));
	c_strings.push_back(p_cstring);
	appended_strings.push_back(len);
	string_length += uint32_t(len);
	return *this;
}

String StringBuilder::as_string() const {
	if (string_length == 0) {
		return String();
	}

	String result;
	result.resize(int(string_length) + 1);
	char32_t *buffer = result.ptrw();

	uint32_t current_position = 0;
	uint32_t kept_string_elem = 0;
	uint32_t c_string_elem = 0;

	for (uint32_t i = 0; i < appended_strings.size(); i++) {
		const int32_t entry = appended_strings[i];
		if (entry == -1) {
			const String &s = strings[kept_string_elem++];
			memcpy(buffer + current_position, s.ptr(), size_t(s.length()) * sizeof(char32_t));
			current_position += uint32_t(s.length());
		} else {
			// Each byte becomes the code point of the same value.
			const unsigned char *s = reinterpret_cast<const unsigned char *>(c_strings[c_string_elem++]);
			for (int32_t j = 0; j < entry; j++) {
				buffer[current_position + uint32_t(j)] = char32_t(s[j]);
			}
			current_position += uint32_t(entry);
		}
	}
	buffer[current_position] = 0;
	return result;
}
