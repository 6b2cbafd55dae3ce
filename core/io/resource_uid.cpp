#include "core/io/resource_uid.h"

#include "core/io/resource_loader.h"
#include "core/variant/variant.h"

namespace {

constexpr char32_t UID_ALPHABET[] = U"abcdefghijklmnopqrstuvwxy012345678";
constexpr uint64_t UID_BASE = 34;
constexpr const char *UID_PREFIX = "uid://";

} // namespace

ResourceUID *ResourceUID::singleton = nullptr;

String ResourceUID::id_to_text(ID p_id) {
	if (p_id < 0) {
		return "uid://<invalid>";
	}
	// Digits come least significant first; at most 13 for a 63-bit id.
	char32_t digits[16];
	int count = 0;
	uint64_t value = uint64_t(p_id);
	do {
		digits[count++] = UID_ALPHABET[value % UID_BASE];
		value /= UID_BASE;
	} while (value != 0);

	String text = UID_PREFIX;
	while (count > 0) {
		text += digits[--count];
	}
	return text;
}

ResourceUID::ID ResourceUID::text_to_id(const String &p_text) {
	if (!p_text.begins_with(UID_PREFIX) || p_text == "uid://<invalid>") {
		return INVALID_ID;
	}
	const int prefix_len = 6;
	const int len = p_text.length();
	uint64_t value = 0;
	for (int i = prefix_len; i < len; i++) {
		value *= UID_BASE;
		const char32_t c = p_text[i];
		if (c >= 'a' && c <= 'z') {
			value += c - 'a';
		} else if (c >= '0' && c <= '9') {
			value += c - '0' + 25;
		} else {
			return INVALID_ID;
		}
	}
	return ID(value & 0x7FFFFFFFFFFFFFFFULL);
}

bool ResourceUID::has_id(ID p_id) const {
	MutexLock lock(mutex);
	return unique_ids.has(p_id);
}

void ResourceUID::add_id(ID p_id, const String &p_path) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(unique_ids.has(p_id));
	unique_ids[p_id] = p_path;
	if (use_reverse_map) {
		reverse_map[p_path] = p_id;
	}
	ids_known = true;
}

void ResourceUID::set_id(ID p_id, const String &p_path) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	String &stored = unique_ids[p_id];
	if (stored == p_path) {
		return;
	}
	stored = p_path;
	if (use_reverse_map) {
		reverse_map[p_path] = p_id;
	}
}

String ResourceUID::get_id_path(ID p_id) const {
	ERR_FAIL_COND_V_MSG(p_id == INVALID_ID, String(), "Invalid UID.");
	MutexLock lock(mutex);
	HashMap<ID, String>::ConstIterator found = unique_ids.find(p_id);
	if (!found) {
		if (ids_known) {
			ERR_PRINT(vformat("Unrecognized UID: \"%s\".", id_to_text(p_id)));
		}
		return String();
	}
	return found->value;
}

void ResourceUID::remove_id(ID p_id) {
	MutexLock lock(mutex);
	HashMap<ID, String>::Iterator found = unique_ids.find(p_id);
	ERR_FAIL_COND(!found);
	if (use_reverse_map) {
		reverse_map.erase(found->value);
	}
	unique_ids.remove(found);
}

ResourceUID::ID ResourceUID::lookup_path_id(const String &p_path) const {
	MutexLock lock(mutex);
	HashMap<String, ID>::ConstIterator found = reverse_map.find(p_path);
	return found ? found->value : INVALID_ID;
}

String ResourceUID::uid_to_path(const String &p_uid) {
	ERR_FAIL_NULL_V(singleton, String());
	return singleton->get_id_path(text_to_id(p_uid));
}

String ResourceUID::path_to_uid(const String &p_path) {
	const ID id = ResourceLoader::get_resource_uid(p_path);
	if (id == INVALID_ID) {
		return p_path;
	}
	return id_to_text(id);
}

String ResourceUID::ensure_path(const String &p_uid_or_path) {
	if (p_uid_or_path.begins_with(UID_PREFIX)) {
		return uid_to_path(p_uid_or_path);
	}
	return p_uid_or_path;
}

ResourceUID::ResourceUID() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
}

ResourceUID::~ResourceUID() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
