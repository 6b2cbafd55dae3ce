#pragma once

#include "core/error/error_macros.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstdarg>

// Where printed text and error records end up. The OS holds one CompositeLogger,
// which hands every message to the loggers it holds, in order.
class Logger {
protected:
	// The process-wide switch for the stream: error printing when p_err is set,
	// standard-output printing otherwise.
	static bool should_log(bool p_err);

	static bool _flush_stdout_on_print;

public:
	static void set_flush_stdout_on_print(bool p_flush);

	// Writes one printf-style message; p_err selects the error stream.
	virtual void logv(const char *p_format, va_list p_list, bool p_err) __attribute__((format(printf, 2, 0))) = 0;

	// Writes one error record: "<KIND>: <message or error text>", then the
	// location line "   at: <function> (<file>:<line>)".
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);

	void logf(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void logf_error(const char *p_format, ...) __attribute__((format(printf, 2, 3)));

	virtual ~Logger() {}
};

// Writes to the process's standard output and error streams.
class StdLogger : public Logger {
public:
	void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	~StdLogger() override {}
};

// Passes every message to each held logger in order; owns and deletes them.
class CompositeLogger : public Logger {
	Vector<Logger *> loggers;

public:
	explicit CompositeLogger(const Vector<Logger *> &p_loggers);

	void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR) override;

	void add_logger(Logger *p_logger);

	~CompositeLogger() override;
};
