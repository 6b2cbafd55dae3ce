// The project's cache files in its data folder: the global script class list
// and the groups used by each scene.

#include "core/config/project_settings.h"

#include "core/io/config_file.h"
#include "core/object/script_language.h"

TypedArray<Dictionary> ProjectSettings::get_global_class_list() {
	if (!global_class_list_loaded) {
		Ref<ConfigFile> cf;
		cf.instantiate();
		if (cf->load(get_global_class_list_path()) == OK) {
			global_class_list = cf->get_value("", "list", Array());
		} else {
			ERR_PRINT("Could not load global script cache.");
		}
		global_class_list_loaded = true;
	}

	if (global_class_list.is_same_typed(TypedArray<Dictionary>())) {
		return global_class_list;
	}
	TypedArray<Dictionary> typed;
	for (int i = 0; i < global_class_list.size(); i++) {
		typed.push_back(global_class_list[i]);
	}
	return typed;
}

void ProjectSettings::reload_global_class_list() {
	global_class_list_loaded = false;
	const TypedArray<Dictionary> classes = get_global_class_list();
	for (int i = 0; i < classes.size(); i++) {
		const Dictionary c = classes[i];
		if (!c.has("class") || !c.has("language") || !c.has("path") || !c.has("base") || !c.has("is_abstract") || !c.has("is_tool")) {
			continue;
		}
		ScriptServer::add_global_class(c["class"], c["base"], c["language"], c["path"], c["is_abstract"], c["is_tool"]);
	}
}

void ProjectSettings::load_scene_groups_cache() {
	Ref<ConfigFile> cf;
	cf.instantiate();
	if (cf->load(get_scene_groups_cache_path()) != OK) {
		return;
	}
	const PackedStringArray scene_paths = cf->get_sections();
	for (const String &scene_path : scene_paths) {
		const Array scene_groups = cf->get_value(scene_path, "groups", Array());
		HashSet<StringName> cache;
		for (int i = 0; i < scene_groups.size(); i++) {
			cache.insert(scene_groups[i]);
		}
		scene_groups_cache[scene_path] = cache;
	}
}
