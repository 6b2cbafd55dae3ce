#include "vx_orvane/assets/music_table.h"

#include "vx_orvane/assets/data_roots.h"

#include "tests/vx_orvane/assets/fixture_writer.h"

#include <gtest/gtest.h>

namespace vx::assets {
namespace {

bool same(const MusicRecord &a, const MusicRecord &b) {
	return a.id == b.id && a.param1 == b.param1 && a.param2 == b.param2 && a.param3 == b.param3 && a.param4 == b.param4 &&
		a.param5 == b.param5;
}

TEST(MusicTable, ReadsAssignmentsValuesAndRecords) {
	Result<MusicTable> table =
		parse_music_table("Login = 3\nDeath=-2\r\nHunt2=4\nExit\nfirst=1 =7;second=-9;\n:4=1=2=3=4=5=6 :5 :6=9 Exit :7=1");
	ASSERT_TRUE(table);
	EXPECT_EQ(table->names, (std::vector<std::string>{ "Login", "Death", "" }));
	EXPECT_EQ(table->values, (std::vector<std::int32_t>{ 3, -2, 4 }));
	EXPECT_EQ(table->first, 7);
	EXPECT_EQ(table->second, -9);
	ASSERT_EQ(table->records.size(), 2u);
	EXPECT_TRUE(same(table->records[0], { 4, 1, 2, 3, 4, 5 }));
	EXPECT_TRUE(same(table->records[1], { 6, 9, 0, 0, 0, 0 }));
}

TEST(MusicTable, ExitMarker) {
	EXPECT_EQ(parse_music_table("Login=3\n").error(), Error::malformed);
	EXPECT_EQ(parse_music_table("").error(), Error::malformed);
	Result<MusicTable> bare = parse_music_table("Exit");
	ASSERT_TRUE(bare);
	EXPECT_EQ(bare->first, 0);
	EXPECT_EQ(bare->second, 0);
	EXPECT_TRUE(bare->records.empty());
	// A value with no digit after it runs to the end of the text.
	EXPECT_EQ(parse_music_table("Login=\n").error(), Error::malformed);
}

TEST(MusicTable, SituationLookup) {
	Result<MusicTable> table = parse_music_table("Login=3 Death=-2 Hunt2=4 Exit");
	ASSERT_TRUE(table);
	EXPECT_EQ(music_for_situation(*table, 0), 3);
	EXPECT_EQ(music_for_situation(*table, 15), -2);
	EXPECT_EQ(music_for_situation(*table, 6), 6); // Hunting: not named, only three values
	EXPECT_EQ(music_for_situation(*table, 2), 4); // Knight: not named, the third value
	EXPECT_EQ(music_for_situation(*table, 17), 0);
	EXPECT_EQ(music_for_situation(*table, -1), 0);
	Result<MusicTable> seven = parse_music_table("a=0 b=1 c=2 d=3 e=4 f=5 g=60 Exit");
	EXPECT_EQ(music_for_situation(*seven, 6), 60);
}

TEST(MusicTable, SoundPath) {
	const std::filesystem::path root = "/client";
	EXPECT_EQ(sound_path(root, 12), root / "Sound" / "12.wav");
	EXPECT_EQ(sound_path(root, -3), root / "Sound" / "-3.wav");
}

TEST(MusicTable, LoadsFromTheTextArchive) {
	set_patch_root({});
	set_stream_cache({}, {});
	test::TempDir dir;
	test::write_pak(dir.path(), "Text", { { "varneth.mcf", test::to_bytes(std::string_view("Elf=8 Exit\0Knight=1", 19)) } }, true);
	Result<MusicTable> table = load_music_table(dir.path());
	ASSERT_TRUE(table);
	EXPECT_EQ(table->names, std::vector<std::string>{ "Elf" });
	test::TempDir none;
	EXPECT_EQ(load_music_table(none.path()).error(), Error::not_found);
}

} // namespace
} // namespace vx::assets
