#include "core/error/error_macros.h"

#include "core/os/memory.h"
#include "core/os/os.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// The checking functions live in a named namespace: the anonymous namespace is
// spelled differently by each compiler.
namespace error_macros_test {

// One function per check family, with the usual argument names.

Error fail_cond_v(int p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return OK;
}

int reached = 0;

constexpr int FAIL_COND_LINE = __LINE__ + 2;
void fail_cond(bool p_bad) {
	ERR_FAIL_COND(p_bad);
	reached++;
}

int loop_continue() {
	int visited = 0;
	for (int i = 0; i < 4; i++) {
		ERR_CONTINUE(i == 1);
		visited++;
	}
	return visited;
}

int loop_break() {
	int visited = 0;
	for (int i = 0; i < 4; i++) {
		ERR_BREAK(i == 2);
		visited++;
	}
	return visited;
}

int fail_null_v(const int *p_ptr) {
	ERR_FAIL_NULL_V(p_ptr, -1);
	return *p_ptr;
}

int fail_index_v(int64_t p_index, int64_t p_size) {
	ERR_FAIL_INDEX_V(p_index, p_size, -1);
	return 0;
}

int fail_unsigned_index_v(uint32_t p_index, uint32_t count) {
	ERR_FAIL_UNSIGNED_INDEX_V(p_index, count, -1);
	return 0;
}

int fail_v() {
	ERR_FAIL_V(-1);
}

void fail() {
	ERR_FAIL();
}

Error fail_cond_v_msg(int p_size) {
	ERR_FAIL_COND_V_MSG(p_size < 0, ERR_INVALID_PARAMETER, "Size must not be negative.");
	return OK;
}

void fail_cond_edmsg() {
	ERR_FAIL_COND_EDMSG(true, "For the editor.");
}

template <typename T>
struct Probe {
	static bool check(T p_value) {
		ERR_FAIL_COND_V(p_value < T(0), false);
		return true;
	}
};

} // namespace error_macros_test

namespace {

using namespace error_macros_test;

struct FamilyCase {
	const char *name;
	void (*run)();
	const char *error;
	ErrorType type;
};

TEST(ErrorMacros, EachFamilyReportsItsFixedText) {
	const FamilyCase cases[] = {
		{ "cond_v", [] { EXPECT_EQ(fail_cond_v(-1), ERR_INVALID_PARAMETER); }, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER", ERROR_TYPE_ERROR },
		{ "cond", [] { reached = 0; fail_cond(true); EXPECT_EQ(reached, 0); }, "Condition \"p_bad\" is true.", ERROR_TYPE_ERROR },
		{ "continue", [] { EXPECT_EQ(loop_continue(), 3); }, "Condition \"i == 1\" is true. Continuing.", ERROR_TYPE_ERROR },
		{ "break", [] { EXPECT_EQ(loop_break(), 2); }, "Condition \"i == 2\" is true. Breaking.", ERROR_TYPE_ERROR },
		{ "null", [] { EXPECT_EQ(fail_null_v(nullptr), -1); }, "Parameter \"p_ptr\" is null.", ERROR_TYPE_ERROR },
		{ "index", [] { EXPECT_EQ(fail_index_v(5, 3), -1); }, "Index p_index = 5 is out of bounds (p_size = 3).", ERROR_TYPE_ERROR },
		{ "negative index", [] { EXPECT_EQ(fail_index_v(-1, 3), -1); }, "Index p_index = -1 is out of bounds (p_size = 3).", ERROR_TYPE_ERROR },
		{ "unsigned index", [] { EXPECT_EQ(fail_unsigned_index_v(3, 3), -1); }, "Index p_index = 3 is out of bounds (count = 3).", ERROR_TYPE_ERROR },
		{ "fail_v", [] { EXPECT_EQ(fail_v(), -1); }, "Method/function failed. Returning: -1", ERROR_TYPE_ERROR },
		{ "fail", [] { fail(); }, "Method/function failed.", ERROR_TYPE_ERROR },
		{ "print", [] { ERR_PRINT("Plain error print."); }, "Plain error print.", ERROR_TYPE_ERROR },
		{ "warning", [] { WARN_PRINT("Plain warning."); }, "Plain warning.", ERROR_TYPE_WARNING },
	};
	for (const FamilyCase &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		c.run();
		ASSERT_EQ(capture.count(), 1u);
		const CapturedReport r = capture.last();
		EXPECT_EQ(r.error, c.error);
		EXPECT_EQ(r.message, "");
		EXPECT_EQ(r.type, c.type);
		EXPECT_FALSE(r.editor_notify);
		EXPECT_EQ(r.file, __FILE__);
	}
}

TEST(ErrorMacros, MessageReplacesTheConditionOnThePrintedLine) {
	ErrorCapture capture;
	EXPECT_EQ(fail_cond_v_msg(-2), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	const CapturedReport r = capture.last();
	// Handlers receive both texts; the printed form shows the message.
	EXPECT_EQ(r.error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(r.message, "Size must not be negative.");
	EXPECT_EQ(r.printed.rfind("ERROR: Size must not be negative.\n   at: error_macros_test::fail_cond_v_msg (", 0), 0u) << r.printed;

	fail_cond_edmsg();
	EXPECT_TRUE(capture.last().editor_notify);
	EXPECT_EQ(capture.last().message, "For the editor.");
}

TEST(ErrorMacros, PrintedFormIsKindWordTextAndLocation) {
	ErrorCapture capture;
	fail_cond(true);
	ASSERT_EQ(capture.count(), 1u);
	const CapturedReport r = capture.last();
	EXPECT_EQ(r.function, "error_macros_test::fail_cond");
	EXPECT_EQ(r.line, FAIL_COND_LINE);
	EXPECT_EQ(r.printed, "ERROR: Condition \"p_bad\" is true.\n   at: error_macros_test::fail_cond (" + std::string(__FILE__) + ":" + std::to_string(FAIL_COND_LINE) + ")\n");
}

TEST(ErrorMacros, FunctionNamesAreQualifiedWithTemplateArguments) {
	ErrorCapture capture;
	EXPECT_FALSE(Probe<int>::check(-1));
	EXPECT_FALSE(Probe<double>::check(-1.0));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].function, "error_macros_test::Probe<int>::check");
	EXPECT_EQ(capture.reports()[1].function, "error_macros_test::Probe<double>::check");
}

TEST(ErrorMacros, KindWords) {
	const struct {
		ErrorType type;
		const char *word;
	} cases[] = {
		{ ERROR_TYPE_ERROR, "ERROR" },
		{ ERROR_TYPE_WARNING, "WARNING" },
		{ ERROR_TYPE_SCRIPT, "SCRIPT ERROR" },
		{ ERROR_TYPE_SHADER, "SHADER ERROR" },
		{ ErrorType(7), "UNKNOWN ERROR" },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		report_error("f", "file.cpp", 3, "text", false, c.type);
		EXPECT_EQ(capture.last().printed, std::string(c.word) + ": text\n   at: f (file.cpp:3)\n");
	}
}

TEST(ErrorMacros, IndexReportText) {
	ErrorCapture capture;
	report_index_error("f", "file.cpp", 1, -1, 0, "p_index", "size()", "", false, false);
	report_index_error("f", "file.cpp", 1, -1, 0, "p_index", "size()", "", false, true);
	const std::string long_text(300, 'x');
	report_index_error("f", "file.cpp", 1, 9, 2, long_text.c_str(), "n", "", false, false);
	const std::vector<std::string> errors = capture.errors();
	ASSERT_EQ(errors.size(), 3u);
	EXPECT_EQ(errors[0], "Index p_index = -1 is out of bounds (size() = 0).");
	EXPECT_EQ(errors[1], "FATAL: Index p_index = -1 is out of bounds (size() = 0).");
	EXPECT_EQ(errors[2], "Index " + long_text + " = 9 is out of bounds (n = 2).");
}

TEST(ErrorMacros, PrintOnceReportsOnce) {
	ErrorCapture capture;
	for (int i = 0; i < 3; i++) {
		ERR_PRINT_ONCE("Only once.");
		WARN_PRINT_ONCE("Warned once.");
	}
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Only once.", "Warned once." }));
}

TEST(ErrorMacros, VerboseWarningsOnlyWhenVerbose) {
	ErrorCapture capture;
	ASSERT_NE(capture.os(), nullptr);
	WARN_VERBOSE("Chatty.");
	EXPECT_TRUE(capture.empty());
	capture.os()->set_verbose_stdout(true);
	WARN_VERBOSE("Chatty.");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.last().printed.rfind("WARNING: Chatty.\n", 0), 0u);
}

// Fallback path: before the OS is ready, reports go straight to the error
// stream and no handler runs.

int handler_calls = 0;
std::vector<std::string> *call_order = nullptr;

void counting_handler(void *p_userdata, const char *, const char *, int, const char *, const char *, bool, ErrorType) {
	handler_calls++;
	if (call_order) {
		call_order->push_back(static_cast<const char *>(p_userdata));
	}
}

TEST(ErrorMacros, BeforeOutputIsReadyReportsUseTheFallbackForm) {
	ASSERT_FALSE(output_ready);
	ErrorHandler h;
	h.errfunc = counting_handler;
	add_error_handler(&h);
	handler_calls = 0;

	testing::internal::CaptureStderr();
	Memory::free_static(nullptr);
	report_error(nullptr, "file.cpp", 1, "No function, no location line.");
	report_error("f", "file.cpp", 2, "Condition text.", "A message wins.");
	const std::string err = testing::internal::GetCapturedStderr();
	remove_error_handler(&h);

	EXPECT_EQ(handler_calls, 0);
	const std::string first = "ERROR: Parameter \"p_ptr\" is null.\n   at: Memory::free_static (";
	ASSERT_EQ(err.rfind(first, 0), 0u) << err;
	const size_t end_of_first = err.find(")\n");
	ASSERT_NE(end_of_first, std::string::npos);
	EXPECT_EQ(err.substr(end_of_first + 2), "ERROR: No function, no location line.\nERROR: A message wins.\n   at: f (file.cpp:2)\n");
}

TEST(ErrorMacros, HandlersRunMostRecentFirstAndOnceEach) {
	std::vector<std::string> order;
	call_order = &order;
	ErrorHandler a;
	a.errfunc = counting_handler;
	a.userdata = const_cast<char *>("A");
	ErrorHandler b;
	b.errfunc = counting_handler;
	b.userdata = const_cast<char *>("B");
	add_error_handler(&a);
	add_error_handler(&b);
	add_error_handler(&b); // Registering again leaves one registration, at the head.
	{
		ErrorCapture capture; // Registered last: called before A and B.
		ERR_PRINT("x");
	}
	remove_error_handler(&a);
	remove_error_handler(&b);
	remove_error_handler(&a); // Not registered: ignored.
	call_order = nullptr;
	EXPECT_EQ(order, (std::vector<std::string>{ "B", "A" }));
}

void reporting_handler(void *, const char *, const char *, int, const char *p_error, const char *, bool, ErrorType) {
	handler_calls++;
	if (std::string(p_error) != "nested") {
		ERR_PRINT("nested");
	}
}

TEST(ErrorMacros, AReportFromAHandlerTakesTheFallbackPath) {
	ErrorCapture capture;
	ErrorHandler h;
	h.errfunc = reporting_handler;
	add_error_handler(&h);
	handler_calls = 0;

	testing::internal::CaptureStderr();
	ERR_PRINT("outer");
	const std::string err = testing::internal::GetCapturedStderr();
	remove_error_handler(&h);

	EXPECT_EQ(handler_calls, 1);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "outer" }));
	EXPECT_EQ(err.rfind("While attempting to print an error, another error was printed:\nERROR: nested\n   at: ", 0), 0u) << err;
}

TEST(ErrorMacros, ReportsFromManyThreadsAreAllDelivered) {
	ErrorCapture capture;
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([] {
			for (int i = 0; i < 100; i++) {
				fail_cond(true);
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(capture.count(), 800u);
}

TEST(ErrorMacrosDeathTest, FatalChecksReportAndStop) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH({ CRASH_COND(1 + 1 == 2); }, "ERROR: FATAL: Condition \"1 \\+ 1 == 2\" is true\\.");
	EXPECT_DEATH({ CRASH_NOW(); }, "ERROR: FATAL: Method/function failed\\.");
	EXPECT_DEATH({ CRASH_BAD_INDEX(4, 3); }, "ERROR: FATAL: Index 4 = 4 is out of bounds \\(3 = 3\\)\\.");
	EXPECT_DEATH({ CRASH_COND_MSG(true, "Out of luck."); }, "ERROR: Out of luck\\.");
}

} // namespace
