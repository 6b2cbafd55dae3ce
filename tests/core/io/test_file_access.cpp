#include "core/io/file_access.h"

#include "core/config/project_settings.h"
#include "core/crypto/crypto_core.h"
#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "tests/core/error_capture.h"
#include "tests/core/io/file_access_test_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

namespace {

// Exposes what the base keeps protected, to check which creator answered and
// how paths resolve.
class ProbeAccess : public FileAccessUnix {
	OVCLASS(ProbeAccess, FileAccessUnix);

public:
	AccessType type() const { return get_access_type(); }
	String resolve(const String &p_path) const { return resolve_path(p_path); }
};

Ref<ProbeAccess> probe(FileAccess::AccessType p_type) {
	Ref<FileAccess> fa = FileAccess::create(p_type);
	return Ref<ProbeAccess>(fa);
}

// A memory file whose reads never return more than 100 bytes at once.
class ShortReadAccess : public FileAccessMemory {
	OVCLASS(ShortReadAccess, FileAccessMemory);

public:
	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override {
		return FileAccessMemory::get_buffer(p_dst, p_length < 100 ? p_length : 100);
	}
};

// A pack source that serves every entry from one buffer in memory.
class MemoryPackSource : public PackSource {
public:
	std::vector<uint8_t> content;
	bool short_reads = false;
	int opens = 0;

	bool try_open_pack(const String &, bool, uint64_t) override { return false; }
	Ref<FileAccess> get_file(const String &, PackedData::PackedFile *) override {
		opens++;
		Ref<FileAccessMemory> f;
		if (short_reads) {
			f = Ref<FileAccessMemory>(memnew(ShortReadAccess));
		} else {
			f.instantiate();
		}
		f->open_custom(content.data(), content.size());
		return f;
	}
};

const uint8_t NO_MD5[16] = {};

std::vector<uint8_t> file_bytes(const Ref<FileAccess> &p_file) {
	p_file->seek(0);
	return bytes_of(p_file->get_buffer(int64_t(p_file->get_length())));
}

} // namespace

/* Typed values. */

TEST_F(HostFilesTest, TypedValuesFollowTheByteOrder) {
	struct Case {
		bool big_endian;
		std::vector<uint8_t> bytes;
	};
	const Case cases[] = {
		{ false, { 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0x02, 0xC0, 0xAB } },
		{ true, { 0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x3F, 0xC0, 0x00, 0x00, 0xC0, 0x02, 0, 0, 0, 0, 0, 0, 0xAB } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.big_endian ? "big-endian" : "little-endian");
		Error err;
		Ref<FileAccess> f = FileAccess::open(path("typed.bin"), FileAccess::WRITE_READ, &err);
		ASSERT_EQ(err, OK);
		ASSERT_TRUE(f.is_valid());
		EXPECT_FALSE(f->is_big_endian());
		f->set_big_endian(c.big_endian);
		EXPECT_TRUE(f->store_16(0x1234));
		EXPECT_TRUE(f->store_32(0x12345678));
		EXPECT_TRUE(f->store_64(0x0102030405060708ull));
		EXPECT_TRUE(f->store_float(1.5f));
		EXPECT_TRUE(f->store_double(-2.25));
		EXPECT_TRUE(f->store_8(0xAB));
		f->flush();
		EXPECT_EQ(read_bytes("typed.bin"), c.bytes);

		f->seek(0);
		EXPECT_EQ(f->get_16(), 0x1234);
		EXPECT_EQ(f->get_32(), 0x12345678u);
		EXPECT_EQ(f->get_64(), 0x0102030405060708ull);
		EXPECT_EQ(f->get_float(), 1.5f);
		EXPECT_EQ(f->get_double(), -2.25);
		EXPECT_EQ(f->get_8(), 0xAB);
		EXPECT_FALSE(f->eof_reached());
		EXPECT_EQ(f->get_error(), OK);
	}
}

TEST_F(HostFilesTest, ShortTypedReadsFillTheMissingBytesWithZero) {
	write_bytes("short.bin", { 0x11, 0x22, 0x33 });
	Ref<FileAccess> f = FileAccess::open(path("short.bin"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_32(), 0x00332211u);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_64(), 0u);
}

TEST(FileAccessHalf, StoringTruncatesAndSaturates) {
	struct Case {
		float value;
		uint16_t bits;
	};
	const Case cases[] = {
		{ 1.0f, 0x3C00 },
		{ -2.0f, 0xC000 },
		{ 65504.0f, 0x7BFF },
		{ 65536.0f, 0x7C00 },
		{ -65536.0f, 0xFC00 },
		{ INFINITY, 0x7C00 },
		{ NAN, 0x7FFF },
		{ 1e-6f, 0x0000 },
		{ -1e-6f, 0x0000 },
		{ 1.0f + 1.0f / 1024.0f, 0x3C01 },
		{ 1.0f + 1.0f / 2048.0f, 0x3C00 }, // Dropped bits are not rounded.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		uint8_t buffer[2] = {};
		Ref<FileAccessMemory> f;
		f.instantiate();
		f->open_custom(buffer, 2);
		EXPECT_TRUE(f->store_half(c.value));
		EXPECT_EQ(uint16_t(buffer[0] | (buffer[1] << 8)), c.bits);
	}
}

TEST(FileAccessHalf, ReadingIsExact) {
	struct Case {
		uint16_t bits;
		uint32_t single_bits;
	};
	const Case cases[] = {
		{ 0x0001, 0x33800000 }, // 2^-24: the smallest subnormal, normalised.
		{ 0x03FF, 0x387FC000 }, // The largest subnormal.
		{ 0x3C00, 0x3F800000 },
		{ 0x8000, 0x80000000 },
		{ 0x7C00, 0x7F800000 },
		{ 0xFC00, 0xFF800000 },
		{ 0x7E01, 0x7FC02000 }, // The NaN payload moves up by 13 bits.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.bits);
		uint8_t buffer[2] = { uint8_t(c.bits), uint8_t(c.bits >> 8) };
		Ref<FileAccessMemory> f;
		f.instantiate();
		f->open_custom(buffer, 2);
		const float value = f->get_half();
		uint32_t bits;
		memcpy(&bits, &value, sizeof(bits));
		EXPECT_EQ(bits, c.single_bits);
	}
}

TEST(FileAccessReal, StoreRealWritesFourBytesWhileGetRealFollowsTheFlag) {
	uint8_t buffer[16] = {};
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(buffer, sizeof(buffer));
	f->real_is_double = true;
	EXPECT_TRUE(f->store_real(0.5f));
	EXPECT_EQ(f->get_position(), 4u);

	f->seek(0);
	EXPECT_TRUE(f->store_double(0.25));
	f->seek(0);
	EXPECT_EQ(f->get_real(), 0.25f);
	EXPECT_EQ(f->get_position(), 8u);

	f->real_is_double = false;
	f->seek(0);
	EXPECT_TRUE(f->store_float(3.0f));
	f->seek(0);
	EXPECT_EQ(f->get_real(), 3.0f);
	EXPECT_EQ(f->get_position(), 4u);
}

TEST(FileAccessBuffers, ByteArrayReadsCheckTheLengthAndShrinkToWhatWasRead) {
	uint8_t buffer[5] = { 1, 2, 3, 4, 5 };
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(buffer, sizeof(buffer));

	ErrorCapture capture;
	EXPECT_TRUE(f->get_buffer(int64_t(-1)).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Length of buffer cannot be smaller than 0.");

	capture.clear();
	EXPECT_TRUE(f->get_buffer(int64_t(0)).is_empty());
	EXPECT_EQ(f->get_buffer(int64_t(3)).size(), 3);
	EXPECT_EQ(bytes_of(f->get_buffer(int64_t(10))), (std::vector<uint8_t>{ 4, 5 }));
	EXPECT_TRUE(capture.empty() == false); // The memory file warns about the short read.

	EXPECT_TRUE(f->store_buffer(Vector<uint8_t>()));
}

TEST(FileAccessBuffers, AFailedReadGivesNoBytes) {
	Ref<FileAccessMemory> f;
	f.instantiate(); // Never opened: its reads fail outright.
	ErrorCapture capture;
	EXPECT_TRUE(f->get_buffer(int64_t(4)).is_empty());
	EXPECT_EQ(capture.last().error, "Parameter \"data\" is null.");
}

/* Creation and opening. */

TEST_F(HostFilesTest, OpenFailuresTravelThroughTheErrorOnly) {
	ASSERT_EQ(std::filesystem::create_directory(host("folder")), true);
	struct Case {
		const char *name;
		std::string file;
		int mode;
		Error expected;
	};
	const Case cases[] = {
		{ "missing file", "missing.txt", FileAccess::READ, ERR_FILE_NOT_FOUND },
		{ "missing folder for writing", "nowhere/new.txt", FileAccess::WRITE, ERR_FILE_NOT_FOUND },
		{ "a folder", "folder", FileAccess::READ, ERR_FILE_CANT_OPEN },
		{ "no mode", "x.txt", 0, ERR_INVALID_PARAMETER },
		{ "unknown mode", "x.txt", 4, ERR_INVALID_PARAMETER },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Error err = OK;
		EXPECT_TRUE(FileAccess::open(path(c.file), c.mode, &err).is_null());
		EXPECT_EQ(err, c.expected);
	}
	EXPECT_TRUE(capture.empty());
	EXPECT_FALSE(host_exists("x.txt"));
}

TEST_F(HostFilesTest, WritingModesCreateOrTruncateAndReadWriteKeeps) {
	write_text("f.txt", "abcdef");
	{
		Ref<FileAccess> f = FileAccess::open(path("f.txt"), FileAccess::READ_WRITE);
		ASSERT_TRUE(f.is_valid());
		f->seek(2);
		EXPECT_TRUE(f->store_string("XY"));
	}
	EXPECT_EQ(read_bytes("f.txt"), (std::vector<uint8_t>{ 'a', 'b', 'X', 'Y', 'e', 'f' }));
	{
		Ref<FileAccess> f = FileAccess::open(path("f.txt"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(f->get_length(), 0u);
	}
	EXPECT_TRUE(read_bytes("f.txt").empty());
	EXPECT_TRUE(FileAccess::exists(path("f.txt")));
	EXPECT_FALSE(FileAccess::exists(path("g.txt")));
}

TEST_F(HostFilesTest, CreationChecksTheTypeAndTheRegisteredCreator) {
	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::create(FileAccess::ACCESS_MAX).is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_access = 4 is out of bounds (ACCESS_MAX = 4).");

	// No pipe accessor is registered on this host.
	capture.clear();
	EXPECT_TRUE(FileAccess::create_for_path("pipe://a").is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"create_func[p_access]\" is null.");

	capture.clear();
	Error err = OK;
	EXPECT_TRUE(FileAccess::open("pipe://a", FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_CANT_CREATE);
}

TEST_F(HostFilesTest, ThePathPrefixChoosesTheAccessType) {
	FileAccess::make_default<ProbeAccess>(FileAccess::ACCESS_RESOURCES);
	FileAccess::make_default<ProbeAccess>(FileAccess::ACCESS_USERDATA);
	FileAccess::make_default<ProbeAccess>(FileAccess::ACCESS_FILESYSTEM);
	const struct {
		const char *path;
		FileAccess::AccessType type;
	} cases[] = {
		{ "res://a", FileAccess::ACCESS_RESOURCES },
		{ "uid://abc", FileAccess::ACCESS_RESOURCES },
		{ "user://a", FileAccess::ACCESS_USERDATA },
		{ "Res://a", FileAccess::ACCESS_FILESYSTEM },
		{ "/tmp/a", FileAccess::ACCESS_FILESYSTEM },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		Ref<ProbeAccess> fa = Ref<ProbeAccess>(FileAccess::create_for_path(c.path));
		ASSERT_TRUE(fa.is_valid());
		EXPECT_EQ(fa->type(), c.type);
	}
	FileAccessUnix::register_defaults();
}

TEST_F(HostFilesTest, ResolvePathMapsUserAndResourcePrefixes) {
	FileAccess::make_default<ProbeAccess>(FileAccess::ACCESS_RESOURCES);
	FileAccess::make_default<ProbeAccess>(FileAccess::ACCESS_USERDATA);
	FileAccess::make_default<ProbeAccess>(FileAccess::ACCESS_FILESYSTEM);

	os.user_dir = "C:/u";
	EXPECT_EQ(probe(FileAccess::ACCESS_USERDATA)->resolve("user://save.dat"), "C:/u/save.dat");
	os.user_dir = "";
	EXPECT_EQ(probe(FileAccess::ACCESS_USERDATA)->resolve("user://save.dat"), "save.dat");
	EXPECT_EQ(probe(FileAccess::ACCESS_FILESYSTEM)->resolve("a\\b"), "a/b");
	EXPECT_EQ(probe(FileAccess::ACCESS_FILESYSTEM)->resolve("user://x"), "user://x");

	// Resource paths are left alone until the project settings exist.
	EXPECT_EQ(probe(FileAccess::ACCESS_RESOURCES)->resolve("res://a/b"), "res://a/b");
	{
		ProjectSettings settings;
		settings.set_resource_path("/proj");
		EXPECT_EQ(probe(FileAccess::ACCESS_RESOURCES)->resolve("res://a/b"), "/proj/a/b");
		settings.set_resource_path("");
		EXPECT_EQ(probe(FileAccess::ACCESS_RESOURCES)->resolve("res://a/b"), "a/b");

		// An id nobody registered resolves to nothing; a registered one to its path.
		EXPECT_EQ(probe(FileAccess::ACCESS_RESOURCES)->resolve("uid://b1234"), "");
		ResourceUID uids;
		const ResourceUID::ID id = ResourceUID::text_to_id("uid://b1234");
		ASSERT_NE(id, ResourceUID::INVALID_ID);
		uids.add_id(id, "res://scene.txt");
		settings.set_resource_path("/proj");
		EXPECT_EQ(probe(FileAccess::ACCESS_RESOURCES)->resolve("uid://b1234"), "/proj/scene.txt");
	}
	FileAccessUnix::register_defaults();
}

/* The mounted packs come first. */

class PackedFilesTest : public HostFilesTest {
protected:
	MemoryPackSource source;
	PackedData *packs = nullptr;
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		HostFilesTest::SetUp();
		settings = memnew(ProjectSettings);
		settings->set_resource_path(path("project"));
		std::filesystem::create_directories(host("project/a"));
		packs = memnew(PackedData);
		source.content = { 'p', 'a', 'c', 'k' };
		packs->add_path("game.pck", "res://a/b.txt", 128, 4, NO_MD5, &source, false);
		packs->add_path("game.pck", "res://dir/c.txt", 0, 9, NO_MD5, &source, false);
	}

	void TearDown() override {
		memdelete(packs);
		memdelete(settings);
		HostFilesTest::TearDown();
	}
};

TEST_F(PackedFilesTest, ReadOnlyOpensTakeThePackEntry) {
	write_text("project/a/b.txt", "host");

	Error err = ERR_BUG;
	Ref<FileAccess> f = FileAccess::open("res://a/b.txt", FileAccess::READ, &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(f.is_valid());
	EXPECT_NE(Object::cast_to<FileAccessMemory>(f.ptr()), nullptr);
	EXPECT_EQ(file_bytes(f), source.content);
	EXPECT_EQ(source.opens, 1);

	// Any mode with the write bit, and the skip flag, go to the host file.
	for (int mode : { int(FileAccess::READ_WRITE), int(FileAccess::READ) | int(FileAccess::SKIP_PACK) }) {
		SCOPED_TRACE(mode);
		f = FileAccess::open("res://a/b.txt", mode, &err);
		EXPECT_EQ(err, OK);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(Object::cast_to<FileAccessMemory>(f.ptr()), nullptr);
		EXPECT_EQ(file_bytes(f), (std::vector<uint8_t>{ 'h', 'o', 's', 't' }));
	}
	EXPECT_EQ(source.opens, 1);

	EXPECT_TRUE(FileAccess::exists("res://a/b.txt"));
	EXPECT_TRUE(FileAccess::exists("res://a/./b.txt"));
	EXPECT_FALSE(FileAccess::exists("res://A/b.txt"));

	packs->set_disabled(true);
	f = FileAccess::open("res://a/b.txt", FileAccess::READ, &err);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(file_bytes(f), (std::vector<uint8_t>{ 'h', 'o', 's', 't' }));
	EXPECT_FALSE(FileAccess::exists("res://dir/c.txt"));
}

TEST_F(PackedFilesTest, MetadataOfPackPathsHasFixedAnswers) {
	ErrorCapture capture;
	EXPECT_EQ(FileAccess::get_modified_time("res://a/b.txt"), 0u);
	EXPECT_EQ(FileAccess::get_modified_time("res://a"), 0u);
	EXPECT_EQ(FileAccess::get_access_time("res://a/b.txt"), 0u);
	EXPECT_EQ(FileAccess::get_size("res://a/b.txt"), 4);
	EXPECT_EQ(FileAccess::get_size("res://a"), -1);
	EXPECT_EQ(FileAccess::get_size("res://dir/c.txt"), -1); // Recorded without an offset.
	EXPECT_EQ(FileAccess::get_unix_permissions("res://a/b.txt"), 0);
	EXPECT_FALSE(FileAccess::get_hidden_attribute("res://a/b.txt"));
	EXPECT_FALSE(FileAccess::get_read_only_attribute("res://a/b.txt"));
	EXPECT_TRUE(FileAccess::get_extended_attribute("res://a/b.txt", "k").is_empty());
	EXPECT_TRUE(FileAccess::get_extended_attribute_string("res://a/b.txt", "k").is_empty());
	EXPECT_TRUE(FileAccess::get_extended_attributes_list("res://a/b.txt").is_empty());

	const Error setters[] = {
		FileAccess::set_unix_permissions("res://a/b.txt", FileAccess::UNIX_READ_OWNER),
		FileAccess::set_hidden_attribute("res://a/b.txt", true),
		FileAccess::set_read_only_attribute("res://a/b.txt", true),
		FileAccess::set_extended_attribute("res://a/b.txt", "k", Vector<uint8_t>()),
		FileAccess::set_extended_attribute_string("res://a", "k", "v"),
		FileAccess::remove_extended_attribute("res://a/b.txt", "k"),
	};
	for (Error err : setters) {
		EXPECT_EQ(err, ERR_UNAVAILABLE);
	}
	EXPECT_TRUE(capture.empty());

	// Digests read the content, so they work on pack entries too.
	EXPECT_EQ(FileAccess::get_md5("res://a/b.txt"), String("pack").md5_text());
}

TEST_F(PackedFilesTest, DigestsStopAfterAShortRead) {
	source.content.assign(5000, 'z');
	source.short_reads = true;
	const std::vector<uint8_t> first(100, 'z');
	EXPECT_EQ(FileAccess::get_md5("res://a/b.txt"), String(std::string(first.begin(), first.end()).c_str()).md5_text());
}

/* Metadata of host files. */

TEST_F(HostFilesTest, MetadataOfHostFilesComesFromTheFileSystem) {
	write_text("data.bin", "abc");
	const uint64_t now = uint64_t(time(nullptr));
	const uint64_t modified = FileAccess::get_modified_time(path("data.bin"));
	EXPECT_LE(modified, now + 1);
	EXPECT_GE(modified + 60, now);
	EXPECT_GT(FileAccess::get_access_time(path("data.bin")), 0u);
	EXPECT_EQ(FileAccess::get_size(path("data.bin")), 3);

	EXPECT_EQ(FileAccess::get_modified_time(path("missing")), 0u);
	EXPECT_EQ(FileAccess::get_access_time(path("missing")), 0u);
	EXPECT_EQ(FileAccess::get_size(path("missing")), -1);

	EXPECT_EQ(FileAccess::set_unix_permissions(path("data.bin"), FileAccess::UnixPermissionFlags(0640)), OK);
	EXPECT_EQ(FileAccess::get_unix_permissions(path("data.bin")), FileAccess::UNIX_READ_OWNER | FileAccess::UNIX_WRITE_OWNER | FileAccess::UNIX_READ_GROUP);
	EXPECT_EQ(FileAccess::set_unix_permissions(path("missing"), FileAccess::UNIX_READ_OWNER), FAILED);

	write_text(".hidden", "");
	EXPECT_TRUE(FileAccess::get_hidden_attribute(path(".hidden")));
	EXPECT_FALSE(FileAccess::get_hidden_attribute(path("data.bin")));

	EXPECT_EQ(FileAccess::get_md5(path("data.bin")), "900150983cd24fb0d6963f7d28e17f72");
	EXPECT_EQ(FileAccess::get_sha256(path("data.bin")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
	write_text("empty", "");
	EXPECT_EQ(FileAccess::get_md5(path("empty")), "d41d8cd98f00b204e9800998ecf8427e");
	ErrorCapture capture;
	EXPECT_EQ(FileAccess::get_md5(path("missing")), "");
	EXPECT_EQ(FileAccess::get_sha256(path("missing")), "");
	EXPECT_TRUE(capture.empty());
}

TEST_F(HostFilesTest, DigestsOfLargeFilesCoverEveryChunk) {
	std::vector<uint8_t> data(100000);
	for (size_t i = 0; i < data.size(); i++) {
		data[i] = uint8_t(i * 7);
	}
	write_bytes("large.bin", data);
	uint8_t digest[16];
	CryptoCore::md5(data.data(), data.size(), digest);
	EXPECT_EQ(FileAccess::get_md5(path("large.bin")), String::hex_encode_buffer(digest, 16));
}

TEST_F(HostFilesTest, ExtendedAttributeStringsCarryATerminator) {
	write_text("x.txt", "x");
	const Error err = FileAccess::set_extended_attribute_string(path("x.txt"), "note", "abc");
	if (err != OK) {
		GTEST_SKIP() << "The temporary folder's file system keeps no user attributes.";
	}
	EXPECT_EQ(bytes_of(FileAccess::get_extended_attribute(path("x.txt"), "note")), (std::vector<uint8_t>{ 'a', 'b', 'c', 0 }));
	EXPECT_EQ(FileAccess::get_extended_attribute_string(path("x.txt"), "note"), "abc");
	const PackedStringArray names = FileAccess::get_extended_attributes_list(path("x.txt"));
	EXPECT_TRUE(names.has("note"));

	EXPECT_EQ(FileAccess::set_extended_attribute_string(path("x.txt"), "empty", ""), OK);
	EXPECT_TRUE(FileAccess::get_extended_attribute(path("x.txt"), "empty").is_empty());

	EXPECT_EQ(FileAccess::remove_extended_attribute(path("x.txt"), "note"), OK);
	EXPECT_TRUE(FileAccess::get_extended_attribute(path("x.txt"), "note").is_empty());
	EXPECT_FALSE(FileAccess::get_extended_attributes_list(path("x.txt")).has("note"));
	EXPECT_EQ(FileAccess::remove_extended_attribute(path("x.txt"), "note"), FAILED);
}

TEST_F(HostFilesTest, MetadataWithoutAnAccessorReportsAndFails) {
	ErrorCapture capture;
	EXPECT_EQ(FileAccess::get_modified_time("pipe://x"), 0u);
	EXPECT_EQ(capture.last().message, "Cannot create FileAccess for path 'pipe://x'.");
	EXPECT_EQ(capture.last().error, "Condition \"fa.is_null()\" is true. Returning: 0");
	EXPECT_EQ(FileAccess::get_size("pipe://x"), -1);
	EXPECT_EQ(FileAccess::set_hidden_attribute("pipe://x", true), ERR_CANT_CREATE);
	EXPECT_EQ(FileAccess::remove_extended_attribute("pipe://x", "a"), ERR_CANT_CREATE);
	EXPECT_TRUE(FileAccess::get_extended_attribute_string("pipe://x", "a").is_empty());
}

/* Whole files. */

TEST_F(HostFilesTest, WholeFileHelpersReportOnlyWithoutAnErrorOut) {
	write_text("t.txt", "h\xC3\xA9llo");
	Error err = ERR_BUG;
	EXPECT_EQ(bytes_of(FileAccess::get_file_as_bytes(path("t.txt"), &err)), (std::vector<uint8_t>{ 'h', 0xC3, 0xA9, 'l', 'l', 'o' }));
	EXPECT_EQ(err, OK);
	EXPECT_EQ(FileAccess::get_file_as_string(path("t.txt"), &err), String::utf8("h\xC3\xA9llo"));

	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::get_file_as_bytes(path("missing"), &err).is_empty());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(FileAccess::get_file_as_string(path("missing"), &err).is_empty());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(capture.empty());

	EXPECT_TRUE(FileAccess::get_file_as_bytes(path("missing")).is_empty());
	EXPECT_EQ(capture.last().message, utf8_of(vformat("Can't open file from path '%s'.", path("missing"))));
	capture.clear();
	EXPECT_TRUE(FileAccess::get_file_as_string(path("missing")).is_empty());
	EXPECT_EQ(capture.last().message, utf8_of(vformat("Can't get file as string from path '%s'.", path("missing"))));
}

/* Temporary files. */

TEST_F(HostFilesTest, TemporaryFilesGoAwayWithTheirLastReference) {
	Error err = ERR_BUG;
	String temp_path;
	{
		Ref<FileAccess> f = FileAccess::create_temp(FileAccess::WRITE_READ, "tmp", ".log", false, &err);
		ASSERT_EQ(err, OK);
		ASSERT_TRUE(f.is_valid());
		temp_path = f->get_path_absolute();
		EXPECT_TRUE(temp_path.begins_with(os.temp_dir + "/tmp-"));
		EXPECT_TRUE(temp_path.ends_with(".log"));
		EXPECT_FALSE(temp_path.ends_with("..log"));
		EXPECT_TRUE(f->store_string("scratch"));
		f->seek(0);
		EXPECT_EQ(f->get_as_text(), "scratch");
		EXPECT_TRUE(FileAccess::exists(temp_path));
	}
	EXPECT_FALSE(FileAccess::exists(temp_path));

	{
		Ref<FileAccess> f = FileAccess::create_temp(FileAccess::WRITE, "", "", true, &err);
		ASSERT_TRUE(f.is_valid());
		temp_path = f->get_path_absolute();
		// Without a prefix and extension the name is the time stamp alone.
		EXPECT_FALSE(temp_path.get_file().contains("-"));
		EXPECT_FALSE(temp_path.get_file().contains("."));
	}
	EXPECT_TRUE(FileAccess::exists(temp_path));
}

TEST_F(HostFilesTest, TemporaryFilesMadeAtTheSameTickGetDistinctNames) {
	// The test OS's clock stands still, so every name starts alike.
	Ref<FileAccess> a = FileAccess::create_temp(FileAccess::WRITE, "same");
	Ref<FileAccess> b = FileAccess::create_temp(FileAccess::WRITE, "same");
	ASSERT_TRUE(a.is_valid());
	ASSERT_TRUE(b.is_valid());
	EXPECT_NE(a->get_path_absolute(), b->get_path_absolute());
	EXPECT_EQ(b->get_path_absolute(), a->get_path_absolute() + "1");
}

TEST_F(HostFilesTest, TemporaryFileNamesMustBeValid) {
	struct Case {
		const char *prefix;
		const char *extension;
		const char *message;
	};
	const Case cases[] = {
		{ "my:prefix", "", "Error while creating temporary file: \"my:prefix\" is not a valid prefix." },
		{ "ok", "a/b", "Error while creating temporary file: \"a/b\" is not a valid extension." },
		{ " padded", "", "Error while creating temporary file: \" padded\" is not a valid prefix." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.prefix);
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, c.prefix, c.extension, false, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_BAD_PATH);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
	}
	EXPECT_TRUE(std::filesystem::is_empty(dir));
}

/* Wrapped formats. */

TEST_F(HostFilesTest, CompressedFilesOpenByPath) {
	const String file = path("packed.bin");
	{
		Ref<FileAccess> f = FileAccess::open_compressed(file, FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(FileAccess::get_open_error(), OK);
		for (int i = 0; i < 3000; i++) {
			f->store_32(uint32_t(i));
		}
	}
	const std::vector<uint8_t> raw = read_bytes("packed.bin");
	ASSERT_GE(raw.size(), 8u);
	EXPECT_EQ(std::string(raw.begin(), raw.begin() + 4), "OCPF");

	Ref<FileAccess> f = FileAccess::open_compressed(file, FileAccess::READ, FileAccess::COMPRESSION_FASTLZ);
	ASSERT_TRUE(f.is_valid());
	bool same = true;
	for (int i = 0; i < 3000; i++) {
		same = same && f->get_32() == uint32_t(i);
	}
	EXPECT_TRUE(same);

	EXPECT_TRUE(FileAccess::open_compressed(path("missing"), FileAccess::READ).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
}

TEST_F(HostFilesTest, EncryptedFilesWriteOnlyWithExactlyTheWriteMode) {
	Vector<uint8_t> key;
	key.resize(32);
	for (int i = 0; i < 32; i++) {
		key.write[i] = uint8_t(i);
	}
	const String file = path("secret.bin");
	{
		Ref<FileAccess> f = FileAccess::open_encrypted(file, FileAccess::WRITE, key);
		ASSERT_TRUE(f.is_valid());
		EXPECT_TRUE(f->store_string("classified"));
	}
	const std::vector<uint8_t> raw = read_bytes("secret.bin");
	ASSERT_GE(raw.size(), 4u);
	EXPECT_EQ(std::string(raw.begin(), raw.begin() + 4), "OVEC");

	// READ_WRITE opens for reading: the content is there to be read.
	for (FileAccess::ModeFlags mode : { FileAccess::READ, FileAccess::READ_WRITE }) {
		SCOPED_TRACE(int(mode));
		Ref<FileAccess> f = FileAccess::open_encrypted(file, mode, key);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(f->get_as_text(), "classified");
	}

	{
		Ref<FileAccess> f = FileAccess::open_encrypted_with_pass(path("pass.bin"), FileAccess::WRITE, "hunter2");
		ASSERT_TRUE(f.is_valid());
		f->store_line("line");
	}
	Ref<FileAccess> f = FileAccess::open_encrypted_with_pass(path("pass.bin"), FileAccess::READ, "hunter2");
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_line(), "line");

	EXPECT_TRUE(FileAccess::open_encrypted(path("missing"), FileAccess::READ, key).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
}

/* Script interface. */

namespace {

void register_file_access_class() {
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;
	if (!ClassDB::class_exists("RefCounted")) {
		ClassDB::register_class<RefCounted>();
	}
	ClassDB::register_abstract_class<FileAccess>();
}

Variant call_static(const char *p_method, std::initializer_list<Variant> p_args) {
	MethodBind *bind = ClassDB::get_method("FileAccess", p_method);
	EXPECT_NE(bind, nullptr) << p_method;
	if (bind == nullptr) {
		return Variant();
	}
	std::vector<Variant> args(p_args);
	std::vector<const Variant *> pointers;
	for (const Variant &arg : args) {
		pointers.push_back(&arg);
	}
	Callable::CallError ce;
	const Variant ret = bind->call(nullptr, pointers.data(), int(pointers.size()), ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

} // namespace

TEST_F(HostFilesTest, ScriptOpenRecordsItsResultForThisThreadOnly) {
	register_file_access_class();

	const Variant missing = call_static("open", { path("missing"), int64_t(FileAccess::READ) });
	EXPECT_EQ(missing.get_validated_object(), nullptr);
	EXPECT_EQ(int64_t(call_static("get_open_error", {})), int64_t(ERR_FILE_NOT_FOUND));

	Error other_thread = ERR_BUG;
	std::thread([&other_thread]() { other_thread = FileAccess::get_open_error(); }).join();
	EXPECT_EQ(other_thread, OK);

	write_text("s.txt", "abc");
	const Variant opened = call_static("open", { path("s.txt"), int64_t(FileAccess::READ) });
	EXPECT_NE(Object::cast_to<FileAccess>(opened.get_validated_object()), nullptr);
	EXPECT_EQ(int64_t(call_static("get_open_error", {})), int64_t(OK));

	// The whole-file forms record the code without printing.
	ErrorCapture capture;
	EXPECT_TRUE(PackedByteArray(call_static("get_file_as_bytes", { path("missing") })).is_empty());
	EXPECT_EQ(int64_t(call_static("get_open_error", {})), int64_t(ERR_FILE_NOT_FOUND));
	EXPECT_TRUE(capture.empty());
}

TEST_F(HostFilesTest, ScriptMethodsReachTheAccessor) {
	register_file_access_class();
	Ref<FileAccess> f = FileAccess::open(path("m.bin"), FileAccess::WRITE_READ);
	ASSERT_TRUE(f.is_valid());

	Callable::CallError ce;
	const Variant byte = int64_t(0x41);
	const Variant *args[] = { &byte };
	EXPECT_EQ(ClassDB::get_method("FileAccess", "store_8")->call(f.ptr(), args, 1, ce), Variant(true));

	// seek_end with no argument goes to the end.
	f->seek(0);
	ClassDB::get_method("FileAccess", "seek_end")->call(f.ptr(), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(f->get_position(), 1u);

	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "WRITE_READ"), 7);
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "COMPRESSION_BROTLI"), 4);
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "UNIX_SET_USER_ID"), 2048);
	EXPECT_TRUE(ClassDB::is_enum_bitfield("FileAccess", "UnixPermissionFlags"));
	EXPECT_FALSE(ClassDB::has_integer_constant("FileAccess", "SKIP_PACK"));
	EXPECT_EQ(ClassDB::get_property_setter("FileAccess", "big_endian"), StringName("set_big_endian"));
	EXPECT_FALSE(ClassDB::can_instantiate("FileAccess"));
}
