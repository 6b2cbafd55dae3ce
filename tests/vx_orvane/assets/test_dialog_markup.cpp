#include "vx_orvane/assets/dialog_markup.h"

#include <gtest/gtest.h>

namespace vx::assets {
namespace {

MarkupLayout layout(std::string_view page, const MarkupContext &context = {}) {
	return layout_markup(page, context);
}

// The texts of the text runs, and "|" for every paragraph break, "#" for images.
std::string outline(const MarkupLayout &l) {
	std::string out;
	for (const MarkupRun &run : l.runs) {
		if (run.kind == kMarkupText) {
			out += "[" + run.text + "]";
		} else if (run.kind == kMarkupBreak) {
			out += "|";
		} else {
			out += "#";
		}
	}
	return out;
}

TEST(DialogMarkup, TagsOutsideTheBodyAreDropped) {
	const MarkupLayout l = layout("<b>x</b><p>y<br><html>");
	EXPECT_EQ(outline(l), "[x][y]");
	EXPECT_EQ(l.unknown_tags, 5u);
	EXPECT_FALSE(l.runs[0].bold);
	EXPECT_FALSE(l.unterminated);
}

TEST(DialogMarkup, TextCharacters) {
	struct Case {
		const char *page;
		const char *text;
	};
	const Case cases[] = {
		{ "<body>a &lt;b&gt;", "a <b>" },
		{ "<body>a\n    b", "a b" },
		{ "<body>\r\nx", "x" },
		{ "<body> x", " x" },
		{ "<body>&65;&0x41;&AMP;&nbsp;&gt", "AA& >" },
		{ "<body>&gt&lt;", "&gt&lt;" }, // the word runs to the ';'
		{ "<body>AT&T and &;&999;&x41;", "AT&T and &;&999;&x41;" },
		{ "<body>\xA4\x3C<b>", "\xA4\x3C" }, // a trail byte that looks like '<' stays in its character
	};
	for (const Case &c : cases) {
		const MarkupLayout l = layout(c.page);
		ASSERT_EQ(l.runs.size(), 1u) << c.page;
		EXPECT_EQ(l.runs[0].text, c.text) << c.page;
	}
	// A NUL ends the page.
	EXPECT_EQ(outline(layout(std::string_view("<body>ab\0<b>cd", 14))), "[ab]");
}

TEST(DialogMarkup, NamesMatchWithoutCase) {
	const MarkupLayout l = layout("<BODY><FONT SIZE=12 Face=\"Gulim\" fg=ff00AA bg=12zz>x</font><A LINK=go>y");
	ASSERT_EQ(l.runs.size(), 2u);
	EXPECT_EQ(l.runs[0].size, 12u);
	EXPECT_EQ(l.runs[0].face, "Gulim");
	EXPECT_EQ(l.runs[0].fg, 0xFF00AAu);
	EXPECT_EQ(l.runs[0].bg, 0u);
	EXPECT_EQ(l.runs[1].size, 0u);
	EXPECT_EQ(l.runs[1].link, 0);
	ASSERT_EQ(l.links.size(), 1u);
	EXPECT_EQ(l.links[0].target, "go");
	EXPECT_FALSE(l.links[0].is_action);
}

TEST(DialogMarkup, LinkTagsAndTheStyleStack) {
	// An a without a target colours the text but opens no link, so </a> pops nothing.
	const MarkupLayout plain = layout("<body><a>x</a>y<b>z</b>w");
	ASSERT_EQ(outline(plain), "[x][y][z][w]");
	for (const MarkupRun &run : plain.runs) {
		EXPECT_EQ(run.fg, 0xB0FFFFu);
		EXPECT_EQ(run.link, -1);
	}
	EXPECT_TRUE(plain.runs[2].bold);
	EXPECT_FALSE(plain.runs[3].bold);

	// A second a closes the first link before opening its own.
	const MarkupLayout two = layout("<body><a link=1>x<a link=one action=\"do \\\"it\\\">\">y</a>z");
	ASSERT_EQ(outline(two), "[x][y][z]");
	ASSERT_EQ(two.links.size(), 2u);
	EXPECT_EQ(two.links[0].target, "1");
	EXPECT_TRUE(two.links[1].is_action);
	EXPECT_EQ(two.links[1].target, "do \"it\">");
	EXPECT_EQ(two.runs[0].link, 0);
	EXPECT_EQ(two.runs[1].link, 1);
	EXPECT_EQ(two.runs[1].fg, 0xB0FFFFu);
	EXPECT_EQ(two.runs[2].link, -1);
	EXPECT_EQ(two.runs[2].fg, 0u);

	// Popping more than was pushed restores the default style.
	const MarkupLayout extra = layout("<body><i>a</i></i></b>b");
	EXPECT_FALSE(extra.runs[1].italic);
	EXPECT_EQ(extra.unknown_tags, 0u);
}

TEST(DialogMarkup, Paragraphs) {
	const MarkupLayout l = layout("<body><p lgap=250 agap=7 align=center>a<p lgap=0x20 align=middle>b<p lgap=abc>c</p>d</p></p>e");
	EXPECT_EQ(outline(l), "|[a]|[b]|[c]|[d]||[e]");
	EXPECT_EQ(l.runs[1].lgap, 100);
	EXPECT_EQ(l.runs[1].agap, 7);
	EXPECT_EQ(l.runs[1].align, 6);
	EXPECT_EQ(l.runs[3].lgap, 32);
	EXPECT_EQ(l.runs[3].align, 6);
	EXPECT_EQ(l.runs[5].lgap, 32);
	EXPECT_EQ(l.runs[7].lgap, 32); // d: back to b's state
	EXPECT_EQ(l.runs[10].lgap, 0); // e: past the bottom of the stack
	EXPECT_EQ(l.runs[10].align, 0);

	const MarkupLayout aligned = layout("<body><right>r</right><br>x</br><scatter>s");
	EXPECT_EQ(outline(aligned), "|[r]||[x]|[s]");
	EXPECT_EQ(aligned.runs[1].align, 7);
	EXPECT_EQ(aligned.runs[4].align, 0);
	EXPECT_EQ(aligned.runs[6].align, 9);
}

TEST(DialogMarkup, Images) {
	MarkupContext context;
	const MarkupLayout l = layout("<body><a link=L>"
								  "<img src=#312 align=right valign=bottom action=act>"
								  "<img src=#790 align=left valign=top><img src=#791 valign=middle><img src=#><img src=pic.png>",
		context);
	ASSERT_EQ(outline(l), "#####");
	EXPECT_EQ(l.runs[0].image, 602);
	EXPECT_EQ(l.runs[0].src, "#312");
	EXPECT_EQ(l.runs[0].image_halign, 3);
	EXPECT_EQ(l.runs[0].image_valign, 3);
	EXPECT_EQ(l.runs[0].link, 0);
	EXPECT_EQ(l.runs[0].image_link, 1);
	EXPECT_TRUE(l.links[1].is_action);
	EXPECT_EQ(l.runs[1].image, 790);
	EXPECT_EQ(l.runs[1].image_halign, 1);
	EXPECT_EQ(l.runs[1].image_valign, 1);
	EXPECT_EQ(l.runs[1].image_link, -1);
	EXPECT_EQ(l.runs[2].image, -1);
	EXPECT_EQ(l.runs[2].image_valign, 2);
	EXPECT_EQ(l.runs[3].image, -1);
	EXPECT_EQ(l.runs[4].image, -1);
	EXPECT_EQ(l.runs[4].src, "pic.png");

	std::vector<std::int32_t> asked;
	context.image_check = [&](std::int32_t n) {
		asked.push_back(n);
		return n != 312;
	};
	const MarkupLayout checked = layout("<body><img src=#312><img src=#314><img src=#331><img src=#0x10>", context);
	EXPECT_EQ(checked.runs[0].image, -1);
	EXPECT_EQ(checked.runs[1].image, 603);
	EXPECT_EQ(checked.runs[2].image, 601);
	EXPECT_EQ(checked.runs[3].image, 16);
	EXPECT_EQ(asked, (std::vector<std::int32_t>{ 312, 314, 331, 16 }));
}

TEST(DialogMarkup, VariablesAndContextStrings) {
	const std::vector<std::string> strings = { "zero", "one" };
	MarkupContext context;
	context.time = "12:00";
	context.username = "Kim";
	context.name = "Guard  of &amp; gate";
	context.arguments = { "arg0" };
	context.variables = { "v$1", "var one" };
	EXPECT_EQ(outline(layout("<body><var src=#999><var src=#998><var src=#1000><var src=#1001><var src=#900>", context)),
		"[12:00][Kim][arg0]");
	EXPECT_EQ(outline(layout("<body><var src=#0><var src=\"#1\"><var><var src=#-1>", context)), "[v$1][var one]");
	context.strings = &strings;
	EXPECT_EQ(outline(layout("<body><var src=#0 src=#x src=7>", context)), "[vone]");
	context.variables.clear();
	EXPECT_EQ(outline(layout("<body><var src=#0><var src=#1><var src=#>", context)), "[Guard of & gate][Guard of & gate]");
	EXPECT_EQ(outline(layout("<body><name>-<username>-<time>", context)), "[Guard of & gate][-][Kim][-][12:00]");

	EXPECT_TRUE(variable_text(context, 1020).valid);
	EXPECT_FALSE(variable_text(context, 1021).valid);
	EXPECT_FALSE(variable_text(context, 900).valid);
	EXPECT_FALSE(variable_text(context, -1).valid);
	EXPECT_EQ(variable_text(context, 999).text, "12:00");
}

TEST(DialogMarkup, UnterminatedTagBecomesText) {
	const MarkupLayout l = layout("<body>a<font face=\"x>b");
	EXPECT_TRUE(l.unterminated);
	EXPECT_EQ(outline(l), "[a<font face=\"x>b]");
	EXPECT_TRUE(layout("<body>x<a link=\"\\").unterminated);
	EXPECT_TRUE(layout(std::string_view("<body><b\0>", 10)).unterminated);
}

TEST(DialogMarkup, ClosingFormsOfUnclosableTagsAreUnknown) {
	const MarkupLayout l = layout("<body></img></var><img src=#1 /><bogus attr=1><>< / b>x</body><b>y");
	EXPECT_EQ(l.unknown_tags, 5u);
	EXPECT_EQ(outline(l), "#[x][y]");
	EXPECT_FALSE(l.runs[2].bold);
}

} // namespace
} // namespace vx::assets
