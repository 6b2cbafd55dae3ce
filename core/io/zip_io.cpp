#include "core/io/zip_io.h"

#include "core/error/error_macros.h"
#include "core/templates/vector.h"

#include <climits>

void *zipio_open(voidpf p_opaque, const char *p_fname, int p_mode) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, nullptr);

	String fname;
	fname.append_utf8(p_fname);

	int file_access_mode = 0;
	if (p_mode & ZLIB_FILEFUNC_MODE_CREATE) {
		file_access_mode = FileAccess::WRITE_READ;
	} else {
		if (p_mode & ZLIB_FILEFUNC_MODE_READ) {
			file_access_mode |= FileAccess::READ;
		}
		if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
			file_access_mode |= FileAccess::WRITE;
		}
	}

	(*fa) = FileAccess::open(fname, file_access_mode);
	if (fa->is_null()) {
		return nullptr;
	}
	return p_opaque;
}

uLong zipio_read(voidpf /*p_opaque*/, voidpf p_data, void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_data);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	const uint64_t read = (*fa)->get_buffer(reinterpret_cast<uint8_t *>(p_buf), p_size);
	return read == uint64_t(-1) ? 0 : uLong(read);
}

uLong zipio_write(voidpf /*p_opaque*/, voidpf p_data, const void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_data);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	(*fa)->store_buffer(reinterpret_cast<const uint8_t *>(p_buf), p_size);
	return p_size;
}

long zipio_tell(voidpf /*p_opaque*/, voidpf p_data) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_data);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return long((*fa)->get_position());
}

long zipio_seek(voidpf /*p_opaque*/, voidpf p_data, uLong p_offset, int p_origin) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_data);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);

	uint64_t pos = p_offset;
	switch (p_origin) {
		case ZLIB_FILEFUNC_SEEK_CUR:
			pos = (*fa)->get_position() + p_offset;
			break;
		case ZLIB_FILEFUNC_SEEK_END:
			pos = (*fa)->get_length() + p_offset;
			break;
		default:
			break;
	}
	(*fa)->seek(pos);
	return 0;
}

int zipio_close(voidpf /*p_opaque*/, voidpf p_data) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_data);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	fa->unref();
	return 0;
}

int zipio_testerror(voidpf /*p_opaque*/, voidpf p_data) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_data);
	ERR_FAIL_NULL_V(fa, 1);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return (fa->is_valid() && (*fa)->get_error() != OK) ? 1 : 0;
}

zlib_filefunc_def zipio_create_io(Ref<FileAccess> *p_data) {
	zlib_filefunc_def io;
	io.opaque = p_data;
	io.zopen_file = zipio_open;
	io.zread_file = zipio_read;
	io.zwrite_file = zipio_write;
	io.ztell_file = zipio_tell;
	io.zseek_file = zipio_seek;
	io.zclose_file = zipio_close;
	io.zerror_file = zipio_testerror;
	return io;
}

int zipio_get_current_file_name(unzFile p_zip_file, String &r_filename) {
	constexpr uLong NAME_BUFFER_SIZE = 16384;
	Vector<char> name;
	name.resize(NAME_BUFFER_SIZE);
	unz_file_info64 info = {};
	int err = unzGetCurrentFileInfo64(p_zip_file, &info, name.ptrw(), NAME_BUFFER_SIZE, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		return err;
	}
	if (info.size_filename > NAME_BUFFER_SIZE) {
		// The library cut the name to the buffer: read again into a buffer of
		// exactly the name's length.
		name.resize(int64_t(info.size_filename));
		err = unzGetCurrentFileInfo64(p_zip_file, &info, name.ptrw(), info.size_filename, nullptr, 0, nullptr, 0);
		if (err != UNZ_OK) {
			return err;
		}
	}
	const uLong stored = info.size_filename < uLong(name.size()) ? info.size_filename : uLong(name.size());
	r_filename = String::utf8(name.ptr(), int(stored));
	return UNZ_OK;
}

int zipio_locate_file(unzFile p_zip_file, const String &p_filepath, bool p_case_sensitive) {
	int err = unzGoToFirstFile(p_zip_file);
	while (err == UNZ_OK) {
		String filename;
		err = zipio_get_current_file_name(p_zip_file, filename);
		if (err != UNZ_OK) {
			return err;
		}
		if (p_case_sensitive ? filename == p_filepath : filename.nocasecmp_to(p_filepath) == 0) {
			return UNZ_OK;
		}
		err = unzGoToNextFile(p_zip_file);
	}
	return err;
}
