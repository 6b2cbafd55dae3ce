// Bytes of a file read through the text and record helpers of FileAccess over a
// memory file: lines, words, CSV records, pascal strings and stored values.
// Every reader must stay inside the buffer and end: each call either moves the
// cursor or reaches the end.
#include "core/io/file_access_memory.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "fuzz/core/fuzz_core_setup.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();

	if (size < 1 || size > (1 << 16)) {
		return 0;
	}
	// The first byte picks the reader and the byte order; the rest is the file.
	const uint8_t selector = data[0];
	std::vector<uint8_t> file(data + 1, data + size);

	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(file.data(), file.size());
	f->set_big_endian((selector & 0x80) != 0);

	// Every call consumes at least one byte until the end, so this bounds the loop.
	for (size_t calls = 0; calls <= file.size() + 1 && !f->eof_reached(); calls++) {
		switch (selector % 6) {
			case 0:
				f->get_line();
				break;
			case 1:
				f->get_word();
				break;
			case 2:
				f->get_csv_line();
				break;
			case 3:
				f->get_csv_line(";");
				break;
			case 4:
				f->get_pascal_string();
				break;
			case 5:
				f->get_var(false);
				break;
		}
	}
	f->get_as_text();
	return 0;
}
