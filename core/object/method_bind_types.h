#pragma once

#include "core/error/error_list.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <type_traits>

template <typename T>
class Ref;

// How a native parameter or result type travels through the three call paths of
// a bound method: from any Variant (with conversion), from a Variant that already
// holds exactly the type (read in place), and through the pointer-call encoding
// (integers as 64-bit slots, floats as doubles, objects as plain pointers, values
// as themselves). One specialisation per family of native types.
template <typename T, typename = void>
struct BindType;

// The class name that describes an enumeration argument or result. Declared per
// enumeration with BIND_ENUM_TYPE_NAME; an undeclared one gives an empty name.
template <typename T>
struct BindEnumName {
	static const char *get() { return ""; }
};

#define BIND_ENUM_TYPE_NAME(m_enum, m_name)         \
	template <>                                     \
	struct BindEnumName<m_enum> {                   \
		static const char *get() { return m_name; } \
	};

BIND_ENUM_TYPE_NAME(Error, "Error")

template <typename T>
struct BindType<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static PropertyInfo get_info() { return PropertyInfo(Variant::INT, String()); }
	static T from_variant(const Variant &p_value) { return p_value.operator T(); }
	static T from_validated(const Variant &p_value) { return T(VariantInternal::get_int(p_value)); }
	static void set_validated(Variant *r_ret, T p_value) { VariantInternal::get_writable<int64_t>(*r_ret) = int64_t(p_value); }
	static T from_ptr(const void *p_slot) { return T(*reinterpret_cast<const int64_t *>(p_slot)); }
	static void to_ptr(void *r_slot, T p_value) { *reinterpret_cast<int64_t *>(r_slot) = int64_t(p_value); }
	static Variant to_variant(T p_value) { return Variant(p_value); }
};

template <typename T>
struct BindType<T, std::enable_if_t<std::is_enum_v<T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static PropertyInfo get_info() { return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, StringName(BindEnumName<T>::get())); }
	static T from_variant(const Variant &p_value) { return T(p_value.operator int64_t()); }
	static T from_validated(const Variant &p_value) { return T(int32_t(VariantInternal::get_int(p_value))); }
	static void set_validated(Variant *r_ret, T p_value) { VariantInternal::get_writable<int64_t>(*r_ret) = int64_t(p_value); }
	static T from_ptr(const void *p_slot) { return T(*reinterpret_cast<const int64_t *>(p_slot)); }
	static void to_ptr(void *r_slot, T p_value) { *reinterpret_cast<int64_t *>(r_slot) = int64_t(p_value); }
	static Variant to_variant(T p_value) { return Variant(int64_t(p_value)); }
};

template <>
struct BindType<bool> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::BOOL;
	static PropertyInfo get_info() { return PropertyInfo(Variant::BOOL, String()); }
	static bool from_variant(const Variant &p_value) { return p_value.booleanize(); }
	static bool from_validated(const Variant &p_value) { return VariantInternal::get_bool(p_value); }
	static void set_validated(Variant *r_ret, bool p_value) { VariantInternal::get_writable<bool>(*r_ret) = p_value; }
	static bool from_ptr(const void *p_slot) { return *reinterpret_cast<const uint8_t *>(p_slot) != 0; }
	static void to_ptr(void *r_slot, bool p_value) { *reinterpret_cast<uint8_t *>(r_slot) = p_value ? 1 : 0; }
	static Variant to_variant(bool p_value) { return Variant(p_value); }
};

template <typename T>
struct BindType<T, std::enable_if_t<std::is_floating_point_v<T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::FLOAT;
	static PropertyInfo get_info() { return PropertyInfo(Variant::FLOAT, String()); }
	static T from_variant(const Variant &p_value) { return p_value.operator T(); }
	static T from_validated(const Variant &p_value) { return T(VariantInternal::get_float(p_value)); }
	static void set_validated(Variant *r_ret, T p_value) { VariantInternal::get_writable<double>(*r_ret) = double(p_value); }
	static T from_ptr(const void *p_slot) { return T(*reinterpret_cast<const double *>(p_slot)); }
	static void to_ptr(void *r_slot, T p_value) { *reinterpret_cast<double *>(r_slot) = double(p_value); }
	static Variant to_variant(T p_value) { return Variant(p_value); }
};

template <>
struct BindType<Variant> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static PropertyInfo get_info() { return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT); }
	static Variant from_variant(const Variant &p_value) { return p_value; }
	static const Variant &from_validated(const Variant &p_value) { return p_value; }
	static void set_validated(Variant *r_ret, const Variant &p_value) { *r_ret = p_value; }
	static const Variant &from_ptr(const void *p_slot) { return *reinterpret_cast<const Variant *>(p_slot); }
	static void to_ptr(void *r_slot, const Variant &p_value) { *reinterpret_cast<Variant *>(r_slot) = p_value; }
	static Variant to_variant(const Variant &p_value) { return p_value; }
};

// Value types stored inside the Variant's own payload.
#define BIND_INLINE_VALUE_TYPE(m_type, m_variant_type)                                                                                \
	template <>                                                                                                                       \
	struct BindType<m_type> {                                                                                                         \
		static constexpr Variant::Type VARIANT_TYPE = Variant::m_variant_type;                                                        \
		static PropertyInfo get_info() { return PropertyInfo(Variant::m_variant_type, String()); }                                    \
		static m_type from_variant(const Variant &p_value) { return p_value.operator m_type(); }                                      \
		static const m_type &from_validated(const Variant &p_value) { return VariantInternal::get<m_type>(p_value); }                 \
		static void set_validated(Variant *r_ret, const m_type &p_value) { VariantInternal::get_writable<m_type>(*r_ret) = p_value; } \
		static const m_type &from_ptr(const void *p_slot) { return *reinterpret_cast<const m_type *>(p_slot); }                       \
		static void to_ptr(void *r_slot, const m_type &p_value) { *reinterpret_cast<m_type *>(r_slot) = p_value; }                    \
		static Variant to_variant(const m_type &p_value) { return Variant(p_value); }                                                 \
	};

// Value types the Variant keeps behind a pointer or a shared holder: read through
// the conversion, written by assignment (the type tag stays the same).
#define BIND_HELD_VALUE_TYPE(m_type, m_variant_type)                                                               \
	template <>                                                                                                    \
	struct BindType<m_type> {                                                                                      \
		static constexpr Variant::Type VARIANT_TYPE = Variant::m_variant_type;                                     \
		static PropertyInfo get_info() { return PropertyInfo(Variant::m_variant_type, String()); }                 \
		static m_type from_variant(const Variant &p_value) { return p_value.operator m_type(); }                   \
		static m_type from_validated(const Variant &p_value) { return p_value.operator m_type(); }                 \
		static void set_validated(Variant *r_ret, const m_type &p_value) { *r_ret = Variant(p_value); }            \
		static const m_type &from_ptr(const void *p_slot) { return *reinterpret_cast<const m_type *>(p_slot); }    \
		static void to_ptr(void *r_slot, const m_type &p_value) { *reinterpret_cast<m_type *>(r_slot) = p_value; } \
		static Variant to_variant(const m_type &p_value) { return Variant(p_value); }                              \
	};

BIND_INLINE_VALUE_TYPE(String, STRING)
BIND_INLINE_VALUE_TYPE(StringName, STRING_NAME)
BIND_INLINE_VALUE_TYPE(NodePath, NODE_PATH)
BIND_INLINE_VALUE_TYPE(Vector2, VECTOR2)
BIND_INLINE_VALUE_TYPE(Vector2i, VECTOR2I)
BIND_INLINE_VALUE_TYPE(Rect2, RECT2)
BIND_INLINE_VALUE_TYPE(Rect2i, RECT2I)
BIND_INLINE_VALUE_TYPE(Vector3, VECTOR3)
BIND_INLINE_VALUE_TYPE(Vector3i, VECTOR3I)
BIND_INLINE_VALUE_TYPE(Vector4, VECTOR4)
BIND_INLINE_VALUE_TYPE(Vector4i, VECTOR4I)
BIND_INLINE_VALUE_TYPE(Plane, PLANE)
BIND_INLINE_VALUE_TYPE(Quaternion, QUATERNION)
BIND_INLINE_VALUE_TYPE(Color, COLOR)
BIND_INLINE_VALUE_TYPE(::RID, RID)
BIND_INLINE_VALUE_TYPE(Callable, CALLABLE)
BIND_INLINE_VALUE_TYPE(Signal, SIGNAL)
BIND_INLINE_VALUE_TYPE(Dictionary, DICTIONARY)
BIND_INLINE_VALUE_TYPE(Array, ARRAY)
BIND_HELD_VALUE_TYPE(Transform2D, TRANSFORM2D)
BIND_HELD_VALUE_TYPE(::AABB, AABB)
BIND_HELD_VALUE_TYPE(Basis, BASIS)
BIND_HELD_VALUE_TYPE(Transform3D, TRANSFORM3D)
BIND_HELD_VALUE_TYPE(Projection, PROJECTION)
BIND_HELD_VALUE_TYPE(PackedByteArray, PACKED_BYTE_ARRAY)
BIND_HELD_VALUE_TYPE(PackedInt32Array, PACKED_INT32_ARRAY)
BIND_HELD_VALUE_TYPE(PackedInt64Array, PACKED_INT64_ARRAY)
BIND_HELD_VALUE_TYPE(PackedFloat32Array, PACKED_FLOAT32_ARRAY)
BIND_HELD_VALUE_TYPE(PackedFloat64Array, PACKED_FLOAT64_ARRAY)
BIND_HELD_VALUE_TYPE(PackedStringArray, PACKED_STRING_ARRAY)
BIND_HELD_VALUE_TYPE(PackedVector2Array, PACKED_VECTOR2_ARRAY)
BIND_HELD_VALUE_TYPE(PackedVector3Array, PACKED_VECTOR3_ARRAY)
BIND_HELD_VALUE_TYPE(PackedColorArray, PACKED_COLOR_ARRAY)

#undef BIND_INLINE_VALUE_TYPE
#undef BIND_HELD_VALUE_TYPE

// Plain object pointers: a value of another class arrives as null.
template <typename T>
struct BindType<T *, std::enable_if_t<std::is_base_of_v<Object, T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static PropertyInfo get_info() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, T::get_ovtype_static()->get_name()); }
	static T *from_variant(const Variant &p_value) { return dynamic_cast<T *>(p_value.get_validated_object()); }
	static T *from_validated(const Variant &p_value) { return static_cast<T *>(VariantInternal::get_obj(p_value).obj); }
	static void set_validated(Variant *r_ret, T *p_value) { *r_ret = Variant(static_cast<const Object *>(p_value)); }
	static T *from_ptr(const void *p_slot) {
		return p_slot ? static_cast<T *>(*reinterpret_cast<Object *const *>(p_slot)) : nullptr;
	}
	static void to_ptr(void *r_slot, T *p_value) { *reinterpret_cast<Object **>(r_slot) = p_value; }
	static Variant to_variant(T *p_value) { return Variant(static_cast<const Object *>(p_value)); }
};

// Reference handles: a reference is counted for as long as the native code holds
// the handle; a result slot is a handle of its own.
template <typename T>
struct BindType<Ref<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static PropertyInfo get_info() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, String(T::get_ovtype_static()->get_name())); }
	static Ref<T> from_variant(const Variant &p_value) { return Ref<T>(p_value); }
	static Ref<T> from_validated(const Variant &p_value) { return Ref<T>(p_value); }
	static void set_validated(Variant *r_ret, const Ref<T> &p_value) { *r_ret = Variant(static_cast<const Object *>(p_value.ptr())); }
	static Ref<T> from_ptr(const void *p_slot) {
		Object *object = p_slot ? *reinterpret_cast<Object *const *>(p_slot) : nullptr;
		Ref<T> ref;
		ref.reference_ptr(object);
		return ref;
	}
	static void to_ptr(void *r_slot, const Ref<T> &p_value) { *reinterpret_cast<Ref<T> *>(r_slot) = p_value; }
	static Variant to_variant(const Ref<T> &p_value) { return Variant(static_cast<const Object *>(p_value.ptr())); }
};

template <typename T>
using BindTypeOf = BindType<std::remove_cv_t<std::remove_reference_t<T>>>;
