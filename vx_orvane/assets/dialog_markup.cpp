#include "vx_orvane/assets/dialog_markup.h"

#include "vx_orvane/assets/text_table.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace vx::assets {

namespace {

constexpr std::uint8_t kUnknownCode = 31;

enum TagCode : std::uint8_t {
	kTagBody = 0,
	kTagA = 1,
	kTagB = 2,
	kTagI = 3,
	kTagP = 4,
	kTagLeft = 5,
	kTagCenter = 6,
	kTagRight = 7,
	kTagJustify = 8,
	kTagScatter = 9,
	kTagBr = 10,
	kTagFont = 11,
	kTagImg = 12,
	kTagVar = 13,
	kTagName = 14,
	kTagUsername = 15,
	kTagTime = 16,
};

enum KeywordCode : std::uint8_t {
	kKeyLeft = 5,
	kKeyCenter = 6,
	kKeyRight = 7,
	kKeyJustify = 8,
	kKeyScatter = 9,
	kKeyAlign = 17,
	kKeyValign = 18,
	kKeyFace = 19,
	kKeySize = 20,
	kKeyFg = 21,
	kKeyBg = 22,
	kKeySrc = 23,
	kKeyLink = 24,
	kKeyAction = 25,
	kKeyTop = 26,
	kKeyMiddle = 27,
	kKeyBottom = 28,
	kKeyLgap = 29,
	kKeyAgap = 30,
};

struct TagInfo {
	std::string_view name;
	bool closable;
	bool outside_body;
};

// Indexed by tag code.
constexpr TagInfo kTags[] = {
	{ "body", true, true },
	{ "a", true, false },
	{ "b", true, false },
	{ "i", true, false },
	{ "p", true, false },
	{ "left", true, false },
	{ "center", true, false },
	{ "right", true, false },
	{ "justify", true, false },
	{ "scatter", true, false },
	{ "br", true, false },
	{ "font", true, false },
	{ "img", false, false },
	{ "var", false, false },
	{ "name", false, false },
	{ "username", false, false },
	{ "time", false, false },
};

struct Keyword {
	std::string_view name;
	std::uint8_t code;
};

constexpr Keyword kKeywords[] = {
	{ "align", kKeyAlign },
	{ "valign", kKeyValign },
	{ "face", kKeyFace },
	{ "Size", kKeySize },
	{ "fg", kKeyFg },
	{ "bg", kKeyBg },
	{ "src", kKeySrc },
	{ "link", kKeyLink },
	{ "action", kKeyAction },
	{ "left", kKeyLeft },
	{ "center", kKeyCenter },
	{ "right", kKeyRight },
	{ "justify", kKeyJustify },
	{ "scatter", kKeyScatter },
	{ "top", kKeyTop },
	{ "middle", kKeyMiddle },
	{ "bottom", kKeyBottom },
	{ "lgap", kKeyLgap },
	{ "agap", kKeyAgap },
};

char ascii_lower(char c) {
	return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_folded(std::string_view a, std::string_view b) {
	if (a.size() != b.size()) {
		return false;
	}
	for (std::size_t i = 0; i < a.size(); i++) {
		if (ascii_lower(a[i]) != ascii_lower(b[i])) {
			return false;
		}
	}
	return true;
}

bool is_alnum(char c) {
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_blank(char c) {
	return c == ' ' || c == '\t';
}

std::uint8_t tag_code(std::string_view name) {
	for (std::size_t i = 0; i < std::size(kTags); i++) {
		if (equals_folded(name, kTags[i].name)) {
			return static_cast<std::uint8_t>(i);
		}
	}
	return kUnknownCode;
}

std::uint8_t keyword_code(std::string_view word) {
	if (word.empty()) {
		return kUnknownCode;
	}
	for (const Keyword &k : kKeywords) {
		if (equals_folded(word, k.name)) {
			return k.code;
		}
	}
	return kUnknownCode;
}

int hex_digit(char c) {
	if (c >= '0' && c <= '9') {
		return c - '0';
	}
	if (c >= 'a' && c <= 'f') {
		return c - 'a' + 10;
	}
	if (c >= 'A' && c <= 'F') {
		return c - 'A' + 10;
	}
	return -1;
}

// Decimal digits, or hexadecimal after a leading "0x" (any number of zeros
// before the x). Saturates at 0xFFFFFFFF. No value for any other byte.
std::optional<std::uint64_t> read_number(std::string_view s) {
	constexpr std::uint64_t kCap = 0xFFFFFFFFull;
	std::uint64_t value = 0;
	bool hex = false;
	bool any_digit = false;
	for (char c : s) {
		if (hex) {
			const int h = hex_digit(c);
			if (h < 0) {
				return std::nullopt;
			}
			value = std::min(kCap, value * 16 + static_cast<unsigned>(h));
		} else if (c >= '0' && c <= '9') {
			value = std::min(kCap, value * 10 + static_cast<unsigned>(c - '0'));
			any_digit = true;
		} else if ((c == 'x' || c == 'X') && any_digit && value == 0) {
			hex = true;
		} else {
			return std::nullopt;
		}
	}
	return value;
}

std::optional<std::uint32_t> read_hex(std::string_view s) {
	std::uint32_t value = 0;
	for (char c : s) {
		const int h = hex_digit(c);
		if (h < 0) {
			return std::nullopt;
		}
		value = value * 16 + static_cast<std::uint32_t>(h);
	}
	return value;
}

bool is_space_byte(unsigned char c) {
	return c >= 0x01 && c <= 0x20;
}

// Reads one text character at `pos` into `out`; false at the end or at a NUL,
// which ends the page. Runs of control bytes and spaces become one space,
// character references are decoded, and a double-byte character is never split.
bool read_text_char(std::string_view data, std::size_t &pos, std::string &out) {
	const std::size_t n = data.size();
	if (pos >= n || data[pos] == '\0') {
		return false;
	}
	const unsigned char c = static_cast<unsigned char>(data[pos]);
	if (is_space_byte(c)) {
		while (pos < n && is_space_byte(static_cast<unsigned char>(data[pos]))) {
			pos++;
		}
		out.push_back(' ');
		return true;
	}
	if (c == '&') {
		std::size_t end = pos + 1;
		while (end < n && data[end] != ';' && static_cast<unsigned char>(data[end]) > 0x20) {
			end++;
		}
		const std::string_view word = data.substr(pos + 1, end - pos - 1);
		const std::size_t next = (end < n && data[end] == ';') ? end + 1 : end;
		char decoded = 0;
		if (equals_folded(word, "amp")) {
			decoded = '&';
		} else if (equals_folded(word, "gt")) {
			decoded = '>';
		} else if (equals_folded(word, "lt")) {
			decoded = '<';
		} else if (equals_folded(word, "nbsp")) {
			decoded = ' ';
		} else {
			const std::uint64_t number = read_number(word).value_or(0);
			if (number >= 1 && number <= 255) {
				decoded = static_cast<char>(number);
			}
		}
		if (decoded != 0) {
			out.push_back(decoded);
		} else {
			// Not a reference this reader knows: kept as written, so that a
			// stray '&' in a text survives and no NUL enters it.
			out.append(data.substr(pos, next - pos));
		}
		pos = next;
		return true;
	}
	out.push_back(static_cast<char>(c));
	pos++;
	if (c >= 0x80 && pos < n && data[pos] != '\0') {
		out.push_back(data[pos]);
		pos++;
	}
	return true;
}

std::string read_text(std::string_view data) {
	std::string out;
	std::size_t pos = 0;
	while (read_text_char(data, pos, out)) {
	}
	return out;
}

struct Attribute {
	std::uint8_t code = kUnknownCode;
	std::uint8_t value_code = kUnknownCode;
	std::string value;
	bool has_value() const { return !value.empty(); }
};

struct Token {
	bool is_tag = false;
	std::string text;
	std::uint8_t code = kUnknownCode;
	bool closing = false;
	std::string name;
	std::vector<Attribute> attributes;
};

std::vector<Attribute> parse_attributes(std::string_view body, std::size_t i) {
	std::vector<Attribute> attributes;
	const std::size_t len = body.size();
	const auto skip_blanks = [&] {
		while (i < len && is_blank(body[i])) {
			i++;
		}
	};
	while (true) {
		skip_blanks();
		if (i >= len || body[i] == '>' || body[i] == '\0') {
			break;
		}
		const std::size_t name_start = i;
		while (i < len && is_alnum(body[i])) {
			i++;
		}
		Attribute attribute;
		const std::string_view name = body.substr(name_start, i - name_start);
		attribute.code = keyword_code(name);
		skip_blanks();
		if (i < len && body[i] == '=') {
			i++;
			skip_blanks();
			if (i < len && body[i] == '"') {
				i++;
				while (i < len && body[i] != '"') {
					if (body[i] == '\\' && i + 1 < len) {
						i++;
					}
					attribute.value.push_back(body[i]);
					i++;
				}
				if (i < len) {
					i++;
				}
			} else {
				while (i < len && !is_blank(body[i]) && body[i] != '>') {
					attribute.value.push_back(body[i]);
					i++;
				}
			}
			attribute.value_code = keyword_code(attribute.value);
		} else if (name.empty()) {
			// A byte that starts neither a name nor a value.
			i++;
		}
		attributes.push_back(std::move(attribute));
	}
	return attributes;
}

class Tokenizer {
public:
	explicit Tokenizer(std::string_view data) :
			data_(data) {}

	std::vector<Token> run(bool &unterminated) {
		const std::size_t n = data_.size();
		std::size_t pos = 0;
		while (pos < n && data_[pos] != '\0') {
			if (data_[pos] != '<') {
				read_text_char(data_, pos, pending_);
				continue;
			}
			const std::size_t end = find_tag_end(pos + 1);
			if (end == std::string_view::npos) {
				unterminated = true;
				while (read_text_char(data_, pos, pending_)) {
				}
				break;
			}
			flush();
			tokens_.push_back(parse_tag(data_.substr(pos + 1, end - pos - 1)));
			pos = end + 1;
			while (pos < n && data_[pos] >= 0x01 && data_[pos] <= 0x1F) {
				pos++;
			}
		}
		flush();
		return std::move(tokens_);
	}

private:
	// The first '>' outside double quotes (a backslash inside quotes escapes
	// the next byte), or npos when the data or a NUL comes first.
	std::size_t find_tag_end(std::size_t q) const {
		const std::size_t n = data_.size();
		bool quoted = false;
		while (q < n && data_[q] != '\0') {
			const char c = data_[q];
			if (quoted) {
				if (c == '\\') {
					if (q + 1 >= n || data_[q + 1] == '\0') {
						return std::string_view::npos;
					}
					q += 2;
					continue;
				}
				if (c == '"') {
					quoted = false;
				}
			} else if (c == '"') {
				quoted = true;
			} else if (c == '>') {
				return q;
			}
			q++;
		}
		return std::string_view::npos;
	}

	Token parse_tag(std::string_view body) {
		Token token;
		token.is_tag = true;
		std::size_t i = 0;
		while (i < body.size() && is_blank(body[i])) {
			i++;
		}
		if (i < body.size() && body[i] == '/') {
			token.closing = true;
			i++;
			while (i < body.size() && is_blank(body[i])) {
				i++;
			}
		}
		const std::size_t name_start = i;
		while (i < body.size() && is_alnum(body[i])) {
			i++;
		}
		token.name = std::string(body.substr(name_start, i - name_start));
		std::uint8_t code = tag_code(token.name);
		if (code != kUnknownCode) {
			const TagInfo &info = kTags[code];
			const bool accepted = (!token.closing || info.closable) && (open_bodies_ > 0 || info.outside_body);
			if (!accepted) {
				code = kUnknownCode;
			} else if (code == kTagBody) {
				open_bodies_ += token.closing ? -1 : 1;
			}
		}
		token.code = code;
		token.attributes = parse_attributes(body, i);
		return token;
	}

	void flush() {
		if (!pending_.empty()) {
			Token token;
			token.text = std::move(pending_);
			tokens_.push_back(std::move(token));
			pending_.clear();
		}
	}

	std::string_view data_;
	std::string pending_;
	std::vector<Token> tokens_;
	std::int64_t open_bodies_ = 0;
};

struct Style {
	std::string face;
	std::uint32_t size = 0;
	std::uint32_t fg = 0;
	std::uint32_t bg = 0;
	bool bold = false;
	bool italic = false;
};

struct Paragraph {
	std::uint8_t align = 0;
	std::int32_t lgap = 0;
	std::int32_t agap = 0;
};

constexpr std::uint32_t kLinkColour = 0xB0FFFF;
constexpr std::uint64_t kImageLimit = 791;

// The last link or action attribute with a value, or null.
const Attribute *link_attribute(const Token &token) {
	const Attribute *found = nullptr;
	for (const Attribute &a : token.attributes) {
		if ((a.code == kKeyLink || a.code == kKeyAction) && a.has_value()) {
			found = &a;
		}
	}
	return found;
}

std::int32_t gap_value(const std::string &value, std::int32_t current) {
	const std::optional<std::uint64_t> number = read_number(value);
	if (!number) {
		return current;
	}
	return static_cast<std::int32_t>(std::min<std::uint64_t>(*number, 100));
}

class Layout {
public:
	explicit Layout(const MarkupContext &context) :
			context_(context) {}

	void run(const std::vector<Token> &tokens) {
		for (const Token &token : tokens) {
			if (!token.is_tag) {
				if (!token.text.empty()) {
					emit(kMarkupText, token.text);
				}
				continue;
			}
			tag(token);
		}
	}

	MarkupLayout result;

private:
	MarkupRun &emit(std::uint8_t kind, std::string text = {}) {
		MarkupRun run;
		run.kind = kind;
		run.text = std::move(text);
		run.face = style_.face;
		run.size = style_.size;
		run.fg = style_.fg;
		run.bg = style_.bg;
		run.bold = style_.bold;
		run.italic = style_.italic;
		run.align = paragraph_.align;
		run.lgap = paragraph_.lgap;
		run.agap = paragraph_.agap;
		run.link = link_;
		result.runs.push_back(std::move(run));
		return result.runs.back();
	}

	void push_style() { styles_.push_back(style_); }
	void pop_style() {
		if (styles_.empty()) {
			style_ = Style();
			return;
		}
		style_ = std::move(styles_.back());
		styles_.pop_back();
	}
	void push_paragraph() { paragraphs_.push_back(paragraph_); }
	void pop_paragraph() {
		if (paragraphs_.empty()) {
			paragraph_ = Paragraph();
			return;
		}
		paragraph_ = paragraphs_.back();
		paragraphs_.pop_back();
	}

	std::int32_t add_link(const Attribute &attribute) {
		result.links.push_back({ attribute.code == kKeyAction, attribute.value });
		return static_cast<std::int32_t>(result.links.size() - 1);
	}

	void emit_context_text(std::string_view text) {
		std::string decoded = read_text(text);
		if (!decoded.empty()) {
			emit(kMarkupText, std::move(decoded));
		}
	}

	void tag(const Token &token) {
		switch (token.code) {
			case kTagBody:
				return;
			case kTagA:
				if (link_ != -1) {
					link_ = -1;
					pop_style();
				}
				if (token.closing) {
					return;
				}
				push_style();
				style_.fg = kLinkColour;
				if (const Attribute *attribute = link_attribute(token)) {
					link_ = add_link(*attribute);
				}
				return;
			case kTagB:
			case kTagI:
				if (token.closing) {
					pop_style();
					return;
				}
				push_style();
				(token.code == kTagB ? style_.bold : style_.italic) = true;
				return;
			case kTagFont:
				if (token.closing) {
					pop_style();
					return;
				}
				push_style();
				for (const Attribute &a : token.attributes) {
					if (!a.has_value()) {
						continue;
					}
					if (a.code == kKeyFace) {
						style_.face = a.value;
					} else if (a.code == kKeySize) {
						if (const std::optional<std::uint64_t> size = read_number(a.value)) {
							style_.size = static_cast<std::uint32_t>(*size);
						}
					} else if (a.code == kKeyFg || a.code == kKeyBg) {
						if (const std::optional<std::uint32_t> colour = read_hex(a.value)) {
							(a.code == kKeyFg ? style_.fg : style_.bg) = *colour;
						}
					}
				}
				return;
			case kTagP:
				emit(kMarkupBreak);
				if (token.closing) {
					pop_paragraph();
					return;
				}
				push_paragraph();
				for (const Attribute &a : token.attributes) {
					if (!a.has_value()) {
						continue;
					}
					if (a.code == kKeyAlign) {
						if (a.value_code >= kKeyLeft && a.value_code <= kKeyScatter) {
							paragraph_.align = a.value_code;
						}
					} else if (a.code == kKeyLgap) {
						paragraph_.lgap = gap_value(a.value, paragraph_.lgap);
					} else if (a.code == kKeyAgap) {
						paragraph_.agap = gap_value(a.value, paragraph_.agap);
					}
				}
				return;
			case kTagLeft:
			case kTagCenter:
			case kTagRight:
			case kTagJustify:
			case kTagScatter:
				emit(kMarkupBreak);
				if (token.closing) {
					pop_paragraph();
					return;
				}
				push_paragraph();
				paragraph_.align = token.code;
				return;
			case kTagBr:
				if (!token.closing) {
					emit(kMarkupBreak);
				}
				return;
			case kTagImg:
				image(token);
				return;
			case kTagVar: {
				std::int32_t number = -1;
				for (const Attribute &a : token.attributes) {
					if (a.code == kKeySrc && !a.value.empty() && a.value[0] == '#') {
						if (const std::optional<std::uint64_t> n = read_number(std::string_view(a.value).substr(1))) {
							number = static_cast<std::int32_t>(
								std::min<std::uint64_t>(*n, std::numeric_limits<std::int32_t>::max()));
						}
					}
				}
				const VariableText variable = variable_text(context_, number);
				if (variable.valid && !variable.text.empty()) {
					emit_context_text(variable.text);
				}
				return;
			}
			case kTagName:
				emit_context_text(context_.name);
				return;
			case kTagUsername:
				emit_context_text(context_.username);
				return;
			case kTagTime:
				emit_context_text(context_.time);
				return;
			default:
				result.unknown_tags++;
				return;
		}
	}

	void image(const Token &token) {
		std::uint8_t halign = 0;
		std::uint8_t valign = 0;
		const Attribute *src = nullptr;
		for (const Attribute &a : token.attributes) {
			if (a.code == kKeyAlign) {
				if (a.value_code == kKeyLeft) {
					halign = 1;
				} else if (a.value_code == kKeyRight) {
					halign = 3;
				}
			} else if (a.code == kKeyValign) {
				if (a.value_code == kKeyTop) {
					valign = 1;
				} else if (a.value_code == kKeyMiddle) {
					valign = 2;
				} else if (a.value_code == kKeyBottom) {
					valign = 3;
				}
			} else if (a.code == kKeySrc) {
				src = &a;
			}
		}
		std::int32_t number = -1;
		if (src && src->value.size() >= 2 && src->value[0] == '#') {
			const std::optional<std::uint64_t> n = read_number(std::string_view(src->value).substr(1));
			if (n && *n < kImageLimit) {
				const std::int32_t candidate = static_cast<std::int32_t>(*n);
				if (!context_.image_check || context_.image_check(candidate)) {
					switch (candidate) {
						case 312:
							number = 602;
							break;
						case 314:
							number = 603;
							break;
						case 331:
							number = 601;
							break;
						default:
							number = candidate;
							break;
					}
				}
			}
		}
		std::int32_t own_link = -1;
		if (const Attribute *attribute = link_attribute(token)) {
			own_link = add_link(*attribute);
		}
		MarkupRun &run = emit(kMarkupImage);
		run.image_halign = halign;
		run.image_valign = valign;
		run.src = src ? src->value : std::string();
		run.image = number;
		run.image_link = own_link;
	}

	const MarkupContext &context_;
	Style style_;
	Paragraph paragraph_;
	std::vector<Style> styles_;
	std::vector<Paragraph> paragraphs_;
	std::int32_t link_ = -1;
};

} // namespace

MarkupLayout layout_markup(std::string_view page, const MarkupContext &context) {
	bool unterminated = false;
	const std::vector<Token> tokens = Tokenizer(page).run(unterminated);
	Layout layout(context);
	layout.run(tokens);
	layout.result.unterminated = unterminated;
	return std::move(layout.result);
}

MarkupLayout layout_markup(std::span<const std::uint8_t> page, const MarkupContext &context) {
	return layout_markup(std::string_view(reinterpret_cast<const char *>(page.data()), page.size()), context);
}

VariableText variable_text(const MarkupContext &context, std::int32_t number) {
	VariableText out;
	if (number == 999) {
		out.text = std::string(context.time);
		out.valid = true;
	} else if (number == 998) {
		out.text = std::string(context.username);
		out.valid = true;
	} else if (number >= 1000 && number <= 1020) {
		const std::size_t index = static_cast<std::size_t>(number - 1000);
		if (index < context.arguments.size()) {
			out.text = std::string(context.arguments[index]);
		}
		out.valid = true;
	} else if (number >= 0 && number <= 899) {
		const std::size_t index = static_cast<std::size_t>(number);
		if (index < context.variables.size()) {
			out.text = context.strings ? expand_text_refs(*context.strings, context.variables[index]) : std::string(context.variables[index]);
		} else if (number == 0) {
			out.text = std::string(context.name);
		}
		out.valid = true;
	}
	return out;
}

} // namespace vx::assets
