#include "core/os/os.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/logger.h"
#include "core/os/memory.h"
#include "core/os/midi_driver.h"
#include "core/version.h"

#include <cstdarg>
#include <cstdio>
#include <thread>

OS *OS::singleton = nullptr;
uint64_t OS::target_ticks = 0;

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
	print_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, Vector<Ref<ScriptBacktrace>>());
}

void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!_stderr_enabled || _logger == nullptr) {
		return;
	}
	_logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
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

void OS::set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args) {
	_execpath = String::utf8(p_execpath != nullptr ? p_execpath : "");
	_cmdline = p_args;
	_user_args = p_user_args;
}

bool OS::has_feature(const String &p_feature) {
	if (p_feature == get_identifier()) {
		return true;
	}
	if (p_feature == "movie") {
		return _writing_movie;
	}
	// What this build is: a release template for 64-bit x86 with threads.
	static const char *const build_features[] = { "template", "template_release", "release", "single", "64", "x86_64", "x86", "threads" };
	for (const char *feature : build_features) {
		if (p_feature == feature) {
			return true;
		}
	}
	if (p_feature == "nothreads") {
		return false;
	}
	if (check_internal_feature_support(p_feature)) {
		return true;
	}
	if (has_server_feature_callback != nullptr && has_server_feature_callback(p_feature)) {
		return true;
	}
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr && settings->is_custom_feature(p_feature);
}

Vector<String> OS::get_connected_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		return MIDIDriver::get_singleton()->get_connected_inputs();
	}
	Vector<String> list;
	ERR_FAIL_V_MSG(list, vformat("MIDI input isn't supported on %s.", get_name()));
}

void OS::open_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->open();
	} else {
		ERR_PRINT(vformat("MIDI input isn't supported on %s.", get_name()));
	}
}

void OS::close_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->close();
	} else {
		ERR_PRINT(vformat("MIDI input isn't supported on %s.", get_name()));
	}
}

void OS::alert(const String &p_alert, const String &p_title) {
	fprintf(stderr, "%s: %s\n", p_title.to_utf8().get_data(), p_alert.to_utf8().get_data());
}

Error OS::open_dynamic_library(const String &p_path, void *&r_library_handle, String *r_resolved_path) {
	(void)p_path;
	(void)r_library_handle;
	(void)r_resolved_path;
	return ERR_UNAVAILABLE;
}

Error OS::close_dynamic_library(void *p_library_handle) {
	(void)p_library_handle;
	return ERR_UNAVAILABLE;
}

Error OS::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&r_symbol_handle, bool p_optional) {
	(void)p_library_handle;
	(void)p_name;
	(void)r_symbol_handle;
	(void)p_optional;
	return ERR_UNAVAILABLE;
}

String OS::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	(void)p_font_name;
	(void)p_weight;
	(void)p_stretch;
	(void)p_italic;
	return String();
}

Vector<String> OS::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const {
	(void)p_font_name;
	(void)p_text;
	(void)p_locale;
	(void)p_script;
	(void)p_weight;
	(void)p_stretch;
	(void)p_italic;
	return Vector<String>();
}

Dictionary OS::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
	(void)p_path;
	(void)p_arguments;
	(void)p_blocking;
	return Dictionary();
}

Error OS::create_instance(const List<String> &p_arguments, ProcessID *r_child_id) {
	return create_process(get_executable_path(), p_arguments, r_child_id, false);
}

Error OS::open_with_program(const String &p_program_path, const List<String> &p_paths) {
	return create_process(p_program_path, p_paths, nullptr, false);
}

Error OS::shell_open(const String &p_uri) {
	(void)p_uri;
	return ERR_UNAVAILABLE;
}

Error OS::shell_show_in_file_manager(String p_path, bool p_open_folder) {
	(void)p_open_folder;
	if (p_path.begins_with("file://")) {
		p_path = p_path.substr(7);
	}
	if (!DirAccess::dir_exists_absolute(p_path)) {
		p_path = p_path.get_base_dir();
	}
	return shell_open(String("file://") + p_path);
}

Error OS::set_cwd(const String &p_cwd) {
	(void)p_cwd;
	return ERR_CANT_OPEN;
}

String OS::get_identifier() const {
	return get_name().to_lower();
}

void OS::add_frame_delay(bool p_can_draw, bool p_wake_for_events) {
	(void)p_wake_for_events;
	const Engine *engine = Engine::get_singleton();
	const uint32_t frame_delay = engine != nullptr ? engine->get_frame_delay() : 0;
	if (frame_delay) {
		// Fixed frame delay: a plain sleep on top of whatever else paces the frame.
		delay_usec(frame_delay * 1000);
	}

	uint64_t delay = (low_processor_usage_mode || !p_can_draw) ? uint64_t(low_processor_usage_mode_sleep_usec) : 0;
	const int max_fps = engine != nullptr ? engine->get_max_fps() : 0;
	if (max_fps > 0) {
		delay = MAX(delay, uint64_t(1000000 / max_fps));
	}
	if (!delay) {
		return;
	}

	target_ticks += delay;
	uint64_t current_ticks = get_ticks_usec();
	if (current_ticks < target_ticks) {
		delay_usec(uint32_t(target_ticks - current_ticks));
	}

	// After a stall the target would lie far behind (frames would then run
	// unpaced to catch up) or far ahead; keep it within one frame of now.
	current_ticks = get_ticks_usec();
	const uint64_t lowest = current_ticks > delay ? current_ticks - delay : 0;
	target_ticks = CLAMP(target_ticks, lowest, current_ticks + delay);
}

uint64_t OS::get_frame_delay(bool p_can_draw) const {
	const Engine *engine = Engine::get_singleton();
	const uint64_t frame_delay = engine != nullptr ? uint64_t(engine->get_frame_delay()) * 1000 : 0;
	uint64_t delay = (low_processor_usage_mode || !p_can_draw) ? uint64_t(low_processor_usage_mode_sleep_usec) : 0;
	const int max_fps = engine != nullptr ? engine->get_max_fps() : 0;
	if (max_fps > 0) {
		delay = MAX(delay, uint64_t(1000000 / max_fps));
	}
	return frame_delay + delay;
}

String OS::multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const {
	(void)p_encoding;
	(void)p_array;
	return String();
}

Vector<uint8_t> OS::string_to_multibyte(const String &p_encoding, const String &p_string) const {
	(void)p_encoding;
	(void)p_string;
	return Vector<uint8_t>();
}

Dictionary OS::get_memory_info() const {
	Dictionary meminfo;
	meminfo["physical"] = -1;
	meminfo["free"] = -1;
	meminfo["available"] = -1;
	meminfo["stack"] = -1;
	return meminfo;
}

String OS::get_locale_language() const {
	return get_locale().left(3).replace("_", "");
}

String OS::get_engine_dir_name() const {
	return VERSION_SHORT_NAME;
}

// A project setting read with feature overrides; the default when there is no
// registry or no such setting.
static Variant _user_dir_setting(const char *p_name, const Variant &p_default) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting(p_name)) {
		return p_default;
	}
	return settings->get_setting_with_override(p_name);
}

String OS::get_user_data_dir() const {
	const String app = get_safe_dir_name(_user_dir_setting("application/config/name", String()), false);
	if (app.is_empty()) {
		return get_user_data_dir(get_engine_dir_name() + "/app_userdata/[unnamed project]");
	}
	if (bool(_user_dir_setting("application/config/use_custom_user_dir", false))) {
		String custom = get_safe_dir_name(_user_dir_setting("application/config/custom_user_dir_name", String()), true);
		if (custom.is_empty()) {
			custom = app;
		}
		return get_user_data_dir(custom);
	}
	return get_user_data_dir(get_engine_dir_name() + "/app_userdata/" + app);
}

String OS::get_user_data_dir(const String &p_user_dir) const {
	(void)p_user_dir;
	return ".";
}

String OS::get_resource_dir() const {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr ? settings->get_resource_path() : String();
}

String OS::get_system_dir(int p_dir, bool p_shared_storage) const {
	(void)p_dir;
	(void)p_shared_storage;
	return ".";
}

Error OS::move_to_trash(const String &p_path) {
	(void)p_path;
	return FAILED;
}

void OS::ensure_user_data_dir() {
	const String dd = get_user_data_dir();
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (da.is_valid() && da->change_dir(dd) == OK) {
		return;
	}
	ERR_FAIL_COND(da.is_null());
	const Error err = da->make_dir_recursive(dd);
	ERR_FAIL_COND_MSG(err != OK, vformat("Error attempting to create data dir: %s.", dd));
}

void OS::remove_recovery_mode_lock() {
	DirAccess::remove_absolute(get_user_data_dir().path_join(".recovery_mode_lock"));
}

String OS::get_safe_dir_name(const String &p_dir_name, bool p_allow_paths) const {
	Vector<String> invalid_chars = String(": * ? \" < > |").split(" ");
	String safe_dir_name;
	if (p_allow_paths) {
		invalid_chars.push_back("..");
		safe_dir_name = p_dir_name.replace("\\", "/");
		while (safe_dir_name.contains("//")) {
			safe_dir_name = safe_dir_name.replace("//", "/");
		}
		safe_dir_name = safe_dir_name.strip_edges();
	} else {
		invalid_chars.push_back("/");
		invalid_chars.push_back("\\");
		safe_dir_name = p_dir_name.strip_edges();
		if (safe_dir_name == ".") {
			safe_dir_name = "dot";
		} else if (safe_dir_name == "..") {
			safe_dir_name = "twodots";
		}
	}
	for (int i = 0; i < invalid_chars.size(); i++) {
		safe_dir_name = safe_dir_name.replace(invalid_chars[i], "-");
	}
	while (safe_dir_name.ends_with(".")) {
		safe_dir_name = safe_dir_name.left(safe_dir_name.length() - 1);
	}
	return safe_dir_name;
}

void OS::set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments) {
	restart_on_exit = p_restart;
	restart_commandline = p_restart_arguments;
}

int OS::get_processor_count() const {
	const unsigned count = std::thread::hardware_concurrency();
	return count > 0 ? int(count) : 1;
}

Error OS::setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password, String &r_project_path) {
	return default_rfs.synchronize_with_server(p_server_host, p_port, p_password, r_project_path);
}

String OS::get_platform_string(int p_which) const {
	switch (p_which) {
		case PLATFORM_STRING_OPEN_IN_FILE_MANAGER:
			return "Open in File Manager";
		case PLATFORM_STRING_SHOW_IN_FILE_MANAGER:
			return "Show in File Manager";
		default:
			ERR_FAIL_V_MSG("", vformat("Couldn't find a string for platform string: %d.", p_which));
	}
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
