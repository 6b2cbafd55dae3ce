#include "core/io/resource_loader.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/string/translation_server.h"
#include "core/variant/variant_parser.h"

#include <mutex>

HashMap<String, Vector<String>> ResourceLoader::translation_remaps;
SelfList<Resource>::List ResourceLoader::translation_remapped_resources;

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
	bool translation_remapped = false;
	const String path = _path_remap(p_path, &translation_remapped);
	for (const Ref<ResourceFormatLoader> &loader : loaders_snapshot()) {
		if (!loader->recognize_path(path, p_type_hint)) {
			continue;
		}
		Error err = OK;
		Ref<Resource> res = loader->load(path, p_path, &err, false, nullptr, p_cache_mode);
		if (r_error) {
			*r_error = err;
		}
		if (res.is_valid()) {
			// A translated resource keeps the path it was asked for, so that a
			// reload picks the variant of the locale in force then.
			if (res->get_path().is_empty() || translation_remapped) {
				res->set_path(p_path);
			}
			if (translation_remapped) {
				res->set_translation_remapped(true);
			}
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

String ResourceLoader::_path_remap(const String &p_path, bool *r_translation_remapped) {
	String new_path = p_path;

	const Vector<String> *variants = translation_remaps.getptr(p_path);
	if (variants != nullptr) {
		TranslationServer *translation_server = TranslationServer::get_singleton();
		const String locale = translation_server != nullptr ? translation_server->get_locale() : String();
		ERR_FAIL_COND_V_MSG(locale.length() < 2, p_path, vformat("Could not remap path '%s' for translation as configured locale '%s' is invalid.", p_path, locale));

		// The best match wins; of equal matches the later one, unless an exact
		// match came first.
		int best_score = 0;
		for (const String &variant : *variants) {
			const int split = variant.rfind_char(':');
			if (split == -1) {
				continue;
			}
			const String variant_locale = variant.substr(split + 1).strip_edges();
			const int score = translation_server->compare_locales(locale, variant_locale);
			if (score > 0 && score >= best_score) {
				new_path = variant.left(split);
				best_score = score;
				if (score == 10) {
					break;
				}
			}
		}

		if (r_translation_remapped) {
			*r_translation_remapped = true;
		}

		if (!FileAccess::exists(new_path + ".import") && !FileAccess::exists(new_path + ".remap") && !FileAccess::exists(new_path)) {
			WARN_PRINT(vformat("Translation remap '%s' does not exist. Falling back to '%s'.", new_path, p_path));
			new_path = p_path;
		}
	}

	if (new_path.begins_with("uid://")) {
		new_path = ResourceUID::ensure_path(new_path);
	}

	// Most paths have no side file: test before opening.
	if (FileAccess::exists(new_path + ".remap")) {
		Error err = OK;
		Ref<FileAccess> f = FileAccess::open(new_path + ".remap", FileAccess::READ, &err);
		if (f.is_valid()) {
			VariantParser::StreamFile stream;
			stream.f = f;

			String assign;
			Variant value;
			VariantParser::Tag next_tag;
			int lines = 0;
			String error_text;
			while (true) {
				assign = String();
				next_tag.fields.clear();
				next_tag.name = String();

				err = VariantParser::parse_tag_or_assignment(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
				if (err == ERR_FILE_EOF) {
					break;
				}
				if (err != OK) {
					ERR_PRINT(vformat("Parse error: %s.remap:%d error: %s.", p_path, lines, error_text));
					break;
				}
				if (assign == "path") {
					new_path = value;
					break;
				}
				if (next_tag.name != "remap") {
					break;
				}
			}
		}
	}

	return new_path;
}

String ResourceLoader::path_remap(const String &p_path) {
	return _path_remap(p_path);
}

void ResourceLoader::load_translation_remaps() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting("internationalization/locale/translation_remaps")) {
		return;
	}
	const Dictionary remaps = settings->get_setting_with_override("internationalization/locale/translation_remaps");
	for (const Variant &key : remaps.get_key_vector()) {
		const Array variants = remaps[key];
		Vector<String> paths;
		paths.resize(variants.size());
		for (int i = 0; i < variants.size(); i++) {
			paths.write[i] = variants[i];
		}
		translation_remaps[String(key)] = paths;
	}
}

void ResourceLoader::clear_translation_remaps() {
	translation_remaps.clear();
	MutexLock lock(ResourceCache::cache_mutex);
	while (translation_remapped_resources.first() != nullptr) {
		translation_remapped_resources.remove(translation_remapped_resources.first());
	}
}

void ResourceLoader::reload_translation_remaps() {
	// Reloading may load further resources; the lock is not held meanwhile.
	// Each resource is held while it is reloaded, so a resource freed in
	// between is simply not met.
	List<Ref<Resource>> to_reload;
	{
		MutexLock lock(ResourceCache::cache_mutex);
		for (SelfList<Resource> *E = translation_remapped_resources.first(); E != nullptr; E = E->next()) {
			Ref<Resource> held;
			held.reference_ptr(E->self());
			if (held.is_valid()) {
				to_reload.push_back(held);
			}
		}
	}
	for (const Ref<Resource> &resource : to_reload) {
		resource->reload_from_source();
	}
}
