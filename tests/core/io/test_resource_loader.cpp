#include "core/io/resource_loader.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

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

} // namespace
