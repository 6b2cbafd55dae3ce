#pragma once

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <atomic>

// A parsed path of node names and property subnames ("Player/Sprite:modulate:a"),
// held as a handle to shared, reference-counted path data. The names are
// interned, so comparing two paths compares names by identity; the joined text
// and the hash are cached in the shared data on first use.
class NodePath {
	struct Data {
		std::atomic<uint32_t> refcount{ 1 };
		Vector<StringName> path;
		Vector<StringName> subpath;
		StringName concatenated_path;
		StringName concatenated_subpath;
		bool absolute = false;
		mutable bool hash_cache_valid = false;
		mutable uint32_t hash_cache = 0;
	};

	mutable Data *data = nullptr;

	void unref();
	void _update_hash_cache() const;
	void _simplify();
	int get_total_name_count() const;

public:
	bool is_absolute() const;
	int get_name_count() const;
	StringName get_name(int p_idx) const;
	int get_subname_count() const;
	StringName get_subname(int p_idx) const;
	Vector<StringName> get_names() const;
	Vector<StringName> get_subnames() const;
	StringName get_concatenated_names() const;
	StringName get_concatenated_subnames() const;

	_FORCE_INLINE_ bool is_empty() const { return !data; }

	// 0 for the empty path; otherwise cached in the shared data.
	uint32_t hash() const;

	// The relative path from this absolute path to the absolute p_np.
	NodePath rel_path_to(const NodePath &p_np) const;
	// The whole path as subnames: "a/b:c" gives ":a/b:c".
	NodePath get_as_property_path() const;
	// Elements [p_begin, p_end) of the names followed by the subnames; negative
	// indices count from the end.
	NodePath slice(int p_begin, int p_end = INT32_MAX) const;

	// These two edit the shared data: every copy of this path sees the change.
	// Drops "." names and "name/.." pairs.
	NodePath simplified() const;
	void prepend_dot();

	operator String() const;

	bool operator==(const NodePath &p_path) const;
	bool operator!=(const NodePath &p_path) const;
	void operator=(const NodePath &p_path);

	NodePath(const Vector<StringName> &p_path, bool p_absolute);
	NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute);
	NodePath(const NodePath &p_path);
	NodePath(const String &p_path);
	NodePath(const char *p_path) :
			NodePath(String(p_path)) {}
	NodePath() {}
	~NodePath();
};

template <>
struct is_zero_constructible<NodePath> : std::true_type {};
