#include "core/io/logger.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/string/print_string.h"
#include "core/templates/local_vector.h"

#include <cstdio>

bool Logger::_flush_stdout_on_print = false;

bool Logger::should_log(bool p_err) {
	return p_err ? stderr_printing_enabled : stdout_printing_enabled;
}

void Logger::set_flush_stdout_on_print(bool p_flush) {
	_flush_stdout_on_print = p_flush;
}

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	(void)p_editor_notify;
	if (!should_log(true)) {
		return;
	}

	const char *err_details = (p_rationale != nullptr && p_rationale[0] != '\0') ? p_rationale : p_code;
	logf_error("%s: %s\n", error_type_word(p_type), err_details != nullptr ? err_details : "");
	logf_error("   at: %s (%s:%i)\n", p_function != nullptr ? p_function : "", p_file != nullptr ? p_file : "", p_line);

	for (int64_t i = 0; i < p_script_backtraces.size(); i++) {
		const Ref<ScriptBacktrace> &backtrace = p_script_backtraces[i];
		if (backtrace.is_valid() && !backtrace->is_empty()) {
			logf_error("%s\n", backtrace->format(3, 4).to_utf8().get_data());
		}
	}
}

void Logger::logf(const char *p_format, ...) {
	if (!should_log(false)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logv(p_format, argp, false);
	va_end(argp);
}

void Logger::logf_error(const char *p_format, ...) {
	if (!should_log(true)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logv(p_format, argp, true);
	va_end(argp);
}

void StdLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!should_log(p_err)) {
		return;
	}
	if (p_err) {
		vfprintf(stderr, p_format, p_list);
	} else {
		vprintf(p_format, p_list);
		if (_flush_stdout_on_print) {
			// Let external programs see the output as it comes.
			fflush(stdout);
		}
	}
}

CompositeLogger::CompositeLogger(const Vector<Logger *> &p_loggers) :
		loggers(p_loggers) {
}

void CompositeLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!should_log(p_err)) {
		return;
	}
	for (int64_t i = 0; i < loggers.size(); ++i) {
		va_list list_copy;
		va_copy(list_copy, p_list);
		loggers[i]->logv(p_format, list_copy, p_err);
		va_end(list_copy);
	}
}

void CompositeLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!should_log(true)) {
		return;
	}
	for (int64_t i = 0; i < loggers.size(); ++i) {
		loggers[i]->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
	}
}

void CompositeLogger::add_logger(Logger *p_logger) {
	loggers.push_back(p_logger);
}

CompositeLogger::~CompositeLogger() {
	for (int64_t i = 0; i < loggers.size(); ++i) {
		memdelete(loggers[i]);
	}
}

namespace {

// The installed pattern engine and every live rotated file logger, so that taking
// the engine away reaches the loggers that use it. Never destroyed: loggers may
// end during static destruction.
struct PatternEngineRegistry {
	Mutex mutex;
	const LogPatternEngine *engine = nullptr;
	LocalVector<RotatedFileLogger *> loggers;
};

PatternEngineRegistry &pattern_engine_registry() {
	static PatternEngineRegistry *registry = memnew(PatternEngineRegistry);
	return *registry;
}

} // namespace

const char *const RotatedFileLogger::ESCAPE_PATTERN_TAIL = "\\[((?:\\d|;)*)([a-zA-Z])";

void RotatedFileLogger::set_pattern_engine(const LogPatternEngine *p_engine) {
	PatternEngineRegistry &registry = pattern_engine_registry();
	MutexLock lock(registry.mutex);
	registry.engine = p_engine;
	if (p_engine == nullptr) {
		for (RotatedFileLogger *logger : registry.loggers) {
			logger->drop_escape_pattern();
		}
	}
}

const LogPatternEngine *RotatedFileLogger::get_pattern_engine() {
	PatternEngineRegistry &registry = pattern_engine_registry();
	MutexLock lock(registry.mutex);
	return registry.engine;
}

bool RotatedFileLogger::uses_pattern_engine() const {
	MutexLock lock(pattern_mutex);
	return escape_pattern.is_valid();
}

// Runs with the registry locked, so that the engine cannot go away between
// compiling and joining the list of loggers that it must reach.
void RotatedFileLogger::compile_escape_pattern() {
	const LogPatternEngine *engine = pattern_engine_registry().engine;
	if (engine == nullptr) {
		return;
	}
	String pattern;
	pattern += char32_t(27);
	pattern += ESCAPE_PATTERN_TAIL;
	Ref<RefCounted> compiled = engine->compile(pattern);
	MutexLock lock(pattern_mutex);
	if (compiled.is_valid()) {
		pattern_engine = engine;
		escape_pattern = compiled;
	}
}

void RotatedFileLogger::drop_escape_pattern() {
	MutexLock lock(pattern_mutex);
	escape_pattern.unref();
	pattern_engine = nullptr;
}

String RotatedFileLogger::strip_escape_sequences(const String &p_text) {
	String result;
	const int length = p_text.length();
	const char32_t *text = p_text.get_data();
	int copied_from = 0;
	for (int i = 0; i < length; i++) {
		if (text[i] != 27 || i + 1 >= length || text[i + 1] != '[') {
			continue;
		}
		int end = i + 2;
		while (end < length && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) {
			end++;
		}
		if (end < length && ((text[end] >= 'a' && text[end] <= 'z') || (text[end] >= 'A' && text[end] <= 'Z'))) {
			result += p_text.substr(copied_from, i - copied_from);
			copied_from = end + 1;
			i = end;
		}
	}
	if (copied_from == 0) {
		return p_text;
	}
	result += p_text.substr(copied_from);
	return result;
}

void RotatedFileLogger::clear_old_backups() {
	const int max_backups = max_files - 1; // The current log is not a backup.

	const String basename = base_path.get_file().get_basename();
	const String extension = base_path.get_extension();

	Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
	if (da.is_null()) {
		return;
	}

	da->list_dir_begin();
	String f = da->get_next();
	Vector<String> backups;
	while (!f.is_empty()) {
		if (!da->current_is_dir() && f.begins_with(basename) && f.get_extension() == extension && f != base_path.get_file()) {
			backups.push_back(f);
		}
		f = da->get_next();
	}
	da->list_dir_end();

	if (backups.size() > max_backups) {
		// The timestamps make plain string order the order of age.
		backups.sort();
		const int to_remove = int(backups.size()) - max_backups;
		for (int i = 0; i < to_remove; i++) {
			da->remove(backups[i]);
		}
	}
}

void RotatedFileLogger::rotate_file() {
	file.unref();

	if (FileAccess::exists(base_path)) {
		if (max_files > 1) {
			String timestamp;
			if (Time::get_singleton() != nullptr) {
				timestamp = Time::get_singleton()->get_datetime_string_from_system();
			} else if (OS::get_singleton() != nullptr) {
				const OS::SystemDateTime dt = OS::get_singleton()->get_system_date_time(false);
				timestamp = vformat("%04d-%02d-%02dT%02d:%02d:%02d", dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second);
			}
			timestamp = timestamp.replace(":", ".");
			String backup_name = base_path.get_basename() + timestamp;
			if (!base_path.get_extension().is_empty()) {
				backup_name += "." + base_path.get_extension();
			}

			Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
			if (da.is_valid()) {
				da->copy(base_path, backup_name);
			}
			clear_old_backups();
		}
	} else {
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
		if (da.is_valid()) {
			da->make_dir_recursive(base_path.get_base_dir());
		}
	}

	file = FileAccess::open(base_path, FileAccess::WRITE);
	ERR_FAIL_COND_MSG(file.is_null(), "Failed to open log file for writing: " + base_path);
}

RotatedFileLogger::RotatedFileLogger(const String &p_base_path, int p_max_files) :
		base_path(p_base_path.simplify_path()),
		max_files(p_max_files > 0 ? p_max_files : 1) {
	rotate_file();
	PatternEngineRegistry &registry = pattern_engine_registry();
	MutexLock lock(registry.mutex);
	compile_escape_pattern();
	registry.loggers.push_back(this);
}

void RotatedFileLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!should_log(p_err) || file.is_null()) {
		return;
	}

	const int static_buf_size = 512;
	char static_buf[static_buf_size];
	char *buf = static_buf;
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int len = vsnprintf(buf, static_buf_size, p_format, p_list);
	if (len >= static_buf_size) {
		buf = (char *)Memory::alloc_static(size_t(len) + 1);
		vsnprintf(buf, size_t(len) + 1, p_format, list_copy);
	}
	va_end(list_copy);

	if (len > 0) {
		const String text = String::utf8(buf, len);
		String stripped;
		{
			MutexLock lock(pattern_mutex);
			if (escape_pattern.is_valid()) {
				stripped = pattern_engine->remove_matches(escape_pattern, text);
			} else {
				stripped = strip_escape_sequences(text);
			}
		}
		file->store_string(stripped);
	}

	if (len >= static_buf_size) {
		Memory::free_static(buf);
	}

	if (p_err || _flush_stdout_on_print) {
		// Errors and, when asked, every line reach the disk at once, so that a
		// crash right after them does not lose them.
		file->flush();
	}
}

RotatedFileLogger::~RotatedFileLogger() {
	PatternEngineRegistry &registry = pattern_engine_registry();
	MutexLock lock(registry.mutex);
	registry.loggers.erase(this);
	drop_escape_pattern();
}
