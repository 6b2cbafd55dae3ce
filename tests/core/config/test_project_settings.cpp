#include "core/config/project_settings.h"

#include "core/object/message_queue.h"
#include "tests/core/config/project_settings_fixture.h"
#include "tests/core/error_capture.h"
#include "tests/core/object/function_callable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string str(const String &p_string) {
	return p_string.to_utf8().get_data();
}

// ---------------------------------------------------------------------------
// Registry

TEST_F(ProjectSettingsTest, StoringAnEqualValueKeepsVersionAndAnotherTypeKeepsOrder) {
	settings->set_setting("game/a", 5);
	const uint32_t version = settings->get_version();
	const int order = settings->get_order("game/a");
	EXPECT_GE(order, ProjectSettings::USER_ORDER_BASE);

	settings->set_setting("game/a", 5);
	EXPECT_EQ(settings->get_version(), version);

	settings->set_as_basic("game/a", true);
	settings->set_setting("game/a", "five");
	EXPECT_EQ(settings->get_version(), version + 1);
	EXPECT_EQ(settings->get_setting("game/a"), Variant("five"));
	EXPECT_EQ(settings->get_order("game/a"), order);
	EXPECT_TRUE(settings->is_basic("game/a"));

	// NaN equals NaN under the content comparison: no change.
	settings->set_setting("game/nan", NAN);
	const uint32_t nan_version = settings->get_version();
	settings->set_setting("game/nan", NAN);
	EXPECT_EQ(settings->get_version(), nan_version);
}

TEST_F(ProjectSettingsTest, StoringNilErasesAndCountsEvenForMissingNames) {
	settings->set_setting("game/a", 1);
	uint32_t version = settings->get_version();
	settings->set_setting("game/a", Variant());
	EXPECT_FALSE(settings->has_setting("game/a"));
	EXPECT_EQ(settings->get_version(), version + 1);

	version = settings->get_version();
	settings->set_setting("game/never", Variant());
	EXPECT_EQ(settings->get_version(), version + 1);
	EXPECT_TRUE(settings->get_changed_settings().has("game/never"));
}

TEST_F(ProjectSettingsTest, GetSettingGivesTheDefaultForMissingNamesSilently) {
	ErrorCapture capture;
	EXPECT_EQ(settings->get_setting("game/missing"), Variant());
	EXPECT_EQ(settings->get_setting("game/missing", 7), Variant(7));
	EXPECT_TRUE(capture.empty());
}

TEST_F(ProjectSettingsTest, CustomFeaturesKeepEmptyAndSpacedTagsAndStoreNoSetting) {
	settings->set_setting("_custom_features", "demo,, mobile");
	EXPECT_TRUE(settings->is_custom_feature("demo"));
	EXPECT_TRUE(settings->is_custom_feature(""));
	EXPECT_TRUE(settings->is_custom_feature(" mobile"));
	EXPECT_FALSE(settings->is_custom_feature("mobile"));
	EXPECT_FALSE(settings->has_setting("_custom_features"));
	EXPECT_TRUE(os.has_feature("demo"));
}

TEST_F(ProjectSettingsTest, MetadataOperationsOnMissingNamesReportAndChangeNothing) {
	const std::string message = "Request for nonexistent project setting: 'game/none'.";
	struct Case {
		const char *what;
		std::function<void()> call;
	};
	const std::vector<Case> cases = {
		{ "clear", [&]() { settings->clear("game/none"); } },
		{ "set_order", [&]() { settings->set_order("game/none", 3); } },
		{ "set_builtin_order", [&]() { settings->set_builtin_order("game/none"); } },
		{ "set_initial_value", [&]() { settings->set_initial_value("game/none", 1); } },
		{ "set_as_basic", [&]() { settings->set_as_basic("game/none", true); } },
		{ "set_as_internal", [&]() { settings->set_as_internal("game/none", true); } },
		{ "set_restart_if_changed", [&]() { settings->set_restart_if_changed("game/none", true); } },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.count(), 1u) << c.what;
		EXPECT_EQ(capture.last().error, "Condition \"!props.has(p_name)\" is true.") << c.what;
		EXPECT_EQ(capture.last().message, message) << c.what;
		EXPECT_FALSE(settings->has_setting("game/none")) << c.what;
	}
	ErrorCapture capture;
	EXPECT_EQ(settings->get_order("game/none"), -1);
	EXPECT_EQ(capture.last().message, message);
}

TEST_F(ProjectSettingsTest, ClearNotesTheChangeButKeepsTheVersion) {
	settings->set_setting("game/a", 1);
	const uint32_t version = settings->get_version();
	settings->clear("game/a");
	EXPECT_FALSE(settings->has_setting("game/a"));
	EXPECT_EQ(settings->get_version(), version);
	EXPECT_TRUE(settings->check_changed_settings_in_group("game/"));
}

TEST_F(ProjectSettingsTest, BuiltinOrderIsClaimedOnceAndNeverReused) {
	settings->set_setting("game/b", 1);
	settings->set_builtin_order("game/b");
	const int claimed = settings->get_order("game/b");
	EXPECT_LT(claimed, ProjectSettings::USER_ORDER_BASE);
	settings->set_builtin_order("game/b");
	EXPECT_EQ(settings->get_order("game/b"), claimed);

	settings->set_setting("game/c", 1);
	const int c_order = settings->get_order("game/c");
	settings->set_setting("game/c", Variant());
	settings->set_setting("game/c", 1);
	EXPECT_EQ(settings->get_order("game/c"), c_order + 1);
}

TEST_F(ProjectSettingsTest, AddPropertyInfoChecksTheDictionaryInOrder) {
	settings->set_setting("game/speed", 1.5);
	struct Case {
		Dictionary info;
		std::string error;
		std::string message;
	};
	Dictionary no_name;
	no_name["type"] = Variant::INT;
	Dictionary no_type;
	no_type["name"] = "game/speed";
	Dictionary unknown;
	unknown["name"] = "game/unknown";
	unknown["type"] = Variant::INT;
	Dictionary bad_type;
	bad_type["name"] = "game/speed";
	bad_type["type"] = 39;
	const std::vector<Case> cases = {
		{ no_name, "Condition \"!p_info.has(\"name\")\" is true.", "Property info is missing \"name\" field." },
		{ no_type, "Condition \"!p_info.has(\"type\")\" is true.", "Property info is missing \"type\" field." },
		{ unknown, "Condition \"!props.has(pinfo.name)\" is true.", "" },
		{ bad_type, "Index pinfo.type = 39 is out of bounds (Variant::VARIANT_MAX = 39).", "" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		settings->add_property_info(c.info);
		ASSERT_EQ(capture.count(), 1u) << c.error;
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
	}
	EXPECT_FALSE(settings->get_custom_property_info().has("game/speed"));

	Dictionary good;
	good["name"] = "game/speed";
	good["type"] = Variant::FLOAT;
	good["hint"] = PROPERTY_HINT_RANGE;
	good["hint_string"] = "0,10";
	good["usage"] = PROPERTY_USAGE_NONE;
	ErrorCapture capture;
	settings->add_property_info(good);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.last().error, "\"usage\" is not supported in add_property_info().");
	const PropertyInfo info = settings->get_custom_property_info()["game/speed"];
	EXPECT_EQ(info.type, Variant::FLOAT);
	EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(info.hint_string, "0,10");
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
}

TEST_F(ProjectSettingsTest, ChangesAreAnnouncedOncePerFlushWithTheirNames) {
	MessageQueue queue;
	// The notice waits until the queue has a page; give it one.
	Object warm;
	queue.push_notification(&warm, 1);
	ASSERT_EQ(queue.flush(), OK);

	std::vector<std::vector<std::string>> seen;
	bool recording = false;
	Object *ps = settings;
	const Callable handler(memnew(FunctionCallable([&](const Variant **, int) {
		if (!recording) {
			return;
		}
		std::vector<std::string> names;
		for (const String &name : settings->get_changed_settings()) {
			names.push_back(str(name));
		}
		seen.push_back(names);
		if (seen.size() == 1) {
			settings->set_setting("game/inside", 1);
		}
	})));
	ASSERT_EQ(ps->connect("settings_changed", handler), OK);
	// The definitions made at construction, with no usable queue, are still
	// pending and go out with the first notice.
	settings->set_setting("game/warm", 1);
	ASSERT_EQ(queue.flush(), OK);
	EXPECT_TRUE(settings->get_changed_settings().is_empty());
	recording = true;

	settings->set_setting("game/b", 1);
	settings->set_setting("game/a", 1);
	settings->set_setting("game/b", 2);
	EXPECT_TRUE(settings->check_changed_settings_in_group("game/a"));
	ASSERT_EQ(queue.flush(), OK);

	ASSERT_EQ(seen.size(), 2u);
	EXPECT_EQ(seen[0], (std::vector<std::string>{ "game/b", "game/a" }));
	// The change made inside the handler was cleared with the others.
	EXPECT_TRUE(seen[1].empty());
	EXPECT_TRUE(settings->get_changed_settings().is_empty());
}

// ---------------------------------------------------------------------------
// Feature overrides

TEST_F(ProjectSettingsTest, FirstStoredMatchingOverrideWins) {
	os.internal_features.push_back("pc");
	os.internal_features.push_back("windows");
	settings->set_setting("game/driver", "base");
	settings->set_setting("game/driver.pc", "pc");
	settings->set_setting("game/driver.windows", "windows");
	EXPECT_EQ(settings->get_setting_with_override("game/driver"), Variant("pc"));
	settings->set_setting("game/driver.windows", "windows again");
	EXPECT_EQ(settings->get_setting_with_override("game/driver"), Variant("pc"));
	// Plain reads ignore overrides.
	EXPECT_EQ(settings->get_setting("game/driver"), Variant("base"));

	os.internal_features.clear();
	EXPECT_EQ(settings->get_setting_with_override("game/driver"), Variant("base"));
	settings->set_setting("_custom_features", "windows");
	EXPECT_EQ(settings->get_setting_with_override("game/driver"), Variant("windows again"));
}

TEST_F(ProjectSettingsTest, ErasedOverrideFallsBackToTheBaseSilently) {
	os.internal_features.push_back("pc");
	settings->set_setting("game/x", 1);
	settings->set_setting("game/x.pc", 2);
	settings->set_setting("game/x.pc", Variant());
	ErrorCapture capture;
	EXPECT_EQ(settings->get_setting_with_override("game/x"), Variant(1));
	EXPECT_TRUE(capture.empty());
}

TEST_F(ProjectSettingsTest, OverrideWithoutBaseAppliesOnlyWhereItsTagDoes) {
	settings->set_setting("game/only.pc", 3);
	os.internal_features.push_back("pc");
	EXPECT_EQ(settings->get_setting_with_override("game/only"), Variant(3));
	os.internal_features.clear();
	ErrorCapture capture;
	EXPECT_EQ(settings->get_setting_with_override("game/only"), Variant());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.last().error, "Property not found: 'game/only'.");
}

TEST_F(ProjectSettingsTest, NameWithTwoTagsAppliesWhereEitherDoesAndTagsAreStripped) {
	settings->set_setting("game/y", "base");
	settings->set_setting("game/y. web .mobile", "either");
	EXPECT_TRUE(settings->has_setting("game/y. web .mobile"));
	os.internal_features.push_back("mobile");
	EXPECT_EQ(settings->get_setting_with_override("game/y"), Variant("either"));
	os.internal_features.clear();
	os.internal_features.push_back("web");
	EXPECT_EQ(settings->get_setting_with_override("game/y"), Variant("either"));
}

TEST_F(ProjectSettingsTest, CustomFeatureListLowersTheTagButNotTheList) {
	settings->set_setting("game/z", "base");
	settings->set_setting("game/z.Mobile", "mobile");
	Vector<String> lower;
	lower.push_back("mobile");
	Vector<String> capital;
	capital.push_back("Mobile");
	EXPECT_EQ(settings->get_setting_with_override_and_custom_features("game/z", lower), Variant("mobile"));
	EXPECT_EQ(settings->get_setting_with_override_and_custom_features("game/z", capital), Variant("base"));

	ErrorCapture capture;
	EXPECT_EQ(settings->get_setting_with_override_and_custom_features("game/none", lower), Variant());
	EXPECT_EQ(capture.last().error, "Property not found: game/none");
}

int cached_read() {
	return GLOBAL_GET_CACHED(int, "game/cached");
}

TEST_F(ProjectSettingsTest, CachedReadReloadsOnlyAfterAChangingStore) {
	settings->set_setting("game/cached", 1);
	EXPECT_EQ(cached_read(), 1);
	// An erase by clear keeps the version, so the cached value stays.
	settings->set_setting("game/other", 1);
	settings->set_setting("game/cached", 2);
	EXPECT_EQ(cached_read(), 2);
	settings->set_setting("game/cached", 2);
	EXPECT_EQ(cached_read(), 2);
	settings->clear("game/cached");
	EXPECT_EQ(cached_read(), 2);
}

// ---------------------------------------------------------------------------
// Property list and revert

TEST_F(ProjectSettingsTest, PropertyListOrdersFlagsAndPlacesOverridesAfterTheirBase) {
	settings->set_setting("zz/first", 1);
	settings->set_setting("aa/second", 1.0);
	settings->set_setting("aa/second.pc", 2.0);
	settings->set_setting("input/hidden", 1);
	settings->set_setting("aa/secret", 1);
	settings->set_as_internal("aa/secret", true);
	settings->set_setting("input/secret", 1);
	settings->set_as_internal("input/secret", true);
	settings->set_setting("aa/base_only.pc", 1);
	settings->set_setting("aa/flags", 1);
	settings->set_as_basic("aa/flags", true);
	settings->set_restart_if_changed("aa/flags", true);
	settings->set_custom_property_info(PropertyInfo(Variant::FLOAT, "aa/second", PROPERTY_HINT_RANGE, "0,5"));

	List<PropertyInfo> list;
	settings->get_property_list(&list);
	std::vector<std::string> user_names;
	HashMap<String, PropertyInfo> by_name;
	for (const PropertyInfo &info : list) {
		by_name[info.name] = info;
		if (!info.name.begins_with("application/") && !info.name.begins_with("display/") && info.usage != PROPERTY_USAGE_CATEGORY) {
			user_names.push_back(str(info.name));
		}
	}
	ASSERT_TRUE(by_name.has("ProjectSettings"));
	EXPECT_EQ(by_name["ProjectSettings"].usage, uint32_t(PROPERTY_USAGE_CATEGORY));

	// Built-ins first (order below 65536), then stores in creation order, each
	// override right after its base.
	const auto first = std::find(user_names.begin(), user_names.end(), "zz/first");
	ASSERT_NE(first, user_names.end());
	EXPECT_GE(settings->get_order("zz/first"), ProjectSettings::USER_ORDER_BASE);
	ASSERT_GE(user_names.end() - first, 8);
	const std::vector<std::string> ours(first, first + 8);
	EXPECT_EQ(ours, (std::vector<std::string>{ "zz/first", "aa/second", "aa/second.pc", "input/hidden", "aa/secret", "input/secret", "aa/base_only.pc", "aa/flags" }));

	EXPECT_EQ(by_name["zz/first"].usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(by_name["input/hidden"].usage, uint32_t(PROPERTY_USAGE_STORAGE));
	EXPECT_EQ(by_name["aa/secret"].usage, uint32_t(10));
	EXPECT_EQ(by_name["input/secret"].usage, uint32_t(10));
	EXPECT_EQ(by_name["aa/flags"].usage, uint32_t(PROPERTY_USAGE_DEFAULT | 134217728 | 2048));
	// The override borrows the base's description with its own usage.
	EXPECT_EQ(by_name["aa/second.pc"].hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(by_name["aa/second.pc"].hint_string, "0,5");
	EXPECT_EQ(by_name["aa/base_only.pc"].type, Variant::INT);
}

TEST_F(ProjectSettingsTest, RevertGivesTheDefinedDefault) {
	_GLOBAL_DEF("game/level", 3);
	settings->set_setting("game/level", 9);
	settings->set_setting("game/free", 1);
	settings->set_setting("editor_overrides/x", 1);
	EXPECT_TRUE(settings->property_can_revert("game/level"));
	EXPECT_EQ(settings->property_get_revert("game/level"), Variant(3));
	EXPECT_TRUE(settings->property_can_revert("game/free"));
	EXPECT_EQ(settings->property_get_revert("game/free"), Variant());
	EXPECT_FALSE(settings->property_can_revert("editor_overrides/x"));
	EXPECT_FALSE(settings->property_can_revert("game/missing"));
}

// ---------------------------------------------------------------------------
// Built-in settings

TEST_F(ProjectSettingsTest, FreshRegistryHoldsTheCoreSettingsInDefinitionOrder) {
	// No input map exists in these tests, so no input actions are defined.
	EXPECT_EQ(settings->setting_count(), 118);
	EXPECT_EQ(settings->get_order("application/config/name"), 0);
	EXPECT_EQ(settings->get_order("audio/general/ios/mix_with_others"), 51);
	EXPECT_EQ(settings->get_order("display/window/subwindows/embed_subwindows"), 52);
	EXPECT_EQ(settings->get_order("navigation/3d/warnings/navmesh_cell_size_mismatch"), 117);

	int basic = 0;
	int restart = 0;
	int internal = 0;
	for (const String &name : settings->names()) {
		basic += settings->is_basic(name) ? 1 : 0;
		restart += settings->needs_restart(name) ? 1 : 0;
		internal += settings->is_internal(name) ? 1 : 0;
	}
	EXPECT_EQ(basic, 30);
	EXPECT_EQ(restart, 15);
	EXPECT_EQ(internal, 6);
	EXPECT_EQ(settings->get_custom_property_info().size(), 56u);

	EXPECT_EQ(settings->get_setting("display/window/size/viewport_width"), Variant(1152));
	EXPECT_EQ(settings->get_setting("compression/formats/zstd/window_log_size"), Variant(27));
	EXPECT_EQ(settings->get_setting("audio/general/2d_panning_strength"), Variant(0.5));
	EXPECT_EQ(settings->get_setting("display/window/stretch/aspect"), Variant("keep"));
	EXPECT_EQ(settings->get_custom_property_info()["application/config/tags"].type, Variant::STRING);
	EXPECT_EQ(settings->get_setting("application/config/tags").get_type(), Variant::PACKED_STRING_ARRAY);
	EXPECT_EQ(settings->get_custom_property_info()["display/window/vsync/vsync_mode"].hint_string, "Disabled,Enabled,Adaptive,Mailbox");
}

TEST_F(ProjectSettingsTest, DefinitionKeepsTheProjectValueAndTakesTheNewFlags) {
	settings->set_setting("display/window/size/viewport_width", 1920);
	EXPECT_EQ(GLOBAL_DEF("display/window/size/viewport_width", 1152), Variant(1920));
	EXPECT_EQ(settings->initial_value("display/window/size/viewport_width"), Variant(1152));
	EXPECT_EQ(settings->get_order("display/window/size/viewport_width"), 21);
	EXPECT_FALSE(settings->is_basic("display/window/size/viewport_width"));

	EXPECT_EQ(GLOBAL_DEF_RST("game/new", 4), Variant(4));
	EXPECT_EQ(settings->get_order("game/new"), 118);
	EXPECT_TRUE(settings->needs_restart("game/new"));
}

TEST_F(ProjectSettingsTest, WebPlaybackTypeOverrideAppliesWithTheWebFeature) {
	EXPECT_EQ(GLOBAL_GET("audio/general/default_playback_type"), Variant(0));
	os.internal_features.push_back("web");
	EXPECT_EQ(GLOBAL_GET("audio/general/default_playback_type"), Variant(1));
}

TEST_F(ProjectSettingsTest, DuplicateHiddenPrefixIsRefused) {
	ErrorCapture capture;
	settings->add_hidden_prefix("input/");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"hidden_prefixes.has(p_prefix)\" is true.");
	EXPECT_EQ(capture.last().message, "Hidden prefix 'input/' already exists.");
}

TEST_F(ProjectSettingsTest, MessageQueueSizeComesFromTheSetting) {
	settings->set_setting("memory/limits/message_queue/max_size_mb", 1);
	Object target;
	{
		MessageQueue queue;
		EXPECT_EQ(settings->initial_value("memory/limits/message_queue/max_size_mb"), Variant(32));
		EXPECT_TRUE(settings->needs_restart("memory/limits/message_queue/max_size_mb"));
		Error err = OK;
		int pushed = 0;
		::testing::internal::CaptureStderr();
		::testing::internal::CaptureStdout();
		while (err == OK && pushed < 1000000) {
			err = queue.push_notification(&target, 100);
			pushed++;
		}
		::testing::internal::GetCapturedStdout();
		::testing::internal::GetCapturedStderr();
		EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
		EXPECT_EQ(queue.get_max_buffer_usage(), 256 * 4096);
		queue.clear();
	}
	// A nonsensical size from a project file still gives a usable queue.
	settings->set_setting("memory/limits/message_queue/max_size_mb", -5);
	MessageQueue small;
	EXPECT_EQ(small.push_notification(&target, 100), OK);
	small.clear();
}

using ProjectSettingsDeathTest = ProjectSettingsTest;

TEST_F(ProjectSettingsDeathTest, SecondRegistryIsFatal) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH({ memnew(ProjectSettings); }, "Instantiating a new ProjectSettings singleton is not supported.");
}

// ---------------------------------------------------------------------------
// Autoloads and global groups

TEST_F(ProjectSettingsTest, AutoloadsFollowTheirSettingsInOrder) {
	settings->set_setting("autoload/A", "*res://a/b/../scene.tscn");
	settings->set_setting("autoload/B", "res://b.gd");
	auto names = [&]() {
		std::vector<std::string> all;
		for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &kv : settings->get_autoloads()) {
			all.push_back(str(kv.key));
		}
		return all;
	};
	EXPECT_EQ(names(), (std::vector<std::string>{ "A", "B" }));
	EXPECT_TRUE(settings->get_autoload("A").is_singleton);
	EXPECT_EQ(settings->get_autoload("A").path, "res://a/scene.tscn");
	EXPECT_FALSE(settings->get_autoload("B").is_singleton);

	settings->set_setting("autoload_prepend/C", "res://c.gd");
	EXPECT_EQ(names(), (std::vector<std::string>{ "C", "A", "B" }));
	settings->set_setting("autoload_prepend/A", "res://a2.gd");
	EXPECT_EQ(names(), (std::vector<std::string>{ "A", "C", "B" }));
	settings->set_setting("autoload/C", "res://c2.gd");
	EXPECT_EQ(names(), (std::vector<std::string>{ "A", "C", "B" }));
	EXPECT_EQ(settings->get_autoload("C").path, "res://c2.gd");

	settings->set_setting("autoload/A", Variant());
	settings->set_setting("autoload_prepend/C", Variant());
	EXPECT_EQ(names(), (std::vector<std::string>{ "C", "B" }));

	ErrorCapture capture;
	EXPECT_EQ(settings->get_autoload("A").path, "");
	EXPECT_EQ(capture.last().message, "Trying to get non-existent autoload.");
	settings->remove_autoload("A");
	EXPECT_EQ(capture.last().message, "Trying to remove non-existent autoload.");
}

TEST_F(ProjectSettingsTest, GlobalGroupsFollowTheirSettings) {
	settings->set_setting("global_group/enemies", "Things that bite");
	EXPECT_EQ(settings->get_global_groups_list()["enemies"], "Things that bite");
	settings->set_setting("global_group/enemies", Variant());
	EXPECT_FALSE(settings->has_global_group("enemies"));

	ErrorCapture capture;
	settings->set_setting("global_group/", "nameless");
	EXPECT_EQ(capture.last().message, "Trying to add global group with no name.");
	EXPECT_TRUE(settings->has_setting("global_group/"));
}

// ---------------------------------------------------------------------------
// Path mapping

TEST_F(ProjectSettingsTest, GlobalizeReplacesTheVirtualRoots) {
	EXPECT_EQ(settings->globalize_path("res://a"), "a");
	EXPECT_EQ(settings->globalize_path("/abs/x"), "/abs/x");
	EXPECT_EQ(settings->globalize_path("uid://unknown"), "");
	settings->set_resource_path("/game");
	EXPECT_EQ(settings->globalize_path("res://a/b.png"), "/game/a/b.png");
	const String user = os.get_user_data_dir();
	ASSERT_FALSE(user.is_empty());
	EXPECT_EQ(settings->globalize_path("user://logs"), user + "/logs");
}

TEST_F(ProjectSettingsTest, LocalizeMapsPathsInsideTheProject) {
	TempDir tmp;
	ASSERT_TRUE(tmp.ok());
	const String root = tmp.file("game");
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(root.path_join("levels")), OK);
	ASSERT_EQ(DirAccess::make_dir_absolute(tmp.file("gamedata")), OK);
	settings->set_resource_path(root);

	struct Case {
		String in;
		String out;
	};
	const std::vector<Case> cases = {
		{ root + "/data/x.png", "res://data/x.png" },
		{ root, "res://" },
		{ root + "/levels", "res://levels/" },
		{ root + "/new/deeper/x.png", "res://new/deeper/x.png" },
		{ tmp.file("gamedata/x.png"), tmp.file("gamedata/x.png") },
		{ root + "/levels/../x.png", "res://x.png" },
		{ "icon.png", "res://icon.png" },
		{ "res://a/b", "res://a/b" },
		{ "user://a", "user://a" },
		{ "uid://abc", "uid://abc" },
		{ "/elsewhere/x.png", "/elsewhere/x.png" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(settings->localize_path(c.in)), str(c.out)) << str(c.in);
	}
	settings->set_resource_path(String());
	EXPECT_EQ(settings->localize_path("a//b/./c"), "a/b/c");
}

} // namespace
