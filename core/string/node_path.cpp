#include "core/string/node_path.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"

// Takes a reference on shared data unless its count already dropped to 0 (the
// data is being freed by its last holder on another thread).
static bool node_path_data_reference(std::atomic<uint32_t> &r_count) {
	uint32_t current = r_count.load(std::memory_order_acquire);
	while (current != 0) {
		if (r_count.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			return true;
		}
	}
	return false;
}

void NodePath::unref() {
	if (data && data->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		memdelete(data);
	}
	data = nullptr;
}

void NodePath::_update_hash_cache() const {
	StringName names = get_concatenated_names();
	StringName subnames = get_concatenated_subnames();
	const uint64_t names_hash = names.hash();
	const uint64_t subnames_hash = subnames.hash();
	uint32_t h = hash_one_uint64((names_hash << 32) | subnames_hash);
	if (!data->absolute) {
		h = ~h;
	}
	data->hash_cache = h;
	data->hash_cache_valid = true;
}

uint32_t NodePath::hash() const {
	if (!data) {
		return 0;
	}
	if (!data->hash_cache_valid) {
		_update_hash_cache();
	}
	return data->hash_cache;
}

bool NodePath::is_absolute() const {
	if (!data) {
		return false;
	}
	return data->absolute;
}

int NodePath::get_name_count() const {
	if (!data) {
		return 0;
	}
	return int(data->path.size());
}

StringName NodePath::get_name(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->path.size(), StringName());
	return data->path[p_idx];
}

int NodePath::get_subname_count() const {
	if (!data) {
		return 0;
	}
	return int(data->subpath.size());
}

StringName NodePath::get_subname(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->subpath.size(), StringName());
	return data->subpath[p_idx];
}

Vector<StringName> NodePath::get_names() const {
	if (data) {
		return data->path;
	}
	return Vector<StringName>();
}

Vector<StringName> NodePath::get_subnames() const {
	if (data) {
		return data->subpath;
	}
	return Vector<StringName>();
}

static String join_names(const Vector<StringName> &p_names, const char *p_separator) {
	String joined;
	for (int64_t i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			joined += p_separator;
		}
		joined += String(p_names[i]);
	}
	return joined;
}

StringName NodePath::get_concatenated_names() const {
	ERR_FAIL_NULL_V(data, StringName());
	if (!data->concatenated_path) {
		data->concatenated_path = StringName(join_names(data->path, "/"));
	}
	return data->concatenated_path;
}

StringName NodePath::get_concatenated_subnames() const {
	ERR_FAIL_NULL_V(data, StringName());
	if (!data->concatenated_subpath) {
		data->concatenated_subpath = StringName(join_names(data->subpath, ":"));
	}
	return data->concatenated_subpath;
}

NodePath::operator String() const {
	if (!data) {
		return String();
	}

	String ret;
	if (data->absolute) {
		ret = "/";
	}
	ret += String(get_concatenated_names());

	String subpath = String(get_concatenated_subnames());
	if (!subpath.is_empty()) {
		ret += ":" + subpath;
	}
	return ret;
}

bool NodePath::operator==(const NodePath &p_path) const {
	if (data == p_path.data) {
		return true;
	}
	if (!data || !p_path.data) {
		return false;
	}
	if (data->hash_cache_valid && p_path.data->hash_cache_valid && data->hash_cache != p_path.data->hash_cache) {
		return false;
	}
	if (data->absolute != p_path.data->absolute) {
		return false;
	}

	const int64_t path_size = data->path.size();
	if (path_size != p_path.data->path.size()) {
		return false;
	}
	const int64_t subpath_size = data->subpath.size();
	if (subpath_size != p_path.data->subpath.size()) {
		return false;
	}

	const StringName *l_path = data->path.ptr();
	const StringName *r_path = p_path.data->path.ptr();
	for (int64_t i = 0; i < path_size; i++) {
		if (l_path[i] != r_path[i]) {
			return false;
		}
	}

	const StringName *l_subpath = data->subpath.ptr();
	const StringName *r_subpath = p_path.data->subpath.ptr();
	for (int64_t i = 0; i < subpath_size; i++) {
		if (l_subpath[i] != r_subpath[i]) {
			return false;
		}
	}
	return true;
}

bool NodePath::operator!=(const NodePath &p_path) const {
	return !(*this == p_path);
}

void NodePath::operator=(const NodePath &p_path) {
	if (this == &p_path) {
		return;
	}
	unref();
	if (p_path.data && node_path_data_reference(p_path.data->refcount)) {
		data = p_path.data;
	}
}

NodePath::NodePath(const Vector<StringName> &p_path, bool p_absolute) {
	if (p_path.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->absolute = p_absolute;
	data->path = p_path;
}

NodePath::NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute) {
	if (p_path.is_empty() && p_subpath.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->absolute = p_absolute;
	data->path = p_path;
	data->subpath = p_subpath;
}

NodePath::NodePath(const NodePath &p_path) {
	if (p_path.data && node_path_data_reference(p_path.data->refcount)) {
		data = p_path.data;
	}
}

NodePath::NodePath(const String &p_path) {
	if (p_path.is_empty()) {
		return;
	}

	const String path = p_path;
	const int len = path.length();
	const bool absolute = (path[0] == '/');

	// Everything after the first ':' is the property path; a '/' there is part
	// of a subname.
	const int colon = path.find_char(':');
	const int node_end = colon == -1 ? len : colon;
	Vector<StringName> subpath;
	if (colon != -1) {
		int subpath_start = colon + 1;
		for (int j = colon + 1; j <= len; j++) {
			const char32_t c = (j == len) ? U'\0' : path[j];
			if (c != ':' && c != 0) {
				continue;
			}
			if (j == subpath_start) {
				// An empty subname is allowed only as a trailing ':'.
				if (c == 0) {
					break;
				}
				ERR_FAIL_MSG(vformat("Invalid NodePath '%s'.", p_path));
			}
			subpath.push_back(StringName(path.substr(subpath_start, j - subpath_start)));
			subpath_start = j + 1;
		}
	}

	// First pass: count the names.
	int name_count = 0;
	bool last_is_slash = true;
	for (int i = absolute ? 1 : 0; i < node_end; i++) {
		const char32_t c = path[i];
		if (c == '/') {
			last_is_slash = true;
		} else {
			if (last_is_slash) {
				name_count++;
			}
			last_is_slash = false;
		}
	}

	if (name_count == 0 && !absolute && subpath.is_empty()) {
		return;
	}

	data = memnew(Data);
	data->absolute = absolute;
	data->subpath = subpath;

	if (name_count == 0) {
		return;
	}

	// Second pass: each maximal run of characters other than '/' is one name.
	data->path.resize(name_count);
	StringName *names = data->path.ptrw();
	int index = 0;
	int start = absolute ? 1 : 0;
	for (int i = start; i <= node_end; i++) {
		const char32_t c = (i == node_end) ? U'\0' : path[i];
		if (c == '/' || c == 0) {
			if (i > start) {
				names[index++] = StringName(path.substr(start, i - start));
			}
			start = i + 1;
		}
	}
}

NodePath NodePath::rel_path_to(const NodePath &p_np) const {
	ERR_FAIL_COND_V(!is_absolute(), NodePath());
	ERR_FAIL_COND_V(!p_np.is_absolute(), NodePath());

	const Vector<StringName> src_dirs = get_names();
	const Vector<StringName> dst_dirs = p_np.get_names();

	int common_parent = 0;
	while (common_parent < src_dirs.size() && common_parent < dst_dirs.size() && src_dirs[common_parent] == dst_dirs[common_parent]) {
		common_parent++;
	}

	static const StringName up("..");
	Vector<StringName> relpath;
	relpath.resize(int64_t(src_dirs.size() - common_parent) + int64_t(dst_dirs.size() - common_parent));
	StringName *write = relpath.ptrw();
	int64_t index = 0;
	for (int64_t i = common_parent; i < src_dirs.size(); i++) {
		write[index++] = up;
	}
	for (int64_t i = common_parent; i < dst_dirs.size(); i++) {
		write[index++] = dst_dirs[i];
	}
	if (relpath.is_empty()) {
		relpath.push_back(StringName("."));
	}
	return NodePath(relpath, p_np.get_subnames(), false);
}

NodePath NodePath::get_as_property_path() const {
	if (!data || data->path.is_empty()) {
		return *this;
	}
	Vector<StringName> new_path = data->subpath;
	new_path.insert(0, StringName(join_names(data->path, "/")));
	return NodePath(Vector<StringName>(), new_path, false);
}

NodePath NodePath::slice(int p_begin, int p_end) const {
	const int name_count = get_name_count();
	const int total_count = get_total_name_count();

	int begin = CLAMP(p_begin, -total_count, total_count);
	if (begin < 0) {
		begin += total_count;
	}
	int end = CLAMP(p_end, -total_count, total_count);
	if (end < 0) {
		end += total_count;
	}
	const int sub_begin = MAX(begin - name_count, 0);
	const int sub_end = MAX(end - name_count, 0);

	const Vector<StringName> names = get_names().slice(begin, end);
	const Vector<StringName> sub_names = get_subnames().slice(sub_begin, sub_end);
	const bool absolute = is_absolute() && (begin == 0);
	return NodePath(names, sub_names, absolute);
}

int NodePath::get_total_name_count() const {
	if (!data) {
		return 0;
	}
	return int(data->path.size() + data->subpath.size());
}

NodePath NodePath::simplified() const {
	NodePath np(*this);
	np._simplify();
	return np;
}

void NodePath::_simplify() {
	if (!data) {
		return;
	}
	static const StringName dot(".");
	static const StringName dotdot("..");
	for (int64_t i = 0; i < data->path.size(); i++) {
		if (data->path.size() == 1) {
			break;
		}
		if (data->path[i] == dot) {
			data->path.remove_at(i);
			i--;
		} else if (i > 0 && data->path[i] == dotdot && data->path[i - 1] != dot && data->path[i - 1] != dotdot) {
			// Remove the name and the ".." that cancels it.
			data->path.remove_at(i - 1);
			data->path.remove_at(i - 1);
			i -= 2;
			if (data->path.is_empty()) {
				data->path.push_back(dot);
				break;
			}
		}
	}
	data->concatenated_path = StringName();
	data->hash_cache_valid = false;
}

void NodePath::prepend_dot() {
	if (!data) {
		return;
	}
	static const StringName dot(".");
	if (data->path.is_empty() || data->path[0] == dot) {
		return;
	}
	data->path.insert(0, dot);
	data->concatenated_path = StringName();
	data->hash_cache_valid = false;
}

NodePath::~NodePath() {
	unref();
}
