#include "core/io/delta_encoding.h"

#include "core/io/file_access_patched.h"
#include "tests/core/io/pack_test_helpers.h"

#include <zstd.h>

using namespace pack_test;

namespace {

// A patch rebuilding p_new from p_old, as the pack tools would write it.
Bytes make_delta(const Bytes &p_old, const Bytes &p_new, bool p_record_size = true) {
	ZSTD_CCtx *cctx = ZSTD_createCCtx();
	ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, p_record_size ? 1 : 0);
	ZSTD_CCtx_refPrefix(cctx, p_old.data(), p_old.size());
	Bytes out(ZSTD_compressBound(p_new.size()) + 5);
	out[0] = 'O';
	out[1] = 'V';
	out[2] = 'D';
	out[3] = 'L';
	out[4] = 1;
	size_t n;
	if (p_record_size) {
		n = ZSTD_compress2(cctx, out.data() + 5, out.size() - 5, p_new.data(), p_new.size());
	} else {
		// A streamed frame does not know its size up front.
		ZSTD_outBuffer ob = { out.data() + 5, out.size() - 5, 0 };
		ZSTD_inBuffer ib = { p_new.data(), p_new.size(), 0 };
		ZSTD_compressStream2(cctx, &ob, &ib, ZSTD_e_continue);
		while (ZSTD_compressStream2(cctx, &ob, &ib, ZSTD_e_end) != 0) {
		}
		n = ob.pos;
	}
	ZSTD_freeCCtx(cctx);
	out.resize(5 + n);
	return out;
}

Error decode(const Bytes &p_old, const Bytes &p_delta, Bytes *r_new = nullptr) {
	const Vector<uint8_t> old_v = to_vector(p_old);
	const Vector<uint8_t> delta_v = to_vector(p_delta);
	Vector<uint8_t> out;
	const Error err = DeltaEncoding::decode_delta(old_v.span(), delta_v.span(), out);
	if (r_new != nullptr) {
		*r_new = from_vector(out);
	}
	return err;
}

} // namespace

TEST(DeltaEncoding, PatchRebuildsTheNewFile) {
	const Bytes old_data = random_bytes(50000, 11);
	Bytes new_data = old_data;
	new_data.insert(new_data.begin() + 1000, 77, 'x');
	new_data.resize(new_data.size() - 300);
	const Bytes delta = make_delta(old_data, new_data);
	EXPECT_LT(delta.size(), 1000u);

	Bytes result;
	ASSERT_EQ(decode(old_data, delta, &result), OK);
	EXPECT_EQ(result, new_data);
}

struct BadDeltaCase {
	const char *name;
	Bytes delta;
	Error expected;
	const char *message;
};

TEST(DeltaEncoding, DamagedPatchesAreRefused) {
	const Bytes old_data = bytes_of("the old contents of the file");
	Bytes good = make_delta(old_data, bytes_of("the new contents of the file"));
	Bytes truncated_frame = good;
	truncated_frame.resize(good.size() - 4);
	Bytes huge_size = bytes_of("OVDL\x01");
	// A frame header claiming 2^40 bytes with a single empty block after it.
	const uint8_t forged[] = { 0x28, 0xB5, 0x2F, 0xFD, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00 };
	huge_size.insert(huge_size.end(), std::begin(forged), std::end(forged));

	const std::vector<BadDeltaCase> cases = {
		{ "FourBytes", bytes_of("OVDL"), ERR_INVALID_DATA, "Failed to decode delta. File size (4) is too small." },
		{ "OtherMagic", bytes_of("OVDX\x01rest"), ERR_FILE_CORRUPT, "Failed to decode delta. Header is invalid." },
		{ "VersionTwo", bytes_of("OVDL\x02rest"), ERR_FILE_UNRECOGNIZED, "Failed to decode delta. Expected version 1 but found 2." },
		{ "NoRecordedSize", make_delta(old_data, bytes_of("new"), false), FAILED, nullptr },
		{ "NotAFrame", bytes_of("OVDL\x01garbage bytes here"), FAILED, nullptr },
		{ "TruncatedFrame", truncated_frame, FAILED, nullptr },
		{ "ForgedHugeSize", huge_size, ERR_FILE_CORRUPT, nullptr },
	};
	for (const BadDeltaCase &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(decode(old_data, c.delta), c.expected) << c.name;
		ASSERT_FALSE(capture.empty()) << c.name;
		if (c.message != nullptr) {
			EXPECT_EQ(capture.last().message, c.message) << c.name;
		}
	}

	ErrorCapture capture;
	EXPECT_EQ(decode(old_data, make_delta(old_data, bytes_of("x"), false)), FAILED);
	EXPECT_EQ(capture.last().message.rfind("Failed to decode delta. Unable to find decompressed size. Zstandard reported error code ", 0), 0u) << capture.last().message;
}

/* Patched files served from packs */

class PatchedFileTest : public PackTest {};

TEST_F(PatchedFileTest, QueuedPatchesApplyInMountOrder) {
	const Bytes a = random_bytes(20000, 1);
	Bytes b = a;
	b[10] ^= 0xFF;
	b.insert(b.end(), 500, 'b');
	Bytes c = b;
	c.erase(c.begin() + 100, c.begin() + 2000);

	write_host_file(path("base.pck"), make_raw_pack({ { "f.bin", a }, { "other.bin", bytes_of("untouched") } }));
	write_host_file(path("p1.pck"), make_raw_pack({ { "f.bin", make_delta(a, b), 4 } }));
	write_host_file(path("p2.pck"), make_raw_pack({ { "f.bin", make_delta(b, c), 4 } }));
	ASSERT_EQ(packs->add_pack(spath("base.pck"), false, 0), OK);
	ASSERT_EQ(packs->add_pack(spath("p1.pck"), false, 0), OK);
	ASSERT_EQ(packs->add_pack(spath("p2.pck"), false, 0), OK);

	Ref<FileAccess> f = FileAccess::open("res://f.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_TRUE(f->is_open());
	EXPECT_EQ(f->get_path(), "");
	EXPECT_EQ(f->get_length(), c.size());
	EXPECT_EQ(from_vector(f->get_buffer(int64_t(c.size()) + 10)), c);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(read_engine_file("res://other.bin"), bytes_of("untouched"));
}

TEST_F(PatchedFileTest, CorruptPatchLeavesTheFileEmptyWithTheError) {
	write_host_file(path("base.pck"), make_raw_pack({ { "f.bin", bytes_of("base") } }));
	write_host_file(path("bad.pck"), make_raw_pack({ { "f.bin", bytes_of("OVDL\x01not a zstd frame"), 4 } }));
	ASSERT_EQ(packs->add_pack(spath("base.pck"), false, 0), OK);
	ASSERT_EQ(packs->add_pack(spath("bad.pck"), false, 0), OK);

	ErrorCapture capture;
	Ref<FileAccess> f = FileAccess::open("res://f.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_TRUE(capture.empty()) << "patching is deferred to the first read";
	EXPECT_EQ(f->get_length(), 0u);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), FAILED);
	EXPECT_EQ(f->get_8(), 0);
	EXPECT_EQ(capture.last().message, "Failed to apply delta patch (1 of 1) to \"res://f.bin\".");
}

TEST_F(PatchedFileTest, NewBaseFileDropsQueuedPatches) {
	write_host_file(path("base.pck"), make_raw_pack({ { "f.bin", bytes_of("old") } }));
	write_host_file(path("patch.pck"), make_raw_pack({ { "f.bin", make_delta(bytes_of("old"), bytes_of("patched")), 4 } }));
	write_host_file(path("replace.pck"), make_raw_pack({ { "f.bin", bytes_of("replacement") } }));
	ASSERT_EQ(packs->add_pack(spath("base.pck"), false, 0), OK);
	ASSERT_EQ(packs->add_pack(spath("patch.pck"), false, 0), OK);
	EXPECT_EQ(read_engine_file("res://f.bin"), bytes_of("patched"));
	ASSERT_EQ(packs->add_pack(spath("replace.pck"), true, 0), OK);
	EXPECT_EQ(read_engine_file("res://f.bin"), bytes_of("replacement"));
}

TEST_F(PatchedFileTest, PatchedAccessorNeedsAnOpenBase) {
	Ref<FileAccessPatched> patched;
	patched.instantiate();
	EXPECT_EQ(patched->open_custom(Ref<FileAccess>()), ERR_FILE_CANT_OPEN);
	EXPECT_FALSE(patched->is_open());
	EXPECT_EQ(patched->get_error(), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(patched->get_length(), 0u);
	patched->close();
	EXPECT_EQ(patched->get_error(), OK);
}
