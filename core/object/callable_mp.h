#pragma once

#include "core/object/object.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <cstring>
#include <type_traits>
#include <utility>

// Base of the callables made from C++ method and function pointers. Two such
// callables are the same when the bytes of their data records (instance,
// instance id, method pointer) are; the hash of those bytes is computed once,
// so hashing and comparing never touch the target object.
class CallableCustomMethodPointerBase : public CallableCustom {
	uint32_t *comp_ptr = nullptr;
	uint32_t comp_size = 0;
	uint32_t h = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

protected:
	// Called once by the subclass's constructor with its (zero-filled) record.
	void setup_comparison(uint32_t *p_base_ptr, uint32_t p_ptr_size);

public:
	uint32_t hash() const override;
	String get_text() const override;
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	StringName get_method() const override;
};

// The Variant conversion of one argument to its parameter type; no type check.
template <typename P>
struct MethodPointerArgument {
	using Decayed = std::remove_cv_t<std::remove_reference_t<P>>;

	static Decayed cast(const Variant &p_value) {
		if constexpr (std::is_same_v<Decayed, Variant>) {
			return p_value;
		} else if constexpr (std::is_same_v<Decayed, bool>) {
			return p_value.operator bool();
		} else if constexpr (std::is_enum_v<Decayed> || std::is_integral_v<Decayed>) {
			return static_cast<Decayed>(p_value.operator int64_t());
		} else if constexpr (std::is_floating_point_v<Decayed>) {
			return static_cast<Decayed>(p_value.operator double());
		} else if constexpr (std::is_pointer_v<Decayed> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<Decayed>>>) {
			return dynamic_cast<Decayed>(p_value.operator Object *());
		} else {
			return Decayed(p_value);
		}
	}
};

// Sets the call error for a call whose argument count differs from the
// method's; true when the count is right.
bool method_pointer_check_argument_count(int p_argcount, int p_expected, Callable::CallError &r_call_error);

template <typename T, typename R, typename... P>
class CallableCustomMethodPointer : public CallableCustomMethodPointerBase {
	struct Data {
		T *instance;
		uint64_t object_id;
		R (T::*method)
		(P...);
	} data;

	template <size_t... Is>
	R _call(const Variant **p_arguments, std::index_sequence<Is...>) const {
		return (data.instance->*data.method)(MethodPointerArgument<P>::cast(*p_arguments[Is])...);
	}

public:
	ObjectID get_object() const override {
		if (ObjectDB::get_instance(ObjectID(data.object_id)) == nullptr) {
			return ObjectID();
		}
		return data.instance->get_instance_id();
	}

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		ERR_FAIL_NULL_MSG(ObjectDB::get_instance(ObjectID(data.object_id)), vformat("Invalid Object id '%s', can't call method.", uitos(data.object_id)));
		if (!method_pointer_check_argument_count(p_argcount, int(sizeof...(P)), r_call_error)) {
			return;
		}
		if constexpr (std::is_void_v<R>) {
			_call(p_arguments, std::index_sequence_for<P...>{});
		} else {
			r_return_value = Variant(_call(p_arguments, std::index_sequence_for<P...>{}));
		}
	}

	CallableCustomMethodPointer(T *p_instance, R (T::*p_method)(P...)) {
		memset(static_cast<void *>(&data), 0, sizeof(Data));
		data.instance = p_instance;
		data.object_id = uint64_t(p_instance->get_instance_id());
		data.method = p_method;
		setup_comparison(reinterpret_cast<uint32_t *>(&data), sizeof(Data));
	}
};

template <typename T, typename R, typename... P>
class CallableCustomMethodPointerC : public CallableCustomMethodPointerBase {
	struct Data {
		T *instance;
		uint64_t object_id;
		R (T::*method)
		(P...) const;
	} data;

	template <size_t... Is>
	R _call(const Variant **p_arguments, std::index_sequence<Is...>) const {
		return (data.instance->*data.method)(MethodPointerArgument<P>::cast(*p_arguments[Is])...);
	}

public:
	ObjectID get_object() const override {
		if (ObjectDB::get_instance(ObjectID(data.object_id)) == nullptr) {
			return ObjectID();
		}
		return data.instance->get_instance_id();
	}

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		ERR_FAIL_NULL_MSG(ObjectDB::get_instance(ObjectID(data.object_id)), vformat("Invalid Object id '%s', can't call method.", uitos(data.object_id)));
		if (!method_pointer_check_argument_count(p_argcount, int(sizeof...(P)), r_call_error)) {
			return;
		}
		if constexpr (std::is_void_v<R>) {
			_call(p_arguments, std::index_sequence_for<P...>{});
		} else {
			r_return_value = Variant(_call(p_arguments, std::index_sequence_for<P...>{}));
		}
	}

	CallableCustomMethodPointerC(T *p_instance, R (T::*p_method)(P...) const) {
		memset(static_cast<void *>(&data), 0, sizeof(Data));
		data.instance = p_instance;
		data.object_id = uint64_t(p_instance->get_instance_id());
		data.method = p_method;
		setup_comparison(reinterpret_cast<uint32_t *>(&data), sizeof(Data));
	}
};

template <typename R, typename... P>
class CallableCustomStaticMethodPointer : public CallableCustomMethodPointerBase {
	struct Data {
		R (*method)
		(P...);
	} data;

	template <size_t... Is>
	R _call(const Variant **p_arguments, std::index_sequence<Is...>) const {
		return (data.method)(MethodPointerArgument<P>::cast(*p_arguments[Is])...);
	}

public:
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (!method_pointer_check_argument_count(p_argcount, int(sizeof...(P)), r_call_error)) {
			return;
		}
		if constexpr (std::is_void_v<R>) {
			_call(p_arguments, std::index_sequence_for<P...>{});
		} else {
			r_return_value = Variant(_call(p_arguments, std::index_sequence_for<P...>{}));
		}
	}

	explicit CallableCustomStaticMethodPointer(R (*p_method)(P...)) {
		memset(static_cast<void *>(&data), 0, sizeof(Data));
		data.method = p_method;
		setup_comparison(reinterpret_cast<uint32_t *>(&data), sizeof(Data));
	}
};

template <typename T, typename R, typename... P>
Callable create_custom_callable_function_pointer(T *p_instance, R (T::*p_method)(P...)) {
	return Callable(memnew((CallableCustomMethodPointer<T, R, P...>)(p_instance, p_method)));
}

template <typename T, typename R, typename... P>
Callable create_custom_callable_function_pointer(T *p_instance, R (T::*p_method)(P...) const) {
	return Callable(memnew((CallableCustomMethodPointerC<T, R, P...>)(p_instance, p_method)));
}

template <typename R, typename... P>
Callable create_custom_callable_static_function_pointer(R (*p_method)(P...)) {
	return Callable(memnew((CallableCustomStaticMethodPointer<R, P...>)(p_method)));
}

// A Callable of a method of an object: callable_mp(this, &Class::method).
#define callable_mp(I, M) create_custom_callable_function_pointer(I, M)
// A Callable of a free or static function: callable_mp_static(&function).
#define callable_mp_static(M) create_custom_callable_static_function_pointer(M)
