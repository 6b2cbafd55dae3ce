#include "core/variant/variant_pools.h"

#include "core/variant/variant.h"

namespace VariantPools {

// A pool made on first use is destroyed after every static that was complete
// before that use, so a static Variant that took a block outlives nothing it
// depends on. A pool that still lends blocks at exit reports them and keeps its
// pages, so a late release stays valid.
PoolSmall &small_pool() {
	static PoolSmall pool;
	return pool;
}

PoolMedium &medium_pool() {
	static PoolMedium pool;
	return pool;
}

PoolLarge &large_pool() {
	static PoolLarge pool;
	return pool;
}

} // namespace VariantPools

void *Variant::alloc_pooled_24() {
	return VariantPools::small_pool().alloc();
}

void *Variant::alloc_pooled_48() {
	return VariantPools::medium_pool().alloc();
}

void *Variant::alloc_pooled_64() {
	return VariantPools::large_pool().alloc();
}

void Variant::free_pooled_24(void *p_block) {
	VariantPools::small_pool().free(static_cast<VariantPools::BucketSmall *>(p_block));
}

void Variant::free_pooled_48(void *p_block) {
	VariantPools::medium_pool().free(static_cast<VariantPools::BucketMedium *>(p_block));
}

void Variant::free_pooled_64(void *p_block) {
	VariantPools::large_pool().free(static_cast<VariantPools::BucketLarge *>(p_block));
}
