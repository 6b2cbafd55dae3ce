#include "core/templates/vector.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

TEST(Vector, SliceClampsAndCountsNegativeBoundsFromTheEnd) {
	const Vector<int> v = { 0, 1, 2, 3, 4 };
	const struct {
		int64_t begin;
		int64_t end;
		Vector<int> expected;
	} cases[] = {
		{ -3, -1, { 2, 3 } },
		{ 1, 3, { 1, 2 } },
		{ 0, CowData<int>::MAX_INT, { 0, 1, 2, 3, 4 } },
		{ -100, 2, { 0, 1 } },
		{ 3, 100, { 3, 4 } },
		{ 2, 2, {} },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.begin << ".." << c.end);
		EXPECT_EQ(v.slice(c.begin, c.end), c.expected);
	}

	ErrorCapture capture;
	EXPECT_TRUE(v.slice(3, 1).is_empty());
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Condition \"begin > end\" is true. Returning: result" }));
}

TEST(Vector, FindAndRfindHonourTheStartIndex) {
	const Vector<int> v = { 7, 1, 7, 2, 7 };
	EXPECT_EQ(v.find(7), 0);
	EXPECT_EQ(v.find(7, 1), 2);
	EXPECT_EQ(v.find(7, -2), 4);
	EXPECT_EQ(v.find(7, -10), -1);
	EXPECT_EQ(v.find(7, 5), -1);
	EXPECT_EQ(v.find(3), -1);
	EXPECT_EQ(v.rfind(7), 4);
	EXPECT_EQ(v.rfind(7, 3), 2);
	EXPECT_EQ(v.rfind(7, 5), -1);
	EXPECT_EQ(v.rfind(7, -10), -1);
	EXPECT_EQ(v.count(7), 3);
	EXPECT_EQ(Vector<int>().count(7), 0);
	EXPECT_EQ(Vector<int>().find(7), -1);
}

TEST(Vector, BsearchFindsTheBoundsOfARunOfEqualValues) {
	const Vector<int> v = { 1, 3, 3, 3, 5 };
	EXPECT_EQ(v.bsearch(3, true), 1);
	EXPECT_EQ(v.bsearch(3, false), 4);
	EXPECT_EQ(v.bsearch(0, true), 0);
	EXPECT_EQ(v.bsearch(6, false), 5);
	EXPECT_EQ(v.bsearch(4, true), 4);
	EXPECT_EQ(Vector<int>().bsearch(1, true), 0);
}

TEST(Vector, EditingOperations) {
	Vector<int> v = { 3, 1, 2 };
	EXPECT_FALSE(v.push_back(4));
	v.append_array(v);
	EXPECT_EQ(v, (Vector<int>{ 3, 1, 2, 4, 3, 1, 2, 4 }));
	EXPECT_TRUE(v.erase(1));
	EXPECT_FALSE(v.erase(9));
	EXPECT_EQ(v, (Vector<int>{ 3, 2, 4, 3, 1, 2, 4 }));
	v.reverse();
	EXPECT_EQ(v, (Vector<int>{ 4, 2, 1, 3, 4, 2, 3 }));
	v.sort();
	EXPECT_EQ(v, (Vector<int>{ 1, 2, 2, 3, 3, 4, 4 }));
	v.fill(9);
	EXPECT_EQ(v.count(9), 7);
	v.append_array(Vector<int>());
	EXPECT_EQ(v.size(), 7);
	Vector<int> copy = v.duplicate();
	EXPECT_NE(copy.ptr(), v.ptr());
	EXPECT_EQ(copy, v);
}

TEST(Vector, SortsLargeInputsLikeTheStandardLibrary) {
	std::mt19937 rng(1234);
	for (int n : { 0, 1, 16, 17, 100, 5000 }) {
		Vector<int> v;
		std::vector<int> ref;
		for (int i = 0; i < n; i++) {
			const int x = int(rng() % 100);
			v.push_back(x);
			ref.push_back(x);
		}
		v.sort();
		std::sort(ref.begin(), ref.end());
		ASSERT_EQ(v.size(), int64_t(ref.size()));
		for (int i = 0; i < n; i++) {
			ASSERT_EQ(v[i], ref[size_t(i)]);
		}
	}
}

TEST(Vector, ViewsAndIteration) {
	Vector<int> v = { 1, 2, 3 };
	Span<int> s = v;
	EXPECT_EQ(s.size(), 3u);
	EXPECT_EQ(s.ptr(), v.ptr());
	EXPECT_EQ(s.find(3), 2);
	int sum = 0;
	for (int x : s) {
		sum += x;
	}
	EXPECT_EQ(sum, 6);
	for (int &x : v) {
		x *= 2;
	}
	EXPECT_EQ(v, (Vector<int>{ 2, 4, 6 }));
}

} // namespace
