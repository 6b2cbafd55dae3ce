#include "core/templates/lru_cache.h"

#include <gtest/gtest.h>

namespace {

TEST(LRUCache, TheLeastRecentlyUsedEntryGoesFirst) {
	LRUCache<int, int> cache(64);
	for (int i = 0; i < 64; i++) {
		cache.insert(i, i * 10);
	}
	EXPECT_EQ(cache.get_size(), 64u);

	// Looking 0 up makes it the most recent, so 1 is now the oldest.
	ASSERT_NE(cache.getptr(0), nullptr);
	EXPECT_EQ(*cache.getptr(0), 0);

	cache.insert(64, 640);
	EXPECT_EQ(cache.get_size(), 64u);
	EXPECT_TRUE(cache.has(0));
	EXPECT_FALSE(cache.has(1));
	EXPECT_EQ(cache.getptr(1), nullptr);
	EXPECT_TRUE(cache.has(64));

	cache.insert(65, 650);
	EXPECT_FALSE(cache.has(2));
}

TEST(LRUCache, ReinsertingAKeyReplacesItsValueAndRefreshesIt) {
	LRUCache<int, int> cache(2);
	cache.insert(1, 1);
	cache.insert(2, 2);
	cache.insert(1, 11);
	EXPECT_EQ(cache.get_size(), 2u);
	cache.insert(3, 3);
	EXPECT_FALSE(cache.has(2));
	ASSERT_NE(cache.getptr(1), nullptr);
	EXPECT_EQ(*cache.getptr(1), 11);
}

TEST(LRUCache, ShrinkingEvictsAndClearingEmpties) {
	LRUCache<int, int> cache(4);
	for (int i = 0; i < 4; i++) {
		cache.insert(i, i);
	}
	cache.set_capacity(2);
	EXPECT_EQ(cache.get_size(), 2u);
	EXPECT_TRUE(cache.has(2));
	EXPECT_TRUE(cache.has(3));

	cache.clear();
	EXPECT_EQ(cache.get_size(), 0u);
	EXPECT_FALSE(cache.has(3));

	LRUCache<int, int> none(0);
	EXPECT_EQ(none.insert(1, 1), nullptr);
	EXPECT_FALSE(none.has(1));
}

} // namespace
