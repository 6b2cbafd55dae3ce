#pragma once

// Shared set-up of the pack tests: a temporary folder of the test's own, the
// host file and directory accessors, and a fresh pack registry per test.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/os/memory.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace pack_test {

using Bytes = std::vector<uint8_t>;

inline Bytes bytes_of(const std::string &p_text) {
	return Bytes(p_text.begin(), p_text.end());
}

inline Bytes random_bytes(size_t p_size, uint32_t p_seed) {
	std::mt19937 rng(p_seed);
	Bytes out(p_size);
	for (uint8_t &b : out) {
		b = uint8_t(rng());
	}
	return out;
}

inline void write_host_file(const std::string &p_path, const Bytes &p_data) {
	std::filesystem::create_directories(std::filesystem::path(p_path).parent_path());
	std::ofstream out(p_path, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char *>(p_data.data()), std::streamsize(p_data.size()));
}

inline Bytes read_host_file(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Vector<uint8_t> to_vector(const Bytes &p_data) {
	Vector<uint8_t> v;
	v.resize(int64_t(p_data.size()));
	for (size_t i = 0; i < p_data.size(); i++) {
		v.write[int64_t(i)] = p_data[i];
	}
	return v;
}

inline Bytes from_vector(const Vector<uint8_t> &p_data) {
	return Bytes(p_data.ptr(), p_data.ptr() + p_data.size());
}

// Reads a whole file through the engine (and so through the mounted packs).
inline Bytes read_engine_file(const String &p_path, Error *r_error = nullptr) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, r_error);
	if (f.is_null()) {
		return Bytes();
	}
	return from_vector(f->get_buffer(int64_t(f->get_length())));
}

// Little-endian byte writer for hand-made packs.
struct ByteWriter {
	Bytes data;
	void u8(uint8_t p_v) { data.push_back(p_v); }
	void u32(uint32_t p_v) {
		for (int i = 0; i < 4; i++) {
			data.push_back(uint8_t(p_v >> (8 * i)));
		}
	}
	void u64(uint64_t p_v) {
		for (int i = 0; i < 8; i++) {
			data.push_back(uint8_t(p_v >> (8 * i)));
		}
	}
	void raw(const Bytes &p_bytes) { data.insert(data.end(), p_bytes.begin(), p_bytes.end()); }
	void text(const std::string &p_text) { data.insert(data.end(), p_text.begin(), p_text.end()); }
	void zeros(size_t p_count) {
		for (size_t i = 0; i < p_count; i++) {
			data.push_back(0);
		}
	}
};

// One entry of a hand-made pack.
struct RawEntry {
	std::string path;
	Bytes data;
	uint32_t flags = 0;
};

// A stand-alone version-4 (or other) pack with a plain directory, its data
// stored in entry order right after the 104-byte header.
inline Bytes make_raw_pack(const std::vector<RawEntry> &p_entries, uint32_t p_version = 4, uint32_t p_major = 4, uint32_t p_minor = 7, uint32_t p_patch = 2) {
	ByteWriter w;
	w.text("OVPC");
	w.u32(p_version);
	w.u32(p_major);
	w.u32(p_minor);
	w.u32(p_patch);
	w.u32(2);
	const uint64_t file_base = 104;
	w.u64(file_base);
	const size_t dir_ofs_pos = w.data.size();
	w.u64(0);
	w.zeros(64);
	std::vector<uint64_t> offsets;
	for (const RawEntry &e : p_entries) {
		offsets.push_back(w.data.size() - file_base);
		w.raw(e.data);
	}
	const uint64_t dir_ofs = w.data.size();
	for (int i = 0; i < 8; i++) {
		w.data[dir_ofs_pos + i] = uint8_t(dir_ofs >> (8 * i));
	}
	w.u32(uint32_t(p_entries.size()));
	for (size_t i = 0; i < p_entries.size(); i++) {
		const RawEntry &e = p_entries[i];
		const size_t padded = (e.path.size() + 3) / 4 * 4;
		w.u32(uint32_t(padded));
		w.text(e.path);
		w.zeros(padded - e.path.size());
		w.u64(offsets[i]);
		w.u64(e.data.size());
		w.zeros(16);
		w.u32(e.flags);
	}
	return w.data;
}

class PackTest : public ::testing::Test {
protected:
	std::string dir;
	PackedData *packs = nullptr;

	static void SetUpTestSuite() {
		FileAccessUnix::register_defaults();
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
	}

	void SetUp() override {
		const char *tmp = std::getenv("TMPDIR");
		std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/ov_packs_XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		dir = pattern;
		packs = memnew(PackedData);
	}

	void TearDown() override {
		if (packs != nullptr) {
			memdelete(packs);
			packs = nullptr;
		}
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}

	std::string path(const std::string &p_name) const { return dir + "/" + p_name; }
	String spath(const std::string &p_name) const { return String::utf8(path(p_name).c_str()); }
};

} // namespace pack_test
