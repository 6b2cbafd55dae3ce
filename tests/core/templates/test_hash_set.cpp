#include "core/templates/hash_set.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>
#include <vector>

namespace {

std::vector<int> keys_in_order(const HashSet<int> &p_set) {
	std::vector<int> out;
	for (int k : p_set) {
		out.push_back(k);
	}
	return out;
}

TEST(HashSet, ErasingMovesTheLastKeyIntoTheHole) {
	HashSet<int> s;
	for (int i = 0; i < 6; i++) {
		s.insert(i);
	}
	EXPECT_TRUE(s.erase(1));
	EXPECT_EQ(keys_in_order(s), (std::vector<int>{ 0, 5, 2, 3, 4 }));
	EXPECT_TRUE(s.erase(4)); // the last one: nothing moves
	EXPECT_EQ(keys_in_order(s), (std::vector<int>{ 0, 5, 2, 3 }));
	EXPECT_FALSE(s.erase(4));
	for (int k : { 0, 5, 2, 3 }) {
		EXPECT_TRUE(s.has(k));
	}
}

TEST(HashSet, InsertReturnsTheExistingOrNewKey) {
	HashSet<int> s;
	HashSet<int>::Iterator a = s.insert(7);
	ASSERT_TRUE(a);
	EXPECT_EQ(*a, 7);
	HashSet<int>::Iterator b = s.insert(7);
	EXPECT_EQ(*b, 7);
	EXPECT_EQ(a, b);
	EXPECT_EQ(s.size(), 1u);
}

TEST(HashSet, RandomOperationsMatchAReference) {
	std::mt19937 rng(11);
	HashSet<int> s;
	std::unordered_set<int> ref;
	for (int step = 0; step < 40000; step++) {
		const int key = int(rng() % 3000) - 1500;
		if (rng() % 3 == 0) {
			EXPECT_EQ(s.erase(key), ref.erase(key) == 1);
		} else {
			s.insert(key);
			ref.insert(key);
		}
	}
	ASSERT_EQ(s.size(), ref.size());
	std::unordered_set<int> seen;
	for (int k : s) {
		EXPECT_TRUE(ref.count(k));
		EXPECT_TRUE(seen.insert(k).second);
	}
	for (int k : ref) {
		ASSERT_TRUE(s.has(k));
	}

	HashSet<int> copy = s;
	EXPECT_EQ(copy.get_capacity(), s.get_capacity());
	EXPECT_EQ(keys_in_order(copy), keys_in_order(s));
	for (int k : ref) {
		ASSERT_TRUE(copy.has(k));
	}
	s.clear();
	EXPECT_TRUE(s.is_empty());
	EXPECT_FALSE(s.has(*copy.begin()));
	s.insert(1);
	EXPECT_EQ(keys_in_order(s), (std::vector<int>{ 1 }));
}

TEST(HashSet, GrowsThroughThePrimes) {
	HashSet<int> s;
	for (int i = 0; i < 17; i++) {
		s.insert(i);
	}
	EXPECT_EQ(s.get_capacity(), 23u);
	s.insert(17);
	EXPECT_EQ(s.get_capacity(), 47u);
	HashSet<int> r;
	r.reserve(100);
	EXPECT_EQ(r.get_capacity(), 193u);

	ErrorCapture capture;
	r.reserve(UINT32_MAX);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Condition \"new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true." }));
}

} // namespace
