#include "core/object/undo_redo.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"

#include <chrono>

namespace {

// Actions with the same name that follow within this time merge.
constexpr uint64_t MERGE_WINDOW_MSEC = 800;

uint64_t steady_ticks_msec() {
	static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
	return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Reverses the values of a list in place by swapping from both ends.
template <typename T>
void reverse_values(List<T> &p_list) {
	typename List<T>::Element *front = p_list.front();
	typename List<T>::Element *back = p_list.back();
	for (int i = 0; i < p_list.size() / 2; i++) {
		SWAP(front->get(), back->get());
		front = front->next();
		back = back->prev();
	}
}

} // namespace

void UndoRedo::Operation::delete_reference() {
	if (type != TYPE_REFERENCE) {
		return;
	}
	if (ref.is_valid()) {
		ref.unref();
		return;
	}
	Object *target = ObjectDB::get_instance(object);
	if (target) {
		memdelete(target);
	}
}

uint64_t UndoRedo::_get_ticks() const {
	return tick_source ? tick_source() : steady_ticks_msec();
}

void UndoRedo::_discard_redo() {
	if (current_action == actions.size() - 1) {
		return;
	}
	for (int i = current_action + 1; i < actions.size(); i++) {
		for (Operation &op : actions.write[i].do_ops) {
			op.delete_reference();
		}
	}
	actions.resize(current_action + 1);
}

void UndoRedo::create_action(const String &p_name, MergeMode p_mode, bool p_backward_undo_ops) {
	const uint64_t ticks = _get_ticks();

	if (action_level == 0) {
		_discard_redo();

		// The previous action may merge with this one when it is the same and recent.
		if (p_mode != MERGE_DISABLE && actions.size() && actions[actions.size() - 1].name == p_name &&
			actions[actions.size() - 1].backward_undo_ops == p_backward_undo_ops && actions[actions.size() - 1].last_tick + MERGE_WINDOW_MSEC > ticks) {
			current_action = actions.size() - 2;
			Action &last = actions.write[current_action + 1];

			if (p_mode == MERGE_ENDS) {
				// Keep only the last action's do operations; the force-kept ones stay.
				List<Operation>::Element *E = last.do_ops.front();
				while (E) {
					List<Operation>::Element *next = E->next();
					if (!E->get().force_keep_in_merge_ends) {
						E->get().delete_reference();
						last.do_ops.erase(E);
					}
					E = next;
				}
			}

			merge_total = p_mode == MERGE_ALL ? last.do_ops.size() : 0;
			last.last_tick = ticks;
			if (last.backward_undo_ops) {
				// Committing reversed them; new undo operations go after them in addition order.
				reverse_values(last.undo_ops);
			}

			merge_mode = p_mode;
			merging = true;
		} else {
			Action new_action;
			new_action.name = p_name;
			new_action.last_tick = ticks;
			new_action.backward_undo_ops = p_backward_undo_ops;
			actions.push_back(new_action);

			merge_mode = MERGE_DISABLE;
			merge_total = 0;
		}
	}

	action_level++;
	force_keep_in_merge_ends = false;
}

void UndoRedo::_add_method(const Callable &p_callable, bool p_undo) {
	ERR_FAIL_COND(!p_callable.is_valid());
	// The action being built is always the last one.
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	// A merge that keeps the ends keeps the first action's undo operations.
	if (p_undo && merge_mode == MERGE_ENDS && !force_keep_in_merge_ends) {
		return;
	}

	const ObjectID object_id = p_callable.get_object_id();
	Object *object = ObjectDB::get_instance(object_id);
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);

	Operation op;
	op.type = Operation::TYPE_METHOD;
	op.callable = p_callable;
	op.object = object_id;
	if (object && object->is_ref_counted()) {
		op.ref = Ref<RefCounted>(Object::cast_to<RefCounted>(object));
	}
	// A custom callable has no method name of its own (asking it would report an
	// error); its text stands in for the hooks and reports.
	op.name = p_callable.is_custom() ? StringName() : p_callable.get_method();
	if (op.name == StringName()) {
		op.name = StringName(String(p_callable));
	}
	if (p_undo) {
		op.force_keep_in_merge_ends = force_keep_in_merge_ends;
		actions.write[current_action + 1].undo_ops.push_back(op);
	} else {
		actions.write[current_action + 1].do_ops.push_back(op);
	}
}

void UndoRedo::add_do_method(const Callable &p_callable) {
	_add_method(p_callable, false);
}

void UndoRedo::add_undo_method(const Callable &p_callable) {
	_add_method(p_callable, true);
}

void UndoRedo::_add_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool p_undo) {
	ERR_FAIL_NULL(p_object);
	// The action being built is always the last one.
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	if (p_undo && merge_mode == MERGE_ENDS && !force_keep_in_merge_ends) {
		return;
	}
	Operation op;
	op.type = Operation::TYPE_PROPERTY;
	op.object = p_object->get_instance_id();
	if (p_object->is_ref_counted()) {
		op.ref = Ref<RefCounted>(Object::cast_to<RefCounted>(p_object));
	}
	op.name = p_property;
	op.value = p_value;
	if (p_undo) {
		op.force_keep_in_merge_ends = force_keep_in_merge_ends;
		actions.write[current_action + 1].undo_ops.push_back(op);
	} else {
		actions.write[current_action + 1].do_ops.push_back(op);
	}
}

void UndoRedo::add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	_add_property(p_object, p_property, p_value, false);
}

void UndoRedo::add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	_add_property(p_object, p_property, p_value, true);
}

void UndoRedo::_add_reference(Object *p_object, bool p_undo) {
	ERR_FAIL_NULL(p_object);
	// The action being built is always the last one.
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	if (p_undo && merge_mode == MERGE_ENDS && !force_keep_in_merge_ends) {
		return;
	}
	Operation op;
	op.type = Operation::TYPE_REFERENCE;
	op.object = p_object->get_instance_id();
	if (p_object->is_ref_counted()) {
		op.ref = Ref<RefCounted>(Object::cast_to<RefCounted>(p_object));
	}
	if (p_undo) {
		op.force_keep_in_merge_ends = force_keep_in_merge_ends;
		actions.write[current_action + 1].undo_ops.push_back(op);
	} else {
		actions.write[current_action + 1].do_ops.push_back(op);
	}
}

void UndoRedo::add_do_reference(Object *p_object) {
	_add_reference(p_object, false);
}

void UndoRedo::add_undo_reference(Object *p_object) {
	_add_reference(p_object, true);
}

void UndoRedo::start_force_keep_in_merge_ends() {
	// The action being built is always the last one.
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	force_keep_in_merge_ends = true;
}

void UndoRedo::end_force_keep_in_merge_ends() {
	// The action being built is always the last one.
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	force_keep_in_merge_ends = false;
}

void UndoRedo::_pop_history_tail() {
	_discard_redo();
	if (!actions.size()) {
		return;
	}
	for (Operation &op : actions.write[0].undo_ops) {
		op.delete_reference();
	}
	actions.remove_at(0);
	if (current_action >= 0) {
		current_action--;
	}
}

void UndoRedo::commit_action(bool p_execute) {
	ERR_FAIL_COND(action_level <= 0);
	action_level--;
	if (action_level > 0) {
		return; // An outer action is still open.
	}

	const bool add_message = !merging;
	if (merging) {
		version--;
		merging = false;
	}

	if (actions[actions.size() - 1].backward_undo_ops) {
		reverse_values(actions.write[actions.size() - 1].undo_ops);
	}

	committing++;
	_redo(p_execute);
	committing--;

	if (max_steps > 0) {
		while (actions.size() > max_steps) {
			_pop_history_tail();
		}
	}

	if (add_message && callback && actions.size() > 0) {
		callback(callback_ud, actions[actions.size() - 1].name);
	}
}

void UndoRedo::_process_operation_list(List<Operation>::Element *E, bool p_execute) {
	const int PREALLOCATE_ARGS_COUNT = 16;
	LocalVector<const Variant *> args;
	args.reserve(PREALLOCATE_ARGS_COUNT);

	for (; E; E = E->next()) {
		Operation &op = E->get();

		Object *obj = ObjectDB::get_instance(op.object);
		if (!obj) {
			// The object went away meanwhile; its operation has nothing to act on.
			continue;
		}

		switch (op.type) {
			case Operation::TYPE_METHOD: {
				if (p_execute) {
					Callable::CallError ce;
					Variant ret;
					op.callable.callp(nullptr, 0, ret, ce);
					if (ce.error != Callable::CallError::CALL_OK) {
						ERR_PRINT(vformat("Error calling UndoRedo method operation '%s': %s.", String(op.name), Variant::get_call_error_text(obj, op.name, nullptr, 0, ce)));
					}
				}
				if (method_callback) {
					Vector<Variant> binds;
					if (op.callable.is_custom()) {
						op.callable.get_bound_arguments_ref(binds);
					}
					if (binds.is_empty()) {
						method_callback(method_callback_ud, obj, op.name, nullptr, 0);
					} else {
						args.clear();
						for (int i = 0; i < binds.size(); i++) {
							args.push_back(&binds[i]);
						}
						method_callback(method_callback_ud, obj, op.name, args.ptr(), binds.size());
					}
				}
			} break;
			case Operation::TYPE_PROPERTY: {
				if (p_execute) {
					obj->set(op.name, op.value);
				}
				if (property_callback) {
					property_callback(prop_callback_ud, obj, op.name, op.value);
				}
			} break;
			case Operation::TYPE_REFERENCE: {
			} break;
		}
	}
}

bool UndoRedo::_redo(bool p_execute) {
	ERR_FAIL_COND_V(action_level > 0, false);

	if ((current_action + 1) >= actions.size()) {
		return false; // Nothing to redo.
	}

	current_action++;

	List<Operation>::Element *start = actions.write[current_action].do_ops.front();
	// The operations of a merged action that already ran are not run again.
	while (merge_total > 0 && start) {
		start = start->next();
		merge_total--;
	}

	_process_operation_list(start, p_execute);
	version++;
	emit_signal(StringName("version_changed"));

	return true;
}

bool UndoRedo::redo() {
	return _redo(true);
}

bool UndoRedo::undo() {
	ERR_FAIL_COND_V(action_level > 0, false);
	if (current_action < 0) {
		return false; // Nothing to undo.
	}
	_process_operation_list(actions.write[current_action].undo_ops.front(), true);
	current_action--;
	version--;
	emit_signal(StringName("version_changed"));

	return true;
}

int UndoRedo::get_history_count() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return actions.size();
}

int UndoRedo::get_current_action() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return current_action;
}

String UndoRedo::get_action_name(int p_id) {
	ERR_FAIL_INDEX_V(p_id, actions.size(), "");
	return actions[p_id].name;
}

String UndoRedo::get_current_action_name() const {
	ERR_FAIL_COND_V(action_level > 0, "");
	if (current_action < 0) {
		return "";
	}
	return actions[current_action].name;
}

void UndoRedo::clear_history(bool p_increase_version) {
	ERR_FAIL_COND(action_level > 0);
	_discard_redo();

	while (actions.size()) {
		_pop_history_tail();
	}

	if (p_increase_version) {
		version++;
		emit_signal(StringName("version_changed"));
	}
}

void UndoRedo::set_commit_notify_callback(CommitNotifyCallback p_callback, void *p_ud) {
	callback = p_callback;
	callback_ud = p_ud;
}

void UndoRedo::set_method_notify_callback(MethodNotifyCallback p_method_callback, void *p_ud) {
	method_callback = p_method_callback;
	method_callback_ud = p_ud;
}

void UndoRedo::set_property_notify_callback(PropertyNotifyCallback p_property_callback, void *p_ud) {
	property_callback = p_property_callback;
	prop_callback_ud = p_ud;
}

UndoRedo::~UndoRedo() {
	clear_history();
}

void UndoRedo::_bind_methods() {
	ClassDB::bind_method("create_action", &UndoRedo::create_action, MERGE_DISABLE, false);
	ClassDB::bind_method("commit_action", &UndoRedo::commit_action, true);
	ClassDB::bind_method("is_committing_action", &UndoRedo::is_committing_action);

	ClassDB::bind_method("add_do_method", &UndoRedo::add_do_method);
	ClassDB::bind_method("add_undo_method", &UndoRedo::add_undo_method);
	ClassDB::bind_method("add_do_property", &UndoRedo::add_do_property);
	ClassDB::bind_method("add_undo_property", &UndoRedo::add_undo_property);
	ClassDB::bind_method("add_do_reference", &UndoRedo::add_do_reference);
	ClassDB::bind_method("add_undo_reference", &UndoRedo::add_undo_reference);

	ClassDB::bind_method("start_force_keep_in_merge_ends", &UndoRedo::start_force_keep_in_merge_ends);
	ClassDB::bind_method("end_force_keep_in_merge_ends", &UndoRedo::end_force_keep_in_merge_ends);

	ClassDB::bind_method("get_history_count", &UndoRedo::get_history_count);
	ClassDB::bind_method("get_current_action", &UndoRedo::get_current_action);
	ClassDB::bind_method("get_action_name", &UndoRedo::get_action_name);
	ClassDB::bind_method("clear_history", &UndoRedo::clear_history, true);

	ClassDB::bind_method("get_current_action_name", &UndoRedo::get_current_action_name);

	ClassDB::bind_method("has_undo", &UndoRedo::has_undo);
	ClassDB::bind_method("has_redo", &UndoRedo::has_redo);
	ClassDB::bind_method("get_version", &UndoRedo::get_version);
	ClassDB::bind_method("set_max_steps", &UndoRedo::set_max_steps);
	ClassDB::bind_method("get_max_steps", &UndoRedo::get_max_steps);
	ClassDB::bind_method("redo", &UndoRedo::redo);
	ClassDB::bind_method("undo", &UndoRedo::undo);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_steps", PROPERTY_HINT_RANGE, "0,50,1,or_greater"), "set_max_steps", "get_max_steps");

	ADD_SIGNAL(MethodInfo("version_changed"));

	BIND_ENUM_CONSTANT(MergeMode, MERGE_DISABLE);
	BIND_ENUM_CONSTANT(MergeMode, MERGE_ENDS);
	BIND_ENUM_CONSTANT(MergeMode, MERGE_ALL);
}
