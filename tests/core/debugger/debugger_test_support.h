#pragma once

// Stand-ins shared by the debugger tests: an OS with a real clock and scripted
// standard input, a script language with a fixed stack, an in-memory debugger
// peer, and a collector of printed lines.

#include "core/debugger/engine_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/io/logger.h"
#include "core/io/marshalls.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "tests/core/os/test_os.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Real time and real sleeps, so that the peer's I/O thread paces itself; standard
// input comes from `stdin_lines` (each line as the terminal gives it, with its
// line end); when they run out, input is at its end.
class DebuggerTestOS : public TestOS {
public:
	mutable std::mutex stdin_mutex;
	std::deque<std::string> stdin_lines;
	int stdin_reads = 0;
	int debugging_initialized = 0;

	DebuggerTestOS() {
		// Keep the test output clean: nothing is written to the real streams.
		set_logger(memnew(CompositeLogger(Vector<Logger *>())));
	}

	uint64_t get_ticks_usec() const override {
		static const auto start = std::chrono::steady_clock::now();
		return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
	}
	void delay_usec(uint32_t p_usec) const override { std::this_thread::sleep_for(std::chrono::microseconds(p_usec)); }
	ProcessID get_process_id() const override { return 4242; }
	void initialize_debugging() override { debugging_initialized++; }

	String read_string_from_stdin(int64_t) override {
		std::lock_guard<std::mutex> lock(stdin_mutex);
		stdin_reads++;
		if (stdin_lines.empty()) {
			return String();
		}
		const std::string line = stdin_lines.front();
		stdin_lines.pop_front();
		return String::utf8(line.c_str());
	}
};

// A language stopped in a stack of frames, innermost first.
class FakeDebugLanguage : public ScriptLanguage {
	OVCLASS(FakeDebugLanguage, ScriptLanguage);

public:
	struct Frame {
		String source;
		String function;
		int line = 0;
		std::vector<std::pair<String, Variant>> locals;
		std::vector<std::pair<String, Variant>> members;
	};

	std::vector<Frame> frames;
	std::vector<std::pair<String, Variant>> globals;
	// What debug_get_current_stack_info answers: the code running now.
	Vector<StackInfo> running_stack;
	String error;
	int profiling_starts = 0;
	int profiling_stops = 0;
	// Extra members reported without values: breaks the names/values pairing.
	bool unbalanced_members = false;

	String get_name() const override { return "Fake"; }
	void init() override {}
	String get_type() const override { return "FakeScript"; }
	String get_extension() const override { return "fake"; }
	void finish() override {}

	String debug_get_error() const override { return error; }
	int debug_get_stack_level_count() const override { return int(frames.size()); }
	int debug_get_stack_level_line(int p_level) const override { return frames.at(size_t(p_level)).line; }
	String debug_get_stack_level_function(int p_level) const override { return frames.at(size_t(p_level)).function; }
	String debug_get_stack_level_source(int p_level) const override { return frames.at(size_t(p_level)).source; }
	void debug_get_stack_level_locals(int p_level, List<String> *p_names, List<Variant> *p_values, int, int) override {
		for (const auto &kv : frames.at(size_t(p_level)).locals) {
			p_names->push_back(kv.first);
			p_values->push_back(kv.second);
		}
	}
	void debug_get_stack_level_members(int p_level, List<String> *p_names, List<Variant> *p_values, int, int) override {
		for (const auto &kv : frames.at(size_t(p_level)).members) {
			p_names->push_back(kv.first);
			p_values->push_back(kv.second);
		}
		if (unbalanced_members) {
			p_names->push_back("orphan");
		}
	}
	void debug_get_globals(List<String> *p_names, List<Variant> *p_values, int, int) override {
		for (const auto &kv : globals) {
			p_names->push_back(kv.first);
			p_values->push_back(kv.second);
		}
	}
	Vector<StackInfo> debug_get_current_stack_info() override { return running_stack; }
	void profiling_start() override { profiling_starts++; }
	void profiling_stop() override { profiling_stops++; }

	void add_frame(const String &p_source, const String &p_function, int p_line) {
		Frame f;
		f.source = p_source;
		f.function = p_function;
		f.line = p_line;
		frames.push_back(f);
	}
};

// A debugger peer in memory: what the debugger queues lands in `sent`; tests
// feed `incoming`. `on_poll` runs on every poll (the break loop polls each pass),
// so a test can answer what the debugger sent.
class FakeDebuggerPeer : public RemoteDebuggerPeer {
	OVCLASS(FakeDebuggerPeer, RemoteDebuggerPeer);

public:
	std::recursive_mutex lock;
	std::vector<Array> sent;
	std::deque<Array> incoming;
	bool connected = true;
	bool blocking = true;
	int capacity = 1 << 30;
	std::function<void(FakeDebuggerPeer *)> on_poll;

	bool is_peer_connected() override { return connected; }
	int get_max_message_size() const override { return 1 << 20; }
	bool has_pending_message() override {
		std::lock_guard<std::recursive_mutex> l(lock);
		return !incoming.empty();
	}
	Error queue_message(const Array &p_arr) override {
		std::lock_guard<std::recursive_mutex> l(lock);
		if (int(sent.size()) >= capacity) {
			return ERR_OUT_OF_MEMORY;
		}
		sent.push_back(p_arr);
		return OK;
	}
	Array get_message() override {
		std::lock_guard<std::recursive_mutex> l(lock);
		Array a = incoming.front();
		incoming.pop_front();
		return a;
	}
	void close() override { connected = false; }
	void poll() override {
		if (on_poll) {
			on_poll(this);
		}
	}
	bool supports_blocking() const override { return blocking; }

	// [name, thread id, data] addressed to the calling thread.
	void push(const String &p_name, const Array &p_data = Array()) {
		Array msg;
		msg.push_back(p_name);
		msg.push_back(int64_t(Thread::get_caller_id()));
		msg.push_back(p_data);
		std::lock_guard<std::recursive_mutex> l(lock);
		incoming.push_back(msg);
	}

	// The names of what was sent, in order.
	std::vector<std::string> sent_names() {
		std::lock_guard<std::recursive_mutex> l(lock);
		std::vector<std::string> names;
		for (const Array &a : sent) {
			names.push_back(String(a[0]).to_utf8().get_data());
		}
		return names;
	}

	// The data of the last message of that name; an empty Array when none.
	Array last_data(const String &p_name) {
		std::lock_guard<std::recursive_mutex> l(lock);
		for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
			if (String((*it)[0]) == p_name) {
				return (*it)[2];
			}
		}
		return Array();
	}
};

// Collects every printed line while it lives.
class PrintCollector {
	PrintHandler handler;

	static void _print(void *p_user, const String &p_text, bool p_error, bool p_rich) {
		(void)p_error;
		(void)p_rich;
		static_cast<PrintCollector *>(p_user)->lines.push_back(p_text.to_utf8().get_data());
	}

public:
	std::vector<std::string> lines;

	PrintCollector() {
		handler.printfunc = _print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~PrintCollector() { remove_print_handler(&handler); }

	std::string joined() const {
		std::string all;
		for (const std::string &l : lines) {
			all += l + "\n";
		}
		return all;
	}
};

// Polls until p_done holds or five seconds pass.
inline bool eventually(const std::function<bool()> &p_done) {
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (std::chrono::steady_clock::now() < deadline) {
		if (p_done()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return p_done();
}

// Reads exactly p_count bytes from the front end's side of a connection.
inline bool read_exactly(const Ref<StreamPeerTCP> &p_peer, uint8_t *r_buf, int p_count) {
	int got = 0;
	return eventually([&] {
		p_peer->poll();
		int n = 0;
		if (got < p_count && p_peer->get_available_bytes() > 0 && p_peer->get_partial_data(r_buf + got, p_count - got, n) == OK) {
			got += n;
		}
		return got == p_count;
	});
}

// Reads one framed message (4-byte little-endian length, then the encoded Array).
inline bool read_frame(const Ref<StreamPeerTCP> &p_peer, Array &r_message) {
	uint8_t header[4];
	if (!read_exactly(p_peer, header, 4)) {
		return false;
	}
	const int size = int(decode_uint32(header));
	std::vector<uint8_t> payload(static_cast<size_t>(size));
	if (!read_exactly(p_peer, payload.data(), size)) {
		return false;
	}
	Variant v;
	if (decode_variant(v, payload.data(), size) != OK || v.get_type() != Variant::ARRAY) {
		return false;
	}
	r_message = v;
	return true;
}

// Sends raw bytes with a length header of p_length in front.
inline void write_raw_frame(const Ref<StreamPeerTCP> &p_peer, uint32_t p_length, const std::vector<uint8_t> &p_payload) {
	uint8_t header[4];
	encode_uint32(p_length, header);
	p_peer->put_data(header, 4);
	if (!p_payload.empty()) {
		p_peer->put_data(p_payload.data(), int(p_payload.size()));
	}
}

inline std::vector<uint8_t> encode(const Variant &p_value) {
	int len = 0;
	encode_variant(p_value, nullptr, len);
	std::vector<uint8_t> buf(static_cast<size_t>(len));
	encode_variant(p_value, buf.data(), len);
	return buf;
}

inline void write_frame(const Ref<StreamPeerTCP> &p_peer, const Variant &p_message) {
	const std::vector<uint8_t> payload = encode(p_message);
	write_raw_frame(p_peer, uint32_t(payload.size()), payload);
}
