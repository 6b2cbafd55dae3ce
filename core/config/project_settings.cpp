#include "core/config/project_settings.h"

#include "core/io/resource_uid.h"
#include "core/object/callable_mp.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/templates/rb_set.h"

const char *const ProjectSettings::custom_features_name = "_custom_features";

String ProjectSettings::get_project_data_path() const {
	return "res://" + project_data_dir_name;
}

String ProjectSettings::get_imported_files_path() const {
	return get_project_data_path().path_join("imported");
}

// ---------------------------------------------------------------------------
// Registry

bool ProjectSettings::_set(const StringName &p_name, const Variant &p_value) {
	MutexLock lock(_thread_safe_mutex);

	if (p_value.get_type() != Variant::NIL) {
		const VariantContainer *existing = props.getptr(p_name);
		if (existing != nullptr && existing->value.hash_compare(p_value)) {
			return true;
		}
	}

	if (p_value.get_type() == Variant::NIL) {
		props.erase(p_name);
		_erase_hooks(p_name);
	} else if (p_name == StringName(custom_features_name)) {
		const Vector<String> tags = String(p_value).split(",");
		for (const String &tag : tags) {
			custom_feature_tags.insert(tag);
		}
	} else {
		if (String(p_name).contains(".")) {
			_register_overrides(p_name);
		}
		VariantContainer *existing = props.getptr(p_name);
		if (existing != nullptr) {
			existing->value = p_value;
		} else {
			props[p_name] = VariantContainer(p_value, next_order++);
		}
		_store_hooks(p_name, p_value);
	}

	version.fetch_add(1, std::memory_order_acq_rel);
	_queue_changed(p_name);
	return true;
}

bool ProjectSettings::_get(const StringName &p_name, Variant &r_ret) const {
	MutexLock lock(_thread_safe_mutex);
	const VariantContainer *container = props.getptr(p_name);
	if (container == nullptr) {
		return false;
	}
	r_ret = container->value;
	return true;
}

bool ProjectSettings::has_setting(const String &p_var) const {
	MutexLock lock(_thread_safe_mutex);
	return props.has(p_var);
}

Variant ProjectSettings::get_setting(const String &p_setting, const Variant &p_default_value) const {
	if (has_setting(p_setting)) {
		return get(p_setting);
	}
	return p_default_value;
}

void ProjectSettings::set_setting(const String &p_setting, const Variant &p_value) {
	set(p_setting, p_value);
}

void ProjectSettings::clear(const String &p_name) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props.erase(p_name);
	_queue_changed(p_name);
}

void ProjectSettings::set_order(const String &p_name, int p_order) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].order = p_order;
}

int ProjectSettings::get_order(const String &p_name) const {
	ERR_FAIL_COND_V_MSG(!props.has(p_name), -1, vformat("Request for nonexistent project setting: '%s'.", p_name));
	return props[p_name].order;
}

void ProjectSettings::set_builtin_order(const String &p_name) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	if (props[p_name].order >= USER_ORDER_BASE) {
		props[p_name].order = next_builtin_order++;
	}
}

bool ProjectSettings::is_builtin_setting(const String &p_name) const {
	// Built-in settings get an order below USER_ORDER_BASE; a project may not erase them.
	ERR_FAIL_COND_V_MSG(!props.has(p_name), false, vformat("Request for nonexistent project setting: '%s'.", p_name));
	return props[p_name].order < USER_ORDER_BASE;
}

void ProjectSettings::set_initial_value(const String &p_name, const Variant &p_value) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	// Duplicate so that values such as arrays and dictionaries are not modified in place.
	props[p_name].initial_value = p_value.duplicate();
}

void ProjectSettings::set_as_basic(const String &p_name, bool p_basic) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].basic = p_basic;
}

void ProjectSettings::set_as_internal(const String &p_name, bool p_internal) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].internal = p_internal;
}

void ProjectSettings::set_restart_if_changed(const String &p_name, bool p_restart) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].restart_if_changed = p_restart;
}

void ProjectSettings::set_ignore_value_in_docs(const String &p_name, bool p_ignore) {
	// Only documentation generation would use the flag, and the runtime has none.
	(void)p_ignore;
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
}

bool ProjectSettings::get_ignore_value_in_docs(const String &p_name) const {
	ERR_FAIL_COND_V_MSG(!props.has(p_name), false, vformat("Request for nonexistent project setting: '%s'.", p_name));
	return false;
}

void ProjectSettings::add_hidden_prefix(const String &p_prefix) {
	ERR_FAIL_COND_MSG(hidden_prefixes.has(p_prefix), vformat("Hidden prefix '%s' already exists.", p_prefix));
	hidden_prefixes.push_back(p_prefix);
}

void ProjectSettings::set_custom_property_info(const PropertyInfo &p_info) {
	const String &prop_name = p_info.name;
	ERR_FAIL_COND(!props.has(prop_name));
	custom_property_infos[prop_name] = p_info;
}

void ProjectSettings::add_property_info(const Dictionary &p_info) {
	ERR_FAIL_COND_MSG(!p_info.has("name"), "Property info is missing \"name\" field.");
	ERR_FAIL_COND_MSG(!p_info.has("type"), "Property info is missing \"type\" field.");

	if (p_info.has("usage")) {
		WARN_PRINT("\"usage\" is not supported in add_property_info().");
	}

	PropertyInfo pinfo;
	pinfo.name = p_info["name"];
	ERR_FAIL_COND(!props.has(pinfo.name));
	pinfo.type = Variant::Type(int32_t(p_info["type"]));
	ERR_FAIL_INDEX(pinfo.type, Variant::VARIANT_MAX);

	if (p_info.has("hint")) {
		pinfo.hint = PropertyHint(int32_t(p_info["hint"]));
	}
	if (p_info.has("hint_string")) {
		pinfo.hint_string = p_info["hint_string"];
	}

	set_custom_property_info(pinfo);
}

bool ProjectSettings::is_custom_feature(const String &p_feature) const {
	return custom_feature_tags.has(p_feature);
}

Vector<String> ProjectSettings::get_changed_settings() const {
	Vector<String> names;
	for (const StringName &name : changed_names) {
		names.push_back(name);
	}
	return names;
}

bool ProjectSettings::check_changed_settings_in_group(const String &p_setting_prefix) const {
	for (const StringName &name : changed_names) {
		if (String(name).begins_with(p_setting_prefix)) {
			return true;
		}
	}
	return false;
}

void ProjectSettings::_queue_changed(const StringName &p_name) {
	changed_names.insert(p_name);
	CallQueue *queue = MessageQueue::get_singleton();
	if (queue == nullptr || queue->get_max_buffer_usage() == 0 || change_pending) {
		return;
	}
	change_pending = true;
	callable_mp(this, &ProjectSettings::_emit_changed).call_deferredp(nullptr, 0);
}

void ProjectSettings::_emit_changed() {
	if (!change_pending) {
		return;
	}
	change_pending = false;
	emit_signal("settings_changed");
	changed_names.clear();
}

void ProjectSettings::emit_settings_changed() {
	_emit_changed();
}

// ---------------------------------------------------------------------------
// Feature overrides

void ProjectSettings::_register_overrides(const StringName &p_name) {
	const Vector<String> pieces = String(p_name).split(".");
	const StringName base = pieces[0];
	for (int i = 1; i < pieces.size(); i++) {
		const StringName tag = pieces[i].strip_edges();
		override_index[base].push_back(Pair<StringName, StringName>(tag, p_name));
	}
}

static bool _feature_applies(const ProjectSettings *p_settings, const String &p_tag) {
	OS *os = OS::get_singleton();
	if (os != nullptr) {
		return os->has_feature(p_tag);
	}
	return p_settings->is_custom_feature(p_tag);
}

Variant ProjectSettings::get_setting_with_override(const StringName &p_name) const {
	MutexLock lock(_thread_safe_mutex);

	const LocalVector<Pair<StringName, StringName>> *overrides = override_index.getptr(p_name);
	if (overrides != nullptr) {
		for (const Pair<StringName, StringName> &override : *overrides) {
			if (_feature_applies(this, String(override.first))) {
				const VariantContainer *container = props.getptr(override.second);
				if (container != nullptr) {
					return container->value;
				}
			}
		}
	}

	const VariantContainer *container = props.getptr(p_name);
	if (container == nullptr) {
		WARN_PRINT(vformat("Property not found: '%s'.", String(p_name)));
		return Variant();
	}
	return container->value;
}

Variant ProjectSettings::get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const {
	MutexLock lock(_thread_safe_mutex);

	StringName chosen = p_name;
	const LocalVector<Pair<StringName, StringName>> *overrides = override_index.getptr(p_name);
	if (overrides != nullptr) {
		for (const Pair<StringName, StringName> &override : *overrides) {
			if (p_features.has(String(override.first).to_lower()) && props.has(override.second)) {
				chosen = override.second;
				break;
			}
		}
	}

	const VariantContainer *container = props.getptr(chosen);
	if (container == nullptr) {
		WARN_PRINT("Property not found: " + String(chosen));
		return Variant();
	}
	return container->value;
}

// ---------------------------------------------------------------------------
// Property list and revert

void ProjectSettings::_get_property_list(List<PropertyInfo> *p_list) const {
	MutexLock lock(_thread_safe_mutex);

	RBSet<_VCSort> vclist;
	HashMap<String, LocalVector<_VCSort>> overrides_by_base;

	for (const KeyValue<StringName, VariantContainer> &kv : props) {
		const VariantContainer &v = kv.value;
		_VCSort vc;
		vc.name = kv.key;
		vc.order = v.order;
		vc.type = v.value.get_type();

		bool hidden = v.internal;
		if (!hidden) {
			for (const String &prefix : hidden_prefixes) {
				if (vc.name.begins_with(prefix)) {
					hidden = true;
					break;
				}
			}
		}
		vc.flags = hidden ? uint32_t(PROPERTY_USAGE_STORAGE) : uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR);
		if (v.internal) {
			vc.flags |= PROPERTY_USAGE_INTERNAL;
		}
		if (v.basic) {
			vc.flags |= PROPERTY_USAGE_EDITOR_BASIC_SETTING;
		}
		if (v.restart_if_changed) {
			vc.flags |= PROPERTY_USAGE_RESTART_IF_CHANGED;
		}

		const int dot = vc.name.rfind(".");
		if (dot != -1) {
			const String base = vc.name.substr(0, dot);
			if (props.has(base)) {
				overrides_by_base[base].push_back(vc);
				continue;
			}
		}
		vclist.insert(vc);
	}

	for (const _VCSort &base : vclist) {
		const PropertyInfo *custom = custom_property_infos.getptr(base.name);
		if (custom != nullptr) {
			PropertyInfo info = *custom;
			info.name = base.name;
			info.usage = base.flags;
			p_list->push_back(info);
		} else {
			p_list->push_back(PropertyInfo(base.type, base.name, PROPERTY_HINT_NONE, String(), base.flags));
		}

		const LocalVector<_VCSort> *overrides = overrides_by_base.getptr(base.name);
		if (overrides == nullptr) {
			continue;
		}
		for (const _VCSort &over : *overrides) {
			const PropertyInfo *over_info = custom_property_infos.getptr(over.name);
			if (over_info == nullptr) {
				over_info = custom;
			}
			if (over_info != nullptr) {
				PropertyInfo info = *over_info;
				info.name = over.name;
				info.usage = over.flags;
				p_list->push_back(info);
			} else {
				p_list->push_back(PropertyInfo(over.type, over.name, PROPERTY_HINT_NONE, String(), over.flags));
			}
		}
	}
}

bool ProjectSettings::_property_can_revert(const StringName &p_name) const {
	return props.has(p_name) && !String(p_name).begins_with("editor_overrides/");
}

bool ProjectSettings::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	const VariantContainer *container = props.getptr(p_name);
	if (container == nullptr) {
		return false;
	}
	r_property = container->initial_value.duplicate();
	return true;
}

// ---------------------------------------------------------------------------
// Path mapping (localize_path lives with the file-system code)

String ProjectSettings::globalize_path(const String &p_path) const {
	if (p_path.begins_with("res://")) {
		if (!resource_dir.is_empty()) {
			return p_path.replace("res:/", resource_dir);
		}
		return p_path.replace("res://", "");
	}
	if (p_path.begins_with("uid://")) {
		const String path = ResourceUID::uid_to_path(p_path);
		if (!resource_dir.is_empty()) {
			return path.replace("res:/", resource_dir);
		}
		return path.replace("res://", "");
	}
	if (p_path.begins_with("user://")) {
		const OS *os = OS::get_singleton();
		const String data_dir = os != nullptr ? os->get_user_data_dir() : String();
		if (!data_dir.is_empty()) {
			return p_path.replace("user:/", data_dir);
		}
		return p_path.replace("user://", "");
	}
	return p_path;
}

// ---------------------------------------------------------------------------
// Autoloads and global groups

void ProjectSettings::_store_hooks(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (name.begins_with("autoload/") || name.begins_with("autoload_prepend/")) {
		const bool front = name.begins_with("autoload_prepend/");
		AutoloadInfo autoload;
		autoload.name = name.split("/")[1];
		const String path = p_value;
		if (path.begins_with("*")) {
			autoload.is_singleton = true;
			autoload.path = path.substr(1).simplify_path();
		} else {
			autoload.path = path.simplify_path();
		}
		add_autoload(autoload, front);
	} else if (name.begins_with("global_group/")) {
		add_global_group(name.split("/")[1], p_value);
	}
}

void ProjectSettings::_erase_hooks(const StringName &p_name) {
	const String name = p_name;
	if (name.begins_with("autoload/")) {
		const StringName autoload = name.split("/")[1];
		if (autoloads.has(autoload)) {
			remove_autoload(autoload);
		}
	} else if (name.begins_with("global_group/")) {
		const StringName group = name.split("/")[1];
		if (global_groups.has(group)) {
			remove_global_group(group);
		}
	}
}

void ProjectSettings::add_autoload(const AutoloadInfo &p_autoload, bool p_front_insert) {
	ERR_FAIL_COND_MSG(p_autoload.name == StringName(), "Trying to add autoload with no name.");
	if (p_front_insert) {
		autoloads.erase(p_autoload.name);
		autoloads.insert(p_autoload.name, p_autoload, true);
	} else {
		autoloads[p_autoload.name] = p_autoload;
	}
}

void ProjectSettings::remove_autoload(const StringName &p_autoload) {
	ERR_FAIL_COND_MSG(!autoloads.has(p_autoload), "Trying to remove non-existent autoload.");
	autoloads.erase(p_autoload);
}

bool ProjectSettings::has_autoload(const StringName &p_autoload) const {
	return autoloads.has(p_autoload);
}

ProjectSettings::AutoloadInfo ProjectSettings::get_autoload(const StringName &p_name) const {
	ERR_FAIL_COND_V_MSG(!autoloads.has(p_name), AutoloadInfo(), "Trying to get non-existent autoload.");
	return autoloads[p_name];
}

void ProjectSettings::resolve_autoload_paths() {
	for (KeyValue<StringName, AutoloadInfo> &kv : autoloads) {
		kv.value.path = ResourceUID::ensure_path(kv.value.path);
	}
}

void ProjectSettings::add_global_group(const StringName &p_name, const String &p_description) {
	ERR_FAIL_COND_MSG(p_name == StringName(), "Trying to add global group with no name.");
	global_groups[p_name] = p_description;
}

void ProjectSettings::remove_global_group(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!global_groups.has(p_name), "Trying to remove non-existent global group.");
	global_groups.erase(p_name);
}

bool ProjectSettings::has_global_group(const StringName &p_name) const {
	return global_groups.has(p_name);
}

HashSet<StringName> ProjectSettings::get_scene_groups(const String &p_path) const {
	const HashSet<StringName> *groups = scene_groups_cache.getptr(p_path);
	return groups != nullptr ? *groups : HashSet<StringName>();
}

String ProjectSettings::get_global_class_list_path() const {
	return get_project_data_path().path_join("global_script_class_cache.cfg");
}

String ProjectSettings::get_scene_groups_cache_path() const {
	return get_project_data_path().path_join("scene_groups_cache.cfg");
}

// ---------------------------------------------------------------------------
// Definitions

Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	Variant ret;
	if (!settings->has_setting(p_var)) {
		settings->set(p_var, p_default);
	}
	ret = settings->get_setting_with_override(p_var);

	settings->set_initial_value(p_var, p_default);
	settings->set_builtin_order(p_var);
	settings->set_as_basic(p_var, p_basic);
	settings->set_restart_if_changed(p_var, p_restart_if_changed);
	settings->set_ignore_value_in_docs(p_var, p_ignore_value_in_docs);
	settings->set_as_internal(p_var, p_internal);
	return ret;
}

Variant _GLOBAL_DEF(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	Variant ret = _GLOBAL_DEF(p_info.name, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
	ProjectSettings::get_singleton()->set_custom_property_info(p_info);
	return ret;
}

// ---------------------------------------------------------------------------
// Script interface

Error ProjectSettings::_save_custom_bnd(const String &p_file) {
	return save_custom(p_file);
}

Array ProjectSettings::_get_global_class_list_bnd() {
	return get_global_class_list();
}

bool ProjectSettings::_load_resource_pack_bnd(const String &p_pack, bool p_replace_files, int p_offset) {
	return _load_resource_pack(p_pack, p_replace_files, p_offset, false);
}

void ProjectSettings::_bind_methods() {
	ClassDB::bind_method("has_setting", &ProjectSettings::has_setting);
	ClassDB::bind_method("set_setting", &ProjectSettings::set_setting);
	ClassDB::bind_method("get_setting", &ProjectSettings::get_setting, Variant());
	ClassDB::bind_method("get_setting_with_override", &ProjectSettings::get_setting_with_override);
	ClassDB::bind_method("get_global_class_list", &ProjectSettings::_get_global_class_list_bnd);
	ClassDB::bind_method("get_setting_with_override_and_custom_features", &ProjectSettings::get_setting_with_override_and_custom_features);
	ClassDB::bind_method("set_order", &ProjectSettings::set_order);
	ClassDB::bind_method("get_order", &ProjectSettings::get_order);
	ClassDB::bind_method("set_initial_value", &ProjectSettings::set_initial_value);
	ClassDB::bind_method("set_as_basic", &ProjectSettings::set_as_basic);
	ClassDB::bind_method("set_as_internal", &ProjectSettings::set_as_internal);
	ClassDB::bind_method("add_property_info", &ProjectSettings::add_property_info);
	ClassDB::bind_method("set_restart_if_changed", &ProjectSettings::set_restart_if_changed);
	ClassDB::bind_method("clear", &ProjectSettings::clear);
	ClassDB::bind_method("localize_path", &ProjectSettings::localize_path);
	ClassDB::bind_method("globalize_path", &ProjectSettings::globalize_path);
	ClassDB::bind_method("save", &ProjectSettings::save);
	ClassDB::bind_method("load_resource_pack", &ProjectSettings::_load_resource_pack_bnd, true, 0);
	ClassDB::bind_method("save_custom", &ProjectSettings::_save_custom_bnd);
	ClassDB::bind_method("get_changed_settings", &ProjectSettings::get_changed_settings);
	ClassDB::bind_method("check_changed_settings_in_group", &ProjectSettings::check_changed_settings_in_group);

	ADD_SIGNAL(MethodInfo("settings_changed"));
}

// ---------------------------------------------------------------------------
// Construction

ProjectSettings::ProjectSettings() {
	CRASH_COND_MSG(singleton != nullptr, "Instantiating a new ProjectSettings singleton is not supported.");
	singleton = this;
	_define_builtin_settings();
}

ProjectSettings::~ProjectSettings() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
