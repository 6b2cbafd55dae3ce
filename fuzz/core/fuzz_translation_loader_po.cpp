// A gettext catalogue from outside, text or binary, read from memory.
#include "core/io/file_access_memory.h"
#include "core/io/translation_loader_po.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "fuzz/core/fuzz_core_setup.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();

	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(data, size);
	Error err = OK;
	Ref<Resource> t = TranslationLoaderPO::load_translation(f, &err);
	(void)t;
	return 0;
}
