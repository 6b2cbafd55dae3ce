#include "core/string/string_name.h"

#include "core/os/mutex.h"
#include "core/string/print_string.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"

StringName::_Data *StringName::_table[STRING_TABLE_LEN];
bool StringName::configured = false;

namespace {

// Guards the bucket chains and the entry pool. Nothing done while it is held
// may make or drop a name: reports and prints happen after it is released.
BinaryMutex &table_mutex() {
	static BinaryMutex mutex;
	return mutex;
}

// Never destroyed. The table owns the entries until StringName::cleanup frees every
// one of them; a process that ends without that clean-up (a tool, a test) still
// holds its entries at exit, which is no leak, and static names destroyed during
// exit may still release theirs. Whether anything was left over is told by
// cleanup, not by the order in which statics die.
using EntryPool = PagedAllocator<StringName::_Data, false, 4096>;

EntryPool &entry_pool() {
	static EntryPool *pool = memnew(EntryPool);
	return *pool;
}

} // namespace

uint32_t StringName::get_empty_hash() {
	static const uint32_t empty_hash = String::hash("");
	return empty_hash;
}

void StringName::setup() {
	ERR_FAIL_COND(configured);
	MutexLock lock(table_mutex());
	for (uint32_t i = 0; i < STRING_TABLE_LEN; i++) {
		_table[i] = nullptr;
	}
	configured = true;
}

void StringName::cleanup() {
	LocalVector<String> orphans;
	int lost = 0;
	const bool verbose = is_print_verbose_enabled();
	{
		MutexLock lock(table_mutex());
		for (uint32_t i = 0; i < STRING_TABLE_LEN; i++) {
			while (_table[i]) {
				_Data *d = _table[i];
				const uint32_t statics = d->static_count.load();
				const uint32_t total = d->refcount.load();
				if (statics != total) {
					lost++;
					if (verbose) {
						orphans.push_back("Orphan StringName: " + d->name + " (static: " + itos(statics) + ", total: " + itos(total) + ")");
					}
				}
				_table[i] = d->next;
				entry_pool().free(d);
			}
		}
		configured = false;
	}
	for (uint32_t i = 0; i < orphans.size(); i++) {
		print_line(orphans[i]);
	}
	if (lost > 0 && verbose) {
		print_line("StringName: " + itos(lost) + " unclaimed string names at exit.");
	}
}

void StringName::unref() {
	ERR_FAIL_COND(!configured);
	if (_data && _data->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		String bug_text;
		{
			MutexLock lock(table_mutex());
			if (_data->static_count.load() > 0) {
				bug_text = _data->name;
			}
			if (_data->prev) {
				_data->prev->next = _data->next;
			} else {
				_table[_data->hash & STRING_TABLE_MASK] = _data->next;
			}
			if (_data->next) {
				_data->next->prev = _data->prev;
			}
			entry_pool().free(_data);
		}
		_data = nullptr;
		if (!bug_text.is_empty()) {
			ERR_PRINT("BUG: Unreferenced static string to 0: " + bug_text);
		}
	}
	_data = nullptr;
}

StringName::StringName(const StringName &p_name) {
	ERR_FAIL_COND(!configured);
	if (p_name._data && p_name._data->ref()) {
		_data = p_name._data;
	}
}

StringName &StringName::operator=(const StringName &p_name) {
	if (this == &p_name) {
		return *this;
	}
	unref();
	_data = nullptr;
	if (configured && p_name._data && p_name._data->ref()) {
		_data = p_name._data;
	}
	return *this;
}

StringName &StringName::operator=(StringName &&p_name) {
	if (_data == p_name._data) {
		return *this;
	}
	unref();
	_data = p_name._data;
	p_name._data = nullptr;
	return *this;
}

StringName::StringName(const String &p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (p_name.is_empty()) {
		return;
	}
	const uint32_t hash = p_name.hash();
	const uint32_t idx = hash & STRING_TABLE_MASK;

	MutexLock lock(table_mutex());
	for (_Data *d = _table[idx]; d; d = d->next) {
		if (d->hash == hash && d->name == p_name) {
			if (d->ref()) {
				if (p_static) {
					d->static_count.fetch_add(1);
				}
				_data = d;
				return;
			}
		}
	}

	_Data *d = entry_pool().alloc();
	d->name = p_name;
	d->refcount.store(1);
	d->static_count.store(p_static ? 1 : 0);
	d->hash = hash;
	d->prev = nullptr;
	d->next = _table[idx];
	if (_table[idx]) {
		_table[idx]->prev = d;
	}
	_table[idx] = d;
	_data = d;
}

StringName::StringName(const char *p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (!p_name || p_name[0] == 0) {
		return;
	}
	const uint32_t hash = String::hash(p_name);
	const uint32_t idx = hash & STRING_TABLE_MASK;

	MutexLock lock(table_mutex());
	for (_Data *d = _table[idx]; d; d = d->next) {
		if (d->hash == hash && d->name == p_name) {
			if (d->ref()) {
				if (p_static) {
					d->static_count.fetch_add(1);
				}
				_data = d;
				return;
			}
		}
	}

	_Data *d = entry_pool().alloc();
	d->name = String(p_name);
	d->refcount.store(1);
	d->static_count.store(p_static ? 1 : 0);
	d->hash = hash;
	d->prev = nullptr;
	d->next = _table[idx];
	if (_table[idx]) {
		_table[idx]->prev = d;
	}
	_table[idx] = d;
	_data = d;
}

bool StringName::operator==(const String &p_name) const {
	if (_data) {
		return _data->name == p_name;
	}
	return p_name.is_empty();
}

bool StringName::operator==(const char *p_name) const {
	if (_data) {
		return _data->name == p_name;
	}
	return !p_name || p_name[0] == 0;
}

bool operator==(const String &p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const String &p_name, const StringName &p_string_name) {
	return !(p_string_name == p_name);
}

bool operator==(const char *p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const char *p_name, const StringName &p_string_name) {
	return !(p_string_name == p_name);
}
