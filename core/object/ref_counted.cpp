#include "core/object/ref_counted.h"

#include "core/extension/ovextension.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"

void RefCounted::_bind_methods() {
	ClassDB::bind_method("init_ref", &RefCounted::init_ref);
	ClassDB::bind_method("reference", &RefCounted::reference);
	ClassDB::bind_method("unreference", &RefCounted::unreference);
	ClassDB::bind_method("get_reference_count", &RefCounted::get_reference_count);
}

bool RefCounted::_conditional_increment(std::atomic<uint32_t> &p_counter, uint32_t *r_previous) {
	uint32_t current = p_counter.load(std::memory_order_acquire);
	while (current != 0) {
		if (p_counter.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			if (r_previous) {
				*r_previous = current;
			}
			return true;
		}
	}
	return false;
}

bool RefCounted::init_ref() {
	if (!reference()) {
		return false;
	}
	// The first holder adopts the count the object was created with.
	uint32_t expected = 1;
	if (refcount_init.load(std::memory_order_acquire) == 1 && refcount_init.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) {
		unreference();
	}
	return true;
}

bool RefCounted::reference() {
	uint32_t previous = 0;
	if (!_conditional_increment(refcount, &previous)) {
		return false;
	}
	if (previous == 1) {
		// The count became 2: the parties that hold a reference of their own
		// hear of it only at this crossing.
		if (get_script_instance()) {
			get_script_instance()->refcount_incremented();
		}
		if (get_extension() && get_extension()->reference) {
			get_extension()->reference(get_extension_instance());
		}
		_instance_bindings_reference(true);
	}
	return true;
}

bool RefCounted::unreference() {
	pending_unreferences.fetch_add(1, std::memory_order_acq_rel);
	const uint32_t remaining = refcount.fetch_sub(1, std::memory_order_acq_rel) - 1;
	bool die = remaining == 0;
	if (remaining > 1) {
		pending_unreferences.fetch_sub(1, std::memory_order_acq_rel);
		return false;
	}
	// A script may keep its object alive.
	if (get_script_instance() && !get_script_instance()->refcount_decremented()) {
		die = false;
	}
	// The extension is told but has no say.
	if (get_extension() && get_extension()->unreference) {
		get_extension()->unreference(get_extension_instance());
	}
	// Every binding is told, even after one refused.
	if (!_instance_bindings_reference(false)) {
		die = false;
	}
	pending_unreferences.fetch_sub(1, std::memory_order_acq_rel);
	if (!die) {
		return false;
	}
	// Whoever takes the count to zero waits until every other thread still
	// inside unreference on this object has left it, before the object goes.
	while (pending_unreferences.load(std::memory_order_acquire) != 0) {
	}
	return true;
}

void RefCounted::restore_init_ref() {
	// Whether or not the creator adopted the initial count, the next holder
	// must: counting up from a pending state would leave it pending for good
	// and the object could never reach zero.
	refcount_init.store(1, std::memory_order_release);
}

RefCounted::RefCounted() :
		Object(true) {
	_set_base_class_bit(BASE_CLASS_REF_COUNTED);
}

/* WeakRef */

void WeakRef::_bind_methods() {
	ClassDB::bind_method("get_ref", &WeakRef::get_ref);
}

Variant WeakRef::get_ref() const {
	if (ref.is_null()) {
		return Variant();
	}
	Object *object = ObjectDB::get_instance(ref);
	if (!object) {
		return Variant();
	}
	RefCounted *counted = Object::cast_to<RefCounted>(object);
	if (counted) {
		// The temporary handle keeps the object alive while the value counts
		// its own reference; a count that already reached zero gives null.
		const Ref<RefCounted> holder(counted);
		if (holder.is_null()) {
			return Variant(static_cast<const Object *>(nullptr));
		}
		return Variant(static_cast<const Object *>(holder.ptr()));
	}
	return Variant(static_cast<const Object *>(object));
}

void WeakRef::set_obj(Object *p_object) {
	ref = p_object ? p_object->get_instance_id() : ObjectID();
}

void WeakRef::set_ref(const Ref<RefCounted> &p_ref) {
	ref = p_ref.is_valid() ? p_ref->get_instance_id() : ObjectID();
}
