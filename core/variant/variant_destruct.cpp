#include "core/variant/variant.h"

#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

namespace {

Variant::PTRDestructor ptr_destructors[Variant::VARIANT_MAX] = {};

template <typename T>
void destruct_in_place(void *p_base) {
	static_cast<T *>(p_base)->~T();
}

// A StringName outlives the interned-name table only at exit, when releasing
// it would touch freed memory.
void destruct_string_name(void *p_base) {
	if (StringName::is_configured()) {
		static_cast<StringName *>(p_base)->~StringName();
	}
}

} // namespace

Variant::PTRDestructor Variant::get_ptr_destructor(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return ptr_destructors[p_type];
}

void Variant::register_ptr_destructors() {
	fill_destructor_table();
}

void Variant::fill_destructor_table() {
	ptr_destructors[STRING] = destruct_in_place<String>;
	ptr_destructors[STRING_NAME] = destruct_string_name;
	ptr_destructors[NODE_PATH] = destruct_in_place<NodePath>;
	ptr_destructors[CALLABLE] = destruct_in_place<Callable>;
	// A Signal in plain form starts with its name; the object id after it owns
	// nothing, so releasing the name releases the whole value.
	ptr_destructors[SIGNAL] = destruct_string_name;
	ptr_destructors[DICTIONARY] = destruct_in_place<Dictionary>;
	ptr_destructors[ARRAY] = destruct_in_place<Array>;
	ptr_destructors[PACKED_BYTE_ARRAY] = destruct_in_place<PackedByteArray>;
	ptr_destructors[PACKED_INT32_ARRAY] = destruct_in_place<PackedInt32Array>;
	ptr_destructors[PACKED_INT64_ARRAY] = destruct_in_place<PackedInt64Array>;
	ptr_destructors[PACKED_FLOAT32_ARRAY] = destruct_in_place<PackedFloat32Array>;
	ptr_destructors[PACKED_FLOAT64_ARRAY] = destruct_in_place<PackedFloat64Array>;
	ptr_destructors[PACKED_STRING_ARRAY] = destruct_in_place<PackedStringArray>;
	ptr_destructors[PACKED_VECTOR2_ARRAY] = destruct_in_place<PackedVector2Array>;
	ptr_destructors[PACKED_VECTOR3_ARRAY] = destruct_in_place<PackedVector3Array>;
	ptr_destructors[PACKED_COLOR_ARRAY] = destruct_in_place<PackedColorArray>;
	ptr_destructors[PACKED_VECTOR4_ARRAY] = destruct_in_place<PackedVector4Array>;
}
