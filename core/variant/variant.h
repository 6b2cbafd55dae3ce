#pragma once

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/object_id.h"
#include "core/os/memory.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

#include <atomic>
#include <cstring>
#include <type_traits>

class Object;
class RefCounted;
struct IPAddress;

typedef Vector<uint8_t> PackedByteArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<int64_t> PackedInt64Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
typedef Vector<real_t> PackedRealArray;
typedef Vector<String> PackedStringArray;
typedef Vector<Vector2> PackedVector2Array;
typedef Vector<Vector3> PackedVector3Array;
typedef Vector<Color> PackedColorArray;
typedef Vector<Vector4> PackedVector4Array;

// The engine's dynamically typed value: a 32-bit type tag and a 16-byte payload.
// Small values live inline; Transform2D, AABB, Basis, Transform3D and Projection
// live in blocks of three process-wide pools, owned by the Variant alone; text,
// names, paths, callables, containers and packed arrays are shared with their
// other holders; objects are held by id and pointer, with one counted reference
// when the object is reference-counted.
class Variant {
public:
	// The numbering is part of every serialised form and of the generated tables.
	enum Type {
		NIL,

		// Atomic types.
		BOOL,
		INT,
		FLOAT,
		STRING,

		// Math types.
		VECTOR2,
		VECTOR2I,
		RECT2,
		RECT2I,
		VECTOR3,
		VECTOR3I,
		TRANSFORM2D,
		VECTOR4,
		VECTOR4I,
		PLANE,
		QUATERNION,
		AABB,
		BASIS,
		TRANSFORM3D,
		PROJECTION,

		// Miscellaneous types.
		COLOR,
		STRING_NAME,
		NODE_PATH,
		RID,
		OBJECT,
		CALLABLE,
		SIGNAL,
		DICTIONARY,
		ARRAY,

		// Typed arrays.
		PACKED_BYTE_ARRAY,
		PACKED_INT32_ARRAY,
		PACKED_INT64_ARRAY,
		PACKED_FLOAT32_ARRAY,
		PACKED_FLOAT64_ARRAY,
		PACKED_STRING_ARRAY,
		PACKED_VECTOR2_ARRAY,
		PACKED_VECTOR3_ARRAY,
		PACKED_COLOR_ARRAY,
		PACKED_VECTOR4_ARRAY,

		VARIANT_MAX
	};

	// The deepest nesting that recursive walks over values (encoders,
	// decoders, converters) follow before they give up.
	static constexpr int MAX_RECURSION_DEPTH = 1024;

	enum Operator {
		// Comparison.
		OP_EQUAL,
		OP_NOT_EQUAL,
		OP_LESS,
		OP_LESS_EQUAL,
		OP_GREATER,
		OP_GREATER_EQUAL,
		// Mathematic.
		OP_ADD,
		OP_SUBTRACT,
		OP_MULTIPLY,
		OP_DIVIDE,
		OP_NEGATE,
		OP_POSITIVE,
		OP_MODULE,
		OP_POWER,
		// Bitwise.
		OP_SHIFT_LEFT,
		OP_SHIFT_RIGHT,
		OP_BIT_AND,
		OP_BIT_OR,
		OP_BIT_XOR,
		OP_BIT_NEGATE,
		// Logic.
		OP_AND,
		OP_OR,
		OP_XOR,
		OP_NOT,
		// Containment.
		OP_IN,
		OP_MAX
	};

	// The object slot. A slot holding a reference-counted object (bit 63 of the
	// id) counts one reference on it; any other object is held raw and may be
	// freed while the slot still names it.
	struct ObjData {
		ObjectID id;
		Object *obj = nullptr;

		void ref(const ObjData &p_from);
		void ref_pointer(Object *p_object);
		void unref();
	};

	// The shared holder of a packed array: every copy of the Variant sees one
	// array. The count is atomic and never revived from 0.
	struct PackedArrayRefBase {
		std::atomic<uint32_t> refcount{ 1 };

		// Counts one more holder unless the count already reached 0.
		bool reference();
		// Drops one holder; true when that was the last one.
		_FORCE_INLINE_ bool unreference() { return refcount.fetch_sub(1, std::memory_order_acq_rel) == 1; }

		virtual ~PackedArrayRefBase() {}
	};

	template <typename T>
	struct PackedArrayRef : public PackedArrayRefBase {
		Vector<T> array;

		static PackedArrayRef<T> *create() { return memnew(PackedArrayRef<T>); }
		static PackedArrayRef<T> *create(const Vector<T> &p_from) {
			PackedArrayRef<T> *holder = memnew(PackedArrayRef<T>);
			holder->array = p_from;
			return holder;
		}
		static _FORCE_INLINE_ Vector<T> &get_array(PackedArrayRefBase *p_base) { return static_cast<PackedArrayRef<T> *>(p_base)->array; }
		static _FORCE_INLINE_ const Vector<T> &get_array(const PackedArrayRefBase *p_base) { return static_cast<const PackedArrayRef<T> *>(p_base)->array; }
	};

private:
	friend struct VariantInternalAccess;
	friend class VariantInternal;

	// Which types need work when their value is cleared or destroyed.
	static const bool needs_deinit[VARIANT_MAX];

	Type type = NIL;

	union {
		bool _bool;
		int64_t _int;
		double _float;
		Transform2D *_transform2d;
		::AABB *_aabb;
		Basis *_basis;
		Transform3D *_transform3d;
		Projection *_projection;
		PackedArrayRefBase *packed_array;
		void *_ptr;
		// Every constructor starts from an all-zero payload.
		uint8_t _mem[sizeof(ObjData) > (sizeof(real_t) * 4) ? sizeof(ObjData) : (sizeof(real_t) * 4)] = { 0 };
	} _data alignas(8);

	void _clear_internal();
	void _copy_from(const Variant &p_variant);
	void _assign(const Variant &p_variant);

	_FORCE_INLINE_ ObjData &_get_obj() { return *reinterpret_cast<ObjData *>(&_data._mem[0]); }
	_FORCE_INLINE_ const ObjData &_get_obj() const { return *reinterpret_cast<const ObjData *>(&_data._mem[0]); }

	template <typename T>
	_FORCE_INLINE_ T *_mem_as() { return reinterpret_cast<T *>(&_data._mem[0]); }
	template <typename T>
	_FORCE_INLINE_ const T *_mem_as() const { return reinterpret_cast<const T *>(&_data._mem[0]); }

	template <typename T>
	void _init_packed(const Vector<T> &p_array, Type p_type);

	static String _stringify_quoted(const Variant &p_variant, int p_recursion_count);

	static void _register_variant_operators();
	static void _register_variant_constructors();
	static void _unregister_variant_constructors();

public:
	_FORCE_INLINE_ Type get_type() const { return type; }

	static String get_type_name(Variant::Type p_type);
	static Variant::Type get_type_by_name(const String &p_type_name);
	static bool can_convert(Type p_type_from, Type p_type_to);
	static bool can_convert_strict(Type p_type_from, Type p_type_to);
	static bool is_type_shared(Variant::Type p_type);

	bool is_ref_counted() const;
	_FORCE_INLINE_ bool is_num() const { return type == INT || type == FLOAT; }
	_FORCE_INLINE_ bool is_string() const { return type == STRING || type == STRING_NAME; }
	_FORCE_INLINE_ bool is_array() const { return type >= ARRAY; }
	bool is_shared() const;
	bool is_null() const;

	// A named member of the value: a component of a vector, rectangle, colour,
	// plane, quaternion, box or transform, a key of a dictionary, a property of
	// an object. r_valid is false when the value has no such member (or the
	// new value does not fit it); the value is then unchanged.
	Variant get_named(const StringName &p_member, bool &r_valid) const;
	void set_named(const StringName &p_member, const Variant &p_value, bool &r_valid);

	// The held object when it still exists, else null (the id is resolved through
	// the object database; a non-object Variant gives null).
	Object *get_validated_object() const;
	// The same; r_previously_freed tells whether an object was held that no
	// longer exists.
	Object *get_validated_object_with_check(bool &r_previously_freed) const;

	// Block pools behind Transform2D and AABB (24), Basis and Transform3D (48) and
	// Projection (64). Never fails: a pool grows by a page when it runs dry.
	static void *alloc_pooled_24();
	static void *alloc_pooled_48();
	static void *alloc_pooled_64();
	static void free_pooled_24(void *p_block);
	static void free_pooled_48(void *p_block);
	static void free_pooled_64(void *p_block);

	// Destroys, in place and without freeing its memory, a value of one type kept
	// in its plain form (the value itself, not a Variant). Null for the types
	// that need no destruction.
	typedef void (*PTRDestructor)(void *p_base);
	static PTRDestructor get_ptr_destructor(Type p_type);
	// Fills the destructor table; run once while the core types register.
	static void fill_destructor_table();
	// The same, under the name the type registration calls.
	static void register_ptr_destructors();

	/* Conversions (the lenient rules: an unsupported source gives the default). */

	operator bool() const;
	operator int64_t() const;
	operator int32_t() const;
	operator int16_t() const;
	operator int8_t() const;
	operator uint64_t() const;
	operator uint32_t() const;
	operator uint16_t() const;
	operator uint8_t() const;
	operator long long() const { return (long long)operator int64_t(); }
	operator unsigned long long() const { return (unsigned long long)operator uint64_t(); }

	operator ObjectID() const;

	operator float() const;
	operator double() const;
	operator String() const;
	operator StringName() const;
	operator Vector2() const;
	operator Vector2i() const;
	operator Rect2() const;
	operator Rect2i() const;
	operator Vector3() const;
	operator Vector3i() const;
	operator Vector4() const;
	operator Vector4i() const;
	operator Plane() const;
	operator ::AABB() const;
	operator Quaternion() const;
	operator Basis() const;
	operator Transform2D() const;
	operator Transform3D() const;
	operator Projection() const;

	operator Color() const;
	operator NodePath() const;
	operator ::RID() const;

	operator Object *() const;

	operator Callable() const;
	operator Signal() const;

	operator Dictionary() const;
	operator Array() const;

	operator PackedByteArray() const;
	operator PackedInt32Array() const;
	operator PackedInt64Array() const;
	operator PackedFloat32Array() const;
	operator PackedFloat64Array() const;
	operator PackedStringArray() const;
	operator PackedVector3Array() const;
	operator PackedVector2Array() const;
	operator PackedColorArray() const;
	operator PackedVector4Array() const;

	operator Vector<::RID>() const;
	operator Vector<Plane>() const;
	operator Vector<Variant>() const;

	operator IPAddress() const;

	template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
	_FORCE_INLINE_ operator T() const { return static_cast<T>(operator int64_t()); }

	/* Construction. */

	Variant(bool p_bool);
	Variant(int8_t p_int8);
	Variant(uint8_t p_uint8);
	Variant(int16_t p_int16);
	Variant(uint16_t p_uint16);
	Variant(int32_t p_int32);
	Variant(uint32_t p_uint32);
	Variant(int64_t p_int64);
	Variant(uint64_t p_uint64);
	Variant(long long p_int64) :
			Variant(int64_t(p_int64)) {}
	Variant(unsigned long long p_uint64) :
			Variant(uint64_t(p_uint64)) {}
	Variant(char32_t p_char) :
			Variant(int64_t(p_char)) {}
	Variant(float p_float);
	Variant(double p_double);
	Variant(const ObjectID &p_id);
	Variant(const String &p_string);
	Variant(const StringName &p_string);
	Variant(const char *const p_cstring);
	Variant(const char32_t *p_wstring);
	Variant(const Vector2 &p_vector2);
	Variant(const Vector2i &p_vector2i);
	Variant(const Rect2 &p_rect2);
	Variant(const Rect2i &p_rect2i);
	Variant(const Vector3 &p_vector3);
	Variant(const Vector3i &p_vector3i);
	Variant(const Vector4 &p_vector4);
	Variant(const Vector4i &p_vector4i);
	Variant(const Plane &p_plane);
	Variant(const ::AABB &p_aabb);
	Variant(const Quaternion &p_quaternion);
	Variant(const Basis &p_matrix);
	Variant(const Transform2D &p_transform);
	Variant(const Transform3D &p_transform);
	Variant(const Projection &p_projection);
	Variant(const Color &p_color);
	Variant(const NodePath &p_node_path);
	Variant(const ::RID &p_rid);
	Variant(const Object *p_object);
	Variant(const Callable &p_callable);
	Variant(const Signal &p_signal);
	Variant(const Dictionary &p_dictionary);

	Variant(const Array &p_array);
	Variant(const PackedByteArray &p_byte_array);
	Variant(const PackedInt32Array &p_int32_array);
	Variant(const PackedInt64Array &p_int64_array);
	Variant(const PackedFloat32Array &p_float32_array);
	Variant(const PackedFloat64Array &p_float64_array);
	Variant(const PackedStringArray &p_string_array);
	Variant(const PackedVector2Array &p_vector2_array);
	Variant(const PackedVector3Array &p_vector3_array);
	Variant(const PackedColorArray &p_color_array);
	Variant(const PackedVector4Array &p_vector4_array);

	Variant(const Vector<Plane> &p_array);
	// Three vertices a face, the faces in order.
	Variant(const Vector<Face3> &p_faces);
	Variant(const Vector<Variant> &p_array);
	Variant(const Vector<StringName> &p_array);

	Variant(const IPAddress &p_address);

	template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
	_FORCE_INLINE_ Variant(T p_enum) :
			Variant(int64_t(p_enum)) {}

	Variant(std::nullptr_t) = delete;

	/* Lifetime. */

	// Sets the value to its type's zero, keeping the type.
	void zero();
	// Makes this Variant a copy of another, whatever it held before.
	void reference(const Variant &p_variant);
	// Releases the payload of the types that need it; the tag is left as it was.
	void release_data() { _clear_internal(); }

	_FORCE_INLINE_ void clear() {
		if (unlikely(needs_deinit[type])) {
			_clear_internal();
		}
		type = NIL;
	}

	// Values that need no releasing (numbers, vectors, colours, ...) are copied
	// as raw payload without a call; everything else goes through the type's own
	// copy or assignment.
	_FORCE_INLINE_ void operator=(const Variant &p_variant) {
		if (likely(!needs_deinit[type] && !needs_deinit[p_variant.type])) {
			type = p_variant.type;
			memcpy((void *)_data._mem, (const void *)p_variant._data._mem, sizeof(_data._mem));
			return;
		}
		_assign(p_variant);
	}
	_FORCE_INLINE_ void operator=(Variant &&p_variant) {
		if (unlikely(this == &p_variant)) {
			return;
		}
		// The source's payload is taken before the old value goes (the old
		// value may own the source).
		const Type new_type = p_variant.type;
		alignas(8) uint8_t payload[sizeof(_data._mem)];
		memcpy(payload, (const void *)p_variant._data._mem, sizeof(payload));
		p_variant.type = NIL;

		clear();
		type = new_type;
		memcpy((void *)_data._mem, payload, sizeof(payload));
	}

	_FORCE_INLINE_ Variant(const Variant &p_variant) {
		if (likely(!needs_deinit[p_variant.type])) {
			type = p_variant.type;
			memcpy((void *)_data._mem, (const void *)p_variant._data._mem, sizeof(_data._mem));
			return;
		}
		_copy_from(p_variant);
	}
	_FORCE_INLINE_ Variant(Variant &&p_variant) {
		type = p_variant.type;
		memcpy((void *)_data._mem, (const void *)p_variant._data._mem, sizeof(_data._mem));
		p_variant.type = NIL;
	}
	_FORCE_INLINE_ Variant() {}
	_FORCE_INLINE_ ~Variant() {
		if (unlikely(needs_deinit[type])) {
			_clear_internal();
		}
	}

	/* Operators and constructors of the generated tables. */

	typedef void (*OperatorEvaluator)(const Variant &p_lhs, const Variant &p_rhs, Variant *r_ret, bool &r_valid);

	static void evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid);
	static _FORCE_INLINE_ Variant evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b) {
		bool valid = true;
		Variant res;
		evaluate(p_op, p_a, p_b, res, valid);
		return res;
	}
	static Variant::Type get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b);
	static String get_operator_name(Operator p_op);

	static void construct(Variant::Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static int get_constructor_count(Variant::Type p_type);
	static int get_constructor_argument_count(Variant::Type p_type, int p_constructor);
	static Variant::Type get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument);
	static String get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument);

	/* Deep copies. */

	Variant duplicate(bool p_deep = false) const;
	Variant recursive_duplicate(bool p_deep, int p_resource_deep_mode, int p_recursion_count) const;

	/* Text, hashing and comparison. */

	bool operator==(const Variant &p_variant) const;
	bool operator!=(const Variant &p_variant) const;
	bool operator<(const Variant &p_variant) const;

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	// Equality for hashing: no conversion between types; float components equal
	// or both NaN (for a plain float only with the semantic flag).
	bool hash_compare(const Variant &p_variant, int p_recursion_count = 0, bool p_semantic_comparison = true) const;
	// Same object, same container or holder; otherwise hash_compare.
	bool identity_equal(const Variant &p_variant) const;

	bool is_zero() const;
	_FORCE_INLINE_ bool booleanize() const { return !is_zero(); }

	String stringify(int p_recursion_count = 0) const;
	// The value in the engine's text syntax for values (what text resources
	// and configuration files hold), in the compatible form.
	String to_construct_text() const;
	// The value as JSON text, keys sorted.
	String to_json_text() const;

	static String get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);
	static String get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);
	static String get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);

	/* Built-in methods of the value types, called by name. */

	// Calls a method on this value: an Object's own method, or a built-in
	// method of the value's type. The const form refuses methods that may change
	// the value.
	void call_builtin(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	void call_builtin_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const;

	static bool has_builtin_method(Variant::Type p_type, const StringName &p_method);
	static int get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method);
	static Variant::Type get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument);
	// Nil both for a method without result and for one whose result is any value.
	static Variant::Type get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_const(Variant::Type p_type, const StringName &p_method);
	// A hash of the method's signature (flags, result and argument types), not
	// of its name.
	static uint32_t get_builtin_method_hash(Variant::Type p_type, const StringName &p_method);

	static void register_builtin_methods();
	static void unregister_builtin_methods();

	/* Start-up and shutdown of the generated tables. */

	static void register_types();
	static void unregister_types();
};

template <>
struct is_zero_constructible<Variant> : std::true_type {};

// Equality of searching containers: hash_compare, or a String and a StringName
// with the same text.
struct StringLikeVariantComparator {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs);
};

// Ordering of keys written as text: a String and a StringName compare by text,
// everything else by Variant::operator<.
struct StringLikeVariantOrder {
	static _ALWAYS_INLINE_ bool compare(const Variant &p_lhs, const Variant &p_rhs) {
		if (p_lhs.is_string() && p_rhs.is_string()) {
			return p_lhs.operator String() < p_rhs.operator String();
		}
		return p_lhs < p_rhs;
	}

	_ALWAYS_INLINE_ bool operator()(const Variant &p_lhs, const Variant &p_rhs) const {
		return compare(p_lhs, p_rhs);
	}
};

struct VariantHasher {
	static _FORCE_INLINE_ uint32_t hash(const Variant &p_variant) { return p_variant.hash(); }
};

struct VariantComparator {
	static _FORCE_INLINE_ bool compare(const Variant &p_lhs, const Variant &p_rhs) { return p_lhs.hash_compare(p_rhs); }
};

// The default comparator of Variant-keyed hash maps and an entry of the
// extension interface.
bool variant_hash_compare(const Variant &p_lhs, const Variant &p_rhs);

// Formats a message from engine values: each value is wrapped in a Variant and
// the whole goes through String::sprintf. A formatting error is reported and
// gives the empty String.
template <typename... VarArgs>
String vformat(const String &p_text, const VarArgs... p_args) {
	// One spare slot so that a call without values still has an array.
	Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() };

	bool error = false;
	String fmt = p_text.sprintf(Span<Variant>(args, sizeof...(p_args)), &error);

	ERR_FAIL_COND_V_MSG(error, String(), String("Formatting error in string \"") + p_text + "\": " + fmt + ".");

	return fmt;
}
