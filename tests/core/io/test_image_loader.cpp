#include "core/io/image_loader.h"

#include "core/io/file_access_memory.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "tests/core/error_capture.h"
#include "tests/core/object/script_instance_stub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A native loader with a fixed answer, recording what it was handed.
class FixedLoader : public ImageFormatLoader {
	OVCLASS(FixedLoader, ImageFormatLoader);

public:
	String extension;
	Error answer = OK;
	int calls = 0;
	uint64_t position_seen = 0;
	int64_t flags_seen = -1;
	float scale_seen = 0;

	Error load_image(Ref<Image>, Ref<FileAccess> p_file, int64_t p_flags, float p_scale) override {
		calls++;
		position_seen = p_file->get_position();
		flags_seen = p_flags;
		scale_seen = p_scale;
		// Reading moves the file on; the next claimant must see that.
		p_file->get_8();
		return answer;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back(extension); }
};

Ref<FixedLoader> fixed_loader(const String &p_extension, Error p_answer) {
	Ref<FixedLoader> loader;
	loader.instantiate();
	loader->extension = p_extension;
	loader->answer = p_answer;
	return loader;
}

Ref<FileAccess> memory_file() {
	static const uint8_t bytes[4] = { 1, 2, 3, 4 };
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(bytes, sizeof(bytes));
	return f;
}

// A script that overrides the loader extension's two hooks.
class LoaderScriptInstance : public ScriptInstanceStub {
public:
	std::vector<std::string> *log = nullptr;
	Ref<Image> image_seen;

	bool has_method(const StringName &p_method) const override {
		return p_method == StringName("_load_image") || p_method == StringName("_get_recognized_extensions");
	}
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_OK;
		if (p_method == StringName("_get_recognized_extensions")) {
			PackedStringArray extensions;
			extensions.push_back("ovimg");
			extensions.push_back("OVI");
			return extensions;
		}
		if (p_method == StringName("_load_image") && p_argcount == 4) {
			image_seen = Ref<Image>(Object::cast_to<Image>(p_args[0]->operator Object *()));
			log->push_back("load flags=" + std::to_string(int64_t(*p_args[2])) + " scale=" + String(*p_args[3]).to_utf8().get_data() +
					" file=" + (Object::cast_to<FileAccess>(p_args[1]->operator Object *()) ? "yes" : "no"));
			return int64_t(ERR_FILE_CORRUPT);
		}
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
};

class ImageLoaderTest : public ::testing::Test {
protected:
	void TearDown() override { ImageLoader::cleanup(); }
};

} // namespace

TEST_F(ImageLoaderTest, RegistryKeepsDuplicatesAndRemovesTheFirstOccurrence) {
	const Ref<FixedLoader> a = fixed_loader("a", OK);
	const Ref<FixedLoader> b = fixed_loader("b", OK);
	ImageLoader::add_image_format_loader(a);
	ImageLoader::add_image_format_loader(b);
	ImageLoader::add_image_format_loader(a);
	ASSERT_EQ(ImageLoader::get_image_format_loader_count(), 3);

	ImageLoader::remove_image_format_loader(a);
	ASSERT_EQ(ImageLoader::get_image_format_loader_count(), 2);
	EXPECT_EQ(ImageLoader::get_image_format_loader(0), Ref<ImageFormatLoader>(b));
	EXPECT_EQ(ImageLoader::get_image_format_loader(1), Ref<ImageFormatLoader>(a));

	ErrorCapture capture;
	ImageLoader::remove_image_format_loader(fixed_loader("c", OK)); // absent: nothing, silently
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(ImageLoader::get_image_format_loader_count(), 2);

	ImageLoader::cleanup();
	EXPECT_EQ(ImageLoader::get_image_format_loader_count(), 0);
	EXPECT_EQ(a->get_reference_count(), 1); // the registry let go of its references
}

TEST_F(ImageLoaderTest, LoadRefusesANullImage) {
	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image("res://x.png", Ref<Image>()), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_image.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "Can't load an image: invalid Image object.");
}

TEST_F(ImageLoaderTest, ClaimantsAreTriedInOrderAndUnrecognizedPassesTheFileOn) {
	const Ref<FixedLoader> other = fixed_loader("jpg", OK);
	const Ref<FixedLoader> first = fixed_loader("PNG", ERR_FILE_UNRECOGNIZED);
	const Ref<FixedLoader> second = fixed_loader("png", OK);
	const Ref<FixedLoader> third = fixed_loader("png", OK);
	for (const Ref<FixedLoader> &l : { other, first, second, third }) {
		ImageLoader::add_image_format_loader(l);
	}
	Ref<Image> image;
	image.instantiate();

	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image("res://pic.png", image, memory_file(), ImageFormatLoader::FLAG_FORCE_LINEAR | ImageFormatLoader::FLAG_CONVERT_COLORS, 2.0f), OK);
	EXPECT_EQ(other->calls, 0);
	EXPECT_EQ(first->calls, 1);
	EXPECT_EQ(second->calls, 1);
	EXPECT_EQ(third->calls, 0);
	EXPECT_EQ(second->position_seen, 1u); // not rewound after the first claimant read
	EXPECT_EQ(second->flags_seen, 3);
	EXPECT_EQ(second->scale_seen, 2.0f);
	// The unrecognised answer is not a success, so it is reported once.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Error loading image: 'res://pic.png'.");
}

TEST_F(ImageLoaderTest, AFailingClaimantEndsTheWalkAndNoClaimantIsSilent) {
	const Ref<FixedLoader> broken = fixed_loader("png", ERR_FILE_CORRUPT);
	const Ref<FixedLoader> after = fixed_loader("png", OK);
	ImageLoader::add_image_format_loader(broken);
	ImageLoader::add_image_format_loader(after);
	Ref<Image> image;
	image.instantiate();

	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image("res://pic.png", image, memory_file()), ERR_FILE_CORRUPT);
	EXPECT_EQ(after->calls, 0);
	EXPECT_EQ(capture.count(), 1u);

	EXPECT_EQ(ImageLoader::load_image("res://pic.bmp", image, memory_file()), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(ImageLoader::load_image("res://noextension", image, memory_file()), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(ImageLoaderTest, ExtensionLoaderWithoutOverridesClaimsNothingAndIsUnavailable) {
	Ref<ImageFormatLoaderExtension> loader;
	loader.instantiate();
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	EXPECT_TRUE(extensions.is_empty());
	Ref<Image> image;
	image.instantiate();
	EXPECT_EQ(loader->load_image(image, memory_file(), 0, 1.0f), ERR_UNAVAILABLE);
}

TEST_F(ImageLoaderTest, ExtensionLoaderRegistersItselfAndForwardsToTheScript) {
	Ref<ImageFormatLoaderExtension> loader;
	loader.instantiate();
	std::vector<std::string> log;
	LoaderScriptInstance *instance = memnew(LoaderScriptInstance);
	instance->log = &log;
	loader->set_script_instance(instance);

	loader->add_format_loader();
	loader->add_format_loader();
	EXPECT_EQ(ImageLoader::get_image_format_loader_count(), 2);
	loader->remove_format_loader();
	EXPECT_EQ(ImageLoader::get_image_format_loader_count(), 1);

	EXPECT_TRUE(loader->recognize("ovi"));
	EXPECT_TRUE(loader->recognize("OVIMG"));
	EXPECT_FALSE(loader->recognize("png"));

	Ref<Image> image;
	image.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image("res://a.ovimg", image, memory_file(), 3, 0.5f), ERR_FILE_CORRUPT);
	EXPECT_EQ(log, (std::vector<std::string>{ "load flags=3 scale=0.5 file=yes" }));
	EXPECT_EQ(instance->image_seen, image);
	instance->image_seen.unref();
	EXPECT_EQ(capture.count(), 1u);
}
