#include "core/io/resource.h"

#include "core/io/resource_loader.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

Mutex ResourceCache::cache_mutex;

// The resources already duplicated by the deep copy running on this thread; made
// by the first resource duplicated through a variant deep copy.
static thread_local HashMap<Ref<Resource>, Ref<Resource>> *thread_duplicate_remap_cache = nullptr;

void Resource::clear_duplicate_remap_cache() {
	if (thread_duplicate_remap_cache) {
		memdelete(thread_duplicate_remap_cache);
		thread_duplicate_remap_cache = nullptr;
	}
}

Error Resource::copy_from(const Ref<Resource> &p_resource) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (get_class() != p_resource->get_class()) {
		return ERR_INVALID_PARAMETER;
	}
	List<PropertyInfo> properties;
	p_resource->get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		if (!(property.usage & PROPERTY_USAGE_STORAGE) || property.name == "resource_path") {
			continue;
		}
		set(property.name, p_resource->get(property.name));
	}
	return OK;
}

void Resource::reload_from_source() {
	const String path = get_path();
	if (!path.begins_with("res://") || path.contains("::")) {
		return;
	}
	const Ref<Resource> reloaded = ResourceLoader::load(ResourceLoader::path_remap(path), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (reloaded.is_valid()) {
		copy_from(reloaded);
	}
}

void Resource::set_translation_remapped(bool p_remapped) {
	MutexLock lock(ResourceCache::cache_mutex);
	if (remapped_list.in_list() == p_remapped) {
		return;
	}
	if (p_remapped) {
		ResourceLoader::translation_remapped_resources.add(&remapped_list);
	} else {
		ResourceLoader::translation_remapped_resources.remove(&remapped_list);
	}
}

bool Resource::is_translation_remapped() const {
	MutexLock lock(ResourceCache::cache_mutex);
	return remapped_list.in_list();
}

Resource::Resource() :
		remapped_list(this) {}

Resource::~Resource() {
	// The loader walks its list under the lock; a resource leaving it must not
	// be met half destroyed.
	MutexLock lock(ResourceCache::cache_mutex);
	remapped_list.remove_from_list();
}
