#include "core/io/resource_uid.h"

#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourceUID, TextFormOfIds) {
	struct Case {
		int64_t id;
		const char *text;
	};
	const Case cases[] = {
		{ 0, "uid://a" },
		{ 24, "uid://y" },
		{ 25, "uid://0" },
		{ 33, "uid://8" },
		{ 34, "uid://ba" },
		{ 1155, "uid://88" },
		{ INT64_MAX, "uid://d4n4ub6itg400" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ResourceUID::id_to_text(c.id), c.text);
		EXPECT_EQ(ResourceUID::text_to_id(c.text), c.id) << c.text;
	}
	EXPECT_EQ(ResourceUID::id_to_text(-1), "uid://<invalid>");
	EXPECT_EQ(ResourceUID::id_to_text(INT64_MIN), "uid://<invalid>");
	for (const char *bad : { "uid://<invalid>", "res://a", "", "uid://A" }) {
		EXPECT_EQ(ResourceUID::text_to_id(bad), ResourceUID::INVALID_ID) << bad;
	}
	EXPECT_EQ(ResourceUID::text_to_id("uid://"), 0);
	EXPECT_EQ(ResourceUID::text_to_id("uid://z"), 25);
	EXPECT_EQ(ResourceUID::text_to_id("uid://9"), 34);
}

TEST(ResourceUID, RegistryOfPaths) {
	ResourceUID uids;
	ErrorCapture capture;
	EXPECT_EQ(ResourceUID::get_singleton(), &uids);
	// Unknown ids are silent until ids are expected.
	EXPECT_EQ(uids.get_id_path(5), "");
	EXPECT_TRUE(capture.empty());

	uids.use_reverse_map = true;
	uids.add_id(5, "res://a.tres");
	EXPECT_TRUE(uids.has_id(5));
	EXPECT_EQ(uids.get_id_path(5), "res://a.tres");
	EXPECT_EQ(ResourceUID::uid_to_path("uid://f"), "res://a.tres");
	EXPECT_EQ(ResourceUID::ensure_path("uid://f"), "res://a.tres");
	EXPECT_EQ(ResourceUID::ensure_path("res://b.tres"), "res://b.tres");
	EXPECT_EQ(uids.lookup_path_id("res://a.tres"), 5);

	uids.set_id(5, "res://moved.tres");
	EXPECT_EQ(uids.get_id_path(5), "res://moved.tres");
	EXPECT_EQ(uids.lookup_path_id("res://moved.tres"), 5);
	EXPECT_TRUE(capture.empty());

	uids.add_id(5, "res://other.tres");
	uids.set_id(6, "res://x.tres");
	uids.remove_id(6);
	EXPECT_EQ(uids.get_id_path(6), "");
	EXPECT_EQ(uids.get_id_path(-1), "");
	const std::vector<std::string> errors = capture.errors();
	ASSERT_EQ(errors.size(), 5u);
	EXPECT_EQ(errors[0], "Condition \"unique_ids.has(p_id)\" is true.");
	EXPECT_EQ(errors[1], "Condition \"!unique_ids.has(p_id)\" is true.");
	EXPECT_EQ(errors[3], "Unrecognized UID: \"uid://g\".");
	EXPECT_EQ(capture.reports()[4].message, "Invalid UID.");

	uids.remove_id(5);
	EXPECT_FALSE(uids.has_id(5));
	EXPECT_EQ(uids.lookup_path_id("res://moved.tres"), ResourceUID::INVALID_ID);
}

} // namespace
