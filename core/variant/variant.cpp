#include "core/variant/variant.h"

#include "core/io/ip_address.h"
#include "core/io/json.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant_parser.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

/*************************************************************************/
/*  Storage and lifetime                                                 */
/*************************************************************************/

const bool Variant::needs_deinit[Variant::VARIANT_MAX] = {
	false, // NIL
	false, // BOOL
	false, // INT
	false, // FLOAT
	true, // STRING
	false, // VECTOR2
	false, // VECTOR2I
	false, // RECT2
	false, // RECT2I
	false, // VECTOR3
	false, // VECTOR3I
	true, // TRANSFORM2D
	false, // VECTOR4
	false, // VECTOR4I
	false, // PLANE
	false, // QUATERNION
	true, // AABB
	true, // BASIS
	true, // TRANSFORM3D
	true, // PROJECTION
	false, // COLOR
	true, // STRING_NAME
	true, // NODE_PATH
	false, // RID
	true, // OBJECT
	true, // CALLABLE
	true, // SIGNAL
	true, // DICTIONARY
	true, // ARRAY
	true, // PACKED_BYTE_ARRAY
	true, // PACKED_INT32_ARRAY
	true, // PACKED_INT64_ARRAY
	true, // PACKED_FLOAT32_ARRAY
	true, // PACKED_FLOAT64_ARRAY
	true, // PACKED_STRING_ARRAY
	true, // PACKED_VECTOR2_ARRAY
	true, // PACKED_VECTOR3_ARRAY
	true, // PACKED_COLOR_ARRAY
	true, // PACKED_VECTOR4_ARRAY
};

bool Variant::PackedArrayRefBase::reference() {
	uint32_t current = refcount.load(std::memory_order_acquire);
	while (current != 0) {
		if (refcount.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			return true;
		}
	}
	return false;
}

void Variant::ObjData::ref(const ObjData &p_from) {
	if (id == p_from.id) {
		return;
	}

	// Take the new object before the old one goes: the old one may own p_from.
	ObjData cleanup_ref = *this;
	*this = p_from;
	if (id.is_ref_counted()) {
		RefCounted *ref_counted = static_cast<RefCounted *>(obj);
		if (!ref_counted->reference()) {
			*this = ObjData();
		}
	}
	cleanup_ref.unref();
}

void Variant::ObjData::ref_pointer(Object *p_object) {
	if (p_object == obj) {
		return;
	}

	ObjData cleanup_ref = *this;
	if (p_object) {
		*this = ObjData{ p_object->get_instance_id(), p_object };
		if (p_object->is_ref_counted()) {
			// A freshly created reference-counted object is adopted with its
			// first reference.
			RefCounted *ref_counted = static_cast<RefCounted *>(p_object);
			if (!ref_counted->init_ref()) {
				*this = ObjData();
			}
		}
	} else {
		*this = ObjData();
	}
	cleanup_ref.unref();
}

void Variant::ObjData::unref() {
	if (id.is_ref_counted()) {
		RefCounted *ref_counted = static_cast<RefCounted *>(obj);
		// Reference-counted objects are freed by whoever drops the last reference;
		// memdelete runs the pre-delete step and stops when it is cancelled.
		*this = ObjData();
		if (ref_counted->unreference()) {
			memdelete(ref_counted);
		}
		return;
	}
	*this = ObjData();
}

template <typename T>
void Variant::_init_packed(const Vector<T> &p_array, Type p_type) {
	type = p_type;
	_data.packed_array = PackedArrayRef<T>::create(p_array);
}

// Copies p_variant into this Variant, which holds nothing that needs releasing.
void Variant::_copy_from(const Variant &p_variant) {
	type = p_variant.type;
	switch (p_variant.type) {
		case NIL: {
		} break;
		case BOOL: {
			_data._bool = p_variant._data._bool;
		} break;
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case RID: {
			_data._int = p_variant._data._int;
		} break;
		case VECTOR3: {
			*_mem_as<Vector3>() = *p_variant._mem_as<Vector3>();
		} break;
		case VECTOR3I: {
			*_mem_as<Vector3i>() = *p_variant._mem_as<Vector3i>();
		} break;
		case RECT2:
		case RECT2I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
		case QUATERNION:
		case COLOR: {
			memcpy((void *)_data._mem, (const void *)p_variant._data._mem, sizeof(real_t) * 4);
		} break;
		case TRANSFORM2D: {
			_data._transform2d = (Transform2D *)alloc_pooled_24();
			memnew_placement(_data._transform2d, Transform2D(*p_variant._data._transform2d));
		} break;
		case AABB: {
			_data._aabb = (::AABB *)alloc_pooled_24();
			memnew_placement(_data._aabb, ::AABB(*p_variant._data._aabb));
		} break;
		case BASIS: {
			_data._basis = (Basis *)alloc_pooled_48();
			memnew_placement(_data._basis, Basis(*p_variant._data._basis));
		} break;
		case TRANSFORM3D: {
			_data._transform3d = (Transform3D *)alloc_pooled_48();
			memnew_placement(_data._transform3d, Transform3D(*p_variant._data._transform3d));
		} break;
		case PROJECTION: {
			_data._projection = (Projection *)alloc_pooled_64();
			memnew_placement(_data._projection, Projection(*p_variant._data._projection));
		} break;
		case STRING: {
			memnew_placement(_data._mem, String(*p_variant._mem_as<String>()));
		} break;
		case STRING_NAME: {
			memnew_placement(_data._mem, StringName(*p_variant._mem_as<StringName>()));
		} break;
		case NODE_PATH: {
			memnew_placement(_data._mem, NodePath(*p_variant._mem_as<NodePath>()));
		} break;
		case OBJECT: {
			memnew_placement(_data._mem, ObjData);
			_get_obj().ref(p_variant._get_obj());
		} break;
		case CALLABLE: {
			memnew_placement(_data._mem, Callable(*p_variant._mem_as<Callable>()));
		} break;
		case SIGNAL: {
			memnew_placement(_data._mem, Signal(*p_variant._mem_as<Signal>()));
		} break;
		case DICTIONARY: {
			memnew_placement(_data._mem, Dictionary(*p_variant._mem_as<Dictionary>()));
		} break;
		case ARRAY: {
			memnew_placement(_data._mem, Array(*p_variant._mem_as<Array>()));
		} break;

		// A holder whose count already reached 0 is being destroyed by another
		// thread: it is never revived, the copy gets an empty array instead.
#define VARIANT_COPY_PACKED(m_type, m_elem)                                                                                               \
	case m_type: {                                                                                                                        \
		_data.packed_array = p_variant._data.packed_array->reference() ? p_variant._data.packed_array : PackedArrayRef<m_elem>::create(); \
	} break;

			VARIANT_COPY_PACKED(PACKED_BYTE_ARRAY, uint8_t)
			VARIANT_COPY_PACKED(PACKED_INT32_ARRAY, int32_t)
			VARIANT_COPY_PACKED(PACKED_INT64_ARRAY, int64_t)
			VARIANT_COPY_PACKED(PACKED_FLOAT32_ARRAY, float)
			VARIANT_COPY_PACKED(PACKED_FLOAT64_ARRAY, double)
			VARIANT_COPY_PACKED(PACKED_STRING_ARRAY, String)
			VARIANT_COPY_PACKED(PACKED_VECTOR2_ARRAY, Vector2)
			VARIANT_COPY_PACKED(PACKED_VECTOR3_ARRAY, Vector3)
			VARIANT_COPY_PACKED(PACKED_COLOR_ARRAY, Color)
			VARIANT_COPY_PACKED(PACKED_VECTOR4_ARRAY, Vector4)
#undef VARIANT_COPY_PACKED

		default: {
		}
	}
}

void Variant::reference(const Variant &p_variant) {
	if (type == OBJECT && p_variant.type == OBJECT) {
		_get_obj().ref(p_variant._get_obj());
		return;
	}

	if (unlikely(type == ARRAY || type == DICTIONARY || type == OBJECT || type == CALLABLE)) {
		// The value held now may own p_variant (an element of the container this
		// Variant holds, or a value an object keeps): take the new value first.
		Variant copy(p_variant);
		clear();
		type = copy.type;
		memcpy((void *)_data._mem, (const void *)copy._data._mem, sizeof(_data._mem));
		copy.type = NIL;
		return;
	}

	clear();
	_copy_from(p_variant);
}

void Variant::_clear_internal() {
	switch (type) {
		case STRING: {
			_mem_as<String>()->~String();
		} break;
		case TRANSFORM2D: {
			if (_data._transform2d) {
				_data._transform2d->~Transform2D();
				free_pooled_24(_data._transform2d);
				_data._transform2d = nullptr;
			}
		} break;
		case AABB: {
			if (_data._aabb) {
				_data._aabb->~AABB();
				free_pooled_24(_data._aabb);
				_data._aabb = nullptr;
			}
		} break;
		case BASIS: {
			if (_data._basis) {
				_data._basis->~Basis();
				free_pooled_48(_data._basis);
				_data._basis = nullptr;
			}
		} break;
		case TRANSFORM3D: {
			if (_data._transform3d) {
				_data._transform3d->~Transform3D();
				free_pooled_48(_data._transform3d);
				_data._transform3d = nullptr;
			}
		} break;
		case PROJECTION: {
			if (_data._projection) {
				_data._projection->~Projection();
				free_pooled_64(_data._projection);
				_data._projection = nullptr;
			}
		} break;
		case STRING_NAME: {
			_mem_as<StringName>()->~StringName();
		} break;
		case NODE_PATH: {
			_mem_as<NodePath>()->~NodePath();
		} break;
		case OBJECT: {
			_get_obj().unref();
		} break;
		case CALLABLE: {
			_mem_as<Callable>()->~Callable();
		} break;
		case SIGNAL: {
			_mem_as<Signal>()->~Signal();
		} break;
		case DICTIONARY: {
			_mem_as<Dictionary>()->~Dictionary();
		} break;
		case ARRAY: {
			_mem_as<Array>()->~Array();
		} break;
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY: {
			PackedArrayRefBase *holder = _data.packed_array;
			_data.packed_array = nullptr;
			if (holder && holder->unreference()) {
				memdelete(holder);
			}
		} break;
		default: {
			// Inline values need no work.
		}
	}
}

void Variant::_assign(const Variant &p_variant) {
	if (unlikely(this == &p_variant)) {
		return;
	}

	if (unlikely(type != p_variant.type)) {
		reference(p_variant);
		return;
	}

	switch (p_variant.type) {
		case NIL: {
		} break;
		case BOOL: {
			_data._bool = p_variant._data._bool;
		} break;
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case RID: {
			_data._int = p_variant._data._int;
		} break;
		case VECTOR3: {
			*_mem_as<Vector3>() = *p_variant._mem_as<Vector3>();
		} break;
		case VECTOR3I: {
			*_mem_as<Vector3i>() = *p_variant._mem_as<Vector3i>();
		} break;
		case RECT2:
		case RECT2I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
		case QUATERNION:
		case COLOR: {
			memcpy((void *)_data._mem, (const void *)p_variant._data._mem, sizeof(real_t) * 4);
		} break;
		// Pooled values are copied into the block already held.
		case TRANSFORM2D: {
			*_data._transform2d = *p_variant._data._transform2d;
		} break;
		case AABB: {
			*_data._aabb = *p_variant._data._aabb;
		} break;
		case BASIS: {
			*_data._basis = *p_variant._data._basis;
		} break;
		case TRANSFORM3D: {
			*_data._transform3d = *p_variant._data._transform3d;
		} break;
		case PROJECTION: {
			*_data._projection = *p_variant._data._projection;
		} break;
		case STRING: {
			*_mem_as<String>() = *p_variant._mem_as<String>();
		} break;
		case STRING_NAME: {
			*_mem_as<StringName>() = *p_variant._mem_as<StringName>();
		} break;
		case NODE_PATH: {
			*_mem_as<NodePath>() = *p_variant._mem_as<NodePath>();
		} break;
		case OBJECT: {
			_get_obj().ref(p_variant._get_obj());
		} break;
		case CALLABLE: {
			*_mem_as<Callable>() = *p_variant._mem_as<Callable>();
		} break;
		case SIGNAL: {
			*_mem_as<Signal>() = *p_variant._mem_as<Signal>();
		} break;
		case DICTIONARY: {
			*_mem_as<Dictionary>() = *p_variant._mem_as<Dictionary>();
		} break;
		case ARRAY: {
			*_mem_as<Array>() = *p_variant._mem_as<Array>();
		} break;
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY: {
			if (_data.packed_array == p_variant._data.packed_array) {
				return;
			}
			// A holder that is being destroyed is not shared: this Variant keeps
			// its value.
			if (p_variant._data.packed_array->reference()) {
				PackedArrayRefBase *old = _data.packed_array;
				_data.packed_array = p_variant._data.packed_array;
				if (old->unreference()) {
					memdelete(old);
				}
			}
		} break;
		default: {
		}
	}
}

void Variant::zero() {
	switch (type) {
		case NIL:
			break;
		case BOOL:
			_data._bool = false;
			break;
		case INT:
			_data._int = 0;
			break;
		case FLOAT:
			_data._float = 0;
			break;
		case VECTOR2:
			*_mem_as<Vector2>() = Vector2();
			break;
		case VECTOR2I:
			*_mem_as<Vector2i>() = Vector2i();
			break;
		case RECT2:
			*_mem_as<Rect2>() = Rect2();
			break;
		case RECT2I:
			*_mem_as<Rect2i>() = Rect2i();
			break;
		case VECTOR3:
			*_mem_as<Vector3>() = Vector3();
			break;
		case VECTOR3I:
			*_mem_as<Vector3i>() = Vector3i();
			break;
		case VECTOR4:
			*_mem_as<Vector4>() = Vector4();
			break;
		case VECTOR4I:
			*_mem_as<Vector4i>() = Vector4i();
			break;
		case PLANE:
			*_mem_as<Plane>() = Plane();
			break;
		case QUATERNION:
			*_mem_as<Quaternion>() = Quaternion();
			break;
		case COLOR:
			*_mem_as<Color>() = Color();
			break;
		default: {
			const Type prev_type = type;
			clear();
			Callable::CallError ce;
			construct(prev_type, *this, nullptr, 0, ce);
		} break;
	}
}

/* Construction. */

Variant::Variant(bool p_bool) {
	type = BOOL;
	_data._bool = p_bool;
}

Variant::Variant(int8_t p_int8) {
	type = INT;
	_data._int = p_int8;
}

Variant::Variant(uint8_t p_uint8) {
	type = INT;
	_data._int = p_uint8;
}

Variant::Variant(int16_t p_int16) {
	type = INT;
	_data._int = p_int16;
}

Variant::Variant(uint16_t p_uint16) {
	type = INT;
	_data._int = p_uint16;
}

Variant::Variant(int32_t p_int32) {
	type = INT;
	_data._int = p_int32;
}

Variant::Variant(uint32_t p_uint32) {
	type = INT;
	_data._int = p_uint32;
}

Variant::Variant(int64_t p_int64) {
	type = INT;
	_data._int = p_int64;
}

Variant::Variant(uint64_t p_uint64) {
	type = INT;
	_data._int = int64_t(p_uint64);
}

Variant::Variant(const ObjectID &p_id) {
	type = INT;
	_data._int = int64_t(uint64_t(p_id));
}

Variant::Variant(float p_float) {
	type = FLOAT;
	_data._float = p_float;
}

Variant::Variant(double p_double) {
	type = FLOAT;
	_data._float = p_double;
}

Variant::Variant(const String &p_string) {
	type = STRING;
	memnew_placement(_data._mem, String(p_string));
}

Variant::Variant(const char *const p_cstring) {
	type = STRING;
	String *string = memnew_placement(_data._mem, String);
	if (p_cstring) {
		string->append_latin1(p_cstring);
	}
}

Variant::Variant(const char32_t *p_wstring) {
	type = STRING;
	memnew_placement(_data._mem, String(p_wstring));
}

Variant::Variant(const StringName &p_string) {
	type = STRING_NAME;
	memnew_placement(_data._mem, StringName(p_string));
}

Variant::Variant(const Vector2 &p_vector2) {
	type = VECTOR2;
	memnew_placement(_data._mem, Vector2(p_vector2));
}

Variant::Variant(const Vector2i &p_vector2i) {
	type = VECTOR2I;
	memnew_placement(_data._mem, Vector2i(p_vector2i));
}

Variant::Variant(const Rect2 &p_rect2) {
	type = RECT2;
	memnew_placement(_data._mem, Rect2(p_rect2));
}

Variant::Variant(const Rect2i &p_rect2i) {
	type = RECT2I;
	memnew_placement(_data._mem, Rect2i(p_rect2i));
}

Variant::Variant(const Vector3 &p_vector3) {
	type = VECTOR3;
	memnew_placement(_data._mem, Vector3(p_vector3));
}

Variant::Variant(const Vector3i &p_vector3i) {
	type = VECTOR3I;
	memnew_placement(_data._mem, Vector3i(p_vector3i));
}

Variant::Variant(const Vector4 &p_vector4) {
	type = VECTOR4;
	memnew_placement(_data._mem, Vector4(p_vector4));
}

Variant::Variant(const Vector4i &p_vector4i) {
	type = VECTOR4I;
	memnew_placement(_data._mem, Vector4i(p_vector4i));
}

Variant::Variant(const Plane &p_plane) {
	type = PLANE;
	memnew_placement(_data._mem, Plane(p_plane));
}

Variant::Variant(const ::AABB &p_aabb) {
	type = AABB;
	_data._aabb = (::AABB *)alloc_pooled_24();
	memnew_placement(_data._aabb, ::AABB(p_aabb));
}

Variant::Variant(const Quaternion &p_quaternion) {
	type = QUATERNION;
	memnew_placement(_data._mem, Quaternion(p_quaternion));
}

Variant::Variant(const Basis &p_matrix) {
	type = BASIS;
	_data._basis = (Basis *)alloc_pooled_48();
	memnew_placement(_data._basis, Basis(p_matrix));
}

Variant::Variant(const Transform2D &p_transform) {
	type = TRANSFORM2D;
	_data._transform2d = (Transform2D *)alloc_pooled_24();
	memnew_placement(_data._transform2d, Transform2D(p_transform));
}

Variant::Variant(const Transform3D &p_transform) {
	type = TRANSFORM3D;
	_data._transform3d = (Transform3D *)alloc_pooled_48();
	memnew_placement(_data._transform3d, Transform3D(p_transform));
}

Variant::Variant(const Projection &p_projection) {
	type = PROJECTION;
	_data._projection = (Projection *)alloc_pooled_64();
	memnew_placement(_data._projection, Projection(p_projection));
}

Variant::Variant(const Color &p_color) {
	type = COLOR;
	memnew_placement(_data._mem, Color(p_color));
}

Variant::Variant(const NodePath &p_node_path) {
	type = NODE_PATH;
	memnew_placement(_data._mem, NodePath(p_node_path));
}

Variant::Variant(const ::RID &p_rid) {
	type = RID;
	memnew_placement(_data._mem, ::RID(p_rid));
}

Variant::Variant(const Object *p_object) {
	type = OBJECT;
	memnew_placement(_data._mem, ObjData);
	_get_obj().ref_pointer(const_cast<Object *>(p_object));
}

Variant::Variant(const Callable &p_callable) {
	type = CALLABLE;
	memnew_placement(_data._mem, Callable(p_callable));
}

Variant::Variant(const Signal &p_signal) {
	type = SIGNAL;
	memnew_placement(_data._mem, Signal(p_signal));
}

Variant::Variant(const Dictionary &p_dictionary) {
	type = DICTIONARY;
	memnew_placement(_data._mem, Dictionary(p_dictionary));
}

Variant::Variant(const Array &p_array) {
	type = ARRAY;
	memnew_placement(_data._mem, Array(p_array));
}

Variant::Variant(const PackedByteArray &p_byte_array) {
	_init_packed(p_byte_array, PACKED_BYTE_ARRAY);
}

Variant::Variant(const PackedInt32Array &p_int32_array) {
	_init_packed(p_int32_array, PACKED_INT32_ARRAY);
}

Variant::Variant(const PackedInt64Array &p_int64_array) {
	_init_packed(p_int64_array, PACKED_INT64_ARRAY);
}

Variant::Variant(const PackedFloat32Array &p_float32_array) {
	_init_packed(p_float32_array, PACKED_FLOAT32_ARRAY);
}

Variant::Variant(const PackedFloat64Array &p_float64_array) {
	_init_packed(p_float64_array, PACKED_FLOAT64_ARRAY);
}

Variant::Variant(const PackedStringArray &p_string_array) {
	_init_packed(p_string_array, PACKED_STRING_ARRAY);
}

Variant::Variant(const PackedVector2Array &p_vector2_array) {
	_init_packed(p_vector2_array, PACKED_VECTOR2_ARRAY);
}

Variant::Variant(const PackedVector3Array &p_vector3_array) {
	_init_packed(p_vector3_array, PACKED_VECTOR3_ARRAY);
}

Variant::Variant(const PackedColorArray &p_color_array) {
	_init_packed(p_color_array, PACKED_COLOR_ARRAY);
}

Variant::Variant(const PackedVector4Array &p_vector4_array) {
	_init_packed(p_vector4_array, PACKED_VECTOR4_ARRAY);
}

Variant::Variant(const Vector<Plane> &p_array) {
	type = ARRAY;
	Array *plane_array = memnew_placement(_data._mem, Array);
	plane_array->resize(int(p_array.size()));
	for (int i = 0; i < int(p_array.size()); i++) {
		plane_array->operator[](i) = Variant(p_array[i]);
	}
}

Variant::Variant(const Vector<Face3> &p_faces) {
	PackedVector3Array vertices;
	const int64_t count = p_faces.size();
	if (count > 0) {
		vertices.resize(count * 3);
		Vector3 *w = vertices.ptrw();
		const Face3 *r = p_faces.ptr();
		for (int64_t i = 0; i < count; i++) {
			for (int j = 0; j < 3; j++) {
				w[i * 3 + j] = r[i].vertex[j];
			}
		}
	}
	_init_packed(vertices, PACKED_VECTOR3_ARRAY);
}

Variant::Variant(const Vector<Variant> &p_array) {
	type = ARRAY;
	Array *variants = memnew_placement(_data._mem, Array);
	variants->resize(int(p_array.size()));
	for (int i = 0; i < int(p_array.size()); i++) {
		variants->operator[](i) = p_array[i];
	}
}

Variant::Variant(const Vector<StringName> &p_array) {
	PackedStringArray names;
	const int size = int(p_array.size());
	names.resize(size);
	String *w = names.ptrw();
	for (int i = 0; i < size; i++) {
		w[i] = String(p_array[i]);
	}
	_init_packed(names, PACKED_STRING_ARRAY);
}

Variant::Variant(const IPAddress &p_address) {
	type = STRING;
	memnew_placement(_data._mem, String(p_address));
}

/* Queries. */

bool Variant::is_ref_counted() const {
	return type == OBJECT && _get_obj().id.is_ref_counted();
}

bool Variant::is_type_shared(Variant::Type p_type) {
	switch (p_type) {
		case OBJECT:
		case ARRAY:
		case DICTIONARY:
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			return true;
		default:
			return false;
	}
}

bool Variant::is_shared() const {
	return is_type_shared(type);
}

bool Variant::is_null() const {
	// A freed object still counts as not null: only the pointer is looked at.
	return !(type == OBJECT && _get_obj().obj != nullptr);
}

Object *Variant::get_validated_object() const {
	if (type == OBJECT) {
		return ObjectDB::get_instance(_get_obj().id);
	}
	return nullptr;
}

Object *Variant::get_validated_object_with_check(bool &r_previously_freed) const {
	if (type == OBJECT) {
		Object *instance = ObjectDB::get_instance(_get_obj().id);
		r_previously_freed = instance == nullptr && _get_obj().id != ObjectID();
		return instance;
	}
	r_previously_freed = false;
	return nullptr;
}

/*************************************************************************/
/*  Conversions                                                          */
/*************************************************************************/

// Float to integer truncated toward zero; NaN gives 0 and values beyond the
// range saturate, where a plain cast would be undefined.
static _FORCE_INLINE_ int64_t truncate_to_int64(double p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	if (p_value >= 9223372036854775808.0) {
		return std::numeric_limits<int64_t>::max();
	}
	if (p_value < -9223372036854775808.0) {
		return std::numeric_limits<int64_t>::min();
	}
	return int64_t(p_value);
}

// Values from 2^63 up to below 2^64 keep their value; negative values wrap
// modulo 2^64.
static _FORCE_INLINE_ uint64_t truncate_to_uint64(double p_value) {
	if (p_value >= 9223372036854775808.0) {
		if (p_value >= 18446744073709551616.0) {
			return std::numeric_limits<uint64_t>::max();
		}
		return uint64_t(p_value);
	}
	return uint64_t(truncate_to_int64(p_value));
}

Variant::operator int64_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return _data._int;
		case FLOAT:
			return truncate_to_int64(_data._float);
		case STRING:
			return _mem_as<String>()->to_int();
		default:
			return 0;
	}
}

Variant::operator uint64_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return uint64_t(_data._int);
		case FLOAT:
			return truncate_to_uint64(_data._float);
		case STRING:
			return uint64_t(_mem_as<String>()->to_int());
		default:
			return 0;
	}
}

Variant::operator int32_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return int32_t(uint32_t(uint64_t(_data._int)));
		case FLOAT:
			return Math::truncate_to_int32(_data._float);
		case STRING:
			return int32_t(uint32_t(uint64_t(_mem_as<String>()->to_int())));
		default:
			return 0;
	}
}

Variant::operator uint32_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return uint32_t(uint64_t(_data._int));
		case FLOAT:
			return uint32_t(uint64_t(truncate_to_int64(_data._float)));
		case STRING:
			return uint32_t(uint64_t(_mem_as<String>()->to_int()));
		default:
			return 0;
	}
}

// The 16-bit conversions share one rule.
Variant::operator int16_t() const {
	return int16_t(operator uint16_t());
}

Variant::operator uint16_t() const {
	switch (type) {
		case FLOAT:
			return uint16_t(uint32_t(Math::truncate_to_int32(_data._float)) & 0xFFFF);
		default:
			return uint16_t(operator uint32_t() & 0xFFFF);
	}
}

Variant::operator int8_t() const {
	return int8_t(operator uint8_t());
}

Variant::operator uint8_t() const {
	switch (type) {
		case FLOAT:
			return uint8_t(uint32_t(Math::truncate_to_int32(_data._float)) & 0xFF);
		default:
			return uint8_t(operator uint32_t() & 0xFF);
	}
}

Variant::operator bool() const {
	return booleanize();
}

Variant::operator ObjectID() const {
	if (type == INT) {
		return ObjectID(_data._int);
	} else if (type == OBJECT) {
		return _get_obj().id;
	}
	return ObjectID();
}

Variant::operator float() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0f : 0.0f;
		case INT:
			return float(_data._int);
		case FLOAT:
			return float(_data._float);
		case STRING:
			return float(_mem_as<String>()->to_float());
		default:
			return 0;
	}
}

Variant::operator double() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0 : 0.0;
		case INT:
			return double(_data._int);
		case FLOAT:
			return _data._float;
		case STRING:
			return _mem_as<String>()->to_float();
		default:
			return 0;
	}
}

Variant::operator String() const {
	return stringify(0);
}

Variant::operator StringName() const {
	if (type == STRING_NAME) {
		return *_mem_as<StringName>();
	} else if (type == STRING) {
		return StringName(*_mem_as<String>());
	}
	return StringName();
}

// Integer components become floats by rounding to nearest; float components
// become integers by truncation toward zero.
static _FORCE_INLINE_ int32_t truncate_component(real_t p_value) {
	return Math::truncate_to_int32(double(p_value));
}

Variant::operator Vector2() const {
	switch (type) {
		case VECTOR2:
			return *_mem_as<Vector2>();
		case VECTOR2I: {
			const Vector2i &v = *_mem_as<Vector2i>();
			return Vector2(real_t(v.x), real_t(v.y));
		}
		case VECTOR3: {
			const Vector3 &v = *_mem_as<Vector3>();
			return Vector2(v.x, v.y);
		}
		case VECTOR3I: {
			const Vector3i &v = *_mem_as<Vector3i>();
			return Vector2(real_t(v.x), real_t(v.y));
		}
		case VECTOR4: {
			const Vector4 &v = *_mem_as<Vector4>();
			return Vector2(v.x, v.y);
		}
		case VECTOR4I: {
			const Vector4i &v = *_mem_as<Vector4i>();
			return Vector2(real_t(v.x), real_t(v.y));
		}
		default:
			return Vector2();
	}
}

Variant::operator Vector2i() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *_mem_as<Vector2>();
			return Vector2i(truncate_component(v.x), truncate_component(v.y));
		}
		case VECTOR2I:
			return *_mem_as<Vector2i>();
		case VECTOR3: {
			const Vector3 &v = *_mem_as<Vector3>();
			return Vector2i(truncate_component(v.x), truncate_component(v.y));
		}
		case VECTOR3I: {
			// Through single-precision floats: components beyond 2^24 can change.
			const Vector3i &v = *_mem_as<Vector3i>();
			return Vector2i(truncate_component(real_t(v.x)), truncate_component(real_t(v.y)));
		}
		case VECTOR4: {
			const Vector4 &v = *_mem_as<Vector4>();
			return Vector2i(truncate_component(v.x), truncate_component(v.y));
		}
		case VECTOR4I: {
			const Vector4i &v = *_mem_as<Vector4i>();
			return Vector2i(truncate_component(real_t(v.x)), truncate_component(real_t(v.y)));
		}
		default:
			return Vector2i();
	}
}

Variant::operator Vector3() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *_mem_as<Vector2>();
			return Vector3(v.x, v.y, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *_mem_as<Vector2i>();
			return Vector3(real_t(v.x), real_t(v.y), 0);
		}
		case VECTOR3:
			return *_mem_as<Vector3>();
		case VECTOR3I: {
			const Vector3i &v = *_mem_as<Vector3i>();
			return Vector3(real_t(v.x), real_t(v.y), real_t(v.z));
		}
		case VECTOR4: {
			const Vector4 &v = *_mem_as<Vector4>();
			return Vector3(v.x, v.y, v.z);
		}
		case VECTOR4I: {
			const Vector4i &v = *_mem_as<Vector4i>();
			return Vector3(real_t(v.x), real_t(v.y), real_t(v.z));
		}
		default:
			return Vector3();
	}
}

Variant::operator Vector3i() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *_mem_as<Vector2>();
			return Vector3i(truncate_component(v.x), truncate_component(v.y), 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *_mem_as<Vector2i>();
			return Vector3i(v.x, v.y, 0);
		}
		case VECTOR3: {
			const Vector3 &v = *_mem_as<Vector3>();
			return Vector3i(truncate_component(v.x), truncate_component(v.y), truncate_component(v.z));
		}
		case VECTOR3I:
			return *_mem_as<Vector3i>();
		case VECTOR4: {
			const Vector4 &v = *_mem_as<Vector4>();
			return Vector3i(truncate_component(v.x), truncate_component(v.y), truncate_component(v.z));
		}
		case VECTOR4I: {
			const Vector4i &v = *_mem_as<Vector4i>();
			return Vector3i(v.x, v.y, v.z);
		}
		default:
			return Vector3i();
	}
}

Variant::operator Vector4() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *_mem_as<Vector2>();
			return Vector4(v.x, v.y, 0, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *_mem_as<Vector2i>();
			return Vector4(real_t(v.x), real_t(v.y), 0, 0);
		}
		case VECTOR3: {
			const Vector3 &v = *_mem_as<Vector3>();
			return Vector4(v.x, v.y, v.z, 0);
		}
		case VECTOR3I: {
			const Vector3i &v = *_mem_as<Vector3i>();
			return Vector4(real_t(v.x), real_t(v.y), real_t(v.z), 0);
		}
		case VECTOR4:
			return *_mem_as<Vector4>();
		case VECTOR4I: {
			const Vector4i &v = *_mem_as<Vector4i>();
			return Vector4(real_t(v.x), real_t(v.y), real_t(v.z), real_t(v.w));
		}
		default:
			return Vector4();
	}
}

Variant::operator Vector4i() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *_mem_as<Vector2>();
			return Vector4i(truncate_component(v.x), truncate_component(v.y), 0, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *_mem_as<Vector2i>();
			return Vector4i(v.x, v.y, 0, 0);
		}
		case VECTOR3: {
			const Vector3 &v = *_mem_as<Vector3>();
			return Vector4i(truncate_component(v.x), truncate_component(v.y), truncate_component(v.z), 0);
		}
		case VECTOR3I: {
			const Vector3i &v = *_mem_as<Vector3i>();
			return Vector4i(v.x, v.y, v.z, 0);
		}
		case VECTOR4: {
			const Vector4 &v = *_mem_as<Vector4>();
			return Vector4i(truncate_component(v.x), truncate_component(v.y), truncate_component(v.z), truncate_component(v.w));
		}
		case VECTOR4I:
			return *_mem_as<Vector4i>();
		default:
			return Vector4i();
	}
}

Variant::operator Rect2() const {
	if (type == RECT2) {
		return *_mem_as<Rect2>();
	} else if (type == RECT2I) {
		const Rect2i &r = *_mem_as<Rect2i>();
		return Rect2(real_t(r.position.x), real_t(r.position.y), real_t(r.size.x), real_t(r.size.y));
	}
	return Rect2();
}

Variant::operator Rect2i() const {
	if (type == RECT2I) {
		return *_mem_as<Rect2i>();
	} else if (type == RECT2) {
		const Rect2 &r = *_mem_as<Rect2>();
		return Rect2i(truncate_component(r.position.x), truncate_component(r.position.y), truncate_component(r.size.x), truncate_component(r.size.y));
	}
	return Rect2i();
}

Variant::operator Plane() const {
	if (type == PLANE) {
		return *_mem_as<Plane>();
	}
	return Plane();
}

Variant::operator ::AABB() const {
	if (type == AABB) {
		return *_data._aabb;
	}
	return ::AABB();
}

Variant::operator Quaternion() const {
	if (type == QUATERNION) {
		return *_mem_as<Quaternion>();
	} else if (type == BASIS) {
		return _data._basis->get_quaternion();
	} else if (type == TRANSFORM3D) {
		return _data._transform3d->basis.get_quaternion();
	}
	return Quaternion();
}

Variant::operator Basis() const {
	if (type == BASIS) {
		return *_data._basis;
	} else if (type == QUATERNION) {
		Basis basis;
		basis.set_quaternion(*_mem_as<Quaternion>());
		return basis;
	} else if (type == TRANSFORM3D) {
		return _data._transform3d->basis;
	}
	return Basis();
}

Variant::operator Transform2D() const {
	if (type == TRANSFORM2D) {
		return *_data._transform2d;
	} else if (type == TRANSFORM3D) {
		const Transform3D &t = *_data._transform3d;
		Transform2D m;
		m.columns[0][0] = t.basis.rows[0][0];
		m.columns[0][1] = t.basis.rows[1][0];
		m.columns[1][0] = t.basis.rows[0][1];
		m.columns[1][1] = t.basis.rows[1][1];
		m.columns[2][0] = t.origin[0];
		m.columns[2][1] = t.origin[1];
		return m;
	}
	return Transform2D();
}

Variant::operator Transform3D() const {
	switch (type) {
		case TRANSFORM3D:
			return *_data._transform3d;
		case TRANSFORM2D: {
			const Transform2D &t = *_data._transform2d;
			Transform3D m;
			m.basis.rows[0][0] = t.columns[0][0];
			m.basis.rows[1][0] = t.columns[0][1];
			m.basis.rows[0][1] = t.columns[1][0];
			m.basis.rows[1][1] = t.columns[1][1];
			m.origin[0] = t.columns[2][0];
			m.origin[1] = t.columns[2][1];
			return m;
		}
		case QUATERNION: {
			Transform3D m;
			m.basis.set_quaternion(*_mem_as<Quaternion>());
			return m;
		}
		case BASIS: {
			Transform3D m;
			m.basis = *_data._basis;
			return m;
		}
		case PROJECTION:
			return Transform3D(*_data._projection);
		default:
			return Transform3D();
	}
}

Variant::operator Projection() const {
	switch (type) {
		case PROJECTION:
			return *_data._projection;
		case TRANSFORM3D:
			return Projection(*_data._transform3d);
		case TRANSFORM2D:
		case QUATERNION:
		case BASIS:
			return Projection(operator Transform3D());
		default:
			return Projection();
	}
}

Variant::operator Color() const {
	if (type == COLOR) {
		return *_mem_as<Color>();
	} else if (type == STRING) {
		const String &text = *_mem_as<String>();
		if (Color::html_is_valid(text)) {
			return Color::html(text);
		}
		return Color::named(text);
	} else if (type == INT) {
		return Color::hex(uint32_t(operator int32_t()));
	}
	return Color();
}

Variant::operator NodePath() const {
	if (type == NODE_PATH) {
		return *_mem_as<NodePath>();
	} else if (type == STRING) {
		return NodePath(*_mem_as<String>());
	}
	return NodePath();
}

Variant::operator ::RID() const {
	if (type == RID) {
		return *_mem_as<::RID>();
	} else if (type == OBJECT && _get_obj().obj != nullptr) {
		// A plain object that has been freed is never called into.
		Object *object = get_validated_object();
		if (object) {
			Callable::CallError ce;
			const Variant ret = object->callp(StringName("get_rid"), nullptr, 0, ce);
			if (ce.error == Callable::CallError::CALL_OK && ret.get_type() == Variant::RID) {
				return ret;
			}
		}
	}
	return ::RID();
}

Variant::operator Object *() const {
	if (type == OBJECT) {
		return _get_obj().obj;
	}
	return nullptr;
}

Variant::operator Callable() const {
	if (type == CALLABLE) {
		return *_mem_as<Callable>();
	}
	return Callable();
}

Variant::operator Signal() const {
	if (type == SIGNAL) {
		return *_mem_as<Signal>();
	}
	return Signal();
}

Variant::operator Dictionary() const {
	if (type == DICTIONARY) {
		return *_mem_as<Dictionary>();
	}
	return Dictionary();
}

/* Packed array conversions: element by element through a temporary Variant. */

// The element type of each array type, and how one element becomes a Variant.
template <typename T>
struct ElementwiseArrayTraits;

template <typename E>
struct ElementwiseArrayTraits<Vector<E>> {
	typedef E Element;
	static _FORCE_INLINE_ int64_t size(const Vector<E> &p_array) { return p_array.size(); }
	static _FORCE_INLINE_ Variant get(const Vector<E> &p_array, int64_t p_index) { return Variant(p_array.get(p_index)); }
};

template <>
struct ElementwiseArrayTraits<Array> {
	typedef Variant Element;
	static _FORCE_INLINE_ int64_t size(const Array &p_array) { return p_array.size(); }
	static _FORCE_INLINE_ Variant get(const Array &p_array, int64_t p_index) { return p_array.get(int(p_index)); }
};

template <typename To, typename From>
To elementwise_convert(const From &p_from) {
	typedef typename ElementwiseArrayTraits<To>::Element ToElement;
	To to;
	to.resize(ElementwiseArrayTraits<From>::size(p_from));
	for (int64_t i = 0; i < ElementwiseArrayTraits<From>::size(p_from); i++) {
		const Variant element = ElementwiseArrayTraits<From>::get(p_from, i);
		to.set(i, static_cast<ToElement>(element));
	}
	return to;
}

template <typename From>
Array elementwise_convert_to_array(const From &p_from) {
	Array to;
	to.resize(int(p_from.size()));
	for (int64_t i = 0; i < p_from.size(); i++) {
		to.set(int(i), Variant(p_from.get(i)));
	}
	return to;
}

template <typename To>
To elementwise_convert_variant(const Variant &p_variant);

template <typename To>
static To _elementwise_convert_packed_source(const Variant &p_variant) {
	switch (p_variant.get_type()) {
		case Variant::ARRAY:
			return elementwise_convert<To>(Array(p_variant));
#define ELEMENTWISE_CASE(m_type, m_array)                       \
	case Variant::m_type: {                                     \
		if constexpr (std::is_same_v<To, m_array>) {            \
			return m_array(p_variant);                          \
		} else {                                                \
			return elementwise_convert<To>(m_array(p_variant)); \
		}                                                       \
	}
			ELEMENTWISE_CASE(PACKED_BYTE_ARRAY, PackedByteArray)
			ELEMENTWISE_CASE(PACKED_INT32_ARRAY, PackedInt32Array)
			ELEMENTWISE_CASE(PACKED_INT64_ARRAY, PackedInt64Array)
			ELEMENTWISE_CASE(PACKED_FLOAT32_ARRAY, PackedFloat32Array)
			ELEMENTWISE_CASE(PACKED_FLOAT64_ARRAY, PackedFloat64Array)
			ELEMENTWISE_CASE(PACKED_STRING_ARRAY, PackedStringArray)
			ELEMENTWISE_CASE(PACKED_VECTOR2_ARRAY, PackedVector2Array)
			ELEMENTWISE_CASE(PACKED_VECTOR3_ARRAY, PackedVector3Array)
			ELEMENTWISE_CASE(PACKED_COLOR_ARRAY, PackedColorArray)
			ELEMENTWISE_CASE(PACKED_VECTOR4_ARRAY, PackedVector4Array)
#undef ELEMENTWISE_CASE
		default:
			return To();
	}
}

template <typename To>
To elementwise_convert_variant(const Variant &p_variant) {
	return _elementwise_convert_packed_source<To>(p_variant);
}

template <>
Array elementwise_convert_variant<Array>(const Variant &p_variant) {
	switch (p_variant.get_type()) {
#define ELEMENTWISE_ARRAY_CASE(m_type, m_array)                  \
	case Variant::m_type: {                                      \
		return elementwise_convert_to_array(m_array(p_variant)); \
	}
		ELEMENTWISE_ARRAY_CASE(PACKED_BYTE_ARRAY, PackedByteArray)
		ELEMENTWISE_ARRAY_CASE(PACKED_INT32_ARRAY, PackedInt32Array)
		ELEMENTWISE_ARRAY_CASE(PACKED_INT64_ARRAY, PackedInt64Array)
		ELEMENTWISE_ARRAY_CASE(PACKED_FLOAT32_ARRAY, PackedFloat32Array)
		ELEMENTWISE_ARRAY_CASE(PACKED_FLOAT64_ARRAY, PackedFloat64Array)
		ELEMENTWISE_ARRAY_CASE(PACKED_STRING_ARRAY, PackedStringArray)
		ELEMENTWISE_ARRAY_CASE(PACKED_VECTOR2_ARRAY, PackedVector2Array)
		ELEMENTWISE_ARRAY_CASE(PACKED_VECTOR3_ARRAY, PackedVector3Array)
		ELEMENTWISE_ARRAY_CASE(PACKED_COLOR_ARRAY, PackedColorArray)
		ELEMENTWISE_ARRAY_CASE(PACKED_VECTOR4_ARRAY, PackedVector4Array)
#undef ELEMENTWISE_ARRAY_CASE
		case Variant::ARRAY:
			return Array(p_variant);
		default:
			return Array();
	}
}

Variant::operator Array() const {
	if (type == ARRAY) {
		return *_mem_as<Array>();
	}
	return elementwise_convert_variant<Array>(*this);
}

#define VARIANT_PACKED_CONVERSION(m_array, m_type, m_elem)                \
	Variant::operator m_array() const {                                   \
		if (type == m_type) {                                             \
			return PackedArrayRef<m_elem>::get_array(_data.packed_array); \
		}                                                                 \
		return elementwise_convert_variant<m_array>(*this);               \
	}

VARIANT_PACKED_CONVERSION(PackedByteArray, PACKED_BYTE_ARRAY, uint8_t)
VARIANT_PACKED_CONVERSION(PackedInt32Array, PACKED_INT32_ARRAY, int32_t)
VARIANT_PACKED_CONVERSION(PackedInt64Array, PACKED_INT64_ARRAY, int64_t)
VARIANT_PACKED_CONVERSION(PackedFloat32Array, PACKED_FLOAT32_ARRAY, float)
VARIANT_PACKED_CONVERSION(PackedFloat64Array, PACKED_FLOAT64_ARRAY, double)
VARIANT_PACKED_CONVERSION(PackedStringArray, PACKED_STRING_ARRAY, String)
VARIANT_PACKED_CONVERSION(PackedVector2Array, PACKED_VECTOR2_ARRAY, Vector2)
VARIANT_PACKED_CONVERSION(PackedVector3Array, PACKED_VECTOR3_ARRAY, Vector3)
VARIANT_PACKED_CONVERSION(PackedColorArray, PACKED_COLOR_ARRAY, Color)
VARIANT_PACKED_CONVERSION(PackedVector4Array, PACKED_VECTOR4_ARRAY, Vector4)
#undef VARIANT_PACKED_CONVERSION

Variant::operator Vector<::RID>() const {
	const Array va = operator Array();
	Vector<::RID> rids;
	rids.resize(va.size());
	for (int i = 0; i < va.size(); i++) {
		rids.write[i] = va[i];
	}
	return rids;
}

Variant::operator Vector<Plane>() const {
	const Array va = operator Array();
	Vector<Plane> planes;
	const int va_size = va.size();
	if (va_size == 0) {
		return planes;
	}
	planes.resize(va_size);
	Plane *w = planes.ptrw();
	for (int i = 0; i < va_size; i++) {
		const Variant &element = va[i];
		w[i] = element.get_type() == PLANE ? *element._mem_as<Plane>() : Plane();
	}
	return planes;
}

Variant::operator Vector<Variant>() const {
	const Array va = operator Array();
	Vector<Variant> variants;
	const int va_size = va.size();
	variants.resize(va_size);
	for (int i = 0; i < va_size; i++) {
		variants.write[i] = va[i];
	}
	return variants;
}

Variant::operator IPAddress() const {
	if (type == PACKED_FLOAT32_ARRAY || type == PACKED_INT32_ARRAY || type == PACKED_FLOAT64_ARRAY || type == PACKED_INT64_ARRAY || type == PACKED_BYTE_ARRAY) {
		const PackedInt32Array addr = operator PackedInt32Array();
		if (addr.size() == 4) {
			return IPAddress(uint32_t(addr.get(0)), uint32_t(addr.get(1)), uint32_t(addr.get(2)), uint32_t(addr.get(3)));
		}
	}
	return IPAddress(stringify(0));
}

/* Convertibility tables. */

bool Variant::can_convert(Variant::Type p_type_from, Variant::Type p_type_to) {
	if (p_type_from == p_type_to) {
		return true;
	}
	if (p_type_to == NIL) { // Nil can be assigned anything.
		return true;
	}
	if (p_type_from == NIL) {
		return (p_type_to == OBJECT);
	}

	// Each list ends with NIL; the STRING row lists the refused types instead.
	const Type *valid_types = nullptr;
	const Type *invalid_types = nullptr;

	switch (p_type_to) {
		case BOOL: {
			static const Type valid[] = { INT, FLOAT, STRING, NIL };
			valid_types = valid;
		} break;
		case INT: {
			static const Type valid[] = { BOOL, FLOAT, STRING, NIL };
			valid_types = valid;
		} break;
		case FLOAT: {
			static const Type valid[] = { BOOL, INT, STRING, NIL };
			valid_types = valid;
		} break;
		case STRING: {
			static const Type invalid[] = { OBJECT, NIL };
			invalid_types = invalid;
		} break;
		case VECTOR2: {
			static const Type valid[] = { VECTOR2I, NIL };
			valid_types = valid;
		} break;
		case VECTOR2I: {
			static const Type valid[] = { VECTOR2, NIL };
			valid_types = valid;
		} break;
		case RECT2: {
			static const Type valid[] = { RECT2I, NIL };
			valid_types = valid;
		} break;
		case RECT2I: {
			static const Type valid[] = { RECT2, NIL };
			valid_types = valid;
		} break;
		case TRANSFORM2D: {
			static const Type valid[] = { TRANSFORM3D, NIL };
			valid_types = valid;
		} break;
		case VECTOR3: {
			static const Type valid[] = { VECTOR3I, NIL };
			valid_types = valid;
		} break;
		case VECTOR3I: {
			static const Type valid[] = { VECTOR3, NIL };
			valid_types = valid;
		} break;
		case VECTOR4: {
			static const Type valid[] = { VECTOR4I, NIL };
			valid_types = valid;
		} break;
		case VECTOR4I: {
			static const Type valid[] = { VECTOR4, NIL };
			valid_types = valid;
		} break;
		case QUATERNION: {
			static const Type valid[] = { BASIS, NIL };
			valid_types = valid;
		} break;
		case BASIS: {
			static const Type valid[] = { QUATERNION, NIL };
			valid_types = valid;
		} break;
		case TRANSFORM3D: {
			static const Type valid[] = { TRANSFORM2D, QUATERNION, BASIS, PROJECTION, NIL };
			valid_types = valid;
		} break;
		case PROJECTION: {
			static const Type valid[] = { TRANSFORM3D, NIL };
			valid_types = valid;
		} break;
		case COLOR: {
			static const Type valid[] = { STRING, INT, NIL };
			valid_types = valid;
		} break;
		case RID: {
			static const Type valid[] = { OBJECT, NIL };
			valid_types = valid;
		} break;
		case STRING_NAME: {
			static const Type valid[] = { STRING, NIL };
			valid_types = valid;
		} break;
		case NODE_PATH: {
			static const Type valid[] = { STRING, NIL };
			valid_types = valid;
		} break;
		case ARRAY: {
			static const Type valid[] = { PACKED_BYTE_ARRAY, PACKED_INT32_ARRAY, PACKED_INT64_ARRAY, PACKED_FLOAT32_ARRAY, PACKED_FLOAT64_ARRAY, PACKED_STRING_ARRAY, PACKED_COLOR_ARRAY, PACKED_VECTOR2_ARRAY, PACKED_VECTOR3_ARRAY, PACKED_VECTOR4_ARRAY, NIL };
			valid_types = valid;
		} break;
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY: {
			static const Type valid[] = { ARRAY, NIL };
			valid_types = valid;
		} break;
		default: {
		}
	}

	if (valid_types) {
		for (int i = 0; valid_types[i] != NIL; i++) {
			if (p_type_from == valid_types[i]) {
				return true;
			}
		}
	} else if (invalid_types) {
		for (int i = 0; invalid_types[i] != NIL; i++) {
			if (p_type_from == invalid_types[i]) {
				return false;
			}
		}
		return true;
	}
	return false;
}

bool Variant::can_convert_strict(Variant::Type p_type_from, Variant::Type p_type_to) {
	if (p_type_from == p_type_to) {
		return true;
	}
	if (p_type_to == NIL) { // Nil can be assigned anything.
		return true;
	}
	if (p_type_from == NIL) {
		return (p_type_to == OBJECT);
	}

	// Only the scalar and text rows differ from the lenient table.
	switch (p_type_to) {
		case BOOL:
			return p_type_from == INT || p_type_from == FLOAT;
		case INT:
			return p_type_from == BOOL || p_type_from == FLOAT;
		case FLOAT:
			return p_type_from == BOOL || p_type_from == INT;
		case STRING:
			return p_type_from == NODE_PATH || p_type_from == STRING_NAME;
		default:
			return can_convert(p_type_from, p_type_to);
	}
}

/*************************************************************************/
/*  Names and text                                                       */
/*************************************************************************/

static const char *const variant_type_names[Variant::VARIANT_MAX] = {
	"Nil",
	"bool",
	"int",
	"float",
	"String",
	"Vector2",
	"Vector2i",
	"Rect2",
	"Rect2i",
	"Vector3",
	"Vector3i",
	"Transform2D",
	"Vector4",
	"Vector4i",
	"Plane",
	"Quaternion",
	"AABB",
	"Basis",
	"Transform3D",
	"Projection",
	"Color",
	"StringName",
	"NodePath",
	"RID",
	"Object",
	"Callable",
	"Signal",
	"Dictionary",
	"Array",
	"PackedByteArray",
	"PackedInt32Array",
	"PackedInt64Array",
	"PackedFloat32Array",
	"PackedFloat64Array",
	"PackedStringArray",
	"PackedVector2Array",
	"PackedVector3Array",
	"PackedColorArray",
	"PackedVector4Array",
};

String Variant::get_type_name(Variant::Type p_type) {
	if (uint32_t(p_type) >= uint32_t(VARIANT_MAX)) {
		return String();
	}
	return String(variant_type_names[p_type]);
}

Variant::Type Variant::get_type_by_name(const String &p_type_name) {
	// Built once, by one thread; concurrent first callers wait for it.
	static const HashMap<String, Type> *type_names = []() {
		HashMap<String, Type> *names = memnew((HashMap<String, Type>));
		for (int i = 0; i < VARIANT_MAX; i++) {
			names->insert(get_type_name(Type(i)), Type(i));
		}
		return names;
	}();

	const Type *ptr = type_names->getptr(p_type_name);
	return ptr ? *ptr : VARIANT_MAX;
}

// One key and one value of a dictionary, as text.
struct _VariantStrPair {
	String key;
	String value;
};

template <>
struct is_zero_constructible<_VariantStrPair> : std::true_type {};

String Variant::_stringify_quoted(const Variant &p_variant, int p_recursion_count) {
	String text = p_variant.stringify(p_recursion_count);
	switch (p_variant.get_type()) {
		case STRING:
			return text.c_escape().quote();
		case STRING_NAME:
			return "&" + text.c_escape().quote();
		case NODE_PATH:
			return "^" + text.c_escape().quote();
		default:
			return text;
	}
}

String Variant::to_construct_text() const {
	String text;
	VariantWriter::write_to_string(*this, text);
	return text;
}

String Variant::to_json_text() const {
	return JSON::stringify(*this, "", true, false);
}

String Variant::stringify(int recursion_count) const {
	// Elements of a packed array are written as their natural Variant type would
	// be inside a container, at the unchanged depth.
	auto stringify_packed = [recursion_count](const auto &p_array) {
		String str("[");
		for (int64_t i = 0; i < p_array.size(); i++) {
			if (i > 0) {
				str += ", ";
			}
			str += _stringify_quoted(Variant(p_array[i]), recursion_count);
		}
		str += "]";
		return str;
	};

	switch (type) {
		case NIL:
			return "<null>";
		case BOOL:
			return _data._bool ? "true" : "false";
		case INT:
			return itos(_data._int);
		case FLOAT:
			return String::num_auto(_data._float, true);
		case STRING:
			return *_mem_as<String>();
		case VECTOR2:
			return String(*_mem_as<Vector2>());
		case VECTOR2I:
			return String(*_mem_as<Vector2i>());
		case RECT2:
			return String(*_mem_as<Rect2>());
		case RECT2I:
			return String(*_mem_as<Rect2i>());
		case TRANSFORM2D:
			return String(*_data._transform2d);
		case VECTOR3:
			return String(*_mem_as<Vector3>());
		case VECTOR3I:
			return String(*_mem_as<Vector3i>());
		case VECTOR4:
			return String(*_mem_as<Vector4>());
		case VECTOR4I:
			return String(*_mem_as<Vector4i>());
		case PLANE:
			return String(*_mem_as<Plane>());
		case AABB:
			return String(*_data._aabb);
		case QUATERNION:
			return String(*_mem_as<Quaternion>());
		case BASIS:
			return String(*_data._basis);
		case TRANSFORM3D:
			return String(*_data._transform3d);
		case PROJECTION:
			return String(*_data._projection);
		case COLOR:
			return String(*_mem_as<Color>());
		case STRING_NAME:
			return String(*_mem_as<StringName>());
		case NODE_PATH:
			return String(*_mem_as<NodePath>());
		case RID:
			return "RID(" + itos(int64_t(_mem_as<::RID>()->get_id())) + ")";
		case OBJECT: {
			const ObjData &od = _get_obj();
			if (od.obj == nullptr) {
				return "<Object#null>";
			}
			// A reference-counted object is kept alive by this Variant.
			if (od.id.is_ref_counted()) {
				return od.obj->to_string();
			}
			Object *object = ObjectDB::get_instance(od.id);
			if (object == nullptr) {
				return "<Freed Object>";
			}
			return object->to_string();
		}
		case CALLABLE:
			return String(*_mem_as<Callable>());
		case SIGNAL:
			return String(*_mem_as<Signal>());
		case DICTIONARY: {
			ERR_FAIL_COND_V_MSG(recursion_count > 100, "{ ... }", "Maximum dictionary recursion reached!");
			const Dictionary &d = *_mem_as<Dictionary>();

			Vector<_VariantStrPair> pairs;
			for (const KeyValue<Variant, Variant> &kv : d) {
				_VariantStrPair sp;
				sp.key = _stringify_quoted(kv.key, recursion_count + 1);
				sp.value = _stringify_quoted(kv.value, recursion_count + 1);
				pairs.push_back(sp);
			}

			String str("{ ");
			for (int64_t i = 0; i < pairs.size(); i++) {
				if (i > 0) {
					str += ", ";
				}
				str += pairs[i].key + ": " + pairs[i].value;
			}
			str += " }";
			return str;
		}
		case ARRAY: {
			ERR_FAIL_COND_V_MSG(recursion_count > 100, "[...]", "Maximum array recursion reached!");
			const Array &arr = *_mem_as<Array>();
			String str("[");
			for (int i = 0; i < arr.size(); i++) {
				if (i > 0) {
					str += ", ";
				}
				str += _stringify_quoted(arr[i], recursion_count + 1);
			}
			str += "]";
			return str;
		}
		case PACKED_BYTE_ARRAY:
			return stringify_packed(PackedArrayRef<uint8_t>::get_array(_data.packed_array));
		case PACKED_INT32_ARRAY:
			return stringify_packed(PackedArrayRef<int32_t>::get_array(_data.packed_array));
		case PACKED_INT64_ARRAY:
			return stringify_packed(PackedArrayRef<int64_t>::get_array(_data.packed_array));
		case PACKED_FLOAT32_ARRAY:
			return stringify_packed(PackedArrayRef<float>::get_array(_data.packed_array));
		case PACKED_FLOAT64_ARRAY:
			return stringify_packed(PackedArrayRef<double>::get_array(_data.packed_array));
		case PACKED_STRING_ARRAY:
			return stringify_packed(PackedArrayRef<String>::get_array(_data.packed_array));
		case PACKED_VECTOR2_ARRAY:
			return stringify_packed(PackedArrayRef<Vector2>::get_array(_data.packed_array));
		case PACKED_VECTOR3_ARRAY:
			return stringify_packed(PackedArrayRef<Vector3>::get_array(_data.packed_array));
		case PACKED_COLOR_ARRAY:
			return stringify_packed(PackedArrayRef<Color>::get_array(_data.packed_array));
		case PACKED_VECTOR4_ARRAY:
			return stringify_packed(PackedArrayRef<Vector4>::get_array(_data.packed_array));
		default:
			return "<" + get_type_name(type) + ">";
	}
}

/*************************************************************************/
/*  Hashing                                                              */
/*************************************************************************/

template <typename T>
static _FORCE_INLINE_ uint32_t hash_reals(const T *p_components, int p_count, uint32_t p_hash) {
	for (int i = 0; i < p_count; i++) {
		p_hash = hash_murmur3_one_float(p_components[i], p_hash);
	}
	return p_hash;
}

template <typename T>
static _FORCE_INLINE_ uint32_t hash_ints(const T *p_components, int p_count, uint32_t p_hash) {
	for (int i = 0; i < p_count; i++) {
		p_hash = hash_murmur3_one_32(uint32_t(p_components[i]), p_hash);
	}
	return p_hash;
}

template <typename T>
static _FORCE_INLINE_ uint32_t hash_packed_buffer(const Vector<T> &p_array) {
	const int64_t len = p_array.size();
	if (likely(len)) {
		return hash_murmur3_buffer(p_array.ptr(), int(len * int64_t(sizeof(T))), HASH_MURMUR3_SEED);
	}
	return hash_murmur3_one_64(0, HASH_MURMUR3_SEED);
}

// Arrays of vectors and colours: every component of every element.
template <typename T, int COMPONENTS>
static _FORCE_INLINE_ uint32_t hash_packed_components(const Vector<T> &p_array) {
	uint32_t h = HASH_MURMUR3_SEED;
	const int64_t len = p_array.size();
	const T *r = p_array.ptr();
	for (int64_t i = 0; i < len; i++) {
		for (int c = 0; c < COMPONENTS; c++) {
			h = hash_murmur3_one_float(r[i][c], h);
		}
	}
	if (len) {
		h = hash_fmix32(h);
	}
	return h;
}

uint32_t Variant::hash() const {
	return recursive_hash(0);
}

uint32_t Variant::recursive_hash(int recursion_count) const {
	switch (type) {
		case NIL:
			return 0;
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return hash_one_uint64(uint64_t(_data._int));
		case FLOAT:
			return hash_murmur3_one_double(_data._float);
		case STRING:
			return _mem_as<String>()->hash();
		case VECTOR2:
			return hash_fmix32(hash_reals(&_mem_as<Vector2>()->x, 2, HASH_MURMUR3_SEED));
		case VECTOR2I:
			return hash_fmix32(hash_ints(&_mem_as<Vector2i>()->x, 2, HASH_MURMUR3_SEED));
		case RECT2:
		case VECTOR4:
		case PLANE:
		case QUATERNION:
			return hash_fmix32(hash_reals(reinterpret_cast<const real_t *>(_data._mem), 4, HASH_MURMUR3_SEED));
		case COLOR:
			return hash_fmix32(hash_reals(&_mem_as<Color>()->r, 4, HASH_MURMUR3_SEED));
		case RECT2I:
		case VECTOR4I:
			return hash_fmix32(hash_ints(reinterpret_cast<const int32_t *>(_data._mem), 4, HASH_MURMUR3_SEED));
		case VECTOR3:
			return hash_fmix32(hash_reals(&_mem_as<Vector3>()->x, 3, HASH_MURMUR3_SEED));
		case VECTOR3I:
			return hash_fmix32(hash_ints(&_mem_as<Vector3i>()->x, 3, HASH_MURMUR3_SEED));
		case TRANSFORM2D:
			return hash_fmix32(hash_reals(&_data._transform2d->columns[0].x, 6, HASH_MURMUR3_SEED));
		case AABB:
			return hash_fmix32(hash_reals(&_data._aabb->position.x, 6, HASH_MURMUR3_SEED));
		case BASIS:
			return hash_fmix32(hash_reals(&_data._basis->rows[0].x, 9, HASH_MURMUR3_SEED));
		case TRANSFORM3D:
			return hash_fmix32(hash_reals(&_data._transform3d->basis.rows[0].x, 12, HASH_MURMUR3_SEED));
		case PROJECTION:
			return hash_fmix32(hash_reals(&_data._projection->columns[0].x, 16, HASH_MURMUR3_SEED));
		case STRING_NAME:
			return _mem_as<StringName>()->hash();
		case NODE_PATH:
			return _mem_as<NodePath>()->hash();
		case RID:
			return hash_one_uint64(_mem_as<::RID>()->get_id());
		case OBJECT:
			return hash_one_uint64(uint64_t(_get_obj().obj));
		case CALLABLE:
			return _mem_as<Callable>()->hash();
		case SIGNAL: {
			const Signal &s = *_mem_as<Signal>();
			const uint32_t h = s.get_name().hash();
			return hash_murmur3_one_64(uint64_t(s.get_object_id()), h);
		}
		case DICTIONARY:
			return _mem_as<Dictionary>()->recursive_hash(recursion_count);
		case ARRAY:
			return _mem_as<Array>()->recursive_hash(recursion_count);
		case PACKED_BYTE_ARRAY:
			return hash_packed_buffer(PackedArrayRef<uint8_t>::get_array(_data.packed_array));
		case PACKED_INT32_ARRAY:
			return hash_packed_buffer(PackedArrayRef<int32_t>::get_array(_data.packed_array));
		case PACKED_INT64_ARRAY:
			return hash_packed_buffer(PackedArrayRef<int64_t>::get_array(_data.packed_array));
		case PACKED_FLOAT32_ARRAY: {
			const PackedFloat32Array &arr = PackedArrayRef<float>::get_array(_data.packed_array);
			const int64_t len = arr.size();
			if (likely(len)) {
				const float *r = arr.ptr();
				uint32_t h = HASH_MURMUR3_SEED;
				for (int64_t i = 0; i < len; i++) {
					h = hash_murmur3_one_float(r[i], h);
				}
				return hash_fmix32(h);
			}
			return hash_murmur3_one_float(0.0f, HASH_MURMUR3_SEED);
		}
		case PACKED_FLOAT64_ARRAY: {
			const PackedFloat64Array &arr = PackedArrayRef<double>::get_array(_data.packed_array);
			const int64_t len = arr.size();
			if (likely(len)) {
				const double *r = arr.ptr();
				uint32_t h = HASH_MURMUR3_SEED;
				for (int64_t i = 0; i < len; i++) {
					h = hash_murmur3_one_double(r[i], h);
				}
				return hash_fmix32(h);
			}
			return hash_murmur3_one_double(0.0, HASH_MURMUR3_SEED);
		}
		case PACKED_STRING_ARRAY: {
			const PackedStringArray &arr = PackedArrayRef<String>::get_array(_data.packed_array);
			const int64_t len = arr.size();
			uint32_t h = HASH_MURMUR3_SEED;
			if (len) {
				const String *r = arr.ptr();
				for (int64_t i = 0; i < len; i++) {
					h = hash_murmur3_one_32(r[i].hash(), h);
				}
				h = hash_fmix32(h);
			}
			return h;
		}
		case PACKED_VECTOR2_ARRAY:
			return hash_packed_components<Vector2, 2>(PackedArrayRef<Vector2>::get_array(_data.packed_array));
		case PACKED_VECTOR3_ARRAY:
			return hash_packed_components<Vector3, 3>(PackedArrayRef<Vector3>::get_array(_data.packed_array));
		case PACKED_COLOR_ARRAY:
			return hash_packed_components<Color, 4>(PackedArrayRef<Color>::get_array(_data.packed_array));
		case PACKED_VECTOR4_ARRAY:
			return hash_packed_components<Vector4, 4>(PackedArrayRef<Vector4>::get_array(_data.packed_array));
		default:
			return 0;
	}
}

/*************************************************************************/
/*  Comparison                                                           */
/*************************************************************************/

template <typename T>
static _FORCE_INLINE_ bool same_components(const T &p_a, const T &p_b) {
	return p_a.is_same(p_b);
}

template <typename T>
static bool packed_same(const Vector<T> &p_a, const Vector<T> &p_b) {
	const int64_t len = p_a.size();
	if (len != p_b.size()) {
		return false;
	}
	const T *l = p_a.ptr();
	const T *r = p_b.ptr();
	for (int64_t i = 0; i < len; i++) {
		if (!Math::is_same(l[i], r[i])) {
			return false;
		}
	}
	return true;
}

template <typename T>
static bool packed_components_same(const Vector<T> &p_a, const Vector<T> &p_b) {
	const int64_t len = p_a.size();
	if (len != p_b.size()) {
		return false;
	}
	const T *l = p_a.ptr();
	const T *r = p_b.ptr();
	for (int64_t i = 0; i < len; i++) {
		if (!l[i].is_same(r[i])) {
			return false;
		}
	}
	return true;
}

bool Variant::hash_compare(const Variant &p_variant, int p_recursion_count, bool p_semantic_comparison) const {
	if (type != p_variant.type) {
		return false;
	}

	switch (type) {
		case INT:
			return _data._int == p_variant._data._int;
		case STRING_NAME:
			return *_mem_as<StringName>() == *p_variant._mem_as<StringName>();
		case FLOAT: {
			const double a = _data._float;
			const double b = p_variant._data._float;
			return a == b || (p_semantic_comparison && std::isnan(a) && std::isnan(b));
		}
		case STRING:
			return *_mem_as<String>() == *p_variant._mem_as<String>();
		case VECTOR2:
			return same_components(*_mem_as<Vector2>(), *p_variant._mem_as<Vector2>());
		case VECTOR2I:
			return *_mem_as<Vector2i>() == *p_variant._mem_as<Vector2i>();
		case RECT2:
			return same_components(*_mem_as<Rect2>(), *p_variant._mem_as<Rect2>());
		case RECT2I:
			return *_mem_as<Rect2i>() == *p_variant._mem_as<Rect2i>();
		case TRANSFORM2D:
			return same_components(*_data._transform2d, *p_variant._data._transform2d);
		case VECTOR3:
			return same_components(*_mem_as<Vector3>(), *p_variant._mem_as<Vector3>());
		case VECTOR3I:
			return *_mem_as<Vector3i>() == *p_variant._mem_as<Vector3i>();
		case VECTOR4:
			return same_components(*_mem_as<Vector4>(), *p_variant._mem_as<Vector4>());
		case VECTOR4I:
			return *_mem_as<Vector4i>() == *p_variant._mem_as<Vector4i>();
		case PLANE:
			return same_components(*_mem_as<Plane>(), *p_variant._mem_as<Plane>());
		case AABB:
			return same_components(*_data._aabb, *p_variant._data._aabb);
		case QUATERNION:
			return same_components(*_mem_as<Quaternion>(), *p_variant._mem_as<Quaternion>());
		case BASIS:
			return same_components(*_data._basis, *p_variant._data._basis);
		case TRANSFORM3D:
			return same_components(*_data._transform3d, *p_variant._data._transform3d);
		case PROJECTION:
			return same_components(*_data._projection, *p_variant._data._projection);
		case COLOR:
			return same_components(*_mem_as<Color>(), *p_variant._mem_as<Color>());
		case DICTIONARY:
			return _mem_as<Dictionary>()->recursive_equal(*p_variant._mem_as<Dictionary>(), p_recursion_count + 1);
		case ARRAY:
			return _mem_as<Array>()->recursive_equal(*p_variant._mem_as<Array>(), p_recursion_count + 1);
		case PACKED_FLOAT32_ARRAY:
			return packed_same(PackedArrayRef<float>::get_array(_data.packed_array), PackedArrayRef<float>::get_array(p_variant._data.packed_array));
		case PACKED_FLOAT64_ARRAY:
			return packed_same(PackedArrayRef<double>::get_array(_data.packed_array), PackedArrayRef<double>::get_array(p_variant._data.packed_array));
		case PACKED_VECTOR2_ARRAY:
			return packed_components_same(PackedArrayRef<Vector2>::get_array(_data.packed_array), PackedArrayRef<Vector2>::get_array(p_variant._data.packed_array));
		case PACKED_VECTOR3_ARRAY:
			return packed_components_same(PackedArrayRef<Vector3>::get_array(_data.packed_array), PackedArrayRef<Vector3>::get_array(p_variant._data.packed_array));
		case PACKED_COLOR_ARRAY:
			return packed_components_same(PackedArrayRef<Color>::get_array(_data.packed_array), PackedArrayRef<Color>::get_array(p_variant._data.packed_array));
		case PACKED_VECTOR4_ARRAY:
			return packed_components_same(PackedArrayRef<Vector4>::get_array(_data.packed_array), PackedArrayRef<Vector4>::get_array(p_variant._data.packed_array));
		default: {
			bool valid = false;
			Variant result;
			evaluate(OP_EQUAL, *this, p_variant, result, valid);
			return result.booleanize();
		}
	}
}

bool Variant::identity_equal(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return false;
	}

	switch (type) {
		case OBJECT:
			return _get_obj().id == p_variant._get_obj().id;
		case DICTIONARY:
			return _mem_as<Dictionary>()->id() == p_variant._mem_as<Dictionary>()->id();
		case ARRAY:
			return _mem_as<Array>()->shares_storage_with(*p_variant._mem_as<Array>());
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			return _data.packed_array == p_variant._data.packed_array;
		default:
			return hash_compare(p_variant, 0, true);
	}
}

bool Variant::operator==(const Variant &p_variant) const {
	bool valid = false;
	Variant result;
	evaluate(OP_EQUAL, *this, p_variant, result, valid);
	return valid && result.booleanize();
}

bool Variant::operator!=(const Variant &p_variant) const {
	return !(*this == p_variant);
}

bool Variant::operator<(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return type < p_variant.type;
	}
	bool valid = false;
	Variant result;
	evaluate(OP_LESS, *this, p_variant, result, valid);
	return result.booleanize();
}

bool Variant::is_zero() const {
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return !_data._bool;
		case INT:
			return _data._int == 0;
		case FLOAT:
			return _data._float == 0;
		case STRING:
			return _mem_as<String>()->is_empty();
		case VECTOR2:
			return *_mem_as<Vector2>() == Vector2();
		case VECTOR2I:
			return *_mem_as<Vector2i>() == Vector2i();
		case RECT2:
			return *_mem_as<Rect2>() == Rect2();
		case RECT2I:
			return *_mem_as<Rect2i>() == Rect2i();
		case VECTOR3:
			return *_mem_as<Vector3>() == Vector3();
		case VECTOR3I:
			return *_mem_as<Vector3i>() == Vector3i();
		case VECTOR4:
			return *_mem_as<Vector4>() == Vector4();
		case VECTOR4I:
			return *_mem_as<Vector4i>() == Vector4i();
		case PLANE:
			return *_mem_as<Plane>() == Plane();
		case AABB:
			return *_data._aabb == ::AABB();
		case QUATERNION:
			return *_mem_as<Quaternion>() == Quaternion();
		case COLOR:
			return *_mem_as<Color>() == Color();
		case TRANSFORM2D:
			return *_data._transform2d == Transform2D();
		case BASIS:
			return *_data._basis == Basis();
		case TRANSFORM3D:
			return *_data._transform3d == Transform3D();
		case PROJECTION:
			return *_data._projection == Projection();
		case STRING_NAME:
			return *_mem_as<StringName>() == StringName();
		case NODE_PATH:
			return _mem_as<NodePath>()->is_empty();
		case RID:
			return !_mem_as<::RID>()->is_valid();
		case OBJECT:
			return get_validated_object() == nullptr;
		case CALLABLE:
			return _mem_as<Callable>()->is_null();
		case SIGNAL:
			return _mem_as<Signal>()->is_null();
		case DICTIONARY:
			return _mem_as<Dictionary>()->is_empty();
		case ARRAY:
			return _mem_as<Array>()->is_empty();
		case PACKED_BYTE_ARRAY:
			return PackedArrayRef<uint8_t>::get_array(_data.packed_array).is_empty();
		case PACKED_INT32_ARRAY:
			return PackedArrayRef<int32_t>::get_array(_data.packed_array).is_empty();
		case PACKED_INT64_ARRAY:
			return PackedArrayRef<int64_t>::get_array(_data.packed_array).is_empty();
		case PACKED_FLOAT32_ARRAY:
			return PackedArrayRef<float>::get_array(_data.packed_array).is_empty();
		case PACKED_FLOAT64_ARRAY:
			return PackedArrayRef<double>::get_array(_data.packed_array).is_empty();
		case PACKED_STRING_ARRAY:
			return PackedArrayRef<String>::get_array(_data.packed_array).is_empty();
		case PACKED_VECTOR2_ARRAY:
			return PackedArrayRef<Vector2>::get_array(_data.packed_array).is_empty();
		case PACKED_VECTOR3_ARRAY:
			return PackedArrayRef<Vector3>::get_array(_data.packed_array).is_empty();
		case PACKED_COLOR_ARRAY:
			return PackedArrayRef<Color>::get_array(_data.packed_array).is_empty();
		case PACKED_VECTOR4_ARRAY:
			return PackedArrayRef<Vector4>::get_array(_data.packed_array).is_empty();
		default:
			return false;
	}
}

bool StringLikeVariantComparator::compare(const Variant &p_lhs, const Variant &p_rhs) {
	if (p_lhs.hash_compare(p_rhs)) {
		return true;
	}
	if (p_lhs.get_type() == Variant::STRING && p_rhs.get_type() == Variant::STRING_NAME) {
		return p_lhs.operator String() == p_rhs.operator StringName();
	}
	if (p_lhs.get_type() == Variant::STRING_NAME && p_rhs.get_type() == Variant::STRING) {
		return p_rhs.operator String() == p_lhs.operator StringName();
	}
	return false;
}

bool variant_hash_compare(const Variant &p_lhs, const Variant &p_rhs) {
	return p_lhs.hash_compare(p_rhs, 0, true);
}

/*************************************************************************/
/*  Call errors                                                          */
/*************************************************************************/

String Variant::get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	return get_call_error_text(nullptr, p_method, p_argptrs, p_argcount, p_error);
}

String Variant::get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	String err_text;

	switch (p_error.error) {
		case Callable::CallError::CALL_OK:
			return "Call OK";
		case Callable::CallError::CALL_ERROR_INVALID_METHOD:
			err_text = "Method not found";
			break;
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT: {
			const int errorarg = p_error.argument;
			if (p_argptrs && errorarg >= 0 && errorarg < p_argcount && p_argptrs[errorarg]) {
				err_text = "Cannot convert argument " + itos(errorarg + 1) + " from " + Variant::get_type_name(p_argptrs[errorarg]->get_type()) + " to " + Variant::get_type_name(Variant::Type(p_error.expected));
			} else {
				err_text = "Cannot convert argument " + itos(errorarg + 1) + " from [missing argptr, type unknown] to " + Variant::get_type_name(Variant::Type(p_error.expected));
			}
		} break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			err_text = "Method expected " + itos(p_error.expected) + " argument(s), but called with " + itos(p_argcount);
			break;
		case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
			err_text = "Instance is null";
			break;
		case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
			err_text = "Method not const in const instance";
			break;
		default:
			break;
	}

	String base_text;
	if (p_base) {
		base_text = String(p_base->get_class_name());
		Ref<Resource> script = p_base->get_script();
		if (script.is_valid() && script->get_path().is_resource_file()) {
			base_text += "(" + script->get_path().get_file() + ")";
		}
		base_text += "::";
	}
	return "'" + base_text + String(p_method) + "': " + err_text;
}

String Variant::get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	const int unbound_count = p_callable.get_unbound_arguments_count();
	if (p_argcount < unbound_count) {
		return "Callable unbinds " + itos(unbound_count) + " arguments, but called with " + itos(p_argcount);
	}

	Vector<Variant> binds;
	p_callable.get_bound_arguments_ref(binds);

	const int args_unbound = p_argcount - unbound_count;
	const int args_bound = int(binds.size());
	const int total = args_unbound + args_bound;

	// The argument list the target sees: the given arguments that survive the
	// unbinding, then the bound ones.
	LocalVector<const Variant *> argptrs;
	argptrs.resize(uint32_t(total));
	for (int i = 0; i < args_unbound; i++) {
		argptrs[uint32_t(i)] = p_argptrs ? p_argptrs[i] : nullptr;
	}
	for (int i = 0; i < args_bound; i++) {
		argptrs[uint32_t(args_unbound + i)] = &binds[i];
	}
	// Without the caller's argument pointers the argument types stay unknown.
	const Variant **list = (p_argptrs == nullptr && args_unbound > 0) || total == 0 ? nullptr : argptrs.ptr();
	return get_call_error_text(p_callable.get_object(), p_callable.get_method(), list, total, p_error);
}

/*************************************************************************/
/*  Deep copies                                                          */
/*************************************************************************/

Variant Variant::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, Resource::DEEP_DUPLICATE_NONE, 0);
}

Variant Variant::recursive_duplicate(bool p_deep, int p_resource_deep_mode, int p_recursion_count) const {
	switch (type) {
		case DICTIONARY:
			return _mem_as<Dictionary>()->recursive_duplicate(p_deep, p_resource_deep_mode, p_recursion_count);
		case ARRAY:
			return _mem_as<Array>()->recursive_duplicate(p_deep, p_resource_deep_mode, p_recursion_count);
		case PACKED_BYTE_ARRAY:
			return Variant(Vector<uint8_t>(PackedArrayRef<uint8_t>::get_array(_data.packed_array)));
		case PACKED_INT32_ARRAY:
			return Variant(Vector<int32_t>(PackedArrayRef<int32_t>::get_array(_data.packed_array)));
		case PACKED_INT64_ARRAY:
			return Variant(Vector<int64_t>(PackedArrayRef<int64_t>::get_array(_data.packed_array)));
		case PACKED_FLOAT32_ARRAY:
			return Variant(Vector<float>(PackedArrayRef<float>::get_array(_data.packed_array)));
		case PACKED_FLOAT64_ARRAY:
			return Variant(Vector<double>(PackedArrayRef<double>::get_array(_data.packed_array)));
		case PACKED_STRING_ARRAY:
			return Variant(Vector<String>(PackedArrayRef<String>::get_array(_data.packed_array)));
		case PACKED_VECTOR2_ARRAY:
			return Variant(Vector<Vector2>(PackedArrayRef<Vector2>::get_array(_data.packed_array)));
		case PACKED_VECTOR3_ARRAY:
			return Variant(Vector<Vector3>(PackedArrayRef<Vector3>::get_array(_data.packed_array)));
		case PACKED_COLOR_ARRAY:
			return Variant(Vector<Color>(PackedArrayRef<Color>::get_array(_data.packed_array)));
		case PACKED_VECTOR4_ARRAY:
			return Variant(Vector<Vector4>(PackedArrayRef<Vector4>::get_array(_data.packed_array)));
		default:
			return *this;
	}
}

/*************************************************************************/
/*  Start-up and shutdown                                                */
/*************************************************************************/

void Variant::register_types() {
	_register_variant_operators();
	register_builtin_methods();
	_register_variant_constructors();
	register_ptr_destructors();
}

void Variant::unregister_types() {
	unregister_builtin_methods();
	_unregister_variant_constructors();
}
