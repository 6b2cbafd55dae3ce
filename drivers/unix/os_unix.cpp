#include "drivers/unix/os_unix.h"

#include "core/io/dir_access.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "drivers/unix/net_socket_unix.h"
#include "drivers/unix/thread_posix.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

extern char **environ;

namespace {

uint64_t monotonic_usec() {
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return uint64_t(ts.tv_sec) * 1000000 + uint64_t(ts.tv_nsec) / 1000;
}

OS::StdHandleType handle_type(int p_fd) {
	if (isatty(p_fd)) {
		return OS::STD_HANDLE_CONSOLE;
	}
	struct stat st;
	if (fstat(p_fd, &st) != 0) {
		return OS::STD_HANDLE_INVALID;
	}
	if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
		return OS::STD_HANDLE_PIPE;
	}
	if (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode)) {
		return OS::STD_HANDLE_FILE;
	}
	return OS::STD_HANDLE_UNKNOWN;
}

// The program and its arguments as the exec family takes them; the texts stay
// alive in the CharStrings for as long as the argument vector is used.
struct ArgumentVector {
	Vector<CharString> texts;
	Vector<char *> argv;

	ArgumentVector(const String &p_path, const List<String> &p_arguments) {
		texts.push_back(p_path.to_utf8());
		for (const String &arg : p_arguments) {
			texts.push_back(arg.to_utf8());
		}
		for (int i = 0; i < texts.size(); i++) {
			argv.push_back(const_cast<char *>(texts[i].get_data()));
		}
		argv.push_back(nullptr);
	}
};

// A folder named by an environment variable when it holds an absolute path,
// otherwise the fallback below the home folder.
String xdg_dir(const OS_Unix *p_os, const char *p_var, const char *p_home_fallback) {
	const String value = p_os->get_environment(p_var);
	if (!value.is_empty() && value.is_absolute_path()) {
		return value;
	}
	const String home = p_os->get_environment("HOME");
	if (home.is_empty()) {
		return ".";
	}
	return home.path_join(p_home_fallback);
}

} // namespace

OS_Unix::OS_Unix() {
	ticks_start = monotonic_usec();
}

void OS_Unix::initialize_core() {
	init_thread_posix();
	FileAccessUnix::register_defaults();
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
	NetSocketUnix::make_default();
}

void OS_Unix::initialize() {
	initialize_core();
}

void OS_Unix::finalize_core() {
	NetSocketUnix::cleanup();
}

void OS_Unix::set_main_loop(MainLoop *p_main_loop) {
	main_loop = p_main_loop;
}

void OS_Unix::delete_main_loop() {
	if (main_loop != nullptr) {
		memdelete(main_loop);
	}
	main_loop = nullptr;
}

void OS_Unix::finalize() {
	delete_main_loop();
}

bool OS_Unix::check_internal_feature_support(const String &p_feature) {
	return p_feature == "pc";
}

String OS_Unix::read_string_from_stdin(int64_t p_buffer_size) {
	ERR_FAIL_COND_V(p_buffer_size <= 0, String());
	Vector<char> buffer;
	buffer.resize(p_buffer_size);
	if (fgets(buffer.ptrw(), int(MIN(p_buffer_size, int64_t(INT32_MAX))), stdin) == nullptr) {
		return String();
	}
	return String::utf8(buffer.ptr());
}

Vector<uint8_t> OS_Unix::read_buffer_from_stdin(int64_t p_buffer_size) {
	ERR_FAIL_COND_V(p_buffer_size <= 0, Vector<uint8_t>());
	Vector<uint8_t> buffer;
	buffer.resize(p_buffer_size);
	const size_t read = fread(buffer.ptrw(), 1, size_t(p_buffer_size), stdin);
	buffer.resize(int64_t(read));
	return buffer;
}

OS::StdHandleType OS_Unix::get_stdin_type() const {
	return handle_type(STDIN_FILENO);
}

OS::StdHandleType OS_Unix::get_stdout_type() const {
	return handle_type(STDOUT_FILENO);
}

OS::StdHandleType OS_Unix::get_stderr_type() const {
	return handle_type(STDERR_FILENO);
}

Error OS_Unix::get_entropy(uint8_t *r_buffer, int p_bytes) {
	int left = p_bytes;
	int offset = 0;
	while (left > 0) {
		const ssize_t got = getrandom(r_buffer + offset, size_t(left), 0);
		if (got < 0) {
			if (errno == EINTR) {
				continue;
			}
			return FAILED;
		}
		offset += int(got);
		left -= int(got);
	}
	return OK;
}

Error OS_Unix::open_dynamic_library(const String &p_path, void *&r_library_handle, String *r_resolved_path) {
	String path = p_path;
	r_library_handle = dlopen(path.to_utf8().get_data(), RTLD_NOW);
	if (r_library_handle == nullptr && path.get_extension().is_empty()) {
		// A library named without its extension.
		path += ".so";
		r_library_handle = dlopen(path.to_utf8().get_data(), RTLD_NOW);
	}
	if (r_library_handle == nullptr) {
		const char *error = dlerror();
		ERR_FAIL_V_MSG(ERR_CANT_OPEN, vformat("Can't open dynamic library: %s. Error: %s.", p_path, String::utf8(error != nullptr ? error : "")));
	}
	if (r_resolved_path != nullptr) {
		*r_resolved_path = path;
	}
	return OK;
}

Error OS_Unix::close_dynamic_library(void *p_library_handle) {
	if (dlclose(p_library_handle) != 0) {
		return FAILED;
	}
	return OK;
}

Error OS_Unix::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&r_symbol_handle, bool p_optional) {
	dlerror(); // Clear any earlier error, so that a null symbol can be told from a missing one.
	r_symbol_handle = dlsym(p_library_handle, p_name.to_utf8().get_data());
	const char *error = dlerror();
	if (error != nullptr) {
		if (!p_optional) {
			ERR_FAIL_V_MSG(ERR_CANT_RESOLVE, vformat("Can't resolve symbol %s. Error: %s.", p_name, String::utf8(error)));
		}
		return ERR_CANT_RESOLVE;
	}
	return OK;
}

String OS_Unix::get_executable_path() const {
	char buffer[4096];
	const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (length <= 0) {
		return OS::get_executable_path();
	}
	buffer[length] = '\0';
	return String::utf8(buffer, int(length));
}

Error OS_Unix::execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode, bool p_read_stderr, Mutex *p_pipe_mutex, bool p_open_console) {
	(void)p_open_console;
	ArgumentVector args(p_path, p_arguments);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	int pipe_fds[2] = { -1, -1 };
	if (r_pipe != nullptr) {
		if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
			posix_spawn_file_actions_destroy(&actions);
			ERR_FAIL_V_MSG(ERR_CANT_OPEN, "Failed to create a pipe for the child process.");
		}
		posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
		if (p_read_stderr) {
			posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
		}
	}

	pid_t pid = 0;
	// posix_spawnp searches PATH for a bare program name, as a shell would, but
	// never runs the arguments through a shell.
	const int spawn_error = posix_spawnp(&pid, args.argv[0], &actions, nullptr, args.argv.ptrw(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (r_pipe != nullptr) {
		close(pipe_fds[1]);
	}
	if (spawn_error != 0) {
		if (r_pipe != nullptr) {
			close(pipe_fds[0]);
		}
		ERR_FAIL_V_MSG(ERR_CANT_FORK, vformat("Failed to start process: %s.", p_path));
	}

	if (r_pipe != nullptr) {
		char buffer[4096];
		while (true) {
			const ssize_t got = read(pipe_fds[0], buffer, sizeof(buffer));
			if (got < 0 && errno == EINTR) {
				continue;
			}
			if (got <= 0) {
				break;
			}
			if (p_pipe_mutex != nullptr) {
				p_pipe_mutex->lock();
			}
			String chunk;
			chunk.append_utf8(buffer, int(got));
			(*r_pipe) += chunk;
			if (p_pipe_mutex != nullptr) {
				p_pipe_mutex->unlock();
			}
		}
		close(pipe_fds[0]);
	}

	int status = 0;
	while (waitpid(pid, &status, 0) < 0) {
		if (errno != EINTR) {
			return FAILED;
		}
	}
	if (r_exitcode != nullptr) {
		*r_exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : status;
	}
	return OK;
}

Error OS_Unix::create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) {
	(void)p_open_console;
	ArgumentVector args(p_path, p_arguments);
	pid_t pid = 0;
	const int spawn_error = posix_spawnp(&pid, args.argv[0], nullptr, nullptr, args.argv.ptrw(), environ);
	ERR_FAIL_COND_V_MSG(spawn_error != 0, ERR_CANT_FORK, vformat("Failed to start process: %s.", p_path));
	if (r_child_id != nullptr) {
		*r_child_id = pid;
	}
	return OK;
}

Error OS_Unix::kill(const ProcessID &p_pid) {
	const int ret = ::kill(pid_t(p_pid), SIGKILL);
	if (ret == 0) {
		// Reap our own child so that it leaves no zombie behind; for any other
		// process waitpid returns at once.
		int status = 0;
		if (waitpid(pid_t(p_pid), &status, 0) == pid_t(p_pid)) {
			MutexLock lock(process_mutex);
			process_exit_codes[p_pid] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		}
	}
	return ret == 0 ? OK : FAILED;
}

OS::ProcessID OS_Unix::get_process_id() const {
	return getpid();
}

bool OS_Unix::is_process_running(const ProcessID &p_pid) const {
	MutexLock lock(process_mutex);
	if (process_exit_codes.has(p_pid)) {
		return false;
	}
	int status = 0;
	const pid_t ret = waitpid(pid_t(p_pid), &status, WNOHANG);
	if (ret == 0) {
		return true;
	}
	if (ret == pid_t(p_pid)) {
		if (WIFEXITED(status)) {
			process_exit_codes[p_pid] = WEXITSTATUS(status);
			return false;
		}
		if (WIFSIGNALED(status)) {
			process_exit_codes[p_pid] = -1;
			return false;
		}
		return true;
	}
	// Not our child (or already reaped elsewhere): ask whether it exists.
	return ::kill(pid_t(p_pid), 0) == 0;
}

int OS_Unix::get_process_exit_code(const ProcessID &p_pid) const {
	MutexLock lock(process_mutex);
	const int *code = process_exit_codes.getptr(p_pid);
	if (code != nullptr) {
		return *code;
	}
	int status = 0;
	const pid_t ret = waitpid(pid_t(p_pid), &status, WNOHANG);
	if (ret == pid_t(p_pid) && WIFEXITED(status)) {
		process_exit_codes[p_pid] = WEXITSTATUS(status);
		return WEXITSTATUS(status);
	}
	return -1;
}

Error OS_Unix::set_cwd(const String &p_cwd) {
	return chdir(p_cwd.to_utf8().get_data()) == 0 ? OK : ERR_CANT_OPEN;
}

String OS_Unix::get_cwd() const {
	char buffer[4096];
	if (getcwd(buffer, sizeof(buffer)) == nullptr) {
		return ".";
	}
	return String::utf8(buffer);
}

bool OS_Unix::has_environment(const String &p_var) const {
	return getenv(p_var.to_utf8().get_data()) != nullptr;
}

String OS_Unix::get_environment(const String &p_var) const {
	const char *value = getenv(p_var.to_utf8().get_data());
	return value != nullptr ? String::utf8(value) : String();
}

void OS_Unix::set_environment(const String &p_var, const String &p_value) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains_char('='), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	const int err = setenv(p_var.to_utf8().get_data(), p_value.to_utf8().get_data(), 1);
	ERR_FAIL_COND_MSG(err != 0, vformat("Failed setting environment variable '%s', the system is out of memory.", p_var));
}

void OS_Unix::unset_environment(const String &p_var) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains_char('='), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	unsetenv(p_var.to_utf8().get_data());
}

String OS_Unix::get_distribution_name() const {
	// The "NAME=" line of the system's release description.
	FILE *f = fopen("/etc/os-release", "r");
	if (f == nullptr) {
		return String();
	}
	char line[512];
	String name;
	while (fgets(line, sizeof(line), f) != nullptr) {
		if (strncmp(line, "NAME=", 5) == 0) {
			name = String::utf8(line + 5).strip_edges().trim_prefix("\"").trim_suffix("\"");
			break;
		}
	}
	fclose(f);
	return name;
}

String OS_Unix::get_version() const {
	struct utsname info;
	if (uname(&info) != 0) {
		return String();
	}
	return String::utf8(info.release);
}

OS::SystemDateTime OS_Unix::get_system_date_time(bool p_utc) const {
	const time_t t = time(nullptr);
	struct tm lt;
	if (p_utc) {
		gmtime_r(&t, &lt);
	} else {
		localtime_r(&t, &lt);
	}
	SystemDateTime ret;
	ret.year = int64_t(lt.tm_year) + 1900;
	ret.month = lt.tm_mon + 1;
	ret.day = lt.tm_mday;
	ret.weekday = lt.tm_wday;
	ret.hour = lt.tm_hour;
	ret.minute = lt.tm_min;
	// A leap second is reported as the last second of its minute.
	ret.second = MIN(lt.tm_sec, 59);
	ret.dst = lt.tm_isdst > 0;
	return ret;
}

OS::SystemTimeZone OS_Unix::get_system_time_zone() const {
	const time_t t = time(nullptr);
	struct tm lt;
	localtime_r(&t, &lt);
	SystemTimeZone ret;
	ret.bias = int(lt.tm_gmtoff / 60);
	ret.name = lt.tm_zone != nullptr ? String::utf8(lt.tm_zone) : String();
	return ret;
}

double OS_Unix::get_system_unix_time() const {
	struct timespec ts;
	clock_gettime(CLOCK_REALTIME, &ts);
	return double(ts.tv_sec) + double(ts.tv_nsec) / 1000000000.0;
}

void OS_Unix::delay_usec(uint32_t p_usec) const {
	struct timespec requested = { time_t(p_usec / 1000000), long(p_usec % 1000000) * 1000 };
	struct timespec remaining;
	while (nanosleep(&requested, &remaining) == -1 && errno == EINTR) {
		requested = remaining;
	}
}

uint64_t OS_Unix::get_ticks_usec() const {
	return monotonic_usec() - ticks_start;
}

Dictionary OS_Unix::get_memory_info() const {
	Dictionary meminfo;
	meminfo["physical"] = -1;
	meminfo["free"] = -1;
	meminfo["available"] = -1;
	meminfo["stack"] = -1;
	struct sysinfo info;
	if (sysinfo(&info) == 0) {
		meminfo["physical"] = int64_t(info.totalram) * int64_t(info.mem_unit);
		meminfo["free"] = int64_t(info.freeram) * int64_t(info.mem_unit);
		meminfo["available"] = int64_t(info.freeram + info.bufferram) * int64_t(info.mem_unit);
	}
	struct rlimit stack_limit;
	if (getrlimit(RLIMIT_STACK, &stack_limit) == 0 && stack_limit.rlim_cur != RLIM_INFINITY) {
		meminfo["stack"] = int64_t(stack_limit.rlim_cur);
	}
	return meminfo;
}

String OS_Unix::get_locale() const {
	String locale = get_environment("LANG");
	if (locale.is_empty()) {
		return "en";
	}
	// "en_US.UTF-8" names the encoding after the dot; the locale is before it.
	const int dot = locale.find_char('.');
	if (dot != -1) {
		locale = locale.left(dot);
	}
	if (locale == "C" || locale == "POSIX") {
		return "en";
	}
	return locale;
}

String OS_Unix::get_data_dir() const {
	return xdg_dir(this, "XDG_DATA_HOME", ".local/share");
}

String OS_Unix::get_config_dir() const {
	return xdg_dir(this, "XDG_CONFIG_HOME", ".config");
}

String OS_Unix::get_cache_dir() const {
	return xdg_dir(this, "XDG_CACHE_HOME", ".cache");
}

String OS_Unix::get_temp_dir() const {
	const String tmp = get_environment("TMPDIR");
	if (!tmp.is_empty() && tmp.is_absolute_path()) {
		return tmp.trim_suffix("/").is_empty() ? String("/") : tmp.trim_suffix("/");
	}
	return "/tmp";
}

String OS_Unix::get_user_data_dir(const String &p_user_dir) const {
	return get_data_dir().path_join(p_user_dir);
}

String OS_Unix::expand_home_path(const String &p_path) const {
	if (p_path == "~" || p_path.begins_with("~/")) {
		const String home = get_environment("HOME");
		if (!home.is_empty()) {
			return home + p_path.substr(1);
		}
	}
	return p_path;
}

int OS_Unix::get_processor_count() const {
	const long count = sysconf(_SC_NPROCESSORS_ONLN);
	return count > 0 ? int(count) : OS::get_processor_count();
}
