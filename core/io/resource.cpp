#include "core/io/resource.h"

#include "core/templates/hash_map.h"

// The resources already duplicated by the deep copy running on this thread; made
// by the first resource duplicated through a variant deep copy.
static thread_local HashMap<Ref<Resource>, Ref<Resource>> *thread_duplicate_remap_cache = nullptr;

void Resource::clear_duplicate_remap_cache() {
	if (thread_duplicate_remap_cache) {
		memdelete(thread_duplicate_remap_cache);
		thread_duplicate_remap_cache = nullptr;
	}
}
