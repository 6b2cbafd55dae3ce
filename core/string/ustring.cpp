#include "core/string/ustring.h"

#include "core/crypto/crypto_core.h"
#include "core/io/ip_address.h"
#include "core/math/color.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/string/translation_server.h"
#include "core/templates/local_vector.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Reports a failed check whose condition text is fixed by the engine's
// documented output rather than by the source expression.
#define STR_FAIL_TEXT_V(m_text, m_retval, m_msg)                       \
	if (true) {                                                        \
		report_error(FUNCTION_STR, __FILE__, __LINE__, m_text, m_msg); \
		return m_retval;                                               \
	} else                                                             \
		((void)0)

namespace {

constexpr char32_t REPLACEMENT_CHAR = 0xFFFD;

String hex_text(uint64_t p_value) {
	return String::num_uint64(p_value, 16);
}

constexpr bool is_utf8_continuation(uint8_t c) {
	return c >= 0x80 && c <= 0xBF;
}

constexpr bool is_utf16_lead(uint32_t c) {
	return (c & 0xFFFFFC00) == 0xD800;
}

constexpr bool is_utf16_trail(uint32_t c) {
	return (c & 0xFFFFFC00) == 0xDC00;
}

// A new String holding p_len code points copied from p_src.
String string_from_block(const char32_t *p_src, int p_len) {
	String s;
	if (p_len > 0) {
		s.append_utf32_unchecked(p_src, p_len);
	}
	return s;
}

} // namespace

/*************************************************************************/
/*  Storage.                                                             */
/*************************************************************************/

Error String::resize(int p_size) {
	const Error err = _cowdata.resize(p_size);
	if (err == OK && p_size > 0) {
		_cowdata.ptrw()[p_size - 1] = 0;
	}
	return err;
}

char32_t String::unicode_at(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, length(), 0);
	return get_data()[p_idx];
}

/*************************************************************************/
/*  Construction.                                                        */
/*************************************************************************/

String::String(const char *p_cstr) {
	append_latin1(p_cstr);
}

String::String(const char *p_cstr, int p_clip_to_len) {
	if (!p_cstr || p_clip_to_len <= 0) {
		return;
	}
	int len = 0;
	while (len < p_clip_to_len && p_cstr[len]) {
		len++;
	}
	append_latin1(p_cstr, len);
}

String::String(const wchar_t *p_wstr) {
	*this += p_wstr;
}

String::String(const char32_t *p_str) {
	*this += p_str;
}

String::String(const char32_t *p_str, int p_clip_to_len) {
	if (!p_str || p_clip_to_len <= 0) {
		return;
	}
	int len = 0;
	while (len < p_clip_to_len && p_str[len]) {
		len++;
	}
	append_utf32(p_str, len);
}

String &String::operator=(const char *p_cstr) {
	String s(p_cstr);
	*this = std::move(s);
	return *this;
}

String &String::operator=(const wchar_t *p_wstr) {
	String s(p_wstr);
	*this = std::move(s);
	return *this;
}

String &String::operator=(const char32_t *p_str) {
	String s(p_str);
	*this = std::move(s);
	return *this;
}

String String::chr(char32_t p_char) {
	String s;
	s.append_utf32(&p_char, 1);
	return s;
}

String String::latin1(const char *p_cstr, int p_len) {
	String s;
	if (p_len < 0) {
		s.append_latin1(p_cstr);
	} else {
		s.append_latin1(p_cstr, p_len);
	}
	return s;
}

String String::utf8(const char *p_utf8, int p_len) {
	String s;
	s.append_utf8(p_utf8, p_len);
	return s;
}

String String::utf8(Span<uint8_t> p_bytes) {
	String s;
	if (p_bytes.size() > 0) {
		s.append_utf8(reinterpret_cast<const char *>(p_bytes.ptr()), int(p_bytes.size()));
	}
	return s;
}

String String::utf16(const char16_t *p_utf16, int p_len, bool p_default_little_endian) {
	String s;
	s.append_utf16(p_utf16, p_len, p_default_little_endian);
	return s;
}

String String::utf32(const char32_t *p_utf32, int p_len) {
	String s;
	s.append_utf32(p_utf32, p_len);
	return s;
}

/*************************************************************************/
/*  Decoders.                                                            */
/*************************************************************************/

void String::report_unicode_error(const String &p_message, bool p_critical) {
	if (p_critical) {
		String line = "Unicode parsing error, some characters were replaced with ";
		line += REPLACEMENT_CHAR;
		line += " (U+FFFD): ";
		print_error_line(line + p_message);
	} else {
		print_error_line("Unicode parsing error: " + p_message);
	}
}

void String::append_latin1(const char *p_cstr) {
	if (!p_cstr) {
		return;
	}
	append_latin1(p_cstr, int(strlen(p_cstr)));
}

void String::append_latin1(const char *p_cstr, int p_len) {
	if (!p_cstr || p_len <= 0) {
		return;
	}
	const int old_len = length();
	resize(old_len + p_len + 1);
	char32_t *dst = ptrw() + old_len;
	for (int i = 0; i < p_len; i++) {
		const uint8_t c = uint8_t(p_cstr[i]);
		if (c == 0) {
			report_unicode_error("Unexpected NUL character", true);
			dst[i] = REPLACEMENT_CHAR;
		} else {
			dst[i] = c;
		}
	}
}

Error String::append_ascii(const char *p_cstr, int p_len) {
	if (!p_cstr || p_len <= 0) {
		return OK;
	}
	const int old_len = length();
	resize(old_len + p_len + 1);
	char32_t *dst = ptrw() + old_len;
	Error result = OK;
	for (int i = 0; i < p_len; i++) {
		const uint8_t c = uint8_t(p_cstr[i]);
		if (c == 0) {
			report_unicode_error("Unexpected NUL character", true);
			dst[i] = REPLACEMENT_CHAR;
		} else if (c >= 0x80) {
			report_unicode_error("Invalid ASCII codepoint (" + hex_text(c) + ")", true);
			dst[i] = REPLACEMENT_CHAR;
			result = ERR_INVALID_DATA;
		} else {
			dst[i] = c;
		}
	}
	return result;
}

Error String::append_utf32(const char32_t *p_utf32, int p_len) {
	if (!p_utf32 || p_len <= 0) {
		return OK;
	}
	const int old_len = length();
	resize(old_len + p_len + 1);
	char32_t *dst = ptrw() + old_len;
	Error result = OK;
	for (int i = 0; i < p_len; i++) {
		const char32_t c = p_utf32[i];
		if (c == 0) {
			report_unicode_error("Unexpected NUL character", true);
			dst[i] = REPLACEMENT_CHAR;
			result = ERR_PARSE_ERROR;
		} else if (c >= 0xD800 && c <= 0xDFFF) {
			report_unicode_error("Unpaired surrogate (" + hex_text(c) + ")", true);
			dst[i] = REPLACEMENT_CHAR;
			result = ERR_PARSE_ERROR;
		} else if (c > 0x10FFFF) {
			report_unicode_error("Invalid unicode codepoint (" + hex_text(c) + ")", true);
			dst[i] = REPLACEMENT_CHAR;
			result = ERR_PARSE_ERROR;
		} else {
			dst[i] = c;
		}
	}
	return result;
}

void String::append_utf32_unchecked(const char32_t *p_utf32, int p_len) {
	if (!p_utf32 || p_len <= 0) {
		return;
	}
	const int old_len = length();
	resize(old_len + p_len + 1);
	memcpy(ptrw() + old_len, p_utf32, size_t(p_len) * sizeof(char32_t));
}

Error String::append_utf8(const char *p_utf8, int p_len) {
	if (!p_utf8) {
		return ERR_INVALID_DATA;
	}
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_utf8);
	if (uint32_t(p_len) > 2) {
		// Short-circuit order keeps the mark test inside a zero-terminated text
		// of unknown length: a byte is read only after its predecessor was non-zero.
		if (src[0] == 0xEF && src[1] == 0xBB && src[2] == 0xBF) {
			src += 3;
			if (p_len > 0) {
				p_len -= 3;
			}
		}
		if (p_len < 0) {
			p_len = int(strlen(reinterpret_cast<const char *>(src)));
		}
	}
	if (p_len <= 0) {
		return OK;
	}

	const int old_len = length();
	// One character per byte at most; shrunk once at the end.
	resize(old_len + p_len + 1);
	char32_t *dst = ptrw() + old_len;
	int written = 0;
	bool decode_error = false;

	const int len = p_len;
	auto byte_at = [src, len](int p_index) -> uint8_t {
		return p_index < len ? src[p_index] : 0;
	};
	auto fail = [&](const String &p_message, bool p_critical, int p_consumed, int &r_pos) {
		report_unicode_error(p_message, p_critical);
		dst[written++] = REPLACEMENT_CHAR;
		decode_error = true;
		r_pos += p_consumed;
	};

	int pos = 0;
	while (pos < len && src[pos] != 0) {
#ifdef __SSE2__
		// Runs of plain ASCII sixteen bytes at a time; the output has room for
		// them, as it has for one code point per byte read.
		while (pos + 16 <= len) {
			const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + pos));
			const __m128i zero = _mm_setzero_si128();
			if ((_mm_movemask_epi8(block) | _mm_movemask_epi8(_mm_cmpeq_epi8(block, zero))) != 0) {
				break;
			}
			const __m128i low = _mm_unpacklo_epi8(block, zero);
			const __m128i high = _mm_unpackhi_epi8(block, zero);
			__m128i *out = reinterpret_cast<__m128i *>(dst + written);
			_mm_storeu_si128(out, _mm_unpacklo_epi16(low, zero));
			_mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, zero));
			_mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high, zero));
			_mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high, zero));
			written += 16;
			pos += 16;
		}
#endif
		// Runs of plain ASCII (no high bit, no 0 byte) four bytes at a time.
		while (pos + 4 <= len) {
			uint32_t word;
			memcpy(&word, src + pos, sizeof(word));
			const uint32_t has_zero = (word - 0x01010101u) & ~word & 0x80808080u;
			if ((word & 0x80808080u) != 0 || has_zero != 0) {
				break;
			}
			dst[written] = src[pos];
			dst[written + 1] = src[pos + 1];
			dst[written + 2] = src[pos + 2];
			dst[written + 3] = src[pos + 3];
			written += 4;
			pos += 4;
		}
		if (pos >= len || src[pos] == 0) {
			break;
		}
		const uint8_t lead = src[pos];
		if (lead < 0x80) {
			dst[written++] = lead;
			pos++;
		} else if (lead >= 0xC0 && lead <= 0xDF) {
			if (pos + 1 >= len) {
				fail("Missing " + hex_text(lead) + " UTF-8 continuation byte", true, 1, pos);
				continue;
			}
			const uint8_t c2 = src[pos + 1];
			if (!is_utf8_continuation(c2)) {
				fail("Byte " + hex_text(c2) + " is not a correct continuation byte after " + hex_text(lead), false, 1, pos);
				continue;
			}
			const char32_t cp = (char32_t(lead & 0x1F) << 6) | (c2 & 0x3F);
			if (cp < 0x80) {
				fail("Overlong encoding (" + hex_text(lead) + " " + hex_text(c2) + ")", false, 1, pos);
				continue;
			}
			dst[written++] = cp;
			pos += 2;
		} else if (lead >= 0xE0 && lead <= 0xEF) {
			const uint8_t c2 = byte_at(pos + 1);
			if (c2 == 0) {
				fail("Missing " + hex_text(lead) + " UTF-8 continuation byte", true, 1, pos);
				continue;
			}
			const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
			const uint8_t high = lead == 0xED ? 0x9F : 0xBF;
			if (c2 < low || c2 > high) {
				fail("Byte " + hex_text(c2) + " is not a correct continuation byte after " + hex_text(lead), false, 1, pos);
				continue;
			}
			const uint8_t c3 = byte_at(pos + 2);
			if (c3 == 0) {
				fail("Missing " + hex_text(lead) + " " + hex_text(c2) + " UTF-8 continuation byte", true, 1, pos);
				continue;
			}
			if (!is_utf8_continuation(c3)) {
				fail("Byte " + hex_text(c3) + " is not a correct continuation byte after " + hex_text(lead) + " " + hex_text(c2), false, 2, pos);
				continue;
			}
			dst[written++] = (char32_t(lead & 0x0F) << 12) | (char32_t(c2 & 0x3F) << 6) | (c3 & 0x3F);
			pos += 3;
		} else if (lead >= 0xF0 && lead <= 0xF7) {
			const uint8_t c2 = byte_at(pos + 1);
			if (c2 == 0) {
				fail("Missing " + hex_text(lead) + " UTF-8 continuation byte", true, 1, pos);
				continue;
			}
			const uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
			const uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
			if (c2 < low || c2 > high) {
				fail("Byte " + hex_text(c2) + " is not a correct continuation byte after " + hex_text(lead), false, 1, pos);
				continue;
			}
			const uint8_t c3 = byte_at(pos + 2);
			if (c3 == 0) {
				fail("Missing " + hex_text(lead) + " " + hex_text(c2) + " UTF-8 continuation byte", true, 1, pos);
				continue;
			}
			if (!is_utf8_continuation(c3)) {
				fail("Byte " + hex_text(c3) + " is not a correct continuation byte after " + hex_text(lead) + " " + hex_text(c2), false, 2, pos);
				continue;
			}
			const uint8_t c4 = byte_at(pos + 3);
			if (c4 == 0) {
				fail("Missing " + hex_text(lead) + " " + hex_text(c2) + " " + hex_text(c3) + " UTF-8 continuation byte", true, 1, pos);
				continue;
			}
			if (!is_utf8_continuation(c4)) {
				fail("Byte " + hex_text(c4) + " is not a correct continuation byte after " + hex_text(lead) + " " + hex_text(c2) + " " + hex_text(c3), false, 3, pos);
				continue;
			}
			const char32_t cp = (char32_t(lead & 0x07) << 18) | (char32_t(c2 & 0x3F) << 12) | (char32_t(c3 & 0x3F) << 6) | (c4 & 0x3F);
			if (cp > 0x10FFFF) {
				fail("Invalid unicode codepoint (" + itos(cp) + ")", true, 1, pos);
				continue;
			}
			dst[written++] = cp;
			pos += 4;
		} else {
			fail("Invalid UTF-8 leading byte (" + hex_text(lead) + ")", true, 1, pos);
		}
	}

	if (old_len + written == 0) {
		resize(0);
	} else {
		resize(old_len + written + 1);
	}
	return decode_error ? ERR_INVALID_DATA : OK;
}

Error String::append_utf16(const char16_t *p_utf16, int p_len, bool p_default_little_endian) {
	if (!p_utf16) {
		return ERR_INVALID_DATA;
	}
	constexpr bool host_little_endian = std::endian::native == std::endian::little;
	bool swap = p_default_little_endian != host_little_endian;
	const char16_t *src = p_utf16;
	if (p_len != 0) {
		const char16_t mark = src[0];
		if (mark == 0xFEFF || mark == 0xFFFE) {
			// A mark that reads FEFF in host order means the text is in host order.
			swap = mark == 0xFFFE;
			src++;
			if (p_len > 0) {
				p_len--;
			}
		}
	}

	int count = 0;
	while ((p_len < 0 || count < p_len) && src[count] != 0) {
		count++;
	}
	auto unit = [src, swap](int p_index) -> uint32_t {
		const char16_t c = src[p_index];
		return swap ? uint32_t(char16_t((c << 8) | (c >> 8))) : uint32_t(c);
	};

	// Sizing pass; it also reports every unpaired surrogate.
	int chars = 0;
	bool decode_error = false;
	uint32_t prev = 0;
	bool after_lead = false;
	for (int i = 0; i < count; i++) {
		const uint32_t c = unit(i);
		if (is_utf16_lead(c)) {
			if (after_lead) {
				report_unicode_error("Unpaired lead surrogate (" + hex_text(prev) + " [trail?] " + hex_text(c) + ")");
				decode_error = true;
			}
			after_lead = true;
			chars++;
		} else if (is_utf16_trail(c)) {
			if (after_lead) {
				// Completes the pair counted at its lead.
			} else {
				report_unicode_error("Unpaired trail surrogate (" + hex_text(prev) + " [lead?] " + hex_text(c) + ")");
				decode_error = true;
				chars++;
			}
			after_lead = false;
		} else {
			after_lead = false;
			chars++;
		}
		prev = c;
	}
	if (after_lead) {
		report_unicode_error("Unpaired lead surrogate (" + hex_text(prev) + " [eol])");
		decode_error = true;
	}
	if (chars == 0) {
		return OK;
	}

	const int old_len = length();
	resize(old_len + chars + 1);
	char32_t *dst = ptrw() + old_len;
	for (int i = 0; i < count; i++) {
		const uint32_t c = unit(i);
		if (is_utf16_lead(c) && i + 1 < count && is_utf16_trail(unit(i + 1))) {
			*dst++ = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
			i++;
		} else {
			*dst++ = c;
		}
	}
	return decode_error ? ERR_PARSE_ERROR : OK;
}

/*************************************************************************/
/*  Operators.                                                           */
/*************************************************************************/

bool String::operator==(const String &p_str) const {
	const int len = length();
	if (len != p_str.length()) {
		return false;
	}
	return len == 0 || memcmp(ptr(), p_str.ptr(), size_t(len) * sizeof(char32_t)) == 0;
}

bool String::operator==(const char *p_cstr) const {
	const int len = length();
	const size_t other_len = strlen(p_cstr);
	if (size_t(len) != other_len) {
		return false;
	}
	const char32_t *s = get_data();
	for (int i = 0; i < len; i++) {
		if (s[i] != char32_t(uint8_t(p_cstr[i]))) {
			return false;
		}
	}
	return true;
}

bool String::operator==(const char32_t *p_str) const {
	const int len = length();
	const char32_t *s = get_data();
	int i = 0;
	for (; i < len; i++) {
		if (p_str[i] == 0 || s[i] != p_str[i]) {
			return false;
		}
	}
	return p_str[i] == 0;
}

bool operator==(const char *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator!=(const char *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool String::operator<(const String &p_str) const {
	if (is_empty()) {
		return !p_str.is_empty();
	}
	if (p_str.is_empty()) {
		return false;
	}
	const char32_t *a = get_data();
	const char32_t *b = p_str.get_data();
	while (*a && *a == *b) {
		a++;
		b++;
	}
	return uint32_t(*a) < uint32_t(*b);
}

String String::operator+(const String &p_str) const {
	String res = *this;
	if (res.is_empty()) {
		return p_str;
	}
	res.append_utf32_unchecked(p_str.get_data(), p_str.length());
	return res;
}

String String::operator+(const char *p_cstr) const {
	String res = *this;
	res.append_latin1(p_cstr);
	return res;
}

String String::operator+(char32_t p_char) const {
	String res = *this;
	res.append_utf32(&p_char, 1);
	return res;
}

String operator+(const char *p_chr, const String &p_str) {
	return String(p_chr) + p_str;
}

String operator+(char32_t p_chr, const String &p_str) {
	return String::chr(p_chr) + p_str;
}

String &String::operator+=(const String &p_str) {
	if (is_empty()) {
		*this = p_str;
		return *this;
	}
	// Holding a reference keeps the other text alive and unchanged while this
	// buffer grows, also when both are the same String.
	const String other = p_str;
	append_utf32_unchecked(other.get_data(), other.length());
	return *this;
}

String &String::operator+=(const char *p_cstr) {
	append_latin1(p_cstr);
	return *this;
}

String &String::operator+=(const char32_t *p_str) {
	if (!p_str) {
		return *this;
	}
	int len = 0;
	while (p_str[len]) {
		len++;
	}
	append_utf32(p_str, len);
	return *this;
}

String &String::operator+=(const wchar_t *p_wstr) {
	if (!p_wstr) {
		return *this;
	}
	String decoded;
	if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
		decoded.append_utf16(reinterpret_cast<const char16_t *>(p_wstr), -1, true);
	} else {
		int len = 0;
		while (p_wstr[len]) {
			len++;
		}
		decoded.append_utf32(reinterpret_cast<const char32_t *>(p_wstr), len);
	}
	return *this += decoded;
}

String &String::operator+=(char32_t p_char) {
	append_utf32(&p_char, 1);
	return *this;
}

/*************************************************************************/
/*  Encoders.                                                            */
/*************************************************************************/

CharString String::ascii(bool p_allow_extended) const {
	if (is_empty()) {
		return CharString();
	}
	CharString cs;
	cs.resize(size());
	char *dst = cs.ptrw();
	const char32_t *src = get_data();
	const char32_t max = p_allow_extended ? 0xFF : 0x7F;
	for (int i = 0; i < size(); i++) {
		const char32_t c = src[i];
		if (c <= max) {
			dst[i] = char(c);
		} else {
			report_unicode_error("Invalid unicode codepoint (" + hex_text(c) + "), cannot represent as ASCII/Latin-1");
			dst[i] = 0x20;
		}
	}
	return cs;
}

// The number of code points at the start of p_src, up to p_len, that are
// ASCII, counted sixteen at a time (a shorter tail is left to the caller).
static _FORCE_INLINE_ int utf8_ascii_run(const char32_t *p_src, int p_len) {
	int n = 0;
#ifdef __SSE2__
	const __m128i high_bits = _mm_set1_epi32(~0x7F);
	while (n + 16 <= p_len) {
		const __m128i *in = reinterpret_cast<const __m128i *>(p_src + n);
		const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(in), _mm_loadu_si128(in + 1)), _mm_or_si128(_mm_loadu_si128(in + 2), _mm_loadu_si128(in + 3)));
		if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, high_bits), _mm_setzero_si128())) != 0xFFFF) {
			break;
		}
		n += 16;
	}
#else
	(void)p_src;
	(void)p_len;
#endif
	return n;
}

CharString String::to_utf8(Vector<uint8_t> *r_ch_length_map) const {
	const int len = length();
	if (len == 0) {
		return CharString();
	}
	const char32_t *src = get_data();
	uint8_t *map = nullptr;
	if (r_ch_length_map) {
		r_ch_length_map->resize(len);
		map = r_ch_length_map->ptrw();
	}

	int64_t bytes = 0;
	for (int i = 0; i < len; i++) {
		if (!map) {
			const int run = utf8_ascii_run(src + i, len - i);
			bytes += run;
			i += run;
		}
		// Runs of ASCII four code points at a time.
		while (i + 4 <= len && (src[i] | src[i + 1] | src[i + 2] | src[i + 3]) <= 0x7F) {
			if (map) {
				map[i] = map[i + 1] = map[i + 2] = map[i + 3] = 1;
			}
			bytes += 4;
			i += 4;
		}
		if (i >= len) {
			break;
		}
		const uint32_t c = src[i];
		int n;
		if (c <= 0x7F) {
			n = 1;
		} else if (c <= 0x7FF) {
			n = 2;
		} else if (c <= 0xFFFF) {
			n = 3;
		} else if (c <= 0x1FFFFF) {
			n = 4;
		} else if (c <= 0x3FFFFFF) {
			report_unicode_error("Invalid unicode codepoint (" + hex_text(c) + ")");
			n = 5;
		} else if (c <= 0x7FFFFFFF) {
			report_unicode_error("Invalid unicode codepoint (" + hex_text(c) + ")");
			n = 6;
		} else {
			report_unicode_error("Invalid unicode codepoint (" + hex_text(c) + "), cannot represent as UTF-8", true);
			n = 3;
		}
		bytes += n;
		if (map) {
			map[i] = uint8_t(n);
		}
	}

	CharString utf8s;
	ERR_FAIL_COND_V(bytes >= INT_MAX, utf8s);
	utf8s.resize(int(bytes + 1));
	uint8_t *dst = reinterpret_cast<uint8_t *>(utf8s.ptrw());
	for (int i = 0; i < len; i++) {
#ifdef __SSE2__
		// Runs of ASCII sixteen code points at a time.
		while (i + 16 <= len) {
			const __m128i *in = reinterpret_cast<const __m128i *>(src + i);
			const __m128i a = _mm_loadu_si128(in);
			const __m128i b = _mm_loadu_si128(in + 1);
			const __m128i c = _mm_loadu_si128(in + 2);
			const __m128i d = _mm_loadu_si128(in + 3);
			const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
			if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, _mm_set1_epi32(~0x7F)), _mm_setzero_si128())) != 0xFFFF) {
				break;
			}
			_mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
			dst += 16;
			i += 16;
		}
#endif
		while (i + 4 <= len && (src[i] | src[i + 1] | src[i + 2] | src[i + 3]) <= 0x7F) {
			dst[0] = uint8_t(src[i]);
			dst[1] = uint8_t(src[i + 1]);
			dst[2] = uint8_t(src[i + 2]);
			dst[3] = uint8_t(src[i + 3]);
			dst += 4;
			i += 4;
		}
		if (i >= len) {
			break;
		}
		const uint32_t c = src[i];
		if (c <= 0x7F) {
			*dst++ = uint8_t(c);
		} else if (c <= 0x7FF) {
			*dst++ = uint8_t(0xC0 | (c >> 6));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		} else if (c <= 0xFFFF) {
			*dst++ = uint8_t(0xE0 | (c >> 12));
			*dst++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		} else if (c <= 0x1FFFFF) {
			*dst++ = uint8_t(0xF0 | (c >> 18));
			*dst++ = uint8_t(0x80 | ((c >> 12) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		} else if (c <= 0x3FFFFFF) {
			*dst++ = uint8_t(0xF8 | (c >> 24));
			*dst++ = uint8_t(0x80 | ((c >> 18) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 12) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		} else if (c <= 0x7FFFFFFF) {
			*dst++ = uint8_t(0xFC | (c >> 30));
			*dst++ = uint8_t(0x80 | ((c >> 24) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 18) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 12) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		} else {
			report_unicode_error("Non scalar value (" + hex_text(c) + ")", true);
			*dst++ = 0xEF;
			*dst++ = 0xBF;
			*dst++ = 0xBD;
		}
	}
	*dst = 0;
	return utf8s;
}

Char16String String::to_utf16() const {
	const int len = length();
	if (len == 0) {
		return Char16String();
	}
	const char32_t *src = get_data();
	int64_t units = 0;
	for (int i = 0; i < len; i++) {
		const uint32_t c = src[i];
		if (c <= 0xFFFF) {
			if (c >= 0xD800 && c <= 0xDFFF) {
				report_unicode_error("Unpaired surrogate (" + hex_text(c) + ")");
			}
			units += 1;
		} else if (c <= 0x10FFFF) {
			units += 2;
		} else {
			report_unicode_error("Invalid unicode codepoint (" + hex_text(c) + "), cannot represent as UTF-16", true);
			units += 1;
		}
	}

	Char16String utf16s;
	ERR_FAIL_COND_V(units >= INT_MAX, utf16s);
	utf16s.resize(int(units + 1));
	char16_t *dst = utf16s.ptrw();
	for (int i = 0; i < len; i++) {
		const uint32_t c = src[i];
		if (c <= 0xFFFF) {
			*dst++ = char16_t(c);
		} else if (c <= 0x10FFFF) {
			*dst++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
			*dst++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
		} else {
			*dst++ = char16_t(0xFFFD);
		}
	}
	*dst = 0;
	return utf16s;
}

Vector<uint8_t> String::to_ascii_buffer() const {
	Vector<uint8_t> out;
	if (is_empty()) {
		return out;
	}
	const CharString cs = ascii();
	out.resize(cs.length());
	memcpy(out.ptrw(), cs.get_data(), size_t(cs.length()));
	return out;
}

Vector<uint8_t> String::to_utf8_buffer() const {
	Vector<uint8_t> out;
	if (is_empty()) {
		return out;
	}
	const CharString cs = to_utf8();
	out.resize(cs.length());
	memcpy(out.ptrw(), cs.get_data(), size_t(cs.length()));
	return out;
}

Vector<uint8_t> String::to_utf16_buffer() const {
	Vector<uint8_t> out;
	if (is_empty()) {
		return out;
	}
	const Char16String cs = to_utf16();
	const int units = cs.length();
	out.resize(int64_t(units) * 2);
	uint8_t *dst = out.ptrw();
	const char16_t *src = cs.get_data();
	for (int i = 0; i < units; i++) {
		dst[i * 2] = uint8_t(src[i] & 0xFF);
		dst[i * 2 + 1] = uint8_t(src[i] >> 8);
	}
	return out;
}

Vector<uint8_t> String::to_utf32_buffer() const {
	Vector<uint8_t> out;
	const int len = length();
	if (len == 0) {
		return out;
	}
	out.resize(int64_t(len) * 4);
	uint8_t *dst = out.ptrw();
	const char32_t *src = get_data();
	for (int i = 0; i < len; i++) {
		const uint32_t c = src[i];
		dst[i * 4] = uint8_t(c);
		dst[i * 4 + 1] = uint8_t(c >> 8);
		dst[i * 4 + 2] = uint8_t(c >> 16);
		dst[i * 4 + 3] = uint8_t(c >> 24);
	}
	return out;
}

Vector<uint8_t> String::to_wchar_buffer() const {
	// The bytes of the platform's wide characters: UTF-16 where they are 16-bit.
	if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
		return to_utf16_buffer();
	} else {
		return to_utf32_buffer();
	}
}

namespace {

// The OS's code-page conversion; an OS without one converts nothing.
template <typename O>
Vector<uint8_t> os_string_to_multibyte(O *p_os, const String &p_encoding, const String &p_string) {
	if constexpr (requires { p_os->string_to_multibyte(p_encoding, p_string); }) {
		if (p_os) {
			return p_os->string_to_multibyte(p_encoding, p_string);
		}
	}
	return Vector<uint8_t>();
}

} // namespace

Vector<uint8_t> String::to_multibyte_char_buffer(const String &p_encoding) const {
	if (is_empty()) {
		return Vector<uint8_t>();
	}
	return os_string_to_multibyte(OS::get_singleton(), p_encoding, *this);
}

/*************************************************************************/
/*  Digests and hashes.                                                  */
/*************************************************************************/

String String::hex_encode_buffer(const uint8_t *p_buffer, int p_len) {
	static const char hex[] = "0123456789abcdef";
	String s;
	if (p_len <= 0) {
		return s;
	}
	s.resize(p_len * 2 + 1);
	char32_t *dst = s.ptrw();
	for (int i = 0; i < p_len; i++) {
		dst[i * 2] = char32_t(hex[p_buffer[i] >> 4]);
		dst[i * 2 + 1] = char32_t(hex[p_buffer[i] & 0xF]);
	}
	return s;
}

String String::hex_of_md5(const uint8_t *p_md5) {
	return hex_encode_buffer(p_md5, 16);
}

String String::md5_text() const {
	const CharString cs = to_utf8();
	uint8_t digest[16];
	CryptoCore::md5(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length(), digest);
	return hex_encode_buffer(digest, 16);
}

String String::sha1_text() const {
	const CharString cs = to_utf8();
	uint8_t digest[20];
	CryptoCore::sha1(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length(), digest);
	return hex_encode_buffer(digest, 20);
}

String String::sha256_text() const {
	const CharString cs = to_utf8();
	uint8_t digest[32];
	CryptoCore::sha256(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length(), digest);
	return hex_encode_buffer(digest, 32);
}

Vector<uint8_t> String::md5_buffer() const {
	const CharString cs = to_utf8();
	Vector<uint8_t> out;
	out.resize(16);
	CryptoCore::md5(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length(), out.ptrw());
	return out;
}

Vector<uint8_t> String::sha1_buffer() const {
	const CharString cs = to_utf8();
	Vector<uint8_t> out;
	out.resize(20);
	CryptoCore::sha1(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length(), out.ptrw());
	return out;
}

Vector<uint8_t> String::sha256_buffer() const {
	const CharString cs = to_utf8();
	Vector<uint8_t> out;
	out.resize(32);
	CryptoCore::sha256(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length(), out.ptrw());
	return out;
}

uint32_t String::hash() const {
	return hash(get_data());
}

uint64_t String::hash64() const {
	uint64_t h = 5381;
	for (const char32_t *c = get_data(); *c; c++) {
		h = h * 33 + *c;
	}
	return h;
}

uint32_t String::hash(const char *p_cstr) {
	uint32_t h = 5381;
	if (!p_cstr) {
		return h;
	}
	for (const uint8_t *c = reinterpret_cast<const uint8_t *>(p_cstr); *c; c++) {
		h = h * 33 + *c;
	}
	return h;
}

uint32_t String::hash(const char *p_cstr, int p_len) {
	uint32_t h = 5381;
	for (int i = 0; i < p_len; i++) {
		h = h * 33 + uint8_t(p_cstr[i]);
	}
	return h;
}

uint32_t String::hash(const char32_t *p_str) {
	uint32_t h = 5381;
	if (!p_str) {
		return h;
	}
	for (; *p_str; p_str++) {
		h = h * 33 + *p_str;
	}
	return h;
}

uint32_t String::hash(const char32_t *p_str, int p_len) {
	uint32_t h = 5381;
	for (int i = 0; i < p_len; i++) {
		h = h * 33 + p_str[i];
	}
	return h;
}

String translate_text(const String &p_text, const String &p_context) {
	TranslationServer *ts = TranslationServer::get_singleton();
	if (!ts) {
		return p_text;
	}
	const StringName translated = ts->translate(StringName(p_text), StringName(p_context));
	return String(translated);
}

/*************************************************************************/
/*  Comparison.                                                          */
/*************************************************************************/

namespace {

template <bool CASE_INSENSITIVE>
signed char plain_compare(const String &p_a, const String &p_b) {
	if (p_a.is_empty() && p_b.is_empty()) {
		return 0;
	}
	if (p_a.is_empty()) {
		return -1;
	}
	if (p_b.is_empty()) {
		return 1;
	}
	const char32_t *a = p_a.get_data();
	const char32_t *b = p_b.get_data();
	while (true) {
		if (*b == 0) {
			return *a == 0 ? 0 : 1;
		}
		if (*a == 0) {
			return -1;
		}
		char32_t ca = *a;
		char32_t cb = *b;
		if constexpr (CASE_INSENSITIVE) {
			ca = unicode_to_upper(ca);
			cb = unicode_to_upper(cb);
		}
		if (ca < cb) {
			return -1;
		}
		if (ca > cb) {
			return 1;
		}
		a++;
		b++;
	}
}

// Natural order from the current positions on: leading dots first, then digit
// runs compared by value and other characters one by one.
signed char natural_compare(const char32_t *a, const char32_t *b, bool p_case_insensitive) {
	while (*a == '.' || *b == '.') {
		if (*a != '.') {
			return 1;
		}
		if (*b != '.') {
			return -1;
		}
		a++;
		b++;
		if (*a == 0 && *b == 0) {
			return 0;
		}
		if (*b == 0) {
			return 1;
		}
		if (*a == 0) {
			return -1;
		}
	}
	if (*a == 0) {
		return *b == 0 ? 0 : -1;
	}
	if (*b == 0) {
		return 1;
	}
	while (true) {
		if (is_digit(*a)) {
			if (!is_digit(*b)) {
				return -1;
			}
			while (*a == '0') {
				a++;
			}
			while (*b == '0') {
				b++;
			}
			int len_a = 0;
			while (is_digit(a[len_a])) {
				len_a++;
			}
			int len_b = 0;
			while (is_digit(b[len_b])) {
				len_b++;
			}
			if (len_a != len_b) {
				return len_a < len_b ? -1 : 1;
			}
			for (int i = 0; i < len_a; i++) {
				if (a[i] != b[i]) {
					return a[i] < b[i] ? -1 : 1;
				}
			}
			a += len_a;
			b += len_b;
		} else if (is_digit(*b)) {
			return 1;
		} else {
			char32_t ca = *a;
			char32_t cb = *b;
			if (p_case_insensitive) {
				ca = unicode_to_upper(ca);
				cb = unicode_to_upper(cb);
			}
			if (ca < cb) {
				return -1;
			}
			if (ca > cb) {
				return 1;
			}
			a++;
			b++;
		}
		if (*a == 0) {
			return *b == 0 ? 0 : -1;
		}
		if (*b == 0) {
			return 1;
		}
	}
}

signed char file_compare(const char32_t *a, const char32_t *b, bool p_case_insensitive) {
	// Names starting with "_" sort before other names, after those starting with ".".
	while (*a && *b && (*a == '_' || *b == '_')) {
		if (*a == '_' && *b == '_') {
			a++;
			b++;
		} else if (*a == '_') {
			return *b == '.' ? 1 : -1;
		} else {
			return *a == '.' ? -1 : 1;
		}
	}
	return natural_compare(a, b, p_case_insensitive);
}

} // namespace

signed char String::casecmp_to(const String &p_str) const {
	return plain_compare<false>(*this, p_str);
}

signed char String::nocasecmp_to(const String &p_str) const {
	return plain_compare<true>(*this, p_str);
}

signed char String::naturalcasecmp_to(const String &p_str) const {
	return natural_compare(get_data(), p_str.get_data(), false);
}

signed char String::naturalnocasecmp_to(const String &p_str) const {
	return natural_compare(get_data(), p_str.get_data(), true);
}

signed char String::filecasecmp_to(const String &p_str) const {
	return file_compare(get_data(), p_str.get_data(), false);
}

signed char String::filenocasecmp_to(const String &p_str) const {
	return file_compare(get_data(), p_str.get_data(), true);
}

/*************************************************************************/
/*  Search.                                                              */
/*************************************************************************/

namespace {

// Forward search of p_needle (p_needle_len units, read through p_read) from a
// start that negative values count from the end of.
template <typename C, typename Eq>
int find_common(const String &p_str, const C *p_needle, int p_needle_len, int p_from, Eq p_eq) {
	const int len = p_str.length();
	int64_t from = p_from;
	if (from < 0) {
		from += int64_t(len) - p_needle_len + 1;
	}
	if (from < 0 || from > int64_t(len) - p_needle_len || p_needle_len == 0) {
		return -1;
	}
	const char32_t *src = p_str.get_data();
	for (int64_t i = from; i <= int64_t(len) - p_needle_len; i++) {
		bool found = true;
		for (int j = 0; j < p_needle_len; j++) {
			if (!p_eq(src[i + j], p_needle[j])) {
				found = false;
				break;
			}
		}
		if (found) {
			return int(i);
		}
	}
	return -1;
}

template <typename C, typename Eq>
int rfind_common(const String &p_str, const C *p_needle, int p_needle_len, int p_from, Eq p_eq) {
	const int len = p_str.length();
	int64_t from = p_from;
	if (from < 0) {
		from += int64_t(len) - p_needle_len + 1;
	}
	if (from < 0 || from > int64_t(len) - p_needle_len || p_needle_len == 0) {
		return -1;
	}
	const char32_t *src = p_str.get_data();
	for (int64_t i = from; i >= 0; i--) {
		bool found = true;
		for (int j = 0; j < p_needle_len; j++) {
			if (!p_eq(src[i + j], p_needle[j])) {
				found = false;
				break;
			}
		}
		if (found) {
			return int(i);
		}
	}
	return -1;
}

} // namespace

int String::find(const String &p_str, int p_from) const {
	const int n = p_str.length();
	const char32_t *needle = p_str.get_data();
	if (n == 1) {
		int64_t from = p_from;
		const int len = length();
		if (from < 0) {
			from += len;
		}
		if (from < 0 || from >= len) {
			return -1;
		}
		const char32_t *src = get_data();
		for (int64_t i = from; i < len; i++) {
			if (src[i] == needle[0]) {
				return int(i);
			}
		}
		return -1;
	}
	const int len = length();
	int64_t from = p_from;
	if (from < 0) {
		from += int64_t(len) - n + 1;
	}
	if (from < 0 || from > int64_t(len) - n || n == 0) {
		return -1;
	}
	const char32_t *src = get_data();
	const size_t bytes = size_t(n) * sizeof(char32_t);
	for (int64_t i = from; i <= int64_t(len) - n; i++) {
		if (src[i] == needle[0] && memcmp(src + i, needle, bytes) == 0) {
			return int(i);
		}
	}
	return -1;
}

int String::find(const char *p_str, int p_from) const {
	const int n = int(strlen(p_str));
	return find_common(*this, p_str, n, p_from, [](char32_t a, char b) { return a == char32_t(uint8_t(b)); });
}

int String::find_char(char32_t p_char, int p_from) const {
	const int len = length();
	int64_t from = p_from;
	if (from < 0) {
		from += len;
	}
	if (from < 0 || from >= len) {
		return -1;
	}
	const char32_t *src = get_data();
	for (int64_t i = from; i < len; i++) {
		if (src[i] == p_char) {
			return int(i);
		}
	}
	return -1;
}

int String::findn(const String &p_str, int p_from) const {
	return find_common(*this, p_str.get_data(), p_str.length(), p_from, [](char32_t a, char32_t b) {
		return unicode_to_lower(a) == unicode_to_lower(b);
	});
}

int String::findn(const char *p_str, int p_from) const {
	const int n = int(strlen(p_str));
	// Bytes are read as signed values, so 80 to FF never match.
	return find_common(*this, p_str, n, p_from, [](char32_t a, char b) {
		return int(b) >= 0 && unicode_to_lower(a) == unicode_to_lower(char32_t(b));
	});
}

int String::rfind(const String &p_str, int p_from) const {
	return rfind_common(*this, p_str.get_data(), p_str.length(), p_from, [](char32_t a, char32_t b) { return a == b; });
}

int String::rfind_char(char32_t p_char, int p_from) const {
	const int len = length();
	int64_t from = p_from;
	if (from < 0) {
		from += len;
	}
	if (from < 0 || from >= len) {
		return -1;
	}
	const char32_t *src = get_data();
	for (int64_t i = from; i >= 0; i--) {
		if (src[i] == p_char) {
			return int(i);
		}
	}
	return -1;
}

int String::rfindn(const String &p_str, int p_from) const {
	return rfind_common(*this, p_str.get_data(), p_str.length(), p_from, [](char32_t a, char32_t b) {
		return unicode_to_lower(a) == unicode_to_lower(b);
	});
}

int String::find_first_of_strings(const Vector<String> &p_strings, int p_from, int *r_key) const {
	if (p_from < 0 || p_strings.is_empty() || is_empty()) {
		return -1;
	}
	const int len = length();
	const char32_t *src = get_data();
	const int count = int(p_strings.size());
	const String *keys = p_strings.ptr();
	for (int i = p_from; i < len; i++) {
		for (int k = 0; k < count; k++) {
			const int n = keys[k].length();
			if (n > len - i) {
				continue;
			}
			if (n == 0 || memcmp(src + i, keys[k].get_data(), size_t(n) * sizeof(char32_t)) == 0) {
				if (r_key) {
					*r_key = k;
				}
				return i;
			}
		}
	}
	return -1;
}

int String::_count(const String &p_string, int p_from, int p_to, bool p_case_insensitive) const {
	const int len = length();
	const int n = p_string.length();
	if (n == 0 || n > len || p_from < 0 || p_to < 0) {
		return 0;
	}
	if (p_to == 0) {
		p_to = len;
	} else if (p_from >= p_to) {
		return 0;
	}
	const String range = (p_from == 0 && p_to == len) ? *this : substr(p_from, p_to - p_from);
	int c = 0;
	int idx = 0;
	while (true) {
		idx = p_case_insensitive ? range.findn(p_string, idx) : range.find(p_string, idx);
		if (idx == -1) {
			break;
		}
		c++;
		idx += n;
	}
	return c;
}

int String::count(const String &p_string, int p_from, int p_to) const {
	return _count(p_string, p_from, p_to, false);
}

int String::countn(const String &p_string, int p_from, int p_to) const {
	return _count(p_string, p_from, p_to, true);
}

bool String::begins_with(const String &p_string) const {
	const int n = p_string.length();
	if (n > length()) {
		return false;
	}
	return n == 0 || memcmp(get_data(), p_string.get_data(), size_t(n) * sizeof(char32_t)) == 0;
}

bool String::begins_with(const char *p_string) const {
	if (!p_string) {
		return false;
	}
	const int len = length();
	if (len == 0) {
		return *p_string == 0;
	}
	const char32_t *src = get_data();
	int i = 0;
	while (*p_string) {
		if (i >= len || int(*p_string) < 0 || src[i] != char32_t(*p_string)) {
			return false;
		}
		p_string++;
		i++;
	}
	return true;
}

bool String::ends_with(const String &p_string) const {
	const int n = p_string.length();
	const int len = length();
	if (n > len) {
		return false;
	}
	return n == 0 || memcmp(get_data() + len - n, p_string.get_data(), size_t(n) * sizeof(char32_t)) == 0;
}

bool String::ends_with(const char *p_string) const {
	if (!p_string) {
		return false;
	}
	const int n = int(strlen(p_string));
	const int len = length();
	if (n > len) {
		return false;
	}
	const char32_t *src = get_data() + len - n;
	for (int i = 0; i < n; i++) {
		if (int(p_string[i]) < 0 || src[i] != char32_t(p_string[i])) {
			return false;
		}
	}
	return true;
}

namespace {

template <bool CASE_INSENSITIVE>
bool is_subsequence(const String &p_a, const String &p_b) {
	const int len_a = p_a.length();
	if (len_a == 0) {
		return true;
	}
	if (len_a > p_b.length()) {
		return false;
	}
	const char32_t *a = p_a.get_data();
	const char32_t *b = p_b.get_data();
	for (; *b; b++) {
		bool equal;
		if constexpr (CASE_INSENSITIVE) {
			equal = unicode_to_lower(*a) == unicode_to_lower(*b);
		} else {
			equal = *a == *b;
		}
		if (equal) {
			a++;
			if (*a == 0) {
				return true;
			}
		}
	}
	return false;
}

// Wildcard matching of "*" (any run) and "?" (any one character but "."). The
// search keeps the last "*" and retries from one text character further when a
// later part fails, which gives the same answers as trying every split in turn
// without recursion, so long texts cannot exhaust the stack.
bool wildcard_match(const char32_t *p_pattern, const char32_t *p_text, bool p_case_insensitive) {
	const char32_t *star = nullptr;
	const char32_t *star_text = nullptr;
	const char32_t *p = p_pattern;
	const char32_t *t = p_text;
	while (true) {
		if (*p == '*') {
			star = p++;
			star_text = t;
			continue;
		}
		if (*p == 0 && *t == 0) {
			return true;
		}
		bool step = false;
		if (*p != 0 && *t != 0) {
			if (*p == '?') {
				step = *t != '.';
			} else if (p_case_insensitive) {
				step = unicode_to_upper(*p) == unicode_to_upper(*t);
			} else {
				step = *p == *t;
			}
		}
		if (step) {
			p++;
			t++;
			continue;
		}
		if (!star || *star_text == 0) {
			return false;
		}
		p = star + 1;
		t = ++star_text;
	}
}

} // namespace

bool String::is_subsequence_of(const String &p_string) const {
	return is_subsequence<false>(*this, p_string);
}

bool String::is_subsequence_ofn(const String &p_string) const {
	return is_subsequence<true>(*this, p_string);
}

bool String::match(const String &p_wildcard) const {
	if (is_empty() || p_wildcard.is_empty()) {
		return false;
	}
	return wildcard_match(p_wildcard.get_data(), get_data(), false);
}

bool String::matchn(const String &p_wildcard) const {
	if (is_empty() || p_wildcard.is_empty()) {
		return false;
	}
	return wildcard_match(p_wildcard.get_data(), get_data(), true);
}

Vector<String> String::bigrams() const {
	Vector<String> b;
	const int len = length();
	if (len < 2) {
		return b;
	}
	b.resize(len - 1);
	String *dst = b.ptrw();
	const char32_t *src = get_data();
	for (int i = 0; i < len - 1; i++) {
		dst[i] = string_from_block(src + i, 2);
	}
	return b;
}

float String::similarity(const String &p_string) const {
	if (*this == p_string) {
		return 1.0f;
	}
	const int len_a = length();
	const int len_b = p_string.length();
	if (len_a < 2 || len_b < 2) {
		return 0.0f;
	}
	const char32_t *a = get_data();
	const char32_t *b = p_string.get_data();
	int common = 0;
	for (int i = 0; i < len_a - 1; i++) {
		for (int j = 0; j < len_b - 1; j++) {
			if (a[i] == b[j] && a[i + 1] == b[j + 1]) {
				common++;
				break;
			}
		}
	}
	return (2.0f * float(common)) / float((len_a - 1) + (len_b - 1));
}

/*************************************************************************/
/*  Case.                                                                */
/*************************************************************************/

char32_t String::char_to_lower(char32_t p_char) {
	return unicode_to_lower(p_char);
}

char32_t String::char_to_upper(char32_t p_char) {
	return unicode_to_upper(p_char);
}

String String::to_lower() const {
	const int len = length();
	if (len == 0) {
		return *this;
	}
	String lower;
	lower.resize(len + 1);
	char32_t *dst = lower.ptrw();
	const char32_t *src = get_data();
	for (int i = 0; i < len; i++) {
		dst[i] = unicode_to_lower(src[i]);
	}
	return lower;
}

String String::to_upper() const {
	const int len = length();
	if (len == 0) {
		return *this;
	}
	String upper;
	upper.resize(len + 1);
	char32_t *dst = upper.ptrw();
	const char32_t *src = get_data();
	for (int i = 0; i < len; i++) {
		dst[i] = unicode_to_upper(src[i]);
	}
	return upper;
}

String String::split_compound_words() const {
	const int len = length();
	if (len == 0) {
		return *this;
	}
	const char32_t *src = get_data();
	String words;
	int start = 0;
	for (int i = 1; i < len; i++) {
		const bool prev_upper = is_unicode_upper_case(src[i - 1]);
		const bool prev_lower = is_unicode_lower_case(src[i - 1]);
		const bool prev_digit = is_digit(src[i - 1]);
		const bool cur_upper = is_unicode_upper_case(src[i]);
		const bool cur_lower = is_unicode_lower_case(src[i]);
		const bool cur_digit = is_digit(src[i]);
		const bool next_lower = i + 1 < len && is_unicode_lower_case(src[i + 1]);

		const bool boundary = (prev_lower && cur_upper) ||
			((prev_upper || prev_digit) && cur_upper && next_lower) ||
			(prev_digit && cur_lower && next_lower) ||
			((prev_upper || prev_lower) && cur_digit);
		if (boundary) {
			words.append_utf32_unchecked(src + start, i - start);
			words += char32_t(' ');
			start = i;
		}
	}
	words.append_utf32_unchecked(src + start, len - start);

	char32_t *dst = words.ptrw();
	const int words_len = words.length();
	for (int i = 0; i < words_len; i++) {
		const char32_t c = dst[i];
		if (is_unicode_whitespace(c) || c == '_' || c == '-' || c == 0x2010 || c == 0x2011) {
			dst[i] = ' ';
		}
	}
	return words.to_lower();
}

String String::capitalize() const {
	const Vector<String> words = split_compound_words().strip_edges().split(" ", false);
	String cap;
	for (const String &word : words) {
		String w = word;
		w.ptrw()[0] = unicode_to_upper(w[0]);
		if (!cap.is_empty()) {
			cap += char32_t(' ');
		}
		cap += w;
	}
	return cap;
}

String String::to_camel_case() const {
	const Vector<String> words = split_compound_words().strip_edges().split(" ", false);
	String out;
	bool first = true;
	for (const String &word : words) {
		String w = word;
		w.ptrw()[0] = first ? unicode_to_lower(w[0]) : unicode_to_upper(w[0]);
		first = false;
		out += w;
	}
	return out;
}

String String::to_pascal_case() const {
	const Vector<String> words = split_compound_words().strip_edges().split(" ", false);
	String out;
	for (const String &word : words) {
		String w = word;
		w.ptrw()[0] = unicode_to_upper(w[0]);
		out += w;
	}
	return out;
}

String String::to_snake_case() const {
	return split_compound_words().replace_char(' ', '_');
}

String String::to_kebab_case() const {
	return split_compound_words().replace_char(' ', '-');
}

/*************************************************************************/
/*  Numbers to text.                                                     */
/*************************************************************************/

String String::num_int64(int64_t p_num, int base, bool p_capitalize_hex) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", "Cannot convert to base " + itos(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36."));

	int64_t n = p_num;
	int chars = 0;
	do {
		n /= base;
		chars++;
	} while (n);
	if (p_num < 0) {
		chars++;
	}

	String s;
	s.resize(chars + 1);
	char32_t *c = s.ptrw();
	const char32_t letter = p_capitalize_hex ? 'A' : 'a';
	n = p_num;
	int pos = chars - 1;
	do {
		// The remainder's magnitude, so the most negative value needs no negation.
		int mod = int(n % base);
		if (mod < 0) {
			mod = -mod;
		}
		c[pos--] = mod >= 10 ? letter + (mod - 10) : char32_t('0' + mod);
		n /= base;
	} while (n);
	if (p_num < 0) {
		c[0] = '-';
	}
	return s;
}

String String::num_uint64(uint64_t p_num, int base, bool p_capitalize_hex) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", "Cannot convert to base " + itos(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36."));

	uint64_t n = p_num;
	int chars = 0;
	do {
		n /= uint64_t(base);
		chars++;
	} while (n);

	String s;
	s.resize(chars + 1);
	char32_t *c = s.ptrw();
	const char32_t letter = p_capitalize_hex ? 'A' : 'a';
	n = p_num;
	int pos = chars - 1;
	do {
		const int mod = int(n % uint64_t(base));
		c[pos--] = mod >= 10 ? letter + (mod - 10) : char32_t('0' + mod);
		n /= uint64_t(base);
	} while (n);
	return s;
}

int String::num_char_count(int64_t p_num) {
	int64_t n = p_num;
	int chars = 0;
	do {
		n /= 10;
		chars++;
	} while (n);
	return p_num < 0 ? chars + 1 : chars;
}

String itos(int64_t p_val) {
	return String::num_int64(p_val);
}

String uitos(uint64_t p_val) {
	return String::num_uint64(p_val);
}

String int_to_string(int64_t p_val) {
	return String::num_int64(p_val);
}

String uint_to_string(uint64_t p_val) {
	return String::num_uint64(p_val);
}

String real_to_string(double p_val) {
	return String::num(p_val);
}

String String::num(double p_num, int p_decimals) {
	if (std::isnan(p_num)) {
		return "nan";
	}
	if (std::isinf(p_num)) {
		return p_num < 0 ? "-inf" : "inf";
	}
	if (p_decimals < 0) {
		p_decimals = 14;
		const double abs_num = std::fabs(p_num);
		if (abs_num > 10) {
			// From 10^15 on this is negative, and the formatter's default of 6 applies.
			p_decimals -= int(std::floor(std::log10(abs_num)));
		}
	}
	if (p_decimals > 32) {
		p_decimals = 32;
	}

	char buf[325];
	snprintf(buf, sizeof(buf), "%.*f", p_decimals, p_num);
	buf[324] = 0;

	int len = int(strlen(buf));
	if (strchr(buf, '.')) {
		while (len > 0 && buf[len - 1] == '0') {
			len--;
		}
		if (len > 0 && buf[len - 1] == '.') {
			len++;
		}
		buf[len] = 0;
	}
	return String(buf);
}

String String::num_auto(double p_num, bool p_trailing_zero) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num);
	}
	// Values outside the 64-bit range convert to no integer of the same value.
	if (p_num >= -9223372036854775808.0 && p_num < 9223372036854775808.0) {
		const int64_t as_int = int64_t(p_num);
		if (double(as_int) == p_num) {
			return p_trailing_zero ? num_int64(as_int) + ".0" : num_int64(as_int);
		}
	}
	int decimals = 14;
	const double abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= int(std::floor(std::log10(abs_num)));
	}
	return num(p_num, decimals);
}

String String::num_auto(float p_num, bool p_trailing_zero) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(double(p_num));
	}
	if (p_num >= -9223372036854775808.0f && p_num < 9223372036854775808.0f) {
		const int64_t as_int = int64_t(p_num);
		if (float(as_int) == p_num) {
			return p_trailing_zero ? num_int64(as_int) + ".0" : num_int64(as_int);
		}
	}
	int decimals = 6;
	const float abs_num = std::fabs(p_num);
	if (abs_num > 10.0f) {
		decimals -= int(std::floor(std::log10(abs_num)));
	}
	return num(double(p_num), decimals);
}

namespace {

// Shortest round-trip digits by the Grisu2 method: the value and the two
// boundaries of its rounding interval are scaled by a cached power of ten
// into a fixed binary exponent window, and digits are generated from the
// upper boundary until they fall inside the interval.
struct DiyFp {
	uint64_t f = 0;
	int e = 0;
};

DiyFp diy_sub(DiyFp p_x, DiyFp p_y) {
	return { p_x.f - p_y.f, p_x.e };
}

// The upper 64 bits of the 128-bit product, rounded.
DiyFp diy_mul(DiyFp p_x, DiyFp p_y) {
	const uint64_t a = p_x.f >> 32;
	const uint64_t b = p_x.f & 0xFFFFFFFFu;
	const uint64_t c = p_y.f >> 32;
	const uint64_t d = p_y.f & 0xFFFFFFFFu;
	const uint64_t ac = a * c;
	const uint64_t bc = b * c;
	const uint64_t ad = a * d;
	const uint64_t bd = b * d;
	uint64_t tmp = (bd >> 32) + (ad & 0xFFFFFFFFu) + (bc & 0xFFFFFFFFu);
	tmp += uint64_t(1) << 31;
	return { ac + (ad >> 32) + (bc >> 32) + (tmp >> 32), p_x.e + p_y.e + 64 };
}

DiyFp diy_normalize(DiyFp p_x) {
	const int shift = std::countl_zero(p_x.f);
	return { p_x.f << shift, p_x.e - shift };
}

DiyFp diy_normalize_to(DiyFp p_x, int p_e) {
	return { p_x.f << (p_x.e - p_e), p_e };
}

struct CachedPower {
	uint64_t f;
	int e;
	int k;
};

// 10^k for k = -300, -292, ..., 324, each as a normalised 64-bit significand
// rounded to nearest and its binary exponent.
constexpr CachedPower CACHED_POWERS[79] = {
	{ 0xAB70FE17C79AC6CA, -1060, -300 },
	{ 0xFF77B1FCBEBCDC4F, -1034, -292 },
	{ 0xBE5691EF416BD60C, -1007, -284 },
	{ 0x8DD01FAD907FFC3C, -980, -276 },
	{ 0xD3515C2831559A83, -954, -268 },
	{ 0x9D71AC8FADA6C9B5, -927, -260 },
	{ 0xEA9C227723EE8BCB, -901, -252 },
	{ 0xAECC49914078536D, -874, -244 },
	{ 0x823C12795DB6CE57, -847, -236 },
	{ 0xC21094364DFB5637, -821, -228 },
	{ 0x9096EA6F3848984F, -794, -220 },
	{ 0xD77485CB25823AC7, -768, -212 },
	{ 0xA086CFCD97BF97F4, -741, -204 },
	{ 0xEF340A98172AACE5, -715, -196 },
	{ 0xB23867FB2A35B28E, -688, -188 },
	{ 0x84C8D4DFD2C63F3B, -661, -180 },
	{ 0xC5DD44271AD3CDBA, -635, -172 },
	{ 0x936B9FCEBB25C996, -608, -164 },
	{ 0xDBAC6C247D62A584, -582, -156 },
	{ 0xA3AB66580D5FDAF6, -555, -148 },
	{ 0xF3E2F893DEC3F126, -529, -140 },
	{ 0xB5B5ADA8AAFF80B8, -502, -132 },
	{ 0x87625F056C7C4A8B, -475, -124 },
	{ 0xC9BCFF6034C13053, -449, -116 },
	{ 0x964E858C91BA2655, -422, -108 },
	{ 0xDFF9772470297EBD, -396, -100 },
	{ 0xA6DFBD9FB8E5B88F, -369, -92 },
	{ 0xF8A95FCF88747D94, -343, -84 },
	{ 0xB94470938FA89BCF, -316, -76 },
	{ 0x8A08F0F8BF0F156B, -289, -68 },
	{ 0xCDB02555653131B6, -263, -60 },
	{ 0x993FE2C6D07B7FAC, -236, -52 },
	{ 0xE45C10C42A2B3B06, -210, -44 },
	{ 0xAA242499697392D3, -183, -36 },
	{ 0xFD87B5F28300CA0E, -157, -28 },
	{ 0xBCE5086492111AEB, -130, -20 },
	{ 0x8CBCCC096F5088CC, -103, -12 },
	{ 0xD1B71758E219652C, -77, -4 },
	{ 0x9C40000000000000, -50, 4 },
	{ 0xE8D4A51000000000, -24, 12 },
	{ 0xAD78EBC5AC620000, 3, 20 },
	{ 0x813F3978F8940984, 30, 28 },
	{ 0xC097CE7BC90715B3, 56, 36 },
	{ 0x8F7E32CE7BEA5C70, 83, 44 },
	{ 0xD5D238A4ABE98068, 109, 52 },
	{ 0x9F4F2726179A2245, 136, 60 },
	{ 0xED63A231D4C4FB27, 162, 68 },
	{ 0xB0DE65388CC8ADA8, 189, 76 },
	{ 0x83C7088E1AAB65DB, 216, 84 },
	{ 0xC45D1DF942711D9A, 242, 92 },
	{ 0x924D692CA61BE758, 269, 100 },
	{ 0xDA01EE641A708DEA, 295, 108 },
	{ 0xA26DA3999AEF774A, 322, 116 },
	{ 0xF209787BB47D6B85, 348, 124 },
	{ 0xB454E4A179DD1877, 375, 132 },
	{ 0x865B86925B9BC5C2, 402, 140 },
	{ 0xC83553C5C8965D3D, 428, 148 },
	{ 0x952AB45CFA97A0B3, 455, 156 },
	{ 0xDE469FBD99A05FE3, 481, 164 },
	{ 0xA59BC234DB398C25, 508, 172 },
	{ 0xF6C69A72A3989F5C, 534, 180 },
	{ 0xB7DCBF5354E9BECE, 561, 188 },
	{ 0x88FCF317F22241E2, 588, 196 },
	{ 0xCC20CE9BD35C78A5, 614, 204 },
	{ 0x98165AF37B2153DF, 641, 212 },
	{ 0xE2A0B5DC971F303A, 667, 220 },
	{ 0xA8D9D1535CE3B396, 694, 228 },
	{ 0xFB9B7CD9A4A7443C, 720, 236 },
	{ 0xBB764C4CA7A44410, 747, 244 },
	{ 0x8BAB8EEFB6409C1A, 774, 252 },
	{ 0xD01FEF10A657842C, 800, 260 },
	{ 0x9B10A4E5E9913129, 827, 268 },
	{ 0xE7109BFBA19C0C9D, 853, 276 },
	{ 0xAC2820D9623BF429, 880, 284 },
	{ 0x80444B5E7AA7CF85, 907, 292 },
	{ 0xBF21E44003ACDD2D, 933, 300 },
	{ 0x8E679C2F5E44FF8F, 960, 308 },
	{ 0xD433179D9C8CB841, 986, 316 },
	{ 0x9E19DB92B4E31BA9, 1013, 324 },
};

// The scaled values' binary exponents are kept in [-60, -32], so the integral
// part of a scaled boundary fits 32 bits and the fraction digits fit 64.
constexpr int GRISU_ALPHA = -60;

// The first cached power whose product with a value of binary exponent p_e
// lands at or above alpha; the step of 8 decimal powers keeps it within gamma.
CachedPower cached_power_for(int p_e) {
	int low = 0;
	int high = 78;
	while (low < high) {
		const int middle = (low + high) / 2;
		if (CACHED_POWERS[middle].e + p_e + 64 >= GRISU_ALPHA) {
			high = middle;
		} else {
			low = middle + 1;
		}
	}
	return CACHED_POWERS[low];
}

// Moves the last digit down while that brings the digits closer to the value
// and keeps them inside the interval.
void grisu_round(char *p_buf, int p_len, uint64_t p_dist, uint64_t p_delta, uint64_t p_rest, uint64_t p_ten_k) {
	while (p_rest < p_dist && p_delta - p_rest >= p_ten_k &&
		(p_rest + p_ten_k < p_dist || p_dist - p_rest > p_rest + p_ten_k - p_dist)) {
		p_buf[p_len - 1]--;
		p_rest += p_ten_k;
	}
}

void grisu_digit_gen(char *p_buf, int &r_len, int &r_exp, DiyFp p_minus, DiyFp p_w, DiyFp p_plus) {
	uint64_t delta = diy_sub(p_plus, p_minus).f;
	uint64_t dist = diy_sub(p_plus, p_w).f;
	const int shift = -p_plus.e;
	const uint64_t one = uint64_t(1) << shift;
	uint32_t p1 = uint32_t(p_plus.f >> shift);
	uint64_t p2 = p_plus.f & (one - 1);

	int n = 1;
	uint32_t pow10 = 1;
	while (n < 10 && p1 >= pow10 * 10) {
		pow10 *= 10;
		n++;
	}
	while (n > 0) {
		const uint32_t d = p1 / pow10;
		p1 %= pow10;
		p_buf[r_len++] = char('0' + d);
		n--;
		const uint64_t rest = (uint64_t(p1) << shift) + p2;
		if (rest <= delta) {
			r_exp += n;
			grisu_round(p_buf, r_len, dist, delta, rest, uint64_t(pow10) << shift);
			return;
		}
		pow10 /= 10;
	}
	int m = 0;
	while (true) {
		p2 *= 10;
		const uint64_t d = p2 >> shift;
		p2 &= one - 1;
		p_buf[r_len++] = char('0' + d);
		m++;
		delta *= 10;
		dist *= 10;
		if (p2 <= delta) {
			break;
		}
	}
	r_exp -= m;
	grisu_round(p_buf, r_len, dist, delta, p2, one);
}

// p_f and p_e describe the positive value p_f * 2^p_e; p_lower_closer tells
// that the next value below is nearer than the next value above (the value is
// the smallest of its binade).
void grisu2(char *p_buf, int &r_len, int &r_exp, uint64_t p_f, int p_e, bool p_lower_closer) {
	const DiyFp v = { p_f, p_e };
	const DiyFp m_plus = diy_normalize({ (v.f << 1) + 1, v.e - 1 });
	const DiyFp m_minus_raw = p_lower_closer ? DiyFp{ (v.f << 2) - 1, v.e - 2 } : DiyFp{ (v.f << 1) - 1, v.e - 1 };
	const DiyFp m_minus = diy_normalize_to(m_minus_raw, m_plus.e);
	const DiyFp w = diy_normalize_to(v, m_plus.e);

	const CachedPower cached = cached_power_for(m_plus.e);
	const DiyFp c = { cached.f, cached.e };
	const DiyFp w_scaled = diy_mul(w, c);
	DiyFp minus_scaled = diy_mul(m_minus, c);
	DiyFp plus_scaled = diy_mul(m_plus, c);
	// Narrow the interval by one unit on each side to absorb the rounding of
	// the products, so every digit string inside reads back to the value.
	minus_scaled.f++;
	plus_scaled.f--;

	r_len = 0;
	r_exp = -cached.k;
	grisu_digit_gen(p_buf, r_len, r_exp, minus_scaled, w_scaled, plus_scaled);
}

// Lays out k digits with decimal point position n (value = 0.d1...dk x 10^n).
String format_shortest(bool p_negative, const char *p_digits, int p_len, int p_exp) {
	char buf[64];
	int pos = 0;
	if (p_negative) {
		buf[pos++] = '-';
	}
	const int k = p_len;
	const int n = p_len + p_exp;
	if (k <= n && n <= 15) {
		memcpy(buf + pos, p_digits, size_t(k));
		pos += k;
		for (int i = 0; i < n - k; i++) {
			buf[pos++] = '0';
		}
	} else if (0 < n && n <= 15) {
		memcpy(buf + pos, p_digits, size_t(n));
		pos += n;
		buf[pos++] = '.';
		memcpy(buf + pos, p_digits + n, size_t(k - n));
		pos += k - n;
	} else if (-4 < n && n <= 0) {
		buf[pos++] = '0';
		buf[pos++] = '.';
		for (int i = 0; i < -n; i++) {
			buf[pos++] = '0';
		}
		memcpy(buf + pos, p_digits, size_t(k));
		pos += k;
	} else {
		buf[pos++] = p_digits[0];
		if (k > 1) {
			buf[pos++] = '.';
			memcpy(buf + pos, p_digits + 1, size_t(k - 1));
			pos += k - 1;
		}
		buf[pos++] = 'e';
		int e = n - 1;
		buf[pos++] = e < 0 ? '-' : '+';
		if (e < 0) {
			e = -e;
		}
		if (e >= 100) {
			buf[pos++] = char('0' + e / 100);
			e %= 100;
			buf[pos++] = char('0' + e / 10);
			buf[pos++] = char('0' + e % 10);
		} else {
			buf[pos++] = char('0' + e / 10);
			buf[pos++] = char('0' + e % 10);
		}
	}
	buf[pos] = 0;
	return String(buf);
}

} // namespace

String String::num_scientific(double p_num) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num);
	}
	const bool negative = std::signbit(p_num);
	if (p_num == 0.0) {
		return negative ? "-0" : "0";
	}
	const uint64_t bits = std::bit_cast<uint64_t>(std::fabs(p_num));
	const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
	const int biased = int(bits >> 52);
	uint64_t f;
	int e;
	if (biased == 0) {
		f = fraction;
		e = 1 - 1075;
	} else {
		f = fraction | (uint64_t(1) << 52);
		e = biased - 1075;
	}
	char digits[32];
	int len = 0;
	int exp = 0;
	grisu2(digits, len, exp, f, e, fraction == 0 && biased > 1);
	return format_shortest(negative, digits, len, exp);
}

String String::num_scientific(float p_num) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(double(p_num));
	}
	const bool negative = std::signbit(p_num);
	if (p_num == 0.0f) {
		return negative ? "-0" : "0";
	}
	const uint32_t bits = std::bit_cast<uint32_t>(std::fabs(p_num));
	const uint32_t fraction = bits & ((uint32_t(1) << 23) - 1);
	const int biased = int(bits >> 23);
	uint64_t f;
	int e;
	if (biased == 0) {
		f = fraction;
		e = 1 - 150;
	} else {
		f = fraction | (uint32_t(1) << 23);
		e = biased - 150;
	}
	char digits[32];
	int len = 0;
	int exp = 0;
	grisu2(digits, len, exp, f, e, fraction == 0 && biased > 1);
	return format_shortest(negative, digits, len, exp);
}

String String::humanize_size(uint64_t p_size) {
	static const char *const units[] = { "B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
	if (p_size <= 1024) {
		return itos(int64_t(p_size)) + " " + translate_text(units[0], String());
	}
	int unit = 1;
	uint64_t divisor = 1024;
	while (unit < 6 && p_size > divisor * 1024) {
		divisor *= 1024;
		unit++;
	}
	const uint64_t quotient = p_size / divisor;
	const int decimals = quotient < 100 ? 2 : (quotient < 1024 ? 1 : 0);
	return num(double(p_size) / double(divisor)).pad_decimals(decimals) + " " + translate_text(units[unit], String());
}

String String::pad_decimals(int p_digits) const {
	String s = *this;
	const int dot = s.find_char('.');
	if (dot == -1) {
		if (p_digits <= 0) {
			return s;
		}
		s += char32_t('.');
		return s + String("0").repeat(p_digits);
	}
	if (p_digits <= 0) {
		return s.substr(0, dot);
	}
	const int fraction = s.length() - dot - 1;
	if (fraction > p_digits) {
		return s.substr(0, dot + 1 + p_digits);
	}
	if (fraction < p_digits) {
		return s + String("0").repeat(p_digits - fraction);
	}
	return s;
}

String String::pad_zeros(int p_digits) const {
	String s = *this;
	int end = s.find_char('.');
	if (end == -1) {
		end = s.length();
	}
	if (end == 0) {
		return s;
	}
	const char32_t *src = s.get_data();
	int begin = 0;
	while (begin < end && !is_digit(src[begin])) {
		begin++;
	}
	const int present = end - begin;
	if (present >= p_digits) {
		return s;
	}
	return s.insert(begin, String("0").repeat(p_digits - present));
}

/*************************************************************************/
/*  Text to numbers.                                                     */
/*************************************************************************/

namespace {

constexpr uint64_t INT64_MAGNITUDE_LIMIT = 922337203685477580ULL; // INT64_MAX / 10

// Whether adding p_digit to a magnitude of p_value would leave the 64-bit range.
constexpr bool decimal_overflows(uint64_t p_value, int p_digit, bool p_positive) {
	return p_value > INT64_MAGNITUDE_LIMIT || (p_value == INT64_MAGNITUDE_LIMIT && p_digit > (p_positive ? 7 : 8));
}

constexpr int64_t signed_magnitude(uint64_t p_magnitude, bool p_positive) {
	return p_positive ? int64_t(p_magnitude) : int64_t(0 - p_magnitude);
}

int64_t _to_int(const String &p_str) {
	const int len = p_str.length();
	if (len == 0) {
		return 0;
	}
	int to = p_str.find_char('.');
	if (to == -1) {
		to = len;
	}
	const char32_t *src = p_str.get_data();
	uint64_t magnitude = 0;
	bool positive = true;
	for (int i = 0; i < to; i++) {
		const char32_t c = src[i];
		if (is_digit(c)) {
			const int digit = int(c - '0');
			const bool overflow = decimal_overflows(magnitude, digit, positive);
			if (overflow) {
				STR_FAIL_TEXT_V("Condition \"overflow\" is true. Returning: positive ? 9223372036854775807i64 : (-9223372036854775807i64 - 1)",
					positive ? INT64_MAX : INT64_MIN,
					"Cannot represent " + p_str + " as a 64-bit signed integer, since the value is " + (positive ? "too large." : "too small."));
			}
			magnitude = magnitude * 10 + uint64_t(digit);
		} else if (c == '-' && magnitude == 0) {
			positive = !positive;
		}
	}
	return signed_magnitude(magnitude, positive);
}

// Decimal exponents beyond this are reported: no double is that far from 1
// with at most 18 significant digits in front of the exponent.
constexpr int64_t MAX_DECIMAL_EXPONENT = 511;
// The most significant digits handed to the correctly rounding conversion. The
// exact decimal value of a point halfway between two doubles has at most 767
// significant digits, so digits past 800 can only tell "exactly" from "a little
// more": one nonzero digit standing for all of them keeps the rounding exact.
constexpr int MAX_SIGNIFICANT_DIGITS = 800;
// Digits, the sticky digit, "e", a sign and the exponent.
constexpr int STRTOD_BUFFER_SIZE = MAX_SIGNIFICANT_DIGITS + 32;

} // namespace

int64_t String::to_int() const {
	return _to_int(*this);
}

int64_t String::to_int(const char32_t *p_str, int p_len, bool p_clamp) {
	if (p_len == 0 || !p_str || p_str[0] == 0) {
		return 0;
	}
	enum class State {
		BEFORE,
		NUMBER,
	};
	State state = State::BEFORE;
	bool positive = true;
	uint64_t magnitude = 0;
	int i = 0;
	for (; (p_len < 0 || i < p_len) && p_str[i] != 0; i++) {
		const char32_t c = p_str[i];
		if (state == State::BEFORE) {
			if (c == '-') {
				positive = false;
				state = State::NUMBER;
				continue;
			}
			if (c == '+') {
				positive = true;
				state = State::NUMBER;
				continue;
			}
			if (!is_digit(c)) {
				continue;
			}
			state = State::NUMBER;
		}
		if (!is_digit(c)) {
			break;
		}
		const int digit = int(c - '0');
		if (decimal_overflows(magnitude, digit, positive)) {
			if (!p_clamp) {
				int end = i;
				while ((p_len < 0 || end < p_len) && p_str[end] != 0) {
					end++;
				}
				STR_FAIL_TEXT_V("Method/function failed. Returning: sign == 1 ? 9223372036854775807i64 : (-9223372036854775807i64 - 1)",
					positive ? INT64_MAX : INT64_MIN,
					"Cannot represent " + String(p_str, end) + " as a 64-bit signed integer, since the value is " + (positive ? "too large." : "too small."));
			}
			return positive ? INT64_MAX : INT64_MIN;
		}
		magnitude = magnitude * 10 + uint64_t(digit);
	}
	return signed_magnitude(magnitude, positive);
}

template <typename C>
double built_in_strtod(const C *p_string, C **r_end) {
	const C *p = p_string;
	while (*p == ' ' || *p == '\t' || *p == '\n') {
		p++;
	}
	bool negative = false;
	if (*p == '-') {
		negative = true;
		p++;
	} else if (*p == '+') {
		p++;
	}

	// The mantissa: digits with at most one point. Its significant digits (from
	// the first nonzero one) are gathered as ASCII for the conversion below.
	char buffer[STRTOD_BUFFER_SIZE];
	int kept = 0;
	bool dropped_nonzero = false;
	int64_t digit_count = 0;
	int64_t integer_digits = -1; // Digits before the point.
	int64_t leading_zeros = 0;
	int64_t significant = 0;
	for (;; p++) {
		const C c = *p;
		if (c >= '0' && c <= '9') {
			digit_count++;
			if (significant == 0 && c == '0') {
				leading_zeros++;
				continue;
			}
			significant++;
			if (kept < MAX_SIGNIFICANT_DIGITS) {
				buffer[kept++] = char(c);
			} else if (c != '0') {
				dropped_nonzero = true;
			}
			continue;
		}
		if (c != '.' || integer_digits >= 0) {
			break;
		}
		integer_digits = digit_count;
	}
	if (digit_count == 0) {
		if (r_end) {
			*r_end = const_cast<C *>(p_string);
		}
		return 0.0;
	}
	if (integer_digits < 0) {
		integer_digits = digit_count;
	}

	// The exponent, taken only when a digit follows the "e" and its sign.
	int64_t exp = 0;
	if (*p == 'e' || *p == 'E') {
		const C *e = p + 1;
		bool exp_negative = false;
		if (*e == '-') {
			exp_negative = true;
			e++;
		} else if (*e == '+') {
			e++;
		}
		if (*e >= '0' && *e <= '9') {
			while (*e >= '0' && *e <= '9') {
				// Saturating keeps absurdly long exponents from overflowing.
				if (exp < 100000000) {
					exp = exp * 10 + int64_t(*e - '0');
				}
				e++;
			}
			p = e;
			if (exp_negative) {
				exp = -exp;
			}
		}
	}
	if (r_end) {
		*r_end = const_cast<C *>(p);
	}

	// The exponent as it applies to the first 18 significant digits read as an
	// integer. Beyond the limit the value is out of range whatever those digits
	// are: infinity above, zero below.
	const int64_t point_position = integer_digits - leading_zeros; // Significant digits before the point.
	const int64_t scale = exp + point_position - MIN(significant, int64_t(18));
	if (scale > MAX_DECIMAL_EXPONENT || scale < -MAX_DECIMAL_EXPONENT) {
		WARN_PRINT("Exponent too high");
		const double value = (scale > 0 && significant > 0) ? std::numeric_limits<double>::infinity() : 0.0;
		return negative ? -value : value;
	}
	if (significant == 0) {
		return negative ? -0.0 : 0.0;
	}

	// The value is buffer × 10^(exp + point_position - kept): correctly rounded
	// by the standard conversion.
	if (dropped_nonzero) {
		buffer[kept++] = '1';
	}
	const int64_t buffer_exp = exp + point_position - kept;
	const int exp_len = snprintf(buffer + kept, STRTOD_BUFFER_SIZE - kept, "e%lld", (long long)buffer_exp);
	double value = 0.0;
	const std::from_chars_result result = std::from_chars(buffer, buffer + kept + exp_len, value, std::chars_format::scientific);
	if (result.ec == std::errc::result_out_of_range) {
		// Past the largest double, or below half the smallest.
		value = exp + point_position > 0 ? std::numeric_limits<double>::infinity() : 0.0;
	}
	return negative ? -value : value;
}

template double built_in_strtod<char>(const char *, char **);
template double built_in_strtod<char32_t>(const char32_t *, char32_t **);

double String::to_float() const {
	if (is_empty()) {
		return 0.0;
	}
	return built_in_strtod<char32_t>(get_data());
}

double String::to_float(const char32_t *p_str, const char32_t **r_end) {
	char32_t *end = nullptr;
	const double value = built_in_strtod<char32_t>(p_str, &end);
	if (r_end) {
		*r_end = end;
	}
	return value;
}

int64_t String::hex_to_int() const {
	const int len = length();
	if (len == 0) {
		return 0;
	}
	const char32_t *s = get_data();
	bool positive = true;
	if (*s == '-') {
		positive = false;
		s++;
	}
	if (len > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
		s += 2;
	}
	uint64_t value = 0;
	for (; *s; s++) {
		const char32_t c = *s;
		const int digit = hex_digit_value(unicode_to_lower(c));
		if (digit < 0) {
			String msg = "Invalid hexadecimal notation character \"";
			msg += c;
			msg += "\" (U+" + num_uint64(c, 16, true).lpad(4, "0") + ") in string \"" + *this + "\".";
			ERR_FAIL_V_MSG(0, msg);
		}
		const bool overflow = value > 0x07FFFFFFFFFFFFFFULL && !(!positive && value == 0x0800000000000000ULL && digit == 0);
		if (overflow) {
			STR_FAIL_TEXT_V("Condition \"overflow\" is true. Returning: sign == 1 ? 9223372036854775807i64 : (-9223372036854775807i64 - 1)",
				positive ? INT64_MAX : INT64_MIN,
				"Cannot represent " + *this + " as a 64-bit signed integer, since the value is " + (positive ? "too large." : "too small."));
		}
		value = (value << 4) | uint64_t(digit);
	}
	return signed_magnitude(value, positive);
}

int64_t String::bin_to_int() const {
	const int len = length();
	if (len == 0) {
		return 0;
	}
	const char32_t *s = get_data();
	bool positive = true;
	if (*s == '-') {
		positive = false;
		s++;
	}
	if (len > 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
		s += 2;
	}
	uint64_t value = 0;
	for (; *s; s++) {
		const char32_t c = *s;
		if (!is_binary_digit(c)) {
			return 0;
		}
		const int digit = int(c - '0');
		const bool overflow = value > 0x3FFFFFFFFFFFFFFFULL && !(!positive && value == 0x4000000000000000ULL && digit == 0);
		if (overflow) {
			STR_FAIL_TEXT_V("Condition \"overflow\" is true. Returning: sign == 1 ? 9223372036854775807i64 : (-9223372036854775807i64 - 1)",
				positive ? INT64_MAX : INT64_MIN,
				"Cannot represent " + *this + " as a 64-bit signed integer, since the value is " + (positive ? "too large." : "too small."));
		}
		value = (value << 1) | uint64_t(digit);
	}
	return signed_magnitude(value, positive);
}

Vector<uint8_t> String::hex_decode() const {
	ERR_FAIL_COND_V_MSG(length() % 2 != 0, Vector<uint8_t>(), "Hexadecimal string of uneven length.");
	Vector<uint8_t> out;
	const int len = length();
	if (len == 0) {
		return out;
	}
	out.resize(len / 2);
	uint8_t *dst = out.ptrw();
	const char32_t *src = get_data();
	for (int i = 0; i < len; i++) {
		const int value = hex_digit_value(src[i]);
		if (value < 0) {
			String msg = "Invalid hexadecimal character \"";
			msg += src[i];
			msg += "\" at index " + itos(i) + ".";
			ERR_FAIL_V_MSG(Vector<uint8_t>(), msg);
		}
		if (i % 2 == 0) {
			dst[i / 2] = uint8_t(value << 4);
		} else {
			dst[i / 2] |= uint8_t(value);
		}
	}
	return out;
}

bool String::is_valid_int() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	int from = 0;
	if (len > 1 && (s[0] == '+' || s[0] == '-')) {
		from = 1;
	}
	for (int i = from; i < len; i++) {
		if (!is_digit(s[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_hex_number(bool p_with_prefix) const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	int from = 0;
	if (len > 1 && (s[0] == '+' || s[0] == '-')) {
		from = 1;
	}
	if (p_with_prefix) {
		if (len < 3 || s[from] != '0' || s[from + 1] != 'x') {
			return false;
		}
		from += 2;
	}
	if (from >= len) {
		return false;
	}
	for (int i = from; i < len; i++) {
		if (!is_hex_digit(s[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_float() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	int from = 0;
	if (s[0] == '+' || s[0] == '-') {
		from = 1;
	}
	bool exponent_found = false;
	bool period_found = false;
	bool sign_found = false;
	bool exponent_values_found = false;
	bool numbers_found = false;
	for (int i = from; i < len; i++) {
		const char32_t c = s[i];
		if (is_digit(c)) {
			if (exponent_found) {
				exponent_values_found = true;
			} else {
				numbers_found = true;
			}
		} else if (numbers_found && !exponent_found && (c == 'e' || c == 'E')) {
			exponent_found = true;
		} else if (!period_found && !exponent_found && c == '.') {
			period_found = true;
		} else if ((c == '-' || c == '+') && exponent_found && !exponent_values_found && !sign_found) {
			sign_found = true;
		} else {
			return false;
		}
	}
	return numbers_found;
}

bool String::is_numeric_text() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	int from = s[0] == '-' ? 1 : 0;
	bool dot = false;
	for (int i = from; i < len; i++) {
		if (s[i] == '.') {
			if (dot) {
				return false;
			}
			dot = true;
		} else if (!is_digit(s[i])) {
			return false;
		}
	}
	return true;
}

/*************************************************************************/
/*  Editing.                                                             */
/*************************************************************************/

namespace {

// A key of code points or of Latin-1 bytes, searched as a block.
template <typename C>
int find_key(const String &p_str, const C *p_key, int p_key_len, int p_from) {
	const int len = p_str.length();
	if (p_key_len == 0 || p_from < 0 || p_from > len - p_key_len) {
		return -1;
	}
	const char32_t *src = p_str.get_data();
	for (int i = p_from; i <= len - p_key_len; i++) {
		int j = 0;
		while (j < p_key_len && src[i + j] == char32_t(std::make_unsigned_t<C>(p_key[j]))) {
			j++;
		}
		if (j == p_key_len) {
			return i;
		}
	}
	return -1;
}

template <typename C>
String key_to_string(const C *p_key, int p_len) {
	String s;
	if constexpr (std::is_same_v<C, char>) {
		s.append_latin1(p_key, p_len);
	} else {
		s.append_utf32_unchecked(p_key, p_len);
	}
	return s;
}

int c_length(const char *p_str) {
	return p_str ? int(strlen(p_str)) : 0;
}

} // namespace

String String::substr(int p_from, int p_chars) const {
	const int len = length();
	if (p_chars == -1) {
		p_chars = len - p_from;
	}
	if (len == 0 || p_from < 0 || p_from >= len || p_chars <= 0) {
		return "";
	}
	if (int64_t(p_from) + p_chars > len) {
		p_chars = len - p_from;
	}
	if (p_from == 0 && p_chars >= len) {
		return *this;
	}
	return string_from_block(get_data() + p_from, p_chars);
}

String String::left(int p_len) const {
	const int len = length();
	if (p_len < 0) {
		p_len = len + p_len;
	}
	if (p_len <= 0) {
		return "";
	}
	if (p_len >= len) {
		return *this;
	}
	return string_from_block(get_data(), p_len);
}

String String::right(int p_len) const {
	const int len = length();
	if (p_len < 0) {
		p_len = len + p_len;
	}
	if (p_len <= 0) {
		return "";
	}
	if (p_len >= len) {
		return *this;
	}
	return string_from_block(get_data() + len - p_len, p_len);
}

String String::erase(int p_pos, int p_chars) const {
	ERR_FAIL_COND_V_MSG(p_pos < 0, "", "Invalid starting position for `String.erase()`: " + itos(p_pos) + ". Starting position must be positive or zero.");
	ERR_FAIL_COND_V_MSG(p_chars < 0, "", "Invalid character count for `String.erase()`: " + itos(p_chars) + ". Character count must be positive or zero.");
	const int64_t tail = int64_t(p_pos) + p_chars;
	if (tail >= length()) {
		return left(p_pos);
	}
	return left(p_pos) + substr(int(tail));
}

String String::insert(int p_at_pos, const String &p_string) const {
	if (p_string.is_empty() || p_at_pos < 0) {
		return *this;
	}
	const int len = length();
	if (p_at_pos > len) {
		p_at_pos = len;
	}
	const int add = p_string.length();
	String s;
	s.resize(len + add + 1);
	char32_t *dst = s.ptrw();
	const char32_t *src = get_data();
	memcpy(dst, src, size_t(p_at_pos) * sizeof(char32_t));
	memcpy(dst + p_at_pos, p_string.get_data(), size_t(add) * sizeof(char32_t));
	memcpy(dst + p_at_pos + add, src + p_at_pos, size_t(len - p_at_pos) * sizeof(char32_t));
	return s;
}

template <typename C>
static String _replace_common(const String &p_this, const C *p_key, int key_length, const C *p_with, int p_with_length, bool p_case_insensitive) {
	if (p_this.is_empty() || key_length == 0) {
		return p_this;
	}
	LocalVector<int> found;
	const String key = key_to_string(p_key, key_length);
	int search_from = 0;
	while (true) {
		const int result = p_case_insensitive ? p_this.findn(key, search_from) : p_this.find(key, search_from);
		if (result == -1) {
			break;
		}
		if ((int64_t(result) + key_length) > 2147483647) {
			STR_FAIL_TEXT_V("Condition \"(result + key_length) > 2147483647i32\" is true. Returning: p_this", p_this, "Key length too long");
		}
		found.push_back(result);
		search_from = result + key_length;
	}
	if (found.size() == 0) {
		return p_this;
	}

	const String with = key_to_string(p_with, p_with_length);
	const int len = p_this.length();
	const int64_t new_len = int64_t(len) + int64_t(with.length() - key_length) * int64_t(found.size());
	ERR_FAIL_COND_V_MSG(new_len >= INT32_MAX, p_this, "Result is too long.");
	String out;
	if (new_len == 0) {
		return out;
	}
	out.resize(int(new_len) + 1);
	char32_t *dst = out.ptrw();
	const char32_t *src = p_this.get_data();
	const char32_t *with_src = with.get_data();
	const int with_len = with.length();
	int last = 0;
	for (uint32_t i = 0; i < found.size(); i++) {
		const int pos = found[i];
		memcpy(dst, src + last, size_t(pos - last) * sizeof(char32_t));
		dst += pos - last;
		memcpy(dst, with_src, size_t(with_len) * sizeof(char32_t));
		dst += with_len;
		last = pos + key_length;
	}
	memcpy(dst, src + last, size_t(len - last) * sizeof(char32_t));
	return out;
}

String String::replace(const String &p_key, const String &p_with) const {
	return _replace_common(*this, p_key.get_data(), p_key.length(), p_with.get_data(), p_with.length(), false);
}

String String::replace(const char *p_key, const char *p_with) const {
	return _replace_common(*this, p_key, c_length(p_key), p_with, c_length(p_with), false);
}

String String::replacen(const String &p_key, const String &p_with) const {
	return _replace_common(*this, p_key.get_data(), p_key.length(), p_with.get_data(), p_with.length(), true);
}

String String::replace_first(const String &p_key, const String &p_with) const {
	const int pos = find(p_key);
	if (pos == -1 || p_key.is_empty()) {
		return *this;
	}
	const int len = length();
	const int key_len = p_key.length();
	const int with_len = p_with.length();
	String s;
	s.resize(len - key_len + with_len + 1);
	char32_t *dst = s.ptrw();
	const char32_t *src = get_data();
	memcpy(dst, src, size_t(pos) * sizeof(char32_t));
	memcpy(dst + pos, p_with.get_data(), size_t(with_len) * sizeof(char32_t));
	memcpy(dst + pos + with_len, src + pos + key_len, size_t(len - pos - key_len) * sizeof(char32_t));
	if (s.length() == 0) {
		s.resize(0);
	}
	return s;
}

String String::replace_first(const char *p_key, const char *p_with) const {
	const int key_len = c_length(p_key);
	const int pos = find_key(*this, p_key, key_len, 0);
	if (pos == -1) {
		return *this;
	}
	return replace_first(key_to_string(p_key, key_len), key_to_string(p_with, c_length(p_with)));
}

String String::replace_char(char32_t p_key, char32_t p_with) const {
	ERR_FAIL_COND_V_MSG(p_with == 0, *this, "`with` must not be the NUL character.");
	if (p_key == 0 || is_empty()) {
		return *this;
	}
	const int first = find_char(p_key);
	if (first == -1) {
		return *this;
	}
	String s = string_from_block(get_data(), length());
	char32_t *dst = s.ptrw();
	const int len = s.length();
	for (int i = first; i < len; i++) {
		if (dst[i] == p_key) {
			dst[i] = p_with;
		}
	}
	return s;
}

template <typename C>
static String _replace_chars_common(const String &p_this, const C *p_keys, int p_keys_len, char32_t p_with) {
	ERR_FAIL_COND_V_MSG(p_with == 0, p_this, "`with` must not be the NUL character.");
	if (p_keys_len == 1) {
		return p_this.replace_char(char32_t(std::make_unsigned_t<C>(p_keys[0])), p_with);
	}
	if (p_keys_len == 0 || p_this.is_empty()) {
		return p_this;
	}
	auto in_set = [p_keys, p_keys_len](char32_t c) {
		for (int k = 0; k < p_keys_len; k++) {
			if (c == char32_t(std::make_unsigned_t<C>(p_keys[k]))) {
				return true;
			}
		}
		return false;
	};
	const int len = p_this.length();
	const char32_t *src = p_this.get_data();
	int first = 0;
	while (first < len && !in_set(src[first])) {
		first++;
	}
	if (first == len) {
		return p_this;
	}
	String s = string_from_block(src, len);
	char32_t *dst = s.ptrw();
	for (int i = first; i < len; i++) {
		if (in_set(dst[i])) {
			dst[i] = p_with;
		}
	}
	return s;
}

String String::replace_chars(const String &p_keys, char32_t p_with) const {
	return _replace_chars_common(*this, p_keys.get_data(), p_keys.length(), p_with);
}

String String::replace_chars(const char *p_keys, char32_t p_with) const {
	return _replace_chars_common(*this, p_keys, c_length(p_keys), p_with);
}

String String::remove_char(char32_t p_what) const {
	if (p_what == 0 || is_empty()) {
		return *this;
	}
	const int first = find_char(p_what);
	if (first == -1) {
		return *this;
	}
	const int len = length();
	String s;
	s.resize(len + 1);
	char32_t *dst = s.ptrw();
	const char32_t *src = get_data();
	memcpy(dst, src, size_t(first) * sizeof(char32_t));
	int kept = first;
	for (int i = first + 1; i < len; i++) {
		if (src[i] != p_what) {
			dst[kept++] = src[i];
		}
	}
	if (kept == 0) {
		s.resize(0);
	} else {
		s.resize(kept + 1);
	}
	return s;
}

template <typename C>
static String _remove_chars_common(const String &p_this, const C *p_chars, int p_chars_len) {
	if (p_chars_len == 1) {
		return p_this.remove_char(char32_t(std::make_unsigned_t<C>(p_chars[0])));
	}
	if (p_chars_len == 0 || p_this.is_empty()) {
		return p_this;
	}
	auto in_set = [p_chars, p_chars_len](char32_t c) {
		for (int k = 0; k < p_chars_len; k++) {
			if (c == char32_t(std::make_unsigned_t<C>(p_chars[k]))) {
				return true;
			}
		}
		return false;
	};
	const int len = p_this.length();
	const char32_t *src = p_this.get_data();
	int first = 0;
	while (first < len && !in_set(src[first])) {
		first++;
	}
	if (first == len) {
		return p_this;
	}
	String s;
	s.resize(len + 1);
	char32_t *dst = s.ptrw();
	memcpy(dst, src, size_t(first) * sizeof(char32_t));
	int kept = first;
	for (int i = first + 1; i < len; i++) {
		if (!in_set(src[i])) {
			dst[kept++] = src[i];
		}
	}
	if (kept == 0) {
		s.resize(0);
	} else {
		s.resize(kept + 1);
	}
	return s;
}

String String::remove_chars(const String &p_chars) const {
	return _remove_chars_common(*this, p_chars.get_data(), p_chars.length());
}

String String::remove_chars(const char *p_chars) const {
	return _remove_chars_common(*this, p_chars, c_length(p_chars));
}

String String::repeat(int p_count) const {
	ERR_FAIL_COND_V_MSG(p_count < 0, "", "Parameter count should be a positive number.");
	if (p_count == 0 || is_empty()) {
		return "";
	}
	if (p_count == 1) {
		return *this;
	}
	const int len = length();
	ERR_FAIL_COND_V_MSG(int64_t(len) * p_count >= INT32_MAX, "", "Result is too long.");
	String s;
	s.resize(len * p_count + 1);
	char32_t *dst = s.ptrw();
	memcpy(dst, get_data(), size_t(len) * sizeof(char32_t));
	// Doubling: the copies already present are copied behind themselves.
	int done = 1;
	int block = 1;
	while (done < p_count) {
		memcpy(dst + size_t(done) * len, dst, size_t(block) * len * sizeof(char32_t));
		done += block;
		block = MIN(block * 2, p_count - done);
	}
	return s;
}

String String::lpad(int p_min_length, const String &p_character) const {
	const int missing = p_min_length - length();
	if (missing <= 0) {
		return *this;
	}
	return p_character.repeat(missing) + *this;
}

String String::rpad(int p_min_length, const String &p_character) const {
	const int missing = p_min_length - length();
	if (missing <= 0) {
		return *this;
	}
	return *this + p_character.repeat(missing);
}

String String::reverse() const {
	const int len = length();
	if (len <= 1) {
		return *this;
	}
	String s;
	s.resize(len + 1);
	char32_t *dst = s.ptrw();
	const char32_t *src = get_data();
	for (int i = 0; i < len; i++) {
		dst[i] = src[len - 1 - i];
	}
	return s;
}

String String::strip_edges(bool p_left, bool p_right) const {
	const int len = length();
	const char32_t *src = get_data();
	int begin = 0;
	int end = len;
	if (p_left) {
		while (begin < len && src[begin] <= 32) {
			begin++;
		}
	}
	if (p_right) {
		while (end > begin && src[end - 1] <= 32) {
			end--;
		}
	}
	if (begin == 0 && end == len) {
		return *this;
	}
	return substr(begin, end - begin);
}

String String::lstrip(const String &p_chars) const {
	const int len = length();
	if (p_chars.is_empty()) {
		return *this;
	}
	const char32_t *src = get_data();
	int begin = 0;
	while (begin < len && p_chars.find_char(src[begin]) != -1) {
		begin++;
	}
	if (begin == 0) {
		return *this;
	}
	return substr(begin);
}

String String::rstrip(const String &p_chars) const {
	const int len = length();
	if (p_chars.is_empty()) {
		return *this;
	}
	const char32_t *src = get_data();
	int end = len;
	while (end > 0 && p_chars.find_char(src[end - 1]) != -1) {
		end--;
	}
	if (end == len) {
		return *this;
	}
	return left(end);
}

String String::strip_escapes() const {
	String s;
	const int len = length();
	const char32_t *src = get_data();
	for (int i = 0; i < len; i++) {
		if (src[i] >= 32) {
			s.append_utf32_unchecked(src + i, 1);
		}
	}
	return s;
}

String String::trim_prefix(const String &p_prefix) const {
	if (p_prefix.is_empty() || !begins_with(p_prefix)) {
		return *this;
	}
	return substr(p_prefix.length());
}

String String::trim_prefix(const char *p_prefix) const {
	const int n = c_length(p_prefix);
	if (n == 0 || !begins_with(p_prefix)) {
		return *this;
	}
	return substr(n);
}

String String::trim_suffix(const String &p_suffix) const {
	if (p_suffix.is_empty() || !ends_with(p_suffix)) {
		return *this;
	}
	return left(length() - p_suffix.length());
}

String String::trim_suffix(const char *p_suffix) const {
	const int n = c_length(p_suffix);
	if (n == 0 || !ends_with(p_suffix)) {
		return *this;
	}
	return left(length() - n);
}

String String::indent(const String &p_prefix) const {
	String out;
	const int len = length();
	const char32_t *src = get_data();
	int line_start = 0;
	while (line_start < len) {
		int line_end = line_start;
		while (line_end < len && src[line_end] != '\n') {
			line_end++;
		}
		if (line_end < len) {
			line_end++; // The line feed belongs to its line.
		}
		const bool only_line_feed = line_end - line_start == 1 && src[line_start] == '\n';
		if (!only_line_feed) {
			out += p_prefix;
		}
		out.append_utf32_unchecked(src + line_start, line_end - line_start);
		line_start = line_end;
	}
	return out;
}

String String::dedent() const {
	String out;
	String indent_text;
	bool has_indent = false;
	bool has_text = false;
	const int len = length();
	const char32_t *src = get_data();
	int line_start = 0;
	int indent_stop = -1;
	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c == '\n') {
			if (has_text) {
				out.append_utf32_unchecked(src + indent_stop, i - indent_stop);
			}
			out += char32_t('\n');
			has_text = false;
			line_start = i + 1;
			indent_stop = -1;
		} else if (!has_text) {
			if (c > 32) {
				has_text = true;
				if (!has_indent) {
					has_indent = true;
					indent_text = substr(line_start, i - line_start);
					indent_stop = i;
				}
			}
			if (has_indent && indent_stop < 0) {
				const int j = i - line_start;
				if (j >= indent_text.length() || c != indent_text[j]) {
					indent_stop = i;
				}
			}
		}
	}
	if (has_text) {
		out.append_utf32_unchecked(src + indent_stop, len - indent_stop);
	}
	return out;
}

String String::quote(const String &p_quotechar) const {
	return p_quotechar + *this + p_quotechar;
}

bool String::is_quoted() const {
	return (begins_with("\"") && ends_with("\"")) || (begins_with("'") && ends_with("'"));
}

String String::unquote() const {
	if (!is_quoted()) {
		return *this;
	}
	return substr(1, length() - 2);
}

/*************************************************************************/
/*  Splitting and joining.                                               */
/*************************************************************************/

namespace {

template <typename C>
Vector<String> split_common(const String &p_this, const C *p_splitter, int p_splitter_len, bool p_allow_empty, int p_maxsplit) {
	Vector<String> ret;
	const int len = p_this.length();
	if (len == 0) {
		if (p_allow_empty) {
			ret.push_back(String());
		}
		return ret;
	}
	int from = 0;
	while (true) {
		int end;
		if (p_splitter_len == 0) {
			end = from + 1;
		} else {
			end = find_key(p_this, p_splitter, p_splitter_len, from);
			if (end < 0) {
				end = len;
			}
		}
		if (p_allow_empty || end > from) {
			if (p_maxsplit > 0 && p_maxsplit <= ret.size()) {
				ret.push_back(p_this.substr(from));
				break;
			}
			ret.push_back(p_this.substr(from, end - from));
		}
		if (end >= len) {
			break;
		}
		from = end + p_splitter_len;
	}
	return ret;
}

template <typename C>
Vector<String> rsplit_common(const String &p_this, const C *p_splitter, int p_splitter_len, bool p_allow_empty, int p_maxsplit) {
	Vector<String> ret;
	const String splitter = key_to_string(p_splitter, p_splitter_len);
	int remaining = p_this.length();
	while (true) {
		if (remaining < p_splitter_len || (p_maxsplit > 0 && p_maxsplit <= ret.size())) {
			if (p_allow_empty || remaining > 0) {
				ret.push_back(p_this.left(remaining));
			}
			break;
		}
		int split_at;
		if (p_splitter_len > 0) {
			split_at = p_this.rfind(splitter, remaining - p_splitter_len);
		} else {
			split_at = remaining >= 2 ? remaining - 1 : -1;
		}
		if (split_at < 0) {
			ret.push_back(p_this.left(remaining));
			break;
		}
		const int start = split_at + p_splitter_len;
		if (p_allow_empty || start < remaining) {
			ret.push_back(p_this.substr(start, remaining - start));
		}
		remaining = split_at;
	}
	ret.reverse();
	return ret;
}

} // namespace

Vector<String> String::split(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return split_common(*this, p_splitter.get_data(), p_splitter.length(), p_allow_empty, p_maxsplit);
}

Vector<String> String::split(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return split_common(*this, p_splitter, c_length(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::rsplit(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return rsplit_common(*this, p_splitter.get_data(), p_splitter.length(), p_allow_empty, p_maxsplit);
}

Vector<String> String::rsplit(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return rsplit_common(*this, p_splitter, c_length(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::split_spaces(int p_maxsplit) const {
	Vector<String> ret;
	const int len = length();
	const char32_t *src = get_data();
	int run_start = -1;
	for (int i = 0; i <= len; i++) {
		const bool space = src[i] <= 32;
		if (!space && run_start < 0) {
			run_start = i;
		} else if (space && run_start >= 0) {
			if (p_maxsplit > 0 && p_maxsplit <= ret.size()) {
				ret.push_back(substr(run_start));
				return ret;
			}
			ret.push_back(substr(run_start, i - run_start));
			run_start = -1;
		}
	}
	return ret;
}

Vector<double> String::split_floats(const String &p_splitter, bool p_allow_empty) const {
	Vector<double> ret;
	const int len = length();
	if (len == 0) {
		return ret;
	}
	// One private copy; each piece is cut off by a temporary terminator.
	String buffer = string_from_block(get_data(), len);
	char32_t *buf = buffer.ptrw();
	int from = 0;
	while (true) {
		int end = find(p_splitter, from);
		if (end < 0) {
			end = len;
		}
		if (p_allow_empty || end > from) {
			const char32_t saved = buf[end];
			buf[end] = 0;
			ret.push_back(built_in_strtod<char32_t>(buf + from));
			buf[end] = saved;
		}
		if (end == len) {
			break;
		}
		from = end + p_splitter.length();
	}
	return ret;
}

Vector<float> String::split_floats_multi(const Vector<String> &p_splitters, bool p_allow_empty) const {
	Vector<float> ret;
	const int len = length();
	if (len == 0) {
		return ret;
	}
	String buffer = string_from_block(get_data(), len);
	char32_t *buf = buffer.ptrw();
	int from = 0;
	while (true) {
		int key = 0;
		int end = find_first_of_strings(p_splitters, from, &key);
		int splitter_len = 0;
		if (end < 0) {
			end = len;
		} else {
			splitter_len = p_splitters[key].length();
		}
		if (p_allow_empty || end > from) {
			const char32_t saved = buf[end];
			buf[end] = 0;
			ret.push_back(float(built_in_strtod<char32_t>(buf + from)));
			buf[end] = saved;
		}
		if (end == len) {
			break;
		}
		// An empty delimiter would never move on; it ends the scan instead.
		if (splitter_len == 0) {
			break;
		}
		from = end + splitter_len;
	}
	return ret;
}

Vector<int> String::split_ints(const String &p_splitter, bool p_allow_empty) const {
	Vector<int> ret;
	const int len = length();
	if (len == 0) {
		return ret;
	}
	const char32_t *src = get_data();
	int from = 0;
	while (true) {
		int end = find(p_splitter, from);
		if (end < 0) {
			end = len;
		}
		if (p_allow_empty || end > from) {
			ret.push_back(int(uint32_t(uint64_t(to_int(src + from, end - from, false)))));
		}
		if (end == len) {
			break;
		}
		from = end + p_splitter.length();
	}
	return ret;
}

String String::get_slice(const String &p_splitter, int p_slice) const {
	if (is_empty() || p_splitter.is_empty() || p_slice < 0) {
		return "";
	}
	int pos = find(p_splitter);
	if (pos == -1) {
		return *this;
	}
	int prev = 0;
	int i = 0;
	while (true) {
		if (i == p_slice) {
			return substr(prev, pos - prev);
		}
		if (pos == length()) {
			return "";
		}
		prev = pos + p_splitter.length();
		pos = find(p_splitter, prev);
		if (pos == -1) {
			pos = length();
		}
		i++;
	}
}

String String::get_slice(const char *p_splitter, int p_slice) const {
	return get_slice(key_to_string(p_splitter, c_length(p_splitter)), p_slice);
}

String String::get_slicec(char32_t p_splitter, int p_slice) const {
	if (is_empty() || p_slice < 0) {
		return "";
	}
	const char32_t *src = get_data();
	const int len = length();
	int prev = 0;
	int count = 0;
	for (int i = 0; i <= len; i++) {
		if (i == len || src[i] == p_splitter) {
			if (count == p_slice) {
				return substr(prev, i - prev);
			}
			count++;
			prev = i + 1;
		}
	}
	return "";
}

int String::get_slice_count(const String &p_splitter) const {
	if (is_empty() || p_splitter.is_empty()) {
		return 0;
	}
	int pos = 0;
	int slices = 1;
	while ((pos = find(p_splitter, pos)) >= 0) {
		slices++;
		pos += p_splitter.length();
	}
	return slices;
}

int String::get_slice_count(const char *p_splitter) const {
	return get_slice_count(key_to_string(p_splitter, c_length(p_splitter)));
}

String String::join(const Vector<String> &p_parts) const {
	const int64_t count = p_parts.size();
	if (count == 0) {
		return "";
	}
	if (count == 1) {
		return p_parts[0];
	}
	const String *parts = p_parts.ptr();
	const int sep_len = length();
	int64_t total = int64_t(sep_len) * (count - 1);
	for (int64_t i = 0; i < count; i++) {
		total += parts[i].length();
	}
	ERR_FAIL_COND_V_MSG(total >= INT32_MAX, "", "Result is too long.");
	String s;
	if (total == 0) {
		return s;
	}
	s.resize(int(total) + 1);
	char32_t *dst = s.ptrw();
	for (int64_t i = 0; i < count; i++) {
		if (i > 0) {
			memcpy(dst, get_data(), size_t(sep_len) * sizeof(char32_t));
			dst += sep_len;
		}
		const int n = parts[i].length();
		memcpy(dst, parts[i].get_data(), size_t(n) * sizeof(char32_t));
		dst += n;
	}
	return s;
}

/*************************************************************************/
/*  Paths.                                                               */
/*************************************************************************/

String String::get_base_dir() const {
	int end = 0;
	int basepos = find("://");
	if (basepos != -1) {
		end = basepos + 3;
	} else {
		basepos = find(":/");
		if (basepos == -1) {
			basepos = find(":\\");
		}
		if (basepos != -1) {
			end = basepos + 2;
		}
	}
	if (end == 0 && is_network_share_path()) {
		int sep1 = find("/", 2);
		if (sep1 == -1) {
			sep1 = find("\\", 2);
		}
		int sep2 = find("/", sep1 + 1);
		if (sep2 == -1) {
			sep2 = find("\\", sep1 + 1);
		}
		if (sep2 != -1) {
			end = sep2 + 1;
		}
	}
	if (end == 0 && begins_with("/")) {
		end = 1;
	}

	String base;
	String rest = *this;
	if (end > 0) {
		base = left(end);
		rest = substr(end);
	}
	const int sep = MAX(rest.rfind_char('/'), rest.rfind_char('\\'));
	if (sep == -1) {
		return base;
	}
	return base + rest.left(sep);
}

String String::get_file() const {
	const int sep = MAX(rfind_char('/'), rfind_char('\\'));
	if (sep == -1) {
		return *this;
	}
	return substr(sep + 1);
}

String String::get_basename() const {
	const int dot = rfind_char('.');
	if (dot == -1 || dot < MAX(rfind_char('/'), rfind_char('\\'))) {
		return *this;
	}
	return left(dot);
}

String String::get_extension() const {
	const int dot = rfind_char('.');
	if (dot == -1 || dot < MAX(rfind_char('/'), rfind_char('\\'))) {
		return "";
	}
	return substr(dot + 1);
}

String String::path_join(const String &p_file) const {
	if (is_empty()) {
		return p_file;
	}
	if (get_data()[length() - 1] == '/' || p_file.get_data()[0] == '/') {
		return *this + p_file;
	}
	return *this + "/" + p_file;
}

bool String::is_absolute_path() const {
	const int len = length();
	if (len > 1) {
		const char32_t first = get_data()[0];
		return first == '/' || first == '\\' || find(":/") != -1 || find(":\\") != -1;
	}
	if (len == 1) {
		const char32_t first = get_data()[0];
		return first == '/' || first == '\\';
	}
	return false;
}

bool String::is_network_share_path() const {
	return begins_with("//") || begins_with("\\\\");
}

bool String::is_resource_file() const {
	return begins_with("res://") && find("::") == -1;
}

String String::simplify_path() const {
	String s = *this;
	String drive;

	const int p = s.find("://");
	bool scheme = false;
	if (p > 0) {
		scheme = true;
		for (int i = 0; i < p; i++) {
			if (!is_ascii_alphanumeric_char(s[i])) {
				scheme = false;
				break;
			}
		}
		if (scheme) {
			drive = s.left(p + 3);
			s = s.substr(p + 3);
		}
	}
	if (!scheme) {
		if (is_network_share_path()) {
			drive = s.left(2);
			s = s.substr(2);
		} else if (s.begins_with("/") || s.begins_with("\\")) {
			drive = s.left(1);
			s = s.substr(1);
		} else {
			int colon = s.find(":/");
			if (colon == -1) {
				colon = s.find(":\\");
			}
			if (colon != -1 && colon < s.find("/")) {
				drive = s.left(colon + 2);
				s = s.substr(colon + 2);
			}
		}
	}

	s = s.replace_char('\\', '/');
	while (s.contains("//")) {
		s = s.replace("//", "/");
	}

	Vector<String> dirs = s.split("/", false);
	const bool drop_leading_parent = is_absolute_path() && !begins_with("res://");
	for (int64_t i = 0; i < dirs.size(); i++) {
		const String d = dirs[i];
		if (d == ".") {
			dirs.remove_at(i);
			i--;
		} else if (d == "..") {
			if (i == 0) {
				if (drop_leading_parent) {
					dirs.remove_at(i);
					i--;
				}
			} else if (dirs[i - 1] != "..") {
				dirs.remove_at(i);
				dirs.remove_at(i - 1);
				i -= 2;
			}
		}
	}

	return drive + String("/").join(dirs);
}

String String::relative_path_to(const String &p_path) const {
	String src = replace_char('\\', '/');
	String dst = p_path.replace_char('\\', '/');
	if (!src.ends_with("/")) {
		src += "/";
	}
	if (!dst.ends_with("/")) {
		dst += "/";
	}

	if (src.begins_with("res://") && dst.begins_with("res://")) {
		src = src.replace("res://", "/");
		dst = dst.replace("res://", "/");
	} else if (src.begins_with("user://") && dst.begins_with("user://")) {
		src = src.replace("user://", "/");
		dst = dst.replace("user://", "/");
	} else if (src.begins_with("/") && dst.begins_with("/")) {
		// Both rooted already.
	} else {
		// A drive or other root: both must share it.
		const String src_begin = src.get_slicec('/', 0);
		const String dst_begin = dst.get_slicec('/', 0);
		if (src_begin != dst_begin) {
			return p_path;
		}
		src = src.substr(src_begin.length());
		dst = dst.substr(dst_begin.length());
	}

	const Vector<String> src_dirs = src.substr(1, src.length() - 2).split("/");
	const Vector<String> dst_dirs = dst.substr(1, dst.length() - 2).split("/");

	int64_t common = 0;
	while (common < src_dirs.size() && common < dst_dirs.size() && src_dirs[common] == dst_dirs[common]) {
		common++;
	}

	String dir = String("../").repeat(int(src_dirs.size() - common));
	for (int64_t i = common; i < dst_dirs.size(); i++) {
		dir += dst_dirs[i] + "/";
	}
	if (dir.is_empty()) {
		dir = "./";
	}
	return dir;
}

String String::relative_path_to_file(const String &p_path) const {
	const String src = replace_char('\\', '/');
	const String dir = p_path.get_base_dir().replace_char('\\', '/');
	const String rel = src.relative_path_to(dir);
	if (rel == dir) {
		return p_path;
	}
	return rel + p_path.get_file();
}

/*************************************************************************/
/*  URLs.                                                                */
/*************************************************************************/

Error String::parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const {
	r_scheme = "";
	r_host = "";
	r_port = 0;
	r_path = "";
	r_fragment = "";

	String base = *this;
	int pos = base.find("://");
	if (pos != -1) {
		bool valid_scheme = true;
		for (int i = 0; i < pos; i++) {
			const char32_t c = base[i];
			if (!is_ascii_alphanumeric_char(c) && c != '+' && c != '-' && c != '.') {
				valid_scheme = false;
				break;
			}
		}
		if (valid_scheme) {
			r_scheme = base.left(pos + 3).to_lower();
			base = base.substr(pos + 3);
		}
	}
	pos = base.find_char('#');
	if (pos != -1) {
		r_fragment = base.substr(pos + 1);
		base = base.left(pos);
	}
	pos = base.find_char('/');
	if (pos != -1) {
		r_path = base.substr(pos);
		base = base.left(pos);
	}
	pos = base.find_char('@');
	if (pos != -1) {
		base = base.substr(pos + 1);
	}
	if (base.begins_with("[")) {
		pos = base.rfind_char(']');
		if (pos == -1) {
			return ERR_INVALID_PARAMETER;
		}
		r_host = base.substr(1, pos - 1);
		base = base.substr(pos + 1);
	} else {
		if (base.get_slice_count(":") > 2) {
			return ERR_INVALID_PARAMETER;
		}
		pos = base.find_char(':');
		if (pos == -1) {
			r_host = base;
			base = "";
		} else {
			r_host = base.left(pos);
			base = base.substr(pos);
		}
	}
	if (r_host.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	r_host = r_host.to_lower();
	if (base.begins_with(":")) {
		base = base.substr(1);
		if (!base.is_valid_int()) {
			return ERR_INVALID_PARAMETER;
		}
		// Clamped and range-checked before narrowing, so no out-of-range text
		// can wrap into a valid port.
		const int64_t port = String::to_int(base.get_data(), base.length(), true);
		r_port = int(CLAMP(port, int64_t(INT32_MIN), int64_t(INT32_MAX)));
		if (port < 1 || port > 65535) {
			return ERR_INVALID_PARAMETER;
		}
	}
	return OK;
}

String String::uri_encode() const {
	static const char hex[] = "0123456789ABCDEF";
	const CharString utf = to_utf8();
	String out;
	const int len = utf.length();
	const uint8_t *src = reinterpret_cast<const uint8_t *>(utf.get_data());
	for (int i = 0; i < len; i++) {
		const uint8_t c = src[i];
		if (is_ascii_alphanumeric_char(c) || c == '-' || c == '.' || c == '_' || c == '~') {
			out += char32_t(c);
		} else {
			const char32_t esc[3] = { '%', char32_t(hex[c >> 4]), char32_t(hex[c & 0xF]) };
			out.append_utf32_unchecked(esc, 3);
		}
	}
	return out;
}

namespace {

constexpr bool is_digit_or_upper(uint8_t c) {
	return is_digit(c) || is_ascii_upper_case(c);
}

String uri_decode_common(const String &p_str, bool p_plus_is_space) {
	const CharString src = p_str.to_utf8();
	const int len = src.length();
	const char *s = src.get_data();
	CharString res;
	res.resize(len + 1);
	char *dst = res.ptrw();
	int out = 0;
	for (int i = 0; i < len; i++) {
		const char c = s[i];
		if (c == '%' && i + 2 < len) {
			const uint8_t a = uint8_t(s[i + 1]);
			const uint8_t b = uint8_t(s[i + 2]);
			if (is_digit_or_upper(a)) {
				if (is_digit_or_upper(b)) {
					const char pair[3] = { char(a), char(b), 0 };
					dst[out++] = char(strtol(pair, nullptr, 16));
					i += 2;
				}
				// A bad second character drops the "%" and keeps the rest.
			} else {
				dst[out++] = c;
			}
		} else if (p_plus_is_space && c == '+') {
			dst[out++] = ' ';
		} else {
			dst[out++] = c;
		}
	}
	return String::utf8(res.get_data(), out);
}

} // namespace

String String::uri_decode() const {
	return uri_decode_common(*this, true);
}

String String::uri_file_decode() const {
	return uri_decode_common(*this, false);
}

/*************************************************************************/
/*  Escapes.                                                             */
/*************************************************************************/

String String::c_escape() const {
	String escaped = *this;
	escaped = escaped.replace("\\", "\\\\");
	escaped = escaped.replace("\a", "\\a");
	escaped = escaped.replace("\b", "\\b");
	escaped = escaped.replace("\f", "\\f");
	escaped = escaped.replace("\n", "\\n");
	escaped = escaped.replace("\r", "\\r");
	escaped = escaped.replace("\t", "\\t");
	escaped = escaped.replace("\v", "\\v");
	escaped = escaped.replace("'", "\\'");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::c_escape_multiline() const {
	String escaped = *this;
	escaped = escaped.replace("\\", "\\\\");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::c_unescape() const {
	String escaped = *this;
	escaped = escaped.replace("\\a", "\a");
	escaped = escaped.replace("\\b", "\b");
	escaped = escaped.replace("\\f", "\f");
	escaped = escaped.replace("\\n", "\n");
	escaped = escaped.replace("\\r", "\r");
	escaped = escaped.replace("\\t", "\t");
	escaped = escaped.replace("\\v", "\v");
	escaped = escaped.replace("\\'", "\'");
	escaped = escaped.replace("\\\"", "\"");
	escaped = escaped.replace("\\\\", "\\");
	return escaped;
}

String String::json_escape() const {
	String escaped = *this;
	escaped = escaped.replace("\\", "\\\\");
	escaped = escaped.replace("\b", "\\b");
	escaped = escaped.replace("\f", "\\f");
	escaped = escaped.replace("\n", "\\n");
	escaped = escaped.replace("\r", "\\r");
	escaped = escaped.replace("\t", "\\t");
	escaped = escaped.replace("\v", "\\v");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::xml_escape(bool p_escape_quotes) const {
	String escaped = *this;
	escaped = escaped.replace("&", "&amp;");
	escaped = escaped.replace("<", "&lt;");
	escaped = escaped.replace(">", "&gt;");
	if (p_escape_quotes) {
		escaped = escaped.replace("'", "&apos;");
		escaped = escaped.replace("\"", "&quot;");
	}
	return escaped;
}

namespace {

bool entity_at(const char32_t *p_src, int p_remaining, const char *p_name) {
	const int n = int(strlen(p_name));
	if (p_remaining < n) {
		return false;
	}
	for (int i = 0; i < n; i++) {
		if (p_src[i] != char32_t(uint8_t(p_name[i]))) {
			return false;
		}
	}
	return true;
}

// One decoding pass; with a null p_dst it only counts the output.
int xml_unescape_pass(const char32_t *p_src, int p_len, char32_t *p_dst) {
	int out = 0;
	auto put = [&out, p_dst](char32_t c) {
		if (p_dst) {
			p_dst[out] = c;
		}
		out++;
	};
	int i = 0;
	while (i < p_len) {
		const char32_t c = p_src[i];
		if (c != '&') {
			put(c);
			i++;
			continue;
		}
		const int n = p_len - i; // Code points from the "&" to the end.
		const char32_t *rest = p_src + i + 1;
		if (n >= 4 && rest[0] == '#') {
			uint64_t value = 0;
			bool overflow = false;
			int eaten = 0; // Code points after "&#" that were read.
			char32_t last = 0;
			if (rest[1] == 'x') {
				int k = 2;
				while (i + 1 + k < p_len) {
					const char32_t d = rest[k];
					eaten++;
					last = d;
					k++;
					if (d == ';' || !is_hex_digit(d)) {
						break;
					}
					if (value > 0x0FFFFFFF) {
						overflow = true;
					} else {
						value = (value << 4) | uint64_t(hex_digit_value(d));
					}
				}
				eaten++; // The "x".
			} else {
				int k = 1;
				const int digits_from = k;
				while (i + 1 + k < p_len) {
					const char32_t d = rest[k];
					eaten++;
					last = d;
					k++;
					if (d == ';' || !is_digit(d)) {
						break;
					}
				}
				if (last == ';') {
					const int64_t v = String::to_int(rest + digits_from, k - 1 - digits_from, true);
					if (v <= 0 || v > 4294967295LL) {
						overflow = true;
					} else {
						value = uint64_t(v);
					}
				}
			}
			if (value != 0 && !overflow && last == ';') {
				put(char32_t(value));
				i += 2 + eaten; // "&", "#" and what was read.
			} else {
				put('&');
				i++;
			}
		} else if (n >= 4 && entity_at(rest, n - 1, "gt;")) {
			put('>');
			i += 4;
		} else if (n >= 4 && entity_at(rest, n - 1, "lt;")) {
			put('<');
			i += 4;
		} else if (n >= 5 && entity_at(rest, n - 1, "amp;")) {
			put('&');
			i += 5;
		} else if (n >= 6 && entity_at(rest, n - 1, "quot;")) {
			put('"');
			i += 6;
		} else if (n >= 6 && entity_at(rest, n - 1, "apos;")) {
			put('\'');
			i += 6;
		} else {
			put('&');
			i++;
		}
	}
	return out;
}

} // namespace

String String::xml_unescape() const {
	const int len = length();
	if (len == 0) {
		return String();
	}
	const int out_len = xml_unescape_pass(get_data(), len, nullptr);
	String s;
	if (out_len == 0) {
		return s;
	}
	s.resize(out_len + 1);
	xml_unescape_pass(get_data(), len, s.ptrw());
	return s;
}

String String::encode_property_name() const {
	const int len = length();
	const char32_t *src = get_data();
	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c == '"' || c == ';' || c == '=' || c == '[' || c == ']' || c < 33 || c > 126) {
			return "\"" + c_escape_multiline() + "\"";
		}
	}
	return *this;
}

/*************************************************************************/
/*  Validation.                                                          */
/*************************************************************************/

namespace {

constexpr char32_t RESERVED_NODE_NAME_CHARS[] = { '.', ':', '@', '/', '"', '%' };
constexpr char32_t RESERVED_FILENAME_CHARS[] = { ':', '/', '\\', '?', '*', '"', '|', '%', '<', '>' };

} // namespace

String String::validate_node_name() const {
	return _replace_chars_common(*this, RESERVED_NODE_NAME_CHARS, 6, '_');
}

String String::validate_filename() const {
	String name = strip_edges();
	for (const char32_t c : RESERVED_FILENAME_CHARS) {
		name = name.replace_char(c, '_');
	}
	return name;
}

bool String::is_valid_filename() const {
	const String stripped = strip_edges();
	if (*this != stripped || stripped.is_empty()) {
		return false;
	}
	for (const char32_t c : RESERVED_FILENAME_CHARS) {
		if (find_char(c) != -1) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_ascii_identifier() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();
	if (is_digit(src[0])) {
		return false;
	}
	for (int i = 0; i < len; i++) {
		if (!is_ascii_identifier_char(src[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_unicode_identifier() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();
	if (!is_unicode_identifier_start(src[0])) {
		return false;
	}
	for (int i = 1; i < len; i++) {
		if (!is_unicode_identifier_continue(src[i])) {
			return false;
		}
	}
	return true;
}

String String::validate_unicode_identifier() const {
	if (is_empty()) {
		return "_";
	}
	String result = *this;
	if (!is_unicode_identifier_start(result[0])) {
		result = "_" + result;
	}
	const int len = result.length();
	const char32_t *src = result.get_data();
	int first = 0;
	while (first < len && is_unicode_identifier_continue(src[first])) {
		first++;
	}
	if (first == len) {
		return result;
	}
	String fixed = string_from_block(src, len);
	char32_t *dst = fixed.ptrw();
	for (int i = first; i < len; i++) {
		if (!is_unicode_identifier_continue(dst[i])) {
			dst[i] = '_';
		}
	}
	return fixed;
}

bool String::is_valid_html_color() const {
	return Color::html_is_valid(*this);
}

bool String::is_valid_ip_address() const {
	return IPAddress::is_valid_ip_address(*this);
}
