#include "core/os/mutex.h"

#include <vector>

namespace {

// The calling thread's holds, one entry per counted mutex it holds. An entry goes
// when its count drops to 0; entries still present at thread exit unlock their
// mutex through the unique lock's destructor.
struct ThreadHold {
	const ThreadCountedMutex *owner = nullptr;
	std::unique_lock<std::mutex> lock;
	uint32_t count = 0;
};

thread_local std::vector<ThreadHold> thread_holds;

ThreadHold *find_hold(const ThreadCountedMutex *p_owner) {
	for (ThreadHold &hold : thread_holds) {
		if (hold.owner == p_owner) {
			return &hold;
		}
	}
	return nullptr;
}

} // namespace

void ThreadCountedMutex::lock() const {
	ThreadHold *hold = find_hold(this);
	if (hold) {
		hold->count++;
		return;
	}
	// Lock before recording the hold, so that a failed lock leaves no entry behind.
	std::unique_lock<std::mutex> lock(mutex);
	thread_holds.push_back(ThreadHold{ this, std::move(lock), 1 });
}

void ThreadCountedMutex::unlock() const {
	ThreadHold *hold = find_hold(this);
	if (!hold) {
		// An unbalanced release: the standard lock's own check raises it.
		std::unique_lock<std::mutex> unowned(mutex, std::defer_lock);
		unowned.unlock();
		return;
	}
	if (--hold->count > 0) {
		return;
	}
	hold->lock.unlock();
	thread_holds.erase(thread_holds.begin() + (hold - thread_holds.data()));
}

uint32_t ThreadCountedMutex::get_hold_count() const {
	const ThreadHold *hold = find_hold(this);
	return hold ? hold->count : 0;
}
