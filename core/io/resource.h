#pragma once

#include "core/object/ref_counted.h"

// The base of every loadable, shareable piece of data: reference-counted and
// known by its path.
class Resource : public RefCounted {
	OVCLASS(Resource, RefCounted);

	String path_cache;

public:
	// Which sub-resources a deep copy duplicates.
	enum DeepDuplicateMode {
		DEEP_DUPLICATE_NONE,
		DEEP_DUPLICATE_INTERNAL,
		DEEP_DUPLICATE_ALL,
	};

	virtual void set_path(const String &p_path) { path_cache = p_path; }
	virtual String get_path() const { return path_cache; }

	// Releases the calling thread's map of the resources already duplicated
	// during a deep copy through variants, when there is one.
	static void clear_duplicate_remap_cache();

	Resource() {}
};
