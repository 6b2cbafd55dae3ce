#include "modules/regex/regex.h"

#include "core/os/thread.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

class RegExTest : public testing::Test {
protected:
	void SetUp() override { Thread::make_main_thread(); }
};

TEST_F(RegExTest, SubstitutesFirstOrEveryMatch) {
	Ref<RegEx> re = RegEx::create_from_string("(\\d+)-(\\d+)");
	ASSERT_TRUE(re->is_valid());
	EXPECT_EQ(text(re->sub("1-2 and 3-4", "$2:$1")), "2:1 and 3-4");
	EXPECT_EQ(text(re->sub("1-2 and 3-4", "$2:$1", true)), "2:1 and 4:3");
	EXPECT_EQ(text(re->sub("no digits", "x", true)), "no digits");
}

TEST_F(RegExTest, OffsetAndEndAreCharacterPositions) {
	Ref<RegEx> re = RegEx::create_from_string("a");
	// The "ä" before the offset takes two bytes in UTF-8.
	EXPECT_EQ(text(re->sub(String::utf8("\xc3\xa4" "aaa"), "b", true, 2)), "\xc3\xa4" "abb");
	EXPECT_EQ(text(re->sub("aaaa", "b", true, 0, 2)), "bbaa");
}

TEST_F(RegExTest, StripsTerminalEscapes) {
	Ref<RegEx> re = RegEx::create_from_string(String::chr(27) + "\\[((?:\\d|;)*)([a-zA-Z])");
	ASSERT_TRUE(re->is_valid());
	EXPECT_EQ(text(re->sub("\x1b[1;31mred\x1b[0m ok", "", true)), "red ok");
}

TEST_F(RegExTest, ResultLongerThanTheSubject) {
	Ref<RegEx> re = RegEx::create_from_string("x");
	EXPECT_EQ(text(re->sub("xxx", "long replacement ", true)), "long replacement long replacement long replacement ");
}

TEST_F(RegExTest, BadPatternIsReportedAndLeavesItInvalid) {
	ErrorCapture capture;
	Ref<RegEx> re;
	re.instantiate();
	EXPECT_EQ(re->compile("(unclosed"), FAILED);
	EXPECT_FALSE(re->is_valid());
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(re->compile("(unclosed", false), FAILED);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(text(re->sub("x", "y")), "");
	EXPECT_EQ(capture.count(), 2u);
}

} // namespace
