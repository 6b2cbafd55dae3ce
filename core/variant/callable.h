#pragma once

#include "core/error/error_list.h"
#include "core/object/object_id.h"
#include "core/string/string_name.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"

class Array;
class Object;
class Variant;
class CallableCustom;

// Something that can be called: a method of an object, named by the object's id
// and the method's name (a standard callable, which never keeps its object
// alive), or a custom callable object that carries its own call logic and is
// shared, counted, by every Callable that holds it.
class Callable {
	alignas(8) StringName method;
	union {
		uint64_t object = 0;
		CallableCustom *custom;
	};

public:
	struct CallError {
		enum Error {
			CALL_OK,
			CALL_ERROR_INVALID_METHOD,
			CALL_ERROR_INVALID_ARGUMENT, // expected is the Variant type wanted for `argument`
			CALL_ERROR_TOO_MANY_ARGUMENTS, // expected is the number of arguments
			CALL_ERROR_TOO_FEW_ARGUMENTS, // expected is the number of arguments
			CALL_ERROR_INSTANCE_IS_NULL,
			CALL_ERROR_METHOD_NOT_CONST,
		};
		Error error = Error::CALL_OK;
		int argument = 0;
		int expected = 0;
	};

	// Calls the target; a null callable, or a custom one that is no longer
	// valid, gives the error "instance is null" and a nil result.
	void callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const;
	// Calls with the array's elements as arguments; the call error is dropped.
	Variant callv(const Array &p_arguments) const;
	// Queues the call (with copies of the arguments) on the calling thread's
	// message queue; it runs when that queue is flushed.
	void call_deferredp(const Variant **p_arguments, int p_argcount) const;
	Error rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const;

	// A callable that appends the given arguments to every call's own.
	Callable bindp(const Variant **p_arguments, int p_argcount) const;
	Callable bindv(const Array &p_arguments) const;
	// A callable that drops the last p_argcount arguments of every call.
	Callable unbind(int p_argcount) const;

	// Nil gives a standard callable with id 0, an object a standard callable on
	// it (alive or not); a value of any other type a callable of the built-in
	// method of that name, called on a copy of the value.
	static Callable create(const Variant &p_variant, const StringName &p_method);

	_FORCE_INLINE_ bool is_null() const { return method == StringName() && object == 0; }
	_FORCE_INLINE_ bool is_custom() const { return method == StringName() && custom != nullptr; }
	_FORCE_INLINE_ bool is_standard() const { return method != StringName(); }
	bool is_valid() const;

	Object *get_object() const;
	ObjectID get_object_id() const;
	StringName get_method() const;
	CallableCustom *get_custom() const;
	// The callable that stands for this one in connection tables.
	const Callable *get_base_comparator() const;
	int get_argument_count(bool *r_is_valid = nullptr) const;
	int get_bound_arguments_count() const;
	void get_bound_arguments_ref(Vector<Variant> &r_arguments) const;
	Array get_bound_arguments() const;
	int get_unbound_arguments_count() const;

	uint32_t hash() const;

	bool operator==(const Callable &p_callable) const;
	bool operator!=(const Callable &p_callable) const;
	bool operator<(const Callable &p_callable) const;

	void operator=(const Callable &p_callable);

	operator String() const;

	Callable(const Object *p_object, const StringName &p_method);
	Callable(ObjectID p_object, const StringName &p_method);
	Callable(CallableCustom *p_custom);
	Callable(const Callable &p_callable);
	Callable() {}
	~Callable();
};

template <>
struct is_zero_constructible<Callable> : std::true_type {};

// Orders two values by a callable that answers whether its first argument goes
// before its second. A call that fails is reported and answers false.
struct CallableComparator {
	const Callable &func;

	bool operator()(const Variant &p_l, const Variant &p_r) const;
};

// Base of every custom callable (method pointers, argument wrappers, lambdas,
// extension callables). Created with memnew; the Callables that hold it share
// it and the last one frees it.
class CallableCustom {
	friend class Callable;
	SafeRefCount refcount;
	bool referenced = false;

public:
	typedef bool (*CompareEqualFunc)(const CallableCustom *p_a, const CallableCustom *p_b);
	typedef bool (*CompareLessFunc)(const CallableCustom *p_a, const CallableCustom *p_b);

	virtual uint32_t hash() const = 0;
	virtual String get_text() const = 0;
	// Compares two custom callables of the same kind (the same function).
	virtual CompareEqualFunc get_equal_function() const = 0;
	// A strict order within the kind.
	virtual CompareLessFunc get_less_function() const = 0;
	// True while the target object is alive.
	virtual bool is_valid() const;
	virtual StringName get_method() const;
	virtual ObjectID get_object() const = 0;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const = 0;
	virtual Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const;
	virtual const Callable *get_base_comparator() const;
	virtual int get_argument_count(bool &r_is_valid) const;
	virtual int get_bound_arguments_count() const;
	virtual void get_bound_arguments(Vector<Variant> &r_arguments) const;
	virtual int get_unbound_arguments_count() const;

	CallableCustom() { refcount.init(); }
	virtual ~CallableCustom() {}
};

// One signal of one object: the object's id and the signal's name. Like a
// standard Callable it holds only the id and never keeps the object alive.
class Signal {
	alignas(8) StringName name;
	ObjectID object;

public:
	_FORCE_INLINE_ bool is_null() const { return object.is_null() && name == StringName(); }
	Object *get_object() const;
	ObjectID get_object_id() const;
	StringName get_name() const;

	// Forwarded to the object's signal table; the object is looked up each time.
	// Bodies live with the object's signal code.
	Error connect(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const Callable &p_callable);
	Error emit(const Variant **p_arguments, int p_argcount) const;
	bool is_connected(const Callable &p_callable) const;
	bool has_connections() const;
	Array get_connections() const;

	bool operator==(const Signal &p_signal) const;
	bool operator!=(const Signal &p_signal) const;
	bool operator<(const Signal &p_signal) const;

	operator String() const;

	Signal(const Object *p_object, const StringName &p_name);
	Signal(ObjectID p_object, const StringName &p_name);
	Signal() {}
};

template <>
struct is_zero_constructible<Signal> : std::true_type {};
