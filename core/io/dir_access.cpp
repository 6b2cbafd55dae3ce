#include "core/io/dir_access.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/templates/local_vector.h"

#include <algorithm>
#include <cstdio>

DirAccess::CreateFunc DirAccess::create_func[ACCESS_MAX] = {};
thread_local Error DirAccess::last_open_error = OK;

static const char *const TEMP_DIR_ERROR = "Error while creating temporary directory";

/* Registry. */

void DirAccess::set_creator(AccessType p_access, CreateFunc p_create_func) {
	ERR_FAIL_INDEX(p_access, ACCESS_MAX);
	create_func[p_access] = p_create_func;
}

DirAccess::CreateFunc DirAccess::get_create_func(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	return create_func[p_access];
}

String DirAccess::get_root_host_path() const {
	switch (access_type) {
		case ACCESS_RESOURCES:
			return ProjectSettings::get_singleton() ? ProjectSettings::get_singleton()->get_resource_path() : String();
		case ACCESS_USERDATA:
			return OS::get_singleton() ? OS::get_singleton()->get_user_data_dir() : String();
		default:
			return String();
	}
}

/* Default bodies. */

String DirAccess::get_root_prefix() const {
	switch (access_type) {
		case ACCESS_RESOURCES:
			return "res://";
		case ACCESS_USERDATA:
			return "user://";
		default:
			return String();
	}
}

String DirAccess::resolve_path(const String &p_path) const {
	switch (access_type) {
		case ACCESS_RESOURCES: {
			if (ProjectSettings::get_singleton() && p_path.begins_with("res://")) {
				const String resource_path = ProjectSettings::get_singleton()->get_resource_path();
				if (!resource_path.is_empty()) {
					return p_path.replace_first("res:/", resource_path);
				}
				return p_path.replace_first("res://", "");
			}
		} break;
		case ACCESS_USERDATA: {
			if (p_path.begins_with("user://")) {
				const String data_dir = OS::get_singleton() ? OS::get_singleton()->get_user_data_dir() : String();
				if (!data_dir.is_empty()) {
					return p_path.replace_first("user:/", data_dir);
				}
				return p_path.replace_first("user://", "");
			}
		} break;
		default:
			break;
	}
	return p_path;
}

String DirAccess::drive_label(int p_index) {
	(void)p_index;
	return String();
}

int DirAccess::get_current_drive() {
	const String current = get_current_dir(true).to_lower();
	for (int i = 0; i < drive_count(); i++) {
		if (current.begins_with(drive_name(i).to_lower())) {
			return i;
		}
	}
	return 0;
}

bool DirAccess::shows_drives_as_shortcuts() {
	return false;
}

Error DirAccess::make_dir_recursive(const String &p_path) {
	if (p_path.is_empty()) {
		return OK;
	}

	String full_path;
	if (p_path.is_relative_path()) {
		full_path = get_current_dir(true).path_join(p_path);
	} else {
		full_path = p_path;
	}
	full_path = full_path.replace("\\", "/");

	String base;
	if (full_path.begins_with("res://")) {
		base = "res://";
	} else if (full_path.begins_with("user://")) {
		base = "user://";
	} else if (full_path.is_network_share_path()) {
		int pos = full_path.find("/", 2);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		pos = full_path.find("/", pos + 1);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		base = full_path.substr(0, pos + 1);
	} else if (full_path.begins_with("/")) {
		base = "/";
	} else if (full_path.contains(":/")) {
		base = full_path.substr(0, full_path.find(":/") + 2);
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}

	full_path = full_path.replace_first(base, "").simplify_path();
	const Vector<String> subdirs = full_path.split("/");

	String current = base;
	for (const String &dir : subdirs) {
		current = current.path_join(dir);
		const Error err = make_dir(current);
		if (err != OK && err != ERR_ALREADY_EXISTS) {
			ERR_FAIL_V_MSG(err, vformat("Could not create directory: '%s'.", current));
		}
	}
	return OK;
}

Error DirAccess::remove_contents_recursive() {
	LocalVector<String> dirs;
	LocalVector<String> files;

	list_dir_begin();
	String name = next_entry();
	while (!name.is_empty()) {
		if (name != "." && name != "..") {
			if (current_is_dir() && !is_link(name)) {
				dirs.push_back(name);
			} else {
				files.push_back(name);
			}
		}
		name = next_entry();
	}
	list_dir_end();

	for (const String &dir : dirs) {
		Error err = change_dir(dir);
		if (err != OK) {
			return err;
		}
		err = remove_contents_recursive();
		if (err != OK) {
			change_dir("..");
			return err;
		}
		err = change_dir("..");
		if (err != OK) {
			return err;
		}
		err = remove(get_current_dir(true).path_join(dir));
		if (err != OK) {
			return err;
		}
	}
	for (const String &file : files) {
		const Error err = remove(get_current_dir(true).path_join(file));
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

Error DirAccess::copy(const String &p_from, const String &p_to, int p_chmod_flags) {
	ERR_FAIL_COND_V_MSG(p_from == p_to, ERR_INVALID_PARAMETER, "Source and destination path are equal.");

	Error err;
	{
		Ref<FileAccess> fsrc = FileAccess::open(p_from, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_from));

		Ref<FileAccess> fdst = FileAccess::open(p_to, FileAccess::WRITE, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_to));

		fsrc->seek_end(0);
		uint64_t size = fsrc->get_position();
		fsrc->seek(0);
		err = OK;

		// One buffer, reused for every chunk, so large files never sit in memory whole.
		const uint64_t chunk = std::min<uint64_t>(size, 65536);
		Vector<uint8_t> buffer;
		buffer.resize(int64_t(chunk));
		while (size > 0) {
			if (fsrc->get_error() != OK) {
				err = fsrc->get_error();
				break;
			}
			if (fdst->get_error() != OK) {
				err = fdst->get_error();
				break;
			}
			const uint64_t n = fsrc->get_buffer(buffer.ptrw(), chunk);
			if (n == 0) {
				err = FAILED;
				break;
			}
			fdst->store_buffer(buffer.ptr(), n);
			size -= std::min(n, size);
		}
	}

	if (err == OK && p_chmod_flags != -1) {
		err = FileAccess::set_unix_permissions(p_to, FileAccess::UnixPermissionFlags(p_chmod_flags));
		// A host without Unix permissions has nothing to set.
		if (err == ERR_UNAVAILABLE) {
			err = OK;
		}
	}
	return err;
}

bool DirAccess::is_case_sensitive(const String &p_path) const {
	(void)p_path;
	return true;
}

bool DirAccess::is_bundle(const String &p_path) const {
	(void)p_path;
	return false;
}

bool DirAccess::is_equivalent(const String &p_path_a, const String &p_path_b) const {
	return p_path_a == p_path_b;
}

/* Listing. */

String DirAccess::get_next() {
	String next = next_entry();
	while (!next.is_empty()) {
		if (!include_navigational && (next == "." || next == "..")) {
			next = next_entry();
			continue;
		}
		if (!include_hidden && current_is_hidden()) {
			next = next_entry();
			continue;
		}
		return next;
	}
	return next;
}

PackedStringArray DirAccess::list_contents(bool p_want_dirs) {
	list_dir_begin();
	LocalVector<String> names;
	String name = get_next();
	while (!name.is_empty()) {
		if (current_is_dir() == p_want_dirs) {
			names.push_back(name);
		}
		name = get_next();
	}
	// Code-point order, so "B" comes before "a".
	std::sort(names.begin(), names.end(), [](const String &p_a, const String &p_b) { return p_a < p_b; });

	PackedStringArray result;
	result.resize(int64_t(names.size()));
	String *w = result.ptrw();
	for (uint32_t i = 0; i < names.size(); i++) {
		w[i] = names[i];
	}
	return result;
}

PackedStringArray DirAccess::get_files() {
	return list_contents(false);
}

PackedStringArray DirAccess::get_directories() {
	return list_contents(true);
}

/* Static helpers. */

Ref<DirAccess> DirAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, Ref<DirAccess>());
	if (create_func[p_access] == nullptr) {
		return Ref<DirAccess>();
	}
	Ref<DirAccess> da = create_func[p_access]();
	if (da.is_valid()) {
		da->access_type = p_access;
		// Only the virtual roots have a defined starting place.
		if (p_access == ACCESS_RESOURCES) {
			da->change_dir("res://");
		} else if (p_access == ACCESS_USERDATA) {
			da->change_dir("user://");
		}
	}
	return da;
}

Ref<DirAccess> DirAccess::create_by_path(const String &p_path) {
	if (p_path.begins_with("res://")) {
		return create(ACCESS_RESOURCES);
	}
	if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	return create(ACCESS_FILESYSTEM);
}

Ref<DirAccess> DirAccess::open(const String &p_path, Error *r_error) {
	Ref<DirAccess> da = create_by_path(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), nullptr, vformat("Cannot create DirAccess for path '%s'.", p_path));

	const Error err = da->change_dir(p_path);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<DirAccess>();
	}
	return da;
}

Ref<DirAccess> DirAccess::create_temp(const String &p_prefix, bool p_keep, Error *r_error) {
	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		if (r_error) {
			*r_error = ERR_FILE_BAD_PATH;
		}
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: \"%s\" is not a valid prefix.", TEMP_DIR_ERROR, p_prefix));
	}

	const String temp_dir = OS::get_singleton() ? OS::get_singleton()->get_temp_dir() : String();
	Error err = OK;
	Ref<DirAccess> da = temp_dir.is_empty() ? Ref<DirAccess>() : open(temp_dir, &err);
	if (da.is_null()) {
		if (r_error) {
			*r_error = err != OK ? err : ERR_CANT_OPEN;
		}
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: cannot open the system temporary directory '%s'.", TEMP_DIR_ERROR, temp_dir));
	}

	String name;
	for (uint32_t i = 0;; i++) {
		// The local date and time as 14 digits, then the microsecond ticks.
		const OS::SystemDateTime dt = OS::get_singleton()->get_system_date_time(false);
		char stamp[64];
		snprintf(stamp, sizeof(stamp), "%04lld%02d%02d%02d%02d%02d", (long long)dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second);
		name = String(stamp) + uitos(OS::get_singleton()->get_ticks_usec());
		if (i > 0) {
			name += uitos(i);
		}
		if (!p_prefix.is_empty()) {
			name = p_prefix + "-" + name;
		}
		if (!name.is_valid_filename()) {
			if (r_error) {
				*r_error = ERR_FILE_BAD_PATH;
			}
			return Ref<DirAccess>();
		}
		if (!da->dir_exists(name)) {
			break;
		}
	}

	err = da->make_dir(name);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: could not create directory '%s'.", TEMP_DIR_ERROR, temp_dir.path_join(name)));
	}
	err = da->change_dir(name);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<DirAccess>();
	}

	da->is_temporary = true;
	da->keep_temporary = p_keep;
	da->temporary_path = da->get_current_dir(true);
	if (r_error) {
		*r_error = OK;
	}
	return da;
}

bool DirAccess::can_enter(const String &p_path) {
	Ref<DirAccess> da = create_by_path(p_path);
	return da.is_valid() && da->change_dir(p_path) == OK;
}

PackedStringArray DirAccess::get_files_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->list_contents(false);
}

PackedStringArray DirAccess::get_directories_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->list_contents(true);
}

Error DirAccess::get_open_error() {
	return last_open_error;
}

// An accessor for host paths with no change of directory.
static Ref<DirAccess> _create_filesystem() {
	DirAccess::CreateFunc func = DirAccess::get_create_func(DirAccess::ACCESS_FILESYSTEM);
	if (func == nullptr) {
		return Ref<DirAccess>();
	}
	Ref<DirAccess> da = func();
	if (da.is_valid()) {
		da->set_access_type(DirAccess::ACCESS_FILESYSTEM);
	}
	return da;
}

static String _globalize(const String &p_path) {
	return ProjectSettings::get_singleton() ? ProjectSettings::get_singleton()->globalize_path(p_path) : p_path;
}

Error DirAccess::make_dir_absolute(const String &p_path) {
	Ref<DirAccess> da = create_by_path(p_path);
	ERR_FAIL_COND_V(da.is_null(), ERR_CANT_CREATE);
	return da->make_dir(p_path);
}

Error DirAccess::make_dir_recursive_absolute(const String &p_path) {
	Ref<DirAccess> da = create_by_path(p_path);
	ERR_FAIL_COND_V(da.is_null(), ERR_CANT_CREATE);
	return da->make_dir_recursive(p_path);
}

bool DirAccess::dir_exists_absolute(const String &p_path) {
	Ref<DirAccess> da = create_by_path(p_path);
	return da.is_valid() && da->dir_exists(p_path);
}

Error DirAccess::remove_absolute(const String &p_path) {
	Ref<DirAccess> da = create_by_path(p_path);
	ERR_FAIL_COND_V(da.is_null(), ERR_CANT_CREATE);
	return da->remove(p_path);
}

Error DirAccess::copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags) {
	Ref<DirAccess> da = _create_filesystem();
	ERR_FAIL_COND_V(da.is_null(), ERR_CANT_CREATE);
	return da->copy(_globalize(p_from), _globalize(p_to), p_chmod_flags);
}

Error DirAccess::rename_absolute(const String &p_from, const String &p_to) {
	Ref<DirAccess> da = _create_filesystem();
	ERR_FAIL_COND_V(da.is_null(), ERR_CANT_CREATE);
	return da->rename(_globalize(p_from), _globalize(p_to));
}

int DirAccess::get_drive_count() {
	Ref<DirAccess> da = _create_filesystem();
	ERR_FAIL_COND_V(da.is_null(), 0);
	return da->drive_count();
}

String DirAccess::get_drive_name(int p_index) {
	Ref<DirAccess> da = _create_filesystem();
	ERR_FAIL_COND_V(da.is_null(), String());
	return da->drive_name(p_index);
}

String DirAccess::get_drive_label(int p_index) {
	Ref<DirAccess> da = _create_filesystem();
	ERR_FAIL_COND_V(da.is_null(), String());
	return da->drive_label(p_index);
}

/* Temporary directories. */

void DirAccess::_delete_temporary() {
	if (!is_temporary || keep_temporary) {
		return;
	}
	if (!can_enter(temporary_path)) {
		return;
	}
	Ref<DirAccess> da = open(temporary_path);
	if (da.is_null()) {
		return;
	}
	if (da->remove_contents_recursive() == OK) {
		remove_absolute(temporary_path);
	}
}

DirAccess::~DirAccess() {
	_delete_temporary();
}

/* Script interface. */

Ref<DirAccess> DirAccess::_open(const String &p_path) {
	Error err = OK;
	Ref<DirAccess> da = open(p_path, &err);
	last_open_error = err;
	if (err != OK) {
		return Ref<DirAccess>();
	}
	return da;
}

Ref<DirAccess> DirAccess::_create_temp(const String &p_prefix, bool p_keep) {
	return create_temp(p_prefix, p_keep, &last_open_error);
}

void DirAccess::_bind_methods() {
	const StringName cls = get_ovtype_static()->get_name();

	ClassDB::bind_static_method(cls, "open", &DirAccess::_open);
	ClassDB::bind_static_method(cls, "get_open_error", &DirAccess::get_open_error);
	ClassDB::bind_static_method(cls, "create_temp", &DirAccess::_create_temp, DEFVAL(String()), DEFVAL(false));

	ClassDB::bind_method("list_dir_begin", &DirAccess::list_dir_begin);
	ClassDB::bind_method("get_next", &DirAccess::get_next);
	ClassDB::bind_method("current_is_dir", &DirAccess::current_is_dir);
	ClassDB::bind_method("list_dir_end", &DirAccess::list_dir_end);
	ClassDB::bind_method("get_files", &DirAccess::get_files);
	ClassDB::bind_static_method(cls, "get_files_at", &DirAccess::get_files_at);
	ClassDB::bind_method("get_directories", &DirAccess::get_directories);
	ClassDB::bind_static_method(cls, "get_directories_at", &DirAccess::get_directories_at);
	ClassDB::bind_static_method(cls, "get_drive_count", &DirAccess::get_drive_count);
	ClassDB::bind_static_method(cls, "get_drive_name", &DirAccess::get_drive_name);
	ClassDB::bind_static_method(cls, "get_drive_label", &DirAccess::get_drive_label);
	ClassDB::bind_method("get_current_drive", &DirAccess::get_current_drive);
	ClassDB::bind_method("change_dir", &DirAccess::change_dir);
	ClassDB::bind_method("get_current_dir", &DirAccess::get_current_dir, DEFVAL(true));
	ClassDB::bind_method("make_dir", &DirAccess::make_dir);
	ClassDB::bind_static_method(cls, "make_dir_absolute", &DirAccess::make_dir_absolute);
	ClassDB::bind_method("make_dir_recursive", &DirAccess::make_dir_recursive);
	ClassDB::bind_static_method(cls, "make_dir_recursive_absolute", &DirAccess::make_dir_recursive_absolute);
	ClassDB::bind_method("file_exists", &DirAccess::file_exists);
	ClassDB::bind_method("dir_exists", &DirAccess::dir_exists);
	ClassDB::bind_static_method(cls, "dir_exists_absolute", &DirAccess::dir_exists_absolute);
	ClassDB::bind_method("get_space_left", &DirAccess::get_space_left);
	ClassDB::bind_method("copy", &DirAccess::copy, DEFVAL(-1));
	ClassDB::bind_static_method(cls, "copy_absolute", &DirAccess::copy_absolute, DEFVAL(-1));
	ClassDB::bind_method("rename", &DirAccess::rename);
	ClassDB::bind_static_method(cls, "rename_absolute", &DirAccess::rename_absolute);
	ClassDB::bind_method("remove", &DirAccess::remove);
	ClassDB::bind_static_method(cls, "remove_absolute", &DirAccess::remove_absolute);
	ClassDB::bind_method("is_link", &DirAccess::is_link);
	ClassDB::bind_method("read_link", &DirAccess::read_link);
	ClassDB::bind_method("create_link", &DirAccess::create_link);
	ClassDB::bind_method("is_bundle", &DirAccess::is_bundle);
	ClassDB::bind_method("set_include_navigational", &DirAccess::set_include_navigational);
	ClassDB::bind_method("get_include_navigational", &DirAccess::get_include_navigational);
	ClassDB::bind_method("set_include_hidden", &DirAccess::set_include_hidden);
	ClassDB::bind_method("get_include_hidden", &DirAccess::get_include_hidden);
	ClassDB::bind_method("get_filesystem_type", &DirAccess::get_filesystem_type);
	ClassDB::bind_method("is_case_sensitive", &DirAccess::is_case_sensitive);
	ClassDB::bind_method("is_equivalent", &DirAccess::is_equivalent);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "include_navigational"), "set_include_navigational", "get_include_navigational");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "include_hidden"), "set_include_hidden", "get_include_hidden");
}
