#include "vx_orvane/assets/pak_archive.h"

#include "vx_orvane/assets/archive_cipher.h"
#include "vx_orvane/assets/data_roots.h"
#include "tests/vx_orvane/assets/fixture_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::assets {
namespace {

using test::PakFixtureEntry;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

Bytes pattern(std::size_t size, std::uint8_t seed) {
	Bytes out(size);
	for (std::size_t i = 0; i < size; i++) {
		out[i] = static_cast<std::uint8_t>(seed + i * 13);
	}
	return out;
}

// Every case starts and ends with no patch root and no stream cache, since
// both are process-wide.
class PakArchive : public ::testing::Test {
protected:
	void SetUp() override {
		set_patch_root({});
		set_stream_cache({}, nullptr);
	}
	void TearDown() override { SetUp(); }

	TempDir dir;
};

TEST_F(PakArchive, ReadsEveryEntryAsWritten) {
	// Odd count: the last record's size lies past the last whole cipher block.
	const std::vector<PakFixtureEntry> entries = {
		{ "list.spr", pattern(40, 1) },
		{ "thirteen.bin", pattern(13, 2) },
		{ "empty", {} },
		{ "a20byte_name_000.tbl", pattern(7, 3) },
		{ "Mixed.Case", pattern(64, 4) },
	};
	for (bool enciphered : { false, true }) {
		SCOPED_TRACE(enciphered ? "enciphered" : "plain");
		const std::string name = enciphered ? "Text" : "Plain";
		const test::PakImage image = test::write_pak(dir.path(), name, entries, enciphered);

		Result<Pak> pak = open_pak(dir.path(), name, enciphered);
		ASSERT_TRUE(pak) << error_name(pak.error());
		EXPECT_EQ(pak->enciphered(), enciphered);
		EXPECT_FALSE(pak->streamed());
		EXPECT_EQ(pak->data_size(), image.data.size());
		ASSERT_EQ(pak->entries().size(), entries.size());
		for (std::size_t i = 0; i < entries.size(); i++) {
			const PakEntry &e = pak->entries()[i];
			EXPECT_EQ(e.name, entries[i].name);
			EXPECT_EQ(e.offset, image.offsets[i]);
			EXPECT_EQ(e.size, entries[i].data.size());
			Result<Bytes> bytes = read_entry(*pak, entries[i].name);
			ASSERT_TRUE(bytes) << entries[i].name << ": " << error_name(bytes.error());
			EXPECT_EQ(*bytes, entries[i].data) << entries[i].name;
		}
	}
}

TEST_F(PakArchive, CipherCoversWholeBlocksOnly) {
	const std::vector<PakFixtureEntry> entries = { { "a", pattern(13, 9) } };
	const test::PakImage image = test::write_pak(dir.path(), "Text", entries, true);
	// One record: the body is 28 bytes, so its last 4 (the size) are stored plain,
	// and so are the last 5 bytes of the 13-byte entry.
	ASSERT_EQ(image.index.size(), 32u);
	EXPECT_EQ(image.index[28], 13);
	EXPECT_NE(Bytes(image.data.begin(), image.data.begin() + 8), Bytes(entries[0].data.begin(), entries[0].data.begin() + 8));
	EXPECT_EQ(Bytes(image.data.begin() + 8, image.data.end()), Bytes(entries[0].data.begin() + 8, entries[0].data.end()));

	Result<Pak> pak = open_pak(dir.path(), "Text", true);
	ASSERT_TRUE(pak);
	Result<Bytes> bytes = read_entry(*pak, "a");
	ASSERT_TRUE(bytes);
	EXPECT_EQ(*bytes, entries[0].data);
}

TEST_F(PakArchive, IndexLengthMustMatchItsCount) {
	struct Case {
		const char *what;
		Bytes index;
		std::optional<Error> error;
	};
	Bytes one_record = test::pak_index_header(1);
	test::append_index_record(one_record, 0, "x", 0);
	Bytes one_extra = one_record;
	one_extra.push_back(0);
	Bytes one_short(one_record.begin(), one_record.end() - 1);
	const Case cases[] = {
		{ "empty file", {}, Error::malformed },
		{ "three bytes", { 0, 0, 0 }, Error::malformed },
		{ "count 0", { 0, 0, 0, 0 }, std::nullopt },
		{ "one record", one_record, std::nullopt },
		{ "one byte over", one_extra, Error::malformed },
		{ "one byte short", one_short, Error::malformed },
		{ "count without records", { 0xFF, 0xFF, 0xFF, 0xFF }, Error::malformed },
	};
	test::write_file(dir / "P.pak", Bytes{});
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		test::write_file(dir / "P.idx", c.index);
		Result<Pak> pak = open_pak(dir.path(), "P", false);
		if (c.error) {
			ASSERT_FALSE(pak);
			EXPECT_EQ(pak.error(), *c.error);
		} else {
			ASSERT_TRUE(pak) << error_name(pak.error());
		}
	}
}

TEST_F(PakArchive, MissingFilesAreNotFound) {
	test::write_pak(dir.path(), "P", { { "a", pattern(3, 0) } });
	Result<Pak> no_index = open_pak(dir.path(), "Q", false);
	ASSERT_FALSE(no_index);
	EXPECT_EQ(no_index.error(), Error::not_found);

	std::filesystem::remove(dir / "P.pak");
	Result<Pak> no_data = open_pak(dir.path(), "P", false);
	ASSERT_FALSE(no_data);
	EXPECT_EQ(no_data.error(), Error::not_found);
}

TEST_F(PakArchive, TwentyByteNameHasNoTerminator) {
	const std::string name = "abcdefghijklmnopqrst";
	ASSERT_EQ(name.size(), 20u);
	test::write_pak(dir.path(), "P", { { name, pattern(5, 1) }, { "next", pattern(2, 2) } });
	Result<Pak> pak = open_pak(dir.path(), "P", false);
	ASSERT_TRUE(pak);
	EXPECT_EQ(pak->entries()[0].name, name);
	EXPECT_EQ(pak->entries()[0].size, 5u);
	EXPECT_TRUE(read_entry(*pak, name));
}

TEST_F(PakArchive, LookupFoldsAsciiLettersOnly) {
	test::write_pak(dir.path(), "P", { { "sprite.txt", pattern(3, 1) }, { "\xe4pfel", pattern(4, 2) } });
	Result<Pak> pak = open_pak(dir.path(), "P", false);
	ASSERT_TRUE(pak);
	std::optional<PakEntry> upper = find_entry(*pak, "SPRITE.TXT");
	ASSERT_TRUE(upper);
	EXPECT_EQ(upper->name, "sprite.txt");
	EXPECT_TRUE(find_entry(*pak, "\xe4pfel"));
	EXPECT_FALSE(find_entry(*pak, "\xc4pfel"));
	EXPECT_FALSE(find_entry(*pak, "sprite.tx"));
	EXPECT_FALSE(find_entry(*pak, "sprite.txt "));
	Result<Bytes> missing = read_entry(*pak, "nothing");
	ASSERT_FALSE(missing);
	EXPECT_EQ(missing.error(), Error::not_found);
}

TEST_F(PakArchive, DuplicateNamesReadTheEarlierRecord) {
	test::write_pak(dir.path(), "P", { { "z", pattern(1, 0) }, { "dup", pattern(3, 1) }, { "DUP", pattern(4, 2) } });
	Result<Pak> pak = open_pak(dir.path(), "P", false);
	ASSERT_TRUE(pak);
	Result<Bytes> bytes = read_entry(*pak, "Dup");
	ASSERT_TRUE(bytes);
	EXPECT_EQ(*bytes, pattern(3, 1));
}

TEST_F(PakArchive, OrderFollowsArchiveNameOrder) {
	// Folding puts 'A' (0x41) after '_' (0x5F); bytes above 0x7F sort last;
	// a prefix sorts first; equal names keep index order.
	test::write_pak(dir.path(), "P",
		{
			{ "aA", {} }, // 0
			{ "a_", {} }, // 1
			{ "b", {} }, // 2
			{ "\xe9", {} }, // 3
			{ "A", {} }, // 4
			{ "a", {} }, // 5
			{ "ab", {} }, // 6
		});
	Result<Pak> pak = open_pak(dir.path(), "P", false);
	ASSERT_TRUE(pak);
	EXPECT_EQ(pak->order(), (std::vector<std::uint32_t>{ 4, 5, 1, 0, 6, 2, 3 }));

	EXPECT_LT(compare_archive_names("a_", "aA"), 0);
	EXPECT_LT(compare_archive_names("Z", "\x80"), 0);
	EXPECT_EQ(compare_archive_names("ABC", "abc"), 0);
	EXPECT_TRUE(archive_names_match("ABC", "abc"));
	EXPECT_FALSE(archive_names_match("ab", "abc"));
}

TEST_F(PakArchive, DataFileBoundsGiveTruncated) {
	Bytes index = test::pak_index_header(5);
	test::append_index_record(index, 0, "good", 10);
	test::append_index_record(index, 10, "empty_at_end", 0);
	test::append_index_record(index, 11, "empty_past_end", 0);
	test::append_index_record(index, 5, "over_end", 6);
	test::append_index_record(index, 0xFFFFFF00u, "huge", 0xFFFFFFF0u);
	test::write_file(dir / "P.idx", index);
	test::write_file(dir / "P.pak", pattern(10, 7));

	Result<Pak> pak = open_pak(dir.path(), "P", false);
	ASSERT_TRUE(pak);
	struct Case {
		const char *name;
		std::optional<Error> error;
	};
	const Case cases[] = {
		{ "empty_at_end", std::nullopt },
		{ "empty_past_end", Error::truncated },
		{ "over_end", Error::truncated },
		{ "huge", Error::truncated },
		{ "good", std::nullopt },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Result<Bytes> bytes = read_entry(*pak, c.name);
		if (c.error) {
			ASSERT_FALSE(bytes);
			EXPECT_EQ(bytes.error(), *c.error);
		} else {
			ASSERT_TRUE(bytes) << error_name(bytes.error());
		}
	}
	// A failed read leaves the archive usable.
	Result<Bytes> again = read_entry(*pak, "good");
	ASSERT_TRUE(again);
	EXPECT_EQ(*again, pattern(10, 7));
}

TEST_F(PakArchive, IndexRecordAtLooseOffsetIsNotALooseFile) {
	// The name would otherwise form a local path (here an absolute one) to read from.
	Bytes index = test::pak_index_header(1);
	test::append_index_record(index, PakEntry::loose_offset, "/etc/passwd", 4);
	test::write_file(dir / "P.idx", index);
	test::write_file(dir / "P.pak", pattern(10, 7));
	Result<Pak> pak = open_pak(dir.path(), "P", false);
	ASSERT_TRUE(pak);
	EXPECT_FALSE(pak->is_loose_file(pak->entries()[0]));
	Result<Bytes> bytes = read_entry(*pak, "/etc/passwd");
	ASSERT_FALSE(bytes);
	EXPECT_EQ(bytes.error(), Error::truncated);
}

TEST_F(PakArchive, ReadIntoNeedsRoomForTheEntry) {
	test::write_pak(dir.path(), "P", { { "a", pattern(12, 3) } });
	Result<Pak> pak = open_pak(dir.path(), "P", false);
	ASSERT_TRUE(pak);
	const PakEntry entry = *find_entry(*pak, "a");

	Bytes small(11);
	Result<std::span<std::uint8_t>> refused = read_entry_into(*pak, entry, small);
	ASSERT_FALSE(refused);
	EXPECT_EQ(refused.error(), Error::truncated);

	Bytes big(20, 0xEE);
	Result<std::span<std::uint8_t>> read = read_entry_into(*pak, entry, big);
	ASSERT_TRUE(read);
	EXPECT_EQ(read->data(), big.data());
	EXPECT_EQ(Bytes(read->begin(), read->end()), pattern(12, 3));
	EXPECT_EQ(big[12], 0xEE);
}

TEST_F(PakArchive, LooseFilesOverrideAndExtendTheIndex) {
	const std::vector<PakFixtureEntry> entries = {
		{ "list.spr", pattern(16, 1) },
		{ "keep.tbl", pattern(9, 2) },
	};
	test::write_pak(dir.path(), "Text", entries, true);
	const std::filesystem::path patch = dir / "patch";
	test::write_file(patch / "Text" / "LIST.SPR", std::string_view("loose list, stored plain"));
	test::write_file(patch / "Text" / "new.tbl", std::string_view("added"));
	test::write_file(patch / "Text" / ".hidden", std::string_view("x"));
	test::write_file(patch / "Text" / "_skipped", std::string_view("x"));
	std::filesystem::create_directories(patch / "Text" / "subdir");
	set_patch_root(patch);

	Result<Pak> pak = open_pak(dir.path(), "Text", true);
	ASSERT_TRUE(pak);
	EXPECT_EQ(pak->patch_dir(), patch / "Text");
	ASSERT_EQ(pak->loose().size(), 2u);
	EXPECT_EQ(pak->loose()[0].name, "LIST.SPR");
	EXPECT_EQ(pak->loose()[1].name, "new.tbl");
	EXPECT_EQ(pak->loose()[1].size, 5u);
	EXPECT_TRUE(pak->loose()[1].is_loose());

	// The overridden name appears once; the new one is appended after the index records.
	ASSERT_EQ(pak->entries().size(), 3u);
	EXPECT_EQ(pak->entries()[2], (PakEntry{ "new.tbl", PakEntry::loose_offset, 5 }));

	Result<Bytes> list = read_entry(*pak, "list.spr");
	ASSERT_TRUE(list);
	EXPECT_EQ(*list, test::to_bytes("loose list, stored plain"));
	EXPECT_TRUE(has_index_entry(*pak, "list.spr"));
	EXPECT_FALSE(has_index_entry(*pak, "new.tbl"));
	Result<Bytes> added = read_entry(*pak, "NEW.TBL");
	ASSERT_TRUE(added);
	EXPECT_EQ(*added, test::to_bytes("added"));
	Result<Bytes> kept = read_entry(*pak, "keep.tbl");
	ASSERT_TRUE(kept);
	EXPECT_EQ(*kept, entries[1].data);
	EXPECT_FALSE(find_entry(*pak, ".hidden"));
	EXPECT_FALSE(find_entry(*pak, "_skipped"));
	EXPECT_FALSE(find_entry(*pak, "subdir"));
}

TEST_F(PakArchive, PatchDirectoryFollowsSymbolicLinks) {
	test::write_pak(dir.path(), "Sprite", { { "a.spr", pattern(4, 1) } });
	const std::filesystem::path real = dir / "real_patch";
	test::write_file(real / "target.bin", pattern(33, 5));
	std::filesystem::create_directories(real / "somedir");
	std::filesystem::create_symlink(real / "target.bin", real / "a.spr");
	std::filesystem::create_symlink(real / "missing", real / "broken.spr");
	std::filesystem::create_symlink(real / "somedir", real / "dirlink");
	std::filesystem::create_directories(dir / "patch");
	std::filesystem::create_directory_symlink(real, dir / "patch" / "Sprite");
	set_patch_root(dir / "patch");

	Result<Pak> pak = open_pak(dir.path(), "Sprite", false);
	ASSERT_TRUE(pak);
	std::vector<std::string> names;
	for (const PakEntry &e : pak->loose()) {
		names.push_back(e.name);
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "a.spr", "target.bin" }));
	std::optional<PakEntry> linked = find_entry(*pak, "a.spr");
	ASSERT_TRUE(linked);
	EXPECT_TRUE(linked->is_loose());
	EXPECT_EQ(linked->size, 33u);
	Result<Bytes> bytes = read_entry(*pak, "a.spr");
	ASSERT_TRUE(bytes);
	EXPECT_EQ(*bytes, pattern(33, 5));
}

TEST_F(PakArchive, PatchRootWithoutArchiveDirectoryMeansNoOverlay) {
	test::write_pak(dir.path(), "Tile", { { "1.til", pattern(4, 1) } });
	test::write_file(dir / "patch" / "Tile", std::string_view("a file, not a directory"));
	set_patch_root(dir / "patch");
	Result<Pak> pak = open_pak(dir.path(), "Tile", false);
	ASSERT_TRUE(pak);
	EXPECT_TRUE(pak->patch_dir().empty());
	EXPECT_TRUE(pak->loose().empty());
}

struct StreamRequest {
	std::string request;
	std::filesystem::path destination;
};

TEST_F(PakArchive, StreamedEntriesArriveLater) {
	const std::vector<PakFixtureEntry> entries = { { "list.spr", pattern(21, 4) }, { "other", pattern(3, 1) } };
	const test::PakImage image = test::write_pak(dir.path(), "Text", entries, true);
	std::filesystem::remove(dir / "Text.pak");
	std::vector<StreamRequest> requests;
	set_stream_cache(dir / "cache", [&](std::string_view request, const std::filesystem::path &destination) {
		requests.push_back({ std::string(request), destination });
	});

	Result<Pak> pak = open_pak(dir.path(), "Text", true);
	ASSERT_TRUE(pak);
	EXPECT_TRUE(pak->streamed());
	EXPECT_EQ(pak->stream_stem(), "Text");
	EXPECT_EQ(pak->stream_dir(), dir / "cache" / "Text");

	// Asked by another letter case: the request uses the index's own name.
	Result<Bytes> first = read_entry(*pak, "LIST.SPR");
	ASSERT_FALSE(first);
	EXPECT_EQ(first.error(), Error::pending);
	ASSERT_EQ(requests.size(), 1u);
	EXPECT_EQ(requests[0].request, "_stream/Text/list.spr");
	EXPECT_EQ(requests[0].destination, dir / "cache" / "Text" / "list.spr");

	// A cached file of the wrong length is requested again.
	const Bytes stored(image.data.begin() + image.offsets[0], image.data.begin() + image.offsets[0] + 21);
	test::write_file(requests[0].destination, Bytes(stored.begin(), stored.end() - 1));
	Result<Bytes> second = read_entry(*pak, "list.spr");
	ASSERT_FALSE(second);
	EXPECT_EQ(second.error(), Error::pending);
	ASSERT_EQ(requests.size(), 2u);
	EXPECT_EQ(requests[1].request, requests[0].request);

	// Once the (enciphered) entry is in place, the same read succeeds.
	test::write_file(requests[0].destination, stored);
	Result<Bytes> third = read_entry(*pak, "list.spr");
	ASSERT_TRUE(third) << error_name(third.error());
	EXPECT_EQ(*third, entries[0].data);
	EXPECT_EQ(requests.size(), 2u);
}

TEST_F(PakArchive, StreamedEntryNamesCannotLeaveTheCache) {
	Bytes index = test::pak_index_header(3);
	test::append_index_record(index, 0, "../../escape", 4);
	test::append_index_record(index, 0, "/etc/absolute", 4);
	test::append_index_record(index, 0, "..", 4);
	test::write_file(dir / "S.idx", index);
	std::vector<StreamRequest> requests;
	set_stream_cache(dir / "cache", [&](std::string_view request, const std::filesystem::path &destination) {
		requests.push_back({ std::string(request), destination });
	});
	Result<Pak> pak = open_pak(dir.path(), "S", false);
	ASSERT_TRUE(pak);
	for (const char *name : { "../../escape", "/etc/absolute", ".." }) {
		Result<Bytes> bytes = read_entry(*pak, name);
		ASSERT_FALSE(bytes) << name;
		EXPECT_EQ(bytes.error(), Error::malformed) << name;
	}
	EXPECT_TRUE(requests.empty());
}

TEST_F(PakArchive, MissingDataFileWithoutStreamingIsNotFoundEvenWithCacheRoot) {
	test::write_pak(dir.path(), "Text", { { "a", pattern(3, 1) } });
	std::filesystem::remove(dir / "Text.pak");
	set_stream_cache(dir / "cache", nullptr);
	Result<Pak> pak = open_pak(dir.path(), "Text", false);
	ASSERT_FALSE(pak);
	EXPECT_EQ(pak.error(), Error::not_found);
}

TEST_F(PakArchive, DefaultArchiveHoldsNothing) {
	Pak pak;
	EXPECT_TRUE(pak.entries().empty());
	EXPECT_FALSE(find_entry(pak, "a"));
	Result<Bytes> bytes = read_entry(pak, "a");
	ASSERT_FALSE(bytes);
	EXPECT_EQ(bytes.error(), Error::not_found);
}

} // namespace
} // namespace vx::assets
