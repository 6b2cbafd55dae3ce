#include "main/main.h"

#include <gtest/gtest.h>

TEST(MainVersion, DisplayString) {
	EXPECT_EQ(Main::get_version_string(), "4.7.2-stable (custom_build)");
}

TEST(MainVersion, RecordListsEveryKeyInOrder) {
	const std::string text = Main::get_version_record_text();
	const char *keys[] = { "major: 4\n", "minor: 7\n", "patch: 2\n", "hex: 263938 (0x040702)\n", "status: stable\n",
		"build: custom_build\n", "hash: ", "timestamp: ", "string: 4.7.2-stable (custom_build)\n" };
	size_t at = text.find('\n');
	ASSERT_EQ(text.substr(0, at), "Orvane Engine v4.7.2.stable.custom_build");
	for (const char *key : keys) {
		const size_t found = text.find(key, at);
		ASSERT_NE(found, std::string::npos) << key;
		at = found;
	}
}
