#pragma once

#include "core/typedefs.h"

// An opaque 64-bit handle to an object owned by a server. 0 is the empty handle;
// the owner decides what the other values mean and frees them explicitly.
class RID {
	friend class RID_AllocBase;

	uint64_t _id = 0;

public:
	_FORCE_INLINE_ bool operator==(const RID &p_rid) const { return _id == p_rid._id; }
	_FORCE_INLINE_ bool operator!=(const RID &p_rid) const { return _id != p_rid._id; }
	_FORCE_INLINE_ bool operator<(const RID &p_rid) const { return _id < p_rid._id; }
	_FORCE_INLINE_ bool operator<=(const RID &p_rid) const { return _id <= p_rid._id; }
	_FORCE_INLINE_ bool operator>(const RID &p_rid) const { return _id > p_rid._id; }
	_FORCE_INLINE_ bool operator>=(const RID &p_rid) const { return _id >= p_rid._id; }

	_FORCE_INLINE_ bool is_valid() const { return _id != 0; }
	_FORCE_INLINE_ bool is_null() const { return _id == 0; }

	_FORCE_INLINE_ uint32_t get_local_index() const { return uint32_t(_id & 0xFFFFFFFF); }

	_FORCE_INLINE_ static RID from_uint64(uint64_t p_id) {
		RID r;
		r._id = p_id;
		return r;
	}
	_FORCE_INLINE_ uint64_t get_id() const { return _id; }

	_FORCE_INLINE_ RID() {}
};

template <>
struct is_zero_constructible<RID> : std::true_type {};
