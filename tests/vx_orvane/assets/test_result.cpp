#include "vx_orvane/assets/assets_version.h"
#include "vx_orvane/assets/error.h"
#include "vx_orvane/assets/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vx::assets {
namespace {

TEST(AssetsResult, ErrorNumbersAreTheInterfaceValues) {
	struct Case {
		Error error;
		int number;
		const char *name;
	};
	const Case cases[] = {
		{ Error::not_found, 0, "not_found" },
		{ Error::truncated, 1, "truncated" },
		{ Error::bad_signature, 2, "bad_signature" },
		{ Error::malformed, 3, "malformed" },
		{ Error::unsupported, 4, "unsupported" },
		{ Error::pending, 5, "pending" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(static_cast<int>(c.error), c.number);
		EXPECT_EQ(error_name(c.error), c.name);
	}
	EXPECT_EQ(error_name(static_cast<Error>(99)), "unknown");
}

TEST(AssetsResult, HoldsEitherAValueOrOneError) {
	Result<std::string> ok = std::string("abc");
	ASSERT_TRUE(ok);
	EXPECT_EQ(*ok, "abc");
	EXPECT_EQ(ok->size(), 3u);

	Result<std::string> failed = Error::pending;
	ASSERT_FALSE(failed);
	EXPECT_EQ(failed.error(), Error::pending);

	Result<std::unique_ptr<int>> moved = std::make_unique<int>(7);
	std::unique_ptr<int> taken = std::move(moved).value();
	EXPECT_EQ(*taken, 7);

	Result<void> done;
	EXPECT_TRUE(done);
	Result<void> refused = Error::malformed;
	ASSERT_FALSE(refused);
	EXPECT_EQ(refused.error(), Error::malformed);
}

TEST(AssetsResultDeathTest, ReadingTheValueOfAFailureStops) {
	Result<int> failed = Error::truncated;
	EXPECT_DEATH((void)failed.value(), "value\\(\\) asked of a failed result");
}

TEST(AssetsVersion, IsTheLibraryNameAndVersion) {
	EXPECT_EQ(assets_version(), "vx_assets 0.1.0");
	EXPECT_EQ(assets_version().size(), 15u);
}

} // namespace
} // namespace vx::assets
