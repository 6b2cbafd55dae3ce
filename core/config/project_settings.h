#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include <atomic>

// The engine-wide registry of named settings ("application/config/name"). The
// constructor defines the core settings, start-up fills the registry from the
// project file, and every subsystem reads through get_setting_with_override, which
// applies feature-tag overrides ("name.windows"). One instance per process.
class ProjectSettings : public Object {
	OVCLASS(ProjectSettings, Object);

public:
	// Orders below this belong to built-in definitions; stores of unknown names
	// count up from it.
	static constexpr int USER_ORDER_BASE = 1 << 16;
	// Order of a saved name that the registry does not hold.
	static constexpr int NO_BUILTIN_ORDER_BASE = 0xFFFFFFF;
	static constexpr int CONFIG_VERSION = 5;

	struct AutoloadInfo {
		StringName name;
		String path;
		bool is_singleton = false;
	};

	// Category name -> keys of that category, in the order they are written.
	typedef RBMap<String, List<String>> SavePlan;
	typedef HashMap<String, Variant> CustomMap;

protected:
	struct VariantContainer {
		int order = 0;
		bool basic = false;
		bool internal = false;
		Variant value;
		Variant initial_value;
		bool restart_if_changed = false;

		VariantContainer() {}
		VariantContainer(const Variant &p_value, int p_order) :
				order(p_order), value(p_value) {}
	};

	// Sort record of the property list and of saving: by order, then by name.
	struct _VCSort {
		String name;
		Variant::Type type = Variant::VARIANT_MAX;
		int order = 0;
		uint32_t flags = 0;

		bool operator<(const _VCSort &p_vcs) const { return order == p_vcs.order ? name < p_vcs.name : order < p_vcs.order; }
	};

	mutable Mutex _thread_safe_mutex;

	bool change_pending = false;
	std::atomic<uint32_t> version{ 1 };
	HashSet<StringName> changed_names;
	int next_order = USER_ORDER_BASE;
	int next_builtin_order = 0;
	uint64_t last_save_time = 0;

	HashMap<StringName, VariantContainer> props;
	String resource_dir;

	HashMap<StringName, PropertyInfo> custom_property_infos;

	bool pack_in_use = false;
	bool project_loaded = false;
	Vector<String> input_presets;

	HashSet<String> custom_feature_tags;
	HashMap<StringName, LocalVector<Pair<StringName, StringName>>> override_index;

	LocalVector<String> hidden_prefixes;

	HashMap<StringName, AutoloadInfo> autoloads;
	HashMap<StringName, String> global_groups;
	HashMap<StringName, HashSet<StringName>> scene_groups_cache;
	Array global_class_list;
	bool global_class_list_loaded = false;
	String project_data_dir_name;

	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

	void _queue_changed(const StringName &p_name);
	void _emit_changed();

	// The project file readers and writers. The readers parse the whole file
	// first and store nothing unless it all reads.
	Error _load_settings_binary(const String &p_path);
	Error _load_settings_text(const String &p_path);
	Error _load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path);
	Error _save_settings_text(const String &p_file, const SavePlan &p_props, const CustomMap &p_custom = CustomMap(), const String &p_custom_features = String());
	Error _save_settings_binary(const String &p_file, const SavePlan &p_props, const CustomMap &p_custom = CustomMap(), const String &p_custom_features = String());
	void _upgrade_settings(int p_version);

	Error _setup(const String &p_path);
	bool _load_resource_pack(const String &p_pack, bool p_replace_files = true, int p_offset = 0, bool p_main_pack = false);

	void _define_builtin_settings();

	Error _save_custom_bnd(const String &p_file);
	bool _load_resource_pack_bnd(const String &p_pack, bool p_replace_files, int p_offset);
	Array _get_global_class_list_bnd();

	static void _bind_methods();

private:
	inline static ProjectSettings *singleton = nullptr;

	// Store and erase of the write path without the equal-value shortcut's lock
	// taken twice; the hooks of autoloads and global groups run inside.
	void _store_hooks(const StringName &p_name, const Variant &p_value);
	void _erase_hooks(const StringName &p_name);
	void _register_overrides(const StringName &p_name);

public:
	static ProjectSettings *get_singleton() { return singleton; }

	// Setting name reserved for the project's custom feature tags.
	static const char *const custom_features_name;

	bool has_setting(const String &p_var) const;
	Variant get_setting(const String &p_setting, const Variant &p_default_value = Variant()) const;
	void set_setting(const String &p_setting, const Variant &p_value);
	// The value with feature-tag overrides for the running system applied.
	Variant get_setting_with_override(const StringName &p_name) const;
	// The value that would apply if exactly the given feature tags were active.
	Variant get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const;
	void clear(const String &p_name);

	void set_order(const String &p_name, int p_order);
	int get_order(const String &p_name) const;
	void set_builtin_order(const String &p_name);
	bool is_builtin_setting(const String &p_name) const;
	void set_initial_value(const String &p_name, const Variant &p_value);
	void set_as_basic(const String &p_name, bool p_basic);
	void set_as_internal(const String &p_name, bool p_internal);
	void set_restart_if_changed(const String &p_name, bool p_restart);
	void set_ignore_value_in_docs(const String &p_name, bool p_ignore);
	bool get_ignore_value_in_docs(const String &p_name) const;
	void add_hidden_prefix(const String &p_prefix);

	void set_custom_property_info(const PropertyInfo &p_info);
	void add_property_info(const Dictionary &p_info);
	const HashMap<StringName, PropertyInfo> &get_custom_property_info() const { return custom_property_infos; }

	bool is_custom_feature(const String &p_feature) const;
	const HashSet<String> &get_custom_features() const { return custom_feature_tags; }

	uint32_t get_version() const { return version.load(std::memory_order_acquire); }
	Vector<String> get_changed_settings() const;
	bool check_changed_settings_in_group(const String &p_setting_prefix) const;
	// The deferred half of the change notice; runs on the thread that flushes.
	void emit_settings_changed();

	String get_resource_path() const { return resource_dir; }
	// Set by start-up (and by tests): the absolute project folder, "/" separated.
	void set_resource_path(const String &p_path) { resource_dir = p_path; }
	String get_project_data_dir_name() const { return project_data_dir_name; }
	String get_project_data_path() const;
	String get_imported_files_path() const;
	uint64_t get_last_save_time() const { return last_save_time; }

	String localize_path(const String &p_path) const;
	String globalize_path(const String &p_path) const;

	Error setup(const String &p_path);
	bool is_project_loaded() const { return project_loaded; }
	bool is_using_pack() const { return pack_in_use; }
	Error load_custom(const String &p_path);
	Error save();
	Error save_custom(const String &p_path = String(), const CustomMap &p_custom = CustomMap(), const Vector<String> &p_custom_features = Vector<String>(), bool p_merge_with_current = true);

	Vector<String> get_input_presets() const { return input_presets; }

	void add_autoload(const AutoloadInfo &p_autoload, bool p_front_insert = false);
	void remove_autoload(const StringName &p_autoload);
	bool has_autoload(const StringName &p_autoload) const;
	AutoloadInfo get_autoload(const StringName &p_name) const;
	const HashMap<StringName, AutoloadInfo> &get_autoloads() const { return autoloads; }
	void resolve_autoload_paths();

	void add_global_group(const StringName &p_name, const String &p_description);
	void remove_global_group(const StringName &p_name);
	bool has_global_group(const StringName &p_name) const;
	const HashMap<StringName, String> &get_global_groups_list() const { return global_groups; }

	TypedArray<Dictionary> get_global_class_list();
	void reload_global_class_list();
	String get_global_class_list_path() const;
	String get_scene_groups_cache_path() const;
	void load_scene_groups_cache();
	HashSet<StringName> get_scene_groups(const String &p_path) const;
	const HashMap<StringName, HashSet<StringName>> &get_scene_groups_cache() const { return scene_groups_cache; }

	// Defines every core setting; a second instance is a fatal error.
	ProjectSettings();
	~ProjectSettings() override;
};

// Defines a setting with its default and flags (restart-if-changed,
// ignore-value-in-docs, basic, internal) and returns its effective value.
Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
Variant _GLOBAL_DEF(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);

#define GLOBAL_DEF(m_var, m_value) _GLOBAL_DEF(m_var, m_value)
#define GLOBAL_DEF_RST(m_var, m_value) _GLOBAL_DEF(m_var, m_value, true)
#define GLOBAL_DEF_NOVAL(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, true)
#define GLOBAL_DEF_RST_NOVAL(m_var, m_value) _GLOBAL_DEF(m_var, m_value, true, true)
#define GLOBAL_DEF_BASIC(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, false, true)
#define GLOBAL_DEF_RST_BASIC(m_var, m_value) _GLOBAL_DEF(m_var, m_value, true, false, true)
#define GLOBAL_DEF_INTERNAL(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, false, false, true)

#define GLOBAL_GET(m_var) ProjectSettings::get_singleton()->get_setting_with_override(m_var)

// Per-call-site cache of a trivially destructible setting value: re-read only when
// the registry's version changed since the last read at this site.
#define GLOBAL_GET_CACHED(m_type, m_setting_name) ([&]() -> m_type {                   \
	static_assert(std::is_trivially_destructible<m_type>::value, "GLOBAL_GET_CACHED must use a trivially destructible type."); \
	static m_type local_var;                                                                 \
	static uint32_t local_version = 0;                                                       \
	static std::atomic_flag local_lock = ATOMIC_FLAG_INIT;                                   \
	const uint32_t new_version = ProjectSettings::get_singleton()->get_version();            \
	while (local_lock.test_and_set(std::memory_order_acquire)) {                             \
	}                                                                                        \
	if (local_version != new_version) {                                                      \
		local_version = new_version;                                                         \
		local_var = ProjectSettings::get_singleton()->get_setting_with_override(m_setting_name); \
	}                                                                                        \
	m_type copy = local_var;                                                                 \
	local_lock.clear(std::memory_order_release);                                             \
	return copy;                                                                             \
}())
