// Reading a file through a mounted content pack against reading the same
// bytes from a plain host file, both through FileAccess and with stdio.
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/pck_packer.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "drivers/unix/file_access_unix.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct PackFixture {
	std::string dir;
	std::string host_path;
	std::string pack_path;
	PackedData *packs = nullptr;
	std::vector<uint8_t> data;

	explicit PackFixture(size_t p_size) {
		// Names and class set-up need the engine's start-up steps, which a
		// benchmark binary does not run.
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Thread::make_main_thread();
		FileAccessUnix::register_defaults();
		const char *tmp = std::getenv("TMPDIR");
		std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/ov_bench_pack_XXXXXX";
		dir = mkdtemp(pattern.data()) != nullptr ? pattern : std::string("/tmp");
		host_path = dir + "/plain.bin";
		pack_path = dir + "/data.pck";
		data.resize(p_size);
		for (size_t i = 0; i < p_size; i++) {
			data[i] = uint8_t(i * 131 + 7);
		}
		FILE *f = fopen(host_path.c_str(), "wb");
		fwrite(data.data(), 1, data.size(), f);
		fclose(f);

		Ref<PCKPacker> packer;
		packer.instantiate();
		packer->pck_start(String::utf8(pack_path.c_str()));
		packer->add_file("res://bench/plain.bin", String::utf8(host_path.c_str()));
		packer->flush();

		packs = memnew(PackedData);
		packs->add_pack(String::utf8(pack_path.c_str()), false, 0);
	}

	~PackFixture() {
		memdelete(packs);
		unlink(host_path.c_str());
		unlink(pack_path.c_str());
		rmdir(dir.c_str());
	}
};

void read_whole(benchmark::State &p_state, const String &p_path, size_t p_size) {
	std::vector<uint8_t> buffer(p_size);
	for (auto _ : p_state) {
		Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
		benchmark::DoNotOptimize(f->get_buffer(buffer.data(), buffer.size()));
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(p_size));
}

void BM_PackRead_ThroughPack(benchmark::State &p_state) {
	PackFixture fixture(size_t(p_state.range(0)));
	read_whole(p_state, "res://bench/plain.bin", fixture.data.size());
}

void BM_PackRead_PlainFileAccess(benchmark::State &p_state) {
	PackFixture fixture(size_t(p_state.range(0)));
	read_whole(p_state, String::utf8(fixture.host_path.c_str()), fixture.data.size());
}

void BM_PackRead_PlainStdio(benchmark::State &p_state) {
	PackFixture fixture(size_t(p_state.range(0)));
	std::vector<uint8_t> buffer(fixture.data.size());
	for (auto _ : p_state) {
		FILE *f = fopen(fixture.host_path.c_str(), "rb");
		benchmark::DoNotOptimize(fread(buffer.data(), 1, buffer.size(), f));
		fclose(f);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(buffer.size()));
}

} // namespace

BENCHMARK(BM_PackRead_ThroughPack)->Arg(4 << 10)->Arg(1 << 20);
BENCHMARK(BM_PackRead_PlainFileAccess)->Arg(4 << 10)->Arg(1 << 20);
BENCHMARK(BM_PackRead_PlainStdio)->Arg(4 << 10)->Arg(1 << 20);
