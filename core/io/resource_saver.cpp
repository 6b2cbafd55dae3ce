#include "core/io/resource_saver.h"

#include "core/error/error_macros.h"

#include <mutex>

namespace {

std::mutex savers_mutex;

// Lives for the whole process: formats may be looked up during static
// destruction.
Vector<Ref<ResourceFormatSaver>> &savers() {
	static Vector<Ref<ResourceFormatSaver>> *list = memnew(Vector<Ref<ResourceFormatSaver>>);
	return *list;
}

// A copy, so that a format may register others while it saves.
Vector<Ref<ResourceFormatSaver>> savers_snapshot() {
	std::lock_guard<std::mutex> lock(savers_mutex);
	return savers();
}

} // namespace

Error ResourceFormatSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	(void)p_resource;
	(void)p_path;
	(void)p_flags;
	return ERR_METHOD_NOT_FOUND;
}

bool ResourceFormatSaver::recognize(const Ref<Resource> &p_resource) const {
	(void)p_resource;
	return false;
}

void ResourceFormatSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	(void)p_resource;
	(void)p_extensions;
}

void ResourceSaver::add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front) {
	ERR_FAIL_COND(p_format_saver.is_null());
	std::lock_guard<std::mutex> lock(savers_mutex);
	if (p_at_front) {
		savers().insert(0, p_format_saver);
	} else {
		savers().push_back(p_format_saver);
	}
}

void ResourceSaver::remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver) {
	ERR_FAIL_COND(p_format_saver.is_null());
	std::lock_guard<std::mutex> lock(savers_mutex);
	savers().erase(p_format_saver);
}

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_resource.is_null(), ERR_INVALID_PARAMETER, vformat("Can't save empty resource to path '%s'.", p_path));
	const String extension = p_path.get_extension().to_lower();
	for (const Ref<ResourceFormatSaver> &saver : savers_snapshot()) {
		if (!saver->recognize(p_resource)) {
			continue;
		}
		List<String> extensions;
		saver->get_recognized_extensions(p_resource, &extensions);
		for (const String &e : extensions) {
			if (e.to_lower() == extension) {
				return saver->save(p_resource, p_path, p_flags);
			}
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}
