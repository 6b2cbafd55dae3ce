#pragma once

#include "core/error/error_macros.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class Logger;
class String;
class CompositeLogger;

// The operating-system services singleton. The platform creates one object of a
// subclass at start-up and destroys it at shutdown; everything printed or
// reported while it exists goes through its logger chain.
class OS {
	static OS *singleton;

	CompositeLogger *_logger = nullptr;
	bool _verbose_stdout = false;
	bool _stdout_enabled = true;
	bool _stderr_enabled = true;

public:
	// Null before the OS object exists and after it is destroyed.
	static OS *get_singleton();

	// Formatted text to standard output (print) or the error stream (printerr)
	// through the logger chain; nothing when that stream is switched off.
	void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	// Hands one error record to the logger chain.
	void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);

	bool is_stdout_verbose() const { return _verbose_stdout; }
	void set_verbose_stdout(bool p_enabled) { _verbose_stdout = p_enabled; }

	bool is_stdout_enabled() const { return _stdout_enabled; }
	void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
	bool is_stderr_enabled() const { return _stderr_enabled; }
	void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }

	// The text in the named code page, as bytes. Platforms that know code pages
	// override this; the base knows none and gives an empty buffer.
	virtual Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const;

	// The number of logical processors; the worker pool's default size follows it.
	virtual int get_processor_count() const;
	int get_default_thread_pool_size() const { return get_processor_count(); }

	// Appends a logger (owned from then on) to the chain.
	void add_logger(Logger *p_logger);
	// Replaces the chain; the previous one and every logger in it are deleted.
	void set_logger(CompositeLogger *p_logger);

	// Becomes the singleton, with a chain that writes to the standard streams.
	OS();
	virtual ~OS();

	OS(const OS &) = delete;
	OS &operator=(const OS &) = delete;
};
