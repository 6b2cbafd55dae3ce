#pragma once

#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/variant.h"

// The plain description of one container restriction, as typed containers
// report and accept it.
struct ContainerTypeInfo {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	Ref<Script> script;
};

// The element restriction of a typed Array, or the key or value restriction of
// a typed Dictionary. Every value that enters the container, or that the
// container looks something up by, passes through validate() first, which
// accepts it, converts it to the required type, or refuses it with a message
// naming the operation and the container.
struct ContainerTypeValidate {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	Ref<Script> script;
	const char *container_label = "container";

private:
	// Type checks of a value whose type is not the required one, and the object
	// checks; out of line of the untyped fast path.
	bool _internal_validate(Variant &inout_variant, const char *p_operation) const {
		if (inout_variant.get_type() == Variant::NIL && type == Variant::OBJECT) {
			return true; // A null object.
		}
		if (Variant::can_convert_strict(inout_variant.get_type(), type)) {
			Variant converted;
			const Variant *args[] = { &inout_variant };
			Callable::CallError ce;
			Variant::construct(type, converted, args, 1, ce);
			if (ce.error == Callable::CallError::CALL_OK) {
				inout_variant = converted;
				return true;
			}
		}
		ERR_FAIL_V_MSG(false, vformat("Attempted to %s a variable of type '%s' into a %s of type '%s'.", String(p_operation), Variant::get_type_name(inout_variant.get_type()), container_label, Variant::get_type_name(type)));
	}

	bool _internal_validate_object(const Variant &p_variant, const char *p_operation) const {
		ERR_FAIL_COND_V(p_variant.get_type() != Variant::OBJECT, false);

		// A freed object is never read: it counts as a null object.
		Object *object = p_variant.get_validated_object();
		if (object == nullptr) {
			return true;
		}
		if (class_name == StringName()) {
			return true;
		}

		const StringName &obj_class = object->get_class_name();
		if (obj_class != class_name && !ClassDB::is_parent_class(obj_class, class_name)) {
			ERR_FAIL_V_MSG(false, vformat("Attempted to %s an object of type '%s' into a %s, which does not inherit from '%s'.", String(p_operation), obj_class, container_label, class_name));
		}

		if (script.is_null()) {
			return true;
		}

		Ref<Script> other_script = object->get_script();
		if (other_script.is_null() || !other_script->inherits_script(script)) {
			ERR_FAIL_V_MSG(false, vformat("Attempted to %s an object into a %s, that does not inherit from '%s'.", String(p_operation), container_label, script->get_class_name()));
		}
		return true;
	}

public:
	// True when every value that the other restriction accepts unchanged is also
	// acceptable to this one unchanged.
	_FORCE_INLINE_ bool can_reference(const ContainerTypeValidate &p_type) const {
		if (type != p_type.type) {
			return false;
		}
		if (type != Variant::OBJECT) {
			return true;
		}

		if (class_name == StringName()) {
			return true;
		}
		if (p_type.class_name == StringName()) {
			return false;
		}
		if (class_name != p_type.class_name && !ClassDB::is_parent_class(p_type.class_name, class_name)) {
			return false;
		}

		if (script.is_null()) {
			return true;
		}
		if (p_type.script.is_null()) {
			return false;
		}
		if (script != p_type.script && !p_type.script->inherits_script(script)) {
			return false;
		}
		return true;
	}

	_FORCE_INLINE_ bool operator==(const ContainerTypeValidate &p_type) const {
		return type == p_type.type && class_name == p_type.class_name && script == p_type.script;
	}
	_FORCE_INLINE_ bool operator!=(const ContainerTypeValidate &p_type) const {
		return type != p_type.type || class_name != p_type.class_name || script != p_type.script;
	}

	// Accepts the value (possibly converting it in place) or refuses it with a
	// report. An untyped restriction costs one comparison.
	_FORCE_INLINE_ bool validate(Variant &inout_variant, const char *p_operation = "use") const {
		if (type == Variant::NIL) {
			return true;
		}
		if (type != inout_variant.get_type()) {
			return _internal_validate(inout_variant, p_operation);
		}
		if (type != Variant::OBJECT) {
			return true;
		}
		return _internal_validate_object(inout_variant, p_operation);
	}

	// The object checks alone, for a value that holds an object; never changes it.
	_FORCE_INLINE_ bool validate_object(const Variant &p_variant, const char *p_operation = "use") const {
		return _internal_validate_object(p_variant, p_operation);
	}
};
