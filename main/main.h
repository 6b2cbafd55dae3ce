#pragma once

#include <string>

// Start-up and the main loop of the runtime.
class Main {
public:
	// "4.7.2-stable (custom_build)": major.minor, ".patch" only when the patch
	// is not 0, then "-status (build)".
	static std::string get_version_string();
	// The engine's name and version record, one "key: value" line each.
	static std::string get_version_record_text();
};
