#pragma once

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

#include <cstdint>

// The engine-wide map from stable 64-bit resource ids to resource paths, and
// the "uid://" text form of the ids. Every map operation holds one recursive
// lock, so loads on worker threads may resolve ids while others change them.
class ResourceUID : public Object {
	OVCLASS(ResourceUID, Object);

public:
	typedef int64_t ID;
	static constexpr ID INVALID_ID = -1;

private:
	static ResourceUID *singleton;

	mutable Mutex mutex;
	HashMap<ID, String> unique_ids;
	HashMap<String, ID> reverse_map;
	// Unknown ids are reported only once ids are expected to be known.
	bool ids_known = false;

public:
	// Fills and consults the path-to-id map; off until start-up turns it on.
	bool use_reverse_map = false;

	static ResourceUID *get_singleton() { return singleton; }

	static String id_to_text(ID p_id);
	static ID text_to_id(const String &p_text);

	bool has_id(ID p_id) const;
	void add_id(ID p_id, const String &p_path);
	void set_id(ID p_id, const String &p_path);
	String get_id_path(ID p_id) const;
	void remove_id(ID p_id);
	ID lookup_path_id(const String &p_path) const;

	// The path registered for a "uid://" text.
	static String uid_to_path(const String &p_uid);
	// The "uid://" text of the id registered for a path, or the path itself.
	static String path_to_uid(const String &p_path);
	// A "uid://" text resolved to its path; any other text unchanged.
	static String ensure_path(const String &p_uid_or_path);

	ResourceUID();
	~ResourceUID() override;
};
