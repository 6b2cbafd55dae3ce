#pragma once

// A custom callable over a std::function, for tests that need a callable
// without binding methods to a class. Without a target object it is valid as a
// static function is; with one it is valid while that object lives.

#include "core/object/object.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <functional>

class FunctionCallable : public CallableCustom {
public:
	typedef std::function<void(const Variant **p_args, int p_argcount)> Function;

private:
	Function function;
	ObjectID object;
	String text;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	uint32_t hash() const override { return uint32_t(uintptr_t(this) >> 4); }
	String get_text() const override { return text; }
	CompareEqualFunc get_equal_function() const override { return &_equal; }
	CompareLessFunc get_less_function() const override { return &_less; }
	bool is_valid() const override { return object.is_null() || ObjectDB::get_instance(object) != nullptr; }
	ObjectID get_object() const override { return object; }
	void call(const Variant **p_args, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		function(p_args, p_argcount);
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
	}

	FunctionCallable(Function p_function, ObjectID p_object = ObjectID(), const String &p_text = "FunctionCallable") :
			function(std::move(p_function)), object(p_object), text(p_text) {}
};

inline Callable make_callable(FunctionCallable::Function p_function, ObjectID p_object = ObjectID(), const String &p_text = "FunctionCallable") {
	return Callable(memnew(FunctionCallable(std::move(p_function), p_object, p_text)));
}
