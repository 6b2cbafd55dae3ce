#pragma once

#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/self_list.h"
#include "core/templates/vector.h"

// One file format that resources can be loaded from. Formats register with
// ResourceLoader, which asks them in order.
class ResourceFormatLoader : public RefCounted {
	OVCLASS(ResourceFormatLoader, RefCounted);

public:
	enum CacheMode {
		CACHE_MODE_IGNORE,
		CACHE_MODE_REUSE,
		CACHE_MODE_REPLACE,
		CACHE_MODE_IGNORE_DEEP,
		CACHE_MODE_REPLACE_DEEP,
	};

	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	virtual void get_recognized_extensions(List<String> *p_extensions) const;
	// Whether the path's extension is one of this format's, for a resource of
	// the hinted type (any type when the hint is empty).
	virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const;
	virtual bool handles_type(const String &p_type) const;
	virtual String get_resource_type(const String &p_path) const;
	// The resource id stored for the path, -1 when none.
	virtual int64_t get_resource_uid(const String &p_path) const;

	virtual ~ResourceFormatLoader() {}
};

// The registry of resource formats, consulted in order by path and type hint.
// It also maps the paths that callers ask for to the files that are read: the
// locale variants of the project's translation remaps, "uid://" paths and
// ".remap" side files.
class ResourceLoader {
	friend class Resource;

	// Resource path to its variants, each "path:locale"; filled at start-up.
	static HashMap<String, Vector<String>> translation_remaps;
	// The resources loaded through a translation remap, newest first; guarded by
	// ResourceCache::cache_mutex.
	static SelfList<Resource>::List translation_remapped_resources;

public:
	static void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
	static void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);

	// True when a registered format recognises the path for the hinted type.
	static bool exists(const String &p_path, const String &p_type_hint = String());
	// The resource loaded by the first format that recognises the path; null
	// with ERR_FILE_UNRECOGNIZED in r_error when none does.
	static Ref<Resource> load(const String &p_path, const String &p_type_hint = String(), ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE, Error *r_error = nullptr);
	static int64_t get_resource_uid(const String &p_path);

	// The file read for a path: the best locale variant when the path has
	// translation remaps (r_translation_remapped is then set, whether or not a
	// variant matched), then a "uid://" path resolved, then the target of a
	// ".remap" side file.
	static String _path_remap(const String &p_path, bool *r_translation_remapped = nullptr);
	static String path_remap(const String &p_path);

	// Fills the translation remaps from "internationalization/locale/translation_remaps".
	static void load_translation_remaps();
	// Empties the remaps and the list of remapped resources (shutdown).
	static void clear_translation_remaps();
	// Asks every resource loaded through a translation remap to reload from
	// its file, so it follows a new locale.
	static void reload_translation_remaps();
};
