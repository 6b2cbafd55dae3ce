#include "core/string/print_string.h"

#include "core/math/color.h"
#include "core/math/math_funcs.h"
#include "core/os/os.h"

#include <cstdio>

bool stdout_printing_enabled = true;
bool stderr_printing_enabled = true;

namespace {

PrintHandler *print_handler_list = nullptr;

// Set while one print runs on this thread; a print made by a handler or by
// the logger then takes the fallback path instead of recursing.
thread_local bool print_in_progress = false;

const char *const REENTRANCE_LINE = "While attempting to print an error, another error was printed:\n";

void call_print_handlers(const String &p_string, bool p_error, bool p_rich) {
	global_lock();
	for (PrintHandler *l = print_handler_list; l; l = l->next) {
		l->printfunc(l->userdata, p_string, p_error, p_rich);
	}
	global_unlock();
}

struct ConsoleColor {
	const char *name;
	const char *fg;
	const char *bg;
	const char *both;
};

const ConsoleColor console_colors[] = {
	{ "black", "30", "40", "30;40" },
	{ "red", "91", "101", "91;101" },
	{ "green", "92", "102", "92;102" },
	{ "lime", "92", "102", "92;102" },
	{ "yellow", "93", "103", "93;103" },
	{ "blue", "94", "104", "94;104" },
	{ "magenta", "95", "105", "95;105" },
	{ "pink", "38;5;218", "48;5;218", "38;5;218;48;5;218" },
	{ "purple", "38;5;98", "48;5;98", "38;5;98;48;5;98" },
	{ "cyan", "96", "106", "96;106" },
	{ "white", "97", "107", "97;107" },
	{ "orange", "38;5;208", "48;5;208", "38;5;208;48;5;208" },
	{ "gray", "90", "100", "90;100" },
};

enum ColorTarget {
	COLOR_FG,
	COLOR_BG,
	COLOR_BOTH,
};

String escape(const char *p_sequence) {
	String s = String::chr(0x1B);
	s += "[";
	s += p_sequence;
	return s;
}

// The escape sequence of a colour tag's colour text: a console colour name,
// else any colour the engine parses (HTML codes, named colours) as 24-bit
// colour, with opaque black for anything else.
String color_sequence(const String &p_color, ColorTarget p_target) {
	for (const ConsoleColor &c : console_colors) {
		if (p_color == c.name) {
			const char *code = p_target == COLOR_FG ? c.fg : (p_target == COLOR_BG ? c.bg : c.both);
			return escape(code) + "m";
		}
	}

	const Color color = Color::from_string(p_color, Color(0, 0, 0, 1));
	const String rgb = String::num_int64(Math::truncate_to_int32(color.r * 255.0f)) + ";" +
		String::num_int64(Math::truncate_to_int32(color.g * 255.0f)) + ";" +
		String::num_int64(Math::truncate_to_int32(color.b * 255.0f));
	switch (p_target) {
		case COLOR_FG:
			return escape("38;2;") + rgb + "m";
		case COLOR_BG:
			return escape("48;2;") + rgb + "m";
		case COLOR_BOTH:
			return escape("38;2;") + rgb + ";48;2;" + rgb + "m";
	}
	return String();
}

// Compares the text between p_from and p_to with a tag name in place, so that
// long bracketed text that is no tag costs nothing to reject.
bool tag_equals(const String &p_text, int p_from, int p_to, const char *p_tag) {
	int i = p_from;
	for (; *p_tag; p_tag++, i++) {
		if (i >= p_to || p_text[i] != (char32_t)(uint8_t)*p_tag) {
			return false;
		}
	}
	return i == p_to;
}

bool tag_begins_with(const String &p_text, int p_from, int p_to, const char *p_prefix) {
	int i = p_from;
	for (; *p_prefix; p_prefix++, i++) {
		if (i >= p_to || p_text[i] != (char32_t)(uint8_t)*p_prefix) {
			return false;
		}
	}
	return true;
}

struct SimpleTag {
	const char *tag;
	const char *replacement;
	bool is_escape;
};

const SimpleTag simple_tags[] = {
	{ "b", "1m", true },
	{ "/b", "22m", true },
	{ "i", "3m", true },
	{ "/i", "23m", true },
	{ "u", "4m", true },
	{ "/u", "24m", true },
	{ "s", "9m", true },
	{ "/s", "29m", true },
	{ "code", "2m", true },
	{ "/code", "22m", true },
	{ "indent", "    ", false },
	{ "/indent", "", false },
	{ "url", "", false },
	{ "/url", "", false },
	{ "center", "\n\t\t\t", false },
	{ "/center", "", false },
	{ "right", "\n\t\t\t\t\t\t", false },
	{ "/right", "", false },
	{ "/color", "39m", true },
	{ "/bgcolor", "49m", true },
	{ "/fgcolor", "39;49m", true },
};

struct ColorTag {
	const char *prefix;
	int prefix_length;
	ColorTarget target;
};

const ColorTag color_tags[] = {
	{ "color=", 6, COLOR_FG },
	{ "bgcolor=", 8, COLOR_BG },
	{ "fgcolor=", 8, COLOR_BOTH },
};

} // namespace

String rich_text_to_ansi(const String &p_text) {
	const int len = p_text.length();
	String output;
	int pos = 0;
	// The first "]" after the latest "[" searched from. Every later "[" before
	// it closes at the same "]", so each character is scanned once.
	int close_pos = -1;

	while (pos <= len) {
		int open_pos = p_text.find_char('[', pos);
		if (open_pos < 0) {
			open_pos = len;
		}
		if (open_pos > pos) {
			output += p_text.substr(pos, open_pos - pos);
		}
		if (open_pos == len) {
			break;
		}

		if (close_pos <= open_pos) {
			close_pos = p_text.find_char(']', open_pos + 1);
		}
		if (close_pos < 0) {
			// Unterminated: the rest is plain text.
			output += p_text.substr(open_pos);
			break;
		}

		const int tag_from = open_pos + 1;
		const int tag_to = close_pos;
		bool matched = false;
		for (const SimpleTag &t : simple_tags) {
			if (tag_equals(p_text, tag_from, tag_to, t.tag)) {
				if (t.is_escape) {
					output += escape(t.replacement);
				} else {
					output += t.replacement;
				}
				matched = true;
				break;
			}
		}
		if (!matched) {
			for (const ColorTag &t : color_tags) {
				if (tag_begins_with(p_text, tag_from, tag_to, t.prefix)) {
					const int color_from = tag_from + t.prefix_length;
					output += color_sequence(p_text.substr(color_from, tag_to - color_from), t.target);
					matched = true;
					break;
				}
			}
		}

		if (matched) {
			pos = close_pos + 1;
		} else {
			// Not a tag: keep the "[" and look again just after it, so that a
			// "[" inside the bracketed text may still open a tag.
			output += "[";
			pos = open_pos + 1;
		}
	}
	return output;
}

void print_fallback(const String &p_string, bool p_stderr, bool p_reentrant) {
	FILE *stream = p_stderr ? stderr : stdout;
	if (p_reentrant) {
		fputs(REENTRANCE_LINE, stream);
	}
	fprintf(stream, "%s\n", p_string.to_utf8().get_data());
}

void add_print_handler(PrintHandler *p_handler) {
	global_lock();
	p_handler->next = print_handler_list;
	print_handler_list = p_handler;
	global_unlock();
}

void remove_print_handler(const PrintHandler *p_handler) {
	global_lock();
	PrintHandler *prev = nullptr;
	PrintHandler *l = print_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				print_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}
	global_unlock();

	ERR_FAIL_NULL(l);
}

void print_line(const String &p_string) {
	if (!stdout_printing_enabled) {
		return;
	}
	OS *os = OS::get_singleton();
	if (!output_ready || !os) {
		print_fallback(p_string, false, false);
		return;
	}
	if (print_in_progress) {
		print_fallback(p_string, false, true);
		return;
	}

	print_in_progress = true;
	os->print("%s\n", p_string.to_utf8().get_data());
	call_print_handlers(p_string, false, false);
	print_in_progress = false;
}

void print_error_line(const String &p_string) {
	if (!stderr_printing_enabled) {
		return;
	}
	OS *os = OS::get_singleton();
	if (!output_ready || !os) {
		print_fallback(p_string, true, false);
		return;
	}
	if (print_in_progress) {
		print_fallback(p_string, true, true);
		return;
	}

	print_in_progress = true;
	os->printerr("%s\n", p_string.to_utf8().get_data());
	call_print_handlers(p_string, true, false);
	print_in_progress = false;
}

void print_line_rich(const String &p_string) {
	if (!stdout_printing_enabled) {
		return;
	}

	String output = rich_text_to_ansi(p_string);
	output += escape("0m");

	OS *os = OS::get_singleton();
	if (!output_ready || !os) {
		print_fallback(output, false, false);
		return;
	}
	if (print_in_progress) {
		print_fallback(output, false, true);
		return;
	}

	print_in_progress = true;
	os->print("%s\n", output.to_utf8().get_data());
	call_print_handlers(p_string, false, true);
	print_in_progress = false;
}

void print_raw(const String &p_string) {
	OS *os = OS::get_singleton();
	if (!output_ready || !os) {
		print_fallback(p_string, false, false);
		return;
	}
	if (print_in_progress) {
		print_fallback(p_string, false, true);
		return;
	}

	print_in_progress = true;
	os->print("%s", p_string.to_utf8().get_data());
	print_in_progress = false;
}
