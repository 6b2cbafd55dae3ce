#pragma once

#include "core/typedefs.h"

#include <condition_variable>
#include <mutex>

// A counting semaphore: posting adds units, waiting blocks while there are none
// and then takes one. It carries its own mutex.
class Semaphore {
	mutable std::mutex mutex;
	mutable std::condition_variable condition;
	mutable uint32_t count = 0;

public:
	void post(uint32_t p_count = 1) const {
		std::lock_guard<std::mutex> lock(mutex);
		count += p_count;
		for (uint32_t i = 0; i < p_count; i++) {
			condition.notify_one();
		}
	}

	void wait() const {
		std::unique_lock<std::mutex> lock(mutex);
		while (!count) {
			condition.wait(lock);
		}
		count--;
	}

	bool try_wait() const {
		std::lock_guard<std::mutex> lock(mutex);
		if (count) {
			count--;
			return true;
		}
		return false;
	}

	int get() const {
		std::lock_guard<std::mutex> lock(mutex);
		return int(count);
	}
};
