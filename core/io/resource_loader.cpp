#include "core/io/resource_loader.h"

#include <mutex>

namespace {

std::mutex loaders_mutex;

// Lives for the whole process: formats may be looked up during static
// destruction.
Vector<Ref<ResourceFormatLoader>> &loaders() {
	static Vector<Ref<ResourceFormatLoader>> *list = memnew(Vector<Ref<ResourceFormatLoader>>);
	return *list;
}

// A copy, so that a format may register others while it loads.
Vector<Ref<ResourceFormatLoader>> loaders_snapshot() {
	std::lock_guard<std::mutex> lock(loaders_mutex);
	return loaders();
}

} // namespace

Ref<Resource> ResourceFormatLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	(void)p_path;
	(void)p_original_path;
	(void)p_use_sub_threads;
	(void)r_progress;
	(void)p_cache_mode;
	if (r_error) {
		*r_error = ERR_UNAVAILABLE;
	}
	return Ref<Resource>();
}

void ResourceFormatLoader::get_recognized_extensions(List<String> *p_extensions) const {
	(void)p_extensions;
}

bool ResourceFormatLoader::recognize_path(const String &p_path, const String &p_for_type) const {
	if (!p_for_type.is_empty() && !handles_type(p_for_type)) {
		return false;
	}
	const String extension = p_path.get_extension().to_lower();
	List<String> extensions;
	get_recognized_extensions(&extensions);
	for (const String &e : extensions) {
		if (e.to_lower() == extension) {
			return true;
		}
	}
	return false;
}

bool ResourceFormatLoader::handles_type(const String &p_type) const {
	(void)p_type;
	return false;
}

String ResourceFormatLoader::get_resource_type(const String &p_path) const {
	(void)p_path;
	return String();
}

int64_t ResourceFormatLoader::get_resource_uid(const String &p_path) const {
	(void)p_path;
	return -1;
}

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
	ERR_FAIL_COND(p_format_loader.is_null());
	std::lock_guard<std::mutex> lock(loaders_mutex);
	if (p_at_front) {
		loaders().insert(0, p_format_loader);
	} else {
		loaders().push_back(p_format_loader);
	}
}

void ResourceLoader::remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader) {
	std::lock_guard<std::mutex> lock(loaders_mutex);
	Vector<Ref<ResourceFormatLoader>> &list = loaders();
	for (int i = 0; i < list.size(); i++) {
		if (list[i] == p_format_loader) {
			list.remove_at(i);
			return;
		}
	}
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	for (const Ref<ResourceFormatLoader> &loader : loaders_snapshot()) {
		if (loader->recognize_path(p_path, p_type_hint)) {
			return true;
		}
	}
	return false;
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error) {
	for (const Ref<ResourceFormatLoader> &loader : loaders_snapshot()) {
		if (!loader->recognize_path(p_path, p_type_hint)) {
			continue;
		}
		Error err = OK;
		Ref<Resource> res = loader->load(p_path, p_path, &err, false, nullptr, p_cache_mode);
		if (r_error) {
			*r_error = err;
		}
		if (res.is_valid() && res->get_path().is_empty()) {
			res->set_path(p_path);
		}
		return res;
	}
	if (r_error) {
		*r_error = ERR_FILE_UNRECOGNIZED;
	}
	ERR_FAIL_V_MSG(Ref<Resource>(), "No loader found for resource: " + p_path + " (expected type: " + p_type_hint + ")");
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	for (const Ref<ResourceFormatLoader> &loader : loaders_snapshot()) {
		const int64_t uid = loader->get_resource_uid(p_path);
		if (uid != -1) {
			return uid;
		}
	}
	return -1;
}
