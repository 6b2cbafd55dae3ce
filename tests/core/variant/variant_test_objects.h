#pragma once

// Small object-model classes for the Variant, container and formatting tests.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "tests/core/string/string_test_utils.h"

#include <ostream>

// Lets GoogleTest show a Variant as its type and text.
inline void PrintTo(const Variant &p_value, std::ostream *p_os) {
	*p_os << std_utf8(Variant::get_type_name(p_value.get_type())) << "(" << std_utf8(p_value.stringify()) << ")";
}

// Counts destructions so tests can see exactly when an object goes.
struct DestructionCounter {
	int destroyed = 0;
};

class TestNode : public Object {
	OVCLASS(TestNode, Object);

public:
	DestructionCounter *counter = nullptr;
	HashMap<StringName, Variant> properties;
	List<PropertyInfo> property_order;
	::RID rid_to_return;
	bool has_get_rid = false;

	void add_property(const String &p_name, const Variant &p_value) {
		properties.insert(StringName(p_name), p_value);
		property_order.push_back(PropertyInfo(p_value.get_type(), p_name));
	}

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const {
		const Variant *value = properties.getptr(p_name);
		if (value) {
			r_ret = *value;
			return true;
		}
		return false;
	}

	void _get_property_list(List<PropertyInfo> *p_list) const {
		for (const PropertyInfo &info : property_order) {
			p_list->push_back(info);
		}
	}

public:
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (has_get_rid && p_method == StringName("get_rid") && p_argcount == 0) {
			r_error.error = Callable::CallError::CALL_OK;
			return Variant(rid_to_return);
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}

	~TestNode() override {
		if (counter) {
			counter->destroyed++;
		}
	}
};

class TestNode2D : public TestNode {
	OVCLASS(TestNode2D, TestNode);
};

class TestResource : public RefCounted {
	OVCLASS(TestResource, RefCounted);

public:
	DestructionCounter *counter = nullptr;

	~TestResource() override {
		if (counter) {
			counter->destroyed++;
		}
	}
};

// A script whose inheritance is a plain parent pointer.
class TestScript : public Script {
	OVCLASS(TestScript, Script);

public:
	Ref<Script> base;

	bool inherits_script(const Ref<Script> &p_script) const override {
		const Script *current = this;
		while (current) {
			if (current == p_script.ptr()) {
				return true;
			}
			const TestScript *as_test = dynamic_cast<const TestScript *>(current);
			current = as_test ? as_test->base.ptr() : nullptr;
		}
		return false;
	}
};
