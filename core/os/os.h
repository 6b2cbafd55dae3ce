#pragma once

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/io/remote_filesystem_client.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"
#include "core/variant/dictionary.h"

class Logger;
class CompositeLogger;
class MainLoop;
class ScriptBacktrace;

template <typename T>
class Ref;

// The operating-system services singleton. The platform creates one object of a
// subclass at start-up and destroys it at shutdown; everything printed or
// reported while it exists goes through its logger chain. The base holds what
// is the same on every platform; the pure virtual operations are what a
// platform must supply, the others have neutral default answers.
class OS {
public:
	typedef int64_t ProcessID;
	typedef bool (*HasServerFeatureCallback)(const String &p_feature);

	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
	};

	enum PlatformString {
		PLATFORM_STRING_OPEN_IN_FILE_MANAGER,
		PLATFORM_STRING_SHOW_IN_FILE_MANAGER,
	};

	enum PreferredTextureFormat {
		PREFERRED_TEXTURE_FORMAT_S3TC_BPTC,
		PREFERRED_TEXTURE_FORMAT_ETC2_ASTC,
	};

	// Where a rendering driver or method choice came from.
	enum RenderingSource {
		RENDERING_SOURCE_DEFAULT,
		RENDERING_SOURCE_PROJECT_SETTING,
		RENDERING_SOURCE_COMMAND_LINE,
	};

	struct SystemDateTime {
		int64_t year = 0;
		int month = 1;
		int day = 1;
		int weekday = 0; // 0 is Sunday.
		int hour = 0;
		int minute = 0;
		int second = 0;
		bool dst = false;
	};

	struct SystemTimeZone {
		int bias = 0; // Minutes to add to UTC to obtain local time.
		String name;
	};

private:
	static OS *singleton;
	// Microsecond tick the frame pacing aims at; only the main thread paces.
	static uint64_t target_ticks;

	String _execpath;
	List<String> _cmdline;
	List<String> _user_args;
	bool low_processor_usage_mode = false;
	int low_processor_usage_mode_sleep_usec = 10000;
	bool _delta_smoothing_enabled = false;
	bool _verbose_stdout = false;
	int _exit_code = 0;
	bool _allow_hidpi = false;
	bool _allow_layered = false;
	bool _stdout_enabled = true;
	bool _stderr_enabled = true;
	bool _writing_movie = false;
	CompositeLogger *_logger = nullptr;
	bool restart_on_exit = false;
	List<String> restart_commandline;
	String _current_rendering_driver_name;
	int _current_rendering_driver_source = RENDERING_SOURCE_DEFAULT;
	String _current_rendering_method;
	int _current_rendering_method_source = RENDERING_SOURCE_DEFAULT;
	RemoteFilesystemClient default_rfs;
	bool _use_benchmark = false;
	String _benchmark_file;
	HasServerFeatureCallback has_server_feature_callback = nullptr;
	bool _separate_thread_render = false;

public:
	// Null before the OS object exists and after it is destroyed.
	static OS *get_singleton();

	// Formatted text to standard output (print) or the error stream (printerr)
	// through the logger chain; nothing when that stream is switched off.
	void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	// Hands one error record to the logger chain.
	void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);
	// The same with the script languages' backtraces of the report.
	void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces);

	// Appends a logger (owned from then on) to the chain.
	void add_logger(Logger *p_logger);
	// Replaces the chain; the previous one and every logger in it are deleted.
	void set_logger(CompositeLogger *p_logger);

	// ---- Start-up and shutdown (platform) ----
	virtual void initialize() = 0;
	virtual void initialize_input_devices() = 0;
	virtual void set_main_loop(MainLoop *p_main_loop) = 0;
	virtual void delete_main_loop() = 0;
	virtual void finalize() = 0;
	virtual void finalize_core() = 0;
	virtual MainLoop *get_main_loop() const = 0;

	// Stores the executable path and copies both argument lists.
	virtual void set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args);

	// ---- Features ----
	virtual bool check_internal_feature_support(const String &p_feature) = 0;
	// Whether the tag applies to this run: the platform's identifier, the build's
	// fixed tags, the platform's own, the servers' and the project's custom tags.
	bool has_feature(const String &p_feature);
	void set_has_server_feature_callback(HasServerFeatureCallback p_callback) { has_server_feature_callback = p_callback; }

	// ---- Standard streams ----
	virtual Vector<String> get_video_adapter_driver_info() const = 0;
	virtual String read_string_from_stdin(int64_t p_buffer_size) = 0;
	virtual Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size) = 0;
	virtual StdHandleType get_stdin_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stdout_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stderr_type() const { return STD_HANDLE_UNKNOWN; }

	// Fills the buffer with cryptographically secure random bytes: OK or FAILED.
	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes) = 0;
	virtual String get_system_ca_certificates() { return String(); }

	// ---- MIDI (through the MIDI driver, when the platform made one) ----
	virtual Vector<String> get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();

	// Writes "title: text" to the standard error stream.
	virtual void alert(const String &p_alert, const String &p_title = "ALERT!");

	// ---- Dynamic libraries ----
	virtual Error open_dynamic_library(const String &p_path, void *&r_library_handle, String *r_resolved_path = nullptr);
	virtual Error close_dynamic_library(void *p_library_handle);
	virtual Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&r_symbol_handle, bool p_optional = false);

	// ---- Frame pacing ----
	virtual void set_low_processor_usage_mode(bool p_enabled) { low_processor_usage_mode = p_enabled; }
	virtual bool is_in_low_processor_usage_mode() const { return low_processor_usage_mode; }
	virtual void set_low_processor_usage_mode_sleep_usec(int p_usec) { low_processor_usage_mode_sleep_usec = p_usec; }
	virtual int get_low_processor_usage_mode_sleep_usec() { return low_processor_usage_mode_sleep_usec; }

	// ---- Fonts ----
	virtual Vector<String> get_system_fonts() const { return Vector<String>(); }
	virtual String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;
	virtual Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;

	// ---- Processes ----
	virtual String get_executable_path() const { return _execpath; }
	// Runs a program and waits for it; the output goes to r_pipe when given.
	virtual Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) = 0;
	virtual Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true);
	virtual Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) = 0;
	virtual Error create_instance(const List<String> &p_arguments, ProcessID *r_child_id = nullptr);
	virtual Error open_with_program(const String &p_program_path, const List<String> &p_paths);
	virtual Error kill(const ProcessID &p_pid) = 0;
	virtual ProcessID get_process_id() const { return -1; }
	virtual bool is_process_running(const ProcessID &p_pid) const = 0;
	virtual int get_process_exit_code(const ProcessID &p_pid) const = 0;
	virtual void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0) {
		(void)p_duration_ms;
		(void)p_amplitude;
	}

	virtual Error shell_open(const String &p_uri);
	// Opens the file manager on the path's folder (or the folder itself).
	virtual Error shell_show_in_file_manager(String p_path, bool p_open_folder = true);
	virtual Error set_cwd(const String &p_cwd);
	virtual String get_cwd() const { return "."; }

	// ---- Environment ----
	virtual bool has_environment(const String &p_var) const = 0;
	virtual String get_environment(const String &p_var) const = 0;
	virtual void set_environment(const String &p_var, const String &p_value) const = 0;
	virtual void unset_environment(const String &p_var) const = 0;
	virtual void load_shell_environment() const {}

	// ---- Identity ----
	virtual String get_name() const = 0;
	// get_name lower-cased.
	virtual String get_identifier() const;
	virtual String get_distribution_name() const = 0;
	virtual String get_version() const = 0;
	virtual String get_version_alias() const { return get_version(); }
	virtual List<String> get_cmdline_args() const { return _cmdline; }
	virtual List<String> get_cmdline_user_args() const { return _user_args; }
	virtual List<String> get_cmdline_platform_args() const { return List<String>(); }
	virtual String get_model_name() const { return "GenericDevice"; }

	virtual void yield() {}

	// ---- Clock ----
	virtual SystemDateTime get_system_date_time(bool p_utc = false) const = 0;
	virtual SystemTimeZone get_system_time_zone() const = 0;
	// Seconds since 1970-01-01 00:00:00 UTC, with a fractional part.
	virtual double get_system_unix_time() const { return 0.0; }
	// Sleeps at least the given microseconds.
	virtual void delay_usec(uint32_t p_usec) const = 0;
	// Waits out the rest of the frame: the engine's fixed frame delay, the low
	// processor usage sleep and the frame-rate cap.
	virtual void add_frame_delay(bool p_can_draw, bool p_wake_for_events);
	// The whole pause of one frame, in microseconds.
	virtual uint64_t get_frame_delay(bool p_can_draw) const;
	// Monotonic microseconds since start-up.
	virtual uint64_t get_ticks_usec() const = 0;
	uint64_t get_ticks_msec() const { return get_ticks_usec() / 1000; }

	virtual bool is_userfs_persistent() const { return true; }

	// ---- Text encodings ----
	// The bytes in the named code page as text, and back. Platforms that know
	// code pages override these; the base knows none.
	virtual String multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const;
	virtual Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const;

	virtual void disable_crash_handler() {}
	virtual bool is_disable_crash_handler() const { return false; }
	virtual void initialize_debugging() {}

	// ---- Memory ----
	virtual uint64_t get_static_memory_usage() const { return 0; }
	virtual uint64_t get_static_memory_peak_usage() const { return 0; }
	// {"physical", "free", "available", "stack"}, -1 where unknown.
	virtual Dictionary get_memory_info() const;

	virtual String get_locale() const { return "en"; }
	// The language part of the locale: its first three characters without "_".
	String get_locale_language() const;

	// Offset of a content pack inside the executable; 0 when there is none.
	virtual int64_t get_embedded_pck_offset() const { return 0; }

	// ---- Folders ----
	// "orvane"
	virtual String get_engine_dir_name() const;
	virtual String get_data_dir() const { return "."; }
	virtual String get_config_dir() const { return "."; }
	virtual String get_cache_dir() const { return "."; }
	virtual String get_temp_dir() const { return "."; }
	virtual String get_bundle_icon_path() const { return String(); }
	// The folder behind "user://", named from the project settings.
	virtual String get_user_data_dir() const;
	// The absolute folder of a user data folder name; the base has none.
	virtual String get_user_data_dir(const String &p_user_dir) const;
	// The project's resource folder; empty when the project comes from a pack.
	virtual String get_resource_dir() const;
	virtual String get_system_dir(int p_dir, bool p_shared_storage = true) const;
	// Platforms expand a leading "~" to the home folder.
	virtual String expand_home_path(const String &p_path) const { return p_path; }
	virtual Error move_to_trash(const String &p_path);

	// Creates the user data folder when it does not exist.
	void ensure_user_data_dir();
	// Deletes ".recovery_mode_lock" in the user data folder.
	void remove_recovery_mode_lock();

	// A name made safe to use as a folder name (or, with p_allow_paths, a
	// relative path): forbidden characters become "-".
	String get_safe_dir_name(const String &p_dir_name, bool p_allow_paths = false) const;

	// ---- Exit and restart ----
	virtual int get_exit_code() const { return _exit_code; }
	virtual void set_exit_code(int p_code) { _exit_code = p_code; }
	void set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments);
	bool is_restart_on_exit_set() const { return restart_on_exit; }
	List<String> get_restart_on_exit_arguments() const { return restart_commandline; }

	// ---- Processors ----
	// The number of logical processors; the worker pool's default size follows it.
	virtual int get_processor_count() const;
	virtual String get_processor_name() const { return String(); }
	virtual int get_default_thread_pool_size() const { return get_processor_count(); }

	virtual String get_unique_id() const { return String(); }
	virtual bool is_sandboxed() const { return false; }
	virtual bool request_permission(const String &p_name) {
		(void)p_name;
		return true;
	}
	virtual bool request_permissions() { return true; }
	virtual Vector<String> get_granted_permissions() const { return Vector<String>(); }
	virtual void revoke_granted_permissions() {}

	virtual void benchmark_begin_measure(const String &p_context, const String &p_what) {
		(void)p_context;
		(void)p_what;
	}
	virtual void benchmark_end_measure(const String &p_context, const String &p_what) {
		(void)p_context;
		(void)p_what;
	}
	virtual void benchmark_dump() {}

	// Mirrors the project from a remote file server into the cache folder named by
	// r_project_path, which then names the mirrored files.
	virtual Error setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password, String &r_project_path);
	virtual PreferredTextureFormat get_preferred_texture_format() const { return PREFERRED_TEXTURE_FORMAT_S3TC_BPTC; }
	virtual void load_platform_extensions() {}
	// The file manager labels; another value is reported and gives "".
	virtual String get_platform_string(int p_which) const;

	// ---- Recorded start-up choices ----
	bool is_stdout_verbose() const { return _verbose_stdout; }
	void set_verbose_stdout(bool p_enabled) { _verbose_stdout = p_enabled; }
	bool is_stdout_enabled() const { return _stdout_enabled; }
	void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
	bool is_stderr_enabled() const { return _stderr_enabled; }
	void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }
	void set_delta_smoothing(bool p_enabled) { _delta_smoothing_enabled = p_enabled; }
	bool is_delta_smoothing_enabled() const { return _delta_smoothing_enabled; }
	bool is_hidpi_allowed() const { return _allow_hidpi; }
	void set_hidpi_allowed(bool p_allowed) { _allow_hidpi = p_allowed; }
	bool is_layered_allowed() const { return _allow_layered; }
	void set_layered_allowed(bool p_allowed) { _allow_layered = p_allowed; }
	bool is_writing_movie() const { return _writing_movie; }
	void set_writing_movie(bool p_writing) { _writing_movie = p_writing; }
	String get_current_rendering_driver_name() const { return _current_rendering_driver_name; }
	int get_current_rendering_driver_source() const { return _current_rendering_driver_source; }
	void set_current_rendering_driver_name(const String &p_name, int p_source = RENDERING_SOURCE_DEFAULT) {
		_current_rendering_driver_name = p_name;
		_current_rendering_driver_source = p_source;
	}
	String get_current_rendering_method() const { return _current_rendering_method; }
	int get_current_rendering_method_source() const { return _current_rendering_method_source; }
	void set_current_rendering_method(const String &p_name, int p_source = RENDERING_SOURCE_DEFAULT) {
		_current_rendering_method = p_name;
		_current_rendering_method_source = p_source;
	}
	bool is_use_benchmark_set() const { return _use_benchmark; }
	void set_use_benchmark(bool p_use) { _use_benchmark = p_use; }
	String get_benchmark_file() const { return _benchmark_file; }
	void set_benchmark_file(const String &p_file) { _benchmark_file = p_file; }
	bool is_separate_thread_rendering_enabled() const { return _separate_thread_render; }
	void set_separate_thread_rendering_enabled(bool p_enabled) { _separate_thread_render = p_enabled; }

	// Becomes the singleton, with a chain that writes to the standard streams.
	OS();
	virtual ~OS();

	OS(const OS &) = delete;
	OS &operator=(const OS &) = delete;
};
