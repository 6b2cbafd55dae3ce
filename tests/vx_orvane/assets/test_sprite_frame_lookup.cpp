#include "vx_orvane/assets/sprite_frame_lookup.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::assets {
namespace {

// Sprite 0: attribute 101 = 77, 105 = (11, 12), 106 = (100 .. 500), still
//   picture 900; action 0 directional with frames (10, 5) and (20, 6); action
//   4 directional with one frame whose image is -1.
// Sprite 1: alias of sprite 0, no actions.
// Sprite 2: action 5 only, still picture 900.
// Sprite 3: action 0 copied from sprite 0 by an action alias.
// Sprite 4: action 7 whose frame image is -1 and action 5 with one frame.
const char *const kList = "5\r\n"
						  "100 101 77 105 2 11 12 106 100 200 300 400 500 0 1 2 10 5 3 20 6 3 4 1 1 -1 1 2 112 900\r\n"
						  "1=0\r\n"
						  "2 5 0 1 9 0 3 112 900\r\n"
						  "3 0=0\r\n"
						  "4 7 0 2 -1 0 3 -1 0 3 5 0 1 33 0 3\r\n";

class SpriteFrameLookupTest : public ::testing::Test {
protected:
	void SetUp() override {
		Result<ListSpr> parsed = read_single_list(kList);
		ASSERT_TRUE(parsed);
		list = std::move(*parsed);
	}

	Result<SpriteFrameLookup> lookup(std::int16_t sprite, std::uint8_t action, std::uint8_t fallback, std::uint8_t frame,
		std::uint8_t heading) {
		return lookup_sprite_frame(list, SpriteFrameRequest{ sprite, action, fallback, frame, heading });
	}

	ListSpr list;
};

TEST_F(SpriteFrameLookupTest, DirectionalActionAddsTheHeading) {
	Result<SpriteFrameLookup> r = lookup(0, 0, 0, 1, 3);
	ASSERT_TRUE(r);
	EXPECT_TRUE(r->found);
	EXPECT_EQ(r->action, 0);
	EXPECT_EQ(r->sprite, 0);
	EXPECT_EQ(r->file_sprite, 0);
	EXPECT_EQ(r->image, 23);
	EXPECT_EQ(r->image_again, 23);
	EXPECT_EQ(r->attr101, 77);
	EXPECT_EQ(r->sub_frame, 6);
	EXPECT_EQ(std::vector<std::int32_t>(r->layers.begin(), r->layers.end()), (std::vector<std::int32_t>{ 11, 12 }));
	EXPECT_EQ(r->attr106_pick, -1);
	ASSERT_NE(r->frame, nullptr);
	EXPECT_EQ(r->frame->image, 20);
}

TEST_F(SpriteFrameLookupTest, MissingActionsFallBack) {
	// Action 3 and fallback 5 undefined: action 0.
	Result<SpriteFrameLookup> r = lookup(0, 3, 5, 0, 0);
	ASSERT_TRUE(r);
	EXPECT_EQ(r->action, 0);
	EXPECT_EQ(r->image, 10);
	// Actions 123 to 127 are never looked up themselves.
	EXPECT_EQ(lookup(0, 125, 0, 0, 0)->action, 0);
	// Fallback 5 defined on sprite 2.
	Result<SpriteFrameLookup> fb = lookup(2, 3, 5, 0, 0);
	ASSERT_TRUE(fb);
	EXPECT_EQ(fb->action, 5);
	EXPECT_EQ(fb->image, 9);
	// Nothing usable: unsupported.
	EXPECT_EQ(lookup(2, 3, 7, 0, 0).error(), Error::unsupported);
	EXPECT_EQ(lookup(2, 3, 200, 0, 0).error(), Error::unsupported);
}

TEST_F(SpriteFrameLookupTest, StillPictures) {
	Result<SpriteFrameLookup> r = lookup(2, 0, 0, 0, 6);
	ASSERT_TRUE(r);
	EXPECT_FALSE(r->found);
	EXPECT_EQ(r->sprite, 900);
	EXPECT_EQ(r->file_sprite, 900);
	EXPECT_EQ(r->attr101, -1);
	EXPECT_EQ(r->image, 0);
	EXPECT_EQ(r->frame, nullptr);
	EXPECT_TRUE(r->layers.empty());
	EXPECT_EQ(lookup(2, 0, 0, 0, 5)->sprite, 2);
	// An action that reads as negative gives the still picture too, with its signed value.
	Result<SpriteFrameLookup> negative = lookup(2, 200, 0, 0, 0);
	ASSERT_TRUE(negative);
	EXPECT_FALSE(negative->found);
	EXPECT_EQ(negative->action, -56);
	// The still picture of an alias names the art of its target.
	Result<SpriteFrameLookup> alias = lookup(1, 0, 0, 0, 0);
	ASSERT_TRUE(alias);
	EXPECT_EQ(alias->sprite, 1);
	EXPECT_EQ(alias->file_sprite, 0);
}

TEST_F(SpriteFrameLookupTest, BorrowedImagesComeFromTheFallbackAction) {
	// Action 4's frame image is -1: frame 0 of fallback action 0 (10), then the heading.
	Result<SpriteFrameLookup> r = lookup(0, 4, 0, 0, 2);
	ASSERT_TRUE(r);
	EXPECT_EQ(r->image, 12);
	// The fallback action lacks that frame, or does not exist.
	EXPECT_EQ(lookup(4, 7, 5, 1, 0).error(), Error::malformed);
	EXPECT_EQ(lookup(0, 4, 9, 0, 0).error(), Error::malformed);
	EXPECT_EQ(lookup(4, 7, 5, 0, 0)->image, 33);
}

TEST_F(SpriteFrameLookupTest, FrameIndexOutsideTheAction) {
	EXPECT_EQ(lookup(0, 0, 0, 2, 0).error(), Error::malformed);
	EXPECT_EQ(lookup(0, 0, 0, 255, 0).error(), Error::malformed);
}

TEST_F(SpriteFrameLookupTest, UnknownSprites) {
	EXPECT_EQ(lookup(-1, 0, 0, 0, 0).error(), Error::not_found);
	EXPECT_EQ(lookup(5, 0, 0, 0, 0).error(), Error::not_found);
	list.absent = { false, false, true };
	EXPECT_EQ(lookup(2, 5, 0, 0, 0).error(), Error::not_found);
}

TEST_F(SpriteFrameLookupTest, AliasedActionDrawsTheSourceSprite) {
	Result<SpriteFrameLookup> r = lookup(3, 0, 0, 0, 1);
	ASSERT_TRUE(r);
	EXPECT_EQ(r->sprite, 0);
	EXPECT_EQ(r->file_sprite, 0);
	EXPECT_EQ(r->attr101, 77);
	EXPECT_EQ(r->image, 11);
	EXPECT_TRUE(r->layers.empty()); // the requested sprite's own attribute 105
}

TEST_F(SpriteFrameLookupTest, FallbackActionPicksAnAttribute106Value) {
	struct Case {
		std::uint8_t fallback;
		std::int32_t pick;
	};
	const Case cases[] = { { 4, 100 }, { 11, 200 }, { 20, 300 }, { 24, 400 }, { 40, 500 }, { 12, -1 }, { 0, -1 }, { 44, -1 }, { 255, -1 } };
	for (const Case &c : cases) {
		Result<SpriteFrameLookup> r = lookup(0, 0, c.fallback, 0, 0);
		ASSERT_TRUE(r) << int(c.fallback);
		EXPECT_EQ(r->attr106_pick, c.pick) << int(c.fallback);
	}
	EXPECT_EQ(lookup(2, 5, 11, 0, 0)->attr106_pick, -1); // no attribute 106
}

} // namespace
} // namespace vx::assets
