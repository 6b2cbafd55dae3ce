// A text project file from outside. A file that reads leaves the registry
// loaded; saved again and read by a fresh registry it must give every
// setting the same value (names that the text form cannot carry excepted).
// A file that does not read must leave the registry as it was.
#include "fuzz/core/fuzz_project_settings_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const String &dir = fuzz_scratch_dir();
	const String path = dir.path_join("project.orvane");
	fuzz_write_file(path, data, size);

	Dictionary loaded;
	{
		FuzzProjectSettings *settings = memnew(FuzzProjectSettings);
		const Dictionary before = settings->snapshot();
		const Error err = settings->_load_settings_text(path);
		if (err != OK) {
			if (!settings->snapshot().recursive_equal(before, 0)) {
				abort();
			}
			memdelete(settings);
			return 0;
		}
		loaded = settings->snapshot();
		// Saved files carry the current version, whose upgrade on the next read
		// turns this old setting into another: it cannot come back as it was.
		loaded.erase("application/boot_splash/fullsize");
		const String saved = dir.path_join("saved.orvane");
		if (settings->save_custom(saved) != OK) {
			abort();
		}
		memdelete(settings);

		// Category names are written unencoded and keys may hold characters the
		// reader drops, so only plain names must come back; every read must be safe.
		FuzzProjectSettings *again = memnew(FuzzProjectSettings);
		if (again->_load_settings_text(saved) == OK && !fuzz_holds_all(again->snapshot(), loaded)) {
			bool plain_keys = true;
			for (const Variant &key : loaded.keys()) {
				const String name = key;
				for (int i = 0; i < name.length() && plain_keys; i++) {
					plain_keys = name[i] > 32 && name[i] < 127 && name[i] != '[' && name[i] != ']' && name[i] != '"' && name[i] != ';' && name[i] != '=';
				}
			}
			if (plain_keys) {
				abort();
			}
		}
		memdelete(again);
	}
	return 0;
}
