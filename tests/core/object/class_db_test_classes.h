#pragma once

// A small registered class hierarchy for the class database and binder tests:
//
//   Object
//   +- ClassDBTestShape       registered abstract; a constant and an enum
//   |  +- ClassDBTestCircle   methods (defaults, static, vararg), properties,
//   |                         groups, an indexed property, a signal
//   +- ClassDBTestHidden      registered internal (not exposed)
//   +- ClassDBTestDisabled    registered, then disabled
//   +- ClassDBTestUnbound     never registered
//   RefCounted
//   +- ClassDBTestCounted     registered

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"

class ClassDBTestShape : public Object {
	OVCLASS(ClassDBTestShape, Object);

public:
	enum Mode {
		MODE_FILL,
		MODE_OUTLINE,
	};
	enum {
		MAX_SIDES = 64,
	};

protected:
	static void _bind_methods() {
		BIND_CONSTANT(MAX_SIDES);
		BIND_ENUM_CONSTANT(Mode, MODE_FILL);
		BIND_ENUM_CONSTANT(Mode, MODE_OUTLINE);
	}
};

class ClassDBTestCircle : public ClassDBTestShape {
	OVCLASS(ClassDBTestCircle, ClassDBTestShape);

public:
	double radius = 1.0;
	String label;
	int sides[8] = {};
	int last_add_b = -1;
	Array last_array;
	int last_fourth = -1;

	int add(int p_a, int p_b) {
		last_add_b = p_b;
		return p_a + p_b;
	}
	String describe(const String &p_prefix, int p_times) const { return p_prefix + itos(p_times) + label; }
	void set_radius(double p_radius) { radius = p_radius; }
	double get_radius() const { return radius; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
	String get_label_mutable() { return label; }
	void set_side(int p_index, int p_value) { sides[p_index] = p_value; }
	int get_side(int p_index) const { return sides[p_index]; }
	void four(int p_a, const StringName &p_b, const Array &p_c, int p_d) {
		(void)p_a;
		(void)p_b;
		last_array = p_c;
		last_fourth = p_d;
	}
	bool toggle(bool p_value) { return !p_value; }
	Mode flip(Mode p_mode) const { return p_mode == MODE_FILL ? MODE_OUTLINE : MODE_FILL; }
	Object *self_or_null(Object *p_other) { return p_other == this ? this : nullptr; }
	Variant echo(const Variant &p_value) const { return p_value; }

	static int square(int p_value) { return p_value * p_value; }

	Variant sum(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		int64_t total = 0;
		for (int i = 0; i < p_argcount; i++) {
			if (p_args[i]->get_type() != Variant::INT) {
				r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
				r_error.argument = i;
				r_error.expected = Variant::INT;
				return Variant();
			}
			total += int64_t(*p_args[i]);
		}
		r_error.error = Callable::CallError::CALL_OK;
		return total;
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method("add", &ClassDBTestCircle::add, DEFVAL(10));
		ClassDB::bind_method("describe", &ClassDBTestCircle::describe);
		ClassDB::bind_method("set_radius", &ClassDBTestCircle::set_radius);
		ClassDB::bind_method("get_radius", &ClassDBTestCircle::get_radius);
		ClassDB::bind_method("set_label", &ClassDBTestCircle::set_label);
		ClassDB::bind_method("get_label", &ClassDBTestCircle::get_label);
		ClassDB::bind_method("set_side", &ClassDBTestCircle::set_side);
		ClassDB::bind_method("get_side", &ClassDBTestCircle::get_side);
		ClassDB::bind_method("four", &ClassDBTestCircle::four, DEFVAL(Array()), DEFVAL(0));
		ClassDB::bind_method("toggle", &ClassDBTestCircle::toggle);
		ClassDB::bind_method("flip", &ClassDBTestCircle::flip);
		ClassDB::bind_method("self_or_null", &ClassDBTestCircle::self_or_null);
		ClassDB::bind_method("echo", &ClassDBTestCircle::echo);
		ClassDB::bind_static_method(get_ovtype_static()->get_name(), "square", &ClassDBTestCircle::square, DEFVAL(3));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, StringName("sum"), &ClassDBTestCircle::sum, MethodInfo("sum", PropertyInfo(Variant::INT, "first")));

		ADD_GROUP("Shape", "shape_");
		ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "radius"), "set_radius", "get_radius");
		ADD_SUBGROUP("Text", "text_");
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "title"), "", "get_label");
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "ghost"), "set_nothing", "get_nothing");
		ADD_PROPERTYI(PropertyInfo(Variant::INT, "side_3"), "set_side", "get_side", 3);
		ADD_SIGNAL(MethodInfo("resized", PropertyInfo(Variant::FLOAT, "radius")));
	}
};

class ClassDBTestHidden : public Object {
	OVCLASS(ClassDBTestHidden, Object);
};

class ClassDBTestDisabled : public Object {
	OVCLASS(ClassDBTestDisabled, Object);
};

class ClassDBTestUnbound : public Object {
	OVCLASS(ClassDBTestUnbound, Object);

public:
	void poke() {}
};

class ClassDBTestCounted : public RefCounted {
	OVCLASS(ClassDBTestCounted, RefCounted);
};

// Registers the hierarchy once per process.
inline void register_class_db_test_classes() {
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;
	ClassDB::register_abstract_class<ClassDBTestShape>();
	ClassDB::register_class<ClassDBTestCircle>();
	ClassDB::register_internal_class<ClassDBTestHidden>();
	ClassDB::register_class<ClassDBTestDisabled>();
	ClassDB::set_class_enabled(StringName("ClassDBTestDisabled"), false);
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<ClassDBTestCounted>();
}
