#pragma once

// File callbacks that let the zip library read and write archives through the
// engine's own FileAccess, so an archive can lie wherever FileAccess can reach.

#include "core/io/file_access.h"
#include "core/string/ustring.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

// The general table: the opaque pointer is a Ref<FileAccess> that the caller
// owns and keeps alive while the library uses the table.
void *zipio_open(voidpf p_opaque, const char *p_fname, int p_mode);
uLong zipio_read(voidpf p_opaque, voidpf p_data, void *p_buf, uLong p_size);
uLong zipio_write(voidpf p_opaque, voidpf p_data, const void *p_buf, uLong p_size);
long zipio_tell(voidpf p_opaque, voidpf p_data);
long zipio_seek(voidpf p_opaque, voidpf p_data, uLong p_offset, int p_origin);
int zipio_close(voidpf p_opaque, voidpf p_data);
int zipio_testerror(voidpf p_opaque, voidpf p_data);

zlib_filefunc_def zipio_create_io(Ref<FileAccess> *p_data);

// The current entry's name, however long it is.
int zipio_get_current_file_name(unzFile p_zip_file, String &r_filename);
// Positions the archive on the first entry named p_filepath; UNZ_END_OF_LIST_OF_FILE
// when there is none.
int zipio_locate_file(unzFile p_zip_file, const String &p_filepath, bool p_case_sensitive);
