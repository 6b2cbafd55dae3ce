#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

// The operator table: one evaluator and one result type per (operator, type of
// the left operand, type of the right operand). An empty cell (result type Nil)
// means the operator is not defined for the two types: there is no search, no
// fallback and no implicit conversion.
static Variant::OperatorEvaluator operator_evaluator_table[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::Type operator_return_type_table[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];

static const char *const operator_names[Variant::OP_MAX] = {
	"==",
	"!=",
	"<",
	"<=",
	">",
	">=",
	"+",
	"-",
	"*",
	"/",
	"unary-",
	"unary+",
	"%",
	"**",
	"<<",
	">>",
	"&",
	"|",
	"^",
	"~",
	"and",
	"or",
	"xor",
	"not",
	"in",
};

namespace {

// The operand as its native type.
template <typename T>
struct NativeOf;

#define NATIVE_OF(m_type, m_getter)                                                            \
	template <>                                                                                \
	struct NativeOf<m_type> {                                                                  \
		static _FORCE_INLINE_ decltype(auto) get(const Variant &p_v) { return m_getter(p_v); } \
	};

NATIVE_OF(bool, VariantInternal::get_bool)
NATIVE_OF(int64_t, VariantInternal::get_int)
NATIVE_OF(double, VariantInternal::get_float)
NATIVE_OF(Transform2D, VariantInternal::get_transform2d)
NATIVE_OF(AABB, VariantInternal::get_aabb)
NATIVE_OF(Basis, VariantInternal::get_basis)
NATIVE_OF(Transform3D, VariantInternal::get_transform3d)
NATIVE_OF(Projection, VariantInternal::get_projection)
#undef NATIVE_OF

template <typename T>
struct NativeOf {
	static _FORCE_INLINE_ const T &get(const Variant &p_v) { return VariantInternal::get<T>(p_v); }
};

template <typename E>
struct NativeOf<Vector<E>> {
	static _FORCE_INLINE_ const Vector<E> &get(const Variant &p_v) { return VariantInternal::get_packed<E>(p_v); }
};

_FORCE_INLINE_ void set_bool_result(Variant *r_ret, bool p_value) {
	*r_ret = p_value;
}

/* Equality. */

template <typename A, typename B>
struct OperatorEvaluatorEqual {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, NativeOf<A>::get(p_left) == NativeOf<B>::get(p_right));
		r_valid = true;
	}
};

struct OperatorEvaluatorAlwaysTrue {
	static void evaluate(const Variant &, const Variant &, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, true);
		r_valid = true;
	}
};

struct OperatorEvaluatorAlwaysFalse {
	static void evaluate(const Variant &, const Variant &, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, false);
		r_valid = true;
	}
};

// Both operands resolve through the object database: two freed objects are
// equal, and a freed object equals nil.
struct OperatorEvaluatorEqualObject {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, p_left.get_validated_object() == p_right.get_validated_object());
		r_valid = true;
	}
};

struct OperatorEvaluatorEqualObjectNil {
	static void evaluate(const Variant &p_left, const Variant &, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, p_left.get_validated_object() == nullptr);
		r_valid = true;
	}
};

struct OperatorEvaluatorEqualNilObject {
	static void evaluate(const Variant &, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, p_right.get_validated_object() == nullptr);
		r_valid = true;
	}
};

// Numeric packed arrays compare their storage as one block of bytes: for the
// float arrays that is a comparison of bit patterns.
template <typename E>
struct OperatorEvaluatorEqualPackedBytes {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const Vector<E> &a = VariantInternal::get_packed<E>(p_left);
		const Vector<E> &b = VariantInternal::get_packed<E>(p_right);
		bool equal = a.size() == b.size();
		if (equal && a.size() > 0) {
			equal = memcmp(a.ptr(), b.ptr(), size_t(a.size()) * sizeof(E)) == 0;
		}
		set_bool_result(r_ret, equal);
		r_valid = true;
	}
};

template <typename E>
struct OperatorEvaluatorEqualPackedElements {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const Vector<E> &a = VariantInternal::get_packed<E>(p_left);
		const Vector<E> &b = VariantInternal::get_packed<E>(p_right);
		bool equal = a.size() == b.size();
		for (int64_t i = 0; equal && i < a.size(); i++) {
			equal = a.ptr()[i] == b.ptr()[i];
		}
		set_bool_result(r_ret, equal);
		r_valid = true;
	}
};

struct OperatorEvaluatorEqualArray {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, VariantInternal::get<Array>(p_left).recursive_equal(VariantInternal::get<Array>(p_right), 0));
		r_valid = true;
	}
};

struct OperatorEvaluatorEqualDictionary {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, VariantInternal::get<Dictionary>(p_left).recursive_equal(VariantInternal::get<Dictionary>(p_right), 0));
		r_valid = true;
	}
};

struct OperatorEvaluatorEqualIntFloat {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, double(VariantInternal::get_int(p_left)) == VariantInternal::get_float(p_right));
		r_valid = true;
	}
};

struct OperatorEvaluatorEqualFloatInt {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, VariantInternal::get_float(p_left) == double(VariantInternal::get_int(p_right)));
		r_valid = true;
	}
};

struct OperatorEvaluatorEqualStringStringName {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, VariantInternal::get<String>(p_left) == VariantInternal::get<StringName>(p_right));
		r_valid = true;
	}
};

struct OperatorEvaluatorEqualStringNameString {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, VariantInternal::get<String>(p_right) == VariantInternal::get<StringName>(p_left));
		r_valid = true;
	}
};

/* Ordering. */

template <typename A, typename B>
struct OperatorEvaluatorLess {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, NativeOf<A>::get(p_left) < NativeOf<B>::get(p_right));
		r_valid = true;
	}
};

struct OperatorEvaluatorLessIntFloat {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, double(VariantInternal::get_int(p_left)) < VariantInternal::get_float(p_right));
		r_valid = true;
	}
};

struct OperatorEvaluatorLessFloatInt {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, VariantInternal::get_float(p_left) < double(VariantInternal::get_int(p_right)));
		r_valid = true;
	}
};

// Names order by the identity of their interned entries (the empty name first):
// consistent within one run, unrelated to the text.
struct OperatorEvaluatorLessStringName {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		set_bool_result(r_ret, VariantInternal::get<StringName>(p_left) < VariantInternal::get<StringName>(p_right));
		r_valid = true;
	}
};

// Component by component: an earlier difference decides strictly; a NaN makes
// the comparison false.
template <typename T, int COMPONENTS>
struct OperatorEvaluatorLessVector {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const T &a = VariantInternal::get<T>(p_left);
		const T &b = VariantInternal::get<T>(p_right);
		bool less = false;
		for (int i = 0; i < COMPONENTS; i++) {
			if (i == COMPONENTS - 1 || !(a[i] == b[i])) {
				less = a[i] < b[i];
				break;
			}
		}
		set_bool_result(r_ret, less);
		r_valid = true;
	}
};

// Lexicographic through Variant::operator<. Arrays that contain themselves would
// recurse without end: the walk stops at a depth of 100 nested comparisons and
// then counts the rest as equal.
struct OperatorEvaluatorLessArray {
	static thread_local int depth;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const Array &a = VariantInternal::get<Array>(p_left);
		const Array &b = VariantInternal::get<Array>(p_right);
		bool less = false;
		if (depth > 100) {
			ERR_PRINT("Max recursion reached");
		} else {
			depth++;
			less = a < b;
			depth--;
		}
		set_bool_result(r_ret, less);
		r_valid = true;
	}
};

thread_local int OperatorEvaluatorLessArray::depth = 0;

// a > b is b < a: the greater-than cells reuse the less-than evaluators with
// the operands swapped.
template <typename Less>
struct OperatorEvaluatorGreater {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		Less::evaluate(p_right, p_left, r_ret, r_valid);
	}
};

template <typename Evaluator>
void register_op(Variant::Operator p_op, Variant::Type p_type_a, Variant::Type p_type_b) {
	operator_evaluator_table[p_op][p_type_a][p_type_b] = &Evaluator::evaluate;
	operator_return_type_table[p_op][p_type_a][p_type_b] = Variant::BOOL;
}

} // namespace

void Variant::_register_variant_operators() {
	for (int op = 0; op < OP_MAX; op++) {
		for (int a = 0; a < VARIANT_MAX; a++) {
			for (int b = 0; b < VARIANT_MAX; b++) {
				operator_evaluator_table[op][a][b] = nullptr;
				operator_return_type_table[op][a][b] = NIL;
			}
		}
	}

	/* OP_EQUAL: Nil with every type, every type with Nil, each type with itself,
	   int with float and String with StringName both ways. */

	register_op<OperatorEvaluatorAlwaysTrue>(OP_EQUAL, NIL, NIL);
	for (int t = BOOL; t < VARIANT_MAX; t++) {
		if (t == OBJECT) {
			continue;
		}
		register_op<OperatorEvaluatorAlwaysFalse>(OP_EQUAL, NIL, Type(t));
		register_op<OperatorEvaluatorAlwaysFalse>(OP_EQUAL, Type(t), NIL);
	}
	register_op<OperatorEvaluatorEqualObjectNil>(OP_EQUAL, OBJECT, NIL);
	register_op<OperatorEvaluatorEqualNilObject>(OP_EQUAL, NIL, OBJECT);
	register_op<OperatorEvaluatorEqualObject>(OP_EQUAL, OBJECT, OBJECT);

	register_op<OperatorEvaluatorEqual<bool, bool>>(OP_EQUAL, BOOL, BOOL);
	register_op<OperatorEvaluatorEqual<int64_t, int64_t>>(OP_EQUAL, INT, INT);
	register_op<OperatorEvaluatorEqualIntFloat>(OP_EQUAL, INT, FLOAT);
	register_op<OperatorEvaluatorEqualFloatInt>(OP_EQUAL, FLOAT, INT);
	register_op<OperatorEvaluatorEqual<double, double>>(OP_EQUAL, FLOAT, FLOAT);
	register_op<OperatorEvaluatorEqual<String, String>>(OP_EQUAL, STRING, STRING);
	register_op<OperatorEvaluatorEqualStringStringName>(OP_EQUAL, STRING, STRING_NAME);
	register_op<OperatorEvaluatorEqualStringNameString>(OP_EQUAL, STRING_NAME, STRING);
	register_op<OperatorEvaluatorEqual<Vector2, Vector2>>(OP_EQUAL, VECTOR2, VECTOR2);
	register_op<OperatorEvaluatorEqual<Vector2i, Vector2i>>(OP_EQUAL, VECTOR2I, VECTOR2I);
	register_op<OperatorEvaluatorEqual<Rect2, Rect2>>(OP_EQUAL, RECT2, RECT2);
	register_op<OperatorEvaluatorEqual<Rect2i, Rect2i>>(OP_EQUAL, RECT2I, RECT2I);
	register_op<OperatorEvaluatorEqual<Vector3, Vector3>>(OP_EQUAL, VECTOR3, VECTOR3);
	register_op<OperatorEvaluatorEqual<Vector3i, Vector3i>>(OP_EQUAL, VECTOR3I, VECTOR3I);
	register_op<OperatorEvaluatorEqual<Transform2D, Transform2D>>(OP_EQUAL, TRANSFORM2D, TRANSFORM2D);
	register_op<OperatorEvaluatorEqual<Vector4, Vector4>>(OP_EQUAL, VECTOR4, VECTOR4);
	register_op<OperatorEvaluatorEqual<Vector4i, Vector4i>>(OP_EQUAL, VECTOR4I, VECTOR4I);
	register_op<OperatorEvaluatorEqual<Plane, Plane>>(OP_EQUAL, PLANE, PLANE);
	register_op<OperatorEvaluatorEqual<Quaternion, Quaternion>>(OP_EQUAL, QUATERNION, QUATERNION);
	register_op<OperatorEvaluatorEqual<::AABB, ::AABB>>(OP_EQUAL, AABB, AABB);
	register_op<OperatorEvaluatorEqual<Basis, Basis>>(OP_EQUAL, BASIS, BASIS);
	register_op<OperatorEvaluatorEqual<Transform3D, Transform3D>>(OP_EQUAL, TRANSFORM3D, TRANSFORM3D);
	register_op<OperatorEvaluatorEqual<Projection, Projection>>(OP_EQUAL, PROJECTION, PROJECTION);
	register_op<OperatorEvaluatorEqual<Color, Color>>(OP_EQUAL, COLOR, COLOR);
	register_op<OperatorEvaluatorEqual<StringName, StringName>>(OP_EQUAL, STRING_NAME, STRING_NAME);
	register_op<OperatorEvaluatorEqual<NodePath, NodePath>>(OP_EQUAL, NODE_PATH, NODE_PATH);
	register_op<OperatorEvaluatorEqual<::RID, ::RID>>(OP_EQUAL, RID, RID);
	register_op<OperatorEvaluatorEqual<Callable, Callable>>(OP_EQUAL, CALLABLE, CALLABLE);
	register_op<OperatorEvaluatorEqual<Signal, Signal>>(OP_EQUAL, SIGNAL, SIGNAL);
	register_op<OperatorEvaluatorEqualDictionary>(OP_EQUAL, DICTIONARY, DICTIONARY);
	register_op<OperatorEvaluatorEqualArray>(OP_EQUAL, ARRAY, ARRAY);
	register_op<OperatorEvaluatorEqualPackedBytes<uint8_t>>(OP_EQUAL, PACKED_BYTE_ARRAY, PACKED_BYTE_ARRAY);
	register_op<OperatorEvaluatorEqualPackedBytes<int32_t>>(OP_EQUAL, PACKED_INT32_ARRAY, PACKED_INT32_ARRAY);
	register_op<OperatorEvaluatorEqualPackedBytes<int64_t>>(OP_EQUAL, PACKED_INT64_ARRAY, PACKED_INT64_ARRAY);
	register_op<OperatorEvaluatorEqualPackedBytes<float>>(OP_EQUAL, PACKED_FLOAT32_ARRAY, PACKED_FLOAT32_ARRAY);
	register_op<OperatorEvaluatorEqualPackedBytes<double>>(OP_EQUAL, PACKED_FLOAT64_ARRAY, PACKED_FLOAT64_ARRAY);
	register_op<OperatorEvaluatorEqualPackedElements<String>>(OP_EQUAL, PACKED_STRING_ARRAY, PACKED_STRING_ARRAY);
	register_op<OperatorEvaluatorEqualPackedElements<Vector2>>(OP_EQUAL, PACKED_VECTOR2_ARRAY, PACKED_VECTOR2_ARRAY);
	register_op<OperatorEvaluatorEqualPackedElements<Vector3>>(OP_EQUAL, PACKED_VECTOR3_ARRAY, PACKED_VECTOR3_ARRAY);
	register_op<OperatorEvaluatorEqualPackedElements<Color>>(OP_EQUAL, PACKED_COLOR_ARRAY, PACKED_COLOR_ARRAY);
	register_op<OperatorEvaluatorEqualPackedElements<Vector4>>(OP_EQUAL, PACKED_VECTOR4_ARRAY, PACKED_VECTOR4_ARRAY);

	/* OP_LESS */

	register_op<OperatorEvaluatorLess<bool, bool>>(OP_LESS, BOOL, BOOL);
	register_op<OperatorEvaluatorLess<int64_t, int64_t>>(OP_LESS, INT, INT);
	register_op<OperatorEvaluatorLessIntFloat>(OP_LESS, INT, FLOAT);
	register_op<OperatorEvaluatorLessFloatInt>(OP_LESS, FLOAT, INT);
	register_op<OperatorEvaluatorLess<double, double>>(OP_LESS, FLOAT, FLOAT);
	register_op<OperatorEvaluatorLess<String, String>>(OP_LESS, STRING, STRING);
	register_op<OperatorEvaluatorLessVector<Vector2, 2>>(OP_LESS, VECTOR2, VECTOR2);
	register_op<OperatorEvaluatorLessVector<Vector2i, 2>>(OP_LESS, VECTOR2I, VECTOR2I);
	register_op<OperatorEvaluatorLessVector<Vector3, 3>>(OP_LESS, VECTOR3, VECTOR3);
	register_op<OperatorEvaluatorLessVector<Vector3i, 3>>(OP_LESS, VECTOR3I, VECTOR3I);
	register_op<OperatorEvaluatorLessVector<Vector4, 4>>(OP_LESS, VECTOR4, VECTOR4);
	register_op<OperatorEvaluatorLessVector<Vector4i, 4>>(OP_LESS, VECTOR4I, VECTOR4I);
	register_op<OperatorEvaluatorLessStringName>(OP_LESS, STRING_NAME, STRING_NAME);
	register_op<OperatorEvaluatorLess<::RID, ::RID>>(OP_LESS, RID, RID);
	register_op<OperatorEvaluatorLessArray>(OP_LESS, ARRAY, ARRAY);

	/* OP_GREATER */

	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLess<bool, bool>>>(OP_GREATER, BOOL, BOOL);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLess<int64_t, int64_t>>>(OP_GREATER, INT, INT);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLessFloatInt>>(OP_GREATER, INT, FLOAT);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLessIntFloat>>(OP_GREATER, FLOAT, INT);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLess<double, double>>>(OP_GREATER, FLOAT, FLOAT);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLess<String, String>>>(OP_GREATER, STRING, STRING);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLessVector<Vector2, 2>>>(OP_GREATER, VECTOR2, VECTOR2);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLessVector<Vector2i, 2>>>(OP_GREATER, VECTOR2I, VECTOR2I);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLessVector<Vector3, 3>>>(OP_GREATER, VECTOR3, VECTOR3);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLessVector<Vector3i, 3>>>(OP_GREATER, VECTOR3I, VECTOR3I);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLessVector<Vector4, 4>>>(OP_GREATER, VECTOR4, VECTOR4);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLessVector<Vector4i, 4>>>(OP_GREATER, VECTOR4I, VECTOR4I);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLessStringName>>(OP_GREATER, STRING_NAME, STRING_NAME);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLess<::RID, ::RID>>>(OP_GREATER, RID, RID);
	register_op<OperatorEvaluatorGreater<OperatorEvaluatorLessArray>>(OP_GREATER, ARRAY, ARRAY);
}

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	ERR_FAIL_INDEX(p_op, Variant::OP_MAX);
	const Type type_a = p_a.get_type();
	const Type type_b = p_b.get_type();
	ERR_FAIL_INDEX(type_a, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX(type_b, Variant::VARIANT_MAX);

	const OperatorEvaluator ev = operator_evaluator_table[p_op][type_a][type_b];
	if (unlikely(!ev)) {
		r_valid = false;
		r_ret = Variant();
		return;
	}
	ev(p_a, p_b, &r_ret, r_valid);
}

Variant::Type Variant::get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, Variant::NIL);
	return operator_return_type_table[p_operator][p_type_a][p_type_b];
}

String Variant::get_operator_name(Operator p_op) {
	ERR_FAIL_INDEX_V(p_op, OP_MAX, "");
	return operator_names[p_op];
}
