#pragma once

#include "core/variant/variant.h"

// Direct access to the payload of a Variant whose type the caller already
// knows: the operator and constructor tables read their operands through it.
class VariantInternal {
public:
	template <typename T>
	static _FORCE_INLINE_ const T &get(const Variant &p_v) { return *p_v._mem_as<T>(); }
	template <typename T>
	static _FORCE_INLINE_ T &get_writable(Variant &p_v) { return *p_v._mem_as<T>(); }

	static _FORCE_INLINE_ bool get_bool(const Variant &p_v) { return p_v._data._bool; }
	static _FORCE_INLINE_ int64_t get_int(const Variant &p_v) { return p_v._data._int; }
	static _FORCE_INLINE_ double get_float(const Variant &p_v) { return p_v._data._float; }
	static _FORCE_INLINE_ const Transform2D &get_transform2d(const Variant &p_v) { return *p_v._data._transform2d; }
	static _FORCE_INLINE_ const AABB &get_aabb(const Variant &p_v) { return *p_v._data._aabb; }
	static _FORCE_INLINE_ const Basis &get_basis(const Variant &p_v) { return *p_v._data._basis; }
	static _FORCE_INLINE_ const Transform3D &get_transform3d(const Variant &p_v) { return *p_v._data._transform3d; }
	static _FORCE_INLINE_ const Projection &get_projection(const Variant &p_v) { return *p_v._data._projection; }

	template <typename T>
	static _FORCE_INLINE_ const Vector<T> &get_packed(const Variant &p_v) {
		return Variant::PackedArrayRef<T>::get_array(p_v._data.packed_array);
	}
	static _FORCE_INLINE_ const Variant::PackedArrayRefBase *get_packed_holder(const Variant &p_v) { return p_v._data.packed_array; }

	static _FORCE_INLINE_ const Variant::ObjData &get_obj(const Variant &p_v) { return p_v._get_obj(); }

	// Makes the value a new empty container built in place and hands it out
	// (readers that build documents fill it without a copy of the handle).
	static _FORCE_INLINE_ Dictionary &make_dictionary(Variant &r_v) {
		r_v.clear();
		Dictionary *dictionary = memnew_placement(r_v._data._mem, Dictionary);
		r_v.type = Variant::DICTIONARY;
		return *dictionary;
	}
	static _FORCE_INLINE_ Array &make_array(Variant &r_v) {
		r_v.clear();
		Array *array = memnew_placement(r_v._data._mem, Array);
		r_v.type = Variant::ARRAY;
		return *array;
	}
};
