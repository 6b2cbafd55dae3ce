#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/templates/local_vector.h"

// One registered constructor of a type: its Variant-level construction, the
// declared type of each argument (Nil accepts any type), its argument count and
// the argument names.
struct VariantConstructData {
	void (*construct)(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) = nullptr;
	Variant::Type (*get_argument_type)(int p_arg) = nullptr;
	int argument_count = 0;
	Vector<String> arg_names;
};

// The constructors of each type, in registration order: a constructor's
// position in its list is its index, and Variant::construct takes the first one
// whose arguments fit.
static LocalVector<VariantConstructData> construct_data[Variant::VARIANT_MAX];

namespace {

// The default value of a type, as a Variant.
Variant default_value_of(Variant::Type p_type) {
	switch (p_type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return Variant(false);
		case Variant::INT:
			return Variant(int64_t(0));
		case Variant::FLOAT:
			return Variant(0.0);
		case Variant::STRING:
			return Variant(String());
		case Variant::VECTOR2:
			return Variant(Vector2());
		case Variant::VECTOR2I:
			return Variant(Vector2i());
		case Variant::RECT2:
			return Variant(Rect2());
		case Variant::RECT2I:
			return Variant(Rect2i());
		case Variant::VECTOR3:
			return Variant(Vector3());
		case Variant::VECTOR3I:
			return Variant(Vector3i());
		case Variant::TRANSFORM2D:
			return Variant(Transform2D());
		case Variant::VECTOR4:
			return Variant(Vector4());
		case Variant::VECTOR4I:
			return Variant(Vector4i());
		case Variant::PLANE:
			return Variant(Plane());
		case Variant::QUATERNION:
			return Variant(Quaternion());
		case Variant::AABB:
			return Variant(AABB());
		case Variant::BASIS:
			return Variant(Basis());
		case Variant::TRANSFORM3D:
			return Variant(Transform3D());
		case Variant::PROJECTION:
			return Variant(Projection());
		case Variant::COLOR:
			return Variant(Color());
		case Variant::STRING_NAME:
			return Variant(StringName());
		case Variant::NODE_PATH:
			return Variant(NodePath());
		case Variant::RID:
			return Variant(RID());
		case Variant::OBJECT:
			return Variant(static_cast<const Object *>(nullptr));
		case Variant::CALLABLE:
			return Variant(Callable());
		case Variant::SIGNAL:
			return Variant(Signal());
		case Variant::DICTIONARY:
			return Variant(Dictionary());
		case Variant::ARRAY:
			return Variant(Array());
		case Variant::PACKED_BYTE_ARRAY:
			return Variant(PackedByteArray());
		case Variant::PACKED_INT32_ARRAY:
			return Variant(PackedInt32Array());
		case Variant::PACKED_INT64_ARRAY:
			return Variant(PackedInt64Array());
		case Variant::PACKED_FLOAT32_ARRAY:
			return Variant(PackedFloat32Array());
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant(PackedFloat64Array());
		case Variant::PACKED_STRING_ARRAY:
			return Variant(PackedStringArray());
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant(PackedVector2Array());
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant(PackedVector3Array());
		case Variant::PACKED_COLOR_ARRAY:
			return Variant(PackedColorArray());
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant(PackedVector4Array());
		default:
			return Variant();
	}
}

// The constructor without arguments (index 0): inline and pooled values are
// reset in place when the target already has the type; containers and packed
// arrays always end with new storage of their own.
template <Variant::Type TYPE>
struct VariantConstructNoArgs {
	static void construct(Variant &r_base, const Variant **, Callable::CallError &r_error) {
		r_base = default_value_of(TYPE);
		r_error.error = Callable::CallError::CALL_OK;
	}
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static constexpr int argument_count = 0;
	static constexpr Variant::Type type = TYPE;
};

// The copy constructor (index 1): the argument, of the type itself or of one
// that converts strictly into it, through the general Variant conversion.
template <typename T, Variant::Type TYPE>
struct VariantConstructFrom {
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		r_base = Variant(static_cast<T>(*p_args[0]));
		r_error.error = Callable::CallError::CALL_OK;
	}
	static Variant::Type get_argument_type(int p_arg) { return p_arg == 0 ? TYPE : Variant::NIL; }
	static constexpr int argument_count = 1;
	static constexpr Variant::Type type = TYPE;
};

// Nil from a Nil value; any other value is refused and the target kept.
struct VariantConstructNilFromNil {
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::NIL;
			return;
		}
		r_error.error = Callable::CallError::CALL_OK;
		r_base = Variant();
	}
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static constexpr int argument_count = 1;
	static constexpr Variant::Type type = Variant::NIL;
};

// Object from Object or Nil (index 1); any other value leaves the target Nil.
struct VariantConstructObjectFromObject {
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		const Variant &arg = *p_args[0];
		if (arg.get_type() == Variant::NIL) {
			r_base = Variant(static_cast<const Object *>(nullptr));
			r_error.error = Callable::CallError::CALL_OK;
		} else if (arg.get_type() == Variant::OBJECT) {
			r_base = arg;
			r_error.error = Callable::CallError::CALL_OK;
		} else {
			r_base = Variant();
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::OBJECT;
		}
	}
	static Variant::Type get_argument_type(int) { return Variant::OBJECT; }
	static constexpr int argument_count = 1;
	static constexpr Variant::Type type = Variant::OBJECT;
};

// Object from any value declared Nil (index 2): only Nil is accepted, and the
// target becomes a null object either way.
struct VariantConstructObjectFromNil {
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::NIL;
		}
		r_base = Variant(static_cast<const Object *>(nullptr));
	}
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static constexpr int argument_count = 1;
	static constexpr Variant::Type type = Variant::OBJECT;
};

template <typename T>
void add_constructor(const Vector<String> &arg_names) {
	ERR_FAIL_COND_MSG(arg_names.size() != T::argument_count, vformat("Argument names size mismatch for '%s'.", Variant::get_type_name(T::type)));

	VariantConstructData cd;
	cd.construct = T::construct;
	cd.get_argument_type = T::get_argument_type;
	cd.argument_count = T::argument_count;
	cd.arg_names = arg_names;
	construct_data[T::type].push_back(cd);
}

Vector<String> names() {
	return Vector<String>();
}

Vector<String> names(const char *p_name) {
	Vector<String> list;
	list.push_back(String(p_name));
	return list;
}

template <Variant::Type TYPE, typename T>
void add_default_and_copy() {
	add_constructor<VariantConstructNoArgs<TYPE>>(names());
	add_constructor<VariantConstructFrom<T, TYPE>>(names("from"));
}

} // namespace

void Variant::_register_variant_constructors() {
	add_constructor<VariantConstructNoArgs<NIL>>(names());
	add_constructor<VariantConstructNilFromNil>(names("from"));

	add_default_and_copy<BOOL, bool>();
	add_default_and_copy<INT, int64_t>();
	add_default_and_copy<FLOAT, double>();
	add_default_and_copy<STRING, String>();
	add_default_and_copy<VECTOR2, Vector2>();
	add_default_and_copy<VECTOR2I, Vector2i>();
	add_default_and_copy<RECT2, Rect2>();
	add_default_and_copy<RECT2I, Rect2i>();
	add_default_and_copy<VECTOR3, Vector3>();
	add_default_and_copy<VECTOR3I, Vector3i>();
	add_default_and_copy<VECTOR4, Vector4>();
	add_default_and_copy<VECTOR4I, Vector4i>();
	add_default_and_copy<TRANSFORM2D, Transform2D>();
	add_default_and_copy<PLANE, Plane>();
	add_default_and_copy<QUATERNION, Quaternion>();
	add_default_and_copy<AABB, ::AABB>();
	add_default_and_copy<BASIS, Basis>();
	add_default_and_copy<TRANSFORM3D, Transform3D>();
	add_default_and_copy<PROJECTION, Projection>();
	add_default_and_copy<COLOR, Color>();
	add_default_and_copy<STRING_NAME, StringName>();
	add_default_and_copy<NODE_PATH, NodePath>();
	add_default_and_copy<RID, ::RID>();

	add_constructor<VariantConstructNoArgs<OBJECT>>(names());
	add_constructor<VariantConstructObjectFromObject>(names("from"));
	add_constructor<VariantConstructObjectFromNil>(names("from"));

	add_default_and_copy<CALLABLE, Callable>();
	add_default_and_copy<SIGNAL, Signal>();
	add_default_and_copy<DICTIONARY, Dictionary>();
	add_default_and_copy<ARRAY, Array>();
	add_default_and_copy<PACKED_BYTE_ARRAY, PackedByteArray>();
	add_default_and_copy<PACKED_INT32_ARRAY, PackedInt32Array>();
	add_default_and_copy<PACKED_INT64_ARRAY, PackedInt64Array>();
	add_default_and_copy<PACKED_FLOAT32_ARRAY, PackedFloat32Array>();
	add_default_and_copy<PACKED_FLOAT64_ARRAY, PackedFloat64Array>();
	add_default_and_copy<PACKED_STRING_ARRAY, PackedStringArray>();
	add_default_and_copy<PACKED_VECTOR2_ARRAY, PackedVector2Array>();
	add_default_and_copy<PACKED_VECTOR3_ARRAY, PackedVector3Array>();
	add_default_and_copy<PACKED_COLOR_ARRAY, PackedColorArray>();
	add_default_and_copy<PACKED_VECTOR4_ARRAY, PackedVector4Array>();
}

void Variant::_unregister_variant_constructors() {
	for (int i = 0; i < VARIANT_MAX; i++) {
		construct_data[i].clear();
	}
}

void Variant::construct(Variant::Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);

	const uint32_t constructor_count = construct_data[p_type].size();
	for (uint32_t i = 0; i < constructor_count; i++) {
		const VariantConstructData &c = construct_data[p_type][i];
		if (c.argument_count != p_argcount) {
			continue;
		}
		bool fits = true;
		for (int j = 0; j < p_argcount; j++) {
			if (!Variant::can_convert_strict(p_args[j]->get_type(), c.get_argument_type(j))) {
				fits = false;
				break;
			}
		}
		if (fits) {
			c.construct(r_base, p_args, r_error);
			return;
		}
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
}

int Variant::get_constructor_count(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return int(construct_data[p_type].size());
}

int Variant::get_constructor_argument_count(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), -1);
	return construct_data[p_type][uint32_t(p_constructor)].argument_count;
}

Variant::Type Variant::get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), Variant::VARIANT_MAX);
	return construct_data[p_type][uint32_t(p_constructor)].get_argument_type(p_argument);
}

String Variant::get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), String());
	const VariantConstructData &c = construct_data[p_type][uint32_t(p_constructor)];
	ERR_FAIL_INDEX_V(p_argument, c.arg_names.size(), String());
	return c.arg_names[p_argument];
}
