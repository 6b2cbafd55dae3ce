// Reads the input as a text table of both forms, expands its references,
// fills it as a message template and converts it through code page 950.

#include "vx_orvane/assets/cp950.h"
#include "vx_orvane/assets/text_table.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string_view text(reinterpret_cast<const char *>(data), size);
	const vx::assets::TextTable list = vx::assets::parse_text_list(text);
	vx::assets::Result<vx::assets::TextTable> index = vx::assets::parse_text_index(text);
	const vx::assets::TextTable merged = vx::assets::merge_localized(list, index ? *index : list);
	(void)vx::assets::expand_text_refs(merged.entries, text);
	const std::string_view arguments[] = { text, "$1", "%0" };
	(void)vx::assets::format_message(list.entries, merged.entries, 0, arguments, 4);
	(void)vx::assets::parse_leading_int(text);

	// Whatever decoding gives (including its '?') encodes again.
	const std::u16string utf16 = vx::assets::decode_cp950(text);
	if (!vx::assets::encode_cp950(utf16)) {
		std::abort();
	}
	std::u16string units(size / 2, u'\0');
	for (std::size_t i = 0; i < units.size(); i++) {
		units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
	}
	(void)vx::assets::encode_cp950(units);
	return 0;
}
