#include "core/templates/sort_array.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Counts comparisons, to tell which strategy ran.
struct CountingLess {
	int *count;
	bool operator()(int p_a, int p_b) const {
		(*count)++;
		return p_a < p_b;
	}
};

struct AlwaysTrue {
	bool operator()(int, int) const { return true; }
};

TEST(SortArray, DepthLimitIsTwiceTheFloorOfLog2) {
	EXPECT_EQ(SortArray<int>::bitlog(100000) * 2, 32);
	EXPECT_EQ(SortArray<int>::bitlog(17) * 2, 8);
	EXPECT_EQ(SortArray<int>::bitlog(1), 0);
}

TEST(SortArray, SixteenElementsAreInsertionSortedOnly) {
	// Sorted input: insertion sort compares each new element once against the
	// first and once against its left neighbour (15 * 2); a partition step would
	// add at least the three median comparisons and a scan.
	int compares = 0;
	std::vector<int> a(16);
	for (int i = 0; i < 16; i++) {
		a[size_t(i)] = i;
	}
	SortArray<int, CountingLess> sorter{ CountingLess{ &compares } };
	sorter.sort(a.data(), 16);
	EXPECT_EQ(compares, 30);

	compares = 0;
	a.push_back(16);
	sorter.sort(a.data(), 17);
	EXPECT_GT(compares, 32);
}

TEST(SortArray, SortsLikeTheStandardLibraryWhateverTheShape) {
	std::mt19937 rng(99);
	for (int n : { 2, 15, 16, 17, 33, 1000, 20000 }) {
		std::vector<std::vector<int>> shapes;
		const size_t count = size_t(n);
		std::vector<int> random(count), sorted(count), reversed(count), equal(count, 5), organ(count);
		for (int i = 0; i < n; i++) {
			random[size_t(i)] = int(rng() % 1000);
			sorted[size_t(i)] = i;
			reversed[size_t(i)] = n - i;
			organ[size_t(i)] = i < n / 2 ? i : n - i;
		}
		shapes = { random, sorted, reversed, equal, organ };
		for (std::vector<int> &s : shapes) {
			std::vector<int> ref = s;
			std::sort(ref.begin(), ref.end());
			SortArray<int> sorter;
			sorter.sort(s.data(), int64_t(s.size()));
			ASSERT_EQ(s, ref) << "n = " << n;
		}
	}
}

TEST(SortArray, HeapSortFallbackSorts) {
	std::mt19937 rng(5);
	std::vector<int> a(500);
	for (int &x : a) {
		x = int(rng() % 50);
	}
	std::vector<int> ref = a;
	std::sort(ref.begin(), ref.end());
	SortArray<int> sorter;
	sorter.introsort(0, 500, a.data(), 0); // Depth 0: straight to heap sort.
	sorter.final_insertion_sort(0, 500, a.data());
	EXPECT_EQ(a, ref);
}

TEST(SortArray, SortRangeLeavesTheRestAlone) {
	std::vector<int> a = { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
	SortArray<int> sorter;
	sorter.sort_range(2, 6, a.data());
	EXPECT_EQ(a, (std::vector<int>{ 9, 8, 4, 5, 6, 7, 3, 2, 1, 0 }));
}

TEST(SortArray, ValidationBoundsEveryScanOfABadComparator) {
	ErrorCapture capture;
	for (int n : { 5, 17, 100 }) {
		// Guard elements around the range catch any access outside it.
		std::vector<int> a(size_t(n) + 2, -1);
		for (int i = 1; i <= n; i++) {
			a[size_t(i)] = i;
		}
		SortArray<int, AlwaysTrue, true> sorter;
		sorter.sort(a.data() + 1, n);
		EXPECT_EQ(a.front(), -1);
		EXPECT_EQ(a.back(), -1);
		std::vector<int> inner(a.begin() + 1, a.end() - 1);
		std::sort(inner.begin(), inner.end());
		for (int i = 0; i < n; i++) {
			ASSERT_EQ(inner[size_t(i)], i + 1); // A permutation: nothing lost or duplicated.
		}
	}
	ASSERT_FALSE(capture.empty());
	for (const std::string &e : capture.errors()) {
		EXPECT_EQ(e, "bad comparison function; sorting will be broken");
	}
}

} // namespace
