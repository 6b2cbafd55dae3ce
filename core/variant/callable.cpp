#include "core/variant/callable.h"

#include "core/io/resource.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/callable_bind.h"
#include "core/variant/variant.h"
#include "core/variant/variant_callable.h"

#include <alloca.h>

/* Callable */

void Callable::callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const {
	if (is_null()) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		r_return_value = Variant();
	} else if (is_custom()) {
		if (!custom->is_valid()) {
			r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			r_return_value = Variant();
			return;
		}
		custom->call(p_arguments, p_argcount, r_return_value, r_call_error);
	} else {
		Object *obj = ObjectDB::get_instance(ObjectID(object));
		if (obj == nullptr) {
			r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			r_return_value = Variant();
			return;
		}
		r_return_value = obj->callp(method, p_arguments, p_argcount, r_call_error);
	}
}

Variant Callable::callv(const Array &p_arguments) const {
	const int argc = p_arguments.size();
	const Variant **argptrs = static_cast<const Variant **>(alloca(sizeof(Variant *) * size_t(argc > 0 ? argc : 1)));
	for (int i = 0; i < argc; i++) {
		argptrs[i] = &p_arguments[i];
	}
	Variant ret;
	CallError ce;
	callp(argptrs, argc, ret, ce);
	return ret;
}

void Callable::call_deferredp(const Variant **p_arguments, int p_argcount) const {
	// Without a queue (before start-up or after shutdown) there is nothing to
	// push to.
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL(queue);
	queue->push_callablep(*this, p_arguments, p_argcount, true);
}

Error Callable::rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const {
	if (is_null()) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return ERR_UNCONFIGURED;
	} else if (is_custom()) {
		return custom->rpc(p_id, p_arguments, p_argcount, r_call_error);
	}
	Object *obj = ObjectDB::get_instance(ObjectID(object));
	if (obj == nullptr) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return ERR_UNCONFIGURED;
	}

	static const StringName rpc_id_name("rpc_id");
	const Variant peer = p_id;
	const Variant method_name = method;
	const Variant **argptrs = static_cast<const Variant **>(alloca(sizeof(Variant *) * size_t(p_argcount + 2)));
	argptrs[0] = &peer;
	argptrs[1] = &method_name;
	for (int i = 0; i < p_argcount; i++) {
		argptrs[i + 2] = p_arguments[i];
	}
	CallError tmp;
	const Variant ret = obj->callp(rpc_id_name, argptrs, p_argcount + 2, tmp);
	r_call_error.error = CallError::CALL_OK;
	return Error(int64_t(ret));
}

Callable Callable::bindp(const Variant **p_arguments, int p_argcount) const {
	Vector<Variant> args;
	args.resize(p_argcount);
	Variant *write = args.ptrw();
	for (int i = 0; i < p_argcount; i++) {
		write[i] = *p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, args)));
}

Callable Callable::bindv(const Array &p_arguments) const {
	if (p_arguments.is_empty()) {
		return *this;
	}
	Vector<Variant> args;
	args.resize(p_arguments.size());
	Variant *write = args.ptrw();
	for (int i = 0; i < p_arguments.size(); i++) {
		write[i] = p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, args)));
}

Callable Callable::unbind(int p_argcount) const {
	ERR_FAIL_COND_V_MSG(p_argcount <= 0, Callable(*this), "Amount of unbind() arguments must be 1 or greater.");
	return Callable(memnew(CallableCustomUnbind(*this, p_argcount)));
}

Callable Callable::create(const Variant &p_variant, const StringName &p_method) {
	ERR_FAIL_COND_V_MSG(p_method == StringName(), Callable(), "Method argument to Callable::create method must be a non-empty string.");

	switch (p_variant.get_type()) {
		case Variant::NIL:
			return Callable(ObjectID(), p_method);
		case Variant::OBJECT:
			return Callable(p_variant.operator ObjectID(), p_method);
		default:
			return Callable(memnew(VariantCallable(p_variant, p_method)));
	}
}

bool Callable::is_valid() const {
	if (is_custom()) {
		return get_custom()->is_valid();
	}
	if (is_null()) {
		return false;
	}
	const Object *obj = get_object();
	return obj != nullptr && obj->has_method(method);
}

const Callable *Callable::get_base_comparator() const {
	const Callable *comparator = nullptr;
	if (is_custom()) {
		comparator = custom->get_base_comparator();
	}
	if (comparator) {
		return comparator;
	}
	return this;
}

int Callable::get_argument_count(bool *r_is_valid) const {
	if (is_custom()) {
		bool valid = false;
		return custom->get_argument_count(r_is_valid ? *r_is_valid : valid);
	}
	if (is_valid()) {
		return get_object()->get_method_argument_count(method, r_is_valid);
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Array Callable::get_bound_arguments() const {
	Vector<Variant> arguments;
	get_bound_arguments_ref(arguments);
	Array ret;
	ret.resize(int(arguments.size()));
	for (int i = 0; i < int(arguments.size()); i++) {
		ret[i] = arguments[i];
	}
	return ret;
}

Object *Callable::get_object() const {
	if (is_null()) {
		return nullptr;
	} else if (is_custom()) {
		return ObjectDB::get_instance(custom->get_object());
	}
	return ObjectDB::get_instance(ObjectID(object));
}

ObjectID Callable::get_object_id() const {
	if (is_null()) {
		return ObjectID();
	} else if (is_custom()) {
		return custom->get_object();
	}
	return ObjectID(object);
}

StringName Callable::get_method() const {
	if (is_custom()) {
		return custom->get_method();
	}
	return method;
}

CallableCustom *Callable::get_custom() const {
	ERR_FAIL_COND_V_MSG(!is_custom(), nullptr, vformat("Can't get custom on non-CallableCustom \"%s\".", operator String()));
	return custom;
}

int Callable::get_bound_arguments_count() const {
	if (!is_null() && is_custom()) {
		return custom->get_bound_arguments_count();
	}
	return 0;
}

void Callable::get_bound_arguments_ref(Vector<Variant> &r_arguments) const {
	if (!is_null() && is_custom()) {
		custom->get_bound_arguments(r_arguments);
	} else {
		r_arguments.clear();
	}
}

int Callable::get_unbound_arguments_count() const {
	if (!is_null() && is_custom()) {
		return custom->get_unbound_arguments_count();
	}
	return 0;
}

uint32_t Callable::hash() const {
	if (is_custom()) {
		return custom->hash();
	}
	uint32_t hash = method.hash();
	hash = hash_murmur3_one_64(object, hash);
	return hash_fmix32(hash);
}

bool Callable::operator==(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();

	if (custom_a == custom_b) {
		if (custom_a) {
			if (custom == p_callable.custom) {
				return true; // Same pointer, don't even compare.
			}
			CallableCustom::CompareEqualFunc eq_a = custom->get_equal_function();
			CallableCustom::CompareEqualFunc eq_b = p_callable.custom->get_equal_function();
			if (eq_a == eq_b) {
				return eq_a(custom, p_callable.custom);
			}
			return false;
		}
		return object == p_callable.object && method == p_callable.method;
	}
	return false;
}

bool Callable::operator!=(const Callable &p_callable) const {
	return !(*this == p_callable);
}

bool Callable::operator<(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();

	if (custom_a == custom_b) {
		if (custom_a) {
			if (custom == p_callable.custom) {
				return false; // Same pointer, don't even compare.
			}
			CallableCustom::CompareLessFunc less_a = custom->get_less_function();
			CallableCustom::CompareLessFunc less_b = p_callable.custom->get_less_function();
			if (less_a == less_b) {
				return less_a(custom, p_callable.custom);
			}
			// Different kinds of custom callables order by a fixed, arbitrary rule.
			return reinterpret_cast<uintptr_t>(less_a) < reinterpret_cast<uintptr_t>(less_b);
		}
		if (object == p_callable.object) {
			return method < p_callable.method;
		}
		return object < p_callable.object;
	}
	return int(custom_a ? 1 : 0) < int(custom_b ? 1 : 0);
}

void Callable::operator=(const Callable &p_callable) {
	CallableCustom *cleanup_ref = nullptr;
	if (is_custom()) {
		if (p_callable.is_custom()) {
			if (custom == p_callable.custom) {
				return;
			}
		}
		// Released after the new value is taken: the old custom callable may own
		// p_callable (as one of its bound arguments).
		cleanup_ref = custom;
		custom = nullptr;
	}

	if (p_callable.is_custom()) {
		method = StringName();
		object = 0;
		if (p_callable.custom->refcount.ref()) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}

	if (cleanup_ref && cleanup_ref->refcount.unref()) {
		memdelete(cleanup_ref);
	}
}

// The text of the class of a live object, with the script's name or file when
// it has a script.
static String callable_target_text(Object *p_object, bool p_use_global_name) {
	String class_name = String(p_object->get_class_name());
	Ref<Script> script = p_object->get_script();
	if (script.is_valid()) {
		if (p_use_global_name && !script->get_global_name().is_empty()) {
			class_name += "(" + String(script->get_global_name()) + ")";
		} else {
			const String path = script->get_path();
			if (path.begins_with("res://") && !path.contains("::")) {
				class_name += "(" + path.get_file() + ")";
			}
		}
	}
	return class_name;
}

Callable::operator String() const {
	if (is_custom()) {
		return custom->get_text();
	}
	if (is_null()) {
		return "null::null";
	}
	Object *base = get_object();
	if (base) {
		return callable_target_text(base, true) + "::" + String(get_method());
	}
	return "null::" + String(method);
}

Callable::Callable(const Object *p_object, const StringName &p_method) {
	if (unlikely(p_method == StringName())) {
		object = 0;
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	if (unlikely(p_object == nullptr)) {
		object = 0;
		ERR_FAIL_MSG("Object argument to Callable constructor must be non-null.");
	}
	object = uint64_t(p_object->get_instance_id());
	method = p_method;
}

Callable::Callable(ObjectID p_object, const StringName &p_method) {
	if (unlikely(p_method == StringName())) {
		object = 0;
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	object = uint64_t(p_object);
	method = p_method;
}

Callable::Callable(CallableCustom *p_custom) {
	if (unlikely(p_custom->referenced)) {
		object = 0;
		ERR_FAIL_MSG("Callable custom is already referenced.");
	}
	// The Callable adopts the count the custom callable was created with.
	p_custom->referenced = true;
	object = 0;
	custom = p_custom;
}

Callable::Callable(const Callable &p_callable) {
	if (p_callable.is_custom()) {
		// A custom callable whose count already reached 0 is being freed: the
		// copy stays null.
		if (p_callable.custom->refcount.ref()) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
}

Callable::~Callable() {
	if (is_custom()) {
		if (custom->refcount.unref()) {
			memdelete(custom);
		}
	}
}

/* CallableComparator */

bool CallableComparator::operator()(const Variant &p_l, const Variant &p_r) const {
	const Variant *args[2] = { &p_l, &p_r };
	Callable::CallError err;
	Variant res;
	func.callp(args, 2, res, err);
	ERR_FAIL_COND_V_MSG(err.error != Callable::CallError::CALL_OK, false, "Error calling compare method: " + Variant::get_callable_error_text(func, args, 2, err));
	return res.booleanize();
}

/* CallableCustom */

bool CallableCustom::is_valid() const {
	// Sensible default implementation so most custom callables don't need their own.
	return ObjectDB::get_instance(get_object()) != nullptr;
}

StringName CallableCustom::get_method() const {
	ERR_FAIL_V_MSG(StringName(), vformat("Can't get method on CallableCustom \"%s\".", get_text()));
}

Error CallableCustom::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	(void)p_peer_id;
	(void)p_arguments;
	(void)p_argcount;
	r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
	return ERR_UNCONFIGURED;
}

const Callable *CallableCustom::get_base_comparator() const {
	return nullptr;
}

int CallableCustom::get_argument_count(bool &r_is_valid) const {
	r_is_valid = false;
	return 0;
}

int CallableCustom::get_bound_arguments_count() const {
	return 0;
}

void CallableCustom::get_bound_arguments(Vector<Variant> &r_arguments) const {
	r_arguments.clear();
}

int CallableCustom::get_unbound_arguments_count() const {
	return 0;
}

/* Signal */

Object *Signal::get_object() const {
	return ObjectDB::get_instance(object);
}

ObjectID Signal::get_object_id() const {
	return object;
}

StringName Signal::get_name() const {
	return name;
}

bool Signal::operator==(const Signal &p_signal) const {
	return object == p_signal.object && name == p_signal.name;
}

bool Signal::operator!=(const Signal &p_signal) const {
	return object != p_signal.object || name != p_signal.name;
}

bool Signal::operator<(const Signal &p_signal) const {
	if (object == p_signal.object) {
		return name < p_signal.name;
	}
	return uint64_t(object) < uint64_t(p_signal.object);
}

Signal::operator String() const {
	Object *base = get_object();
	if (base) {
		return callable_target_text(base, false) + "::[signal]" + String(name);
	}
	return "null::[signal]" + String(name);
}

Signal::Signal(const Object *p_object, const StringName &p_name) {
	ERR_FAIL_NULL_MSG(p_object, "Object argument to Signal constructor must be non-null.");

	object = p_object->get_instance_id();
	name = p_name;
}

Signal::Signal(ObjectID p_object, const StringName &p_name) {
	object = p_object;
	name = p_name;
}
