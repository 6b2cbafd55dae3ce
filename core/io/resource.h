#pragma once

#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/templates/self_list.h"

class Resource;

// The process-wide lock of loaded resources: it guards which resources are
// listed as loaded through a translation remap. Recursive, because its holders
// call one another.
class ResourceCache {
	friend class Resource;
	friend class ResourceLoader;

	static Mutex cache_mutex;
};

// The base of every loadable, shareable piece of data: reference-counted and
// known by its path.
class Resource : public RefCounted {
	OVCLASS(Resource, RefCounted);

	friend class ResourceLoader;

	String path_cache;
	// Membership in the loader's list of resources loaded through a
	// translation remap.
	SelfList<Resource> remapped_list;

public:
	// Which sub-resources a deep copy duplicates.
	enum DeepDuplicateMode {
		DEEP_DUPLICATE_NONE,
		DEEP_DUPLICATE_INTERNAL,
		DEEP_DUPLICATE_ALL,
	};

	virtual void set_path(const String &p_path) { path_cache = p_path; }
	virtual String get_path() const { return path_cache; }

	// Overwrites this resource's stored properties with those of another of the
	// same class; the path stays. ERR_INVALID_PARAMETER for a null source or one
	// of another class.
	virtual Error copy_from(const Ref<Resource> &p_resource);
	// Loads this resource's file again (through the translation remaps, so a
	// new locale picks its variant) and takes over the result's properties. A
	// resource without a file of its own ("res://" path without "::") stays as
	// it is.
	void reload_from_source();
	// Lists or unlists the resource as loaded through a translation remap.
	void set_translation_remapped(bool p_remapped);
	bool is_translation_remapped() const;

	// Releases the calling thread's map of the resources already duplicated
	// during a deep copy through variants, when there is one.
	static void clear_duplicate_remap_cache();

	Resource();
	~Resource() override;
};
