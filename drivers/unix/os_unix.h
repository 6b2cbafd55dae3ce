#pragma once

#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/templates/hash_map.h"

// The POSIX services shared by the host platforms: threads, clocks, the
// environment, processes, dynamic libraries and the standard folders (the XDG
// base directories). The platform subclass adds its name and its own choices.
class OS_Unix : public OS {
	// The monotonic clock at start-up, in microseconds.
	uint64_t ticks_start = 0;

	// Exit codes of children reaped by is_process_running, and children still
	// running that create_process started.
	mutable BinaryMutex process_mutex;
	mutable HashMap<ProcessID, int> process_exit_codes;

protected:
	MainLoop *main_loop = nullptr;

	// Registers the file and directory accessors and the thread functions.
	void initialize_core();

public:
	void finalize_core() override;
	void initialize() override;
	void initialize_input_devices() override {}
	void set_main_loop(MainLoop *p_main_loop) override;
	void delete_main_loop() override;
	void finalize() override;
	MainLoop *get_main_loop() const override { return main_loop; }

	bool check_internal_feature_support(const String &p_feature) override;

	Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }
	String read_string_from_stdin(int64_t p_buffer_size) override;
	Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size) override;
	StdHandleType get_stdin_type() const override;
	StdHandleType get_stdout_type() const override;
	StdHandleType get_stderr_type() const override;

	Error get_entropy(uint8_t *r_buffer, int p_bytes) override;

	Error open_dynamic_library(const String &p_path, void *&r_library_handle, String *r_resolved_path = nullptr) override;
	Error close_dynamic_library(void *p_library_handle) override;
	Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&r_symbol_handle, bool p_optional = false) override;

	// The running executable's full path from the process's own link.
	String get_executable_path() const override;
	Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) override;
	Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) override;
	Error kill(const ProcessID &p_pid) override;
	ProcessID get_process_id() const override;
	bool is_process_running(const ProcessID &p_pid) const override;
	int get_process_exit_code(const ProcessID &p_pid) const override;

	Error set_cwd(const String &p_cwd) override;
	String get_cwd() const override;

	bool has_environment(const String &p_var) const override;
	String get_environment(const String &p_var) const override;
	void set_environment(const String &p_var, const String &p_value) const override;
	void unset_environment(const String &p_var) const override;

	String get_distribution_name() const override;
	String get_version() const override;

	SystemDateTime get_system_date_time(bool p_utc = false) const override;
	SystemTimeZone get_system_time_zone() const override;
	double get_system_unix_time() const override;
	void delay_usec(uint32_t p_usec) const override;
	uint64_t get_ticks_usec() const override;

	Dictionary get_memory_info() const override;
	String get_locale() const override;

	// $XDG_DATA_HOME, or ~/.local/share; likewise for config and cache.
	String get_data_dir() const override;
	String get_config_dir() const override;
	String get_cache_dir() const override;
	String get_temp_dir() const override;
	// The data folder joined with the name.
	String get_user_data_dir(const String &p_user_dir) const override;
	using OS::get_user_data_dir;
	// A leading "~" or "~/" becomes the home folder.
	String expand_home_path(const String &p_path) const override;

	int get_processor_count() const override;

	OS_Unix();
};
