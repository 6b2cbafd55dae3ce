#pragma once

#include "core/error/error_list.h"

#include <string>

// Start-up and the main loop of the runtime. The entry point creates and
// initialises the platform's OS object, then calls setup (which runs setup2
// when asked), and at the end cleanup, before it finalises the OS.
class Main {
	static bool _start_success;

public:
	// "4.7.2-stable (custom_build)": major.minor, ".patch" only when the patch
	// is not 0, then "-status (build)".
	static std::string get_version_string();
	// The engine's name and version record, one "key: value" line each.
	static std::string get_version_record_text();

	// The first start-up phase: the Engine, the core types, the settings store
	// and the core settings, the translation server, the worker threads, the
	// early core singletons and the core level of the modules.
	static Error setup(bool p_second_phase = true);
	// The second phase: the servers and scene levels of the modules and the
	// rest of the core singletons.
	static Error setup2();
	// Takes down what the setup phases built, in reverse; refused (unless
	// forced) when the second phase never completed.
	static void cleanup(bool p_force = false);
};
