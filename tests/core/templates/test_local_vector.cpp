#include "core/templates/local_vector.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Counted {
	static int live;
	int value = 0;
	Counted() { live++; }
	explicit Counted(int p_value) :
			value(p_value) { live++; }
	Counted(const Counted &p_other) :
			value(p_other.value) { live++; }
	Counted &operator=(const Counted &p_other) = default;
	~Counted() { live--; }
	bool operator==(const Counted &p_other) const { return value == p_other.value; }
};
int Counted::live = 0;

struct NonZeroDefault {
	int value = 7;
};

TEST(LocalVector, GrowsByHalfTheCapacityUnlessTight) {
	LocalVector<int> v;
	std::vector<uint32_t> capacities;
	for (int i = 0; i < 25; i++) {
		v.push_back(i);
		if (capacities.empty() || capacities.back() != v.get_capacity()) {
			capacities.push_back(v.get_capacity());
		}
	}
	EXPECT_EQ(capacities, (std::vector<uint32_t>{ 2, 3, 5, 8, 12, 18, 27 }));

	TightLocalVector<int> t;
	t.reserve(10);
	EXPECT_EQ(t.get_capacity(), 10u);
	t.push_back(1);
	EXPECT_EQ(t.get_capacity(), 10u);
	LocalVector<int> loose;
	loose.reserve(10);
	EXPECT_EQ(loose.get_capacity(), 10u); // the growth from 0 is below the request
}

TEST(LocalVector, ResizeConstructsAndDestroysByKind) {
	Counted::live = 0;
	{
		LocalVector<Counted> v;
		v.resize(4);
		EXPECT_EQ(Counted::live, 4);
		v.resize(1);
		EXPECT_EQ(Counted::live, 1);
		EXPECT_EQ(v.get_capacity(), 4u); // Capacity never shrinks on resize.
		v.push_back(Counted(5));
		v.insert(0, Counted(6));
		v.remove_at(1);
		v.remove_at_unordered(0);
		EXPECT_EQ(v.size(), 1u);
		EXPECT_EQ(v[0].value, 5);
		EXPECT_EQ(Counted::live, 1);
	}
	EXPECT_EQ(Counted::live, 0);

	LocalVector<NonZeroDefault> n;
	n.resize(3);
	EXPECT_EQ(n[2].value, 7);

	LocalVector<int> plain;
	plain.resize_initialized(5);
	for (int x : plain) {
		EXPECT_EQ(x, 0);
	}
}

TEST(LocalVector, EditingOperations) {
	LocalVector<int> v = { 1, 2, 3, 4, 5 };
	v.insert(5, 6); // at the end: appends
	v.insert(0, 0);
	EXPECT_EQ(Vector<int>(v), (Vector<int>{ 0, 1, 2, 3, 4, 5, 6 }));
	v.remove_at(3);
	EXPECT_EQ(Vector<int>(v), (Vector<int>{ 0, 1, 2, 4, 5, 6 }));
	v.remove_at_unordered(1);
	EXPECT_EQ(Vector<int>(v), (Vector<int>{ 0, 6, 2, 4, 5 }));
	v.sort();
	EXPECT_EQ(Vector<int>(v), (Vector<int>{ 0, 2, 4, 5, 6 }));
	EXPECT_TRUE(v.erase(4));
	EXPECT_EQ(v.find(5), 2);
	v.reverse();
	EXPECT_EQ(Vector<int>(v), (Vector<int>{ 6, 5, 2, 0 }));
	LocalVector<int> copy = v;
	v.reset();
	EXPECT_EQ(v.get_capacity(), 0u);
	EXPECT_EQ(copy.size(), 4u);
}

TEST(LocalVector, BadIndicesAreReportedAndChangeNothing) {
	ErrorCapture capture;
	LocalVector<int> v = { 1, 2 };
	v.insert(3, 9);
	v.remove_at(2);
	v.remove_at_unordered(5);
	EXPECT_EQ(Vector<int>(v), (Vector<int>{ 1, 2 }));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
									"Index p_pos = 3 is out of bounds (count + 1 = 3).",
									"Index p_index = 2 is out of bounds (count = 2).",
									"Index p_index = 5 is out of bounds (count = 2).",
								}));
}

TEST(LocalVector, ReserveBelowTheCountWarnsOnlyWhenVerbose) {
	ErrorCapture capture;
	LocalVector<int> v = { 1, 2, 3 };
	v.reserve(1);
	EXPECT_TRUE(capture.empty());
	capture.os()->set_verbose_stdout(true);
	v.reserve(1);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "reserve() called with a capacity smaller than the current size. This is likely a mistake." }));
}

TEST(LocalVectorDeathTest, IndexingOutOfRangeStops) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	LocalVector<int> v = { 1 };
	EXPECT_DEATH((void)v[1], "FATAL: Index p_index = 1 is out of bounds \\(count = 1\\)\\.");
}

} // namespace
