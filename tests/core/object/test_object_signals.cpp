#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/os/thread.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/error_capture.h"
#include "tests/core/object/function_callable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const bool main_thread_marked = (Thread::make_main_thread(), true);

class SignalSource : public Object {
	OVCLASS(SignalSource, Object);

protected:
	static void _bind_methods() {
		ADD_SIGNAL(MethodInfo("fired"));
		ADD_SIGNAL(MethodInfo("other"));
	}
};

class CountedSignalSource : public RefCounted {
	OVCLASS(CountedSignalSource, RefCounted);

public:
	int *destroyed = nullptr;
	~CountedSignalSource() override {
		if (destroyed) {
			(*destroyed)++;
		}
	}

protected:
	static void _bind_methods() { ADD_SIGNAL(MethodInfo("fired")); }
};

class SignalTest : public ::testing::Test {
public:
	std::vector<std::string> log;
	SignalSource *source = nullptr;
	Object *receiver = nullptr;
	const StringName fired = StringName("fired");

	void SetUp() override {
		(void)main_thread_marked;
		source = memnew(SignalSource);
		receiver = memnew(Object);
	}
	void TearDown() override {
		if (source) {
			memdelete(source);
		}
		if (receiver) {
			memdelete(receiver);
		}
	}

	// A callable on the receiver that logs its name and integer arguments.
	Callable logger(const std::string &p_name, Object *p_target = nullptr) {
		std::vector<std::string> *out = &log;
		return make_callable([out, p_name](const Variant **p_args, int p_argcount) {
			std::string line = p_name;
			for (int i = 0; i < p_argcount; i++) {
				line += " " + (p_args[i]->get_type() == Variant::INT ? std::to_string(int64_t(*p_args[i])) : std::string("obj"));
			}
			out->push_back(line);
		},
			(p_target ? p_target : receiver)->get_instance_id(), String(p_name.c_str()));
	}
};

TEST_F(SignalTest, EmissionCallsConnectionsInOrderWithItsArguments) {
	EXPECT_EQ(source->emit_signal(fired), ERR_UNAVAILABLE); // Declared, never connected.
	EXPECT_EQ(source->connect(fired, logger("a")), OK);
	EXPECT_EQ(source->connect(fired, logger("b")), OK);
	EXPECT_EQ(source->emit_signal(fired, 1, 2), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "a 1 2", "b 1 2" }));
	EXPECT_TRUE(source->has_connections(fired));
	EXPECT_FALSE(source->has_connections(StringName("other")));
}

TEST_F(SignalTest, BlockedSignalsCallNothingAndQueueNothing) {
	CallQueue queue;
	MessageQueue::set_thread_override(&queue);
	source->connect(fired, logger("direct"));
	source->connect(fired, logger("deferred"), Object::CONNECT_DEFERRED);
	source->set_block_signals(true);
	EXPECT_TRUE(source->is_blocking_signals());
	EXPECT_EQ(source->emit_signal(fired), ERR_CANT_ACQUIRE_RESOURCE);
	EXPECT_FALSE(queue.has_messages());
	source->set_block_signals(false);
	EXPECT_EQ(source->emit_signal(fired, 4), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "direct 4" }));
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "direct 4", "deferred 4" }));
	MessageQueue::set_thread_override(nullptr);
}

struct ErrorCase {
	const char *name;
	std::function<void(SignalTest &)> action;
	const char *error;
	const char *message;
};

TEST_F(SignalTest, RefusalsReportTheirExactTexts) {
	Object *gone = memnew(Object);
	const Callable dangling = logger("dangling", gone);
	const Callable standard_dangling(gone, StringName("m"));
	memdelete(gone);
	const std::string source_text = std::string(source->to_string().ascii().get_data());
	source->connect(fired, logger("x"));

	const std::vector<ErrorCase> cases = {
		{ "null connect", [](SignalTest &t) { EXPECT_EQ(t.source->connect(t.fired, Callable()), ERR_INVALID_PARAMETER); },
			"Condition \"p_callable.is_null()\" is true. Returning: ERR_INVALID_PARAMETER", "Cannot connect to 'fired': the provided callable is null." },
		{ "invalid custom", [&](SignalTest &t) { EXPECT_EQ(t.source->connect(t.fired, dangling), ERR_INVALID_PARAMETER); },
			"Condition \"!p_callable.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER", "Cannot connect to 'fired': the provided callable is not valid: 'dangling'." },
		{ "standard without object", [&](SignalTest &t) { EXPECT_EQ(t.source->connect(t.fired, standard_dangling), ERR_INVALID_PARAMETER); },
			"Parameter \"target_object\" is null.", nullptr },
		{ "nonexistent signal", [](SignalTest &t) { EXPECT_EQ(t.source->connect(StringName("nope"), t.logger("y")), ERR_INVALID_PARAMETER); },
			"Condition \"!signal_is_valid\" is true. Returning: ERR_INVALID_PARAMETER", "In Object of type 'SignalSource': Attempt to connect nonexistent signal 'nope' to callable 'y'." },
		{ "already connected", [](SignalTest &t) {
			 const Callable c = t.logger("twice");
			 EXPECT_EQ(t.source->connect(t.fired, c), OK);
			 EXPECT_EQ(t.source->connect(t.fired, c), ERR_INVALID_PARAMETER); },
			"Method/function failed. Returning: ERR_INVALID_PARAMETER", "Signal 'fired' is already connected to given callable 'twice' in that object." },
		{ "null disconnect", [](SignalTest &t) { EXPECT_FALSE(t.source->_disconnect(t.fired, Callable())); },
			"Condition \"p_callable.is_null()\" is true. Returning: false", "Cannot disconnect from 'fired': the provided callable is null." },
		{ "declared, no entry", [](SignalTest &t) { EXPECT_FALSE(t.source->_disconnect(StringName("other"), t.logger("z"))); },
			"Condition \"signal_is_valid\" is true. Returning: false", nullptr },
		{ "entry without callable", [](SignalTest &t) { EXPECT_FALSE(t.source->_disconnect(t.fired, t.logger("z"))); },
			"Condition \"!s->slot_map.has(*p_callable.get_base_comparator())\" is true. Returning: false", nullptr },
		{ "undeclared disconnect", [](SignalTest &t) { EXPECT_FALSE(t.source->_disconnect(StringName("nope"), t.logger("z"))); },
			"Parameter \"s\" is null.", nullptr },
		{ "is_connected null", [](SignalTest &t) { EXPECT_FALSE(t.source->is_connected(t.fired, Callable())); },
			"Condition \"p_callable.is_null()\" is true. Returning: false", "Cannot determine if connected to 'fired': the provided callable is null." },
		{ "has_connections undeclared", [](SignalTest &t) { EXPECT_FALSE(t.source->has_connections(StringName("nope"))); },
			"Method/function failed. Returning: false", "Nonexistent signal: 'nope'." },
	};
	for (const ErrorCase &c : cases) {
		ErrorCapture capture;
		c.action(*this);
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.last().error, c.error) << c.name;
		if (c.message) {
			EXPECT_EQ(capture.last().message, c.message) << c.name;
		}
	}
	ErrorCapture capture;
	source->_disconnect(StringName("other"), logger("z"));
	EXPECT_EQ(capture.last().message, "Attempt to disconnect a nonexistent connection from '" + source_text + "'. Signal: 'other', callable: 'z'.");
	source->_disconnect(StringName("nope"), logger("z"));
	EXPECT_EQ(capture.last().message, "Disconnecting nonexistent signal 'nope' in '" + source_text + "'.");
}

TEST_F(SignalTest, ReferenceCountedConnectionsCountUpAndDown) {
	const Callable c = logger("rc");
	EXPECT_EQ(source->connect(fired, c, Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_EQ(source->connect(fired, c, Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_FALSE(source->_disconnect(fired, c));
	EXPECT_TRUE(source->is_connected(fired, c));
	EXPECT_TRUE(source->_disconnect(fired, c));
	EXPECT_FALSE(source->is_connected(fired, c));

	// An ordinary connection counted once more goes with the first disconnect.
	EXPECT_EQ(source->connect(fired, c), OK);
	EXPECT_EQ(source->connect(fired, c, Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_TRUE(source->_disconnect(fired, c));
	EXPECT_FALSE(source->is_connected(fired, c));
}

TEST_F(SignalTest, BoundArgumentsShareTheSlotOfTheirCallable) {
	const Callable f = logger("f");
	const Variant seven = 7;
	const Variant *bind_args[] = { &seven };
	const Callable bound = f.bindp(bind_args, 1);
	EXPECT_EQ(source->connect(fired, bound), OK);
	{
		ErrorCapture capture;
		EXPECT_EQ(source->connect(fired, f), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_TRUE(source->is_connected(fired, f));
	EXPECT_EQ(source->emit_signal(fired, 1), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "f 1 7" }));
	source->disconnect(fired, f);
	EXPECT_FALSE(source->is_connected(fired, bound));
}

TEST_F(SignalTest, OneShotIsGoneBeforeItsCallReEmits) {
	int calls = 0;
	const Callable again = make_callable([&](const Variant **, int) {
		calls++;
		source->emit_signal(fired);
	},
		receiver->get_instance_id());
	EXPECT_EQ(source->connect(fired, again, Object::CONNECT_ONE_SHOT), OK);
	EXPECT_EQ(source->emit_signal(fired), OK);
	EXPECT_EQ(calls, 1);
	EXPECT_FALSE(source->is_connected(fired, again));
	EXPECT_EQ(source->emit_signal(fired), ERR_UNAVAILABLE);
}

TEST_F(SignalTest, AppendedSourceLandsBeforeTheDroppedArguments) {
	std::vector<Object *> seen;
	const Callable f = make_callable([&](const Variant **p_args, int p_argcount) {
		for (int i = 0; i < p_argcount; i++) {
			seen.push_back(p_args[i]->get_type() == Variant::OBJECT ? p_args[i]->operator Object *() : nullptr);
		}
	},
		receiver->get_instance_id());
	EXPECT_EQ(source->connect(fired, f.unbind(1), Object::CONNECT_APPEND_SOURCE_OBJECT), OK);
	EXPECT_EQ(source->emit_signal(fired, 5), OK);
	EXPECT_EQ(seen, (std::vector<Object *>{ source }));

	// With nothing for the wrapper to drop, nothing is appended and its call fails.
	seen.clear();
	ErrorCapture capture;
	EXPECT_EQ(source->emit_signal(fired), ERR_METHOD_NOT_FOUND);
	EXPECT_TRUE(seen.empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error.rfind("Error calling from signal 'fired' to callable: ", 0), 0u) << capture.last().error;
}

TEST_F(SignalTest, DisconnectingAndFreeingDuringEmissionIsSafe) {
	Object *late_target = memnew(Object);
	const Callable later = logger("later");
	const Callable freed_later = logger("freed later", late_target);
	const Callable added_during = logger("added during");
	Callable first;
	first = make_callable([&](const Variant **, int) {
		log.push_back("first");
		source->disconnect(fired, first);
		source->disconnect(fired, later);
		memdelete(late_target);
		source->connect(fired, added_during);
	},
		receiver->get_instance_id());
	source->connect(fired, first);
	source->connect(fired, later);
	source->connect(fired, freed_later);

	EXPECT_EQ(source->emit_signal(fired), OK);
	// "later" was copied before it was disconnected and is still valid; the freed
	// target's connection is skipped; the one added during the emission waits.
	EXPECT_EQ(log, (std::vector<std::string>{ "first", "later" }));
	log.clear();
	EXPECT_EQ(source->emit_signal(fired), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "added during" }));
}

TEST_F(SignalTest, DestroyingEitherEndRemovesTheConnectionFromBoth) {
	Object *target = memnew(Object);
	source->connect(fired, logger("t", target));
	List<Object::Connection> incoming;
	target->get_incoming_connections(&incoming);
	ASSERT_EQ(incoming.size(), 1);
	EXPECT_EQ(incoming.front()->get().signal, Signal(source, fired));
	memdelete(target);
	EXPECT_EQ(source->emit_signal(fired), ERR_UNAVAILABLE); // The class signal's entry went with it.

	SignalSource *other_source = memnew(SignalSource);
	other_source->connect(fired, logger("r"));
	incoming.clear();
	receiver->get_incoming_connections(&incoming);
	EXPECT_EQ(incoming.size(), 1);
	memdelete(other_source);
	incoming.clear();
	receiver->get_incoming_connections(&incoming);
	EXPECT_EQ(incoming.size(), 0);
}

TEST_F(SignalTest, UserSignalsStayAfterTheirLastConnection) {
	ErrorCapture capture;
	source->add_user_signal(MethodInfo("custom"));
	EXPECT_TRUE(source->has_user_signal(StringName("custom")));
	EXPECT_TRUE(source->has_signal(StringName("custom")));
	EXPECT_TRUE(source->has_signal(fired));
	EXPECT_FALSE(source->has_user_signal(fired));
	const Callable c = logger("u");
	EXPECT_EQ(source->connect(StringName("custom"), c), OK);
	source->disconnect(StringName("custom"), c);
	EXPECT_TRUE(source->has_user_signal(StringName("custom")));
	EXPECT_EQ(source->emit_signal(StringName("custom")), OK);
	EXPECT_EQ(capture.count(), 0u);

	source->add_user_signal(MethodInfo(""));
	EXPECT_EQ(capture.last().message, "Signal name cannot be empty.");
	source->add_user_signal(MethodInfo("fired"));
	EXPECT_EQ(capture.last().error, "Condition \"get_ovtype().get_signal_map(false).has(p_signal.name)\" is true.");
	EXPECT_EQ(capture.last().message, "User signal's name conflicts with a built-in signal of 'SignalSource'.");
	source->add_user_signal(MethodInfo("custom"));
	EXPECT_EQ(capture.last().message, "Trying to add already existing signal 'custom'.");

	// Only signals added through the script-facing form can be removed.
	source->_remove_user_signal(StringName("custom"));
	EXPECT_EQ(capture.last().message, "Signal is not removable (not added with add_user_signal).");
	source->_remove_user_signal(StringName("missing"));
	EXPECT_EQ(capture.last().message, "Provided signal does not exist.");
	EXPECT_EQ(capture.count(), 5u);

	Array args;
	Dictionary arg;
	arg["name"] = "amount";
	arg["type"] = int64_t(Variant::INT);
	args.push_back(arg);
	source->_add_user_signal_script("scripted", args);
	source->connect(StringName("scripted"), logger("s"));
	List<MethodInfo> signals;
	source->get_signal_list(&signals);
	bool found = false;
	for (const MethodInfo &mi : signals) {
		if (mi.name == "scripted") {
			found = true;
			ASSERT_EQ(mi.arguments.size(), 1);
			EXPECT_EQ(mi.arguments[0].name, "amount");
			EXPECT_EQ(mi.arguments[0].type, Variant::INT);
		}
	}
	EXPECT_TRUE(found);
	source->_remove_user_signal(StringName("scripted"));
	EXPECT_FALSE(source->has_signal(StringName("scripted")));
	List<Object::Connection> incoming;
	receiver->get_incoming_connections(&incoming);
	EXPECT_EQ(incoming.size(), 0);
	EXPECT_EQ(capture.count(), 5u);
}

TEST_F(SignalTest, ObjectFreedByItsOwnEmissionStopsIt) {
	source->connect(fired, make_callable([&](const Variant **, int) {
		memdelete(source);
		source = nullptr;
	},
							   receiver->get_instance_id(), "freer"));
	source->connect(fired, logger("after"));
	ErrorCapture capture;
	EXPECT_EQ(source->emit_signal(fired), OK);
	EXPECT_TRUE(log.empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.last().error.find("was freed or unreferenced while a signal is being emitted from it."), std::string::npos);
}

TEST_F(SignalTest, ReferenceCountedEmitterLivesUntilTheEmissionEnds) {
	int destroyed = 0;
	Ref<CountedSignalSource> counted;
	counted.instantiate();
	counted->destroyed = &destroyed;
	CountedSignalSource *raw = counted.ptr();
	int calls = 0;
	raw->connect(fired, make_callable([&](const Variant **, int) {
		counted.unref();
		calls++;
		EXPECT_EQ(destroyed, 0);
	},
							receiver->get_instance_id()));
	raw->connect(fired, make_callable([&](const Variant **, int) { calls++; }, receiver->get_instance_id()));
	EXPECT_EQ(raw->emit_signal(fired), OK);
	EXPECT_EQ(calls, 2);
	EXPECT_EQ(destroyed, 1);
}

TEST_F(SignalTest, ScriptFacingEmitChecksItsFirstArgument) {
	source->connect(fired, logger("e"));
	Callable::CallError ce;
	ErrorCapture capture;
	EXPECT_EQ(source->_emit_signal_script(nullptr, 0, ce), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Error::ERR_INVALID_PARAMETER");
	const Variant number = 3;
	const Variant *bad[] = { &number };
	EXPECT_EQ(source->_emit_signal_script(bad, 1, ce), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.expected, int(Variant::STRING_NAME));
	const Variant name = String("fired");
	const Variant *good[] = { &name, &number };
	EXPECT_EQ(source->_emit_signal_script(good, 2, ce), OK);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "e 3" }));
}

TEST_F(SignalTest, ConnectionListsAndDictionaries) {
	const Callable a = logger("a");
	source->connect(fired, a, Object::CONNECT_PERSIST);
	source->connect(StringName("other"), logger("b"));
	List<Object::Connection> all;
	source->get_all_connections(&all);
	ASSERT_EQ(all.size(), 2);
	EXPECT_EQ(all.front()->get().signal.get_name(), fired);

	const Array listed = source->_get_signal_connection_list_script(fired);
	ASSERT_EQ(listed.size(), 1);
	const Dictionary d = listed[0];
	EXPECT_EQ(Signal(d["signal"]), Signal(source, fired));
	EXPECT_EQ(Callable(d["callable"]), a);
	EXPECT_EQ(int64_t(d["flags"]), int64_t(Object::CONNECT_PERSIST));
	EXPECT_EQ(source->_get_incoming_connections_script().size(), 0);
	EXPECT_EQ(receiver->_get_incoming_connections_script().size(), 2);
}

TEST_F(SignalTest, SignalValueForwardsToItsObject) {
	Signal s(source, fired);
	EXPECT_EQ(s.connect(logger("v")), OK);
	EXPECT_TRUE(s.has_connections());
	EXPECT_TRUE(s.is_connected(logger("v")) == false); // A different custom callable.
	const Variant one = 1;
	const Variant *args[] = { &one };
	EXPECT_EQ(s.emit(args, 1), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "v 1" }));
	EXPECT_EQ(s.get_connections().size(), 1);

	SignalSource *gone = memnew(SignalSource);
	Signal dead(gone, fired);
	memdelete(gone);
	EXPECT_EQ(String(dead), "null::[signal]fired");
	ErrorCapture capture;
	EXPECT_EQ(dead.emit(nullptr, 0), ERR_INVALID_DATA);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(dead.get_connections().size(), 0);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(dead.connect(logger("w")), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.last().error, "Parameter \"obj\" is null.");
	EXPECT_FALSE(dead.is_connected(logger("w")));
	EXPECT_FALSE(dead.has_connections());
	dead.disconnect(logger("w"));
	EXPECT_EQ(capture.count(), 4u);

	EXPECT_FALSE(Signal(ObjectID(), fired).is_null());
	EXPECT_TRUE(Signal().is_null());
}

} // namespace
