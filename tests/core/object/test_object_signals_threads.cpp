#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "tests/core/object/function_callable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const bool main_thread_marked = (Thread::make_main_thread(), true);

class CrossSignalSource : public Object {
	OVCLASS(CrossSignalSource, Object);

protected:
	static void _bind_methods() { ADD_SIGNAL(MethodInfo("fired")); }
};

// Two threads connect, emit and disconnect between the same two objects in
// opposite directions. Each takes both objects' signal locks, in address order,
// so neither can deadlock the other, and every emission sees a whole table.
TEST(ObjectSignalsThreads, OppositeConnectionsBetweenTwoObjectsDoNotDeadlock) {
	(void)main_thread_marked;
	CrossSignalSource *a = memnew(CrossSignalSource);
	CrossSignalSource *b = memnew(CrossSignalSource);
	const StringName fired("fired");
	std::atomic<int> calls{ 0 };

	auto worker = [&](CrossSignalSource *p_source, CrossSignalSource *p_target) {
		const Callable c = make_callable([&](const Variant **, int) { calls++; }, p_target->get_instance_id());
		for (int i = 0; i < 2000; i++) {
			ASSERT_EQ(p_source->connect(fired, c), OK);
			EXPECT_EQ(p_source->emit_signal(fired), OK);
			p_source->disconnect(fired, c);
		}
	};
	std::thread t1(worker, a, b);
	std::thread t2(worker, b, a);
	t1.join();
	t2.join();

	EXPECT_EQ(calls.load(), 4000);
	List<Object::Connection> incoming;
	a->get_incoming_connections(&incoming);
	b->get_incoming_connections(&incoming);
	EXPECT_EQ(incoming.size(), 0);
	memdelete(a);
	memdelete(b);
}

} // namespace
