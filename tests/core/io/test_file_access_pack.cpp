#include "core/io/file_access_pack.h"

#include "core/config/project_settings.h"
#include "core/io/pck_packer.h"
#include "tests/core/io/pack_test_helpers.h"

#include <cstdlib>

using namespace pack_test;

namespace {

constexpr char OTHER_KEY[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// Sets an environment variable for one scope.
class ScopedEnv {
	std::string name;

public:
	ScopedEnv(const char *p_name, const char *p_value) :
			name(p_name) {
		setenv(p_name, p_value, 1);
	}
	~ScopedEnv() { unsetenv(name.c_str()); }
};

const uint8_t ZERO_MD5[16] = {};

std::vector<std::string> list_dir(const String &p_dir) {
	Ref<DirAccessPack> da = memnew(DirAccessPack);
	EXPECT_EQ(da->change_dir(p_dir), OK);
	std::vector<std::string> names;
	da->list_dir_begin();
	for (String n = da->next_entry(); !n.is_empty(); n = da->next_entry()) {
		names.push_back(std::string(n.to_utf8().get_data()) + (da->current_is_dir() ? "/" : ""));
	}
	da->list_dir_end();
	return names;
}

} // namespace

/* Registry */

TEST_F(PackTest, PathSpellingsShareOneKeyButCaseMatters) {
	packs->add_path("p.pck", "res://a/b.txt", 7, 3, ZERO_MD5, nullptr, false);
	EXPECT_TRUE(packs->has_path("res://a/b.txt"));
	EXPECT_TRUE(packs->has_path("a/b.txt"));
	EXPECT_TRUE(packs->has_path("res://a/./b.txt"));
	EXPECT_TRUE(packs->has_path("res://c/../a/b.txt"));
	EXPECT_FALSE(packs->has_path("res://A/b.txt"));

	PackedData::PackedFile entry;
	ASSERT_TRUE(packs->get_file_entry("a/b.txt", &entry));
	EXPECT_EQ(entry.offset, 7u);
	EXPECT_EQ(entry.size, 3u);
}

TEST_F(PackTest, FirstMountWinsUnlessReplacingAndReplacingDropsPatches) {
	packs->add_path("one.pck", "res://x.txt", 1, 1, ZERO_MD5, nullptr, false);
	packs->add_path("two.pck", "res://x.txt", 2, 2, ZERO_MD5, nullptr, false);
	PackedData::PackedFile entry;
	ASSERT_TRUE(packs->get_file_entry("res://x.txt", &entry));
	EXPECT_EQ(entry.pack, "one.pck");

	packs->add_path("patch.pck", "res://x.txt", 9, 9, ZERO_MD5, nullptr, false, false, false, true);
	EXPECT_TRUE(packs->has_delta_patches("res://x.txt"));

	packs->add_path("three.pck", "res://x.txt", 3, 3, ZERO_MD5, nullptr, true);
	ASSERT_TRUE(packs->get_file_entry("res://x.txt", &entry));
	EXPECT_EQ(entry.pack, "three.pck");
	EXPECT_FALSE(packs->has_delta_patches("res://x.txt"));
	EXPECT_EQ(packs->get_file_count(), 1);
}

TEST_F(PackTest, DeltaWithoutBaseIsQueuedAndListedButNotAFile) {
	packs->add_path("p.pck", "res://d/only_patch.bin", 0, 4, ZERO_MD5, nullptr, false, false, false, true);
	EXPECT_FALSE(packs->has_path("res://d/only_patch.bin"));
	EXPECT_TRUE(packs->has_delta_patches("res://d/only_patch.bin"));
	EXPECT_EQ(packs->get_delta_patches("d/only_patch.bin").size(), 1);
	EXPECT_EQ(list_dir("res://d"), (std::vector<std::string>{ "only_patch.bin" }));
}

TEST_F(PackTest, RemovingAPathKeepsItsDirectory) {
	packs->add_path("p.pck", "res://d/x.txt", 0, 1, ZERO_MD5, nullptr, false);
	packs->add_path("p.pck", "res://d/y.txt", 0, 1, ZERO_MD5, nullptr, false);
	packs->remove_path("res://d/x.txt");
	packs->remove_path("res://never/mounted.txt");
	EXPECT_FALSE(packs->has_path("res://d/x.txt"));
	EXPECT_TRUE(packs->has_path("res://d/y.txt"));
	EXPECT_TRUE(packs->has_directory("res://d"));
	EXPECT_EQ(list_dir("res://d"), (std::vector<std::string>{ "y.txt" }));
}

TEST_F(PackTest, UnrecognisedFileLeavesTheRegistryUnchanged) {
	write_host_file(path("not_a_pack.bin"), bytes_of("just some bytes that are no pack at all"));
	ErrorCapture capture;
	EXPECT_EQ(packs->add_pack(spath("not_a_pack.bin"), false, 0), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(packs->add_pack(spath("missing.pck"), false, 0), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(packs->get_file_count(), 0);
	EXPECT_TRUE(capture.empty());
}

/* Writing with PCKPacker and reading back */

struct RoundTripCase {
	const char *name;
	bool encrypt_files;
	bool encrypt_directory;
	int alignment;
};

class PackRoundTrip : public PackTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(PackRoundTrip, EveryFileReadsBackByteIdentical) {
	const RoundTripCase &c = GetParam();
	const std::vector<std::pair<std::string, Bytes>> contents = {
		{ "res://a.txt", bytes_of("hello") },
		{ "res://empty.bin", Bytes() },
		{ "res://dir/sub/exactly16bytes.bin", bytes_of("0123456789abcdef") },
		{ "res://dir/large.bin", random_bytes(200 * 1024 + 3, 7) },
		{ "res://dir/ünïcödé.txt", bytes_of("utf-8 names") },
	};
	write_host_file(path("src_on_disk.bin"), random_bytes(999, 3));

	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(spath("out.pck"), c.alignment, PCKPacker::get_default_key(), c.encrypt_directory), OK);
	for (const auto &[target, data] : contents) {
		ASSERT_EQ(packer->add_file_from_buffer(String::utf8(target.c_str()), to_vector(data), c.encrypt_files), OK);
	}
	ASSERT_EQ(packer->add_file("res://from_disk.bin", spath("src_on_disk.bin"), c.encrypt_files), OK);
	ASSERT_EQ(packer->flush(), OK);

	ErrorCapture capture;
	ASSERT_EQ(packs->add_pack(spath("out.pck"), false, 0), OK);
	EXPECT_EQ(packs->get_file_count(), int(contents.size()) + 1);
	for (const auto &[target, data] : contents) {
		Error err = FAILED;
		EXPECT_EQ(read_engine_file(String::utf8(target.c_str()), &err), data) << target;
		EXPECT_EQ(err, OK);
	}
	EXPECT_EQ(read_engine_file("res://from_disk.bin"), read_host_file(path("src_on_disk.bin")));
	EXPECT_EQ(list_dir("res://"), (std::vector<std::string>{ "dir/", "a.txt", "empty.bin", "from_disk.bin" }));
	EXPECT_TRUE(capture.empty()) << capture.printed();
}

INSTANTIATE_TEST_SUITE_P(Modes, PackRoundTrip,
		::testing::Values(
				RoundTripCase{ "Plain", false, false, 32 },
				RoundTripCase{ "PlainUnaligned", false, false, 1 },
				RoundTripCase{ "EncryptedEntries", true, false, 32 },
				RoundTripCase{ "EncryptedDirectory", false, true, 16 },
				RoundTripCase{ "EncryptedEverything", true, true, 64 }),
		[](const ::testing::TestParamInfo<RoundTripCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(PackTest, PackAppendedToAnExecutableIsFound) {
	const Bytes pack = make_raw_pack({ { "res://inside.txt", bytes_of("appended data") } });
	ByteWriter exe;
	exe.raw(bytes_of("\x7f" "ELF pretend executable body"));
	exe.raw(random_bytes(777, 1));
	exe.raw(pack);
	exe.u64(pack.size());
	exe.text("OVPC");
	write_host_file(path("game.x86_64"), exe.data);

	ASSERT_EQ(packs->add_pack(spath("game.x86_64"), false, 0), OK);
	EXPECT_EQ(read_engine_file("res://inside.txt"), bytes_of("appended data"));
}

TEST_F(PackTest, PackAtAKnownOffsetShiftsEveryEntry) {
	ByteWriter file;
	file.raw(random_bytes(100, 2));
	file.raw(make_raw_pack({ { "res://one.txt", bytes_of("first") }, { "two.txt", bytes_of("second!") } }));
	write_host_file(path("holder.bin"), file.data);

	ErrorCapture capture;
	EXPECT_EQ(packs->add_pack(spath("holder.bin"), false, 50), ERR_FILE_UNRECOGNIZED);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Loading self-contained executable with offset not supported.");

	ASSERT_EQ(packs->add_pack(spath("holder.bin"), false, 100), OK);
	EXPECT_EQ(read_engine_file("res://one.txt"), bytes_of("first"));
	EXPECT_EQ(read_engine_file("res://two.txt"), bytes_of("second!"));
}

TEST_F(PackTest, RemovalEntryDeletesAPathOfAnEarlierPack) {
	write_host_file(path("base.pck"), make_raw_pack({ { "keep.txt", bytes_of("k") }, { "gone.txt", bytes_of("g") } }));
	write_host_file(path("removal.pck"), make_raw_pack({ { "gone.txt", Bytes(), 2 }, { "never_there.txt", Bytes(), 2 } }));
	ASSERT_EQ(packs->add_pack(spath("base.pck"), false, 0), OK);
	ASSERT_EQ(packs->add_pack(spath("removal.pck"), true, 0), OK);
	EXPECT_TRUE(packs->has_path("res://keep.txt"));
	EXPECT_FALSE(packs->has_path("res://gone.txt"));
	EXPECT_FALSE(packs->has_path("res://never_there.txt"));
}

TEST_F(PackTest, OlderFormatsAndEnginesAreAccepted) {
	write_host_file(path("v3.pck"), make_raw_pack({ { "v3.txt", bytes_of("three") } }, 3, 3, 6, 0));
	write_host_file(path("v479.pck"), make_raw_pack({ { "v479.txt", bytes_of("nine") } }, 4, 4, 7, 9));
	ASSERT_EQ(packs->add_pack(spath("v3.pck"), false, 0), OK);
	ASSERT_EQ(packs->add_pack(spath("v479.pck"), false, 0), OK);
	EXPECT_EQ(read_engine_file("res://v3.txt"), bytes_of("three"));
	EXPECT_EQ(read_engine_file("res://v479.txt"), bytes_of("nine"));
}

TEST_F(PackTest, PathFieldEndsAtTheFirstZeroByte) {
	Bytes pack = make_raw_pack({ { "abcdefgh", bytes_of("x") } });
	// The path field holds "abcdefgh": turn it into "abc" and five zeros.
	const size_t dir_ofs = size_t(pack[32]) | size_t(pack[33]) << 8;
	for (size_t i = dir_ofs + 4 + 4 + 3; i < dir_ofs + 4 + 4 + 8; i++) {
		pack[i] = 0;
	}
	write_host_file(path("zeros.pck"), pack);
	ASSERT_EQ(packs->add_pack(spath("zeros.pck"), false, 0), OK);
	EXPECT_TRUE(packs->has_path("res://abc"));
}

/* Failed mounts */

struct BadPackCase {
	const char *name;
	Bytes (*make)();
	const char *message; // Text within the last report's message; null: no report.
};

Bytes bad_magic_pack() {
	Bytes p = make_raw_pack({ { "a.txt", bytes_of("a") } });
	p[0] = 'X';
	return p;
}
Bytes version_five_pack() {
	return make_raw_pack({ { "a.txt", bytes_of("a") } }, 5);
}
Bytes newer_engine_pack() {
	return make_raw_pack({ { "a.txt", bytes_of("a") } }, 4, 4, 8, 0);
}
Bytes truncated_header_pack() {
	Bytes p = make_raw_pack({ { "a.txt", bytes_of("a") } });
	p.resize(30);
	return p;
}
Bytes truncated_directory_pack() {
	Bytes p = make_raw_pack({ { "first.txt", bytes_of("1") }, { "second.txt", bytes_of("2") } });
	p.erase(p.end() - 10, p.end());
	return p;
}
Bytes huge_count_pack() {
	Bytes p = make_raw_pack({ { "a.txt", bytes_of("a") } });
	const size_t dir_ofs = size_t(p[32]) | size_t(p[33]) << 8;
	p[dir_ofs + 3] = 0x7F;
	return p;
}
Bytes huge_path_length_pack() {
	Bytes p = make_raw_pack({ { "first.txt", bytes_of("1") }, { "second.txt", bytes_of("2") } });
	const size_t dir_ofs = size_t(p[32]) | size_t(p[33]) << 8;
	p[dir_ofs + 4 + 3] = 0xFF; // First path length: 0xFF00000C.
	return p;
}

class PackMountFailure : public PackTest, public ::testing::WithParamInterface<BadPackCase> {};

TEST_P(PackMountFailure, MountsNothingAndLeavesEarlierPacksAlone) {
	write_host_file(path("base.pck"), make_raw_pack({ { "base.txt", bytes_of("base") } }));
	ASSERT_EQ(packs->add_pack(spath("base.pck"), false, 0), OK);

	write_host_file(path("bad.pck"), GetParam().make());
	ErrorCapture capture;
	EXPECT_EQ(packs->add_pack(spath("bad.pck"), true, 0), ERR_FILE_UNRECOGNIZED);
	if (GetParam().message == nullptr) {
		EXPECT_TRUE(capture.empty()) << capture.printed();
	} else {
		ASSERT_FALSE(capture.empty());
		EXPECT_NE(capture.last().message.find(GetParam().message), std::string::npos) << capture.last().message;
	}
	EXPECT_EQ(packs->get_file_count(), 1);
	EXPECT_EQ(list_dir("res://"), (std::vector<std::string>{ "base.txt" }));
	EXPECT_EQ(read_engine_file("res://base.txt"), bytes_of("base"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PackMountFailure,
		::testing::Values(
				BadPackCase{ "BadMagic", bad_magic_pack, nullptr },
				BadPackCase{ "VersionFive", version_five_pack, "Pack version unsupported: 5." },
				BadPackCase{ "NewerEngine", newer_engine_pack, "Pack created with a newer version of the engine: 4.8.0." },
				BadPackCase{ "TruncatedHeader", truncated_header_pack, "\" is truncated before its directory." },
				BadPackCase{ "TruncatedDirectory", truncated_directory_pack, "\" is corrupt: entry 1 of its directory runs past the end." },
				BadPackCase{ "HugeEntryCount", huge_count_pack, "\" is corrupt: its directory cannot hold " },
				BadPackCase{ "HugePathLength", huge_path_length_pack, "\" is corrupt: entry 0 of its directory runs past the end." }),
		[](const ::testing::TestParamInfo<BadPackCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(PackTest, CorruptPackMessagesNameThePack) {
	write_host_file(path("cut.pck"), truncated_directory_pack());
	write_host_file(path("short.pck"), truncated_header_pack());
	ErrorCapture capture;
	EXPECT_EQ(packs->add_pack(spath("cut.pck"), false, 0), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last().message, "Pack \"" + path("cut.pck") + "\" is corrupt: entry 1 of its directory runs past the end.");
	EXPECT_EQ(packs->add_pack(spath("short.pck"), false, 0), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last().message, "Pack \"" + path("short.pck") + "\" is truncated before its directory.");
}

TEST_F(PackTest, EncryptedDirectoryWithAnotherKeyMountsNothing) {
	{
		ScopedEnv env("ORVANE_PACK_KEY", OTHER_KEY);
		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(spath("enc.pck"), 32, PCKPacker::get_default_key(), true), OK);
		ASSERT_EQ(packer->add_file_from_buffer("res://secret.txt", to_vector(bytes_of("secret")), true), OK);
		ASSERT_EQ(packer->flush(), OK);
	}
	ErrorCapture capture;
	EXPECT_EQ(packs->add_pack(spath("enc.pck"), false, 0), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last().message, "Can't open encrypted pack directory.");
	EXPECT_EQ(packs->get_file_count(), 0);

	ScopedEnv env("ORVANE_PACK_KEY", OTHER_KEY);
	ASSERT_EQ(packs->add_pack(spath("enc.pck"), false, 0), OK);
	EXPECT_EQ(read_engine_file("res://secret.txt"), bytes_of("secret"));
}

TEST_F(PackTest, EncryptedEntryWithAnotherKeyIsNotServed) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(spath("enc.pck"), 32, OTHER_KEY, false), OK);
	ASSERT_EQ(packer->add_file_from_buffer("res://secret.txt", to_vector(bytes_of("secret")), true), OK);
	ASSERT_EQ(packer->flush(), OK);
	ASSERT_EQ(packs->add_pack(spath("enc.pck"), false, 0), OK);

	ErrorCapture capture;
	Ref<FileAccess> f = FileAccess::open("res://secret.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_FALSE(f->is_open());
	EXPECT_EQ(f->get_buffer(16).size(), 0);
	EXPECT_EQ(capture.last().message, "File must be opened before use.");
	EXPECT_EQ(capture.reports().front().message, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");
	bool named = false;
	for (const CapturedReport &r : capture.reports()) {
		named = named || r.message == "Can't open encrypted pack-referenced file \"res://secret.txt\" from pack \"" + path("enc.pck") + "\" due to error \"File corrupt\".";
	}
	EXPECT_TRUE(named) << capture.printed();
}

TEST_F(PackTest, MalformedDeploymentKeyIsReportedWithoutItsValueAndTheBuildKeyIsUsed) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(spath("enc.pck"), 32, PCKPacker::get_default_key(), true), OK);
	ASSERT_EQ(packer->add_file_from_buffer("res://s.txt", to_vector(bytes_of("s")), true), OK);
	ASSERT_EQ(packer->flush(), OK);

	const char *malformed = "not-a-key-SECRETVALUE";
	ScopedEnv env("ORVANE_PACK_KEY", malformed);
	ErrorCapture capture;
	ASSERT_EQ(packs->add_pack(spath("enc.pck"), false, 0), OK);
	EXPECT_EQ(read_engine_file("res://s.txt"), bytes_of("s"));
	// Reported once per process at most; never with the value.
	for (const CapturedReport &r : capture.reports()) {
		EXPECT_EQ(r.message.find("SECRETVALUE"), std::string::npos);
		EXPECT_EQ(r.error, "The environment variable \"ORVANE_PACK_KEY\" does not hold a key of 64 hexadecimal digits; the build's pack key is used instead.");
	}
	EXPECT_EQ(capture.printed().find("SECRETVALUE"), std::string::npos);
}

/* The pack accessor */

TEST_F(PackTest, ReadsStopAtTheEntryEnd) {
	write_host_file(path("p.pck"), make_raw_pack({ { "before.bin", bytes_of("BEFORE") }, { "ten.bin", bytes_of("0123456789") }, { "after.bin", bytes_of("AFTER") } }));
	ASSERT_EQ(packs->add_pack(spath("p.pck"), false, 0), OK);

	Ref<FileAccess> f = FileAccess::open("res://ten.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_path(), "res://ten.bin");
	EXPECT_EQ(f->get_length(), 10u);
	uint8_t buf[4];
	EXPECT_EQ(f->get_buffer(buf, 4), 4u);
	EXPECT_EQ(f->get_buffer(buf, 4), 4u);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buf, 4), 2u);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 2), "89");
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_buffer(buf, 4), 0u);

	f->seek(10);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buf, 1), 0u);
	EXPECT_TRUE(f->eof_reached());
	f->seek(11);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buf, 4), 0u);

	f->seek_end(-3);
	EXPECT_EQ(f->get_position(), 7u);
	EXPECT_EQ(f->get_8(), '7');
	f->seek(0);
	EXPECT_EQ(f->get_32(), 0x33323130u);
}

TEST_F(PackTest, PackAccessorRefusesEveryWrite) {
	write_host_file(path("p.pck"), make_raw_pack({ { "f.bin", bytes_of("data") } }));
	ASSERT_EQ(packs->add_pack(spath("p.pck"), false, 0), OK);
	Ref<FileAccess> f = FileAccess::open("res://f.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());

	ErrorCapture capture;
	EXPECT_FALSE(f->store_8(1));
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: false");
	f->flush();
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(f->resize(0), ERR_UNAVAILABLE);
	EXPECT_EQ(read_host_file(path("p.pck")), make_raw_pack({ { "f.bin", bytes_of("data") } }));
}

TEST_F(PackTest, WritableOpensGoToTheHostNotThePack) {
	write_host_file(path("p.pck"), make_raw_pack({ { path("host.txt"), bytes_of("from pack") } }));
	write_host_file(path("host.txt"), bytes_of("from host"));
	ASSERT_EQ(packs->add_pack(spath("p.pck"), false, 0), OK);
	EXPECT_EQ(read_engine_file(spath("host.txt")), bytes_of("from pack"));

	Ref<FileAccess> f = FileAccess::open(spath("host.txt"), FileAccess::READ | FileAccess::SKIP_PACK);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(from_vector(f->get_buffer(100)), bytes_of("from host"));
	f = FileAccess::open(spath("host.txt"), FileAccess::READ_WRITE);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(from_vector(f->get_buffer(100)), bytes_of("from host"));
}

/* The pack directory accessor */

TEST_F(PackTest, PackDirectoriesResolveLikePaths) {
	for (const char *p : { "res://a/b/c.txt", "res://a/b/d.txt", "res://a/top.txt", "res://z.txt" }) {
		packs->add_path("p.pck", p, 0, 0, ZERO_MD5, nullptr, false);
	}
	Ref<DirAccessPack> dap = memnew(DirAccessPack);
	DirAccessPack &da = *dap.ptr();
	ErrorCapture capture;
	EXPECT_EQ(da.change_dir(".."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da.change_dir("a/./b"), OK);
	EXPECT_EQ(da.get_current_dir(), "res://a/b");
	EXPECT_EQ(da.change_dir(".."), OK);
	EXPECT_EQ(da.get_current_dir(), "res://a");
	EXPECT_EQ(da.change_dir("missing"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da.get_current_dir(), "res://a");
	EXPECT_TRUE(da.file_exists("b/c.txt"));
	EXPECT_TRUE(da.file_exists("res://z.txt"));
	EXPECT_FALSE(da.file_exists("b/missing.txt"));
	EXPECT_TRUE(da.dir_exists("/a/b"));
	EXPECT_EQ(da.change_dir("res://"), OK);
	EXPECT_EQ(da.get_current_dir(), "res://");
	EXPECT_EQ(da.get_filesystem_type(), "PCK");
	EXPECT_EQ(da.make_dir("new"), ERR_UNAVAILABLE);
	EXPECT_EQ(da.remove("z.txt"), ERR_UNAVAILABLE);
	EXPECT_TRUE(capture.empty()) << capture.printed();

	EXPECT_EQ(list_dir("res://a"), (std::vector<std::string>{ "b/", "top.txt" }));
}

/* The resource directory as a pack */

TEST_F(PackTest, ResourceDirectoryMountsAsAPack) {
	write_host_file(path("project/icon.png"), bytes_of("png"));
	write_host_file(path("project/.hidden"), bytes_of("hidden"));
	write_host_file(path("project/scenes/main.tscn"), bytes_of("scene"));
	write_host_file(path("project/scenes/deep/more.txt"), bytes_of("more"));

	ProjectSettings settings;
	settings.set_resource_path(spath("project"));
	packs->add_pack_source(memnew(PackedSourceDirectory));

	ErrorCapture capture;
	EXPECT_EQ(packs->add_pack("res://elsewhere", false, 0), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(capture.empty()) << capture.printed();
	EXPECT_EQ(packs->add_pack("res://", false, 8), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last().message, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");

	ASSERT_EQ(packs->add_pack("res://", false, 0), OK);
	EXPECT_EQ(packs->get_file_count(), 4);
	for (const char *p : { "res://icon.png", "res://.hidden", "res://scenes/main.tscn", "res://scenes/deep/more.txt" }) {
		EXPECT_TRUE(packs->has_path(p)) << p;
	}
	PackedData::PackedFile entry;
	ASSERT_TRUE(packs->get_file_entry("res://icon.png", &entry));
	EXPECT_EQ(entry.size, 0u);
	EXPECT_EQ(read_engine_file("res://scenes/main.tscn"), bytes_of("scene"));
	EXPECT_EQ(list_dir("res://scenes"), (std::vector<std::string>{ "deep/", "main.tscn" }));
}

TEST_F(PackTest, PackCutShortAfterMountingReadsOnlyWhatIsThere) {
	const Bytes pack = make_raw_pack({ { "big.bin", random_bytes(1000, 4) } });
	write_host_file(path("p.pck"), pack);
	ASSERT_EQ(packs->add_pack(spath("p.pck"), false, 0), OK);
	// Keep the header and the first 100 bytes of data only.
	write_host_file(path("p.pck"), Bytes(pack.begin(), pack.begin() + 204));

	Ref<FileAccess> f = FileAccess::open("res://big.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	uint8_t buf[1000];
	EXPECT_EQ(f->get_buffer(buf, 1000), 100u);
	EXPECT_EQ(f->get_position(), 100u);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(Bytes(buf, buf + 100), Bytes(pack.begin() + 104, pack.begin() + 204));
}
