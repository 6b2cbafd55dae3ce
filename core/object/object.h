#pragma once

#include "core/object/object_id.h"
#include "core/object/ovtype.h"
#include "core/object/property_info.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/typedefs.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <atomic>
#include <type_traits>

class ClassDB;
class ObjectOVExtension;
class ScriptInstance;
struct ExtensionPropertyInfo;

// What a binder passes to have its wrapper of an object made, told about
// reference-count changes near one and freed.
struct OVInstanceBindingCallbacks {
	void *(*create_callback)(void *p_token, void *p_instance) = nullptr;
	void (*free_callback)(void *p_token, void *p_instance, void *p_binding) = nullptr;
	bool (*reference_callback)(void *p_token, void *p_binding, bool p_reference) = nullptr;
};

// Chain glue for one of the per-class handlers (_get, _set, ...): true when the
// class declares its own handler instead of inheriting its parent's. The
// address of an inherited member has the declaring class in its type.
#define OVCLASS_DECLARES_OWN(m_class, m_inherits, m_getter) \
	(!std::is_same_v<decltype(m_class::m_getter()), decltype(m_inherits::m_getter())>)

// The per-class glue. Every class of the object model declares it with its
// parent: it makes the class's type record, runs the one-time class set-up,
// gives the class tag for fast class tests, and chains the class's own
// handlers (_get, _set, _get_property_list, _validate_property,
// _property_can_revert, _property_get_revert, _notification) along the class
// chain. Those handlers are plain protected members; a class declares only the
// ones it needs. _bind_methods, when declared, is a protected static member.
#define OVCLASS(m_class, m_inherits)                                                                                                    \
private:                                                                                                                                \
	friend class ::ClassDB;                                                                                                             \
                                                                                                                                        \
public:                                                                                                                                 \
	typedef m_class self_type;                                                                                                          \
	typedef m_inherits super_type;                                                                                                      \
	static _FORCE_INLINE_ void *get_class_ptr_static() {                                                                                \
		static char class_tag;                                                                                                          \
		return &class_tag;                                                                                                              \
	}                                                                                                                                   \
	virtual bool is_class_ptr(void *p_ptr) const override {                                                                             \
		return p_ptr == get_class_ptr_static() || m_inherits::is_class_ptr(p_ptr);                                                      \
	}                                                                                                                                   \
	static OVType *get_ovtype_static() {                                                                                                \
		static OVType *type_record = nullptr;                                                                                           \
		static std::atomic<bool> type_record_made{ false };                                                                             \
		if (type_record_made.load(std::memory_order_acquire)) {                                                                         \
			return type_record;                                                                                                         \
		}                                                                                                                               \
		static BinaryMutex type_record_mutex;                                                                                           \
		MutexLock lock(type_record_mutex);                                                                                              \
		if (!type_record_made.load(std::memory_order_relaxed)) {                                                                        \
			type_record = memnew(OVType(m_inherits::get_ovtype_static(), StringName(#m_class)));                                        \
			OVType::register_for_cleanup(&type_record);                                                                                 \
			type_record_made.store(true, std::memory_order_release);                                                                    \
		}                                                                                                                               \
		return type_record;                                                                                                             \
	}                                                                                                                                   \
	virtual OVType *get_ovtype() const override {                                                                                       \
		return get_ovtype_static();                                                                                                     \
	}                                                                                                                                   \
	static void initialize_class() {                                                                                                    \
		static std::atomic<bool> class_set_up{ false };                                                                                 \
		if (class_set_up.load(std::memory_order_acquire)) {                                                                             \
			return;                                                                                                                     \
		}                                                                                                                               \
		static BinaryMutex class_set_up_mutex;                                                                                          \
		MutexLock lock(class_set_up_mutex);                                                                                             \
		if (class_set_up.load(std::memory_order_relaxed)) {                                                                             \
			return;                                                                                                                     \
		}                                                                                                                               \
		m_inherits::initialize_class();                                                                                                 \
		Object::_add_class_to_class_db(get_ovtype_static(), m_inherits::get_ovtype_static());                                           \
		get_ovtype_static()->initialize();                                                                                              \
		if (m_class::_get_bind_methods() != m_inherits::_get_bind_methods()) {                                                          \
			m_class::_get_bind_methods()();                                                                                             \
		}                                                                                                                               \
		if (m_class::_get_bind_compatibility_methods() != m_inherits::_get_bind_compatibility_methods()) {                              \
			m_class::_get_bind_compatibility_methods()();                                                                               \
		}                                                                                                                               \
		class_set_up.store(true, std::memory_order_release);                                                                            \
	}                                                                                                                                   \
	static const StringName &get_class_static_name() {                                                                                  \
		initialize_class();                                                                                                             \
		return get_ovtype_static()->get_name();                                                                                         \
	}                                                                                                                                   \
	static String get_class_static() {                                                                                                  \
		return String(#m_class);                                                                                                        \
	}                                                                                                                                   \
                                                                                                                                        \
protected:                                                                                                                              \
	virtual void _initialize_classv() override {                                                                                        \
		initialize_class();                                                                                                             \
	}                                                                                                                                   \
	static void (*_get_bind_methods())() {                                                                                              \
		return &m_class::_bind_methods;                                                                                                 \
	}                                                                                                                                   \
	static void (*_get_bind_compatibility_methods())() {                                                                                \
		return &m_class::_bind_compatibility_methods;                                                                                   \
	}                                                                                                                                   \
	static constexpr auto _get_get() {                                                                                                  \
		return &m_class::_get;                                                                                                          \
	}                                                                                                                                   \
	static constexpr auto _get_set() {                                                                                                  \
		return &m_class::_set;                                                                                                          \
	}                                                                                                                                   \
	static constexpr auto _get_get_property_list() {                                                                                    \
		return &m_class::_get_property_list;                                                                                            \
	}                                                                                                                                   \
	static constexpr auto _get_validate_property() {                                                                                    \
		return &m_class::_validate_property;                                                                                            \
	}                                                                                                                                   \
	static constexpr auto _get_property_can_revert() {                                                                                  \
		return &m_class::_property_can_revert;                                                                                          \
	}                                                                                                                                   \
	static constexpr auto _get_property_get_revert() {                                                                                  \
		return &m_class::_property_get_revert;                                                                                          \
	}                                                                                                                                   \
	static constexpr auto _get_notification() {                                                                                         \
		return &m_class::_notification;                                                                                                 \
	}                                                                                                                                   \
	virtual bool _set_chain(const StringName &p_name, const Variant &p_value) override {                                                \
		if constexpr (OVCLASS_DECLARES_OWN(m_class, m_inherits, _get_set)) {                                                            \
			if (m_class::_set(p_name, p_value)) {                                                                                       \
				return true;                                                                                                            \
			}                                                                                                                           \
		}                                                                                                                               \
		return m_inherits::_set_chain(p_name, p_value);                                                                                 \
	}                                                                                                                                   \
	virtual bool _get_chain(const StringName &p_name, Variant &r_ret) const override {                                                  \
		if constexpr (OVCLASS_DECLARES_OWN(m_class, m_inherits, _get_get)) {                                                            \
			if (m_class::_get(p_name, r_ret)) {                                                                                         \
				return true;                                                                                                            \
			}                                                                                                                           \
		}                                                                                                                               \
		return m_inherits::_get_chain(p_name, r_ret);                                                                                   \
	}                                                                                                                                   \
	virtual void _get_property_list_chain(List<PropertyInfo> *p_list, bool p_reversed) const override {                                 \
		if (!p_reversed) {                                                                                                              \
			m_inherits::_get_property_list_chain(p_list, p_reversed);                                                                   \
		}                                                                                                                               \
		p_list->push_back(PropertyInfo(Variant::NIL, String(#m_class), PROPERTY_HINT_NONE, String(#m_class), PROPERTY_USAGE_CATEGORY)); \
		Object::_class_db_property_list(get_ovtype_static()->get_name(), p_list, this);                                                 \
		if constexpr (OVCLASS_DECLARES_OWN(m_class, m_inherits, _get_get_property_list)) {                                              \
			m_class::_get_property_list(p_list);                                                                                        \
		}                                                                                                                               \
		if (p_reversed) {                                                                                                               \
			m_inherits::_get_property_list_chain(p_list, p_reversed);                                                                   \
		}                                                                                                                               \
	}                                                                                                                                   \
	virtual void _validate_property_chain(PropertyInfo &p_property) const override {                                                    \
		m_inherits::_validate_property_chain(p_property);                                                                               \
		if constexpr (OVCLASS_DECLARES_OWN(m_class, m_inherits, _get_validate_property)) {                                              \
			m_class::_validate_property(p_property);                                                                                    \
		}                                                                                                                               \
	}                                                                                                                                   \
	virtual bool _property_can_revert_chain(const StringName &p_name) const override {                                                  \
		if constexpr (OVCLASS_DECLARES_OWN(m_class, m_inherits, _get_property_can_revert)) {                                            \
			if (m_class::_property_can_revert(p_name)) {                                                                                \
				return true;                                                                                                            \
			}                                                                                                                           \
		}                                                                                                                               \
		return m_inherits::_property_can_revert_chain(p_name);                                                                          \
	}                                                                                                                                   \
	virtual bool _property_get_revert_chain(const StringName &p_name, Variant &r_ret) const override {                                  \
		if constexpr (OVCLASS_DECLARES_OWN(m_class, m_inherits, _get_property_get_revert)) {                                            \
			if (m_class::_property_get_revert(p_name, r_ret)) {                                                                         \
				return true;                                                                                                            \
			}                                                                                                                           \
		}                                                                                                                               \
		return m_inherits::_property_get_revert_chain(p_name, r_ret);                                                                   \
	}                                                                                                                                   \
	virtual void _notification_forward_chain(int p_notification) override {                                                             \
		m_inherits::_notification_forward_chain(p_notification);                                                                        \
		if constexpr (OVCLASS_DECLARES_OWN(m_class, m_inherits, _get_notification)) {                                                   \
			m_class::_notification(p_notification);                                                                                     \
		}                                                                                                                               \
	}                                                                                                                                   \
	virtual void _notification_backward_chain(int p_notification) override {                                                            \
		if constexpr (OVCLASS_DECLARES_OWN(m_class, m_inherits, _get_notification)) {                                                   \
			m_class::_notification(p_notification);                                                                                     \
		}                                                                                                                               \
		m_inherits::_notification_backward_chain(p_notification);                                                                       \
	}                                                                                                                                   \
                                                                                                                                        \
private:

// The root of the object model. Objects are created with memnew, which runs
// post-initialisation once after the most derived constructor, and deleted with
// memdelete, which runs the pre-delete step first and stops there when a
// handler of NOTIFICATION_PREDELETE cancelled the deletion. Every object is
// registered in the object database for its whole life.
class Object {
	friend class ClassDB;
	friend class ObjectDB;
	friend void postinitialize_handler(Object *p_object);
	friend bool predelete_handler(Object *p_object);

public:
	struct InstanceBinding {
		void *binding = nullptr;
		void *token = nullptr;
		void (*free_callback)(void *p_token, void *p_instance, void *p_binding) = nullptr;
		bool (*reference_callback)(void *p_token, void *p_binding, bool p_reference) = nullptr;
	};

	enum {
		NOTIFICATION_POSTINITIALIZE = 0,
		NOTIFICATION_PREDELETE = 1,
		NOTIFICATION_EXTENSION_RELOADED = 2,
		// Sent once the deletion can no longer be cancelled; not script-visible.
		NOTIFICATION_PREDELETE_FINAL = 3,
	};

	// Fast cast bits, one per base class that has one.
	enum BaseClassBit : uint32_t {
		BASE_CLASS_REF_COUNTED = 0x1,
		BASE_CLASS_NODE = 0x2,
		BASE_CLASS_RESOURCE = 0x4,
		BASE_CLASS_SCRIPT = 0x8,
		BASE_CLASS_CANVAS_ITEM = 0x10,
		BASE_CLASS_CONTROL = 0x20,
		BASE_CLASS_NODE_2D = 0x40,
		BASE_CLASS_COLLISION_OBJECT_2D = 0x80,
		BASE_CLASS_AREA_2D = 0x100,
		BASE_CLASS_NODE_3D = 0x200,
		BASE_CLASS_VISUAL_INSTANCE_3D = 0x400,
		BASE_CLASS_GEOMETRY_INSTANCE_3D = 0x800,
		BASE_CLASS_COLLISION_OBJECT_3D = 0x1000,
		BASE_CLASS_PHYSICS_BODY_3D = 0x2000,
		BASE_CLASS_MESH_INSTANCE_3D = 0x4000,
	};

private:
	ObjectOVExtension *extension = nullptr;
	void *extension_instance = nullptr;

	ObjectID instance_id;
	uint32_t base_class_bits = 0;
	bool block_signals : 1;
	bool can_translate : 1;
	bool emitting : 1;
	bool predelete_ok : 1;
	bool queued_for_deletion : 1;

	ScriptInstance *script_instance = nullptr;
	// The attached script as set; the script layer reaches it through here.
	Variant script;

	HashMap<StringName, Variant> metadata;
	// "metadata/" + key for every metadata entry, pointing at its value.
	HashMap<StringName, Variant *> metadata_properties;

	OVType *cached_type_record = nullptr;

	BinaryMutex instance_binding_mutex;
	InstanceBinding *_instance_bindings = nullptr;
	uint32_t instance_binding_count = 0;

	StringName translation_domain;

	/* Signals: bodies in object_signals.cpp. */

public:
	enum ConnectFlags {
		CONNECT_DEFERRED = 1,
		CONNECT_PERSIST = 2, // Kept with the connection for the editor and scene files.
		CONNECT_ONE_SHOT = 4,
		CONNECT_REFERENCE_COUNTED = 8,
		CONNECT_APPEND_SOURCE_OBJECT = 16,
	};

	// One connection, as both the emitting and the receiving object record it.
	struct Connection {
		::Signal signal;
		Callable callable;
		uint32_t flags = 0;

		bool operator<(const Connection &p_conn) const;
		operator Dictionary() const;
	};

private:
	struct SignalData {
		struct Slot {
			int reference_count = 0;
			Connection conn;
			// The mirror in the target's incoming list; null without a target object.
			List<Connection>::Element *cE = nullptr;
		};

		MethodInfo user; // Named only for user signals.
		HashMap<Callable, Slot> slot_map;
		bool removable = false;
	};

	HashMap<StringName, SignalData> signal_map;
	List<Connection> connections;
	// Attached at post-initialisation when the class asks for one; null means the
	// object is used from one thread at a time and takes no lock.
	Mutex *signal_mutex = nullptr;

	void _signals_init();
	void _signals_cleanup();
	bool _signal_is_declared(const StringName &p_signal) const;
	void _signal_lock() const;
	void _signal_unlock() const;
	void _add_user_signal(const String &p_name, const Array &p_args);
	Error _emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Array _get_signal_list() const;
	Array _get_signal_connection_list(const StringName &p_signal) const;
	Array _get_incoming_connections() const;

public:
	Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const StringName &p_signal, const Callable &p_callable);
	bool _disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force = false);
	Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount);
	template <typename... VarArgs>
	Error emit_signal(const StringName &p_name, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 makes the array non-empty.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return emit_signalp(p_name, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}
	bool is_connected(const StringName &p_signal, const Callable &p_callable) const;
	bool has_connections(const StringName &p_signal) const;
	bool has_signal(const StringName &p_name) const;
	bool has_user_signal(const StringName &p_name) const;
	void add_user_signal(const MethodInfo &p_signal);
	void _remove_user_signal(const StringName &p_name);
	// The script-facing forms, as the class registration binds them.
	void _add_user_signal_script(const String &p_name, const Array &p_args) { _add_user_signal(p_name, p_args); }
	Error _emit_signal_script(const Variant **p_args, int p_argcount, Callable::CallError &r_error) { return _emit_signal(p_args, p_argcount, r_error); }
	Array _get_signal_list_script() const { return _get_signal_list(); }
	Array _get_signal_connection_list_script(const StringName &p_signal) const { return _get_signal_connection_list(p_signal); }
	Array _get_incoming_connections_script() const { return _get_incoming_connections(); }
	void get_signal_list(List<MethodInfo> *p_signals) const;
	void get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const;
	void get_all_connections(List<Connection> *p_connections) const;
	void get_incoming_connections(List<Connection> *p_connections) const;
	void set_block_signals(bool p_block) { block_signals = p_block; }
	bool is_blocking_signals() const { return block_signals; }

private:
	/* End of signals. */

	void _construct_object(bool p_reference);
	void _emit_without_arguments(const StringName &p_signal);
	void _extension_notification(int p_notification, bool p_reversed);
	static PropertyInfo _property_info_from_extension(const ExtensionPropertyInfo &p_info);

	// Script-facing forms of the API, as the class registration binds them.
	void _set_bind(const StringName &p_name, const Variant &p_value) { set(p_name, p_value); }
	Variant _get_bind(const StringName &p_name) const { return get(p_name); }
	void _set_indexed_bind(const NodePath &p_name, const Variant &p_value);
	Variant _get_indexed_bind(const NodePath &p_name) const;
	Array _get_property_list_bind() const;
	Array _get_method_list_bind() const;
	Array _get_meta_list_bind() const;
	uint64_t _get_instance_id_bind() const { return uint64_t(instance_id); }
	bool _is_class_bind(const String &p_class) const;
	int _get_method_argument_count_bind(const StringName &p_name) const { return get_method_argument_count(p_name); }
	void _set_deferred_bind(const StringName &p_name, const Variant &p_value) { set_deferred(p_name, p_value); }
	Variant _call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);

protected:
	// Set-up hooks the glue calls; they forward to the class database so the
	// glue needs only this header.
	static void _add_class_to_class_db(OVType *p_type, OVType *p_parent);
	static void _class_db_property_list(const StringName &p_class, List<PropertyInfo> *p_list, const Object *p_validator);

	// Class-chain handlers. The glue of a class that declares one of these
	// calls it in chain order; Object's own do nothing.
	bool _set(const StringName &p_name, const Variant &p_value) {
		(void)p_name;
		(void)p_value;
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		(void)p_name;
		(void)r_ret;
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const { (void)p_list; }
	void _validate_property(PropertyInfo &p_property) const { (void)p_property; }
	bool _property_can_revert(const StringName &p_name) const {
		(void)p_name;
		return false;
	}
	bool _property_get_revert(const StringName &p_name, Variant &r_ret) const {
		(void)p_name;
		(void)r_ret;
		return false;
	}
	void _notification(int p_notification) { (void)p_notification; }

	static void _bind_methods();
	static void _bind_compatibility_methods() {}

	static void (*_get_bind_methods())() { return &Object::_bind_methods; }
	static void (*_get_bind_compatibility_methods())() { return &Object::_bind_compatibility_methods; }
	static constexpr auto _get_get() { return &Object::_get; }
	static constexpr auto _get_set() { return &Object::_set; }
	static constexpr auto _get_get_property_list() { return &Object::_get_property_list; }
	static constexpr auto _get_validate_property() { return &Object::_validate_property; }
	static constexpr auto _get_property_can_revert() { return &Object::_property_can_revert; }
	static constexpr auto _get_property_get_revert() { return &Object::_property_get_revert; }
	static constexpr auto _get_notification() { return &Object::_notification; }

	// Virtual operations in slot order.
	virtual void _initialize_classv() { initialize_class(); }
	virtual bool _set_chain(const StringName &p_name, const Variant &p_value) {
		(void)p_name;
		(void)p_value;
		return false;
	}
	virtual bool _get_chain(const StringName &p_name, Variant &r_ret) const {
		(void)p_name;
		(void)r_ret;
		return false;
	}
	virtual void _get_property_list_chain(List<PropertyInfo> *p_list, bool p_reversed) const {
		(void)p_list;
		(void)p_reversed;
	}
	virtual void _validate_property_chain(PropertyInfo &p_property) const { (void)p_property; }
	virtual bool _property_can_revert_chain(const StringName &p_name) const {
		(void)p_name;
		return false;
	}
	virtual bool _property_get_revert_chain(const StringName &p_name, Variant &r_ret) const {
		(void)p_name;
		(void)r_ret;
		return false;
	}
	virtual void _notification_forward_chain(int p_notification) { (void)p_notification; }
	virtual void _notification_backward_chain(int p_notification) { (void)p_notification; }
	virtual String _to_string();

	void _set_base_class_bit(uint32_t p_bit) { base_class_bits |= p_bit; }

public:
	virtual OVType *get_ovtype() const { return get_ovtype_static(); }
	virtual bool uses_signal_mutex() const { return true; }
	virtual String get_class() const { return String(get_class_name()); }
	virtual bool is_class_ptr(void *p_ptr) const { return p_ptr == get_class_ptr_static(); }
	// The dynamic call by method name.
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	virtual Variant getvar(const Variant &p_key, bool *r_valid = nullptr) const;
	virtual void setvar(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);
	virtual StringName get_translation_domain() const { return translation_domain; }
	virtual void set_translation_domain(const StringName &p_domain) { translation_domain = p_domain; }

	/* Type record and class. */

	static void *get_class_ptr_static() {
		static char class_tag;
		return &class_tag;
	}
	static OVType *get_ovtype_static();
	static void initialize_class();
	static const StringName &get_class_static_name();
	static String get_class_static() { return String("Object"); }

	// The name of the object's class: the cached record's while the object is
	// alive, else the record of the class whose constructor or destructor runs.
	const StringName &get_class_name() const { return (cached_type_record ? cached_type_record : get_ovtype())->get_name(); }
	// True when the name is the object's class or one of its ancestors.
	bool is_class(const StringName &p_class) const;
	StringName get_class_name_for_library(const void *p_library) const;

	template <typename T>
	static T *cast_to(Object *p_object) {
		return (p_object && p_object->is_class_ptr(T::get_class_ptr_static())) ? static_cast<T *>(p_object) : nullptr;
	}
	template <typename T>
	static const T *cast_to(const Object *p_object) {
		return (p_object && p_object->is_class_ptr(T::get_class_ptr_static())) ? static_cast<const T *>(p_object) : nullptr;
	}

	_FORCE_INLINE_ ObjectID get_instance_id() const { return instance_id; }
	_FORCE_INLINE_ bool is_ref_counted() const { return (base_class_bits & BASE_CLASS_REF_COUNTED) != 0; }
	_FORCE_INLINE_ uint32_t get_base_class_bits() const { return base_class_bits; }
	bool is_queued_for_deletion() const { return queued_for_deletion; }
	void set_queued_for_deletion(bool p_queued) { queued_for_deletion = p_queued; }

	/* Lifecycle. */

	void _initialize();
	void _postinitialize();
	// The pre-delete step: true when the object may now be destroyed.
	bool _predelete();
	// From a NOTIFICATION_PREDELETE handler: keeps the object alive.
	void cancel_free() { predelete_ok = false; }
	void unregister_from_object_database();

	void notification(int p_notification, bool p_reversed = false);
	String to_string();

	/* Script and extension instances. */

	ScriptInstance *get_script_instance() const { return script_instance; }
	ObjectOVExtension *get_extension() const { return extension; }
	void *get_extension_instance() const { return extension_instance; }
	// Replaces the script instance (freeing the old one) without announcing it.
	void set_script_instance(ScriptInstance *p_instance);
	// An attached extension class answers class questions from here on.
	void refresh_type_record();
	// Finds the extension class's implementation of a script-overridable
	// method and stores it in r_fn_ptr, or OVVIRTUAL_NONE when there is none.
	// Only for objects of an extension class. p_skip_compat_check allows the
	// name-only lookups even where the method has older signatures on record.
	void _ovvirtual_get_extension_method(uint32_t p_compat_hash, void *&r_fn_ptr, const StringName &p_method, bool p_skip_compat_check) const;

	/* Instance bindings. */

	void set_instance_binding(void *p_token, void *p_binding, const OVInstanceBindingCallbacks *p_callbacks);
	void *get_instance_binding(void *p_token, const OVInstanceBindingCallbacks *p_callbacks);
	void free_instance_binding(void *p_token);
	// Tells every binding that the reference count crossed one; false when one
	// of them refuses the object's deletion.
	bool _instance_bindings_reference(bool p_reference);

	/* Properties. */

	void set(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
	Variant get(const StringName &p_name, bool *r_valid = nullptr) const;
	void set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid = nullptr);
	Variant get_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;
	void get_property_list(List<PropertyInfo> *p_list, bool p_reversed = false) const;
	void validate_property(PropertyInfo &p_property) const;
	bool property_can_revert(const StringName &p_name) const;
	Variant property_get_revert(const StringName &p_name) const;
	void notify_property_list_changed();

	/* Metadata. */

	void set_meta(const StringName &p_name, const Variant &p_value);
	void remove_meta(const StringName &p_name) { set_meta(p_name, Variant()); }
	Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const;
	bool has_meta(const StringName &p_name) const { return metadata.has(p_name); }
	void get_meta_list(List<StringName> *p_list) const;
	void copy_metadata_from(const Object *p_object);

	/* Scripts. */

	void set_script(const Variant &p_script);
	Variant get_script() const;

	/* Calls. */

	template <typename... VarArgs>
	Variant call(const StringName &p_method, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 makes the array non-empty.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		Callable::CallError ce;
		return callp(p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args), ce);
	}
	// The script-facing vararg forms: the first argument names the method.
	Variant call_script(const Variant **p_args, int p_argcount, Callable::CallError &r_error) { return _call_bind(p_args, p_argcount, r_error); }
	Variant call_deferred_script(const Variant **p_args, int p_argcount, Callable::CallError &r_error) { return _call_deferred_bind(p_args, p_argcount, r_error); }
	Variant callv(const StringName &p_method, const Array &p_args);
	// Queues the call on the calling thread's call queue, else the main one.
	void call_deferredp(const StringName &p_method, const Variant **p_args, int p_argcount);
	// Queues set (name, value) on the same queue.
	void set_deferred(const StringName &p_name, const Variant &p_value);
	bool has_method(const StringName &p_method) const;
	int get_method_argument_count(const StringName &p_method, bool *r_valid = nullptr) const;
	void get_method_list(List<MethodInfo> *p_list) const;

	/* Translation. */

	void set_message_translation(bool p_enable) { can_translate = p_enable; }
	bool can_translate_messages() const { return can_translate; }
	String tr(const StringName &p_message, const StringName &p_context = StringName()) const;
	String tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	// The locale messages are translated to; "en" while no translation server runs.
	String get_locale() const;

	Object();
	virtual ~Object();

	Object(const Object &) = delete;
	Object &operator=(const Object &) = delete;

protected:
	// The form reference-counted classes construct with.
	explicit Object(bool p_reference);
};

// The remembered answer of an overridable-method lookup that found nothing.
inline void *const OVVIRTUAL_NONE = reinterpret_cast<void *>(~uintptr_t(0));

void postinitialize_handler(Object *p_object);
bool predelete_handler(Object *p_object);

// The process-wide registry of live objects. Every object registers at
// construction and receives its id; an id of a destroyed object never resolves
// to a later object in the same slot, because each registration gets a new
// validator.
class ObjectDB {
	struct ObjectSlot {
		uint64_t validator : 39;
		uint64_t next_free : 24;
		uint64_t is_ref_counted : 1;
		Object *object;
	};

	static std::atomic<uint8_t> spin_lock;
	static std::atomic<uint32_t> slot_count;
	static std::atomic<uint32_t> slot_max;
	static ObjectSlot *object_slots;
	static uint64_t validator_counter;

	friend class Object;

	// Test-and-test-and-set: spin on a plain read until the flag looks free.
	static _FORCE_INLINE_ void _lock() {
		uint8_t expected = 0;
		while (!spin_lock.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
			while (spin_lock.load(std::memory_order_relaxed) != 0) {
#if defined(__x86_64__) || defined(__i386__)
				__builtin_ia32_pause();
#endif
			}
			expected = 0;
		}
	}
	static _FORCE_INLINE_ void _unlock() {
		spin_lock.store(0, std::memory_order_release);
	}

	static ObjectID add_instance(Object *p_object);
	static void remove_instance(ObjectID p_instance_id);

public:
	static constexpr uint64_t SLOT_BITS = 24;
	static constexpr uint64_t SLOT_MASK = (uint64_t(1) << SLOT_BITS) - 1;
	static constexpr uint64_t VALIDATOR_BITS = 39;
	static constexpr uint64_t VALIDATOR_MASK = (uint64_t(1) << VALIDATOR_BITS) - 1;

	// The live object with that id, or null.
	static Object *get_instance(ObjectID p_instance_id) {
		const uint64_t id = p_instance_id;
		if (id == 0) {
			return nullptr;
		}
		const uint32_t slot = uint32_t(id & SLOT_MASK);
		ERR_FAIL_COND_V(slot >= slot_max, nullptr);

		_lock();
		const uint64_t validator = (id >> SLOT_BITS) & VALIDATOR_MASK;
		Object *object = object_slots[slot].validator == validator ? object_slots[slot].object : nullptr;
		_unlock();
		return object;
	}
	template <typename T>
	static T *get_instance(ObjectID p_instance_id) {
		return Object::cast_to<T>(get_instance(p_instance_id));
	}
	static uint32_t get_instance_count() {
		return slot_count.load(std::memory_order_relaxed);
	}
	// Frees the table at shutdown, reporting objects that were never freed.
	static void cleanup();
};
