#include "core/templates/rb_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

TEST(RBSet, RandomOperationsMatchAReferenceInOrder) {
	std::mt19937 rng(7);
	RBSet<int> s;
	std::set<int> ref;
	for (int step = 0; step < 10000; step++) {
		const int v = int(rng() % 300);
		if (rng() % 2 == 0) {
			EXPECT_EQ(s.erase(v), ref.erase(v) == 1);
		} else {
			RBSet<int>::Element *e = s.insert(v);
			ASSERT_NE(e, nullptr);
			EXPECT_EQ(e->get(), v);
			EXPECT_EQ(s.insert(v), e); // An equal value keeps its node.
			ref.insert(v);
		}
	}
	ASSERT_EQ(size_t(s.size()), ref.size());
	std::vector<int> forward;
	for (int v : s) {
		forward.push_back(v);
	}
	EXPECT_EQ(forward, std::vector<int>(ref.begin(), ref.end()));
	std::vector<int> backward;
	for (const RBSet<int>::Element *e = s.back(); e; e = e->prev()) {
		backward.push_back(e->get());
	}
	EXPECT_EQ(backward, std::vector<int>(ref.rbegin(), ref.rend()));

	RBSet<int> copy = s;
	s.clear();
	EXPECT_TRUE(s.is_empty());
	EXPECT_EQ(size_t(copy.size()), ref.size());
	EXPECT_EQ(copy.find_closest(-5), nullptr);
}

} // namespace
