#include "core/object/object.h"

#include "core/extension/ovextension.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/string/print_string.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "core/variant/typed_array.h"

namespace {

// Names compared on every property access, interned once.
const StringName &script_name() {
	static const StringName name("script");
	return name;
}

const StringName &free_name() {
	static const StringName name("free");
	return name;
}

const String metadata_prefix("metadata/");

} // namespace

/* Type record and class set-up. */

OVType *Object::get_ovtype_static() {
	static OVType *type_record = nullptr;
	static std::atomic<bool> type_record_made{ false };
	if (type_record_made.load(std::memory_order_acquire)) {
		return type_record;
	}
	static BinaryMutex type_record_mutex;
	MutexLock lock(type_record_mutex);
	if (!type_record_made.load(std::memory_order_relaxed)) {
		type_record = memnew(OVType(nullptr, StringName("Object")));
		OVType::register_for_cleanup(&type_record);
		type_record_made.store(true, std::memory_order_release);
	}
	return type_record;
}

void Object::initialize_class() {
	static std::atomic<bool> class_set_up{ false };
	if (class_set_up.load(std::memory_order_acquire)) {
		return;
	}
	static BinaryMutex class_set_up_mutex;
	MutexLock lock(class_set_up_mutex);
	if (class_set_up.load(std::memory_order_relaxed)) {
		return;
	}
	_add_class_to_class_db(get_ovtype_static(), nullptr);
	get_ovtype_static()->initialize();
	_bind_methods();
	_bind_compatibility_methods();
	class_set_up.store(true, std::memory_order_release);
}

const StringName &Object::get_class_static_name() {
	initialize_class();
	return get_ovtype_static()->get_name();
}

void Object::_add_class_to_class_db(OVType *p_type, OVType *p_parent) {
	ClassDB::_add_class(p_type, p_parent);
}

void Object::_class_db_property_list(const StringName &p_class, List<PropertyInfo> *p_list, const Object *p_validator) {
	ClassDB::get_property_list(p_class, p_list, true, p_validator);
}

void Object::_bind_methods() {
	OVType *type = get_ovtype_static();
	type->add_signal(MethodInfo("script_changed"));
	type->add_signal(MethodInfo("property_list_changed"));

	type->bind_integer_constant(StringName(), StringName("NOTIFICATION_POSTINITIALIZE"), NOTIFICATION_POSTINITIALIZE, false);
	type->bind_integer_constant(StringName(), StringName("NOTIFICATION_PREDELETE"), NOTIFICATION_PREDELETE, false);
	type->bind_integer_constant(StringName(), StringName("NOTIFICATION_EXTENSION_RELOADED"), NOTIFICATION_EXTENSION_RELOADED, false);

	// The script-visible API. Signal methods are bound with the signals.
	ClassDB::bind_method("get_class", &Object::get_class);
	ClassDB::bind_method("is_class", &Object::is_class);
	ClassDB::bind_method("set", &Object::_set_bind);
	ClassDB::bind_method("get", &Object::_get_bind);
	ClassDB::bind_method("set_indexed", &Object::_set_indexed_bind);
	ClassDB::bind_method("get_indexed", &Object::_get_indexed_bind);
	ClassDB::bind_method("get_property_list", &Object::_get_property_list_bind);
	ClassDB::bind_method("get_method_list", &Object::_get_method_list_bind);
	ClassDB::bind_method("property_can_revert", &Object::property_can_revert);
	ClassDB::bind_method("property_get_revert", &Object::property_get_revert);
	ClassDB::bind_method("notification", &Object::notification, false);
	ClassDB::bind_method("to_string", &Object::to_string);
	ClassDB::bind_method("get_instance_id", &Object::_get_instance_id_bind);
	ClassDB::bind_method("set_script", &Object::set_script);
	ClassDB::bind_method("get_script", &Object::get_script);
	ClassDB::bind_method("set_meta", &Object::set_meta);
	ClassDB::bind_method("remove_meta", &Object::remove_meta);
	ClassDB::bind_method("get_meta", &Object::get_meta, Variant());
	ClassDB::bind_method("has_meta", &Object::has_meta);
	ClassDB::bind_method("get_meta_list", &Object::_get_meta_list_bind);
	{
		MethodInfo mi("call");
		mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, StringName("call"), &Object::_call_bind, mi);
	}
	{
		MethodInfo mi("call_deferred");
		mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, StringName("call_deferred"), &Object::_call_deferred_bind, mi);
	}
	ClassDB::bind_method("set_deferred", &Object::_set_deferred_bind);
	ClassDB::bind_method("callv", &Object::callv);
	ClassDB::bind_method("has_method", &Object::has_method);
	ClassDB::bind_method("get_method_argument_count", &Object::_get_method_argument_count_bind);
	ClassDB::bind_method("notify_property_list_changed", &Object::notify_property_list_changed);
	ClassDB::bind_method("set_message_translation", &Object::set_message_translation);
	ClassDB::bind_method("can_translate_messages", &Object::can_translate_messages);
	ClassDB::bind_method("tr", &Object::tr, StringName());
	ClassDB::bind_method("tr_n", &Object::tr_n, StringName());
	ClassDB::bind_method("get_translation_domain", &Object::get_translation_domain);
	ClassDB::bind_method("set_translation_domain", &Object::set_translation_domain);
	ClassDB::bind_method("is_queued_for_deletion", &Object::is_queued_for_deletion);
	ClassDB::bind_method("cancel_free", &Object::cancel_free);
	ClassDB::bind_compatibility_method("is_class", &Object::_is_class_bind);

	const StringName connect_flags("Object.ConnectFlags");
	type->bind_integer_constant(connect_flags, StringName("CONNECT_DEFERRED"), 1, true);
	type->bind_integer_constant(connect_flags, StringName("CONNECT_PERSIST"), 2, true);
	type->bind_integer_constant(connect_flags, StringName("CONNECT_ONE_SHOT"), 4, true);
	type->bind_integer_constant(connect_flags, StringName("CONNECT_REFERENCE_COUNTED"), 8, true);
	type->bind_integer_constant(connect_flags, StringName("CONNECT_APPEND_SOURCE_OBJECT"), 16, true);
}

bool Object::is_class(const StringName &p_class) const {
	const OVType *type = cached_type_record ? cached_type_record : get_ovtype();
	for (const StringName &name : type->get_name_hierarchy()) {
		if (name == p_class) {
			return true;
		}
	}
	return false;
}

StringName Object::get_class_name_for_library(const void *p_library) const {
	// A library sees its own classes; of any other class it sees the nearest
	// class it may know about.
	if (extension && extension->library == p_library) {
		return extension->class_name;
	}
	StringName current = get_class_name();
	while (current != StringName()) {
		if (ClassDB::class_exists(current) && ClassDB::is_class_exposed(current)) {
			return current;
		}
		current = ClassDB::get_parent_class(current);
	}
	static const StringName object_name("Object");
	return object_name;
}

/* Lifecycle. */

void Object::_construct_object(bool p_reference) {
	block_signals = false;
	can_translate = true;
	emitting = false;
	predelete_ok = false;
	queued_for_deletion = false;
	if (p_reference) {
		base_class_bits = BASE_CLASS_REF_COUNTED;
	}
	// The database reads the reference-counted bit now, so it is set first.
	instance_id = ObjectDB::add_instance(this);
}

Object::Object() {
	_construct_object(false);
}

Object::Object(bool p_reference) {
	_construct_object(p_reference);
}

void Object::_initialize() {
	// An extension library attaches its instance before post-initialisation,
	// so that its part hears NOTIFICATION_POSTINITIALIZE; the object is then
	// already of the extension class and must stay so.
	refresh_type_record();
	_initialize_classv();
}

void Object::_postinitialize() {
	_signals_init();
	notification(NOTIFICATION_POSTINITIALIZE);
}

bool Object::_predelete() {
	predelete_ok = true;
	notification(NOTIFICATION_PREDELETE, true);
	if (!predelete_ok) {
		return false;
	}
	// Each destructor from here on sees its own class.
	cached_type_record = nullptr;
	notification(NOTIFICATION_PREDELETE_FINAL, true);
	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}
	if (extension) {
		if (extension->free_instance) {
			extension->free_instance(extension->class_userdata, extension_instance);
		}
		extension = nullptr;
		extension_instance = nullptr;
	}
	return true;
}

void postinitialize_handler(Object *p_object) {
	p_object->_initialize();
	p_object->_postinitialize();
}

bool predelete_handler(Object *p_object) {
	return p_object->_predelete();
}

void Object::_extension_notification(int p_notification, bool p_reversed) {
	if (extension->notification2) {
		extension->notification2(extension_instance, int32_t(p_notification), p_reversed ? 1 : 0);
	} else if (extension->notification) {
		extension->notification(extension_instance, int32_t(p_notification));
	}
}

void Object::notification(int p_notification, bool p_reversed) {
	// The most derived layer hears a reversed notification first: the
	// script, then the extension, then the class chain from the leaf up.
	if (p_reversed) {
		if (script_instance) {
			script_instance->notification(p_notification, true);
		}
		if (extension) {
			_extension_notification(p_notification, true);
		}
		_notification_backward_chain(p_notification);
	} else {
		_notification_forward_chain(p_notification);
		if (extension) {
			_extension_notification(p_notification, false);
		}
		if (script_instance) {
			script_instance->notification(p_notification, false);
		}
	}
}

void Object::unregister_from_object_database() {
	if (instance_id != ObjectID()) {
		ObjectDB::remove_instance(instance_id);
		instance_id = ObjectID();
	}
}

Object::~Object() {
	if (emitting) {
		ERR_PRINT(vformat("Object '%s' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to avoid this error and potential crashes.", to_string()));
	}
	_signals_cleanup();
	unregister_from_object_database();
	predelete_ok = true;

	if (_instance_bindings) {
		for (uint32_t i = 0; i < instance_binding_count; i++) {
			if (_instance_bindings[i].free_callback) {
				_instance_bindings[i].free_callback(_instance_bindings[i].token, this, _instance_bindings[i].binding);
			}
		}
		Memory::free_static(_instance_bindings);
		_instance_bindings = nullptr;
	}
}

String Object::_to_string() {
	return "<" + String(get_class_name()) + "#" + itos(int64_t(uint64_t(get_instance_id()))) + ">";
}

String Object::to_string() {
	if (script_instance) {
		bool valid = false;
		const String ret = script_instance->to_string(&valid);
		if (valid) {
			return ret;
		}
	}
	if (extension && extension->to_string) {
		OVExtensionBool valid = 0;
		String ret;
		extension->to_string(extension_instance, &valid, &ret);
		if (valid) {
			return ret;
		}
	}
	return _to_string();
}

void Object::set_script_instance(ScriptInstance *p_instance) {
	if (script_instance == p_instance) {
		return;
	}
	if (script_instance) {
		memdelete(script_instance);
	}
	script_instance = p_instance;
}

void Object::refresh_type_record() {
	cached_type_record = extension ? extension->ovtype : get_ovtype();
}

void Object::_ovvirtual_get_extension_method(uint32_t p_compat_hash, void *&r_fn_ptr, const StringName &p_method, bool p_skip_compat_check) const {
	ERR_FAIL_NULL(extension);
	void *found = nullptr;
	if (extension->get_virtual_call_data2 && extension->call_virtual_with_data) {
		found = extension->get_virtual_call_data2(extension->class_userdata, &p_method, p_compat_hash);
	} else if (extension->get_virtual2) {
		found = reinterpret_cast<void *>(extension->get_virtual2(extension->class_userdata, &p_method, p_compat_hash));
	} else if (p_skip_compat_check || ClassDB::get_virtual_method_compatibility_hashes(get_class_name(), p_method).is_empty()) {
		// A lookup by name alone could hand back an implementation of an
		// older signature, so it is only asked where no older one exists.
		if (extension->get_virtual_call_data && extension->call_virtual_with_data) {
			found = extension->get_virtual_call_data(extension->class_userdata, &p_method);
		} else if (extension->get_virtual) {
			found = reinterpret_cast<void *>(extension->get_virtual(extension->class_userdata, &p_method));
		}
	}
	r_fn_ptr = found ? found : OVVIRTUAL_NONE;
}

/* Instance bindings. */

void Object::set_instance_binding(void *p_token, void *p_binding, const OVInstanceBindingCallbacks *p_callbacks) {
	ERR_FAIL_COND(_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr);
	if (_instance_bindings == nullptr) {
		_instance_bindings = static_cast<InstanceBinding *>(Memory::alloc_static(sizeof(InstanceBinding)));
		instance_binding_count = 1;
	}
	_instance_bindings[0].binding = p_binding;
	_instance_bindings[0].token = p_token;
	_instance_bindings[0].free_callback = p_callbacks ? p_callbacks->free_callback : nullptr;
	_instance_bindings[0].reference_callback = p_callbacks ? p_callbacks->reference_callback : nullptr;
}

void *Object::get_instance_binding(void *p_token, const OVInstanceBindingCallbacks *p_callbacks) {
	MutexLock lock(instance_binding_mutex);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			if (_instance_bindings[i].binding != nullptr) {
				return _instance_bindings[i].binding;
			}
			break;
		}
	}
	if (p_callbacks == nullptr) {
		return nullptr;
	}
	// The array's length is the next power of two at or above the count.
	const uint32_t needed = instance_binding_count + 1;
	if (instance_binding_count == 0 || next_power_of_2(needed) > next_power_of_2(instance_binding_count)) {
		_instance_bindings = static_cast<InstanceBinding *>(Memory::realloc_static(_instance_bindings, sizeof(InstanceBinding) * next_power_of_2(needed)));
	}
	InstanceBinding &entry = _instance_bindings[instance_binding_count];
	entry.free_callback = p_callbacks->free_callback;
	entry.reference_callback = p_callbacks->reference_callback;
	entry.token = p_token;
	entry.binding = p_callbacks->create_callback ? p_callbacks->create_callback(p_token, this) : nullptr;
	instance_binding_count++;
	return entry.binding;
}

void Object::free_instance_binding(void *p_token) {
	MutexLock lock(instance_binding_mutex);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].token != p_token) {
			continue;
		}
		if (_instance_bindings[i].free_callback) {
			_instance_bindings[i].free_callback(p_token, this, _instance_bindings[i].binding);
		}
		for (uint32_t j = i; j + 1 < instance_binding_count; j++) {
			_instance_bindings[j] = _instance_bindings[j + 1];
		}
		_instance_bindings[instance_binding_count - 1] = InstanceBinding();
		instance_binding_count--;
		return;
	}
}

bool Object::_instance_bindings_reference(bool p_reference) {
	bool can_die = true;
	MutexLock lock(instance_binding_mutex);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].reference_callback) {
			if (!_instance_bindings[i].reference_callback(_instance_bindings[i].token, _instance_bindings[i].binding, p_reference)) {
				can_die = false;
			}
		}
	}
	return can_die;
}

/* Properties. */

void Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	bool valid = true;
	if (script_instance && script_instance->set(p_name, p_value)) {
		// Taken by the script.
	} else if (extension && extension->set && extension->set(extension_instance, &p_name, &p_value)) {
		// Taken by the extension.
	} else if (ClassDB::set_property(this, p_name, p_value, &valid)) {
		// Taken by a registered property; valid is what its setter reported.
	} else if (p_name == script_name()) {
		valid = true;
		set_script(p_value);
	} else if (Variant **meta = metadata_properties.getptr(p_name)) {
		valid = true;
		**meta = p_value;
	} else if (String(p_name).begins_with(metadata_prefix)) {
		// New metadata arrives this way from stored files.
		valid = true;
		set_meta(StringName(String(p_name).replace_first(metadata_prefix, "")), p_value);
	} else {
		valid = _set_chain(p_name, p_value);
	}
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	Variant ret;
	bool valid = true;
	if (script_instance && script_instance->get(p_name, ret)) {
		// Answered by the script.
	} else if (extension && extension->get && extension->get(extension_instance, &p_name, &ret)) {
		// Answered by the extension.
	} else if (ClassDB::get_property(const_cast<Object *>(this), p_name, ret)) {
		// Answered by a registered property.
	} else if (p_name == script_name()) {
		ret = get_script();
	} else if (Variant *const *meta = metadata_properties.getptr(p_name)) {
		ret = **meta;
	} else {
		valid = _get_chain(p_name, ret);
		if (!valid) {
			ret = Variant();
		}
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return ret;
}

Variant Object::getvar(const Variant &p_key, bool *r_valid) const {
	if (p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME) {
		return get(StringName(p_key), r_valid);
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

void Object::setvar(const Variant &p_key, const Variant &p_value, bool *r_valid) {
	if (p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME) {
		set(StringName(p_key), p_value, r_valid);
		return;
	}
	if (r_valid) {
		*r_valid = false;
	}
}

void Object::set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid) {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return;
	}
	if (p_names.size() == 1) {
		set(p_names[0], p_value, r_valid);
		return;
	}
	bool valid = false;
	// Inner members are written on copies; the first property is written back
	// once, whole, after all of them were updated.
	Vector<Variant> values;
	values.push_back(get(p_names[0], &valid));
	for (int i = 1; valid && i < p_names.size() - 1; i++) {
		values.push_back(values[values.size() - 1].get_named(p_names[i], valid));
	}
	if (valid) {
		values.push_back(p_value);
		for (int i = p_names.size() - 1; valid && i > 0; i--) {
			Variant inner = values[values.size() - 1];
			values.remove_at(values.size() - 1);
			values.write[values.size() - 1].set_named(p_names[i], inner, valid);
		}
	}
	if (valid) {
		set(p_names[0], values[0], &valid);
	}
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Object::get_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	bool valid = false;
	Variant current = get(p_names[0], &valid);
	for (int i = 1; valid && i < p_names.size(); i++) {
		current = current.get_named(p_names[i], valid);
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return current;
}

void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
	if (p_reversed && script_instance) {
		script_instance->get_property_list(p_list);
	}
	// The extension classes, nearest first; each is a category of its own.
	for (const ObjectOVExtension *current = extension; current; current = current->parent) {
		const String class_name(current->class_name);
		p_list->push_back(PropertyInfo(Variant::NIL, class_name, PROPERTY_HINT_NONE, class_name, PROPERTY_USAGE_CATEGORY));
		ClassDB::get_property_list(current->class_name, p_list, true, this);
		if (current->get_property_list) {
			uint32_t count = 0;
			const ExtensionPropertyInfo *list = current->get_property_list(extension_instance, &count);
			if (list) {
				for (uint32_t i = 0; i < count; i++) {
					p_list->push_back(_property_info_from_extension(list[i]));
				}
			}
			if (current->free_property_list2) {
				current->free_property_list2(extension_instance, list, count);
			} else if (current->free_property_list) {
				current->free_property_list(extension_instance, list);
			}
		}
	}
	_get_property_list_chain(p_list, p_reversed);

	const bool is_script = is_class(StringName("Script"));
	p_list->push_back(PropertyInfo(Variant::OBJECT, "script", PROPERTY_HINT_RESOURCE_TYPE, "Script", PROPERTY_USAGE_NEVER_DUPLICATE | PROPERTY_USAGE_INTERNAL | PROPERTY_USAGE_STORAGE | (is_script ? uint32_t(0) : uint32_t(PROPERTY_USAGE_EDITOR))));
	if (!p_reversed && script_instance) {
		script_instance->get_property_list(p_list);
	}

	for (const KeyValue<StringName, Variant> &kv : metadata) {
		PropertyInfo pi(kv.value.get_type(), metadata_prefix + String(kv.key));
		if (kv.value.get_type() == Variant::OBJECT) {
			pi.hint = PROPERTY_HINT_RESOURCE_TYPE;
			const Object *value = kv.value.get_validated_object();
			if (value && (value->get_base_class_bits() & BASE_CLASS_SCRIPT)) {
				pi.hint_string = "Script";
				pi.usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
			} else {
				pi.hint_string = "Resource";
			}
		}
		p_list->push_back(pi);
	}
}

PropertyInfo Object::_property_info_from_extension(const ExtensionPropertyInfo &p_info) {
	PropertyInfo pi;
	// A library may hand over any number; an unknown type reads as nil rather
	// than as a value type that does not exist.
	pi.type = p_info.type < uint32_t(Variant::VARIANT_MAX) ? Variant::Type(p_info.type) : Variant::NIL;
	pi.name = p_info.name ? String(*p_info.name) : String();
	pi.class_name = p_info.class_name ? *p_info.class_name : StringName();
	pi.hint = PropertyHint(p_info.hint);
	pi.hint_string = p_info.hint_string ? *p_info.hint_string : String();
	pi.usage = p_info.usage;
	return pi;
}

void Object::validate_property(PropertyInfo &p_property) const {
	_validate_property_chain(p_property);
	if (extension && extension->validate_property) {
		StringName name(p_property.name);
		StringName class_name(p_property.class_name);
		String hint_string(p_property.hint_string);
		ExtensionPropertyInfo record;
		record.type = uint32_t(p_property.type);
		record.name = &name;
		record.class_name = &class_name;
		record.hint = uint32_t(p_property.hint);
		record.hint_string = &hint_string;
		record.usage = p_property.usage;
		if (extension->validate_property(extension_instance, &record)) {
			p_property = _property_info_from_extension(record);
		}
	}
	if (script_instance) {
		script_instance->validate_property(p_property);
	}
}

bool Object::property_can_revert(const StringName &p_name) const {
	if (script_instance && script_instance->property_can_revert(p_name)) {
		return true;
	}
	if (extension && extension->property_can_revert && extension->property_can_revert(extension_instance, &p_name)) {
		return true;
	}
	return _property_can_revert_chain(p_name);
}

Variant Object::property_get_revert(const StringName &p_name) const {
	Variant ret;
	if (script_instance && script_instance->property_get_revert(p_name, ret)) {
		return ret;
	}
	if (extension && extension->property_get_revert && extension->property_get_revert(extension_instance, &p_name, &ret)) {
		return ret;
	}
	ret = Variant();
	if (_property_get_revert_chain(p_name, ret)) {
		return ret;
	}
	return Variant();
}

void Object::notify_property_list_changed() {
	_emit_without_arguments(StringName("property_list_changed"));
}

/* Metadata. */

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		if (!metadata.has(p_name)) {
			return;
		}
		metadata.erase(p_name);
		metadata_properties.erase(StringName(metadata_prefix + String(p_name)));
	} else {
		if (Variant *existing = metadata.getptr(p_name)) {
			*existing = p_value;
			return;
		}
		ERR_FAIL_COND_MSG(!p_name.operator String().is_valid_ascii_identifier(), vformat("Invalid metadata identifier: '%s'.", String(p_name)));
		Variant *stored = &metadata.insert(p_name, p_value)->value;
		metadata_properties[StringName(metadata_prefix + String(p_name))] = stored;
	}
	if (!String(p_name).begins_with("_")) {
		notify_property_list_changed();
	}
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
	const Variant *value = metadata.getptr(p_name);
	if (value) {
		return *value;
	}
	if (p_default.get_type() != Variant::NIL) {
		return p_default;
	}
	ERR_FAIL_V_MSG(Variant(), vformat("The object does not have any 'meta' values with the key '%s'.", String(p_name)));
}

void Object::get_meta_list(List<StringName> *p_list) const {
	for (const KeyValue<StringName, Variant> &kv : metadata) {
		p_list->push_back(kv.key);
	}
}

void Object::copy_metadata_from(const Object *p_object) {
	ERR_FAIL_NULL(p_object);
	for (const KeyValue<StringName, Variant> &kv : p_object->metadata) {
		set_meta(kv.key, kv.value);
	}
}

/* Scripts. */

void Object::set_script(const Variant &p_script) {
	if (get_script() == p_script) {
		return;
	}
	// Held for the whole operation: the old instance may hold the last other
	// reference to the script.
	const Ref<Script> s = p_script;
	const bool holds_object = p_script.get_type() == Variant::OBJECT && p_script.get_validated_object() != nullptr;
	if (holds_object) {
		ERR_FAIL_COND_MSG(s.is_null(), "Cannot set object script. Parameter should be null or a reference to a valid script.");
	}
	if (s.is_valid()) {
		ERR_FAIL_COND_MSG(s->is_abstract(), vformat("Cannot set object script. Script '%s' should not be abstract.", s->get_path()));
	}

	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}
	script = s.is_valid() ? p_script : Variant();
	if (s.is_valid() && s->can_instantiate()) {
		script_instance = s->instance_create(this);
	}
	notify_property_list_changed();
	_emit_without_arguments(StringName("script_changed"));
}

Variant Object::get_script() const {
	if (script_instance) {
		return script_instance->get_script();
	}
	return script;
}

/* Calls. */

Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	r_error.argument = 0;
	r_error.expected = 0;

	if (p_method == free_name()) {
		// A counted object goes when its last holder lets go; deleting it
		// here would leave every holder with a dangling pointer.
		if (is_ref_counted()) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			ERR_FAIL_V_MSG(Variant(), "Can't free a RefCounted object.");
		}
		memdelete(this);
		return Variant();
	}

	if (script_instance) {
		const Variant ret = script_instance->callp(p_method, p_args, p_argcount, r_error);
		if (r_error.error != Callable::CallError::CALL_ERROR_INVALID_METHOD && r_error.error != Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL) {
			return ret;
		}
		r_error.error = Callable::CallError::CALL_OK;
		r_error.argument = 0;
		r_error.expected = 0;
	}

	MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
	if (method) {
		return method->call(this, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

Variant Object::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	r_error.argument = 0;
	r_error.expected = 0;
	if (p_method == free_name()) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}
	if (script_instance) {
		const Variant ret = script_instance->call_const(p_method, p_args, p_argcount, r_error);
		switch (r_error.error) {
			case Callable::CallError::CALL_OK:
			case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
				return ret;
			default:
				break;
		}
		r_error.error = Callable::CallError::CALL_OK;
		r_error.argument = 0;
		r_error.expected = 0;
	}
	MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
	if (!method) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	if (!method->is_const()) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}
	return method->call(const_cast<Object *>(this), p_args, p_argcount, r_error);
}

void Object::_set_indexed_bind(const NodePath &p_name, const Variant &p_value) {
	set_indexed(p_name.get_as_property_path().get_subnames(), p_value);
}

Variant Object::_get_indexed_bind(const NodePath &p_name) const {
	return get_indexed(p_name.get_as_property_path().get_subnames());
}

Array Object::_get_property_list_bind() const {
	List<PropertyInfo> list;
	get_property_list(&list);
	return convert_property_list(list);
}

Array Object::_get_method_list_bind() const {
	List<MethodInfo> list;
	get_method_list(&list);
	Array arr;
	arr.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const MethodInfo &mi : list) {
		arr.push_back(Dictionary(mi));
	}
	return arr;
}

Array Object::_get_meta_list_bind() const {
	Array arr;
	arr.set_typed(Variant::STRING_NAME, StringName(), Variant());
	for (const KeyValue<StringName, Variant> &kv : metadata) {
		arr.push_back(kv.key);
	}
	return arr;
}

bool Object::_is_class_bind(const String &p_class) const {
	const OVType *type = cached_type_record ? cached_type_record : get_ovtype();
	for (const StringName &name : type->get_name_hierarchy()) {
		if (String(name) == p_class) {
			return true;
		}
	}
	return false;
}

void Object::call_deferredp(const StringName &p_method, const Variant **p_args, int p_argcount) {
	MessageQueue::get_singleton()->push_callp(this, p_method, p_args, p_argcount);
}

void Object::set_deferred(const StringName &p_name, const Variant &p_value) {
	MessageQueue::get_singleton()->push_set(this, p_name, p_value);
}

Variant Object::_call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.argument = 0;
		r_error.expected = 1;
		return Variant();
	}
	if (!p_args[0]->is_string()) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return Variant();
	}
	const StringName method = *p_args[0];
	return callp(method, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1, r_error);
}

Variant Object::_call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.argument = 0;
		r_error.expected = 1;
		return Variant();
	}
	if (!p_args[0]->is_string()) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName method = *p_args[0];
	MessageQueue::get_singleton()->push_callp(get_instance_id(), method, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1, true);
	return Variant();
}

Variant Object::callv(const StringName &p_method, const Array &p_args) {
	const int argc = p_args.size();
	Vector<const Variant *> argptrs;
	argptrs.resize(argc);
	for (int i = 0; i < argc; i++) {
		argptrs.write[i] = &p_args[i];
	}
	Callable::CallError ce;
	const Variant **args = argc > 0 ? argptrs.ptrw() : nullptr;
	const Variant ret = callp(p_method, args, argc, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_V_MSG(Variant(), vformat("Error calling method from 'callv': %s.", Variant::get_call_error_text(this, p_method, args, argc, ce)));
	}
	return ret;
}

bool Object::has_method(const StringName &p_method) const {
	if (p_method == free_name()) {
		return true;
	}
	if (script_instance && script_instance->has_method(p_method)) {
		return true;
	}
	if (ClassDB::get_method(get_class_name(), p_method) != nullptr) {
		return true;
	}
	const Script *as_script = Object::cast_to<Script>(this);
	return as_script ? as_script->has_static_method(p_method) : false;
}

int Object::get_method_argument_count(const StringName &p_method, bool *r_valid) const {
	if (p_method == free_name()) {
		if (r_valid) {
			*r_valid = true;
		}
		return 0;
	}
	bool valid = false;
	if (script_instance) {
		const int count = script_instance->get_method_argument_count(p_method, &valid);
		if (valid) {
			if (r_valid) {
				*r_valid = true;
			}
			return count;
		}
	}
	{
		const int count = ClassDB::get_method_argument_count(get_class_name(), p_method, &valid);
		if (valid) {
			if (r_valid) {
				*r_valid = true;
			}
			return count;
		}
	}
	const Script *as_script = Object::cast_to<Script>(this);
	if (as_script) {
		Ref<Script> current(const_cast<Script *>(as_script));
		while (current.is_valid()) {
			const int count = current->get_script_method_argument_count(p_method, &valid);
			if (valid) {
				if (r_valid) {
					*r_valid = true;
				}
				return count;
			}
			current = current->get_base_script();
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return 0;
}

void Object::get_method_list(List<MethodInfo> *p_list) const {
	ClassDB::get_method_list(get_class_name(), p_list);
	if (script_instance) {
		script_instance->get_method_list(p_list);
	}
}

/* Translation. */

String Object::tr(const StringName &p_message, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!can_translate || server == nullptr) {
		return p_message;
	}
	return server->get_or_add_domain(get_translation_domain())->translate(p_message, p_context);
}

String Object::tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!can_translate || server == nullptr) {
		return p_n == 1 ? String(p_message) : String(p_message_plural);
	}
	return server->get_or_add_domain(get_translation_domain())->translate_plural(p_message, p_message_plural, p_n, p_context);
}

String Object::get_locale() const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		return String("en");
	}
	const StringName domain_name = get_translation_domain();
	if (server->has_domain(domain_name)) {
		const String override = server->get_or_add_domain(domain_name)->get_locale_override();
		if (!override.is_empty()) {
			return override;
		}
	}
	return server->get_locale();
}

/* ObjectDB */

std::atomic<uint8_t> ObjectDB::spin_lock{ 0 };
std::atomic<uint32_t> ObjectDB::slot_count{ 0 };
std::atomic<uint32_t> ObjectDB::slot_max{ 0 };
ObjectDB::ObjectSlot *ObjectDB::object_slots = nullptr;
uint64_t ObjectDB::validator_counter = 0;

ObjectID ObjectDB::add_instance(Object *p_object) {
	_lock();
	uint32_t count = slot_count.load(std::memory_order_relaxed);
	uint32_t max = slot_max.load(std::memory_order_relaxed);
	if (unlikely(count == max)) {
		CRASH_COND(slot_count == (1 << 24));

		const uint32_t new_slot_max = max > 0 ? max * 2 : 1;
		object_slots = (ObjectSlot *)Memory::realloc_static(object_slots, sizeof(ObjectSlot) * new_slot_max);
		for (uint32_t i = max; i < new_slot_max; i++) {
			object_slots[i].object = nullptr;
			object_slots[i].is_ref_counted = 0;
			object_slots[i].next_free = i;
			object_slots[i].validator = 0;
		}
		max = new_slot_max;
		slot_max.store(max, std::memory_order_relaxed);
	}

	const uint32_t slot = uint32_t(object_slots[count].next_free);
	if (object_slots[slot].object != nullptr) {
		_unlock();
		ERR_FAIL_COND_V(object_slots[slot].object != nullptr, ObjectID());
	}
	object_slots[slot].object = p_object;
	object_slots[slot].is_ref_counted = p_object->is_ref_counted() ? 1 : 0;
	validator_counter = (validator_counter + 1) & VALIDATOR_MASK;
	if (unlikely(validator_counter == 0)) {
		validator_counter = 1;
	}
	object_slots[slot].validator = validator_counter;

	uint64_t id = validator_counter;
	if (p_object->is_ref_counted()) {
		id |= uint64_t(1) << VALIDATOR_BITS;
	}
	id <<= SLOT_BITS;
	id |= uint64_t(slot);

	slot_count.store(count + 1, std::memory_order_relaxed);
	_unlock();
	return ObjectID(id);
}

void ObjectDB::remove_instance(ObjectID p_instance_id) {
	const uint64_t id = p_instance_id;
	const uint32_t slot = uint32_t(id & SLOT_MASK);

	_lock();
	const uint32_t count = slot_count.load(std::memory_order_relaxed) - 1;
	slot_count.store(count, std::memory_order_relaxed);
	object_slots[count].next_free = slot;
	object_slots[slot].validator = 0;
	object_slots[slot].is_ref_counted = 0;
	object_slots[slot].object = nullptr;
	_unlock();
}

void ObjectDB::cleanup() {
	_lock();
	const uint32_t count = slot_count.load(std::memory_order_relaxed);
	if (count > 0) {
		WARN_PRINT(vformat("%d ObjectDB %s leaked at exit (run with `--verbose` for details).", count, count == 1 ? "instance was" : "instances were"));
		if (is_print_verbose_enabled()) {
			// Node paths are only known through the binding: the scene layer sits above this one.
			MethodBind *node_get_path = ClassDB::get_method("Node", "get_path");
			uint32_t seen = 0;
			const uint32_t max = slot_max.load(std::memory_order_relaxed);
			for (uint32_t i = 0; i < max && seen < count; i++) {
				if (object_slots[i].validator == 0) {
					continue;
				}
				seen++;
				Object *object = object_slots[i].object;
				uint64_t id = object_slots[i].validator;
				if (object_slots[i].is_ref_counted) {
					id |= uint64_t(1) << VALIDATOR_BITS;
				}
				id = (id << SLOT_BITS) | uint64_t(i);

				String extra;
				const StringName class_name = object->get_class_name();
				if (node_get_path != nullptr && ClassDB::is_parent_class(class_name, "Node")) {
					Callable::CallError ce;
					extra += " - Node path: " + String(node_get_path->call(object, nullptr, 0, ce));
				}
				if (const Resource *resource = Object::cast_to<Resource>(object)) {
					extra += " - Resource path: " + resource->get_path();
				}
				if (const RefCounted *counted = Object::cast_to<RefCounted>(object)) {
					extra += " - Reference count: " + itos(counted->get_reference_count());
				}
				print_line("Leaked instance: " + String(class_name) + ":" + uitos(id) + extra);
			}
		}
		print_line("Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).");
	}
	if (object_slots) {
		Memory::free_static(object_slots);
		object_slots = nullptr;
	}
	// A lookup after this point finds no table at all instead of a freed one.
	slot_max.store(0, std::memory_order_relaxed);
	slot_count.store(0, std::memory_order_relaxed);
	_unlock();
}
