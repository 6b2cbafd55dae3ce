#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::assets {

// Dialog pages: a small HTML-like tag language turned into a flat list of
// styled runs plus the links the player can click. Text stays in the client's
// code page; only character references are decoded.

enum : std::uint8_t {
	kMarkupText = 0,
	kMarkupBreak = 1,
	kMarkupImage = 2,
};

struct MarkupRun {
	std::uint8_t kind = kMarkupText;
	std::string text;
	std::string face; // "" = default
	std::uint32_t size = 0; // 0 = default
	std::uint32_t fg = 0; // RRGGBB as written; 0 = default
	std::uint32_t bg = 0;
	bool bold = false;
	bool italic = false;
	std::uint8_t align = 0; // 0 default, 5 left, 6 center, 7 right, 8 justify, 9 scatter
	std::int32_t lgap = 0; // 0..100
	std::int32_t agap = 0; // 0..100
	std::int32_t link = -1; // enclosing link in MarkupLayout::links
	std::int32_t image_link = -1; // image runs: the image's own link
	std::string src; // image runs: the src attribute as written
	std::int32_t image = -1; // image runs: image number
	std::uint8_t image_halign = 0; // 0 default, 1 left, 3 right
	std::uint8_t image_valign = 0; // 0 default, 1 top, 2 middle, 3 bottom
};

struct MarkupLink {
	bool is_action = false; // from an "action" attribute rather than "link"
	std::string target;
};

struct MarkupLayout {
	std::vector<MarkupRun> runs;
	std::vector<MarkupLink> links;
	bool unterminated = false; // the page ends inside a tag
	std::uint64_t unknown_tags = 0; // tags that were dropped
};

// What the caller knows about the page's speaker and reader; all optional.
struct MarkupContext {
	const std::vector<std::string> *strings = nullptr; // expands "$" references in variables
	std::vector<std::string_view> variables;
	std::string_view name;
	std::string_view username;
	std::string_view time;
	std::vector<std::string_view> arguments;
	std::function<bool(std::int32_t)> image_check; // may an image number be shown
};

struct VariableText {
	std::string text;
	bool valid = false;
};

// Tokenizes and lays out one page. Never fails: unknown tags are counted and
// dropped, and a page that ends inside a tag reads the rest as text.
MarkupLayout layout_markup(std::span<const std::uint8_t> page, const MarkupContext &context);
MarkupLayout layout_markup(std::string_view page, const MarkupContext &context);

// The text a var tag stands for: 999 the time, 998 the user name, 1000-1020
// the message arguments, 0-899 the variables; anything else is not valid.
VariableText variable_text(const MarkupContext &context, std::int32_t number);

} // namespace vx::assets
