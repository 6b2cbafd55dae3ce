#pragma once

#include "vx_orvane/assets/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::assets {

// A ".tbl" text table of the "Text" archive. Entries are byte strings in the
// client's code page, unconverted. `count` is the count written in a list-form
// file (there may be fewer entries), otherwise the number of entries.
struct TextTable {
	std::int32_t count = 0;
	std::vector<std::string> entries;
};

// 932 -> 1, 936 -> 2, 949 -> 3, 950 -> 4, any other -> 0.
std::uint8_t language_for_code_page(std::int32_t code_page);
// The letter of a language in table file names: 1 'j', 2 'h', 3 'k', 4 'c', else 'e'.
char language_letter(std::uint8_t language);
// "<base>-<letter>.tbl".
std::string text_table_entry_name(std::string_view base_name, std::uint8_t language);

// Read "<base>-<letter>.tbl" from the enciphered "Text" archive of the client
// root; the text ends at its first NUL byte.
Result<TextTable> load_text_list(const std::filesystem::path &client_root, std::string_view base_name,
	std::uint8_t language);
Result<TextTable> load_text_index(const std::filesystem::path &client_root, std::string_view base_name,
	std::uint8_t language);

// List form: a count line, then one entry per line (lines end in CR LF).
TextTable parse_text_list(std::span<const std::uint8_t> bytes);
TextTable parse_text_list(std::string_view text);
// Index form: a count line (1 to 32767, else malformed), then lines of an index
// and, after one separator byte, the entry's text.
Result<TextTable> parse_text_index(std::span<const std::uint8_t> bytes);
Result<TextTable> parse_text_index(std::string_view text);

// Optional spaces and tabs, an optional sign, decimal digits saturating at
// 2147483647; 0 without digits.
std::int32_t parse_leading_int(std::string_view text);

// `older`'s entries, then `newer`'s from position older.size on.
TextTable extend_table(const TextTable &older, const TextTable &newer);
// extend_table, and an older entry that is plain ASCII with a letter in it is
// replaced by a newer entry with non-ASCII bytes (a translation).
TextTable merge_localized(const TextTable &older, const TextTable &newer);

// Replaces "$<index>" (and an optional ';' after it) by strings[index], or by
// nothing past the end of `strings`; "$" and any other byte gives that byte.
std::string expand_text_refs(const std::vector<std::string> &strings, std::string_view text);

// Fills templates[index]: "%<digit>" becomes the expanded argument, "%d",
// "%o" and "%s" nothing, "%%" a '%'. Language 3 is unsupported.
Result<std::string> format_message(const std::vector<std::string> &templates, const std::vector<std::string> &strings,
	std::int32_t template_index, std::span<const std::string_view> arguments, std::uint8_t language);

} // namespace vx::assets
