#include "vx_orvane/assets/sprite_archive.h"

#include "vx_orvane/assets/data_roots.h"
#include "tests/vx_orvane/assets/fixture_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::assets {
namespace {

using test::TempDir;
using test::write_sprite_pak;
using Bytes = std::vector<std::uint8_t>;

class SpriteArchiveTest : public ::testing::Test {
protected:
	void SetUp() override {
		set_patch_root({});
		set_stream_cache({}, nullptr);
	}
	void TearDown() override { SetUp(); }

	TempDir dir;
};

// A name whose byte sum has the given low 4 bits: "<id>-<sub>.spr" with the
// sub number chosen to land there.
std::string name_with_low_bits(unsigned bits) {
	for (unsigned sub = 0;; sub++) {
		const std::string name = "100-" + std::to_string(sub) + ".spr";
		unsigned sum = 0;
		for (char c : name) {
			sum += static_cast<unsigned char>(c);
		}
		if ((sum & 15u) == bits) {
			return name;
		}
	}
}

TEST_F(SpriteArchiveTest, NumberedIndexesAreFoundAndSorted) {
	for (const char *name : { "sprite.idx", "Sprite.idx", "SPRITE7.IDX", "sprite07.idx", "sprite7.idx",
			 "sprite1000009.idx", "sprite1000010.idx", "sprite12a.idx", "sprite12.pak", "xsprite4.idx",
			 "sprite-1.idx" }) {
		test::write_file(dir / name, std::string_view());
	}
	std::filesystem::create_directory(dir / "sprite3.idx");
	std::vector<std::pair<std::uint32_t, std::string>> found;
	for (const NumberedSpriteIndex &index : list_numbered_sprite_indexes(dir.path())) {
		found.emplace_back(index.number, index.stem);
	}
	const std::vector<std::pair<std::uint32_t, std::string>> expected = {
		{ 3, "sprite3" },
		{ 7, "SPRITE7" },
		{ 7, "sprite07" },
		{ 7, "sprite7" },
		{ 1000009, "sprite1000009" },
	};
	EXPECT_EQ(found, expected);
	EXPECT_TRUE(list_numbered_sprite_indexes(dir / "missing").empty());
}

TEST_F(SpriteArchiveTest, SpriteFileNamesGiveTheirId) {
	struct Case {
		const char *name;
		std::optional<std::uint32_t> id;
	};
	const Case cases[] = {
		{ "12-3.spr", 12 },
		{ "12-3.SPR", 12 },
		{ "0012-3.spr", 12 },
		{ "4294967295-0.spr", 4294967295u },
		{ "12-.spr", std::nullopt },
		{ "-3.spr", std::nullopt },
		{ "12-3-4.spr", std::nullopt },
		{ "12.spr", std::nullopt },
		{ "1a-3.spr", std::nullopt },
		{ "4294967296-0.spr", std::nullopt },
		{ "99999999999-0.spr", std::nullopt },
		{ ".spr", std::nullopt },
		{ "12-3.sprx", std::nullopt },
		{ "12-3.til", std::nullopt },
		{ "slim_moved.txt", std::nullopt },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(parse_sprite_file_name(c.name), c.id) << c.name;
	}
}

TEST_F(SpriteArchiveTest, ReadPrefersThePakNumberedByTheNameSum) {
	const std::string name = name_with_low_bits(3);
	write_sprite_pak(dir.path(), "Sprite", { { name, "main" } });
	write_sprite_pak(dir.path(), "sprite1", { { name, "one" } });
	write_sprite_pak(dir.path(), "sprite3", { { name, "three" } });
	write_sprite_pak(dir.path(), "sprite5", { { "other-0.spr", "five" } });

	Result<SpriteArchive> archive = open_sprite_archive(dir.path());
	ASSERT_TRUE(archive);
	ASSERT_EQ(archive->numbered.size(), 3u);
	EXPECT_EQ(archive->numbered[0].number, 1u);
	Result<Bytes> preferred = archive->read(name);
	ASSERT_TRUE(preferred);
	EXPECT_EQ(*preferred, test::to_bytes("three"));

	write_sprite_pak(dir.path(), "sprite3", { { "none-0.spr", "x" } });
	Result<SpriteArchive> second = open_sprite_archive(dir.path());
	ASSERT_TRUE(second);
	Result<Bytes> listed = second->read(name);
	ASSERT_TRUE(listed);
	EXPECT_EQ(*listed, test::to_bytes("one"));

	write_sprite_pak(dir.path(), "sprite1", { { "none-0.spr", "x" } });
	Result<SpriteArchive> third = open_sprite_archive(dir.path());
	ASSERT_TRUE(third);
	Result<Bytes> main = third->read(name);
	ASSERT_TRUE(main);
	EXPECT_EQ(*main, test::to_bytes("main"));

	Result<Bytes> missing = third->read("7-7.spr");
	ASSERT_FALSE(missing);
	EXPECT_EQ(missing.error(), Error::not_found);
}

TEST_F(SpriteArchiveTest, DamagedEntryStopsTheSearch) {
	const std::string name = name_with_low_bits(2);
	write_sprite_pak(dir.path(), "Sprite", { { name, "main" } });
	Bytes index = test::pak_index_header(1);
	test::append_index_record(index, 100, name, 4);
	test::write_file(dir / "sprite2.idx", index);
	test::write_file(dir / "sprite2.pak", std::string_view("tiny"));

	Result<SpriteArchive> archive = open_sprite_archive(dir.path());
	ASSERT_TRUE(archive);
	Result<Bytes> read = archive->read(name);
	ASSERT_FALSE(read);
	EXPECT_EQ(read.error(), Error::truncated);
}

TEST_F(SpriteArchiveTest, OpenFailsWithTheFirstPakThatFails) {
	Result<SpriteArchive> no_main = open_sprite_archive(dir.path());
	ASSERT_FALSE(no_main);
	EXPECT_EQ(no_main.error(), Error::not_found);

	write_sprite_pak(dir.path(), "Sprite", { { "1-0.spr", "a" } });
	write_sprite_pak(dir.path(), "sprite4", { { "2-0.spr", "b" } });
	std::filesystem::remove(dir / "sprite4.pak");
	Result<SpriteArchive> broken = open_sprite_archive(dir.path());
	ASSERT_FALSE(broken);
	EXPECT_EQ(broken.error(), Error::not_found);

	test::write_file(dir / "sprite4.pak", std::string_view());
	test::write_file(dir / "sprite6.idx", Bytes{ 1, 0 });
	Result<SpriteArchive> malformed = open_sprite_archive(dir.path());
	ASSERT_FALSE(malformed);
	EXPECT_EQ(malformed.error(), Error::malformed);
}

TEST_F(SpriteArchiveTest, SpriteIdsCoverAllPaksAndLooseFiles) {
	write_sprite_pak(dir.path(), "Sprite", { { "1-0.spr", "" }, { "70000-0.spr", "" }, { "list.txt", "" } });
	write_sprite_pak(dir.path(), "sprite9", { { "65535-1.SPR", "" }, { "3-2.spr", "" } });
	test::write_file(dir / "patch" / "Sprite" / "40-0.spr", std::string_view("loose"));
	set_patch_root(dir / "patch");

	Result<SpriteIdSet> ids = sprite_ids_in_directory(dir.path());
	ASSERT_TRUE(ids);
	ASSERT_EQ(ids->size(), 65536u);
	std::vector<std::uint32_t> set;
	for (std::uint32_t i = 0; i < ids->size(); i++) {
		if ((*ids)[i]) {
			set.push_back(i);
		}
	}
	EXPECT_EQ(set, (std::vector<std::uint32_t>{ 1, 3, 40, 65535 }));

	Result<SpriteIdSet> missing = sprite_ids_in_directory(dir / "nothing");
	ASSERT_FALSE(missing);
	EXPECT_EQ(missing.error(), Error::not_found);
}

} // namespace
} // namespace vx::assets
