#include "core/templates/a_hash_map.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

std::vector<int> keys_in_order(const AHashMap<int, int> &p_map) {
	std::vector<int> out;
	for (const auto &kv : p_map) {
		out.push_back(kv.key);
	}
	return out;
}

TEST(AHashMap, StartsWithSixteenSlotsAndDoublesAtThreeQuarters) {
	AHashMap<int, int> m;
	EXPECT_EQ(m.get_capacity(), 16u);
	for (int i = 0; i < 12; i++) {
		m.insert(i, i);
	}
	EXPECT_EQ(m.get_capacity(), 16u);
	m.insert(12, 12);
	EXPECT_EQ(m.get_capacity(), 32u);
	for (int i = 13; i < 24; i++) {
		m.insert(i, i);
	}
	EXPECT_EQ(m.get_capacity(), 32u);
	m.insert(24, 24);
	EXPECT_EQ(m.get_capacity(), 64u);
	for (int i = 0; i <= 24; i++) {
		ASSERT_EQ(m.get(i), i);
	}
}

TEST(AHashMap, ErasingMovesTheLastEntryIntoTheHole) {
	AHashMap<int, int> m;
	for (int i = 0; i < 5; i++) {
		m[i] = i * 10;
	}
	EXPECT_TRUE(m.erase(1));
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 0, 4, 2, 3 }));
	EXPECT_EQ(m[4], 40); // the moved entry is still found
	EXPECT_FALSE(m.erase(1));
	m.insert(4, 44); // present: overwritten in place
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 0, 4, 2, 3 }));
	EXPECT_EQ(m.get(4), 44);
}

TEST(AHashMap, RandomOperationsMatchAReference) {
	std::mt19937 rng(3);
	AHashMap<int, int> m;
	std::unordered_map<int, int> ref;
	for (int step = 0; step < 40000; step++) {
		const int key = int(rng() % 2000);
		switch (rng() % 3) {
			case 0:
				EXPECT_EQ(m.erase(key), ref.erase(key) == 1);
				break;
			default:
				m.insert(key, step);
				ref[key] = step;
				break;
		}
	}
	ASSERT_EQ(m.size(), ref.size());
	for (const auto &kv : ref) {
		const int *v = m.getptr(kv.first);
		ASSERT_NE(v, nullptr);
		ASSERT_EQ(*v, kv.second);
	}
	AHashMap<int, int> copy = m;
	EXPECT_EQ(keys_in_order(copy), keys_in_order(m));
	m.clear();
	EXPECT_TRUE(m.is_empty());
	EXPECT_EQ(m.getptr(ref.begin()->first), nullptr);
	EXPECT_EQ(copy.size(), ref.size());
}

TEST(AHashMap, ReserveBeforeAllocationOnlySetsTheCapacity) {
	AHashMap<int, int> m;
	m.reserve(3);
	EXPECT_EQ(m.get_capacity(), 4u);
	m.reserve(100);
	EXPECT_EQ(m.get_capacity(), 128u);
	m.insert(1, 1);
	EXPECT_EQ(m.get_capacity(), 128u);
	m.reserve(300);
	EXPECT_EQ(m.get_capacity(), 512u);
	EXPECT_EQ(m[1], 1);
}

} // namespace
