#include "core/io/resource_loader.h"

#include "core/string/translation_server.h"
#include "tests/core/config/project_settings_fixture.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CountingTextLoader : public ResourceFormatLoader {
	OVCLASS(CountingTextLoader, ResourceFormatLoader);

public:
	int loads = 0;

	Ref<Resource> load(const String &, const String &, Error *r_error, bool, float *, CacheMode) override {
		loads++;
		if (r_error) {
			*r_error = OK;
		}
		Ref<Resource> res;
		res.instantiate();
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("ctxt"); }
	bool handles_type(const String &p_type) const override { return p_type == "Resource"; }
};

TEST(ResourceLoader, FindsFormatsByExtensionAndType) {
	Ref<CountingTextLoader> loader;
	loader.instantiate();
	EXPECT_FALSE(ResourceLoader::exists("res://a.ctxt"));
	ResourceLoader::add_resource_format_loader(loader);

	EXPECT_TRUE(ResourceLoader::exists("res://a.ctxt"));
	EXPECT_TRUE(ResourceLoader::exists("res://a.CTXT", "Resource"));
	EXPECT_FALSE(ResourceLoader::exists("res://a.ctxt", "Script"));
	EXPECT_FALSE(ResourceLoader::exists("res://a.other"));

	Error err = FAILED;
	Ref<Resource> res = ResourceLoader::load("res://a.ctxt", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(res->get_path(), String("res://a.ctxt"));
	EXPECT_EQ(loader->loads, 1);

	{
		ErrorCapture capture;
		EXPECT_TRUE(ResourceLoader::load("res://a.other", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
		EXPECT_FALSE(capture.empty());
	}

	ResourceLoader::remove_resource_format_loader(loader);
	EXPECT_FALSE(ResourceLoader::exists("res://a.ctxt"));
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://a.ctxt"), -1);
}

// A resource of one stored text property, read from files whose whole content
// is the text.
class TextResource : public Resource {
	OVCLASS(TextResource, Resource);

public:
	String text;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("text")) {
			text = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("text")) {
			r_ret = text;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::STRING, "text"));
	}
};

class TextResourceLoader : public ResourceFormatLoader {
	OVCLASS(TextResourceLoader, ResourceFormatLoader);

public:
	Vector<String> files_read;

	Ref<Resource> load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) override {
		files_read.push_back(p_path);
		if (!FileAccess::exists(p_path)) {
			if (r_error) {
				*r_error = ERR_FILE_NOT_FOUND;
			}
			return Ref<Resource>();
		}
		Ref<TextResource> res;
		res.instantiate();
		res->text = FileAccess::get_file_as_string(p_path);
		if (r_error) {
			*r_error = OK;
		}
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("txr"); }
	bool handles_type(const String &p_type) const override { return p_type == "TextResource" || p_type == "Resource"; }
};

std::string u8(const String &p_text) {
	return p_text.to_utf8().get_data();
}

// A project folder as "res://", a translation server and the text format.
class TranslationRemapTest : public ProjectSettingsTest {
protected:
	TempDir dir;
	TranslationServer *ts = nullptr;
	Ref<TextResourceLoader> loader;

	void SetUp() override {
		ProjectSettingsTest::SetUp();
		ASSERT_TRUE(dir.ok());
		settings->set_resource_path(dir.get());
		ts = memnew(TranslationServer);
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
		write("greeting.txr", "hi");
		write("greeting.en.txr", "hello");
		write("greeting.fr.txr", "bonjour");
		write("greeting.fr_CA.txr", "allo");
		Array variants;
		variants.push_back("res://greeting.en.txr:en");
		variants.push_back("res://greeting.fr.txr: fr ");
		variants.push_back("res://greeting.fr_CA.txr:fr_CA");
		remap("res://greeting.txr", variants);
	}

	void TearDown() override {
		ResourceLoader::clear_translation_remaps();
		ResourceLoader::remove_resource_format_loader(loader);
		loader.unref();
		memdelete(ts);
		ProjectSettingsTest::TearDown();
	}

	void write(const String &p_name, const String &p_text) {
		write_text(dir.file(p_name), p_text);
	}

	// Adds one path's variants to the setting and reads the setting again.
	void remap(const String &p_path, const Array &p_variants) {
		Dictionary remaps;
		if (settings->has_setting("internationalization/locale/translation_remaps")) {
			const Variant current = settings->get_setting("internationalization/locale/translation_remaps");
			if (current.get_type() == Variant::DICTIONARY) {
				remaps = current;
			}
		}
		remaps[p_path] = p_variants;
		settings->set_setting("internationalization/locale/translation_remaps", remaps);
		ResourceLoader::load_translation_remaps();
	}

	Ref<TextResource> load(const String &p_path) {
		return ResourceLoader::load(p_path);
	}
};

TEST_F(TranslationRemapTest, LoadingPicksTheBestLocaleVariant) {
	const struct {
		const char *locale;
		const char *text;
	} cases[] = {
		{ "en", "hello" },
		{ "en_GB", "hello" },
		{ "fr", "bonjour" },
		{ "fr_FR", "bonjour" },
		{ "fr_CA", "allo" },
		{ "de", "hi" }, // No variant scores: the path itself.
	};
	for (const auto &c : cases) {
		ts->set_locale(c.locale);
		const Ref<TextResource> res = load("res://greeting.txr");
		ASSERT_TRUE(res.is_valid()) << c.locale;
		EXPECT_EQ(u8(res->text), c.text) << c.locale;
		// Known by the path asked for, and listed for reloading.
		EXPECT_EQ(u8(res->get_path()), "res://greeting.txr");
		EXPECT_TRUE(res->is_translation_remapped());
	}
	EXPECT_FALSE(load("res://greeting.en.txr")->is_translation_remapped());
}

TEST_F(TranslationRemapTest, EqualScoresGoToTheLaterVariantUnlessExact) {
	write("a.txr", "a");
	write("b.txr", "b");
	write("c.txr", "c");
	Array partial;
	partial.push_back("res://a.txr:fr_BE");
	partial.push_back("res://b.txr:fr_CH");
	partial.push_back("no colon at all");
	remap("res://partial.txr", partial);
	Array exact;
	exact.push_back("res://a.txr:fr_FR");
	exact.push_back("res://b.txr:fr_FR");
	exact.push_back("res://c.txr:fr");
	remap("res://exact.txr", exact);

	ts->set_locale("fr_FR");
	EXPECT_EQ(u8(ResourceLoader::path_remap("res://partial.txr")), "res://b.txr");
	EXPECT_EQ(u8(ResourceLoader::path_remap("res://exact.txr")), "res://a.txr");
	EXPECT_EQ(u8(ResourceLoader::path_remap("res://unlisted.txr")), "res://unlisted.txr");
}

TEST_F(TranslationRemapTest, AMissingVariantFallsBackToThePathAskedFor) {
	Array variants;
	variants.push_back("res://gone.fr.txr:fr");
	remap("res://gone.txr", variants);
	write("gone.txr", "original");
	ts->set_locale("fr");

	ErrorCapture capture;
	bool remapped = false;
	EXPECT_EQ(u8(ResourceLoader::_path_remap("res://gone.txr", &remapped)), "res://gone.txr");
	EXPECT_TRUE(remapped);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Translation remap 'res://gone.fr.txr' does not exist. Falling back to 'res://gone.txr'.");
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);

	const Ref<TextResource> res = load("res://gone.txr");
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(u8(res->text), "original");
	EXPECT_TRUE(res->is_translation_remapped());
}

TEST_F(TranslationRemapTest, AnInvalidLocaleLeavesThePathUnmapped) {
	write("greeting.txr.remap", "[remap]\npath=\"res://greeting.en.txr\"\n");
	ts->set_locale("x");
	ASSERT_EQ(u8(ts->get_locale()), "x");

	ErrorCapture capture;
	bool remapped = false;
	EXPECT_EQ(u8(ResourceLoader::_path_remap("res://greeting.txr", &remapped)), "res://greeting.txr");
	EXPECT_FALSE(remapped);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"locale.length() < 2\" is true. Returning: p_path");
	EXPECT_EQ(capture.last().message, "Could not remap path 'res://greeting.txr' for translation as configured locale 'x' is invalid.");
}

TEST_F(TranslationRemapTest, RemapSideFilesRedirect) {
	write("moved.txr.remap", "[remap]\n\npath=\"res://greeting.fr.txr\"\n");
	write("bare.txr.remap", "path=\"res://greeting.en.txr\"\n");
	write("other_key.txr.remap", "[remap]\ntype=\"TextResource\"\npath=\"res://greeting.en.txr\"\n");
	write("other_tag.txr.remap", "[deps]\npath=\"res://greeting.en.txr\"\n");
	write("broken.txr.remap", "[remap]\npath=\n");
	EXPECT_EQ(u8(ResourceLoader::path_remap("res://moved.txr")), "res://greeting.fr.txr");
	EXPECT_EQ(u8(ResourceLoader::path_remap("res://bare.txr")), "res://greeting.en.txr");
	EXPECT_EQ(u8(ResourceLoader::path_remap("res://other_key.txr")), "res://other_key.txr");
	EXPECT_EQ(u8(ResourceLoader::path_remap("res://other_tag.txr")), "res://other_tag.txr");

	ErrorCapture capture;
	EXPECT_EQ(u8(ResourceLoader::path_remap("res://broken.txr")), "res://broken.txr");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error.rfind("Parse error: res://broken.txr.remap:", 0), 0u) << capture.last().error;

	// A chosen locale variant's own side file is honoured too.
	write("greeting.fr.txr.remap", "[remap]\npath=\"res://greeting.fr_CA.txr\"\n");
	ts->set_locale("fr");
	EXPECT_EQ(u8(load("res://greeting.txr")->text), "allo");
}

TEST_F(TranslationRemapTest, ChangingTheLocaleReloadsRemappedResources) {
	ts->set_locale("en");
	const Ref<TextResource> greeting = load("res://greeting.txr");
	const Ref<TextResource> plain = load("res://greeting.en.txr");
	Ref<TextResource> dropped = load("res://greeting.txr");
	ASSERT_TRUE(greeting.is_valid() && plain.is_valid() && dropped.is_valid());
	dropped.unref();
	write("greeting.en.txr", "hello again");

	ts->set_locale("fr");
	EXPECT_EQ(u8(greeting->text), "bonjour");
	EXPECT_EQ(u8(greeting->get_path()), "res://greeting.txr");
	// Resources loaded without a remap are left alone.
	EXPECT_EQ(u8(plain->text), "hello");

	// Switching pseudolocalization reloads as well, changed or not.
	write("greeting.fr.txr", "salut");
	ts->set_pseudolocalization_enabled(false);
	EXPECT_EQ(u8(greeting->text), "salut");

	// The same locale again changes nothing: no reload.
	write("greeting.fr.txr", "coucou");
	const int reads = loader->files_read.size();
	ts->set_locale("fr");
	EXPECT_EQ(loader->files_read.size(), reads);
	EXPECT_EQ(u8(greeting->text), "salut");
}

TEST_F(TranslationRemapTest, ClearingForgetsRemapsAndRemappedResources) {
	ts->set_locale("fr");
	const Ref<TextResource> greeting = load("res://greeting.txr");
	ASSERT_TRUE(greeting->is_translation_remapped());
	ResourceLoader::clear_translation_remaps();
	EXPECT_FALSE(greeting->is_translation_remapped());
	EXPECT_EQ(u8(ResourceLoader::path_remap("res://greeting.txr")), "res://greeting.txr");
	ts->set_locale("en");
	EXPECT_EQ(u8(greeting->text), "bonjour");
}

TEST(Resource, CopyFromTakesStoredPropertiesOfTheSameClass) {
	Ref<TextResource> target;
	target.instantiate();
	target->set_path("res://target.txr");
	Ref<TextResource> source;
	source.instantiate();
	source->text = "copied";
	source->set_path("res://source.txr");
	EXPECT_EQ(target->copy_from(source), OK);
	EXPECT_EQ(u8(target->text), "copied");
	EXPECT_EQ(u8(target->get_path()), "res://target.txr");

	Ref<Resource> other;
	other.instantiate();
	EXPECT_EQ(target->copy_from(other), ERR_INVALID_PARAMETER);
	ErrorCapture capture;
	EXPECT_EQ(target->copy_from(Ref<Resource>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_resource.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
}

} // namespace
