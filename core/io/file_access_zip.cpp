#include "core/io/file_access_zip.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

namespace {

// The pack-archive table: read-only, each open owns a heap holder of its
// file reference.
voidpf orvane_open(voidpf /*p_opaque*/, const char *p_fname, int p_mode) {
	if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
		return nullptr;
	}
	String path;
	path.append_utf8(p_fname);
	Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
	ERR_FAIL_COND_V(f.is_null(), nullptr);

	Ref<FileAccess> *fa = memnew(Ref<FileAccess>(f));
	return fa;
}

uLong orvane_read(voidpf /*p_opaque*/, voidpf p_stream, void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_stream);
	const uint64_t read = (*fa)->get_buffer(reinterpret_cast<uint8_t *>(p_buf), p_size);
	return read == uint64_t(-1) ? 0 : uLong(read);
}

uLong orvane_write(voidpf /*p_opaque*/, voidpf /*p_stream*/, const void * /*p_buf*/, uLong /*p_size*/) {
	return 0;
}

long orvane_tell(voidpf /*p_opaque*/, voidpf p_stream) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_stream);
	return long((*fa)->get_position());
}

long orvane_seek(voidpf /*p_opaque*/, voidpf p_stream, uLong p_offset, int p_origin) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_stream);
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

int orvane_close(voidpf /*p_opaque*/, voidpf p_stream) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_stream);
	memdelete(fa);
	return 0;
}

int orvane_testerror(voidpf /*p_opaque*/, voidpf p_stream) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_stream);
	return (fa->is_valid() && (*fa)->get_error() != OK) ? 1 : 0;
}

// The zip library takes plain malloc'ed memory from Debian's build; allocation
// callbacks cannot be routed through the table, so only file I/O goes here.
zlib_filefunc_def pack_archive_io() {
	zlib_filefunc_def io;
	io.opaque = nullptr;
	io.zopen_file = orvane_open;
	io.zread_file = orvane_read;
	io.zwrite_file = orvane_write;
	io.ztell_file = orvane_tell;
	io.zseek_file = orvane_seek;
	io.zclose_file = orvane_close;
	io.zerror_file = orvane_testerror;
	return io;
}

unzFile open_archive(const String &p_path) {
	zlib_filefunc_def io = pack_archive_io();
	return unzOpen2(p_path.to_utf8().get_data(), &io);
}

// One scanned entry, recorded only once the whole directory has been read.
struct ScannedEntry {
	String path;
	unz_file_pos file_pos;
};

} // namespace

/* ZipArchive */

ZipArchive *ZipArchive::instance = nullptr;

ZipArchive *ZipArchive::get_singleton() {
	if (instance == nullptr) {
		instance = memnew(ZipArchive);
	}
	return instance;
}

ZipArchive::ZipArchive() {
	instance = this;
}

ZipArchive::~ZipArchive() {
	if (instance == this) {
		instance = nullptr;
	}
	packages.clear();
	files.clear();
}

void ZipArchive::close_handle(unzFile p_file) const {
	ERR_FAIL_NULL_MSG(p_file, "Cannot close a file if none is open.");
	unzCloseCurrentFile(p_file);
	unzClose(p_file);
}

bool ZipArchive::file_exists(const String &p_name) const {
	return files.has(p_name);
}

unzFile ZipArchive::get_file_handle(const String &p_file) const {
	ERR_FAIL_COND_V_MSG(!file_exists(p_file), nullptr, vformat("File '%s' doesn't exist.", p_file));
	const File &file = files[p_file];

	unzFile pkg = open_archive(packages[file.package].filename);
	ERR_FAIL_NULL_V_MSG(pkg, nullptr, vformat("Cannot open file '%s'.", packages[file.package].filename));

	unz_file_pos pos = file.file_pos;
	if (unzGoToFilePos(pkg, &pos) != UNZ_OK || unzOpenCurrentFile(pkg) != UNZ_OK) {
		unzClose(pkg);
		ERR_FAIL_V(nullptr);
	}
	return pkg;
}

bool ZipArchive::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	// Only whole files: an archive inside another file is not looked for.
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");

	const String ext = p_path.get_extension().to_lower();
	if (ext != "zip" && ext != "pcz") {
		return false;
	}

	unzFile zfile = open_archive(p_path);
	ERR_FAIL_NULL_V(zfile, false);

	unz_global_info64 gi;
	int err = unzGetGlobalInfo64(zfile, &gi);
	if (err != UNZ_OK) {
		unzClose(zfile);
	}
	ERR_FAIL_COND_V(err != (0), false);

	// The whole central directory is read before anything is recorded, so that
	// a damaged archive mounts nothing.
	Vector<ScannedEntry> scanned;
	bool damaged = false;
	for (uint64_t i = 0; i < gi.number_entry; i++) {
		String name;
		err = zipio_get_current_file_name(zfile, name);
		if (err != UNZ_OK) {
			damaged = true;
			break;
		}
		ScannedEntry entry;
		unzGetFilePos(zfile, &entry.file_pos);
		entry.path = "res://" + name;
		scanned.push_back(entry);

		if (i + 1 < gi.number_entry) {
			err = unzGoToNextFile(zfile);
			if (err != UNZ_OK) {
				damaged = true;
				break;
			}
		}
	}
	unzClose(zfile);
	ERR_FAIL_COND_V_MSG(damaged, false, vformat("ZIP archive \"%s\" is corrupt: its directory cannot be read (zip library error %d).", p_path, int64_t(err)));

	PackedData *pd = PackedData::get_singleton();
	ERR_FAIL_NULL_V(pd, false);

	const int pkg_num = packages.size();
	Package pkg;
	pkg.filename = p_path;
	packages.push_back(pkg);

	const uint8_t md5[16] = {};
	for (const ScannedEntry &entry : scanned) {
		File f;
		f.package = pkg_num;
		f.file_pos = entry.file_pos;
		// The registry keeps the first mounted entry unless replacing; this
		// table must answer with the same archive.
		if (p_replace_files || !files.has(entry.path)) {
			files.insert(entry.path, f);
		}
		pd->add_path(p_path, entry.path, 1, 0, md5, this, p_replace_files, false);
	}
	return true;
}

Ref<FileAccess> ZipArchive::get_file(const String &p_path, PackedData::PackedFile * /*p_file*/) {
	Ref<FileAccessZip> f = memnew(FileAccessZip);
	f->_open(p_path);
	return f;
}

/* FileAccessZip */

FileAccessZip::FileAccessZip() {
	memset(&file_info, 0, sizeof(file_info));
}

FileAccessZip::~FileAccessZip() {
	_close();
}

Error FileAccessZip::_open(const String &p_path) {
	_close();

	ZipArchive *arch = ZipArchive::get_singleton();
	ERR_FAIL_NULL_V(arch, FAILED);
	zfile = arch->get_file_handle(p_path);
	ERR_FAIL_NULL_V(zfile, FAILED);

	const int err = unzGetCurrentFileInfo64(zfile, &file_info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		arch->close_handle(zfile);
		zfile = nullptr;
	}
	ERR_FAIL_COND_V(err != (0), FAILED);
	eof = false;
	return OK;
}

Error FileAccessZip::open_internal(const String &p_path, int p_mode_flags) {
	_close();
	ERR_FAIL_COND_V(p_mode_flags & FileAccess::WRITE, FAILED);
	return _open(p_path);
}

void FileAccessZip::_close() {
	if (zfile == nullptr) {
		return;
	}
	ZipArchive *arch = ZipArchive::get_singleton();
	ERR_FAIL_NULL(arch);
	arch->close_handle(zfile);
	zfile = nullptr;
}

void FileAccessZip::close() {
	_close();
}

void FileAccessZip::seek(uint64_t p_position) {
	ERR_FAIL_NULL(zfile);
	// Debian's zip library cannot position an open entry, so the seek is made
	// from outside it: a target behind the current position reopens the entry,
	// then the bytes up to the target are decompressed and dropped.
	uint64_t current = uint64_t(unztell64(zfile));
	if (p_position < current) {
		unzCloseCurrentFile(zfile);
		if (unzOpenCurrentFile(zfile) != UNZ_OK) {
			return;
		}
		current = 0;
	}
	uint8_t scratch[512];
	while (current < p_position) {
		const uint64_t want = p_position - current < sizeof(scratch) ? p_position - current : sizeof(scratch);
		const int read = unzReadCurrentFile(zfile, scratch, unsigned(want));
		if (read <= 0) {
			break;
		}
		current += uint64_t(read);
	}
	eof = false;
}

void FileAccessZip::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(zfile);
	seek(uint64_t(int64_t(file_info.uncompressed_size) + p_position));
}

uint64_t FileAccessZip::get_position() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return uint64_t(unztell64(zfile));
}

uint64_t FileAccessZip::get_length() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return file_info.uncompressed_size;
}

bool FileAccessZip::eof_reached() const {
	ERR_FAIL_NULL_V(zfile, true);
	return eof;
}

uint64_t FileAccessZip::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_NULL_V(zfile, uint64_t(-1));
	ERR_FAIL_COND_V(!p_dst && p_length > 0, uint64_t(-1));

	eof = unzeof(zfile) == 1;
	if (eof) {
		return 0;
	}
	// The library reads at most an unsigned int's worth at a time.
	uint64_t total = 0;
	while (total < p_length) {
		const uint64_t chunk = p_length - total < uint64_t(1 << 30) ? p_length - total : uint64_t(1 << 30);
		const int64_t read = unzReadCurrentFile(zfile, p_dst + total, unsigned(chunk));
		ERR_FAIL_COND_V(read < 0, read);
		total += uint64_t(read);
		if (uint64_t(read) < chunk) {
			eof = true;
			break;
		}
	}
	return total;
}

Error FileAccessZip::get_error() const {
	if (zfile == nullptr) {
		return ERR_UNCONFIGURED;
	}
	if (eof_reached()) {
		return ERR_FILE_EOF;
	}
	return OK;
}

void FileAccessZip::flush() {
	ERR_FAIL();
}

bool FileAccessZip::store_buffer(const uint8_t * /*p_src*/, uint64_t /*p_length*/) {
	ERR_FAIL_V(false);
}
