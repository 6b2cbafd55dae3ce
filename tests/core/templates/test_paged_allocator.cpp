#include "core/templates/paged_allocator.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <vector>

namespace {

struct Tracked {
	static inline int live = 0;
	int value;
	explicit Tracked(int p_value = 0) :
			value(p_value) { live++; }
	~Tracked() { live--; }
};

TEST(PagedAllocator, HandsOutDistinctSlotsAndReusesFreedOnes) {
	PagedAllocator<Tracked, false, 4> pool;
	std::vector<Tracked *> items;
	std::set<Tracked *> distinct;
	for (int i = 0; i < 10; i++) {
		items.push_back(pool.alloc(i));
		distinct.insert(items.back());
	}
	EXPECT_EQ(distinct.size(), 10u);
	EXPECT_EQ(Tracked::live, 10);
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(items[i]->value, i);
	}
	Tracked *freed = items[3];
	pool.free(freed);
	EXPECT_EQ(Tracked::live, 9);
	// The free slots form a stack: the last freed slot is reused first.
	EXPECT_EQ(pool.alloc(42), freed);
	for (Tracked *t : items) {
		pool.free(t);
	}
	EXPECT_EQ(Tracked::live, 0);
}

TEST(PagedAllocator, ReportsObjectsStillInUseAtDestruction) {
	using Pool = PagedAllocator<Tracked, true, 8>;
	// The pool lives in static storage so the pages it keeps stay reachable
	// after its destructor, as they do for the engine's static pools.
	alignas(Pool) static unsigned char storage[sizeof(Pool)];
	ErrorCapture capture;
	Pool *pool = new (storage) Pool();
	Tracked *leaked = pool->alloc(1);
	ASSERT_NE(leaked, nullptr);
	pool->~Pool();
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error.rfind("Pages in use exist at exit in PagedAllocator: ", 0), 0u);
	leaked->~Tracked(); // The pages are kept on purpose; only balance the counter.
}

TEST(PagedAllocator, ConfigureIsRefusedOncePagesExist) {
	ErrorCapture capture;
	PagedAllocator<Tracked> pool;
	pool.configure(16);
	Tracked *t = pool.alloc();
	pool.configure(32);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"page_pool != nullptr\" is true.");
	pool.free(t);
}

} // namespace
