#pragma once

#include "core/error/error_macros.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstdarg>

class FileAccess;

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
	// location line "   at: <function> (<file>:<line>)", then each script
	// backtrace that holds frames.
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {});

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
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {}) override;

	void add_logger(Logger *p_logger);

	~CompositeLogger() override;
};

// A regular-expression engine that a module lends the file logger: core links
// none itself. The compiled pattern is a reference-counted object of the
// engine's own class.
struct LogPatternEngine {
	// Compiles the pattern, reporting a malformed one; null when it does not
	// compile.
	Ref<RefCounted> (*compile)(const String &p_pattern);
	// The text with every match of a pattern this engine compiled removed.
	String (*remove_matches)(const Ref<RefCounted> &p_compiled, const String &p_text);
};

// Writes the log file and keeps a bounded number of timestamped backups of the
// earlier runs' logs beside it. Terminal colour codes are left out of the file,
// through the pattern engine a module installed, else through a built-in matcher
// of the same pattern. Called from whichever thread prints; only the use of the
// compiled pattern is serialised, so that the engine can take it away.
class RotatedFileLogger : public Logger {
	String base_path;
	int max_files;
	Ref<FileAccess> file;

	Mutex pattern_mutex;
	const LogPatternEngine *pattern_engine = nullptr;
	Ref<RefCounted> escape_pattern;

	void clear_old_backups();
	void rotate_file();
	void compile_escape_pattern();
	void drop_escape_pattern();

public:
	// The escape character followed by this: "[", any run of digits and
	// semicolons, and one letter.
	static const char *const ESCAPE_PATTERN_TAIL;

	// Removes every terminal escape sequence: the escape character, "[", any
	// run of digits and semicolons, and one letter.
	static String strip_escape_sequences(const String &p_text);

	// Installs the engine that loggers made from now on compile their pattern
	// with. Null removes it: every live logger releases its compiled pattern at
	// once and goes back to the built-in matcher, so that the engine's objects
	// are gone before the object database closes.
	static void set_pattern_engine(const LogPatternEngine *p_engine);
	static const LogPatternEngine *get_pattern_engine();

	// Whether this logger strips through a compiled pattern of an engine.
	bool uses_pattern_engine() const;

	// Rotates at once: backs up an existing log (when more than one file is
	// kept), drops the oldest backups and opens a fresh log.
	explicit RotatedFileLogger(const String &p_base_path, int p_max_files = 10);

	void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));

	~RotatedFileLogger() override;
};
