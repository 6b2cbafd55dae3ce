#pragma once

#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/engine_profiler.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/error/error_macros.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"

// The engine debugger that talks to an outside debugger front end through a
// peer. It forwards printed output and errors within per-second limits, serves
// the front end's commands and, during a break, holds the breaking thread in a
// command loop until the front end lets it go on.
//
// Every message is [name, thread id, data]. What the peer brings in is outside
// input: a message of the wrong shape is reported and skipped, a command with
// missing arguments is refused, never read past its end.
class RemoteDebugger : public EngineDebugger {
public:
	enum MessageType {
		MESSAGE_TYPE_LOG,
		MESSAGE_TYPE_ERROR,
		MESSAGE_TYPE_LOG_RICH,
	};

	// Sends the engine's performance monitors once a second, when the engine
	// has a "Performance" singleton.
	class PerformanceProfiler : public EngineProfiler {
		OVCLASS(PerformanceProfiler, EngineProfiler);

		Object *performance = nullptr;
		int last_perf_time = 0;
		uint64_t last_monitor_modification_time = 0;

	public:
		void toggle(bool p_enable, const Array &p_opts) override {
			(void)p_enable;
			(void)p_opts;
		}
		void add_frame(const Array &p_data) override { (void)p_data; }
		void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;

		explicit PerformanceProfiler(Object *p_performance) :
				performance(p_performance) {}
	};

	struct OutputString {
		String message;
		MessageType type = MESSAGE_TYPE_LOG;
	};

	struct Message {
		String message;
		Array data;
	};

private:
	Ref<PerformanceProfiler> performance_profiler;

	Ref<RemoteDebuggerPeer> peer;

	List<OutputString> output_strings;
	List<DebuggerMarshalls::OutputError> errors;

	int max_chars_per_second = 0;
	int max_errors_per_second = 0;
	int max_warnings_per_second = 0;
	int n_messages_dropped = 0;
	int n_errors_dropped = 0;
	int n_warnings_dropped = 0;

	int char_count = 0;
	int err_count = 0;
	int warn_count = 0;
	int last_reset = 0;

	bool reload_all_scripts = false;
	Array script_paths_to_reload;

	// One recursive lock for every field above and below.
	Mutex mutex;
	bool flushing = false;
	Thread::ID flush_thread = 0;

	PrintHandler phl;
	ErrorHandler eh;

	HashMap<Thread::ID, List<Message>> messages;
	HashSet<Thread::ID> breaking_threads;

	static void _capture_print(void *p_this, const String &p_string, bool p_error, bool p_rich);
	static void _capture_error(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, ErrorType p_type);

	static Error _core_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);
	static Error _profiler_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);

	DebuggerMarshalls::OutputError _make_limit_error(const String &p_what, const String &p_descr);
	Error _send_to_peer(const String &p_message, const Array &p_data);

	bool is_peer_connected() { return peer->is_peer_connected(); }

	void _poll_messages();
	bool _has_thread_message();
	Array _get_message();

	void _send_variables(const List<String> &p_names, const List<Variant> &p_vals, int p_type);
	// Sends "reload_scripts" work and the "reload_all_scripts" request to the languages.
	void _reload_scripts();
	// prefix:rest through the capture named prefix; a name without ':' is not captured.
	Error _try_capture(const String &p_name, const Array &p_data, bool &r_captured);
	// Handles "breakpoint", "reload_scripts", "reload_all_scripts",
	// "set_skip_breakpoints" and "set_ignore_error_breaks"; r_handled false for
	// any other name. ERR_INVALID_DATA when the arguments are missing.
	Error _shared_command(const String &p_cmd, const Array &p_data, bool &r_handled);

public:
	// Sends the pending output, errors and notices to the peer.
	void flush_outgoing();

	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) override;
	void poll_events(bool p_is_idle) override;
	void send_message(const String &p_message, const Array &p_args) override;
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) override;

	explicit RemoteDebugger(Ref<RemoteDebuggerPeer> p_peer);
	~RemoteDebugger() override;
};
