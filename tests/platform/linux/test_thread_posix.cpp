#include "core/os/thread.h"
#include "platform/linux/os_linux.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>

namespace {

struct NamedThread {
	String name;
	Error result = FAILED;
	std::string seen;
	Thread::ID id_inside = Thread::UNASSIGNED_ID;
};

void name_self(void *p_userdata) {
	NamedThread *state = static_cast<NamedThread *>(p_userdata);
	state->id_inside = Thread::get_caller_id();
	state->result = Thread::set_name(state->name);
	char buffer[32] = {};
	pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
	state->seen = buffer;
}

TEST(ThreadPosixTest, ThreadsAreNamedAndWaitedFor) {
	OS_Linux os;
	os.initialize(); // Installs the thread naming function.

	NamedThread states[3];
	states[0].name = "WorkerThread 1";
	states[1].name = "A name longer than fifteen bytes";
	states[2].name = String::utf8("Z\xc3\xa4hler-Thread-9"); // 15 bytes cut inside the two-byte character.
	Thread threads[3];
	Thread::ID ids[3];
	for (int i = 0; i < 3; i++) {
		ids[i] = threads[i].start(name_self, &states[i]);
		EXPECT_NE(ids[i], Thread::UNASSIGNED_ID);
	}
	for (int i = 0; i < 3; i++) {
		threads[i].wait_to_finish();
		EXPECT_FALSE(threads[i].is_started());
		EXPECT_EQ(states[i].id_inside, ids[i]);
		EXPECT_EQ(states[i].result, OK);
	}
	EXPECT_EQ(states[0].seen, "WorkerThread 1");
	EXPECT_EQ(states[1].seen, "A name longer t");
	EXPECT_EQ(states[2].seen, "Z\xc3\xa4hler-Thread-");

	Thread::set_platform_functions(Thread::PlatformFunctions());
	EXPECT_EQ(Thread::set_name("x"), ERR_UNAVAILABLE);
}

} // namespace
