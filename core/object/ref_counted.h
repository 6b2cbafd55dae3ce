#pragma once

#include "core/object/object.h"
#include "core/templates/hashfuncs.h"

#include <atomic>

// The base of objects whose lifetime is managed by counting their holders. A new
// object starts with one reference that nobody holds yet; the first holder
// adopts it with init_ref. Whoever drops the last reference deletes the object
// (pre-delete step, then destructor). The script instance and the instance
// bindings hear of count changes only near one, and may keep the object alive.
class RefCounted : public Object {
	OVCLASS(RefCounted, Object);

	std::atomic<uint32_t> refcount{ 1 };
	std::atomic<uint32_t> refcount_init{ 1 };
	std::atomic<uint32_t> pending_unreferences{ 0 };

	// Raises a non-zero count by one; false when it was 0.
	static bool _conditional_increment(std::atomic<uint32_t> &p_counter, uint32_t *r_previous);

protected:
	static void _bind_methods();

public:
	// Takes the first reference of a new object; false when it is being deleted.
	bool init_ref();
	// Counts one more reference; false when the count is already 0.
	bool reference();
	// Counts one reference less; true when the caller must now delete the object.
	bool unreference();
	int get_reference_count() const { return int(refcount.load(std::memory_order_relaxed)); }
	// Back to the state before adoption, after a creator adopted the initial
	// count itself; the next init_ref adopts it again.
	void restore_init_ref();
	// Whether the initial count still waits for its first holder.
	bool is_initial_reference_pending() const { return refcount_init.load(std::memory_order_relaxed) != 0; }

	RefCounted();
	~RefCounted() override {}
};

// Holds one counted reference to a T (derived from RefCounted), or nothing. The
// count always equals the number of holders: adopting a new object takes its
// initial reference, copying a handle counts one more.
template <typename T>
class Ref {
	T *reference = nullptr;

	void ref(const Ref &p_from) {
		if (p_from.reference == reference) {
			return;
		}
		T *new_reference = nullptr;
		if (p_from.reference && p_from.reference->reference()) {
			new_reference = p_from.reference;
		}
		unref();
		reference = new_reference;
	}

	void ref_pointer(T *p_ref) {
		if (p_ref == reference) {
			return;
		}
		unref();
		if (p_ref && p_ref->init_ref()) {
			reference = p_ref;
		}
	}

	void _take_if_t(Object *p_object) {
		T *r = Object::cast_to<T>(p_object);
		if (r == reference) {
			return;
		}
		unref();
		if (r && r->reference()) {
			reference = r;
		}
	}

public:
	_FORCE_INLINE_ bool operator==(const T *p_ptr) const { return reference == p_ptr; }
	_FORCE_INLINE_ bool operator!=(const T *p_ptr) const { return reference != p_ptr; }
	_FORCE_INLINE_ bool operator==(const Ref<T> &p_r) const { return reference == p_r.reference; }
	_FORCE_INLINE_ bool operator!=(const Ref<T> &p_r) const { return reference != p_r.reference; }
	_FORCE_INLINE_ bool operator<(const Ref<T> &p_r) const { return reference < p_r.reference; }

	_FORCE_INLINE_ T *operator*() const { return reference; }
	_FORCE_INLINE_ T *operator->() const { return reference; }
	_FORCE_INLINE_ T *ptr() const { return reference; }

	operator Variant() const { return Variant(static_cast<const Object *>(reference)); }

	void operator=(const Ref &p_from) { ref(p_from); }
	void operator=(Ref &&p_from) {
		if (reference == p_from.reference) {
			return;
		}
		unref();
		reference = p_from.reference;
		p_from.reference = nullptr;
	}

	template <typename T_Other>
	void operator=(const Ref<T_Other> &p_from) {
		_take_if_t(p_from.ptr());
	}

	void operator=(const Variant &p_variant) {
		_take_if_t(p_variant.get_validated_object());
	}

	template <typename T_Other>
	void reference_ptr(T_Other *p_ptr) {
		ref_pointer(Object::cast_to<T>(p_ptr));
	}

	Ref(const Ref &p_from) { ref(p_from); }
	Ref(Ref &&p_from) {
		reference = p_from.reference;
		p_from.reference = nullptr;
	}
	template <typename T_Other>
	Ref(const Ref<T_Other> &p_from) {
		_take_if_t(p_from.ptr());
	}
	Ref(T *p_reference) { ref_pointer(p_reference); }
	// The value's object only when it is a T and a reference can be counted.
	Ref(const Variant &p_variant) { _take_if_t(p_variant.get_validated_object()); }

	_FORCE_INLINE_ bool is_valid() const { return reference != nullptr; }
	_FORCE_INLINE_ bool is_null() const { return reference == nullptr; }

	void unref() {
		if (reference) {
			// The pointer is cleared before the object goes, so a destructor that
			// reaches this holder sees it empty.
			T *old = reference;
			reference = nullptr;
			if (old->unreference()) {
				memdelete(old);
			}
		}
	}

	// Creates a T and holds it. The first reference is counted before
	// post-initialisation, so handlers that take and drop references while it
	// runs cannot delete the new object.
	template <typename... VarArgs>
	void instantiate(VarArgs... p_params) {
		T *object = new ("") T(p_params...);
		if (object == nullptr) {
			unref();
			return;
		}
		object->init_ref();
		postinitialize_handler(object);
		unref();
		reference = object;
	}

	uint32_t hash() const { return hash_one_uint64(uint64_t(reference)); }

	Ref() {}
	~Ref() { unref(); }
};

template <typename T>
struct is_zero_constructible<Ref<T>> : std::true_type {};

// Names an object by its id without keeping it alive.
class WeakRef : public RefCounted {
	OVCLASS(WeakRef, RefCounted);

	ObjectID ref;

protected:
	static void _bind_methods();

public:
	// The object while it lives, else nil. A counted object comes back with a
	// reference of its own, held by the returned value.
	Variant get_ref() const;
	void set_obj(Object *p_object);
	void set_ref(const Ref<RefCounted> &p_ref);

	WeakRef() {}
};
