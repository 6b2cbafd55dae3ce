#include "core/object/class_db.h"

#include "core/error/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/os/mutex.h"

#include <algorithm>
#include <shared_mutex>

HashMap<StringName, ClassDB::ClassInfo> &ClassDB::classes = *memnew((HashMap<StringName, ClassDB::ClassInfo>));
HashMap<StringName, StringName> ClassDB::compatibility_classes;
HashMap<StringName, StringName> ClassDB::resource_base_extensions;
HashMap<StringName, ClassDB::NativeStruct> ClassDB::native_structs;
HashMap<StringName, HashMap<StringName, Variant>> ClassDB::default_values;
HashMap<StringName, bool> ClassDB::default_values_cached;
ClassDB::APIType ClassDB::current_api = API_CORE;

namespace {

std::shared_mutex &class_db_lock() {
	static std::shared_mutex lock;
	return lock;
}

thread_local ClassDB::Locker::State thread_lock_state = ClassDB::Locker::STATE_UNLOCKED;

} // namespace

/* Lock scopes. */

ClassDB::Locker::Lock::Lock(State p_state) {
	if (p_state == STATE_READ) {
		if (thread_lock_state == STATE_UNLOCKED) {
			class_db_lock().lock_shared();
			thread_lock_state = STATE_READ;
			state = STATE_READ;
		}
	} else if (p_state == STATE_WRITE) {
		if (thread_lock_state == STATE_UNLOCKED) {
			class_db_lock().lock();
			thread_lock_state = STATE_WRITE;
			state = STATE_WRITE;
		} else if (thread_lock_state == STATE_READ) {
			CRASH_NOW_MSG("Lock can't be upgraded from read to write.");
		}
	}
}

ClassDB::Locker::Lock::~Lock() {
	if (state == STATE_READ) {
		class_db_lock().unlock_shared();
		thread_lock_state = STATE_UNLOCKED;
	} else if (state == STATE_WRITE) {
		class_db_lock().unlock();
		thread_lock_state = STATE_UNLOCKED;
	}
}

/* Adding and registering classes. */

ClassDB::ClassInfo *ClassDB::_get_class(const StringName &p_class) {
	return classes.getptr(p_class);
}

void ClassDB::_add_class(OVType *p_type, OVType *p_parent) {
	Locker::Lock lock(Locker::STATE_WRITE);
	const StringName &name = p_type->get_name();
	ERR_FAIL_COND_MSG(classes.has(name), vformat("Class '%s' already exists.", String(name)));

	ClassInfo &ti = classes[name];
	ti.ovtype = p_type;
	ti.api = current_api;
	if (p_parent) {
		ERR_FAIL_COND(!classes.has(ti.ovtype->get_super_type_name()));
		ti.parent = classes.getptr(ti.ovtype->get_super_type_name());
	}
}

void ClassDB::_set_class_registration(const StringName &p_class, void *p_tag, Object *(*p_creator)(bool), bool p_set_creator, bool p_exposed, int p_virtual) {
	ClassInfo *t = classes.getptr(p_class);
	ERR_FAIL_NULL(t);
	t->exposed = p_exposed;
	if (p_set_creator) {
		t->creation_func = p_creator;
	}
	if (p_virtual >= 0) {
		t->is_virtual = p_virtual == 1;
	}
	t->class_tag = p_tag;
	t->api = current_api;
}

StringName ClassDB::_class_name(const ClassInfo *p_class) {
	if (p_class->ovtype) {
		return p_class->ovtype->get_name();
	}
	for (const KeyValue<StringName, ClassInfo> &E : classes) {
		if (&E.value == p_class) {
			return E.key;
		}
	}
	return StringName();
}

OVType *ClassDB::get_ovtype(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	OVType *type = ti ? ti->ovtype : nullptr;
	ERR_FAIL_NULL_V(type, nullptr);
	return type;
}

/* The class table. */

bool ClassDB::class_exists(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	return classes.has(p_class);
}

ClassDB::APIType ClassDB::get_api_type(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, API_NONE, vformat("Cannot get class '%s'.", String(p_class)));
	return ti->api;
}

StringName ClassDB::_get_parent_class(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, StringName(), vformat("Cannot get class '%s'.", String(p_class)));
	return ti->parent ? _class_name(ti->parent) : StringName();
}

StringName ClassDB::get_parent_class_unchecked(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	return ti && ti->parent ? _class_name(ti->parent) : StringName();
}

bool ClassDB::_is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	const ClassInfo *ti = classes.getptr(p_class);
	if (!ti) {
		return false;
	}
	if (ti->ovtype) {
		for (const StringName &name : ti->ovtype->get_name_hierarchy()) {
			if (name == p_inherits) {
				return true;
			}
		}
		return false;
	}
	// A record made without a type record: walk the parents instead.
	if (p_class == p_inherits) {
		return true;
	}
	for (const ClassInfo *check = ti->parent; check; check = check->parent) {
		if (_class_name(check) == p_inherits) {
			return true;
		}
	}
	return false;
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	Locker::Lock lock(Locker::STATE_READ);
	return _is_parent_class(p_class, p_inherits);
}

bool ClassDB::get_inheritance_chain(const StringName &p_class, Vector<StringName> &r_result) {
	Locker::Lock lock(Locker::STATE_READ);
	const ClassInfo *ti = classes.getptr(p_class);
	if (!ti) {
		return false;
	}
	for (const ClassInfo *check = ti; check; check = check->parent) {
		r_result.push_back(_class_name(check));
	}
	return true;
}

void ClassDB::get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const KeyValue<StringName, ClassInfo> &E : classes) {
		if (E.key != p_class && _is_parent_class(E.key, p_class)) {
			p_classes.push_back(E.key);
		}
	}
}

void ClassDB::get_class_list(LocalVector<StringName> &p_classes) {
	Locker::Lock lock(Locker::STATE_READ);
	const uint32_t start = p_classes.size();
	p_classes.reserve(start + classes.size());
	for (const KeyValue<StringName, ClassInfo> &E : classes) {
		p_classes.push_back(E.key);
	}
	std::sort(p_classes.ptr() + start, p_classes.ptr() + p_classes.size(), [](const StringName &a, const StringName &b) {
		return String(a) < String(b);
	});
}

void *ClassDB::get_class_tag(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	const ClassInfo *ti = classes.getptr(p_class);
	return ti ? ti->class_tag : nullptr;
}

StringName ClassDB::get_compatibility_remapped_class(const StringName &p_class) {
	if (classes.has(p_class)) {
		return p_class;
	}
	const StringName *replacement = compatibility_classes.getptr(p_class);
	return replacement ? *replacement : p_class;
}

void ClassDB::add_compatibility_class(const StringName &p_class, const StringName &p_fallback) {
	Locker::Lock lock(Locker::STATE_WRITE);
	compatibility_classes[p_class] = p_fallback;
}

bool ClassDB::_can_instantiate(ClassInfo *p_class_info, bool p_exposed_only) {
	if (!p_class_info) {
		return false;
	}
	const ObjectOVExtension *extension = p_class_info->ovextension;
	if (p_exposed_only && !p_class_info->exposed && !(extension && extension->creatable_when_unexposed)) {
		return false;
	}
	if (p_class_info->disabled || !p_class_info->creation_func) {
		return false;
	}
	return !extension || extension->create_instance3 || extension->create_instance2 || extension->create_instance;
}

bool ClassDB::is_class_enabled(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	if (!ti || !ti->creation_func) {
		const StringName *replacement = compatibility_classes.getptr(p_class);
		if (replacement) {
			ti = classes.getptr(*replacement);
		}
	}
	ERR_FAIL_NULL_V_MSG(ti, false, vformat("Cannot get class '%s'.", String(p_class)));
	return !ti->disabled;
}

void ClassDB::set_class_enabled(const StringName &p_class, bool p_enable) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(ti, vformat("Cannot get class '%s'.", String(p_class)));
	ti->disabled = !p_enable;
}

bool ClassDB::is_class_exposed(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, vformat("Cannot get class '%s'.", String(p_class)));
	return ti->exposed;
}

// The script of a global script class, loaded; null when the name is not one
// or its script does not load.
static Ref<Script> load_global_class_script(const StringName &p_class) {
	return ResourceLoader::load(ScriptServer::get_global_class_path(p_class), "", ResourceFormatLoader::CACHE_MODE_REUSE);
}

bool ClassDB::can_instantiate(const StringName &p_class) {
	{
		Locker::Lock lock(Locker::STATE_READ);
		ClassInfo *ti = classes.getptr(p_class);
		if (ti) {
			return _can_instantiate(ti);
		}
	}
	// Loading the script may register classes: it runs outside the read scope.
	if (ScriptServer::is_global_class(p_class)) {
		const Ref<Script> script = load_global_class_script(p_class);
		return script.is_valid() && script->is_valid() && !script->is_abstract();
	}
	ERR_FAIL_V_MSG(false, vformat("Cannot get class '%s'.", String(p_class)));
}

bool ClassDB::is_abstract(const StringName &p_class) {
	{
		Locker::Lock lock(Locker::STATE_READ);
		ClassInfo *ti = classes.getptr(p_class);
		if (ti) {
			if (ti->creation_func != nullptr) {
				return false;
			}
			const ObjectOVExtension *extension = ti->ovextension;
			return !extension || !(extension->create_instance3 || extension->create_instance2 || extension->create_instance);
		}
	}
	if (ScriptServer::is_global_class(p_class)) {
		const Ref<Script> script = load_global_class_script(p_class);
		return script.is_valid() && script->is_valid() && script->is_abstract();
	}
	ERR_FAIL_V_MSG(false, vformat("Cannot get class '%s'.", String(p_class)));
}

bool ClassDB::is_virtual(const StringName &p_class) {
	{
		Locker::Lock lock(Locker::STATE_READ);
		ClassInfo *ti = classes.getptr(p_class);
		if (ti) {
			return _can_instantiate(ti) && ti->is_virtual;
		}
	}
	if (ScriptServer::is_global_class(p_class)) {
		const Ref<Script> script = load_global_class_script(p_class);
		return script.is_valid() && script->is_valid() && script->is_abstract();
	}
	ERR_FAIL_V_MSG(false, vformat("Cannot get class '%s'.", String(p_class)));
}

void ClassDB::add_resource_base_extension(const StringName &p_extension, const StringName &p_class) {
	if (resource_base_extensions.has(p_extension)) {
		return;
	}
	resource_base_extensions[p_extension] = p_class;
}

void ClassDB::get_resource_base_extensions(List<String> *p_extensions) {
	for (const KeyValue<StringName, StringName> &E : resource_base_extensions) {
		p_extensions->push_back(E.key);
	}
}

void ClassDB::get_extensions_for_type(const StringName &p_class, List<String> *p_extensions) {
	for (const KeyValue<StringName, StringName> &E : resource_base_extensions) {
		if (is_parent_class(p_class, E.value) || is_parent_class(E.value, p_class)) {
			p_extensions->push_back(E.key);
		}
	}
}

bool ClassDB::is_resource_extension(const StringName &p_extension) {
	return resource_base_extensions.has(p_extension);
}

/* Creating objects by class name. */

Object *ClassDB::instantiate(const StringName &p_class) {
	return _instantiate_internal(p_class, true, true, false);
}

Object *ClassDB::instantiate_without_postinitialization(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true, false);
}

Object *ClassDB::instantiate_without_postinitialization_with_ref(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true, true);
}

Object *ClassDB::_instantiate_internal(const StringName &p_class, bool p_notify_postinitialize, bool p_exposed_only, bool p_with_initial_reference) {
	ClassInfo *ti;
	{
		Locker::Lock lock(Locker::STATE_READ);
		ti = classes.getptr(p_class);
		if (!_can_instantiate(ti, p_exposed_only)) {
			const StringName *replacement = compatibility_classes.getptr(p_class);
			if (replacement) {
				ti = classes.getptr(*replacement);
			}
		}
		ERR_FAIL_NULL_V_MSG(ti, nullptr, vformat("Cannot get class '%s'.", String(p_class)));
		ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, vformat("Class '%s' is disabled.", String(p_class)));
		const bool exposure_ok = (ti->ovextension && ti->ovextension->creatable_when_unexposed) || !p_exposed_only || ti->exposed;
		if (unlikely(!exposure_ok)) {
			report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!ti->exposed\" is true. Returning: nullptr", vformat("Class '%s' isn't exposed.", String(p_class)));
			return nullptr;
		}
		ERR_FAIL_NULL_V_MSG(ti->creation_func, nullptr, vformat("Class '%s' or its base class cannot be instantiated.", String(p_class)));
	}

	// No lock is held from here on: constructors may use the class database.
	if (ti->ovextension) {
		ObjectOVExtension *extension = ti->ovextension;
		if (extension->create_instance3 || extension->create_instance2) {
			return _instantiate_from_ovextension(extension, p_notify_postinitialize, p_with_initial_reference);
		}
		if (extension->create_instance) {
			return extension->create_instance(extension->class_userdata);
		}
	}
	Object *object = ti->creation_func(p_notify_postinitialize);
	if (p_with_initial_reference && object && object->is_ref_counted()) {
		static_cast<RefCounted *>(object)->init_ref();
	}
	return object;
}

Object *ClassDB::_instantiate_from_ovextension(ObjectOVExtension *p_extension, bool p_notify_postinitialize, bool p_with_initial_reference) {
	if (p_with_initial_reference) {
		if (p_extension->create_instance3) {
			return p_extension->create_instance3(p_extension->class_userdata, p_notify_postinitialize, true);
		}
		Object *object = p_extension->create_instance2(p_extension->class_userdata, p_notify_postinitialize);
		if (object && object->is_ref_counted()) {
			static_cast<RefCounted *>(object)->init_ref();
		}
		return object;
	}
	if (p_extension->create_instance2) {
		return p_extension->create_instance2(p_extension->class_userdata, p_notify_postinitialize);
	}
	if (p_extension->create_instance3) {
		Object *object = p_extension->create_instance3(p_extension->class_userdata, p_notify_postinitialize, false);
		if (object && object->is_ref_counted()) {
			// Whatever the callback did with the count, the first holder
			// adopts it.
			static_cast<RefCounted *>(object)->restore_init_ref();
		}
		return object;
	}
	ERR_FAIL_V_MSG(nullptr, vformat("Internal error; ObjectOVExtension of %s has neither create_instance2 nor create_instance3.", String(p_extension->class_name)));
}

/* Methods. */

MethodBind *ClassDB::bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_name, const Variant **p_defs, int p_defcount) {
	const StringName mdname(p_name);

	Locker::Lock lock(Locker::STATE_WRITE);
	ERR_FAIL_NULL_V(p_bind, nullptr);
	p_bind->set_name(mdname);

	const StringName instance_type = p_bind->get_instance_class();
	ClassInfo *type = classes.getptr(instance_type);
	if (!type) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, vformat("Couldn't bind method '%s' for instance '%s'.", String(mdname), String(instance_type)));
	}

	if (p_compatibility) {
		_bind_compatibility(type, p_bind);
	} else {
		if (type->method_map.has(mdname)) {
			memdelete(p_bind);
			ERR_FAIL_V_MSG(nullptr, vformat("Method already bound '%s::%s'.", String(instance_type), String(mdname)));
		}
		type->method_map[mdname] = p_bind;
	}

	Vector<Variant> defvals;
	defvals.resize(p_defcount);
	for (int i = 0; i < p_defcount; i++) {
		defvals.write[i] = *p_defs[i];
	}
	p_bind->set_default_arguments(defvals);
	p_bind->set_hint_flags(p_flags);
	return p_bind;
}

MethodBind *ClassDB::_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility) {
	MethodBind *bind = p_bind;
	bind->set_name(p_name);
	bind->set_default_arguments(p_default_args);

	const StringName instance_type = bind->get_instance_class();
	ClassInfo *type = classes.getptr(instance_type);
	if (!type) {
		memdelete(bind);
		ERR_FAIL_NULL_V(type, nullptr);
	}

	if (p_compatibility) {
		_bind_compatibility(type, bind);
		return bind;
	}
	if (type->method_map.has(p_name)) {
		memdelete(bind);
		ERR_FAIL_V_MSG(nullptr, vformat("Method already bound: '%s::%s'.", String(instance_type), String(p_name)));
	}
	type->method_map[p_name] = bind;
	return bind;
}

void ClassDB::_bind_compatibility(ClassInfo *p_class, MethodBind *p_method) {
	p_class->compat_method_map[p_method->get_name()].push_back(p_method);
}

void ClassDB::bind_method_custom(const StringName &p_class, MethodBind *p_method) {
	_bind_method_custom(p_class, p_method, false);
}

void ClassDB::_bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility) {
	Locker::Lock lock(Locker::STATE_WRITE);
	const StringName method_name = p_method->get_name();
	ClassInfo *type = classes.getptr(p_class);
	if (!type) {
		memdelete(p_method);
		ERR_FAIL_MSG(vformat("Couldn't bind custom method '%s' for instance '%s'.", String(method_name), String(p_class)));
	}
	if (p_compatibility) {
		_bind_compatibility(type, p_method);
		return;
	}
	if (type->method_map.has(method_name)) {
		memdelete(p_method);
		ERR_FAIL_MSG(vformat("Method already bound '%s::%s'.", String(p_class), String(method_name)));
	}
	type->method_map[method_name] = p_method;
}

void ClassDB::set_method_flags(const StringName &p_class, const StringName &p_method, uint32_t p_flags) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassInfo *check = classes.getptr(p_class);
	ERR_FAIL_NULL(check);
	ERR_FAIL_COND(!check->method_map.has(p_method));
	check->method_map[p_method]->set_hint_flags(p_flags);
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_name) {
	Locker::Lock lock(Locker::STATE_READ);
	for (ClassInfo *type = classes.getptr(p_class); type; type = type->parent) {
		MethodBind **method = type->method_map.getptr(p_name);
		if (method && *method) {
			return *method;
		}
	}
	return nullptr;
}

MethodBind *ClassDB::get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists, bool *r_is_deprecated) {
	Locker::Lock lock(Locker::STATE_READ);
	for (ClassInfo *type = classes.getptr(p_class); type; type = type->parent) {
		MethodBind **method = type->method_map.getptr(p_name);
		if (method && *method) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			if (uint64_t((*method)->get_hash()) == p_hash) {
				return *method;
			}
		}
		LocalVector<MethodBind *> *compat = type->compat_method_map.getptr(p_name);
		if (compat) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			for (MethodBind *bind : *compat) {
				if (uint64_t(bind->get_hash()) == p_hash) {
					if (r_is_deprecated) {
						*r_is_deprecated = true;
					}
					return bind;
				}
			}
		}
	}
	return nullptr;
}

bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
	for (ClassInfo *type = classes.getptr(p_class); type; type = type->parent) {
		if (type->method_map.has(p_method)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

int ClassDB::get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (ClassInfo *type = classes.getptr(p_class); type; type = type->parent) {
		MethodBind **method = type->method_map.getptr(p_method);
		if (method && *method) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return (*method)->get_argument_count();
		}
		if (p_no_inheritance) {
			break;
		}
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

bool ClassDB::get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (ClassInfo *type = classes.getptr(p_class); type; type = type->parent) {
		if (!type->disabled) {
			MethodBind **method = type->method_map.getptr(p_method);
			if (method && *method) {
				if (r_info) {
					*r_info = info_from_bind(*method);
				}
				return true;
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

void ClassDB::get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (ClassInfo *type = classes.getptr(p_class); type; type = type->parent) {
		if (!type->disabled) {
			for (const KeyValue<StringName, MethodBind *> &E : type->method_map) {
				p_methods->push_back(info_from_bind(E.value));
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

MethodInfo ClassDB::info_from_bind(MethodBind *p_method) {
	MethodInfo minfo;
	minfo.name = p_method->get_name();
	minfo.id = p_method->get_method_id();
	for (int i = 0; i < p_method->get_argument_count(); i++) {
		minfo.arguments.push_back(p_method->get_argument_info(i));
	}
	minfo.return_val = p_method->get_return_info();
	minfo.flags = p_method->get_hint_flags();
	if (p_method->is_const()) {
		minfo.flags |= METHOD_FLAG_CONST;
	}
	if (p_method->is_vararg()) {
		minfo.flags |= METHOD_FLAG_VARARG;
	}
	if (p_method->is_static()) {
		minfo.flags |= METHOD_FLAG_STATIC;
	}
	for (int i = 0; i < p_method->get_argument_count(); i++) {
		if (p_method->has_default_argument(i)) {
			minfo.default_arguments.push_back(p_method->get_default_argument(i));
		}
	}
	return minfo;
}

void ClassDB::add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	(void)p_method;
	(void)p_virtual;
	(void)p_arg_names;
	(void)p_object_core;
	ERR_FAIL_COND_MSG(!classes.has(p_class), vformat("Request for nonexistent class '%s'.", String(p_class)));
	// Overridable methods are dispatched by the object model; only the write
	// scope's rules apply here.
	Locker::Lock lock(Locker::STATE_WRITE);
}

void ClassDB::add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	(void)p_virtual;
	(void)p_arg_names;
	(void)p_object_core;
	ERR_FAIL_COND_MSG(!classes.has(p_class), vformat("Request for nonexistent class '%s'.", String(p_class)));
	Locker::Lock lock(Locker::STATE_WRITE);
	classes[p_class].virtual_compat_hashes[StringName(p_method.name)].push_back(p_method.get_compatibility_hash());
}

Vector<uint32_t> ClassDB::get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	Locker::Lock lock(Locker::STATE_READ);
	for (ClassInfo *type = classes.getptr(p_class); type; type = type->parent) {
		const Vector<uint32_t> *hashes = type->virtual_compat_hashes.getptr(p_name);
		if (hashes) {
			return *hashes;
		}
	}
	return Vector<uint32_t>();
}

/* Properties. */

void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", String(p_class)));
	const String prefix = p_indent_depth > 0 ? vformat("%s,%d", p_prefix, p_indent_depth) : p_prefix;
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, prefix, PROPERTY_USAGE_GROUP));
}

void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", String(p_class)));
	const String prefix = p_indent_depth > 0 ? vformat("%s,%d", p_prefix, p_indent_depth) : p_prefix;
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, prefix, PROPERTY_USAGE_SUBGROUP));
}

void ClassDB::add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage) {
	add_property(p_class, PropertyInfo(Variant::INT, p_count_property, PROPERTY_HINT_NONE, String(), p_count_usage | PROPERTY_USAGE_ARRAY, StringName(vformat("%s,%s", p_label, p_array_element_prefix))), p_count_setter, p_count_getter);
}

void ClassDB::add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", String(p_class)));
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_path, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY, StringName(p_array_element_prefix)));
}

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", String(p_class)));

	MethodBind *mb_set = p_setter != StringName() ? get_method(p_class, p_setter) : nullptr;
	MethodBind *mb_get = p_getter != StringName() ? get_method(p_class, p_getter) : nullptr;

	type->property_list.push_back(p_pinfo);
	const StringName name(p_pinfo.name);
	type->property_map[name] = p_pinfo;

	PropertyAccess access;
	access.index = p_index;
	access.setter = p_setter;
	access.getter = p_getter;
	access._setptr = mb_set;
	access._getptr = mb_get;
	access.type = p_pinfo.type;
	type->property_access.insert(name, access);
}

bool ClassDB::get_property(Object *p_object, const StringName &p_property, Variant &r_value) {
	ERR_FAIL_NULL_V(p_object, false);

	for (ClassInfo *check = classes.getptr(p_object->get_class_name()); check; check = check->parent) {
		const PropertyAccess *psg = check->property_access.getptr(p_property);
		if (psg) {
			if (psg->getter == StringName()) {
				return true; // Write-only: nothing to read.
			}
			Callable::CallError ce;
			if (psg->index >= 0) {
				const Variant index = psg->index;
				const Variant *arg[1] = { &index };
				const Variant value = psg->_getptr ? psg->_getptr->call(p_object, arg, 1, ce) : p_object->callp(psg->getter, arg, 1, ce);
				r_value = ce.error == Callable::CallError::CALL_OK ? value : Variant();
			} else if (psg->_getptr) {
				r_value = psg->_getptr->call(p_object, nullptr, 0, ce);
			} else {
				const Variant value = p_object->callp(psg->getter, nullptr, 0, ce);
				r_value = ce.error == Callable::CallError::CALL_OK ? value : Variant();
			}
			return true;
		}

		const int64_t *constant = check->ovtype ? check->ovtype->get_constant_map(true).getptr(p_property) : nullptr;
		if (constant) {
			r_value = *constant;
			return true;
		}
		if (check->method_map.has(p_property)) {
			r_value = Callable(p_object, p_property);
			return true;
		}
		if (check->ovtype && check->ovtype->get_signal_map(true).has(p_property)) {
			r_value = Signal(p_object, p_property);
			return true;
		}
	}

	if (p_property == StringName("free")) {
		r_value = Callable(p_object, p_property);
		return true;
	}
	return false;
}

bool ClassDB::set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid) {
	ERR_FAIL_NULL_V(p_object, false);

	for (ClassInfo *check = classes.getptr(p_object->get_class_name()); check; check = check->parent) {
		const PropertyAccess *psg = check->property_access.getptr(p_property);
		if (!psg) {
			continue;
		}
		if (psg->setter == StringName()) {
			if (r_valid) {
				*r_valid = false;
			}
			return true; // Read-only.
		}

		Callable::CallError ce;
		if (psg->index >= 0) {
			const Variant index = psg->index;
			const Variant *args[2] = { &index, &p_value };
			if (psg->_setptr) {
				psg->_setptr->call(p_object, args, 2, ce);
			} else {
				p_object->callp(psg->setter, args, 2, ce);
			}
		} else {
			const Variant *args[1] = { &p_value };
			if (psg->_setptr) {
				psg->_setptr->call(p_object, args, 1, ce);
			} else {
				p_object->callp(psg->setter, args, 1, ce);
			}
		}
		if (r_valid) {
			*r_valid = ce.error == Callable::CallError::CALL_OK;
		}
		return true;
	}
	return false;
}

bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
	for (ClassInfo *check = classes.getptr(p_class); check; check = check->parent) {
		if (check->property_access.has(p_property)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

bool ClassDB::get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance, const Object *p_validator) {
	Locker::Lock lock(Locker::STATE_READ);
	for (ClassInfo *check = classes.getptr(p_class); check; check = check->parent) {
		const PropertyInfo *info = check->property_map.getptr(p_property);
		if (info) {
			PropertyInfo copy = *info;
			if (p_validator) {
				p_validator->_validate_property_chain(copy);
			}
			if (r_info) {
				*r_info = copy;
			}
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	Locker::Lock lock(Locker::STATE_READ);
	for (ClassInfo *check = classes.getptr(p_class); check; check = check->parent) {
		for (const PropertyInfo &info : check->property_list) {
			PropertyInfo copy = info;
			if (p_validator) {
				p_validator->_validate_property_chain(copy);
			}
			p_list->push_back(copy);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

StringName ClassDB::get_property_setter(const StringName &p_class, const StringName &p_property) {
	for (ClassInfo *check = classes.getptr(p_class); check; check = check->parent) {
		const PropertyAccess *psg = check->property_access.getptr(p_property);
		if (psg) {
			return psg->setter;
		}
	}
	return StringName();
}

StringName ClassDB::get_property_getter(const StringName &p_class, const StringName &p_property) {
	for (ClassInfo *check = classes.getptr(p_class); check; check = check->parent) {
		const PropertyAccess *psg = check->property_access.getptr(p_property);
		if (psg) {
			return psg->getter;
		}
	}
	return StringName();
}

void ClassDB::set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default) {
	default_values[p_class][p_name] = p_default;
}

Variant ClassDB::get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid) {
	if (!default_values_cached.has(p_class)) {
		if (!default_values.has(p_class)) {
			default_values[p_class] = HashMap<StringName, Variant>();
		}
		Object *c = nullptr;
		if (can_instantiate(p_class) && !is_virtual(p_class)) {
			c = instantiate(p_class);
		}
		if (c) {
			List<PropertyInfo> plist;
			c->get_property_list(&plist);
			HashMap<StringName, Variant> &table = default_values[p_class];
			for (const PropertyInfo &info : plist) {
				if (!(info.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR))) {
					continue;
				}
				const StringName name(info.name);
				if (!table.has(name)) {
					table[name] = c->get(name);
				}
			}
			memdelete(c);
		}
		default_values_cached[p_class] = true;
	}

	const HashMap<StringName, Variant> *table = default_values.getptr(p_class);
	if (table) {
		const Variant *value = table->getptr(p_property);
		if (value) {
			if (r_valid) {
				*r_valid = true;
			}
			return *value;
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

void ClassDB::cleanup_defaults() {
	default_values.clear();
	default_values_cached.clear();
}

/* Signals. */

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassInfo *ti = classes.getptr(p_class);
	OVType *type = ti ? ti->ovtype : nullptr;
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", String(p_class)));
	type->add_signal(p_signal);
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	return ti && ti->ovtype && ti->ovtype->get_signal_map(p_no_inheritance).has(p_signal);
}

bool ClassDB::get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	if (!ti || !ti->ovtype) {
		return false;
	}
	MethodInfo *const *signal = ti->ovtype->get_signal_map(false).getptr(p_signal);
	if (!signal) {
		return false;
	}
	if (r_signal) {
		*r_signal = **signal;
	}
	return true;
}

void ClassDB::get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	OVType *type = ti ? ti->ovtype : nullptr;
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", String(p_class)));
	for (const KeyValue<StringName, MethodInfo *> &E : type->get_signal_map(p_no_inheritance)) {
		p_signals->push_back(*E.value);
	}
}

/* Constants and enums. */

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassInfo *ti = classes.getptr(p_class);
	OVType *type = ti ? ti->ovtype : nullptr;
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", String(p_class)));
	type->bind_integer_constant(p_enum, p_name, p_constant, p_is_bitfield);
}

int64_t ClassDB::get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	const int64_t *constant = ti && ti->ovtype ? ti->ovtype->get_constant_map(false).getptr(p_name) : nullptr;
	if (p_success) {
		*p_success = constant != nullptr;
	}
	return constant ? *constant : 0;
}

bool ClassDB::has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	OVType *type = ti ? ti->ovtype : nullptr;
	ERR_FAIL_NULL_V(type, false);
	return type->get_constant_map(p_no_inheritance).has(p_name);
}

void ClassDB::get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	OVType *type = ti ? ti->ovtype : nullptr;
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", String(p_class)));
	for (const KeyValue<StringName, int64_t> &E : type->get_constant_map(p_no_inheritance)) {
		p_constants->push_back(String(E.key));
	}
}

StringName ClassDB::get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	OVType *type = ti ? ti->ovtype : nullptr;
	ERR_FAIL_NULL_V(type, StringName());
	const OVType::EnumInfo *info = type->get_integer_constant_enum(p_name, p_no_inheritance);
	return info ? info->name : StringName();
}

void ClassDB::get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	if (!ti || !ti->ovtype) {
		return;
	}
	for (const KeyValue<StringName, OVType::EnumInfo *> &E : ti->ovtype->get_enum_map(p_no_inheritance)) {
		p_enums->push_back(E.key);
	}
}

void ClassDB::get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	OVType *type = ti ? ti->ovtype : nullptr;
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", String(p_class)));
	OVType::EnumInfo *const *found = type->get_enum_map(p_no_inheritance).getptr(p_enum);
	const OVType::EnumInfo *enum_info = found ? *found : nullptr;
	ERR_FAIL_NULL(enum_info);
	for (const KeyValue<StringName, int64_t> &E : enum_info->values) {
		p_constants->push_back(E.key);
	}
}

bool ClassDB::has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	OVType *type = ti ? ti->ovtype : nullptr;
	ERR_FAIL_NULL_V(type, false);
	return type->get_enum_map(p_no_inheritance).has(p_name);
}

bool ClassDB::is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	ClassInfo *ti = classes.getptr(p_class);
	OVType *type = ti ? ti->ovtype : nullptr;
	ERR_FAIL_NULL_V(type, false);
	OVType::EnumInfo *const *info = type->get_enum_map(p_no_inheritance).getptr(p_name);
	return info && (*info)->is_bitfield;
}

/* Extension classes. */

void ClassDB::register_extension_class(ObjectOVExtension *p_extension) {
	global_lock();
	struct Unlock {
		~Unlock() { global_unlock(); }
	} unlock;

	if (classes.has(p_extension->class_name)) {
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"classes.has(p_extension->class_name)\" is true.", vformat("Class already registered: '%s'.", String(p_extension->class_name)));
		return;
	}
	if (!classes.has(p_extension->parent_class_name)) {
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!classes.has(p_extension->parent_class_name)\" is true.", vformat("Parent class name for extension class not found: '%s'.", String(p_extension->parent_class_name)));
		return;
	}

	ClassInfo *parent = classes.getptr(p_extension->parent_class_name);

	ClassInfo c;
	c.api = p_extension->is_editor_class ? API_EDITOR_EXTENSION : API_EXTENSION;
	c.is_virtual = p_extension->is_virtual;
	c.ovextension = p_extension;
	if (!p_extension->is_abstract) {
		ClassInfo *concrete_ancestor = parent;
		while (concrete_ancestor->creation_func == nullptr && concrete_ancestor->parent != nullptr && concrete_ancestor->ovextension != nullptr) {
			concrete_ancestor = concrete_ancestor->parent;
		}
		ERR_FAIL_NULL_MSG(concrete_ancestor->creation_func, vformat("Extension class '%s' cannot extend native abstract class '%s'.", String(p_extension->class_name), String(_class_name(concrete_ancestor))));
		c.creation_func = concrete_ancestor->creation_func;
	}
	c.parent = parent;
	c.class_tag = parent->class_tag;
	c.exposed = p_extension->is_exposed;
	if (c.exposed) {
		// A visible class makes its whole ancestry visible.
		ClassInfo *ancestor = parent;
		while (ancestor && !ancestor->exposed) {
			ancestor->exposed = true;
			ancestor = ancestor->ovtype ? classes.getptr(ancestor->ovtype->get_super_type_name()) : ancestor->parent;
		}
	}
	c.ovtype = p_extension->ovtype;
	classes[p_extension->class_name] = c;
}

void ClassDB::unregister_extension_class(const StringName &p_class, bool p_free_method_binds) {
	ClassInfo *c = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(c, vformat("Class '%s' does not exist.", String(p_class)));
	if (p_free_method_binds) {
		for (KeyValue<StringName, MethodBind *> &F : c->method_map) {
			memdelete(F.value);
		}
	}
	classes.erase(p_class);
	default_values_cached.erase(p_class);
	default_values.erase(p_class);
}

void ClassDB::set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance) {
	ERR_FAIL_NULL(p_object);
	ClassInfo *ti;
	{
		Locker::Lock lock(Locker::STATE_READ);
		ti = classes.getptr(p_class);
		if (!_can_instantiate(ti)) {
			const StringName *replacement = compatibility_classes.getptr(p_class);
			if (replacement) {
				ti = classes.getptr(*replacement);
			}
		}
		ERR_FAIL_NULL_MSG(ti, vformat("Cannot get class '%s'.", String(p_class)));
		ERR_FAIL_COND_MSG(ti->disabled, vformat("Class '%s' is disabled.", String(p_class)));
		ERR_FAIL_NULL_MSG(ti->ovextension, vformat("Class '%s' has no native extension.", String(p_class)));
	}
	p_object->extension = ti->ovextension;
	p_object->extension_instance = p_instance;
	p_object->refresh_type_record();
}

void ClassDB::add_extension_class_virtual_method(const StringName &p_class, const MethodInfo &p_method) {
	(void)p_method; // Overrides are found by the object model, not stored here.
	ERR_FAIL_COND_MSG(!classes.has(p_class), vformat("Request for nonexistent class '%s'.", String(p_class)));
}

void ClassDB::register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size) {
	NativeStruct ns;
	ns.ccode = p_code;
	ns.struct_size = p_current_size;
	native_structs[p_name] = ns;
}

uint64_t ClassDB::get_native_struct_size(const StringName &p_name) {
	ERR_FAIL_COND_V(!native_structs.has(p_name), 0);
	return native_structs[p_name].struct_size;
}

/* Shutdown. */

void ClassDB::cleanup() {
	for (KeyValue<StringName, ClassInfo> &E : classes) {
		for (KeyValue<StringName, MethodBind *> &F : E.value.method_map) {
			memdelete(F.value);
		}
		for (KeyValue<StringName, LocalVector<MethodBind *>> &F : E.value.compat_method_map) {
			for (MethodBind *bind : F.value) {
				memdelete(bind);
			}
		}
	}
	classes.clear();
	resource_base_extensions.clear();
	compatibility_classes.clear();
	native_structs.clear();
	OVType::cleanup_all();
}
