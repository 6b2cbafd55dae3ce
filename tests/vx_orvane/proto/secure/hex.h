#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Hex text of test vectors and of the reference tools' output.
namespace vx::proto::secure::test {

inline std::vector<std::uint8_t> from_hex(std::string_view text) {
	std::vector<std::uint8_t> bytes;
	int high = -1;
	for (char c : text) {
		int v;
		if (c >= '0' && c <= '9') {
			v = c - '0';
		} else if (c >= 'a' && c <= 'f') {
			v = c - 'a' + 10;
		} else if (c >= 'A' && c <= 'F') {
			v = c - 'A' + 10;
		} else {
			continue; // spaces, colons and line breaks of pasted vectors
		}
		if (high < 0) {
			high = v;
		} else {
			bytes.push_back(static_cast<std::uint8_t>(high * 16 + v));
			high = -1;
		}
	}
	return bytes;
}

template <std::size_t N>
std::array<std::uint8_t, N> array_from_hex(std::string_view text) {
	std::array<std::uint8_t, N> out{};
	const std::vector<std::uint8_t> bytes = from_hex(text);
	for (std::size_t i = 0; i < N && i < bytes.size(); i++) {
		out[i] = bytes[i];
	}
	return out;
}

inline std::string to_hex(std::span<const std::uint8_t> bytes) {
	static constexpr char kDigits[] = "0123456789abcdef";
	std::string text;
	text.reserve(bytes.size() * 2);
	for (std::uint8_t b : bytes) {
		text.push_back(kDigits[b >> 4]);
		text.push_back(kDigits[b & 15]);
	}
	return text;
}

inline std::span<const std::uint8_t> text_bytes(std::string_view text) {
	return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

} // namespace vx::proto::secure::test
