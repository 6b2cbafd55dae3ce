#include "drivers/unix/file_access_unix.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <unistd.h>

namespace {

// Extended attributes of this engine live in the "user." namespace, the one an
// ordinary process may write.
const char *const XATTR_NAMESPACE = "user.";

bool stat_path(const String &p_path, struct stat *r_status) {
	return stat(p_path.to_utf8().get_data(), r_status) == 0;
}

} // namespace

void FileAccessUnix::register_defaults() {
	make_default<FileAccessUnix>(ACCESS_RESOURCES);
	make_default<FileAccessUnix>(ACCESS_USERDATA);
	make_default<FileAccessUnix>(ACCESS_FILESYSTEM);
}

void FileAccessUnix::check_errors(bool p_write) const {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");

	if (feof(f)) {
		last_error = ERR_FILE_EOF;
	} else if (ferror(f)) {
		last_error = p_write ? ERR_FILE_CANT_WRITE : ERR_FILE_CANT_READ;
		clearerr(f);
	}
}

Error FileAccessUnix::open_internal(const String &p_path, int p_mode_flags) {
	_close();

	path_src = p_path;
	path = resolve_path(p_path);

	const char *mode_string;
	switch (p_mode_flags) {
		case READ:
			mode_string = "rbe";
			break;
		case WRITE:
			mode_string = "wbe";
			break;
		case READ_WRITE:
			mode_string = "rb+e";
			break;
		case WRITE_READ:
			mode_string = "wb+e";
			break;
		default:
			return ERR_INVALID_PARAMETER;
	}

	const CharString host_path = path.to_utf8();

	// A folder opens for reading on some systems; it is never a file.
	struct stat status = {};
	if (stat(host_path.get_data(), &status) == 0 && S_ISDIR(status.st_mode)) {
		return ERR_FILE_CANT_OPEN;
	}

	f = fopen(host_path.get_data(), mode_string);
	if (f == nullptr) {
		switch (errno) {
			case ENOENT:
			case ENOTDIR:
				last_error = ERR_FILE_NOT_FOUND;
				break;
			case EACCES:
			case EPERM:
			case EROFS:
				last_error = ERR_FILE_NO_PERMISSION;
				break;
			default:
				last_error = ERR_FILE_CANT_OPEN;
				break;
		}
		return last_error;
	}

	flags = p_mode_flags;
	last_error = OK;
	return OK;
}

void FileAccessUnix::_close() {
	if (f == nullptr) {
		return;
	}
	fclose(f);
	f = nullptr;
	flags = 0;
}

bool FileAccessUnix::is_open() const {
	return f != nullptr;
}

String FileAccessUnix::get_path() const {
	return path_src;
}

String FileAccessUnix::get_path_absolute() const {
	return path;
}

void FileAccessUnix::seek(uint64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	ERR_FAIL_COND_MSG(p_position > uint64_t(INT64_MAX), "Position is beyond what the file system can address.");

	last_error = OK;
	if (fseeko(f, off_t(p_position), SEEK_SET) != 0) {
		check_errors();
	}
}

void FileAccessUnix::seek_end(int64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");

	last_error = OK;
	if (fseeko(f, off_t(p_position), SEEK_END) != 0) {
		check_errors();
	}
}

uint64_t FileAccessUnix::get_position() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");

	const off_t position = ftello(f);
	if (position < 0) {
		check_errors();
		ERR_FAIL_V(0);
	}
	return uint64_t(position);
}

uint64_t FileAccessUnix::get_length() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");

	const off_t position = ftello(f);
	ERR_FAIL_COND_V(position < 0, 0);
	ERR_FAIL_COND_V(fseeko(f, 0, SEEK_END) != 0, 0);
	const off_t size = ftello(f);
	ERR_FAIL_COND_V(size < 0, 0);
	ERR_FAIL_COND_V(fseeko(f, position, SEEK_SET) != 0, 0);
	return uint64_t(size);
}

bool FileAccessUnix::eof_reached() const {
	return last_error == ERR_FILE_EOF;
}

uint64_t FileAccessUnix::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_NULL_V_MSG(f, -1, "File must be opened before use.");
	ERR_FAIL_COND_V(p_dst == nullptr && p_length > 0, -1);
	if (p_length == 0) {
		return 0;
	}

	const uint64_t read = fread(p_dst, 1, size_t(p_length), f);
	check_errors();
	return read;
}

Error FileAccessUnix::get_error() const {
	return last_error;
}

Error FileAccessUnix::resize(int64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, FAILED, "File must be opened before use.");
	ERR_FAIL_COND_V(p_length < 0, ERR_INVALID_PARAMETER);

	fflush(f);
	if (ftruncate(fileno(f), off_t(p_length)) != 0) {
		return FAILED;
	}
	// Stay inside the file when it shrank below the position.
	const off_t position = ftello(f);
	if (position > off_t(p_length)) {
		fseeko(f, off_t(p_length), SEEK_SET);
	}
	return OK;
}

void FileAccessUnix::flush() {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	fflush(f);
}

bool FileAccessUnix::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, false, "File must be opened before use.");
	ERR_FAIL_COND_V(p_src == nullptr && p_length > 0, false);
	if (p_length == 0) {
		return true;
	}

	const bool written = fwrite(p_src, 1, size_t(p_length), f) == p_length;
	if (!written) {
		check_errors(true);
	}
	return written;
}

void FileAccessUnix::close() {
	_close();
}

bool FileAccessUnix::file_exists(const String &p_path) {
	struct stat status = {};
	if (!stat_path(resolve_path(p_path), &status)) {
		return false;
	}
	// Folders are not files; devices, pipes and sockets can be opened as files.
	return !S_ISDIR(status.st_mode);
}

uint64_t FileAccessUnix::_get_modified_time(const String &p_file) {
	struct stat status = {};
	if (!stat_path(resolve_path(p_file), &status)) {
		return 0;
	}
	return uint64_t(status.st_mtime);
}

uint64_t FileAccessUnix::_get_access_time(const String &p_file) {
	struct stat status = {};
	if (!stat_path(resolve_path(p_file), &status)) {
		return 0;
	}
	return uint64_t(status.st_atime);
}

int64_t FileAccessUnix::_get_size(const String &p_file) {
	struct stat status = {};
	if (!stat_path(resolve_path(p_file), &status) || S_ISDIR(status.st_mode)) {
		return -1;
	}
	return int64_t(status.st_size);
}

FileAccess::UnixPermissionFlags FileAccessUnix::_get_unix_permissions(const String &p_file) {
	struct stat status = {};
	if (!stat_path(resolve_path(p_file), &status)) {
		return UnixPermissionFlags(0);
	}
	return UnixPermissionFlags(status.st_mode & 07777);
}

Error FileAccessUnix::_set_unix_permissions(const String &p_file, UnixPermissionFlags p_permissions) {
	if (chmod(resolve_path(p_file).to_utf8().get_data(), mode_t(int64_t(p_permissions) & 07777)) != 0) {
		return FAILED;
	}
	return OK;
}

bool FileAccessUnix::_get_hidden_attribute(const String &p_file) {
	// Hidden on this system means a name that starts with a dot.
	return resolve_path(p_file).get_file().begins_with(".");
}

Error FileAccessUnix::_set_hidden_attribute(const String &, bool) {
	return ERR_UNAVAILABLE;
}

bool FileAccessUnix::_get_read_only_attribute(const String &) {
	return false;
}

Error FileAccessUnix::_set_read_only_attribute(const String &, bool) {
	return ERR_UNAVAILABLE;
}

Vector<uint8_t> FileAccessUnix::_get_extended_attribute(const String &p_file, const String &p_attribute_name) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), Vector<uint8_t>());

	const CharString host_path = resolve_path(p_file).to_utf8();
	const CharString name = (String(XATTR_NAMESPACE) + p_attribute_name).to_utf8();

	Vector<uint8_t> data;
	// The value may change between the size query and the read; retry then.
	for (int attempt = 0; attempt < 4; attempt++) {
		const ssize_t size = getxattr(host_path.get_data(), name.get_data(), nullptr, 0);
		if (size <= 0) {
			return Vector<uint8_t>();
		}
		data.resize(size);
		const ssize_t read = getxattr(host_path.get_data(), name.get_data(), data.ptrw(), size_t(size));
		if (read >= 0) {
			data.resize(read);
			return data;
		}
		if (errno != ERANGE) {
			break;
		}
	}
	return Vector<uint8_t>();
}

Error FileAccessUnix::_set_extended_attribute(const String &p_file, const String &p_attribute_name, const Vector<uint8_t> &p_data) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), FAILED);

	const CharString host_path = resolve_path(p_file).to_utf8();
	const CharString name = (String(XATTR_NAMESPACE) + p_attribute_name).to_utf8();
	if (setxattr(host_path.get_data(), name.get_data(), p_data.ptr(), size_t(p_data.size()), 0) != 0) {
		return FAILED;
	}
	return OK;
}

Error FileAccessUnix::_remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), FAILED);

	const CharString host_path = resolve_path(p_file).to_utf8();
	const CharString name = (String(XATTR_NAMESPACE) + p_attribute_name).to_utf8();
	if (removexattr(host_path.get_data(), name.get_data()) != 0) {
		return FAILED;
	}
	return OK;
}

PackedStringArray FileAccessUnix::_get_extended_attributes_list(const String &p_file) {
	PackedStringArray names;
	const CharString host_path = resolve_path(p_file).to_utf8();

	Vector<char> list;
	ssize_t size = -1;
	for (int attempt = 0; attempt < 4; attempt++) {
		const ssize_t wanted = listxattr(host_path.get_data(), nullptr, 0);
		if (wanted <= 0) {
			return names;
		}
		list.resize(wanted);
		size = listxattr(host_path.get_data(), list.ptrw(), size_t(wanted));
		if (size >= 0 || errno != ERANGE) {
			break;
		}
	}
	if (size <= 0) {
		return names;
	}

	// Zero-separated names; only those of our namespace, without its prefix.
	const String prefix = XATTR_NAMESPACE;
	int64_t start = 0;
	for (int64_t i = 0; i < size; i++) {
		if (list[i] != '\0') {
			continue;
		}
		const String name = String::utf8(list.ptr() + start, int(i - start));
		if (name.begins_with(prefix)) {
			names.push_back(name.substr(prefix.length()));
		}
		start = i + 1;
	}
	return names;
}

FileAccessUnix::~FileAccessUnix() {
	_close();
}
