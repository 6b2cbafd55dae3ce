#pragma once

#include "core/string/ustring.h"

#include <atomic>

// An interned string: every live name with the same text points at one entry
// of a process-wide table, so names compare by identity and carry their hash.
// The table exists between StringName::setup and StringName::cleanup; before
// and after, names are empty and inert.
class StringName {
public:
	struct _Data {
		std::atomic<uint32_t> refcount{ 0 };
		std::atomic<uint32_t> static_count{ 0 };
		String name;
		uint32_t hash = 0;
		_Data *prev = nullptr;
		_Data *next = nullptr;

		// Takes a reference unless the count already reached 0 (the entry is
		// being released); false in that case.
		bool ref() {
			uint32_t count = refcount.load(std::memory_order_acquire);
			while (count != 0) {
				if (refcount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) {
					return true;
				}
			}
			return false;
		}
	};

private:
	static constexpr uint32_t STRING_TABLE_BITS = 16;
	static constexpr uint32_t STRING_TABLE_LEN = 1 << STRING_TABLE_BITS;
	static constexpr uint32_t STRING_TABLE_MASK = STRING_TABLE_LEN - 1;

	_Data *_data = nullptr;

	static _Data *_table[STRING_TABLE_LEN];
	static bool configured;

	friend struct StringNameTestAccess;

public:
	StringName() {}
	StringName(const StringName &p_name);
	StringName(StringName &&p_name) noexcept :
			_data(p_name._data) {
		p_name._data = nullptr;
	}
	StringName(const String &p_name, bool p_static = false);
	StringName(const char *p_name, bool p_static = false);
	~StringName() {
		if (configured && _data) {
			unref();
		}
	}

	StringName &operator=(const StringName &p_name);
	StringName &operator=(StringName &&p_name);

	// Drops this name's reference and empties it.
	void unref();

	bool is_empty() const { return _data == nullptr; }
	explicit operator bool() const { return _data != nullptr; }

	bool operator==(const StringName &p_name) const { return _data == p_name._data; }
	bool operator!=(const StringName &p_name) const { return _data != p_name._data; }
	bool operator==(const String &p_name) const;
	bool operator!=(const String &p_name) const { return !(*this == p_name); }
	bool operator==(const char *p_name) const;
	bool operator!=(const char *p_name) const { return !(*this == p_name); }

	// Orders by entry address: stable while the names live, not alphabetical.
	bool operator<(const StringName &p_name) const { return _data < p_name._data; }

	uint32_t hash() const { return _data ? _data->hash : get_empty_hash(); }
	const void *get_data_unique_pointer() const { return _data; }

	operator String() const { return _data ? _data->name : String(); }
	String get_text() const { return _data ? _data->name : String(); }

	static uint32_t get_empty_hash();

	static void setup();
	static void cleanup();
	static bool is_configured() { return configured; }

	// Alphabetical order, for sorting names for display.
	struct AlphCompare {
		bool operator()(const StringName &l, const StringName &r) const { return l.get_text() < r.get_text(); }
	};
};

template <>
struct is_zero_constructible<StringName> : std::true_type {};

bool operator==(const String &p_name, const StringName &p_string_name);
bool operator!=(const String &p_name, const StringName &p_string_name);
bool operator==(const char *p_name, const StringName &p_string_name);
bool operator!=(const char *p_name, const StringName &p_string_name);
