#include "core/os/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(ThreadCountedMutex, NestedHoldsUnlockOnlyAtTheLastRelease) {
	ThreadCountedMutex mutex;
	mutex.lock();
	mutex.lock();
	mutex.unlock();
	EXPECT_EQ(mutex.get_hold_count(), 1u);
	std::atomic<bool> other_got_it{ false };
	std::thread other([&]() {
		other_got_it = mutex.get_plain_mutex().try_lock();
		if (other_got_it) {
			mutex.get_plain_mutex().unlock();
		}
	});
	other.join();
	EXPECT_FALSE(other_got_it.load());

	mutex.unlock();
	EXPECT_EQ(mutex.get_hold_count(), 0u);
	std::thread again([&]() {
		other_got_it = mutex.get_plain_mutex().try_lock();
		if (other_got_it) {
			mutex.get_plain_mutex().unlock();
		}
	});
	again.join();
	EXPECT_TRUE(other_got_it.load());
}

TEST(ThreadCountedMutex, SecondThreadWaitsUntilAllHoldsAreReleased) {
	ThreadCountedMutex mutex;
	std::atomic<int> stage{ 0 };
	mutex.lock();
	mutex.lock();
	std::thread other([&]() {
		mutex.lock();
		// Both of the first thread's holds are gone by the time this runs.
		EXPECT_EQ(stage.load(), 2);
		mutex.unlock();
	});
	stage = 1;
	mutex.unlock();
	stage = 2;
	mutex.unlock();
	other.join();
}

TEST(ThreadCountedMutex, ThreadEndingWhileHoldingReleasesIt) {
	ThreadCountedMutex mutex;
	std::thread holder([&]() {
		mutex.lock();
		mutex.lock();
	});
	holder.join();
	mutex.lock();
	EXPECT_EQ(mutex.get_hold_count(), 1u);
	mutex.unlock();
}

TEST(ThreadCountedMutex, GuardsNestAndAnInnerReleaseLetsOthersIn) {
	ThreadCountedMutex mutex;
	MutexLock<ThreadCountedMutex> outer(mutex);
	{
		MutexLock<ThreadCountedMutex> inner(mutex);
		EXPECT_EQ(mutex.get_hold_count(), 2u);
	}
	EXPECT_EQ(mutex.get_hold_count(), 1u);

	// Released around work done without the mutex, as the loader does.
	mutex.unlock();
	std::thread other([&]() {
		MutexLock<ThreadCountedMutex> lock(mutex);
	});
	other.join();
	mutex.lock();
	EXPECT_EQ(mutex.get_hold_count(), 1u);
}

} // namespace
