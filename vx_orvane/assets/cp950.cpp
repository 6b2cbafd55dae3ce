#include "vx_orvane/assets/cp950.h"

#include "vx_orvane/assets/cp950_tables.h"

#include <algorithm>

namespace vx::assets {

namespace {

// Position of a trail byte in its lead byte's row, or -1 outside the trail ranges.
int trail_index(std::uint8_t trail) {
	if (trail >= 0x40 && trail <= 0x7E) {
		return trail - 0x40;
	}
	if (trail >= 0xA1 && trail <= 0xFE) {
		return trail - 0xA1 + 63;
	}
	return -1;
}

} // namespace

std::u16string decode_cp950(std::span<const std::uint8_t> bytes) {
	std::u16string out;
	out.reserve(bytes.size());
	const std::size_t n = bytes.size();
	std::size_t i = 0;
	while (i < n) {
		const std::uint8_t b = bytes[i];
		if (b < 0x80) {
			out.push_back(b);
			i++;
		} else if (b == 0x80) {
			out.push_back(u'\u0080');
			i++;
		} else if (b == 0xFF) {
			out.push_back(u'\uF8F8');
			i++;
		} else if (i + 1 < n && bytes[i + 1] != 0) {
			const int t = trail_index(bytes[i + 1]);
			const std::uint16_t unit = t < 0 ? 0 : cp950::kForward[static_cast<std::size_t>(b - 0x81) * cp950::kTrailCount + t];
			out.push_back(unit == 0 ? u'?' : static_cast<char16_t>(unit));
			i += 2;
		} else {
			out.push_back(u'?');
			i++;
		}
	}
	return out;
}

std::u16string decode_cp950(std::string_view bytes) {
	return decode_cp950(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
}

std::optional<std::string> encode_cp950(std::u16string_view text) {
	std::string out;
	out.reserve(text.size() * 2);
	for (char16_t unit : text) {
		if (unit < 0x80) {
			out.push_back(static_cast<char>(unit));
			continue;
		}
		const cp950::ReversePair *begin = cp950::kReverse;
		const cp950::ReversePair *end = cp950::kReverse + cp950::kReverseCount;
		const cp950::ReversePair *hit = std::lower_bound(begin, end, unit,
			[](const cp950::ReversePair &pair, char16_t u) { return pair.unit < u; });
		if (hit == end || hit->unit != unit) {
			return std::nullopt;
		}
		if (hit->code >= 0x100) {
			out.push_back(static_cast<char>(hit->code >> 8));
		}
		out.push_back(static_cast<char>(hit->code & 0xFF));
	}
	return out;
}

} // namespace vx::assets
