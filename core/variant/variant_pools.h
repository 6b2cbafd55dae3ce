#pragma once

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/templates/paged_allocator.h"

// The three process-wide pools behind the Variant payloads too large to live
// inline. Each block holds one value of any type of its pool; the Variant that
// took the block owns it until the value is released.
namespace VariantPools {

union BucketSmall {
	BucketSmall() {}
	~BucketSmall() {}
	Transform2D _transform2d;
	::AABB _aabb;
};

union BucketMedium {
	BucketMedium() {}
	~BucketMedium() {}
	Basis _basis;
	Transform3D _transform3d;
};

union BucketLarge {
	BucketLarge() {}
	~BucketLarge() {}
	Projection _projection;
};

static_assert(sizeof(BucketSmall) == 24);
static_assert(sizeof(BucketMedium) == 48);
static_assert(sizeof(BucketLarge) == 64);

constexpr uint32_t PAGE_SIZE = 4096;

using PoolSmall = PagedAllocator<BucketSmall, true, PAGE_SIZE>;
using PoolMedium = PagedAllocator<BucketMedium, true, PAGE_SIZE>;
using PoolLarge = PagedAllocator<BucketLarge, true, PAGE_SIZE>;

// The pools themselves, made on first use and torn down with the other
// function-level statics at exit, after every static made before them.
PoolSmall &small_pool();
PoolMedium &medium_pool();
PoolLarge &large_pool();

} // namespace VariantPools
