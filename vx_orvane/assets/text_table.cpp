#include "vx_orvane/assets/text_table.h"

#include "vx_orvane/assets/pak_archive.h"

#include <cstring>
#include <limits>

namespace vx::assets {

namespace {

constexpr std::int32_t kMaxIndexCount = 32767;

std::string_view as_text(std::span<const std::uint8_t> bytes) {
	return std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

bool is_digit(char c) {
	return c >= '0' && c <= '9';
}

// Reads the digit run at `pos` (which must hold a digit), saturating at INT32_MAX.
std::int32_t read_digits(std::string_view text, std::size_t &pos) {
	std::int64_t value = 0;
	while (pos < text.size() && is_digit(text[pos])) {
		value = value * 10 + (text[pos] - '0');
		if (value > std::numeric_limits<std::int32_t>::max()) {
			value = std::numeric_limits<std::int32_t>::max();
		}
		pos++;
	}
	return static_cast<std::int32_t>(value);
}

// The lines after the count line: each ends at a CR and the next begins two
// bytes later (the LF is not checked); the last runs to the end. Calls
// `line(view)` until it returns false.
template <typename F>
void for_each_body_line(std::string_view text, F &&line) {
	const std::size_t first_cr = text.find('\r');
	if (first_cr == std::string_view::npos) {
		return;
	}
	std::size_t pos = first_cr + 2;
	while (pos <= text.size()) {
		const std::size_t cr = text.find('\r', pos);
		if (cr == std::string_view::npos) {
			line(text.substr(pos));
			return;
		}
		if (!line(text.substr(pos, cr - pos))) {
			return;
		}
		pos = cr + 2;
	}
}

Result<std::string_view> load_table_text(const std::filesystem::path &client_root, std::string_view base_name,
	std::uint8_t language, std::vector<std::uint8_t> &storage) {
	Result<Pak> pak = open_pak(client_root, "Text", true);
	if (!pak) {
		return pak.error();
	}
	Result<std::vector<std::uint8_t>> bytes = read_entry(*pak, text_table_entry_name(base_name, language));
	if (!bytes) {
		return bytes.error();
	}
	storage = std::move(*bytes);
	std::string_view text = as_text(storage);
	return text.substr(0, text.find('\0'));
}

bool is_plain_ascii_with_letter(const std::string &s) {
	bool letter = false;
	for (char ch : s) {
		const unsigned char c = static_cast<unsigned char>(ch);
		if (c >= 0x80) {
			return false;
		}
		letter = letter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
	}
	return letter;
}

bool has_high_byte(const std::string &s) {
	for (char ch : s) {
		if (static_cast<unsigned char>(ch) >= 0x80) {
			return true;
		}
	}
	return false;
}

} // namespace

std::uint8_t language_for_code_page(std::int32_t code_page) {
	switch (code_page) {
		case 932:
			return 1;
		case 936:
			return 2;
		case 949:
			return 3;
		case 950:
			return 4;
		default:
			return 0;
	}
}

char language_letter(std::uint8_t language) {
	switch (language) {
		case 1:
			return 'j';
		case 2:
			return 'h';
		case 3:
			return 'k';
		case 4:
			return 'c';
		default:
			return 'e';
	}
}

std::string text_table_entry_name(std::string_view base_name, std::uint8_t language) {
	std::string name(base_name);
	name += '-';
	name += language_letter(language);
	name += ".tbl";
	return name;
}

Result<TextTable> load_text_list(const std::filesystem::path &client_root, std::string_view base_name,
	std::uint8_t language) {
	std::vector<std::uint8_t> storage;
	Result<std::string_view> text = load_table_text(client_root, base_name, language, storage);
	if (!text) {
		return text.error();
	}
	return parse_text_list(*text);
}

Result<TextTable> load_text_index(const std::filesystem::path &client_root, std::string_view base_name,
	std::uint8_t language) {
	std::vector<std::uint8_t> storage;
	Result<std::string_view> text = load_table_text(client_root, base_name, language, storage);
	if (!text) {
		return text.error();
	}
	return parse_text_index(*text);
}

std::int32_t parse_leading_int(std::string_view text) {
	std::size_t pos = 0;
	while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
		pos++;
	}
	bool negative = false;
	if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
		negative = text[pos] == '-';
		pos++;
	}
	if (pos >= text.size() || !is_digit(text[pos])) {
		return 0;
	}
	const std::int32_t magnitude = read_digits(text, pos);
	return negative ? -magnitude : magnitude;
}

TextTable parse_text_list(std::span<const std::uint8_t> bytes) {
	return parse_text_list(as_text(bytes));
}

TextTable parse_text_list(std::string_view text) {
	TextTable table;
	table.count = parse_leading_int(text);
	if (table.count <= 0) {
		return table;
	}
	const std::size_t wanted = static_cast<std::size_t>(table.count);
	for_each_body_line(text, [&](std::string_view line) {
		table.entries.emplace_back(line);
		return table.entries.size() < wanted;
	});
	return table;
}

Result<TextTable> parse_text_index(std::span<const std::uint8_t> bytes) {
	return parse_text_index(as_text(bytes));
}

Result<TextTable> parse_text_index(std::string_view text) {
	TextTable table;
	table.count = parse_leading_int(text);
	if (table.count < 1 || table.count > kMaxIndexCount) {
		return Error::malformed;
	}
	table.entries.resize(static_cast<std::size_t>(table.count));
	for_each_body_line(text, [&](std::string_view line) {
		std::size_t pos = 0;
		while (pos < line.size() && !is_digit(line[pos])) {
			pos++;
		}
		if (pos >= line.size()) {
			return true;
		}
		const std::int32_t index = read_digits(line, pos);
		if (index >= table.count || pos >= line.size()) {
			return true;
		}
		table.entries[static_cast<std::size_t>(index)] = std::string(line.substr(pos + 1));
		return true;
	});
	return table;
}

TextTable extend_table(const TextTable &older, const TextTable &newer) {
	TextTable result;
	result.entries = older.entries;
	for (std::size_t i = older.entries.size(); i < newer.entries.size(); i++) {
		result.entries.push_back(newer.entries[i]);
	}
	result.count = static_cast<std::int32_t>(result.entries.size());
	return result;
}

TextTable merge_localized(const TextTable &older, const TextTable &newer) {
	TextTable result = extend_table(older, newer);
	const std::size_t common = std::min(older.entries.size(), newer.entries.size());
	for (std::size_t i = 0; i < common; i++) {
		if (is_plain_ascii_with_letter(older.entries[i]) && has_high_byte(newer.entries[i])) {
			result.entries[i] = newer.entries[i];
		}
	}
	return result;
}

std::string expand_text_refs(const std::vector<std::string> &strings, std::string_view text) {
	std::string out;
	out.reserve(text.size());
	std::size_t pos = 0;
	while (pos < text.size()) {
		const char c = text[pos];
		if (c != '$') {
			out.push_back(c);
			pos++;
			continue;
		}
		pos++;
		if (pos >= text.size()) {
			break;
		}
		if (!is_digit(text[pos])) {
			out.push_back(text[pos]);
			pos++;
			continue;
		}
		const std::int32_t index = read_digits(text, pos);
		if (static_cast<std::size_t>(index) < strings.size()) {
			out += strings[static_cast<std::size_t>(index)];
		}
		if (pos < text.size() && text[pos] == ';') {
			pos++;
		}
	}
	return out;
}

Result<std::string> format_message(const std::vector<std::string> &templates, const std::vector<std::string> &strings,
	std::int32_t template_index, std::span<const std::string_view> arguments, std::uint8_t language) {
	if (language == 3) {
		return Error::unsupported;
	}
	std::string_view pattern;
	if (template_index >= 0 && static_cast<std::size_t>(template_index) < templates.size()) {
		pattern = templates[static_cast<std::size_t>(template_index)];
	}
	std::string out;
	for (std::size_t pos = 0; pos < pattern.size(); pos++) {
		const char c = pattern[pos];
		if (c != '%') {
			out.push_back(c);
			continue;
		}
		if (++pos >= pattern.size()) {
			break;
		}
		const char spec = pattern[pos];
		if (is_digit(spec)) {
			const std::size_t d = static_cast<std::size_t>(spec - '0');
			if (d < arguments.size()) {
				out += expand_text_refs(strings, arguments[d]);
			}
		} else if (spec != 'd' && spec != 'o' && spec != 's') {
			out.push_back(spec);
		}
	}
	return out;
}

} // namespace vx::assets
