#pragma once

#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <type_traits>

// The element rule of a typed array as a plain record.
struct ArrayTypeInfo {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	Ref<Script> script;
};

// An Array typed for T: a built-in value type (int64_t, String, Vector2, ...)
// or an object class. The rule is set on construction, so values of other
// types are converted or refused on the way in.
template <typename T>
class TypedArray : public Array {
	void _set_rule() {
		if constexpr (std::is_base_of_v<Object, T>) {
			set_typed(Variant::OBJECT, T::get_class_static_name(), Variant());
		} else {
			set_typed(Variant(T()).get_type(), StringName(), Variant());
		}
	}

public:
	void operator=(const Array &p_array) { assign(p_array); }

	// Takes the elements of p_array, converted to T; refused elements leave it empty.
	TypedArray(const Array &p_array) {
		_set_rule();
		assign(p_array);
	}
	TypedArray(std::initializer_list<Variant> p_init) {
		_set_rule();
		assign(Array(p_init));
	}
	TypedArray() { _set_rule(); }
};
