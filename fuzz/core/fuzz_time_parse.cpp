// ISO 8601 date and time text from outside, parsed into Unix time and into a
// date-time dictionary, and the dictionary checked and written back.
#include "core/os/thread.h"
#include "core/os/time.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Time *time = [] {
		stderr_printing_enabled = false;
		Thread::make_main_thread();
		StringName::setup();
		Variant::register_types();
		return memnew(Time);
	}();

	String text;
	text.append_utf8(reinterpret_cast<const char *>(data), int(size));
	const int64_t unix = time->get_unix_time_from_datetime_string(text);
	const Dictionary dict = time->get_datetime_dict_from_datetime_string(text, true);
	if (!dict.is_empty()) {
		time->get_datetime_string_from_datetime_dict(dict, false);
		time->get_unix_time_from_datetime_dict(dict);
	}
	// Keep the round trip within the range whose day quotient is exact.
	if (unix > -(int64_t(1) << 50) && unix < (int64_t(1) << 50)) {
		time->get_datetime_dict_from_unix_time(unix);
		time->get_datetime_string_from_unix_time(unix, true);
	}
	return 0;
}
