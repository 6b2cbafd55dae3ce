// Signals of Object: the per-object signal table, the connection records kept on
// both ends, connecting, disconnecting, emission and the queries; and the Signal
// value's forwards to them.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace {

// Holds the signal locks of two objects, the lower address first, so that two
// threads locking the same pair in opposite roles cannot deadlock.
class SignalPairLock {
	Mutex *first = nullptr;
	Mutex *second = nullptr;

public:
	SignalPairLock(Mutex *p_a, Mutex *p_b) {
		if (p_a && p_b && p_a != p_b) {
			first = p_a < p_b ? p_a : p_b;
			second = p_a < p_b ? p_b : p_a;
		} else {
			first = p_a ? p_a : p_b;
		}
		if (first) {
			first->lock();
		}
		if (second) {
			second->lock();
		}
	}
	~SignalPairLock() {
		if (second) {
			second->unlock();
		}
		if (first) {
			first->unlock();
		}
	}

	SignalPairLock(const SignalPairLock &) = delete;
	SignalPairLock &operator=(const SignalPairLock &) = delete;
};

// Emission copies up to this many connections into its own frame.
constexpr int MAX_STACK_SLOTS = 5;

} // namespace

/* Connection records. */

bool Object::Connection::operator<(const Connection &p_conn) const {
	if (signal == p_conn.signal) {
		return callable < p_conn.callable;
	}
	return signal < p_conn.signal;
}

Object::Connection::operator Dictionary() const {
	Dictionary d;
	d["signal"] = signal;
	d["callable"] = callable;
	d["flags"] = int64_t(flags);
	return d;
}

/* Locks and set-up. */

void Object::_signal_lock() const {
	if (signal_mutex) {
		signal_mutex->lock();
	}
}

void Object::_signal_unlock() const {
	if (signal_mutex) {
		signal_mutex->unlock();
	}
}

void Object::_signals_init() {
	if (!signal_mutex && uses_signal_mutex()) {
		signal_mutex = memnew(Mutex);
	}
}

bool Object::_signal_is_declared(const StringName &p_signal) const {
	if (get_ovtype()->get_signal_map(false).has(p_signal)) {
		return true;
	}
	if (script_instance) {
		const Ref<Script> scr = script_instance->get_script();
		if (scr.is_valid() && scr->has_script_signal(p_signal)) {
			return true;
		}
	}
	return false;
}

void Object::_signals_cleanup() {
	// Outgoing connections: remove their mirrors from the targets' incoming lists.
	while (signal_map.size()) {
		SignalData *s = &signal_map.begin()->value;
		for (const KeyValue<Callable, SignalData::Slot> &slot_kv : s->slot_map) {
			Object *target = slot_kv.value.conn.callable.get_object();
			if (likely(target)) {
				SignalPairLock lock(signal_mutex, target->signal_mutex);
				if (slot_kv.value.cE) {
					target->connections.erase(slot_kv.value.cE);
				}
			}
		}
		signal_map.remove(signal_map.begin());
	}

	// Incoming connections: disconnect them at their sources.
	while (connections.size()) {
		Connection c = connections.front()->get();
		Object *source = c.signal.get_object();
		bool disconnected = false;
		if (likely(source)) {
			disconnected = source->_disconnect(c.signal.get_name(), c.callable, true);
		}
		if (!disconnected) {
			connections.pop_front();
		}
	}

	if (signal_mutex) {
		memdelete(signal_mutex);
		signal_mutex = nullptr;
	}
}

/* Connecting and disconnecting. */

Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s': the provided callable is null.", p_signal));

	Object *target_object = p_callable.get_object();
	SignalPairLock lock(signal_mutex, target_object ? target_object->signal_mutex : nullptr);

	if (p_callable.is_standard()) {
		// A standard callable is not asked whether its object has the method.
		ERR_FAIL_NULL_V_MSG(target_object, ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s' to callable '%s': the callable object is null.", p_signal, String(p_callable)));
	} else {
		ERR_FAIL_COND_V_MSG(!p_callable.is_valid(), ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s': the provided callable is not valid: '%s'.", p_signal, String(p_callable)));
	}

	SignalData *s = signal_map.getptr(p_signal);
	if (!s) {
		const bool signal_is_valid = _signal_is_declared(p_signal);
		ERR_FAIL_COND_V_MSG(!signal_is_valid, ERR_INVALID_PARAMETER, vformat("In Object of type '%s': Attempt to connect nonexistent signal '%s' to callable '%s'.", String(get_class_name()), p_signal, String(p_callable)));
		signal_map[p_signal] = SignalData();
		s = &signal_map[p_signal];
	}

	// Keyed by the base comparator: a callable and its bind or unbind wrappers share one slot.
	const Callable &key = *p_callable.get_base_comparator();
	if (SignalData::Slot *existing = s->slot_map.getptr(key)) {
		if (p_flags & CONNECT_REFERENCE_COUNTED) {
			existing->reference_count++;
			return OK;
		}
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, vformat("Signal '%s' is already connected to given callable '%s' in that object.", p_signal, String(p_callable)));
	}

	SignalData::Slot slot;
	slot.conn.signal = ::Signal(this, p_signal);
	slot.conn.callable = p_callable;
	slot.conn.flags = p_flags;
	if (target_object) {
		slot.cE = target_object->connections.push_back(slot.conn);
	}
	slot.reference_count = (p_flags & CONNECT_REFERENCE_COUNTED) ? 1 : 0;
	s->slot_map[key] = slot;
	return OK;
}

void Object::disconnect(const StringName &p_signal, const Callable &p_callable) {
	_disconnect(p_signal, p_callable);
}

bool Object::_disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, vformat("Cannot disconnect from '%s': the provided callable is null.", p_signal));

	Object *target_object = p_callable.get_object();
	SignalPairLock lock(signal_mutex, target_object ? target_object->signal_mutex : nullptr);

	SignalData *s = signal_map.getptr(p_signal);
	if (!s) {
		const bool signal_is_valid = _signal_is_declared(p_signal);
		ERR_FAIL_COND_V_MSG(signal_is_valid, false, vformat("Attempt to disconnect a nonexistent connection from '%s'. Signal: '%s', callable: '%s'.", to_string(), p_signal, String(p_callable)));
	}
	ERR_FAIL_NULL_V_MSG(s, false, vformat("Disconnecting nonexistent signal '%s' in '%s'.", p_signal, to_string()));

	ERR_FAIL_COND_V_MSG(!s->slot_map.has(*p_callable.get_base_comparator()), false, vformat("Attempt to disconnect a nonexistent connection from '%s'. Signal: '%s', callable: '%s'.", to_string(), p_signal, String(p_callable)));

	SignalData::Slot *slot = &s->slot_map[*p_callable.get_base_comparator()];
	if (!p_force) {
		slot->reference_count--;
		if (slot->reference_count > 0) {
			return false;
		}
	}

	if (target_object && slot->cE) {
		target_object->connections.erase(slot->cE);
	}
	s->slot_map.erase(*p_callable.get_base_comparator());

	// A class signal's entry goes with its last connection; user and script signals keep theirs.
	if (s->slot_map.is_empty() && get_ovtype()->get_signal_map(false).has(p_signal)) {
		signal_map.erase(p_signal);
	}
	return true;
}

/* Emission. */

Error Object::emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) {
	if (block_signals) {
		return ERR_CANT_ACQUIRE_RESOURCE;
	}

	Callable stack_slot_callables[MAX_STACK_SLOTS];
	uint32_t stack_slot_flags[MAX_STACK_SLOTS];
	Callable *slot_callables = stack_slot_callables;
	uint32_t *slot_flags = stack_slot_flags;
	uint32_t slot_count = 0;
	LocalVector<Callable> heap_callables;
	LocalVector<uint32_t> heap_flags;

	{
		_signal_lock();
		SignalData *s = signal_map.getptr(p_name);
		if (!s) {
			// A declared signal that was never connected has no entry.
			_signal_unlock();
			return ERR_UNAVAILABLE;
		}
		slot_count = s->slot_map.size();
		if (slot_count > MAX_STACK_SLOTS) {
			heap_callables.resize(slot_count);
			heap_flags.resize(slot_count);
			slot_callables = heap_callables.ptr();
			slot_flags = heap_flags.ptr();
		}
		uint32_t i = 0;
		for (const KeyValue<Callable, SignalData::Slot> &slot_kv : s->slot_map) {
			slot_callables[i] = slot_kv.value.conn.callable;
			slot_flags[i] = slot_kv.value.conn.flags;
			i++;
		}
		_signal_unlock();
	}

	// One-shot connections go before any call, so a call that emits again does not reach them.
	for (uint32_t i = 0; i < slot_count; i++) {
		if (slot_flags[i] & CONNECT_ONE_SHOT) {
			_disconnect(p_name, slot_callables[i]);
		}
	}

	// A reference-counted emitter stays alive until the emission ends.
	RefCounted *rc = is_ref_counted() ? static_cast<RefCounted *>(this) : nullptr;
	if (rc && !rc->reference()) {
		rc = nullptr;
	}
	const ObjectID self_id = get_instance_id();
	// Built on first use and shared by every source-appending connection.
	Variant source_object;
	LocalVector<const Variant *> append_source_args;

	Error err = OK;
	bool self_freed = false;
	for (uint32_t i = 0; i < slot_count && !self_freed; i++) {
		const Callable &callable = slot_callables[i];
		const uint32_t flags = slot_flags[i];
		if (!callable.is_valid()) {
			continue; // Its target is gone; nothing to say.
		}

		const Variant **args = p_args;
		int argc = p_argcount;
		if (flags & CONNECT_APPEND_SOURCE_OBJECT) {
			// The source goes just before the arguments that the callable drops.
			const int unbound = callable.get_unbound_arguments_count();
			const int j = p_argcount - unbound;
			if (j >= 0) {
				if (append_source_args.is_empty()) {
					append_source_args.resize(uint32_t(p_argcount + 1));
					source_object = Variant(this);
				}
				for (int k = 0; k < j; k++) {
					append_source_args[uint32_t(k)] = p_args[k];
				}
				append_source_args[uint32_t(j)] = &source_object;
				for (int k = j; k < p_argcount; k++) {
					append_source_args[uint32_t(k + 1)] = p_args[k];
				}
				args = append_source_args.ptr();
				argc = p_argcount + 1;
			}
		}

		if (flags & CONNECT_DEFERRED) {
			MessageQueue::get_singleton()->push_callablep(callable, args, argc, true);
			continue;
		}

		Callable::CallError ce;
		Variant ret;
		emitting = true;
		callable.callp(args, argc, ret, ce);
		// An object that is not reference-counted may be freed by one of its own
		// connections; the emission then stops without touching it again.
		if (!rc && ObjectDB::get_instance(self_id) != this) {
			self_freed = true;
			break;
		}
		emitting = false;

		if (ce.error != Callable::CallError::CALL_OK) {
			Object *target = callable.get_object();
			if (ce.error == Callable::CallError::CALL_ERROR_INVALID_METHOD && target && !ClassDB::class_exists(target->get_class_name())) {
				// Classes unknown to the class database (such as script-only ones) are not reported.
			} else {
				ERR_PRINT(vformat("Error calling from signal '%s' to callable: %s.", String(p_name), Variant::get_callable_error_text(callable, args, argc, ce)));
				err = ERR_METHOD_NOT_FOUND;
			}
		}
	}

	source_object = Variant();
	if (rc && rc->unreference()) {
		// The emission held the last reference.
		memdelete(rc);
	}
	return err;
}

Error Object::_emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (unlikely(p_argcount < 1)) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	if (unlikely(!p_args[0]->is_string())) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName signal = *p_args[0];
	return emit_signalp(signal, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1);
}

void Object::_emit_without_arguments(const StringName &p_signal) {
	emit_signalp(p_signal, nullptr, 0);
}

/* User signals. */

void Object::add_user_signal(const MethodInfo &p_signal) {
	ERR_FAIL_COND_MSG(p_signal.name.is_empty(), "Signal name cannot be empty.");
	if (get_ovtype()->get_signal_map(false).has(p_signal.name)) {
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"get_ovtype().get_signal_map(false).has(p_signal.name)\" is true.", vformat("User signal's name conflicts with a built-in signal of '%s'.", String(get_class_name())));
		return;
	}

	_signal_lock();
	if (signal_map.has(p_signal.name)) {
		_signal_unlock();
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"signal_map.has(p_signal.name)\" is true.", vformat("Trying to add already existing signal '%s'.", p_signal.name));
		return;
	}
	SignalData s;
	s.user = p_signal;
	signal_map[p_signal.name] = s;
	_signal_unlock();
}

void Object::_add_user_signal(const String &p_name, const Array &p_args) {
	_signal_lock();
	MethodInfo mi;
	mi.name = p_name;
	for (int i = 0; i < p_args.size(); i++) {
		const Dictionary d = p_args[i];
		PropertyInfo param;
		if (d.has("name")) {
			param.name = d["name"];
		}
		if (d.has("type")) {
			param.type = Variant::Type(int(d["type"]));
		}
		param.usage = PROPERTY_USAGE_DEFAULT;
		mi.arguments.push_back(param);
	}
	add_user_signal(mi);
	if (SignalData *s = signal_map.getptr(StringName(p_name))) {
		s->removable = true;
	}
	_signal_unlock();
}

void Object::_remove_user_signal(const StringName &p_name) {
	_signal_lock();
	SignalData *s = signal_map.getptr(p_name);
	if (!s) {
		_signal_unlock();
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"s\" is null.", "Provided signal does not exist.");
		return;
	}
	if (!s->removable) {
		_signal_unlock();
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!s->removable\" is true.", "Signal is not removable (not added with add_user_signal).");
		return;
	}
	HashMap<Callable, SignalData::Slot> slots = std::move(s->slot_map);
	signal_map.erase(p_name);
	_signal_unlock();

	for (const KeyValue<Callable, SignalData::Slot> &slot_kv : slots) {
		Object *target = slot_kv.value.conn.callable.get_object();
		if (target && slot_kv.value.cE) {
			target->_signal_lock();
			target->connections.erase(slot_kv.value.cE);
			target->_signal_unlock();
		}
	}
}

/* Queries. */

bool Object::has_connections(const StringName &p_signal) const {
	_signal_lock();
	const SignalData *s = signal_map.getptr(p_signal);
	if (s) {
		const bool result = !s->slot_map.is_empty();
		_signal_unlock();
		return result;
	}
	const bool declared = _signal_is_declared(p_signal);
	_signal_unlock();
	if (!declared) {
		ERR_FAIL_V_MSG(false, vformat("Nonexistent signal: '%s'.", p_signal));
	}
	return false;
}

bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, vformat("Cannot determine if connected to '%s': the provided callable is null.", p_signal));
	_signal_lock();
	const SignalData *s = signal_map.getptr(p_signal);
	if (s) {
		const bool result = s->slot_map.has(*p_callable.get_base_comparator());
		_signal_unlock();
		return result;
	}
	const bool declared = _signal_is_declared(p_signal);
	_signal_unlock();
	if (!declared) {
		ERR_FAIL_V_MSG(false, vformat("Nonexistent signal: '%s'.", p_signal));
	}
	return false;
}

bool Object::has_signal(const StringName &p_name) const {
	if (script_instance) {
		const Ref<Script> scr = script_instance->get_script();
		if (scr.is_valid() && scr->has_script_signal(p_name)) {
			return true;
		}
	}
	if (get_ovtype()->get_signal_map(false).has(p_name)) {
		return true;
	}
	return has_user_signal(p_name);
}

bool Object::has_user_signal(const StringName &p_name) const {
	_signal_lock();
	const SignalData *s = signal_map.getptr(p_name);
	const bool result = s && !s->user.name.is_empty();
	_signal_unlock();
	return result;
}

void Object::get_signal_list(List<MethodInfo> *p_signals) const {
	_signal_lock();
	if (script_instance) {
		const Ref<Script> scr = script_instance->get_script();
		if (scr.is_valid()) {
			scr->get_script_signal_list(p_signals);
		}
	}
	ClassDB::get_signal_list(get_class_name(), p_signals);
	for (const KeyValue<StringName, SignalData> &E : signal_map) {
		if (!E.value.user.name.is_empty()) {
			p_signals->push_back(E.value.user);
		}
	}
	_signal_unlock();
}

void Object::get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const {
	_signal_lock();
	if (const SignalData *s = signal_map.getptr(p_signal)) {
		for (const KeyValue<Callable, SignalData::Slot> &slot_kv : s->slot_map) {
			p_connections->push_back(slot_kv.value.conn);
		}
	}
	_signal_unlock();
}

void Object::get_all_connections(List<Connection> *p_connections) const {
	_signal_lock();
	for (const KeyValue<StringName, SignalData> &E : signal_map) {
		for (const KeyValue<Callable, SignalData::Slot> &slot_kv : E.value.slot_map) {
			p_connections->push_back(slot_kv.value.conn);
		}
	}
	_signal_unlock();
}

void Object::get_incoming_connections(List<Connection> *p_connections) const {
	_signal_lock();
	for (const Connection &c : connections) {
		p_connections->push_back(c);
	}
	_signal_unlock();
}

static Array _dictionary_array() {
	Array ret;
	ret.set_typed(Variant::DICTIONARY, StringName(), Variant());
	return ret;
}

Array Object::_get_signal_list() const {
	List<MethodInfo> signal_list;
	get_signal_list(&signal_list);
	Array ret = _dictionary_array();
	for (const MethodInfo &E : signal_list) {
		ret.push_back(Dictionary(E));
	}
	return ret;
}

Array Object::_get_signal_connection_list(const StringName &p_signal) const {
	List<Connection> conns;
	_signal_lock();
	get_all_connections(&conns);
	_signal_unlock();
	Array ret = _dictionary_array();
	for (const Connection &c : conns) {
		if (c.signal.get_name() == p_signal) {
			ret.push_back(Dictionary(c));
		}
	}
	return ret;
}

Array Object::_get_incoming_connections() const {
	Array ret = _dictionary_array();
	_signal_lock();
	for (const Connection &c : connections) {
		ret.push_back(Dictionary(c));
	}
	_signal_unlock();
	return ret;
}

/* Signal values. */

Error Signal::connect(const Callable &p_callable, uint32_t p_flags) {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, ERR_UNCONFIGURED);
	return obj->connect(get_name(), p_callable, p_flags);
}

void Signal::disconnect(const Callable &p_callable) {
	Object *obj = get_object();
	ERR_FAIL_NULL(obj);
	obj->disconnect(get_name(), p_callable);
}

Error Signal::emit(const Variant **p_arguments, int p_argcount) const {
	Object *obj = ObjectDB::get_instance(get_object_id());
	if (!obj) {
		return ERR_INVALID_DATA;
	}
	return obj->emit_signalp(get_name(), p_arguments, p_argcount);
}

bool Signal::is_connected(const Callable &p_callable) const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->is_connected(get_name(), p_callable);
}

bool Signal::has_connections() const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->has_connections(get_name());
}

Array Signal::get_connections() const {
	Object *obj = get_object();
	if (!obj) {
		return Array();
	}
	List<Object::Connection> conns;
	obj->get_signal_connection_list(get_name(), &conns);
	Array arr;
	for (const Object::Connection &E : conns) {
		arr.push_back(Dictionary(E));
	}
	return arr;
}
