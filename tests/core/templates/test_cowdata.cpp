#include "core/templates/cowdata.h"

#include "core/templates/vector.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The three header words in front of slot 0: reference count, capacity, size.
struct Header {
	uint64_t refcount;
	uint64_t capacity;
	int64_t size;
};

template <typename T>
Header header_of(const Vector<T> &p_vector) {
	const uint64_t *words = reinterpret_cast<const uint64_t *>(p_vector.ptr()) - 3;
	return Header{ words[0], words[1], int64_t(words[2]) };
}

// Counts live instances, so that construction and destruction can be checked.
struct Counted {
	static std::atomic<int> live;
	static std::atomic<int> constructed;
	int value = 0;

	Counted() {
		live++;
		constructed++;
	}
	explicit Counted(int p_value) :
			value(p_value) {
		live++;
		constructed++;
	}
	Counted(const Counted &p_other) :
			value(p_other.value) {
		live++;
		constructed++;
	}
	Counted &operator=(const Counted &p_other) {
		value = p_other.value;
		return *this;
	}
	~Counted() { live--; }
	bool operator==(const Counted &p_other) const { return value == p_other.value; }
	bool operator<(const Counted &p_other) const { return value < p_other.value; }
};
std::atomic<int> Counted::live = 0;
std::atomic<int> Counted::constructed = 0;

// A default value that is not all zero bits, like a colour's (0, 0, 0, 1).
struct Rgba {
	float r = 0, g = 0, b = 0, a = 1;
};

TEST(CowData, AppendingGrowsByHalfTheCapacity) {
	Vector<int> v;
	std::vector<uint64_t> capacities;
	for (int i = 0; i < 30; i++) {
		v.push_back(i);
		const uint64_t c = header_of(v).capacity;
		if (capacities.empty() || capacities.back() != c) {
			capacities.push_back(c);
		}
	}
	EXPECT_EQ(capacities, (std::vector<uint64_t>{ 2, 3, 5, 8, 12, 18, 27, 41 }));
	const Header h = header_of(v);
	EXPECT_EQ(h.refcount, 1u);
	EXPECT_EQ(h.size, 30);
}

TEST(CowData, ResizeOfAnEmptyBufferAllocatesAtLeastTwo) {
	Vector<int> a;
	ASSERT_EQ(a.resize(1), OK);
	EXPECT_EQ(header_of(a).capacity, 2u);
	Vector<int> b;
	ASSERT_EQ(b.resize(10), OK);
	EXPECT_EQ(header_of(b).capacity, 10u);
	EXPECT_EQ(header_of(b).size, 10);
}

TEST(CowData, ShrinkingBelowAQuarterReallocates) {
	Vector<int> v;
	ASSERT_EQ(v.reserve_exact(100), OK);
	ASSERT_EQ(v.resize(100), OK);
	EXPECT_EQ(header_of(v).capacity, 100u);

	ASSERT_EQ(v.resize(25), OK);
	EXPECT_EQ(header_of(v).capacity, 100u);
	ASSERT_EQ(v.resize(24), OK);
	EXPECT_EQ(header_of(v).capacity, 36u);
	EXPECT_EQ(header_of(v).size, 24);

	// Removing an element applies the same rule.
	ASSERT_EQ(v.resize(9), OK); // 9 is not below 36 / 4.
	EXPECT_EQ(header_of(v).capacity, 36u);
	v.remove_at(0); // 8 is below 9.
	EXPECT_EQ(header_of(v).capacity, 12u);
}

TEST(CowData, AWriteThroughASharedBufferCopiesFirst) {
	Vector<int> a = { 1, 2, 3 };
	Vector<int> b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(header_of(a).refcount, 2u);

	b.write[0] = 9;
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(a, (Vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(b, (Vector<int>{ 9, 2, 3 }));
	EXPECT_EQ(header_of(a).refcount, 1u);
	EXPECT_EQ(header_of(b).refcount, 1u);
	// The copy keeps the capacity of the block it came from.
	EXPECT_EQ(header_of(b).capacity, header_of(a).capacity);
}

TEST(CowData, EveryWritingOperationOfASharedBufferLeavesTheOtherHolderIntact) {
	const Vector<int> original = { 5, 4, 3, 2, 1 };
	const struct {
		const char *name;
		void (*write)(Vector<int> &);
	} operations[] = {
		{ "ptrw", [](Vector<int> &v) { v.ptrw()[0] = 0; } },
		{ "set", [](Vector<int> &v) { v.set(1, 0); } },
		{ "push_back", [](Vector<int> &v) { v.push_back(0); } },
		{ "insert", [](Vector<int> &v) { v.insert(2, 0); } },
		{ "remove_at", [](Vector<int> &v) { v.remove_at(2); } },
		{ "resize up", [](Vector<int> &v) { v.resize(8); } },
		{ "resize down", [](Vector<int> &v) { v.resize(1); } },
		{ "resize to 0", [](Vector<int> &v) { v.resize(0); } },
		{ "reserve", [](Vector<int> &v) { v.reserve(64); } },
		{ "fill", [](Vector<int> &v) { v.fill(7); } },
		{ "reverse", [](Vector<int> &v) { v.reverse(); } },
		{ "sort", [](Vector<int> &v) { v.sort(); } },
		{ "append self", [](Vector<int> &v) { v.append_array(v); } },
	};
	for (const auto &op : operations) {
		SCOPED_TRACE(op.name);
		Vector<int> keep = original;
		Vector<int> changed = keep;
		op.write(changed);
		EXPECT_EQ(keep, original);
		EXPECT_EQ(header_of(keep).refcount, 2u); // keep and original
	}
}

TEST(CowData, ReleasingToEmptyFreesOnlyThisHoldersShare) {
	Vector<int> a = { 1, 2, 3 };
	Vector<int> b = a;
	ASSERT_EQ(b.resize(0), OK);
	EXPECT_EQ(b.ptr(), nullptr);
	EXPECT_EQ(a, (Vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(header_of(a).refcount, 1u);

	Vector<int> c = { 4 };
	Vector<int> d = c;
	c.remove_at(0);
	EXPECT_EQ(c.ptr(), nullptr);
	EXPECT_EQ(d, (Vector<int>{ 4 }));
}

TEST(CowData, NegativeSizesAreRefused) {
	ErrorCapture capture;
	Vector<int> v = { 1, 2 };
	EXPECT_EQ(v.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v.resize_initialized(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v.reserve(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v.reserve_exact(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v, (Vector<int>{ 1, 2 }));
	ASSERT_EQ(capture.count(), 4u);
	for (const std::string &e : capture.errors()) {
		EXPECT_EQ(e, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	}
	EXPECT_EQ(capture.reports()[0].function, "CowData<int>::resize");
}

TEST(CowData, NewElementsAreInitialisedByKind) {
	// Plain: resize_initialized zero-fills (resize leaves them unset).
	Vector<uint8_t> bytes;
	ASSERT_EQ(bytes.resize_initialized(64), OK);
	for (uint8_t b : static_cast<const Vector<uint8_t> &>(bytes)) {
		ASSERT_EQ(b, 0);
	}

	// A default that is not all zero: each element constructed.
	Vector<Rgba> colors;
	ASSERT_EQ(colors.resize(3), OK);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(colors[i].a, 1.0f);
		EXPECT_EQ(colors[i].r, 0.0f);
	}

	// All-zero defaults (here a nested vector) read as empty.
	Vector<Vector<int>> nested;
	ASSERT_EQ(nested.resize(4), OK);
	for (int i = 0; i < 4; i++) {
		EXPECT_TRUE(nested[i].is_empty());
	}
	nested.write[2].push_back(5);
	EXPECT_EQ(nested[2].size(), 1);
}

TEST(CowData, ElementsAreConstructedAndDestroyedExactlyOnce) {
	Counted::live = 0;
	{
		Vector<Counted> v;
		v.resize(5);
		EXPECT_EQ(Counted::live, 5);
		Vector<Counted> shared = v;
		EXPECT_EQ(Counted::live, 5); // Sharing copies nothing.
		shared.resize(2); // Copies the two kept elements into a private block.
		EXPECT_EQ(Counted::live, 7);
		v.remove_at(1);
		v.insert(0, Counted(8));
		v.push_back(Counted(9));
		EXPECT_EQ(v.size(), 6);
		EXPECT_EQ(Counted::live, 8);
		v.resize(1);
		EXPECT_EQ(Counted::live, 3);
	}
	EXPECT_EQ(Counted::live, 0);
}

TEST(CowData, InsertPositionsAreChecked) {
	ErrorCapture capture;
	Vector<int> v = { 1, 2, 3 };
	EXPECT_EQ(v.insert(3, 4), OK);
	EXPECT_EQ(v, (Vector<int>{ 1, 2, 3, 4 }));
	EXPECT_EQ(v.insert(5, 6), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v.insert(-1, 6), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v, (Vector<int>{ 1, 2, 3, 4 }));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
									"Index p_pos = 5 is out of bounds (new_size = 5).",
									"Index p_pos = -1 is out of bounds (new_size = 5).",
								}));
}

TEST(CowData, BadIndicesOnWritesAreReportedAndChangeNothing) {
	ErrorCapture capture;
	Vector<int> v = { 1, 2, 3 };
	v.set(5, 0);
	v.remove_at(3);
	EXPECT_EQ(v, (Vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
									"Index p_index = 5 is out of bounds (size() = 3).",
									"Index p_index = 3 is out of bounds (prev_size = 3).",
								}));
}

TEST(CowDataDeathTest, ReadingOutOfBoundsStopsTheProcess) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	Vector<int> v = { 1, 2, 3 };
	EXPECT_DEATH((void)v.get(3), "ERROR: FATAL: Index p_index = 3 is out of bounds \\(size\\(\\) = 3\\)\\.");
	EXPECT_DEATH(v.write[-1] = 0, "FATAL: Index p_index = -1 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata\\.size\\(\\) = 3\\)\\.");
}

TEST(CowData, ReserveBelowTheSizeWarnsOnlyWhenVerbose) {
	ErrorCapture capture;
	Vector<int> v = { 1, 2, 3, 4 };
	const uint64_t capacity = header_of(v).capacity;
	EXPECT_EQ(v.reserve(2), OK);
	EXPECT_TRUE(capture.empty());
	capture.os()->set_verbose_stdout(true);
	EXPECT_EQ(v.reserve(2), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
	EXPECT_EQ(header_of(v).capacity, capacity);

	// Reserving grows by the rule, reserving exactly to the request.
	EXPECT_EQ(v.reserve(5), OK);
	EXPECT_EQ(header_of(v).capacity, 6u);
	EXPECT_EQ(v.reserve_exact(50), OK);
	EXPECT_EQ(header_of(v).capacity, 50u);
	EXPECT_EQ(v.size(), 4);
}

TEST(CowData, AssigningTheSameBlockChangesNothing) {
	Vector<int> a = { 1, 2 };
	Vector<int> b = a;
	a = b;
	b = a;
	const Vector<int> &self = a;
	a = self;
	EXPECT_EQ(header_of(a).refcount, 2u);
	Vector<int> moved = std::move(b);
	EXPECT_EQ(b.ptr(), nullptr);
	EXPECT_EQ(header_of(a).refcount, 2u);
	moved = std::move(a);
	EXPECT_EQ(header_of(moved).refcount, 2u);
}

TEST(CowData, HoldersOnManyThreadsShareAndReleaseSafely) {
	Counted::live = 0;
	{
		Vector<Counted> source;
		source.resize(64);
		std::vector<std::thread> threads;
		std::atomic<int> mismatches = 0;
		for (int t = 0; t < 8; t++) {
			threads.emplace_back([&source, &mismatches, t] {
				for (int i = 0; i < 2000; i++) {
					Vector<Counted> copy = source;
					if (i % 7 == t % 7) {
						copy.write[0] = Counted(i); // Private copy; source untouched.
					}
					if (copy.size() != 64) {
						mismatches++;
					}
				}
			});
		}
		for (std::thread &t : threads) {
			t.join();
		}
		EXPECT_EQ(mismatches.load(), 0);
		EXPECT_EQ(header_of(source).refcount, 1u);
		EXPECT_EQ(source[0].value, 0);
	}
	EXPECT_EQ(Counted::live, 0);
}

} // namespace
