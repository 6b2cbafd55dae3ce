#pragma once

#include "core/typedefs.h"

// The identity of a registered object: the slot index in bits 0-23, the slot's
// validator in bits 24-62 and, in bit 63, whether the object is
// reference-counted. 0 names no object. An id outlives its object: resolving it
// through the object database tells whether the object still exists.
class ObjectID {
	uint64_t id = 0;

public:
	static constexpr uint64_t REF_COUNTED_BIT = uint64_t(1) << 63;

	constexpr ObjectID() = default;
	constexpr explicit ObjectID(uint64_t p_id) :
			id(p_id) {}
	constexpr explicit ObjectID(int64_t p_id) :
			id(uint64_t(p_id)) {}

	_FORCE_INLINE_ constexpr bool is_ref_counted() const { return (id & REF_COUNTED_BIT) != 0; }
	_FORCE_INLINE_ constexpr bool is_valid() const { return id != 0; }
	_FORCE_INLINE_ constexpr bool is_null() const { return id == 0; }

	_FORCE_INLINE_ constexpr operator uint64_t() const { return id; }
	_FORCE_INLINE_ constexpr operator int64_t() const { return int64_t(id); }

	_FORCE_INLINE_ constexpr bool operator==(const ObjectID &p_other) const { return id == p_other.id; }
	_FORCE_INLINE_ constexpr bool operator!=(const ObjectID &p_other) const { return id != p_other.id; }
	_FORCE_INLINE_ constexpr bool operator<(const ObjectID &p_other) const { return id < p_other.id; }

	_FORCE_INLINE_ void operator=(int64_t p_int64) { id = uint64_t(p_int64); }
	_FORCE_INLINE_ void operator=(uint64_t p_uint64) { id = p_uint64; }
};

template <>
struct is_zero_constructible<ObjectID> : std::true_type {};
