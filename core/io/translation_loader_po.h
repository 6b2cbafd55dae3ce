#pragma once

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/string/translation.h"

// Loads gettext catalogues, text ("po") and binary ("mo"), as Translation
// resources. Keeps nothing between loads.
class TranslationLoaderPO : public ResourceFormatLoader {
	OVCLASS(TranslationLoaderPO, ResourceFormatLoader);

public:
	// Reads the whole open file into a new translation; null (with r_error
	// ERR_FILE_CORRUPT) on any refusal. The file is released on every path.
	static Ref<Resource> load_translation(Ref<FileAccess> p_file, Error *r_error = nullptr);

	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	int64_t get_resource_uid(const String &) const override { return -1; }
	// Catalogues carry no identifier side file.
	bool has_custom_uid_support() const { return true; }

	TranslationLoaderPO() {}
};
