#include "core/string/string_builder.h"

#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(StringBuilder, EmptyPiecesJoinToTheEmptyString) {
	EXPECT_TRUE(StringBuilder().as_string().is_empty());

	StringBuilder builder;
	builder.append(String()).append("");
	EXPECT_EQ(builder.num_strings_appended(), 1); // Only the C string leaves an entry.
	EXPECT_EQ(builder.get_string_length(), 0u);
	EXPECT_TRUE(builder.as_string().is_empty());
}

TEST(StringBuilder, JoinsPiecesOfBothKindsInOrder) {
	StringBuilder builder;
	builder.append(String("ab")).append("cd").append(String("ef"));
	EXPECT_EQ(builder.as_string(), String("abcdef"));
	EXPECT_EQ(builder.as_string().length(), 6);
	// Joining does not change the builder; appending afterwards extends it.
	EXPECT_EQ(builder.as_string(), builder.as_string());
	builder += "";
	builder += String::chr(0x1F600);
	EXPECT_EQ(builder.as_string(), String("abcdef") + String::chr(0x1F600));
	EXPECT_EQ(builder.get_string_length(), 7u);
}

TEST(StringBuilder, CStringBytesBecomeCodePoints) {
	StringBuilder builder;
	builder.append("caf\xE9");
	const String result = builder.as_string();
	ASSERT_EQ(result.length(), 4);
	EXPECT_EQ(result[3], char32_t(0xE9));
}

} // namespace
