#include "core/string/node_path.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(NodePath, ParsingAndTextForm) {
	struct Case {
		const char *text;
		bool empty;
		bool absolute;
		int names;
		int subnames;
		const char *normalised;
	};
	const Case cases[] = {
		{ "", true, false, 0, 0, "" },
		{ ":", true, false, 0, 0, "" },
		{ "/", false, true, 0, 0, "/" },
		{ "a//b/", false, false, 2, 0, "a/b" },
		{ "//a//b/", false, true, 2, 0, "/a/b" },
		{ "a:b:", false, false, 1, 1, "a:b" },
		{ "a:b/c", false, false, 1, 1, "a:b/c" },
		{ ":x", false, false, 0, 1, ":x" },
		{ "/:x", false, true, 0, 1, "/:x" },
		{ "Player/Sprite:modulate:a", false, false, 2, 2, "Player/Sprite:modulate:a" },
		{ "./%Item/..", false, false, 3, 0, "./%Item/.." },
	};
	for (const Case &c : cases) {
		const NodePath path(c.text);
		EXPECT_EQ(path.is_empty(), c.empty) << c.text;
		EXPECT_EQ(path.is_absolute(), c.absolute) << c.text;
		EXPECT_EQ(path.get_name_count(), c.names) << c.text;
		EXPECT_EQ(path.get_subname_count(), c.subnames) << c.text;
		EXPECT_EQ(String(path), String(c.normalised)) << c.text;
	}
	EXPECT_EQ(NodePath("a:b/c").get_subname(0), StringName("b/c"));
}

TEST(NodePath, EmptySubnamesAreRefused) {
	for (const char *text : { "a::b", "a:b::", "::" }) {
		ErrorCapture capture;
		const NodePath path(text);
		EXPECT_TRUE(path.is_empty()) << text;
		ASSERT_EQ(capture.count(), 1u) << text;
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, "Invalid NodePath '" + std::string(text) + "'.");
	}
}

TEST(NodePath, HashAndEquality) {
	EXPECT_EQ(NodePath().hash(), 0u);
	const NodePath relative("a/b");
	const NodePath absolute("/a/b");
	EXPECT_FALSE(relative == absolute);
	EXPECT_EQ(relative.hash(), ~absolute.hash());
	const uint64_t names = StringName("a/b").hash();
	const uint64_t subnames = StringName().hash();
	EXPECT_EQ(absolute.hash(), hash_one_uint64((names << 32) | subnames));

	EXPECT_TRUE(NodePath("x:y") == NodePath("x:y"));
	EXPECT_FALSE(NodePath("x:y") == NodePath("x:z"));
	EXPECT_TRUE(NodePath() == NodePath());
	const NodePath copy = relative;
	EXPECT_TRUE(copy == relative);
	EXPECT_EQ(Variant(relative).hash(), relative.hash());
}

TEST(NodePath, NameAccessOutOfRangeReports) {
	ErrorCapture capture;
	EXPECT_EQ(NodePath("a/b").get_name(2), StringName());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_idx = 2 is out of bounds (data->path.size() = 2).");

	capture.clear();
	EXPECT_EQ(NodePath().get_name(0), StringName());
	EXPECT_EQ(capture.last().error, "Parameter \"data\" is null.");
}

TEST(NodePath, RelativePathBetweenAbsolutePaths) {
	struct Case {
		const char *from;
		const char *to;
		const char *expected;
	};
	const Case cases[] = {
		{ "/root/a/b", "/root/c:x", "../../c:x" },
		{ "/root/a", "/root/a", "." },
		{ "/root", "/root/a/b", "a/b" },
		{ "/", "/a", "a" },
	};
	for (const Case &c : cases) {
		const NodePath rel = NodePath(c.from).rel_path_to(NodePath(c.to));
		EXPECT_EQ(String(rel), String(c.expected)) << c.from << " -> " << c.to;
		EXPECT_FALSE(rel.is_absolute());
	}

	ErrorCapture capture;
	EXPECT_TRUE(NodePath("root/a").rel_path_to(NodePath("/root")).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"!is_absolute()\" is true. Returning: NodePath()");
	EXPECT_TRUE(NodePath("/root").rel_path_to(NodePath("b")).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"!p_np.is_absolute()\" is true. Returning: NodePath()");
}

TEST(NodePath, PropertyPathForm) {
	const NodePath only_sub(":x");
	const NodePath same = only_sub.get_as_property_path();
	EXPECT_EQ(same, only_sub);
	EXPECT_EQ(same.get_names().ptr(), only_sub.get_names().ptr());
	EXPECT_EQ(String(NodePath("a/b:c").get_as_property_path()), String(":a/b:c"));
	const NodePath prop = NodePath("/a/b:x").get_as_property_path();
	EXPECT_EQ(String(prop), String(":a/b:x"));
	EXPECT_FALSE(prop.is_absolute());
	EXPECT_TRUE(NodePath().get_as_property_path().is_empty());
}

TEST(NodePath, SliceOverNamesAndSubnames) {
	struct Case {
		const char *path;
		int begin;
		int end;
		const char *expected;
		bool empty;
	};
	const Case cases[] = {
		{ "a/b:c:d", 1, 3, "b:c", false },
		{ "a/b:c:d", -1, 4, ":d", false },
		{ "a/b:c:d", 0, 4, "a/b:c:d", false },
		{ "a/b:c:d", 0, INT32_MAX, "a/b:c:d", false },
		{ "a/b", 0, 0, "", true },
		{ "/a/b", 0, 0, "/", false },
		{ "/a/b", 1, 2, "b", false },
		{ "", 0, 2, "", true },
	};
	for (const Case &c : cases) {
		const NodePath sliced = NodePath(c.path).slice(c.begin, c.end);
		EXPECT_EQ(String(sliced), String(c.expected)) << c.path << " " << c.begin << ".." << c.end;
		EXPECT_EQ(sliced.is_empty(), c.empty) << c.path;
	}

	ErrorCapture capture;
	const NodePath backwards = NodePath("a/b:c").slice(2, 1);
	EXPECT_TRUE(backwards.is_empty());
	EXPECT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"begin > end\" is true. Returning: result");
}

TEST(NodePath, SimplifiedEditsSharedData) {
	struct Case {
		const char *path;
		const char *expected;
	};
	const Case cases[] = {
		{ "a/./b/../c", "a/c" },
		{ "a/..", "." },
		{ "../../x", "../../x" },
		{ "./%Item/..", "." },
		{ ".", "." },
		{ "a/b/../..", "." },
		{ "/a/../b:p", "/b:p" },
	};
	for (const Case &c : cases) {
		const NodePath path(c.path);
		const NodePath copy = path;
		const uint32_t old_hash = path.hash();
		const NodePath simple = path.simplified();
		EXPECT_EQ(String(simple), String(c.expected)) << c.path;
		EXPECT_EQ(String(copy), String(c.expected)) << c.path;
		EXPECT_EQ(simple.hash(), NodePath(c.expected).hash()) << c.path;
		if (String(c.path) != String(c.expected)) {
			EXPECT_NE(old_hash, simple.hash()) << c.path;
		}
	}
	EXPECT_TRUE(NodePath().simplified().is_empty());
}

TEST(NodePath, PrependDot) {
	NodePath path("a/b");
	const NodePath copy = path;
	path.prepend_dot();
	EXPECT_EQ(String(copy), String("./a/b"));
	path.prepend_dot();
	EXPECT_EQ(String(path), String("./a/b"));
	EXPECT_EQ(path.hash(), NodePath("./a/b").hash());

	NodePath empty;
	empty.prepend_dot();
	EXPECT_TRUE(empty.is_empty());
	NodePath sub_only(":x");
	sub_only.prepend_dot();
	EXPECT_EQ(String(sub_only), String(":x"));
}

TEST(NodePath, JoinedFormsOfTheEmptyPathReport) {
	ErrorCapture capture;
	EXPECT_EQ(NodePath().get_concatenated_names(), StringName());
	EXPECT_EQ(capture.last().error, "Parameter \"data\" is null.");
	EXPECT_EQ(NodePath().get_concatenated_subnames(), StringName());
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(NodePath("/a/b:c:d").get_concatenated_names(), StringName("a/b"));
	EXPECT_EQ(NodePath("/a/b:c:d").get_concatenated_subnames(), StringName("c:d"));
}

} // namespace
