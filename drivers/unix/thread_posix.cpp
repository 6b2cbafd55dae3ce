#include "drivers/unix/thread_posix.h"

#include "core/os/thread.h"
#include "core/string/ustring.h"

#include <pthread.h>

#include <cstring>

namespace {

// Linux keeps at most 15 bytes of a thread's name; a longer name is cut at a
// whole UTF-8 sequence rather than refused.
Error set_name(const String &p_name) {
	CharString utf8 = p_name.to_utf8();
	const char *text = utf8.get_data();
	char name[16] = {};
	size_t length = 0;
	for (size_t i = 0; text[i] != '\0' && i < 15; i++) {
		length = i + 1;
	}
	while (length > 0 && length < strlen(text) && (uint8_t(text[length]) & 0xC0) == 0x80) {
		length--; // Do not split a multi-byte character.
	}
	memcpy(name, text, length);
	return pthread_setname_np(pthread_self(), name) == 0 ? OK : ERR_INVALID_PARAMETER;
}

} // namespace

void init_thread_posix() {
	Thread::PlatformFunctions functions;
	functions.set_name = set_name;
	Thread::set_platform_functions(functions);
}
