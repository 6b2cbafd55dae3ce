#include "core/string/print_string.h"

#include "core/io/logger.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "tests/core/os/test_os.h"
#include "core/variant/variant.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string ESC = "\x1b";

std::string utf8(const String &p_string) {
	return p_string.to_utf8().get_data();
}

struct RichCase {
	const char *input;
	std::string output;
};

TEST(RichTextToAnsi, ConvertsTheTagTable) {
	const RichCase cases[] = {
		{ "[b]bold[/b]", ESC + "[1mbold" + ESC + "[22m" },
		{ "[i]x[/i][u]y[/u][s]z[/s]", ESC + "[3mx" + ESC + "[23m" + ESC + "[4my" + ESC + "[24m" + ESC + "[9mz" + ESC + "[29m" },
		{ "[code]c[/code]", ESC + "[2mc" + ESC + "[22m" },
		{ "[indent]x[/indent]", "    x" },
		{ "[url]x[/url]", "x" },
		{ "[center]x[/center]", "\n\t\t\tx" },
		{ "[right]x[/right]", "\n\t\t\t\t\t\tx" },
		{ "[color=red]x[/color]", ESC + "[91mx" + ESC + "[39m" },
		{ "[bgcolor=pink]x[/bgcolor]", ESC + "[48;5;218mx" + ESC + "[49m" },
		{ "[fgcolor=red]x[/fgcolor]", ESC + "[91;101mx" + ESC + "[39;49m" },
		{ "[color=gray][bgcolor=lime][fgcolor=orange]", ESC + "[90m" + ESC + "[102m" + ESC + "[38;5;208;48;5;208m" },
		{ "[color=#ff0000]x[/color]", ESC + "[38;2;255;0;0mx" + ESC + "[39m" },
		{ "[bgcolor=#0f0]", ESC + "[48;2;0;255;0m" },
		{ "[fgcolor=#0000ff]", ESC + "[38;2;0;0;255;48;2;0;0;255m" },
		// Engine colour names work where the console has no name of its own.
		{ "[color=alice blue]", ESC + "[38;2;240;248;255m" },
		// Any other colour text is opaque black.
		{ "[color=nonsense]", ESC + "[38;2;0;0;0m" },
		{ "[color=]", ESC + "[38;2;0;0;0m" },
		{ "[color=Red]", ESC + "[38;2;255;0;0m" },
		// Tags match exactly and case-sensitively; others stay as they are.
		{ "[B]x", "[B]x" },
		{ "[url=a]x", "[url=a]x" },
		{ "[]", "[]" },
		{ "[ b]", "[ b]" },
		// Unterminated and nested brackets.
		{ "a[b", "a[b" },
		{ "[[b]x", "[" + ESC + "[1mx" },
		{ "[x[b]y", "[x" + ESC + "[1my" },
		{ "]", "]" },
		{ "[b][", ESC + "[1m[" },
		// The colour text runs up to the first "]".
		{ "[color=[b]x", ESC + "[38;2;0;0;0mx" },
		{ "", "" },
		{ "plain text", "plain text" },
	};
	for (const RichCase &c : cases) {
		EXPECT_EQ(utf8(rich_text_to_ansi(c.input)), c.output) << c.input;
	}
	// Text beyond ASCII passes through.
	const String unicode = String::utf8("[b]\xc3\xa9t\xc3\xa9[/b]");
	EXPECT_EQ(utf8(rich_text_to_ansi(unicode)), ESC + "[1m\xc3\xa9t\xc3\xa9" + ESC + "[22m");
}

TEST(RichTextToAnsi, ManyOpenBracketsStayLinear) {
	// Every "[" looks for the same far "]": the scan must not restart each time.
	String text;
	for (int i = 0; i < 200000; i++) {
		text += "[";
	}
	text += "x]";
	const String out = rich_text_to_ansi(text);
	EXPECT_EQ(out, text);
}

// Records what reaches the OS's logger on either stream.
class RecordingLogger : public Logger {
public:
	std::string out;
	std::string err;

	void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0))) {
		char buffer[4096];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		(p_err ? err : out) += buffer;
	}
};

struct HandlerCall {
	std::string tag;
	std::string text;
	bool error;
	bool rich;
};

struct HandlerLog {
	std::vector<HandlerCall> calls;
};

struct TaggedHandler {
	PrintHandler record;
	std::string tag;
	HandlerLog *log = nullptr;

	static void receive(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		TaggedHandler *self = static_cast<TaggedHandler *>(p_userdata);
		self->log->calls.push_back({ self->tag, utf8(p_string), p_error, p_rich });
	}

	TaggedHandler(const char *p_tag, HandlerLog *p_log) :
			tag(p_tag), log(p_log) {
		record.printfunc = receive;
		record.userdata = this;
	}
};

// An OS whose only logger records the printed text, with output ready.
class PrintTest : public testing::Test {
protected:
	OS *os = nullptr;
	RecordingLogger *logger = nullptr;
	HandlerLog log;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		os = memnew(TestOS);
		logger = memnew(RecordingLogger);
		Vector<Logger *> loggers;
		loggers.push_back(logger);
		os->set_logger(memnew(CompositeLogger(loggers)));
		output_ready = true;
	}

	void TearDown() override {
		output_ready = false;
		stdout_printing_enabled = true;
		stderr_printing_enabled = true;
		memdelete(os);
	}
};

TEST_F(PrintTest, LinesReachTheLoggerThenTheHandlersNewestFirst) {
	TaggedHandler a("A", &log);
	TaggedHandler b("B", &log);
	add_print_handler(&a.record);
	add_print_handler(&b.record);

	print_line("abc");
	print_error_line(String::utf8("\xc3\xa9rr"));

	remove_print_handler(&a.record);
	remove_print_handler(&b.record);

	EXPECT_EQ(logger->out, "abc\n");
	EXPECT_EQ(logger->err, "\xc3\xa9rr\n");
	ASSERT_EQ(log.calls.size(), 4u);
	EXPECT_EQ(log.calls[0].tag, "B");
	EXPECT_EQ(log.calls[1].tag, "A");
	EXPECT_EQ(log.calls[0].text, "abc");
	EXPECT_FALSE(log.calls[0].error);
	EXPECT_FALSE(log.calls[0].rich);
	EXPECT_EQ(log.calls[2].tag, "B");
	EXPECT_EQ(log.calls[2].text, "\xc3\xa9rr");
	EXPECT_TRUE(log.calls[2].error);
}

TEST_F(PrintTest, RichLinesAreConvertedButHandlersGetTheMarkup) {
	TaggedHandler a("A", &log);
	add_print_handler(&a.record);
	print_line_rich("[b]bold[/b]");
	print_line_rich("[B]x");
	remove_print_handler(&a.record);

	EXPECT_EQ(logger->out, ESC + "[1mbold" + ESC + "[22m" + ESC + "[0m\n" + "[B]x" + ESC + "[0m\n");
	ASSERT_EQ(log.calls.size(), 2u);
	EXPECT_EQ(log.calls[0].text, "[b]bold[/b]");
	EXPECT_TRUE(log.calls[0].rich);
	EXPECT_FALSE(log.calls[0].error);
}

TEST_F(PrintTest, RawTextHasNoLineEndAndNoHandlers) {
	TaggedHandler a("A", &log);
	add_print_handler(&a.record);
	print_raw("abc");
	print_raw("def");
	remove_print_handler(&a.record);
	EXPECT_EQ(logger->out, "abcdef");
	EXPECT_TRUE(log.calls.empty());
}

TEST_F(PrintTest, SwitchesSilenceTheirOwnStreamOnly) {
	TaggedHandler a("A", &log);
	add_print_handler(&a.record);

	stdout_printing_enabled = false;
	print_line("hidden");
	print_line_rich("[b]hidden");
	print_verbose("hidden");
	print_error_line("shown");
	EXPECT_EQ(logger->out, "");
	EXPECT_EQ(logger->err, "shown\n");
	ASSERT_EQ(log.calls.size(), 1u);
	EXPECT_TRUE(log.calls[0].error);

	stdout_printing_enabled = true;
	stderr_printing_enabled = false;
	print_error_line("hidden");
	print_line("shown");
	remove_print_handler(&a.record);

	EXPECT_EQ(logger->out, "shown\n");
	EXPECT_EQ(logger->err, "shown\n");
	EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(PrintTest, VerboseLinesNeedTheVerboseSwitch) {
	print_verbose("quiet");
	EXPECT_EQ(logger->out, "");
	os->set_verbose_stdout(true);
	print_verbose("loud");
	os->set_verbose_stdout(false);
	EXPECT_EQ(logger->out, "loud\n");
}

TEST_F(PrintTest, SeveralValuesAreJoinedBySpaces) {
	TaggedHandler a("A", &log);
	add_print_handler(&a.record);
	print_line(1, "abc");
	print_line(Vector2(1, 2), 2.5, true, Color(1, 0, 0));
	print_line(7);
	print_verbose(1, 2);
	os->set_verbose_stdout(true);
	print_verbose(1, 2);
	os->set_verbose_stdout(false);
	remove_print_handler(&a.record);

	EXPECT_EQ(logger->out, "1 abc\n(1.0, 2.0) 2.5 true (1.0, 0.0, 0.0, 1.0)\n7\n1 2\n");
	ASSERT_EQ(log.calls.size(), 4u);
	EXPECT_EQ(log.calls[0].text, "1 abc");
}

TEST(PrintJoin, JoinsVariantTexts) {
	EXPECT_EQ(join_variant_strings(Span<Variant>()), "");
	const Variant one[] = { Variant("solo") };
	EXPECT_EQ(join_variant_strings(Span<Variant>(one)), "solo");
	const Variant values[] = { Variant(1), Variant(), Variant(" x ") };
	EXPECT_EQ(join_variant_strings(Span<Variant>(values)), "1 <null>  x ");
}

struct NestingHandler {
	PrintHandler record;
	int calls = 0;

	static void receive(void *p_userdata, const String &p_string, bool, bool) {
		NestingHandler *self = static_cast<NestingHandler *>(p_userdata);
		self->calls++;
		print_line("nested " + p_string);
	}
};

TEST_F(PrintTest, PrintFromAHandlerFallsBackWithoutRecursing) {
	NestingHandler nesting;
	nesting.record.printfunc = NestingHandler::receive;
	nesting.record.userdata = &nesting;
	add_print_handler(&nesting.record);

	testing::internal::CaptureStdout();
	print_line("outer");
	fflush(stdout);
	const std::string console = testing::internal::GetCapturedStdout();
	remove_print_handler(&nesting.record);

	EXPECT_EQ(nesting.calls, 1);
	EXPECT_EQ(logger->out, "outer\n");
	EXPECT_EQ(console, "While attempting to print an error, another error was printed:\nnested outer\n");
}

TEST_F(PrintTest, RemovingAnUnregisteredHandlerReports) {
	TaggedHandler a("A", &log);
	TaggedHandler b("B", &log);
	add_print_handler(&a.record);
	add_print_handler(&b.record);

	ErrorCapture capture;
	remove_print_handler(&a.record);
	EXPECT_TRUE(capture.empty());
	remove_print_handler(&a.record);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"l\" is null.");

	// B is still registered and still called.
	print_line("x");
	ASSERT_EQ(log.calls.size(), 1u);
	EXPECT_EQ(log.calls[0].tag, "B");
	remove_print_handler(&b.record);

	capture.clear();
	remove_print_handler(&b.record);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(PrintFallback, BeforeOutputIsReadyTextGoesStraightToTheStreams) {
	ASSERT_FALSE(output_ready);
	HandlerLog log;
	TaggedHandler a("A", &log);
	add_print_handler(&a.record);

	testing::internal::CaptureStdout();
	print_line("abc");
	print_line_rich("[b]x");
	print_raw("raw");
	fflush(stdout);
	const std::string out = testing::internal::GetCapturedStdout();

	testing::internal::CaptureStderr();
	print_error_line("abc");
	fflush(stderr);
	const std::string err = testing::internal::GetCapturedStderr();

	remove_print_handler(&a.record);

	EXPECT_EQ(out, "abc\n" + ESC + "[1mx" + ESC + "[0m\nraw\n");
	EXPECT_EQ(err, "abc\n");
	EXPECT_TRUE(log.calls.empty());
}

TEST(PrintFallback, WritesTheReentranceLineWhenAsked) {
	testing::internal::CaptureStderr();
	print_fallback("inner", true, true);
	fflush(stderr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "While attempting to print an error, another error was printed:\ninner\n");
}

} // namespace
