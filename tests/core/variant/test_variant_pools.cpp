#include "core/variant/variant_pools.h"

#include "core/variant/variant.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

TEST(VariantPools, FreshPageHandsOutItsBlocksFromTheLast) {
	VariantPools::PoolSmall pool;
	VariantPools::BucketSmall *first = pool.alloc();
	VariantPools::BucketSmall *second = pool.alloc();
	EXPECT_EQ(second + 1, first);

	// Released and taken again with nothing between: the same block.
	pool.free(second);
	EXPECT_EQ(pool.alloc(), second);

	// The 4097th block comes from a second page.
	std::vector<VariantPools::BucketSmall *> taken = { first, second };
	for (int i = 2; i < 4097; i++) {
		taken.push_back(pool.alloc());
	}
	VariantPools::BucketSmall *page_start = first - 4095;
	const VariantPools::BucketSmall *last = taken.back();
	EXPECT_TRUE(last < page_start || last > first);
	for (VariantPools::BucketSmall *block : taken) {
		pool.free(block);
	}
}

TEST(VariantPools, TearDownReportsBlocksStillInUseAndKeepsThePages) {
	// In static storage, so that the pages the pool keeps stay reachable.
	alignas(VariantPools::PoolLarge) static unsigned char storage[sizeof(VariantPools::PoolLarge)];
	alignas(VariantPools::PoolLarge) static unsigned char quiet_storage[sizeof(VariantPools::PoolLarge)];
	VariantPools::PoolLarge *pool = new (storage) VariantPools::PoolLarge();
	VariantPools::BucketLarge *held = pool->alloc();
	{
		ErrorCapture capture;
		pool->~PagedAllocator();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error.rfind("Pages in use exist at exit in PagedAllocator: ", 0), 0u);
		EXPECT_NE(capture.last().error.find("BucketLarge"), std::string::npos);
	}
	// The block still belongs to live memory.
	held->_projection = Projection();

	// Without leak reporting, silence; with every block back, silence too.
	pool = new (quiet_storage) VariantPools::PoolLarge();
	VariantPools::BucketLarge *other = pool->alloc();
	{
		ErrorCapture capture;
		paged_allocator_leak_reporting = false;
		pool->~PagedAllocator();
		paged_allocator_leak_reporting = true;
		EXPECT_TRUE(capture.empty());
	}
	(void)other;

	VariantPools::PoolMedium medium;
	medium.free(medium.alloc());
	ErrorCapture capture;
	medium.~PagedAllocator();
	new (&medium) VariantPools::PoolMedium();
	EXPECT_TRUE(capture.empty());
}

TEST(VariantPools, VariantsOfThePooledTypesShareTheProcessPools) {
	const Variant values[] = { Transform2D(), ::AABB(), Basis(), Transform3D(), Projection() };
	for (const Variant &v : values) {
		Variant copy = v;
		EXPECT_EQ(copy, v);
		copy = Variant();
	}
	void *block = Variant::alloc_pooled_64();
	Variant::free_pooled_64(block);
	EXPECT_EQ(Variant::alloc_pooled_64(), block);
	Variant::free_pooled_64(block);
}

} // namespace
