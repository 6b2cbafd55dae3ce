// A binary project file ("ECFG") from outside: every count and length is
// hostile. A file that reads, saved again, must read again to the same
// values; a file that does not read must leave the registry as it was.
#include "fuzz/core/fuzz_project_settings_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const String &dir = fuzz_scratch_dir();
	const String path = dir.path_join("project.binary");
	fuzz_write_file(path, data, size);

	FuzzProjectSettings *settings = memnew(FuzzProjectSettings);
	const Dictionary before = settings->snapshot();
	const Error err = settings->_load_settings_binary(path);
	if (err != OK) {
		if (!settings->snapshot().recursive_equal(before, 0)) {
			abort();
		}
		memdelete(settings);
		return 0;
	}
	const Dictionary loaded = settings->snapshot();
	const String saved = dir.path_join("saved.binary");
	const Error save_err = settings->save_custom(saved);
	memdelete(settings);
	if (save_err != OK) {
		// Values that cannot be encoded again (objects) are refused by the writer.
		return 0;
	}
	FuzzProjectSettings *again = memnew(FuzzProjectSettings);
	if (again->_load_settings_binary(saved) != OK || !fuzz_holds_all(again->snapshot(), loaded)) {
		abort();
	}
	memdelete(again);
	return 0;
}
