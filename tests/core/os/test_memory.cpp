#include "core/os/memory.h"

#include "core/object/object.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

uint64_t size_word(const void *p_ptr) {
	uint64_t v;
	memcpy(&v, static_cast<const uint8_t *>(p_ptr) - 16, sizeof(v));
	return v;
}

uint64_t count_word(const void *p_ptr) {
	uint64_t v;
	memcpy(&v, static_cast<const uint8_t *>(p_ptr) - 8, sizeof(v));
	return v;
}

TEST(Memory, PrefixedBlockRecordsSizeAndKeepsAlignment) {
	void *p = Memory::alloc_static(40, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
	EXPECT_EQ(size_word(p), 40u);
	Memory::free_static(p, true);
}

TEST(Memory, ZeroFilledFormClearsAreaAndElementCountWord) {
	uint8_t *p = static_cast<uint8_t *>(Memory::alloc_static_zeroed(256, true));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(size_word(p), 256u);
	EXPECT_EQ(count_word(p), 0u);
	for (int i = 0; i < 256; i++) {
		ASSERT_EQ(p[i], 0) << "byte " << i;
	}
	Memory::free_static(p, true);
}

TEST(Memory, ReallocOfNullAllocatesWithTheSameForm) {
	void *plain = Memory::realloc_static(nullptr, 24);
	ASSERT_NE(plain, nullptr);
	Memory::free_static(plain);

	void *prefixed = Memory::realloc_static(nullptr, 24, true);
	ASSERT_NE(prefixed, nullptr);
	EXPECT_EQ(size_word(prefixed), 24u);
	Memory::free_static(prefixed, true);
}

TEST(Memory, ReallocToZeroReleasesSilently) {
	ErrorCapture capture;
	// The sanitizer's leak check proves both blocks were released.
	EXPECT_EQ(Memory::realloc_static(Memory::alloc_static(32), 0), nullptr);
	EXPECT_EQ(Memory::realloc_static(Memory::alloc_static(32, true), 0, true), nullptr);
	EXPECT_TRUE(capture.empty());
}

TEST(Memory, ReallocOfPrefixedBlockKeepsContentsAndElementCount) {
	uint8_t *p = static_cast<uint8_t *>(Memory::alloc_static(16, true));
	ASSERT_NE(p, nullptr);
	*Memory::get_element_count_ptr(p) = 7;
	for (int i = 0; i < 16; i++) {
		p[i] = uint8_t(i);
	}
	p = static_cast<uint8_t *>(Memory::realloc_static(p, 4096, true));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(size_word(p), 4096u);
	EXPECT_EQ(count_word(p), 7u);
	for (int i = 0; i < 16; i++) {
		ASSERT_EQ(p[i], i);
	}
	Memory::free_static(p, true);
}

TEST(Memory, FreeOfNullIsReportedAndReleasesNothing) {
	ErrorCapture capture;
	Memory::free_static(nullptr);
	ASSERT_EQ(capture.count(), 1u);
	const CapturedReport r = capture.last();
	EXPECT_EQ(r.error, "Parameter \"p_ptr\" is null.");
	EXPECT_EQ(r.function, "Memory::free_static");
	EXPECT_EQ(r.type, ERROR_TYPE_ERROR);
	EXPECT_EQ(r.printed.rfind("ERROR: Parameter \"p_ptr\" is null.\n   at: Memory::free_static (", 0), 0u) << r.printed;
}

TEST(Memory, SizesThatCannotTakeThePrefixFailLikeAnExhaustedHeap) {
	ErrorCapture capture;
	EXPECT_EQ(Memory::alloc_static(SIZE_MAX - 8, true), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"mem\" is null.");
	EXPECT_EQ(capture.last().function, "Memory::alloc_static");

	// A failed growth leaves the old block valid and owned by the caller.
	uint8_t *p = static_cast<uint8_t *>(Memory::alloc_static(8, true));
	ASSERT_NE(p, nullptr);
	memset(p, 0xAB, 8);
	capture.clear();
	EXPECT_EQ(Memory::realloc_static(p, SIZE_MAX - 8, true), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"mem\" is null.");
	EXPECT_EQ(capture.last().function, "Memory::realloc_static");
	EXPECT_EQ(size_word(p), 8u);
	EXPECT_EQ(p[7], 0xAB);
	Memory::free_static(p, true);
}

TEST(Memory, AlignedBlockRecordsItsDistance) {
	for (size_t alignment : { size_t(1), size_t(2), size_t(16), size_t(64), size_t(4096) }) {
		void *p = Memory::alloc_static_aligned(100, alignment);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
		uint32_t distance;
		memcpy(&distance, static_cast<uint8_t *>(p) - 4, sizeof(distance));
		EXPECT_GE(distance, 4u);
		EXPECT_LE(distance, alignment + 3);
		memset(p, 0x5A, 100);
		// Freeing any other address than the heap block's start would be caught
		// by the sanitizer.
		Memory::free_static_aligned(p);
	}
	ErrorCapture capture;
	Memory::free_static_aligned(nullptr);
	EXPECT_TRUE(capture.empty());
}

struct Tracked {
	static std::vector<int> *log;
	int id = 0;
	Tracked() {
		static int next = 0;
		id = next++;
		log->push_back(id);
	}
	~Tracked() { log->push_back(-1 - id); }
};
std::vector<int> *Tracked::log = nullptr;

TEST(Memory, ArraysStoreTheirCountAndDestroyInOrder) {
	ErrorCapture capture;
	EXPECT_EQ(memnew_arr(Tracked, 0), nullptr);
	EXPECT_TRUE(capture.empty());

	std::vector<int> log;
	Tracked::log = &log;
	Tracked *arr = memnew_arr(Tracked, 3);
	ASSERT_NE(arr, nullptr);
	EXPECT_EQ(count_word(arr), 3u);
	EXPECT_EQ(memarr_len(arr), 3u);
	ASSERT_EQ(log.size(), 3u);
	const int first = log[0];
	EXPECT_EQ(log, (std::vector<int>{ first, first + 1, first + 2 }));

	log.clear();
	memdelete_arr(arr);
	EXPECT_EQ(log, (std::vector<int>{ -1 - first, -2 - first, -3 - first }));
	Tracked::log = nullptr;

	int *plain = memnew_arr(int, 5);
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(count_word(plain), 5u);
	memdelete_arr(plain);
}

class Guarded : public Object {
	OVCLASS(Guarded, Object);

public:
	static int destroyed;
	int postinitialized = 0;
	bool refuse_deletion = true;

protected:
	void _notification(int p_notification) {
		if (p_notification == NOTIFICATION_POSTINITIALIZE) {
			postinitialized++;
		} else if (p_notification == NOTIFICATION_PREDELETE && refuse_deletion) {
			cancel_free();
		}
	}

public:
	~Guarded() override { destroyed++; }
};
int Guarded::destroyed = 0;

TEST(Memory, ObjectsArePostInitialisedOnceAndMayRefuseDeletion) {
	Guarded::destroyed = 0;
	Guarded *g = memnew(Guarded);
	ASSERT_NE(g, nullptr);
	EXPECT_EQ(g->postinitialized, 1);

	memdelete(g);
	EXPECT_EQ(Guarded::destroyed, 0); // Still alive: the sanitizer would flag a use after free.
	EXPECT_EQ(g->postinitialized, 1);

	g->refuse_deletion = false;
	Object *as_base = g;
	memdelete(as_base);
	EXPECT_EQ(Guarded::destroyed, 1);
}

struct NotAnObject {
	int value;
	explicit NotAnObject(int p_value) :
			value(p_value) {}
};

TEST(Memory, PlainClassesAreCreatedWithTheirArguments) {
	NotAnObject *n = memnew(NotAnObject(42));
	ASSERT_NE(n, nullptr);
	EXPECT_EQ(n->value, 42);
	memdelete(n);
}

} // namespace
