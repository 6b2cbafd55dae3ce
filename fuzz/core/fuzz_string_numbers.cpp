// Number parsing (decimal, float, hex, binary, hex bytes) over arbitrary text,
// and the shortest-digit writer over arbitrary doubles.
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	stderr_printing_enabled = false;
	const int len = int(size > 4096 ? 4096 : size);
	const String s = String::utf8(reinterpret_cast<const char *>(data), len);

	(void)s.to_int();
	(void)s.to_float();
	(void)s.hex_to_int();
	(void)s.bin_to_int();
	(void)s.hex_decode();
	(void)s.is_valid_int();
	(void)s.is_valid_float();
	(void)s.is_valid_hex_number(true);
	(void)s.is_numeric_text();
	(void)String::to_int(s.get_data(), s.length(), true);
	(void)s.split_floats(",");
	(void)s.split_ints(",", false);
	(void)s.pad_decimals(3);
	(void)s.pad_zeros(4);
	const char32_t *end = nullptr;
	const double parsed = String::to_float(s.get_data(), &end);
	if (end < s.get_data() || end > s.get_data() + s.length()) {
		__builtin_trap();
	}
	// What was taken is plain decimal text, which the C library reads correctly
	// rounded: both must give the same bits (signed zeros and infinities alike).
	std::string taken;
	for (const char32_t *c = s.get_data(); c < end; c++) {
		if (*c > 127) {
			__builtin_trap();
		}
		taken.push_back(char(*c));
	}
	const double reference = strtod(taken.c_str(), nullptr);
	if (memcmp(&parsed, &reference, sizeof(double)) != 0) {
		__builtin_trap();
	}

	if (size >= 8) {
		double value;
		memcpy(&value, data, sizeof(value));
		if (std::isfinite(value)) {
			const String text = String::num_scientific(value);
			if (strtod(text.to_utf8().get_data(), nullptr) != value || text.to_float() != value) {
				__builtin_trap();
			}
			(void)String::num(value, int(data[0] % 40) - 3);
			(void)String::num_auto(value);
		}
	}
	return 0;
}
