#pragma once

#include "core/io/file_access.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/object/property_info.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/rb_map.h"
#include "core/templates/vector.h"

// The state of one read of a binary resource file ("RSRC", or "RSCC" when
// compressed): the tables the reader fills from the file's header and the
// settings it reads with. A new reader starts empty, with no resource id and
// with cached resources reused for the file itself and its dependencies.
class ResourceLoaderBinary {
public:
	// A resource of another file that this one refers to.
	struct ExtResource {
		String path;
		String type;
		ResourceUID::ID uid = ResourceUID::INVALID_ID;
		// The load in progress or done for the path, shared with the loader.
		Ref<RefCounted> load_token;
	};

	// A resource stored inside this file, and where its data starts.
	struct IntResource {
		String path;
		uint64_t offset = 0;
	};

	bool translation_remapped = false;
	String local_path;
	String res_path;
	String type;
	Ref<Resource> resource;
	uint32_t ver_format = 0;

	Ref<FileAccess> f;

	uint64_t importmd_ofs = 0;
	ResourceUID::ID uid = ResourceUID::INVALID_ID;

	Vector<char> str_buf;
	List<Ref<Resource>> resource_cache;

	Vector<StringName> string_map;

	Vector<ExtResource> external_resources;
	Vector<IntResource> internal_resources;
	HashMap<String, Ref<Resource>> internal_index_cache;

	HashMap<String, String> remaps;
	Error error = OK;

	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode cache_mode_for_external = ResourceFormatLoader::CACHE_MODE_REUSE;

	void set_translation_remapped(bool p_remapped) { translation_remapped = p_remapped; }
	void set_remaps(const HashMap<String, String> &p_remaps) { remaps = p_remaps; }

	ResourceLoaderBinary() {}
	~ResourceLoaderBinary();

	ResourceLoaderBinary(const ResourceLoaderBinary &) = delete;
	ResourceLoaderBinary &operator=(const ResourceLoaderBinary &) = delete;
};

// The state of one write of a binary resource file: the resources about to be
// written with their stored properties, and the tables that give every
// string, external resource and embedded resource its index.
class ResourceFormatSaverBinaryInstance {
public:
	// One stored property: its index in the string table, its value and its
	// description.
	struct Property {
		int name_idx = 0;
		Variant value;
		PropertyInfo pi;
	};

	struct ResourceData {
		String type;
		List<Property> properties;
	};

	// A value that a resource does not store with itself, keyed by the resource
	// and the property; ordered by the resource's address, then by the name.
	struct NonPersistentKey {
		Ref<Resource> base;
		StringName property;
		bool operator<(const NonPersistentKey &p_key) const {
			if (base.ptr() != p_key.base.ptr()) {
				return base.ptr() < p_key.base.ptr();
			}
			return property.get_data_unique_pointer() < p_key.property.get_data_unique_pointer();
		}
	};

	String local_path;
	String path;

	bool relative_paths = false;
	bool bundle_resources = false;
	bool skip_editor = false;
	bool big_endian = false;
	bool takeover_paths = false;

	RBMap<NonPersistentKey, Variant> non_persistent_map;
	HashMap<StringName, int> string_map;
	Vector<StringName> strings;

	HashMap<Ref<Resource>, int> external_resources;
	List<Ref<Resource>> saved_resources;
	List<ResourceData> resource_data;
};

// The saver of the binary resource format; the one made at start-up is the
// process's instance.
class ResourceFormatSaverBinary : public ResourceFormatSaver {
	OVCLASS(ResourceFormatSaverBinary, ResourceFormatSaver);

public:
	static ResourceFormatSaverBinary *singleton;

	ResourceFormatSaverBinary();
	~ResourceFormatSaverBinary() override;
};
