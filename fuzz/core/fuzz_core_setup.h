#pragma once

// What every core fuzz target needs before its first input, done once: the
// main thread known, interned names and the value tables ready, and error
// reports kept off the fuzzer's output.

#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

inline void fuzz_core_setup() {
	static const bool ready = [] {
		stderr_printing_enabled = false;
		Thread::make_main_thread();
		StringName::setup();
		Variant::register_types();
		return true;
	}();
	(void)ready;
}
