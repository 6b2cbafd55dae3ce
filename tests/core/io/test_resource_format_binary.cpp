#include "core/io/resource_format_binary.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourceFormatBinary, NewLoaderStartsEmptyAndReusesCachedResources) {
	ResourceLoaderBinary loader;
	EXPECT_EQ(loader.uid, ResourceUID::INVALID_ID);
	EXPECT_EQ(loader.cache_mode, ResourceFormatLoader::CACHE_MODE_REUSE);
	EXPECT_EQ(loader.cache_mode_for_external, ResourceFormatLoader::CACHE_MODE_REUSE);
	EXPECT_TRUE(loader.f.is_null());
	EXPECT_TRUE(loader.resource.is_null());
	EXPECT_TRUE(loader.local_path.is_empty());
	EXPECT_EQ(loader.external_resources.size(), 0);
	EXPECT_EQ(loader.internal_resources.size(), 0);
	EXPECT_EQ(loader.remaps.size(), 0u);
	EXPECT_EQ(loader.error, OK);
}

TEST(ResourceFormatBinary, RecordTablesAreCopyOnWrite) {
	Vector<ResourceLoaderBinary::ExtResource> ext;
	ResourceLoaderBinary::ExtResource e;
	e.path = "res://a.tres";
	e.type = "Resource";
	EXPECT_EQ(e.uid, ResourceUID::INVALID_ID);
	ext.push_back(e);
	Vector<ResourceLoaderBinary::ExtResource> copy = ext;
	copy.write[0].path = "res://b.tres";
	EXPECT_EQ(ext[0].path, String("res://a.tres"));
	EXPECT_EQ(copy[0].path, String("res://b.tres"));

	ResourceLoaderBinary::IntResource i;
	EXPECT_EQ(i.offset, 0u);
	Vector<ResourceLoaderBinary::IntResource> internal;
	internal.push_back({ "local://1", 128 });
	EXPECT_EQ(internal[0].offset, 128u);

	// Shrinking a table of references releases the dropped ones.
	Ref<Resource> res;
	res.instantiate();
	Vector<Ref<Resource>> refs;
	refs.push_back(res);
	EXPECT_EQ(res->get_reference_count(), 2);
	refs.resize(0);
	EXPECT_EQ(res->get_reference_count(), 1);
	ErrorCapture capture;
	EXPECT_EQ(refs.resize(-1), ERR_INVALID_PARAMETER);
}

TEST(ResourceFormatBinary, SaverRecordsCopyPropertiesWithDefaultUsage) {
	ResourceFormatSaverBinaryInstance::Property p;
	EXPECT_EQ(p.pi.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(p.pi.usage, 6u);
	p.name_idx = 3;
	p.value = Vector2(1, 2);
	p.pi = PropertyInfo(Variant::VECTOR2, "offset");

	ResourceFormatSaverBinaryInstance::ResourceData data;
	data.type = "Thing";
	data.properties.push_back(p);
	const ResourceFormatSaverBinaryInstance::ResourceData copy = data;
	data.properties.front()->get().value = 5;
	ASSERT_EQ(copy.properties.size(), 1);
	EXPECT_EQ(copy.type, String("Thing"));
	EXPECT_EQ(copy.properties.front()->get().value, Variant(Vector2(1, 2)));
	EXPECT_EQ(copy.properties.front()->get().pi.name, String("offset"));
}

TEST(ResourceFormatBinary, SaverTablesFindOrInsertWithNeutralValues) {
	ResourceFormatSaverBinaryInstance saver;
	Ref<Resource> a;
	a.instantiate();
	Ref<Resource> b;
	b.instantiate();
	Ref<Resource> low = a.ptr() < b.ptr() ? a : b;
	Ref<Resource> high = a.ptr() < b.ptr() ? b : a;

	EXPECT_EQ(saver.external_resources[a], 0);
	saver.external_resources[a] = 4;
	EXPECT_EQ(saver.external_resources[a], 4);

	// Ordered by the resource's address first, then by the name.
	saver.non_persistent_map[{ high, StringName("x") }] = 1;
	saver.non_persistent_map[{ low, StringName("y") }] = 2;
	saver.non_persistent_map[{ low, StringName("z") }] = 3;
	const ResourceFormatSaverBinaryInstance::NonPersistentKey fresh = { low, StringName("new") };
	EXPECT_EQ(saver.non_persistent_map[fresh].get_type(), Variant::NIL);
	auto first = saver.non_persistent_map.front();
	EXPECT_EQ(first->key().base, low);
	EXPECT_EQ(saver.non_persistent_map.back()->key().base, high);
	EXPECT_EQ(saver.non_persistent_map.size(), 4);
}

TEST(ResourceFormatBinary, TheSaverMadeAtStartUpIsTheInstance) {
	EXPECT_EQ(ResourceFormatSaverBinary::singleton, nullptr);
	{
		Ref<ResourceFormatSaverBinary> saver;
		saver.instantiate();
		EXPECT_EQ(ResourceFormatSaverBinary::singleton, saver.ptr());
	}
	EXPECT_EQ(ResourceFormatSaverBinary::singleton, nullptr);
}

TEST(ResourceFormatBinary, LoaderMessagesReportBadFormats) {
	EXPECT_EQ(vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported.", "res://x.res", 9, 5, 1),
		String("File 'res://x.res' can't be loaded, as it uses a format version (9) or engine version (5.1) which are not supported."));
	ErrorCapture capture;
	EXPECT_EQ(vformat("Bad %d %d", 1), String());
	ASSERT_FALSE(capture.empty());
	EXPECT_EQ(capture.last().message.rfind("Formatting error in string \"", 0), 0u);
}

} // namespace
