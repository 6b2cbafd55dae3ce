#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <cstdint>

// The engine's handle on one directory: listing, moving between directories,
// making, copying, renaming and removing files and directories, links, and
// temporary directories that vanish with their handle. Concrete accessors come
// from a registry of creation functions, one per access type: the platform's
// host accessor serves host paths, the pack accessor serves "res://" once a
// pack is mounted. A handle is used by one thread at a time.
class DirAccess : public RefCounted {
	OVCLASS(DirAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES, // "res://"
		ACCESS_USERDATA, // "user://"
		ACCESS_FILESYSTEM, // host paths
		ACCESS_MAX,
	};

	typedef Ref<DirAccess> (*CreateFunc)();

private:
	static CreateFunc create_func[ACCESS_MAX];
	// The result of the last script-facing open or create_temp on this thread.
	static thread_local Error last_open_error;

	AccessType access_type = ACCESS_FILESYSTEM;
	bool include_navigational = false;
	bool include_hidden = false;
	bool is_temporary = false;
	bool keep_temporary = false;
	String temporary_path;

	template <typename T>
	static Ref<DirAccess> _create_builtin() {
		return memnew(T);
	}

	// Removes a temporary directory with its contents when its handle goes.
	void _delete_temporary();

	// The script-facing forms of open and create_temp, which record their error
	// for get_open_error.
	static Ref<DirAccess> _open(const String &p_path);
	static Ref<DirAccess> _create_temp(const String &p_prefix = String(), bool p_keep = false);

protected:
	static void _bind_methods();

public:
	/* Registry. */

	static void set_creator(AccessType p_access, CreateFunc p_create_func);
	static CreateFunc get_create_func(AccessType p_access);
	template <typename T>
	static void make_default(AccessType p_access) {
		set_creator(p_access, &_create_builtin<T>);
	}

	AccessType get_access_type() const { return access_type; }
	void set_access_type(AccessType p_access) { access_type = p_access; }

	// The project's resource directory for ACCESS_RESOURCES, the user data
	// directory for ACCESS_USERDATA, empty for host paths.
	String get_root_host_path() const;

	/* Operations each accessor supplies or inherits. */

	// "res://", "user://" or the empty string, by access type.
	virtual String get_root_prefix() const;
	// A virtual path turned into a host path.
	virtual String resolve_path(const String &p_path) const;

	virtual Error list_dir_begin() = 0;
	// The next raw entry, "." and ".." and hidden entries included; empty at the end.
	virtual String next_entry() = 0;
	virtual bool current_is_dir() const = 0;
	virtual bool current_is_hidden() const = 0;
	virtual void list_dir_end() = 0;

	virtual int drive_count() = 0;
	virtual String drive_name(int p_index) = 0;
	virtual String drive_label(int p_index);
	virtual int get_current_drive();
	// Read by the file dialog to decide where it places its drive selector.
	virtual bool shows_drives_as_shortcuts();

	// Relative paths are relative to the current directory.
	virtual Error change_dir(const String &p_path) = 0;
	virtual String get_current_dir(bool p_include_drive = true) const = 0;
	virtual Error make_dir(const String &p_path) = 0;
	// Makes every missing level of the path; levels made before a failure stay.
	virtual Error make_dir_recursive(const String &p_path);
	// Empties the current directory; links are removed, never followed.
	virtual Error remove_contents_recursive();

	virtual bool file_exists(const String &p_path) = 0;
	virtual bool dir_exists(const String &p_path) = 0;

	virtual uint64_t get_space_left() = 0;

	// Copies one file's bytes (and its permissions unless p_chmod_flags is -1).
	virtual Error copy(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	virtual Error rename(const String &p_from, const String &p_to) = 0;
	// Removes a file or an empty directory.
	virtual Error remove(const String &p_path) = 0;

	virtual bool is_link(const String &p_path) = 0;
	virtual String read_link(const String &p_path) = 0;
	// The second path becomes a link to the first.
	virtual Error create_link(const String &p_source, const String &p_target) = 0;

	virtual String get_filesystem_type() const = 0;
	virtual bool is_case_sensitive(const String &p_path) const;
	virtual bool is_bundle(const String &p_path) const;
	// True exactly when the two strings are equal; accessors that know better
	// compare what the paths name.
	virtual bool is_equivalent(const String &p_path_a, const String &p_path_b) const;

	/* Listing built on the raw entries. */

	// The next entry, without "." and ".." and hidden entries unless asked for.
	String get_next();
	// Sorted names of the current directory's files (false) or directories (true).
	PackedStringArray list_contents(bool p_want_dirs);
	PackedStringArray get_files();
	PackedStringArray get_directories();

	void set_include_navigational(bool p_enable) { include_navigational = p_enable; }
	bool get_include_navigational() const { return include_navigational; }
	void set_include_hidden(bool p_enable) { include_hidden = p_enable; }
	bool get_include_hidden() const { return include_hidden; }

	/* Static helpers. */

	static Ref<DirAccess> create(AccessType p_access);
	static Ref<DirAccess> create_by_path(const String &p_path);
	// An accessor standing in the directory, or null (with the error in r_error).
	static Ref<DirAccess> open(const String &p_path, Error *r_error = nullptr);
	// A new directory inside the system's temporary directory, removed with
	// everything in it when the last reference to the handle goes, unless p_keep.
	static Ref<DirAccess> create_temp(const String &p_prefix, bool p_keep, Error *r_error = nullptr);
	static bool can_enter(const String &p_path);
	static PackedStringArray get_files_at(const String &p_path);
	static PackedStringArray get_directories_at(const String &p_path);
	static Error get_open_error();

	static Error make_dir_absolute(const String &p_path);
	static Error make_dir_recursive_absolute(const String &p_path);
	static bool dir_exists_absolute(const String &p_path);
	static Error remove_absolute(const String &p_path);
	static Error copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	static Error rename_absolute(const String &p_from, const String &p_to);
	static int get_drive_count();
	static String get_drive_name(int p_index);
	static String get_drive_label(int p_index);

	DirAccess() {}
	~DirAccess() override;
};
