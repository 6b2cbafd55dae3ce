#pragma once

#include "core/typedefs.h"

#include <atomic>

// An atomic count of the holders of shared data. Taking a reference never
// revives a count that reached 0 (the data is being freed by its last holder on
// another thread) and never wraps the count to 0.
class SafeRefCount {
	std::atomic<uint32_t> count{ 0 };

public:
	// One more holder; false when the count is 0 (or at its maximum).
	_ALWAYS_INLINE_ bool ref() {
		uint32_t current = count.load(std::memory_order_acquire);
		while (current != 0 && current != UINT32_MAX) {
			if (count.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
				return true;
			}
		}
		return false;
	}

	// One holder less; true when that was the last one.
	_ALWAYS_INLINE_ bool unref() { return count.fetch_sub(1, std::memory_order_acq_rel) == 1; }

	_ALWAYS_INLINE_ uint32_t get() const { return count.load(std::memory_order_acquire); }

	_ALWAYS_INLINE_ void init(uint32_t p_value = 1) { count.store(p_value, std::memory_order_release); }

	SafeRefCount() = default;
	SafeRefCount(const SafeRefCount &) = delete;
	SafeRefCount &operator=(const SafeRefCount &) = delete;
};
