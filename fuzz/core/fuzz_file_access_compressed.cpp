// A block-compressed file from outside, read through a memory file: the header
// after the magic, then the whole content, then seeks and reads steered by the
// input's own bytes.
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_memory.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "fuzz/core/fuzz_core_setup.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();
	if (size < 4) {
		return 0;
	}

	Ref<FileAccessMemory> memory;
	memory.instantiate();
	memory->open_custom(data, size);
	memory->seek(4);

	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	if (fac->open_after_magic(memory) != OK) {
		return 0;
	}

	const uint64_t length = fac->get_length();
	std::vector<uint8_t> buffer(4096);
	uint64_t total = 0;
	while (true) {
		const uint64_t got = fac->get_buffer(buffer.data(), buffer.size());
		if (got == uint64_t(-1) || got == 0) {
			break;
		}
		if (got > buffer.size()) {
			__builtin_trap();
		}
		total += got;
		if (total > length) {
			__builtin_trap();
		}
	}

	for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
		const uint64_t target = length == 0 ? 0 : (uint64_t(data[i]) | (uint64_t(data[i + 1]) << 8) | (uint64_t(data[i + 2]) << 16)) % (length + 1);
		fac->seek(target);
		const uint64_t got = fac->get_buffer(buffer.data(), data[i + 3] + 1);
		if (got != uint64_t(-1) && got > uint64_t(data[i + 3]) + 1) {
			__builtin_trap();
		}
	}
	return 0;
}
