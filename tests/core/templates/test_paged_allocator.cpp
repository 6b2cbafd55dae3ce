#include "core/templates/paged_allocator.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <set>
#include <thread>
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

namespace {

struct PoolItem {
	static inline std::atomic<int> live{ 0 };
	int64_t value;
	char pad[40];
	explicit PoolItem(int64_t p_value) :
			value(p_value) { live++; }
	~PoolItem() { live--; }
};

// Each test uses its own type, so that each starts from an empty pool.
template <int N>
struct Tagged : PoolItem {
	using PoolItem::PoolItem;
};

TEST(ThreadCachedPool, ReusesTheLastReleasedSlotAndKeepsObjectsApart) {
	using Pool = ThreadCachedPool<Tagged<1>>;
	std::vector<Tagged<1> *> items;
	std::set<void *> distinct;
	// More than two batches, so that slots travel to the shared pool and back.
	const int count = int(Pool::get_batch_size()) * 5 + 3;
	for (int i = 0; i < count; i++) {
		items.push_back(Pool::alloc(i));
		distinct.insert(items.back());
	}
	EXPECT_EQ(int(distinct.size()), count);
	for (int i = 0; i < count; i++) {
		ASSERT_EQ(items[size_t(i)]->value, i);
	}
	for (Tagged<1> *item : items) {
		Pool::free(item);
	}
	EXPECT_LE(Pool::get_local_free_count(), 2 * Pool::get_batch_size());
	Tagged<1> *last = items.back();
	Tagged<1> *again = Pool::alloc(7);
	EXPECT_EQ(again, last);
	EXPECT_EQ(again->value, 7);
	Pool::free(again);

	// Every slot handed out again is one of those made before: nothing is lost.
	std::set<void *> reused;
	std::vector<Tagged<1> *> second;
	for (int i = 0; i < count; i++) {
		second.push_back(Pool::alloc(i));
		reused.insert(second.back());
	}
	EXPECT_EQ(reused, distinct);
	for (Tagged<1> *item : second) {
		Pool::free(item);
	}
}

TEST(ThreadCachedPool, ObjectsCrossThreadsAndAThreadsSlotsOutliveIt) {
	using Pool = ThreadCachedPool<Tagged<2>>;
	const int live_before = PoolItem::live;
	constexpr int THREADS = 6;
	constexpr int PER_THREAD = 1000;
	std::vector<std::vector<Tagged<2> *>> made(THREADS);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&made, t]() {
			for (int i = 0; i < PER_THREAD; i++) {
				made[size_t(t)].push_back(Pool::alloc(int64_t(t) * PER_THREAD + i));
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(PoolItem::live - live_before, THREADS * PER_THREAD);

	// Released by other threads than the ones that made them, which then end.
	std::set<void *> all;
	threads.clear();
	for (int t = 0; t < THREADS; t++) {
		for (int i = 0; i < PER_THREAD; i++) {
			Tagged<2> *item = made[size_t(t)][size_t(i)];
			ASSERT_EQ(item->value, int64_t(t) * PER_THREAD + i);
			all.insert(item);
		}
		threads.emplace_back([&made, t]() {
			for (Tagged<2> *item : made[size_t((t + 1) % THREADS)]) {
				Pool::free(item);
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(PoolItem::live, live_before);
	EXPECT_EQ(int(all.size()), THREADS * PER_THREAD);

	// The slots the ended threads held went back to the shared pool: taking as
	// many again makes no new page.
	std::vector<Tagged<2> *> again;
	for (int i = 0; i < THREADS * PER_THREAD; i++) {
		again.push_back(Pool::alloc(i));
		EXPECT_TRUE(all.count(again.back()) == 1) << "slot " << i << " is new";
		if (HasFailure()) {
			break;
		}
	}
	for (Tagged<2> *item : again) {
		Pool::free(item);
	}
}

} // namespace
