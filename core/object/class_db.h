#pragma once

#include "core/extension/ovextension.h"
#include "core/object/object.h"
#include "core/object/ovtype.h"
#include "core/object/property_info.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <type_traits>

class MethodBind;

#define DEFVAL(m_defval) (m_defval)

// The process-wide registry of every class that scripts and extensions can see:
// one record per class with its parent, API, bound methods, properties,
// constants, enums and creation function. All state is static.
//
// A reader-writer lock guards the records; the per-thread lock state makes
// scopes nest, so a writer may call readers and writers and a reader may call
// readers. A reader that calls a writer stops the process.
class ClassDB {
public:
	enum APIType {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE,
	};

	class Locker {
	public:
		enum State {
			STATE_UNLOCKED,
			STATE_READ,
			STATE_WRITE,
		};

		class Lock {
			State state = STATE_UNLOCKED;

		public:
			explicit Lock(State p_state);
			~Lock();

			Lock(const Lock &) = delete;
			Lock &operator=(const Lock &) = delete;
		};
	};

	struct PropertySetGet {
		int index = -1;
		StringName setter;
		StringName getter;
		MethodBind *_setptr = nullptr;
		MethodBind *_getptr = nullptr;
		int type = 0; // Variant::Type of the property.
	};
	typedef PropertySetGet PropertyAccess;

	struct ClassInfo {
		APIType api = API_NONE;
		ClassInfo *parent = nullptr;
		void *class_tag = nullptr;
		OVType *ovtype = nullptr;
		ObjectOVExtension *ovextension = nullptr;
		HashMap<StringName, MethodBind *> method_map;
		HashMap<StringName, LocalVector<MethodBind *>> compat_method_map;
		List<PropertyInfo> property_list;
		HashMap<StringName, PropertyInfo> property_map;
		AHashMap<StringName, PropertyAccess> property_access;
		HashMap<StringName, Vector<uint32_t>> virtual_compat_hashes;
		bool disabled = false;
		bool exposed = false;
		bool is_virtual = false;
		Object *(*creation_func)(bool p_notify_postinitialize) = nullptr;
	};

	struct NativeStruct {
		String ccode;
		uint64_t struct_size = 0;
	};

private:
	// Never destroyed: the records own the binds, which are freed only by
	// cleanup(), never by static destruction at exit.
	static HashMap<StringName, ClassInfo> &classes;
	static HashMap<StringName, StringName> compatibility_classes;
	static HashMap<StringName, StringName> resource_base_extensions;
	static HashMap<StringName, NativeStruct> native_structs;
	static HashMap<StringName, HashMap<StringName, Variant>> default_values;
	static HashMap<StringName, bool> default_values_cached;
	static APIType current_api;

	static bool _can_instantiate(ClassInfo *p_class_info, bool p_exposed_only = true);
	static bool _is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static void _bind_compatibility(ClassInfo *p_class, MethodBind *p_method);
	static MethodBind *_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility);
	static void _bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility);
	static ClassInfo *_get_class(const StringName &p_class);
	static StringName _class_name(const ClassInfo *p_class);
	static void _set_class_registration(const StringName &p_class, void *p_tag, Object *(*p_creator)(bool), bool p_set_creator, bool p_exposed, int p_virtual);

	template <typename T>
	static Object *_creator(bool p_notify_postinitialize) {
		Object *object = new ("") T;
		object->_initialize();
		if (p_notify_postinitialize) {
			object->_postinitialize();
		}
		return object;
	}

	template <typename T>
	static void _register(void *p_tag, Object *(*p_creator)(bool), bool p_set_creator, bool p_exposed, int p_virtual) {
		Locker::Lock lock(Locker::STATE_WRITE);
		// The class's one-time set-up adds its record and binds its members.
		T::initialize_class();
		_set_class_registration(T::get_ovtype_static()->get_name(), p_tag, p_creator, p_set_creator, p_exposed, p_virtual);
	}

public:
	/* Adding and registering classes. */

	// Records a class under its parent's record (null only for Object). Called
	// once by every class's one-time set-up.
	static void _add_class(OVType *p_type, OVType *p_parent);

	template <typename T>
	static void register_class(bool p_virtual = false) {
		_register<T>(T::get_class_ptr_static(), &_creator<T>, true, true, p_virtual ? 1 : 0);
	}
	template <typename T>
	static void register_abstract_class() {
		_register<T>(T::get_class_ptr_static(), nullptr, false, true, -1);
	}
	template <typename T>
	static void register_internal_class() {
		_register<T>(T::get_class_ptr_static(), &_creator<T>, true, false, 0);
	}
	template <typename T>
	static void register_custom_instance_class() {
		_register<T>(T::get_class_ptr_static(), &T::_create_instance_func, true, true, -1);
	}

	static void set_current_api(APIType p_api) { current_api = p_api; }
	static APIType get_current_api() { return current_api; }

	/* The class table. */

	static bool class_exists(const StringName &p_class);
	static APIType get_api_type(const StringName &p_class);
	static StringName _get_parent_class(const StringName &p_class);
	static StringName get_parent_class(const StringName &p_class) { return _get_parent_class(p_class); }
	static StringName get_parent_class_unchecked(const StringName &p_class);
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static bool get_inheritance_chain(const StringName &p_class, Vector<StringName> &r_result);
	static void get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes);
	static void get_class_list(LocalVector<StringName> &p_classes);
	static void *get_class_tag(const StringName &p_class);
	static StringName get_compatibility_remapped_class(const StringName &p_class);
	static void add_compatibility_class(const StringName &p_class, const StringName &p_fallback);

	static bool is_class_enabled(const StringName &p_class);
	static void set_class_enabled(const StringName &p_class, bool p_enable);
	static bool is_class_exposed(const StringName &p_class);
	static bool can_instantiate(const StringName &p_class);
	static bool is_abstract(const StringName &p_class);
	static bool is_virtual(const StringName &p_class);

	static void add_resource_base_extension(const StringName &p_extension, const StringName &p_class);
	static void get_resource_base_extensions(List<String> *p_extensions);
	static void get_extensions_for_type(const StringName &p_class, List<String> *p_extensions);
	static bool is_resource_extension(const StringName &p_extension);

	/* Creating objects by class name. */

	static Object *instantiate(const StringName &p_class);
	static Object *instantiate_without_postinitialization(const StringName &p_class);
	static Object *instantiate_without_postinitialization_with_ref(const StringName &p_class);
	static Object *_instantiate_internal(const StringName &p_class, bool p_notify_postinitialize, bool p_exposed_only, bool p_with_initial_reference);
	static Object *_instantiate_from_ovextension(ObjectOVExtension *p_extension, bool p_notify_postinitialize, bool p_with_initial_reference);

	/* Methods. */

	static MethodBind *bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_name, const Variant **p_defs, int p_defcount);

	// Binds a member method of T under a name; trailing arguments are the
	// default values of the last parameters, in order.
	template <typename M, typename... VarArgs>
	static MethodBind *bind_method(const char *p_name, M p_method, VarArgs... p_defaults);
	template <typename M, typename... VarArgs>
	static MethodBind *bind_compatibility_method(const char *p_name, M p_method, VarArgs... p_defaults);
	// Binds a free function as a static method of the named class.
	template <typename M, typename... VarArgs>
	static MethodBind *bind_static_method(const StringName &p_class, const char *p_name, M p_method, VarArgs... p_defaults);
	// Binds a method that takes a raw argument list; p_info describes the
	// leading arguments.
	template <typename M>
	static MethodBind *bind_vararg_method(uint32_t p_flags, const StringName &p_name, M p_method, const MethodInfo &p_info, const Vector<Variant> &p_default_args = Vector<Variant>(), bool p_return_nil_is_variant = true);

	static void bind_method_custom(const StringName &p_class, MethodBind *p_method);
	static void set_method_flags(const StringName &p_class, const StringName &p_method, uint32_t p_flags);

	static MethodBind *get_method(const StringName &p_class, const StringName &p_name);
	static MethodBind *get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists = nullptr, bool *r_is_deprecated = nullptr);
	static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
	static int get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid = nullptr, bool p_no_inheritance = false);
	static bool get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance = false);
	static void get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false);
	static MethodInfo info_from_bind(MethodBind *p_method);

	static void add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static void add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static Vector<uint32_t> get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);
	static OVType *get_ovtype(const StringName &p_class);

	/* Properties. */

	static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix = String(), int p_indent_depth = 0);
	static void add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix = String(), int p_indent_depth = 0);
	static void add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage = 6);
	static void add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix);
	static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index = -1);

	static bool get_property(Object *p_object, const StringName &p_property, Variant &r_value);
	static bool set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid = nullptr);
	static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
	// A validator object may adjust each description (Object::_validate_property).
	static bool get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static StringName get_property_setter(const StringName &p_class, const StringName &p_property);
	static StringName get_property_getter(const StringName &p_class, const StringName &p_property);

	static void set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default);
	static Variant get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid = nullptr);
	static void cleanup_defaults();

	/* Signals. */

	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
	static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	static bool get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal);
	static void get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance = false);

	/* Constants and enums. */

	static void bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield = false);
	static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success = nullptr);
	static bool has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static void get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance = false);
	static StringName get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static void get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance = false);
	static void get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance = false);
	static bool has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static bool is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);

	/* Extension classes. */

	static void register_extension_class(ObjectOVExtension *p_extension);
	static void unregister_extension_class(const StringName &p_class, bool p_free_method_binds = true);
	static void set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance);
	static void add_extension_class_virtual_method(const StringName &p_class, const MethodInfo &p_method);
	static void register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size);
	static uint64_t get_native_struct_size(const StringName &p_name);

	// Drops every record and frees every bind at shutdown.
	static void cleanup();
};

#define BIND_CONSTANT(m_constant) \
	ClassDB::bind_integer_constant(get_ovtype_static()->get_name(), StringName(), #m_constant, m_constant);

#define BIND_ENUM_CONSTANT(m_enum, m_constant) \
	ClassDB::bind_integer_constant(get_ovtype_static()->get_name(), StringName(#m_enum), enum_constant_short_name(#m_constant), m_constant);

#define BIND_BITFIELD_FLAG(m_enum, m_constant) \
	ClassDB::bind_integer_constant(get_ovtype_static()->get_name(), StringName(#m_enum), enum_constant_short_name(#m_constant), m_constant, true);

#define ADD_PROPERTY(m_property, m_setter, m_getter) \
	ClassDB::add_property(get_ovtype_static()->get_name(), m_property, StringName(m_setter), StringName(m_getter))

#define ADD_PROPERTYI(m_property, m_setter, m_getter, m_index) \
	ClassDB::add_property(get_ovtype_static()->get_name(), m_property, StringName(m_setter), StringName(m_getter), m_index)

#define ADD_SIGNAL(m_signal) ClassDB::add_signal(get_ovtype_static()->get_name(), m_signal)

#define ADD_GROUP(m_name, m_prefix) ClassDB::add_property_group(get_ovtype_static()->get_name(), m_name, m_prefix)
#define ADD_SUBGROUP(m_name, m_prefix) ClassDB::add_property_subgroup(get_ovtype_static()->get_name(), m_name, m_prefix)

// The binder templates need the complete class database; they come last so that
// any of the object model's headers may be included first.
#include "core/object/method_bind.h"

template <typename M, typename... VarArgs>
MethodBind *ClassDB::bind_method(const char *p_name, M p_method, VarArgs... p_defaults) {
	const Variant args[sizeof...(p_defaults) + 1] = { Variant(p_defaults)..., Variant() };
	const Variant *argptrs[sizeof...(p_defaults) + 1];
	for (size_t i = 0; i < sizeof...(p_defaults); i++) {
		argptrs[i] = &args[i];
	}
	MethodBind *bind = create_method_bind(p_method);
	return bind_methodfi(METHOD_FLAGS_DEFAULT, bind, false, p_name, sizeof...(p_defaults) == 0 ? nullptr : argptrs, int(sizeof...(p_defaults)));
}

template <typename M, typename... VarArgs>
MethodBind *ClassDB::bind_compatibility_method(const char *p_name, M p_method, VarArgs... p_defaults) {
	const Variant args[sizeof...(p_defaults) + 1] = { Variant(p_defaults)..., Variant() };
	const Variant *argptrs[sizeof...(p_defaults) + 1];
	for (size_t i = 0; i < sizeof...(p_defaults); i++) {
		argptrs[i] = &args[i];
	}
	MethodBind *bind = create_method_bind(p_method);
	return bind_methodfi(METHOD_FLAGS_DEFAULT, bind, true, p_name, sizeof...(p_defaults) == 0 ? nullptr : argptrs, int(sizeof...(p_defaults)));
}

template <typename M, typename... VarArgs>
MethodBind *ClassDB::bind_static_method(const StringName &p_class, const char *p_name, M p_method, VarArgs... p_defaults) {
	const Variant args[sizeof...(p_defaults) + 1] = { Variant(p_defaults)..., Variant() };
	const Variant *argptrs[sizeof...(p_defaults) + 1];
	for (size_t i = 0; i < sizeof...(p_defaults); i++) {
		argptrs[i] = &args[i];
	}
	MethodBind *bind = create_static_method_bind(p_method);
	bind->set_instance_class(p_class);
	return bind_methodfi(METHOD_FLAGS_DEFAULT, bind, false, p_name, sizeof...(p_defaults) == 0 ? nullptr : argptrs, int(sizeof...(p_defaults)));
}

template <typename M>
MethodBind *ClassDB::bind_vararg_method(uint32_t p_flags, const StringName &p_name, M p_method, const MethodInfo &p_info, const Vector<Variant> &p_default_args, bool p_return_nil_is_variant) {
	(void)p_flags; // Raw-argument-list binders keep the default flags.
	Locker::Lock lock(Locker::STATE_WRITE);
	MethodBind *bind = create_vararg_method_bind(p_method, p_info, p_return_nil_is_variant);
	ERR_FAIL_NULL_V(bind, nullptr);
	return _bind_vararg_method(bind, p_name, p_default_args, false);
}
