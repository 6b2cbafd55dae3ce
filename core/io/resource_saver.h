#pragma once

#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

// One file format that resources can be saved to. Formats register with
// ResourceSaver, which asks them in order.
class ResourceFormatSaver : public RefCounted {
	OVCLASS(ResourceFormatSaver, RefCounted);

public:
	virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
	// Whether this format can save the resource at all.
	virtual bool recognize(const Ref<Resource> &p_resource) const;
	// The extensions this format offers for the resource.
	virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const;

	virtual ~ResourceFormatSaver() {}
};

// The registry of saving formats, consulted in order by resource and extension.
class ResourceSaver {
public:
	static void add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front = false);
	static void remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver);

	// Saves through the first format that recognises the resource and offers the
	// path's extension; ERR_FILE_UNRECOGNIZED when none does.
	static Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
};
