#pragma once

// Captures the error reports made while an ErrorCapture lives, so tests can check
// them as exact text:
//
//     ErrorCapture capture;
//     EXPECT_EQ(v.resize(-1), ERR_INVALID_PARAMETER);
//     ASSERT_EQ(capture.count(), 1u);
//     EXPECT_EQ(capture.last().error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
//
// Each report is recorded through a registered error handler (function, file,
// line, error text, message, kind). While it lives the capture also switches
// output on (output_ready) and, when no OS exists, provides one whose only logger
// records what the standard logger would print for the report ("ERROR: ...\n   at:
// ...\n"), kept in `printed`; reports then do not reach the real error stream.
// Fatal checks stop the process and are tested with death tests instead.

#include "core/error/error_macros.h"
#include "core/io/logger.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "tests/core/os/test_os.h"
#include "core/templates/vector.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

struct CapturedReport {
	std::string function;
	std::string file;
	int line = 0;
	std::string error;
	std::string message; // Empty when the report had none (null or "").
	bool message_is_null = false;
	bool editor_notify = false;
	ErrorType type = ERROR_TYPE_ERROR;
	// What the logger printed for this report (empty when an OS that is not the
	// capture's own did the printing).
	std::string printed;
};

class ErrorCapture {
	class CaptureLogger : public Logger {
	public:
		ErrorCapture *owner = nullptr;

		void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0))) {
			va_list copy;
			va_copy(copy, p_list);
			const int len = vsnprintf(nullptr, 0, p_format, copy);
			va_end(copy);
			if (len < 0) {
				return;
			}
			std::string text(size_t(len) + 1, '\0');
			vsnprintf(text.data(), text.size(), p_format, p_list);
			text.resize(size_t(len));
			std::lock_guard<std::mutex> lock(owner->mutex);
			if (p_err) {
				owner->pending_printed += text;
			} else {
				owner->stdout_text += text;
			}
		}
	};

	static void handler(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorType p_type) {
		ErrorCapture *self = static_cast<ErrorCapture *>(p_userdata);
		CapturedReport report;
		report.function = p_function ? p_function : "";
		report.file = p_file ? p_file : "";
		report.line = p_line;
		report.error = p_error ? p_error : "";
		report.message = p_message ? p_message : "";
		report.message_is_null = p_message == nullptr;
		report.editor_notify = p_editor_notify;
		report.type = p_type;
		std::lock_guard<std::mutex> lock(self->mutex);
		report.printed = std::move(self->pending_printed);
		self->pending_printed.clear();
		self->captured.push_back(std::move(report));
	}

	mutable std::mutex mutex;
	std::vector<CapturedReport> captured;
	std::string pending_printed;
	std::string stdout_text;
	ErrorHandler registration;
	OS *own_os = nullptr;
	bool previous_output_ready = false;

public:
	ErrorCapture() {
		previous_output_ready = output_ready;
		if (OS::get_singleton() == nullptr) {
			own_os = memnew(TestOS);
			CaptureLogger *logger = memnew(CaptureLogger);
			logger->owner = this;
			Vector<Logger *> loggers;
			loggers.push_back(logger);
			own_os->set_logger(memnew(CompositeLogger(loggers)));
		}
		registration.errfunc = handler;
		registration.userdata = this;
		add_error_handler(&registration);
		output_ready = true;
	}

	~ErrorCapture() {
		output_ready = previous_output_ready;
		remove_error_handler(&registration);
		if (own_os != nullptr) {
			memdelete(own_os);
		}
	}

	ErrorCapture(const ErrorCapture &) = delete;
	ErrorCapture &operator=(const ErrorCapture &) = delete;

	// The OS the capture created, or null when one already existed.
	OS *os() const { return own_os; }

	size_t count() const {
		std::lock_guard<std::mutex> lock(mutex);
		return captured.size();
	}

	bool empty() const { return count() == 0; }

	std::vector<CapturedReport> reports() const {
		std::lock_guard<std::mutex> lock(mutex);
		return captured;
	}

	// The most recent report; an empty record when there is none.
	CapturedReport last() const {
		std::lock_guard<std::mutex> lock(mutex);
		return captured.empty() ? CapturedReport() : captured.back();
	}

	// The error texts in order.
	std::vector<std::string> errors() const {
		std::lock_guard<std::mutex> lock(mutex);
		std::vector<std::string> texts;
		for (const CapturedReport &r : captured) {
			texts.push_back(r.error);
		}
		return texts;
	}

	// Everything printed for the reports, in order.
	std::string printed() const {
		std::lock_guard<std::mutex> lock(mutex);
		std::string all;
		for (const CapturedReport &r : captured) {
			all += r.printed;
		}
		return all;
	}

	// Text printed to standard output through the capture's OS.
	std::string printed_stdout() const {
		std::lock_guard<std::mutex> lock(mutex);
		return stdout_text;
	}

	void clear() {
		std::lock_guard<std::mutex> lock(mutex);
		captured.clear();
		pending_printed.clear();
		stdout_text.clear();
	}
};
