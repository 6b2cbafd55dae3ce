#include "core/version.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

TEST(Version, NumbersAndNames) {
	EXPECT_EQ(VERSION_HEX, 263938); // 0x040702
	EXPECT_STREQ(VERSION_NUMBER, "4.7.2");
	EXPECT_STREQ(VERSION_FULL_BUILD, "4.7.2.stable.custom_build");
	EXPECT_STREQ(VERSION_FULL_NAME, "Orvane Engine v4.7.2.stable.custom_build");
}

TEST(Version, HashIsEmptyOrFortyLowerHexDigits) {
	const size_t length = std::strlen(VERSION_HASH);
	ASSERT_TRUE(length == 0 || length == 40) << VERSION_HASH;
	for (size_t i = 0; i < length; i++) {
		const char c = VERSION_HASH[i];
		EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << VERSION_HASH;
	}
}

TEST(Version, TimestampIsAPlausibleBuildTime) {
	// 2020-01-01 .. 2100-01-01
	EXPECT_GT(VERSION_TIMESTAMP, 1577836800u);
	EXPECT_LT(VERSION_TIMESTAMP, 4102444800u);
}
