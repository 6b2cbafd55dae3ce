#include "core/io/image_loader.h"

#include "core/error/error_macros.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"

bool ImageFormatLoader::recognize(const String &p_extension) const {
	List<String> extensions;
	get_recognized_extensions(&extensions);
	for (const String &extension : extensions) {
		if (extension.nocasecmp_to(p_extension) == 0) {
			return true;
		}
	}
	return false;
}

void ImageFormatLoader::_bind_methods() {
	BIND_BITFIELD_FLAG(LoaderFlags, FLAG_NONE);
	BIND_BITFIELD_FLAG(LoaderFlags, FLAG_FORCE_LINEAR);
	BIND_BITFIELD_FLAG(LoaderFlags, FLAG_CONVERT_COLORS);
}

Error ImageFormatLoaderExtension::load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, int64_t p_flags, float p_scale) {
	// The references keep both alive for the call, whatever the override does
	// with the ones it was handed.
	const Ref<Image> image = p_image;
	const Ref<FileAccess> file = p_fileaccess;
	int64_t err = ERR_UNAVAILABLE;
	_ovvirtual__load_image_call(&err, image, file, LoaderFlags(p_flags), p_scale);
	return Error(err);
}

void ImageFormatLoaderExtension::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray extensions;
	_ovvirtual__get_recognized_extensions_call(&extensions);
	for (int i = 0; i < extensions.size(); i++) {
		p_extensions->push_back(extensions[i]);
	}
}

void ImageFormatLoaderExtension::add_format_loader() {
	ImageLoader::add_image_format_loader(Ref<ImageFormatLoader>(this));
}

void ImageFormatLoaderExtension::remove_format_loader() {
	ImageLoader::remove_image_format_loader(Ref<ImageFormatLoader>(this));
}

void ImageFormatLoaderExtension::_bind_methods() {
	ClassDB::bind_method("add_format_loader", &ImageFormatLoaderExtension::add_format_loader);
	ClassDB::bind_method("remove_format_loader", &ImageFormatLoaderExtension::remove_format_loader);
}

Vector<Ref<ImageFormatLoader>> ImageLoader::loader;

void ImageLoader::add_image_format_loader(const Ref<ImageFormatLoader> &p_loader) {
	loader.push_back(p_loader);
}

void ImageLoader::remove_image_format_loader(const Ref<ImageFormatLoader> &p_loader) {
	for (int i = 0; i < loader.size(); i++) {
		if (loader[i] == p_loader) {
			loader.remove_at(i);
			return;
		}
	}
}

Ref<ImageFormatLoader> ImageLoader::get_image_format_loader(int p_index) {
	ERR_FAIL_INDEX_V(p_index, loader.size(), Ref<ImageFormatLoader>());
	return loader[p_index];
}

Error ImageLoader::load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom, int64_t p_flags, float p_scale) {
	ERR_FAIL_COND_V_MSG(p_image.is_null(), ERR_INVALID_PARAMETER, "Can't load an image: invalid Image object.");

	const String path = ResourceUID::ensure_path(p_file);
	Ref<FileAccess> f = p_custom;
	if (f.is_null()) {
		Error err = OK;
		f = FileAccess::open(path, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(f.is_null(), err, vformat("Error opening file '%s'.", path));
	}

	const String extension = path.get_extension();
	// The walk reads a snapshot: a loader that registers or removes loaders
	// while it decodes changes the next load, not this one.
	const Vector<Ref<ImageFormatLoader>> loaders = loader;
	for (int i = 0; i < loaders.size(); i++) {
		if (!loaders[i]->recognize(extension)) {
			continue;
		}
		const Error err = loaders[i]->load_image(p_image, f, p_flags, p_scale);
		if (err != OK) {
			ERR_PRINT(vformat("Error loading image: '%s'.", path));
		}
		if (err != ERR_FILE_UNRECOGNIZED) {
			return err;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

void ImageLoader::cleanup() {
	while (loader.size() > 0) {
		remove_image_format_loader(loader[0]);
	}
}
