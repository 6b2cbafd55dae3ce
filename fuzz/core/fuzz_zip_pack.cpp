// Zip archives mounted as packs: mount the input as an archive and read every
// entry, seeking back and forth inside it.
#include "fuzz/core/fuzz_pack_support.h"

#include "core/io/file_access_zip.h"
#include "core/os/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_pack_setup();
	const std::string path = fuzz_scratch_path(".zip");
	if (!fuzz_write_scratch(path, data, size)) {
		return 0;
	}
	PackedData *packs = memnew(PackedData);
	packs->add_pack_source(ZipArchive::get_singleton());
	if (packs->add_pack(String::utf8(path.c_str()), false, 0) == OK) {
		fuzz_read_all(packs->get_root(), "res://");
	}
	memdelete(packs);
	return 0;
}
