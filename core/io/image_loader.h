#pragma once

#include "core/error/error_list.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/object/ovvirtual_method.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

// Decodes one or more image file formats into an Image.
class ImageFormatLoader : public RefCounted {
	OVCLASS(ImageFormatLoader, RefCounted);

protected:
	static void _bind_methods();

public:
	enum LoaderFlags {
		FLAG_NONE = 0,
		FLAG_FORCE_LINEAR = 1,
		FLAG_CONVERT_COLORS = 2,
	};

	// Fills the image from the open file, which is positioned where the image
	// data begins; the flags are a LoaderFlags bit field.
	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, int64_t p_flags = FLAG_NONE, float p_scale = 1.0) = 0;
	// Appends the extensions (without the dot) this loader decodes.
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;

	// Whether the loader decodes files with this extension, ignoring case.
	bool recognize(const String &p_extension) const;

	virtual ~ImageFormatLoader() {}
};

// How the loader flags cross to a script (an integer) and to an extension, and
// how they read in the description of the method that receives them.
template <>
struct OVVirtualType<ImageFormatLoader::LoaderFlags> {
	typedef int64_t Ptr;
	typedef int64_t Slot;
	static PropertyInfo info() { return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD, "ImageFormatLoader.LoaderFlags"); }
	static Variant to_variant(ImageFormatLoader::LoaderFlags p_value) { return Variant(int64_t(p_value)); }
	static Ptr to_ptr(ImageFormatLoader::LoaderFlags p_value) { return int64_t(p_value); }
	static ImageFormatLoader::LoaderFlags from_variant(const Variant &p_value) { return ImageFormatLoader::LoaderFlags(p_value.operator int64_t()); }
	static Slot initial_slot(ImageFormatLoader::LoaderFlags p_default) { return int64_t(p_default); }
	static ImageFormatLoader::LoaderFlags from_slot(const Slot &p_slot) { return ImageFormatLoader::LoaderFlags(p_slot); }
};

// The other argument and result types of the loader extension's hooks. An
// object crosses to an extension as a pointer to its Object pointer, a float as
// a double, as in every pointer call.
template <>
struct OVVirtualType<float> {
	typedef double Ptr;
	typedef double Slot;
	static PropertyInfo info() { return PropertyInfo(Variant::FLOAT, String()); }
	static Variant to_variant(float p_value) { return Variant(double(p_value)); }
	static Ptr to_ptr(float p_value) { return p_value; }
	static float from_variant(const Variant &p_value) { return float(p_value.operator double()); }
	static Slot initial_slot(float p_default) { return p_default; }
	static float from_slot(const Slot &p_slot) { return float(p_slot); }
};

template <>
struct OVVirtualType<PackedStringArray> {
	typedef PackedStringArray Ptr;
	typedef PackedStringArray Slot;
	static PropertyInfo info() { return PropertyInfo(Variant::PACKED_STRING_ARRAY, String()); }
	static Variant to_variant(const PackedStringArray &p_value) { return Variant(p_value); }
	static Ptr to_ptr(const PackedStringArray &p_value) { return p_value; }
	static PackedStringArray from_variant(const Variant &p_value) { return p_value.operator PackedStringArray(); }
	static Slot initial_slot(const PackedStringArray &p_default) { return p_default; }
	static PackedStringArray from_slot(const Slot &p_slot) { return p_slot; }
};

template <typename T>
struct ImageLoaderRefType {
	typedef Object *Ptr;
	typedef Object *Slot;
	static PropertyInfo info() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, T::get_class_static(), PROPERTY_USAGE_DEFAULT, T::get_class_static()); }
	static Variant to_variant(const Ref<T> &p_value) { return Variant(p_value.ptr()); }
	static Ptr to_ptr(const Ref<T> &p_value) { return p_value.ptr(); }
};

template <>
struct OVVirtualType<Ref<Image>> : ImageLoaderRefType<Image> {};

template <>
struct OVVirtualType<Ref<FileAccess>> : ImageLoaderRefType<FileAccess> {};

// The loader that scripts and extension classes write: both operations go to
// the overridable "_load_image" and "_get_recognized_extensions".
class ImageFormatLoaderExtension : public ImageFormatLoader {
	OVCLASS(ImageFormatLoaderExtension, ImageFormatLoader);

protected:
	static void _bind_methods();

	OVVIRTUAL_METHOD(ImageFormatLoaderExtension, _get_recognized_extensions, METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST, PackedStringArray)
	OVVIRTUAL_METHOD(ImageFormatLoaderExtension, _load_image, METHOD_FLAG_VIRTUAL, int64_t, Ref<Image>, Ref<FileAccess>, ImageFormatLoader::LoaderFlags, float)

public:
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, int64_t p_flags = FLAG_NONE, float p_scale = 1.0) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	// Puts this loader into the registry (again, when it is there already).
	void add_format_loader();
	// Takes this loader's first registry entry out, if any.
	void remove_format_loader();
};

// The process-wide list of image format loaders, in registration order.
class ImageLoader {
	static Vector<Ref<ImageFormatLoader>> loader;

public:
	static void add_image_format_loader(const Ref<ImageFormatLoader> &p_loader);
	static void remove_image_format_loader(const Ref<ImageFormatLoader> &p_loader);
	// Loads the file at the path (or the given open file) into the image with
	// the first loader that claims the path's extension and does not answer
	// ERR_FILE_UNRECOGNIZED.
	static Error load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom = Ref<FileAccess>(), int64_t p_flags = ImageFormatLoader::FLAG_NONE, float p_scale = 1.0);

	static int get_image_format_loader_count() { return loader.size(); }
	static Ref<ImageFormatLoader> get_image_format_loader(int p_index);

	// Empties the registry at shutdown.
	static void cleanup();
};
