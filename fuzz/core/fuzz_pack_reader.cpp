// Content packs from outside (downloaded packs, packs appended to executables):
// mount the input as a pack and read every file it records.
#include "fuzz/core/fuzz_pack_support.h"

#include "core/os/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_pack_setup();
	const std::string path = fuzz_scratch_path(".pck");
	if (!fuzz_write_scratch(path, data, size)) {
		return 0;
	}
	PackedData *packs = memnew(PackedData);
	if (packs->add_pack(String::utf8(path.c_str()), false, 0) == OK) {
		fuzz_read_all(packs->get_root(), "res://");
	}
	memdelete(packs);
	return 0;
}
