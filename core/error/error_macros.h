#pragma once

// The reporting end of the engine's argument and state checks. No exception
// crosses an engine interface: a failed check reports its condition as written in
// the source, with the checking function and its source location, and returns the
// function's default value, skips a loop step, or stops the process.

#include "core/typedefs.h"

#include <atomic>
#include <utility>

class String;

// The kind of a report. The numbering is shared with scripts and extensions.
enum ErrorType : int32_t {
	ERROR_TYPE_ERROR,
	ERROR_TYPE_WARNING,
	ERROR_TYPE_SCRIPT,
	ERROR_TYPE_SHADER,
};

// The word a report of this kind is printed under ("ERROR", "WARNING", ...;
// "UNKNOWN ERROR" for a value outside the enumeration).
const char *error_type_word(ErrorType p_type);

// Receives every report made while output is ready, on the reporting thread, with
// the global lock held. Arguments: user data, function, file, line, error text,
// message (may be null), editor-notify flag, kind.
typedef void (*ErrorHandlerFunc)(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorType p_type);

// One registration in the error handler list. The registrant owns the record and
// keeps it alive while it is registered; the list only links records.
struct ErrorHandler {
	ErrorHandlerFunc errfunc = nullptr;
	void *userdata = nullptr;
	ErrorHandler *next = nullptr;
};

// Registers at the head of the list (a record already there is moved to the head).
void add_error_handler(ErrorHandler *p_handler);
// Unregisters; a record that is not registered is ignored.
void remove_error_handler(const ErrorHandler *p_handler);

// The process-wide recursive lock guarding the error and print handler lists.
void global_lock();
void global_unlock();

// Set by start-up once the OS exists, cleared by shutdown before anything is torn
// down. While false, reports go straight to the standard error stream.
extern bool output_ready;

// The verbose test: true when verbose output was requested on the command line.
// False while there is no OS.
bool is_print_verbose_enabled();

void report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);
void report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);
void report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);
void report_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);
void report_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);

// Reports "Index <index text> = <index> is out of bounds (<size text> = <size>)."
// ("FATAL: " first when fatal); the caller of a fatal check stops the process.
void report_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false);
void report_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false);

void flush_stdout();

// Stops the process at once after a fatal report; no clean-up runs.
[[noreturn]] void crash_now();

// True when an index is negative or not below the size, comparing mixed signed
// and unsigned operands by value.
template <typename I, typename S>
constexpr bool ov_index_out_of_bounds(I p_index, S p_size) {
	if constexpr (std::is_integral_v<I> && std::is_integral_v<S> && !std::is_same_v<I, bool> && !std::is_same_v<S, bool>) {
		if constexpr (std::is_signed_v<I>) {
			if (p_index < 0) {
				return true;
			}
		}
		return !std::cmp_less(p_index, p_size);
	} else {
		return int64_t(p_index) < 0 || int64_t(p_index) >= int64_t(p_size);
	}
}

#define FUNCTION_STR __PRETTY_FUNCTION__

#define GENERATE_TRAP() crash_now()

// Every check is a single statement: `if (...) { ... } else ((void)0)` keeps a
// trailing semicolon required and lets ERR_CONTINUE and ERR_BREAK act on the
// caller's loop.

// Failed conditions.

#define ERR_FAIL_COND(m_cond)                                                                 \
	if (unlikely(m_cond)) {                                                                   \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true."); \
		return;                                                                               \
	} else                                                                                    \
		((void)0)

#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                             \
	if (unlikely(m_cond)) {                                                                          \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true.", m_msg); \
		return;                                                                                      \
	} else                                                                                           \
		((void)0)

#define ERR_FAIL_COND_EDMSG(m_cond, m_msg)                                                                 \
	if (unlikely(m_cond)) {                                                                                \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true.", m_msg, true); \
		return;                                                                                            \
	} else                                                                                                 \
		((void)0)

#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                           \
	if (unlikely(m_cond)) {                                                                                         \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true. Returning: " #m_retval); \
		return m_retval;                                                                                            \
	} else                                                                                                          \
		((void)0)

#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                                       \
	if (unlikely(m_cond)) {                                                                                                \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true. Returning: " #m_retval, m_msg); \
		return m_retval;                                                                                                   \
	} else                                                                                                                 \
		((void)0)

#define ERR_FAIL_COND_V_EDMSG(m_cond, m_retval, m_msg)                                                                           \
	if (unlikely(m_cond)) {                                                                                                      \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true. Returning: " #m_retval, m_msg, true); \
		return m_retval;                                                                                                         \
	} else                                                                                                                       \
		((void)0)

#define ERR_CONTINUE(m_cond)                                                                              \
	if (unlikely(m_cond)) {                                                                               \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true. Continuing."); \
		continue;                                                                                         \
	} else                                                                                                \
		((void)0)

#define ERR_CONTINUE_MSG(m_cond, m_msg)                                                                          \
	if (unlikely(m_cond)) {                                                                                      \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true. Continuing.", m_msg); \
		continue;                                                                                                \
	} else                                                                                                       \
		((void)0)

#define ERR_CONTINUE_EDMSG(m_cond, m_msg)                                                                              \
	if (unlikely(m_cond)) {                                                                                            \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true. Continuing.", m_msg, true); \
		continue;                                                                                                      \
	} else                                                                                                             \
		((void)0)

#define ERR_BREAK(m_cond)                                                                               \
	if (unlikely(m_cond)) {                                                                             \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true. Breaking."); \
		break;                                                                                          \
	} else                                                                                              \
		((void)0)

#define ERR_BREAK_MSG(m_cond, m_msg)                                                                           \
	if (unlikely(m_cond)) {                                                                                    \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true. Breaking.", m_msg); \
		break;                                                                                                 \
	} else                                                                                                     \
		((void)0)

#define ERR_BREAK_EDMSG(m_cond, m_msg)                                                                               \
	if (unlikely(m_cond)) {                                                                                          \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true. Breaking.", m_msg, true); \
		break;                                                                                                       \
	} else                                                                                                           \
		((void)0)

// Null parameters.

#define ERR_FAIL_NULL(m_param)                                                                 \
	if (unlikely((m_param) == nullptr)) {                                                      \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null."); \
		return;                                                                                \
	} else                                                                                     \
		((void)0)

#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                             \
	if (unlikely((m_param) == nullptr)) {                                                             \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null.", m_msg); \
		return;                                                                                       \
	} else                                                                                            \
		((void)0)

#define ERR_FAIL_NULL_EDMSG(m_param, m_msg)                                                                 \
	if (unlikely((m_param) == nullptr)) {                                                                   \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null.", m_msg, true); \
		return;                                                                                             \
	} else                                                                                                  \
		((void)0)

#define ERR_FAIL_NULL_V(m_param, m_retval)                                                     \
	if (unlikely((m_param) == nullptr)) {                                                      \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null."); \
		return m_retval;                                                                       \
	} else                                                                                     \
		((void)0)

#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                 \
	if (unlikely((m_param) == nullptr)) {                                                             \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null.", m_msg); \
		return m_retval;                                                                              \
	} else                                                                                            \
		((void)0)

#define ERR_FAIL_NULL_V_EDMSG(m_param, m_retval, m_msg)                                                     \
	if (unlikely((m_param) == nullptr)) {                                                                   \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null.", m_msg, true); \
		return m_retval;                                                                                    \
	} else                                                                                                  \
		((void)0)

// Indices outside 0..size-1. The unsigned forms exist for callers that want to
// say so; both compare by value whatever the operand types.

#define ERR_FAIL_INDEX(m_index, m_size)                                                                             \
	if (unlikely(ov_index_out_of_bounds((m_index), (m_size)))) {                                                    \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size); \
		return;                                                                                                     \
	} else                                                                                                          \
		((void)0)

#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                                                                         \
	if (unlikely(ov_index_out_of_bounds((m_index), (m_size)))) {                                                           \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size, m_msg); \
		return;                                                                                                            \
	} else                                                                                                                 \
		((void)0)

#define ERR_FAIL_INDEX_EDMSG(m_index, m_size, m_msg)                                                                             \
	if (unlikely(ov_index_out_of_bounds((m_index), (m_size)))) {                                                                 \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size, m_msg, true); \
		return;                                                                                                                  \
	} else                                                                                                                       \
		((void)0)

#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                                 \
	if (unlikely(ov_index_out_of_bounds((m_index), (m_size)))) {                                                    \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size); \
		return m_retval;                                                                                            \
	} else                                                                                                          \
		((void)0)

#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                                             \
	if (unlikely(ov_index_out_of_bounds((m_index), (m_size)))) {                                                           \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size, m_msg); \
		return m_retval;                                                                                                   \
	} else                                                                                                                 \
		((void)0)

#define ERR_FAIL_INDEX_V_EDMSG(m_index, m_size, m_retval, m_msg)                                                                 \
	if (unlikely(ov_index_out_of_bounds((m_index), (m_size)))) {                                                                 \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size, m_msg, true); \
		return m_retval;                                                                                                         \
	} else                                                                                                                       \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX(m_index, m_size) ERR_FAIL_INDEX(m_index, m_size)
#define ERR_FAIL_UNSIGNED_INDEX_MSG(m_index, m_size, m_msg) ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)
#define ERR_FAIL_UNSIGNED_INDEX_V(m_index, m_size, m_retval) ERR_FAIL_INDEX_V(m_index, m_size, m_retval)
#define ERR_FAIL_UNSIGNED_INDEX_V_MSG(m_index, m_size, m_retval, m_msg) ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)

#define CRASH_BAD_INDEX(m_index, m_size)                                                                                             \
	if (unlikely(ov_index_out_of_bounds((m_index), (m_size)))) {                                                                     \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size, "", false, true); \
		flush_stdout();                                                                                                              \
		GENERATE_TRAP();                                                                                                             \
	} else                                                                                                                           \
		((void)0)

#define CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg)                                                                                     \
	if (unlikely(ov_index_out_of_bounds((m_index), (m_size)))) {                                                                        \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size, m_msg, false, true); \
		flush_stdout();                                                                                                                 \
		GENERATE_TRAP();                                                                                                                \
	} else                                                                                                                              \
		((void)0)

#define CRASH_BAD_UNSIGNED_INDEX(m_index, m_size) CRASH_BAD_INDEX(m_index, m_size)
#define CRASH_BAD_UNSIGNED_INDEX_MSG(m_index, m_size, m_msg) CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg)

// Unconditional failures.

#define ERR_FAIL()                                                                 \
	if (true) {                                                                    \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed."); \
		return;                                                                    \
	} else                                                                         \
		((void)0)

#define ERR_FAIL_MSG(m_msg)                                                               \
	if (true) {                                                                           \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg); \
		return;                                                                           \
	} else                                                                                \
		((void)0)

#define ERR_FAIL_EDMSG(m_msg)                                                                   \
	if (true) {                                                                                 \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg, true); \
		return;                                                                                 \
	} else                                                                                      \
		((void)0)

#define ERR_FAIL_V(m_retval)                                                                             \
	if (true) {                                                                                          \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " #m_retval); \
		return m_retval;                                                                                 \
	} else                                                                                               \
		((void)0)

#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                         \
	if (true) {                                                                                                 \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " #m_retval, m_msg); \
		return m_retval;                                                                                        \
	} else                                                                                                      \
		((void)0)

#define ERR_FAIL_V_EDMSG(m_retval, m_msg)                                                                             \
	if (true) {                                                                                                       \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " #m_retval, m_msg, true); \
		return m_retval;                                                                                              \
	} else                                                                                                            \
		((void)0)

// Prints that go on: the message itself is the error text.

#define ERR_PRINT(m_msg) report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg)

#define ERR_PRINT_ED(m_msg) report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true)

#define ERR_PRINT_ONCE(m_msg)                                             \
	if (true) {                                                           \
		static std::atomic<bool> ov_first_print_(true);                   \
		if (ov_first_print_.exchange(false, std::memory_order_relaxed)) { \
			report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg);        \
		}                                                                 \
	} else                                                                \
		((void)0)

#define WARN_PRINT(m_msg) report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERROR_TYPE_WARNING)

#define WARN_PRINT_ED(m_msg) report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, ERROR_TYPE_WARNING)

#define WARN_PRINT_ONCE(m_msg)                                                                \
	if (true) {                                                                               \
		static std::atomic<bool> ov_first_print_(true);                                       \
		if (ov_first_print_.exchange(false, std::memory_order_relaxed)) {                     \
			report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERROR_TYPE_WARNING); \
		}                                                                                     \
	} else                                                                                    \
		((void)0)

// A warning made only when verbose output is on; nothing is built otherwise.
#define WARN_VERBOSE(m_msg)                                                               \
	if (is_print_verbose_enabled()) {                                                     \
		report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERROR_TYPE_WARNING); \
	} else                                                                                \
		((void)0)

// Fatal checks: report, flush standard output, stop.

#define CRASH_COND(m_cond)                                                                           \
	if (unlikely(m_cond)) {                                                                          \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" #m_cond "\" is true."); \
		flush_stdout();                                                                              \
		GENERATE_TRAP();                                                                             \
	} else                                                                                           \
		((void)0)

#define CRASH_COND_MSG(m_cond, m_msg)                                                                       \
	if (unlikely(m_cond)) {                                                                                 \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" #m_cond "\" is true.", m_msg); \
		flush_stdout();                                                                                     \
		GENERATE_TRAP();                                                                                    \
	} else                                                                                                  \
		((void)0)

#define CRASH_NOW()                                                                       \
	if (true) {                                                                           \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed."); \
		flush_stdout();                                                                   \
		GENERATE_TRAP();                                                                  \
	} else                                                                                \
		((void)0)

#define CRASH_NOW_MSG(m_msg)                                                                     \
	if (true) {                                                                                  \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.", m_msg); \
		flush_stdout();                                                                          \
		GENERATE_TRAP();                                                                         \
	} else                                                                                       \
		((void)0)

// Internal consistency checks of development builds; compiled out otherwise.
#ifdef DEV_ENABLED
#define DEV_ASSERT(m_cond)                                                                                     \
	if (unlikely(!(m_cond))) {                                                                                 \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: DEV_ASSERT failed  \"" #m_cond "\" is false."); \
		flush_stdout();                                                                                        \
		GENERATE_TRAP();                                                                                       \
	} else                                                                                                     \
		((void)0)
#else
#define DEV_ASSERT(m_cond) ((void)0)
#endif
