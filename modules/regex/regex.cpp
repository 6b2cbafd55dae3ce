#include "modules/regex/regex.h"

#include "core/error/error_macros.h"
#include "core/variant/variant.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <vector>

namespace {

// The byte offset in the UTF-8 form of p_text of the character at p_index.
size_t utf8_offset(const String &p_text, int p_index) {
	if (p_index <= 0) {
		return 0;
	}
	return size_t(p_text.substr(0, p_index).to_utf8().length());
}

} // namespace

void RegEx::_free_code() {
	if (code != nullptr) {
		pcre2_code_free(static_cast<pcre2_code *>(code));
		code = nullptr;
	}
}

void RegEx::clear() {
	_free_code();
	pattern = String();
}

Error RegEx::compile(const String &p_pattern, bool p_show_error) {
	clear();
	const CharString utf8 = p_pattern.to_utf8();
	int error_code = 0;
	PCRE2_SIZE error_offset = 0;
	pcre2_code *compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.get_data()), PCRE2_SIZE(utf8.length()), PCRE2_UTF, &error_code, &error_offset, nullptr);
	if (compiled == nullptr) {
		if (p_show_error) {
			PCRE2_UCHAR message[256];
			pcre2_get_error_message(error_code, message, sizeof(message));
			ERR_PRINT(vformat("RegEx compile error at offset %d: %s", int64_t(error_offset), String::utf8(reinterpret_cast<const char *>(message))));
		}
		return FAILED;
	}
	code = compiled;
	pattern = p_pattern;
	return OK;
}

Ref<RegEx> RegEx::create_from_string(const String &p_pattern, bool p_show_error) {
	Ref<RegEx> regex;
	regex.instantiate();
	regex->compile(p_pattern, p_show_error);
	return regex;
}

String RegEx::sub(const String &p_subject, const String &p_replacement, bool p_all, int p_offset, int p_end) const {
	ERR_FAIL_COND_V(!is_valid(), String());
	ERR_FAIL_COND_V(p_offset < 0, String());

	// Text after p_end takes no part in matching and is kept as it is.
	String subject = p_subject;
	String tail;
	if (p_end >= 0 && p_end < p_subject.length()) {
		subject = p_subject.substr(0, p_end);
		tail = p_subject.substr(p_end);
	}
	if (p_offset > subject.length()) {
		return p_subject;
	}

	const CharString subject_utf8 = subject.to_utf8();
	const CharString replacement_utf8 = p_replacement.to_utf8();
	uint32_t flags = PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
	if (p_all) {
		flags |= PCRE2_SUBSTITUTE_GLOBAL;
	}

	pcre2_code *compiled = static_cast<pcre2_code *>(code);
	pcre2_match_data *match = pcre2_match_data_create_from_pattern(compiled, nullptr);
	std::vector<PCRE2_UCHAR> output(size_t(subject_utf8.length()) + size_t(replacement_utf8.length()) + 1);
	PCRE2_SIZE output_length = output.size();
	int result = pcre2_substitute(compiled, reinterpret_cast<PCRE2_SPTR>(subject_utf8.get_data()), PCRE2_SIZE(subject_utf8.length()), utf8_offset(subject, p_offset), flags, match, nullptr,
			reinterpret_cast<PCRE2_SPTR>(replacement_utf8.get_data()), PCRE2_SIZE(replacement_utf8.length()), output.data(), &output_length);
	if (result == PCRE2_ERROR_NOMEMORY) {
		// The first pass measured the whole result; the second writes it.
		output.resize(output_length + 1);
		output_length = output.size();
		result = pcre2_substitute(compiled, reinterpret_cast<PCRE2_SPTR>(subject_utf8.get_data()), PCRE2_SIZE(subject_utf8.length()), utf8_offset(subject, p_offset), flags, match, nullptr,
				reinterpret_cast<PCRE2_SPTR>(replacement_utf8.get_data()), PCRE2_SIZE(replacement_utf8.length()), output.data(), &output_length);
	}
	pcre2_match_data_free(match);

	if (result < 0) {
		PCRE2_UCHAR message[256];
		pcre2_get_error_message(result, message, sizeof(message));
		ERR_FAIL_V_MSG(String(), vformat("RegEx substitution error: %s", String::utf8(reinterpret_cast<const char *>(message))));
	}
	return String::utf8(reinterpret_cast<const char *>(output.data()), int(output_length)) + tail;
}

RegEx::RegEx(const String &p_pattern) {
	compile(p_pattern);
}

RegEx::~RegEx() {
	_free_code();
}
