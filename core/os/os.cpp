#include "core/os/os.h"

#include "core/io/logger.h"
#include "core/os/memory.h"

#include <cstdarg>
#include <thread>

OS *OS::singleton = nullptr;

OS *OS::get_singleton() {
	return singleton;
}

void OS::print(const char *p_format, ...) {
	if (!_stdout_enabled || _logger == nullptr) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	_logger->logv(p_format, argp, false);
	va_end(argp);
}

void OS::printerr(const char *p_format, ...) {
	if (!_stderr_enabled || _logger == nullptr) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	_logger->logv(p_format, argp, true);
	va_end(argp);
}

void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type) {
	if (!_stderr_enabled || _logger == nullptr) {
		return;
	}
	_logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
}

Vector<uint8_t> OS::string_to_multibyte(const String &p_encoding, const String &p_string) const {
	(void)p_encoding;
	(void)p_string;
	return Vector<uint8_t>();
}

void OS::add_logger(Logger *p_logger) {
	if (_logger == nullptr) {
		Vector<Logger *> loggers;
		loggers.push_back(p_logger);
		_logger = memnew(CompositeLogger(loggers));
	} else {
		_logger->add_logger(p_logger);
	}
}

void OS::set_logger(CompositeLogger *p_logger) {
	if (_logger != nullptr) {
		memdelete(_logger);
	}
	_logger = p_logger;
}

OS::OS() {
	singleton = this;

	Vector<Logger *> loggers;
	loggers.push_back(memnew(StdLogger));
	_logger = memnew(CompositeLogger(loggers));
}

OS::~OS() {
	if (_logger != nullptr) {
		memdelete(_logger);
		_logger = nullptr;
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}

int OS::get_processor_count() const {
	const unsigned count = std::thread::hardware_concurrency();
	return count > 0 ? int(count) : 1;
}
