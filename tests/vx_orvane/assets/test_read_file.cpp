#include "vx_orvane/assets/read_file.h"

#include "tests/vx_orvane/assets/fixture_writer.h"

#include <gtest/gtest.h>

namespace vx::assets {
namespace {

using test::TempDir;

TEST(ReadFile, ReadsEveryByte) {
	TempDir dir;
	std::vector<std::uint8_t> bytes(70000);
	for (std::size_t i = 0; i < bytes.size(); i++) {
		bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
	}
	test::write_file(dir / "blob.bin", bytes);
	Result<std::vector<std::uint8_t>> read = read_file(dir / "blob.bin");
	ASSERT_TRUE(read);
	EXPECT_EQ(*read, bytes);
}

TEST(ReadFile, EmptyFileIsAnEmptySuccess) {
	TempDir dir;
	test::write_file(dir / "empty", std::string_view());
	Result<std::vector<std::uint8_t>> read = read_file(dir / "empty");
	ASSERT_TRUE(read);
	EXPECT_TRUE(read->empty());
}

TEST(ReadFile, MissingFileOrDirectoryIsNotFound) {
	TempDir dir;
	Result<std::vector<std::uint8_t>> missing = read_file(dir / "nothing");
	ASSERT_FALSE(missing);
	EXPECT_EQ(missing.error(), Error::not_found);
	Result<std::vector<std::uint8_t>> directory = read_file(dir.path());
	ASSERT_FALSE(directory);
	EXPECT_EQ(directory.error(), Error::not_found);
}

TEST(ReadFile, FollowsSymbolicLinks) {
	TempDir dir;
	test::write_file(dir / "target", std::string_view("linked"));
	std::filesystem::create_symlink(dir / "target", dir / "link");
	Result<std::vector<std::uint8_t>> read = read_file(dir / "link");
	ASSERT_TRUE(read);
	EXPECT_EQ(*read, test::to_bytes("linked"));
}

} // namespace
} // namespace vx::assets
