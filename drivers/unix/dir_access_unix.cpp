#include "drivers/unix/dir_access_unix.h"

#include "core/string/ustring.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

// The canonical host form of a path, or an empty string when it does not exist.
static String _real_path(const String &p_path) {
	char real[PATH_MAX];
	if (realpath(p_path.to_utf8().get_data(), real) == nullptr) {
		return String();
	}
	return String::utf8(real);
}

String DirAccessUnix::_host_path(const String &p_path) const {
	String path = p_path.replace("\\", "/");
	if (path.is_relative_path()) {
		return current_dir.path_join(path);
	}
	return resolve_path(path);
}

Error DirAccessUnix::list_dir_begin() {
	list_dir_end();
	dir_stream = opendir(current_dir.to_utf8().get_data());
	if (dir_stream == nullptr) {
		return ERR_CANT_OPEN;
	}
	return OK;
}

String DirAccessUnix::next_entry() {
	if (dir_stream == nullptr) {
		return String();
	}
	const dirent *entry = readdir(dir_stream);
	if (entry == nullptr) {
		list_dir_end();
		return String();
	}

	const String name = String::utf8(entry->d_name);
	if (entry->d_type == DT_DIR) {
		_cisdir = true;
	} else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
		// Some file systems leave the type out; a link counts as what it points to.
		struct stat st;
		_cisdir = stat(current_dir.path_join(name).to_utf8().get_data(), &st) == 0 && S_ISDIR(st.st_mode);
	} else {
		_cisdir = false;
	}
	_cishidden = name.begins_with(".") && name != "." && name != "..";
	return name;
}

bool DirAccessUnix::current_is_dir() const {
	return _cisdir;
}

bool DirAccessUnix::current_is_hidden() const {
	return _cishidden;
}

void DirAccessUnix::list_dir_end() {
	if (dir_stream != nullptr) {
		closedir(dir_stream);
		dir_stream = nullptr;
	}
	_cisdir = false;
	_cishidden = false;
}

int DirAccessUnix::drive_count() {
	return 1;
}

String DirAccessUnix::drive_name(int p_index) {
	ERR_FAIL_INDEX_V(p_index, 1, String());
	return "/";
}

Error DirAccessUnix::change_dir(const String &p_dir) {
	String path = p_dir.replace("\\", "/");
	if (path.is_relative_path()) {
		path = get_current_dir(true).path_join(path);
	}
	path = resolve_path(path);

	const String target = _real_path(path);
	if (target.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	struct stat st;
	if (stat(target.to_utf8().get_data(), &st) != 0 || !S_ISDIR(st.st_mode)) {
		return ERR_INVALID_PARAMETER;
	}

	// A handle on "res://" or "user://" never leaves its root.
	const String root = get_root_host_path();
	if (!root.is_empty()) {
		const String real_root = _real_path(root);
		if (real_root.is_empty() || (target != real_root && !target.begins_with(real_root.path_join("")))) {
			return ERR_INVALID_PARAMETER;
		}
	}
	current_dir = target;
	return OK;
}

String DirAccessUnix::get_current_dir(bool p_include_drive) const {
	(void)p_include_drive;
	const String root = get_root_host_path();
	if (!root.is_empty()) {
		const String real_root = _real_path(root);
		if (!real_root.is_empty()) {
			if (current_dir == real_root) {
				return get_root_prefix();
			}
			const String root_dir = real_root.path_join("");
			if (current_dir.begins_with(root_dir)) {
				return get_root_prefix() + current_dir.substr(root_dir.length());
			}
		}
	}
	return current_dir;
}

Error DirAccessUnix::make_dir(const String &p_dir) {
	const String path = _host_path(p_dir);
	if (mkdir(path.to_utf8().get_data(), 0777) == 0) {
		return OK;
	}
	if (errno == EEXIST) {
		return ERR_ALREADY_EXISTS;
	}
	return ERR_CANT_CREATE;
}

bool DirAccessUnix::file_exists(const String &p_file) {
	struct stat st;
	return stat(_host_path(p_file).to_utf8().get_data(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirAccessUnix::dir_exists(const String &p_dir) {
	struct stat st;
	return stat(_host_path(p_dir).to_utf8().get_data(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint64_t DirAccessUnix::get_space_left() {
	struct statvfs vfs;
	if (statvfs(current_dir.to_utf8().get_data(), &vfs) != 0) {
		return 0;
	}
	return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
}

Error DirAccessUnix::rename(const String &p_from, const String &p_to) {
	const String from = _host_path(p_from);
	const String to = _host_path(p_to);
	return ::rename(from.to_utf8().get_data(), to.to_utf8().get_data()) == 0 ? OK : FAILED;
}

Error DirAccessUnix::remove(const String &p_path) {
	const CharString path = _host_path(p_path).to_utf8();
	struct stat st;
	if (lstat(path.get_data(), &st) != 0) {
		return FAILED;
	}
	const int result = S_ISDIR(st.st_mode) ? rmdir(path.get_data()) : unlink(path.get_data());
	return result == 0 ? OK : FAILED;
}

bool DirAccessUnix::is_link(const String &p_file) {
	struct stat st;
	return lstat(_host_path(p_file).to_utf8().get_data(), &st) == 0 && S_ISLNK(st.st_mode);
}

String DirAccessUnix::read_link(const String &p_file) {
	char target[PATH_MAX];
	const ssize_t len = readlink(_host_path(p_file).to_utf8().get_data(), target, sizeof(target));
	if (len <= 0 || size_t(len) >= sizeof(target)) {
		return String();
	}
	return String::utf8(target, int(len));
}

Error DirAccessUnix::create_link(const String &p_source, const String &p_target) {
	const String source = _host_path(p_source);
	const String target = _host_path(p_target);
	return symlink(source.to_utf8().get_data(), target.to_utf8().get_data()) == 0 ? OK : FAILED;
}

String DirAccessUnix::get_filesystem_type() const {
	struct statfs fs;
	if (statfs(current_dir.to_utf8().get_data(), &fs) != 0) {
		return String();
	}
	switch (uint64_t(fs.f_type)) {
		case 0xEF53:
			return "EXT";
		case 0x01021994:
			return "TMPFS";
		case 0x9123683E:
			return "BTRFS";
		case 0x58465342:
			return "XFS";
		case 0x6969:
			return "NFS";
		case 0x794C7630:
			return "OVERLAYFS";
		case 0x4D44:
			return "FAT";
		case 0x5346544E:
			return "NTFS";
		case 0x2FC12FC1:
			return "ZFS";
		case 0x65735546:
			return "FUSE";
		default:
			return String();
	}
}

bool DirAccessUnix::is_equivalent(const String &p_path_a, const String &p_path_b) const {
	struct stat st_a;
	struct stat st_b;
	if (stat(_host_path(p_path_a).to_utf8().get_data(), &st_a) != 0 || stat(_host_path(p_path_b).to_utf8().get_data(), &st_b) != 0) {
		return DirAccess::is_equivalent(p_path_a, p_path_b);
	}
	return st_a.st_dev == st_b.st_dev && st_a.st_ino == st_b.st_ino;
}

DirAccessUnix::DirAccessUnix() {
	char cwd[PATH_MAX];
	if (getcwd(cwd, sizeof(cwd)) != nullptr) {
		current_dir = String::utf8(cwd);
	} else {
		current_dir = "/";
	}
}

DirAccessUnix::~DirAccessUnix() {
	list_dir_end();
}
