// Commands from a remote debugger front end, decoded from bytes as the peer
// decodes them, handled outside a break and then inside one: no message shape
// may crash the debugger or leave the break hanging.
#include "core/debugger/remote_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/io/marshalls.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "fuzz/core/fuzz_core_setup.h"

#include <cstdint>
#include <deque>

namespace {

// Stopped in two frames, with one local, one member and one global.
class FuzzLanguage : public ScriptLanguage {
	OVCLASS(FuzzLanguage, ScriptLanguage);

public:
	String get_name() const override { return "Fuzz"; }
	void init() override {}
	String get_type() const override { return "FuzzScript"; }
	String get_extension() const override { return "fuzz"; }
	void finish() override {}
	String debug_get_error() const override { return "stop"; }
	int debug_get_stack_level_count() const override { return 2; }
	int debug_get_stack_level_line(int p_level) const override { return 10 + p_level; }
	String debug_get_stack_level_function(int p_level) const override { return p_level == 0 ? "inner" : "outer"; }
	String debug_get_stack_level_source(int p_level) const override { return p_level == 0 ? "res://a.fuzz" : "res://b.fuzz"; }
	void debug_get_stack_level_locals(int, List<String> *p_names, List<Variant> *p_values, int, int) override {
		p_names->push_back("x");
		p_values->push_back(1);
	}
	void debug_get_stack_level_members(int, List<String> *p_names, List<Variant> *p_values, int, int) override {
		p_names->push_back("m");
		p_values->push_back("v");
	}
	void debug_get_globals(List<String> *p_names, List<Variant> *p_values, int, int) override {
		p_names->push_back("g");
		p_values->push_back(2.5);
	}
};

// Hands out the decoded messages and drops the connection once they are gone,
// which ends any break.
class FuzzPeer : public RemoteDebuggerPeer {
	OVCLASS(FuzzPeer, RemoteDebuggerPeer);

public:
	std::deque<Array> incoming;
	bool connected = true;

	bool is_peer_connected() override { return connected; }
	int get_max_message_size() const override { return 1 << 20; }
	bool has_pending_message() override { return !incoming.empty(); }
	Error queue_message(const Array &p_arr) override {
		(void)p_arr;
		return OK;
	}
	Array get_message() override {
		Array a = incoming.front();
		incoming.pop_front();
		return a;
	}
	void close() override { connected = false; }
	void poll() override {
		if (incoming.empty()) {
			connected = false;
		}
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();
	if (size > (1 << 16)) {
		return 0;
	}
	Variant decoded;
	if (decode_variant(decoded, data, int(size)) != OK || decoded.get_type() != Variant::ARRAY) {
		return 0;
	}
	const Array messages = decoded;

	static FuzzLanguage *language = memnew(FuzzLanguage);
	Ref<FuzzPeer> peer;
	peer.instantiate();
	for (int i = 0; i < messages.size() && i < 64; i++) {
		if (messages[i].get_type() != Variant::ARRAY) {
			continue;
		}
		Array msg = messages[i];
		// Address the commands to this thread, so that they are handled.
		if (msg.size() == 3 && msg[1].get_type() == Variant::INT) {
			msg = msg.duplicate();
			msg[1] = int64_t(Thread::get_caller_id());
		}
		peer->incoming.push_back(msg);
	}
	const std::deque<Array> again = peer->incoming;

	EngineDebugger::install(memnew(RemoteDebugger(peer)), false, false, Vector<String>());
	EngineDebugger::get_singleton()->poll_events(false);
	peer->incoming = again;
	peer->connected = true;
	EngineDebugger::get_script_debugger()->set_skip_breakpoints(false);
	EngineDebugger::get_script_debugger()->set_ignore_error_breaks(false);
	EngineDebugger::get_script_debugger()->debug(language, true, false);
	EngineDebugger::get_script_debugger()->set_depth(-1);
	EngineDebugger::get_script_debugger()->set_lines_left(-1);
	EngineDebugger::shutdown();
	return 0;
}
