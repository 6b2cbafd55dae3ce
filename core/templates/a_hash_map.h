#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/pair.h"
#include "core/typedefs.h"

#include <cstring>
#include <initializer_list>
#include <utility>

// One slot of an AHashMap: the hash (0 = empty) in bits 0-31 and the index of
// its entry in bits 32-63.
struct AHashMapMetadata {
	union {
		struct {
			uint32_t hash;
			uint32_t element_idx;
		};
		uint64_t data;
	};
};

static_assert(sizeof(AHashMapMetadata) == 8, "AHashMapMetadata is one 64-bit word");

// A hash map whose entries lie densely in one array (nothing is allocated per
// entry), indexed by a power-of-two Robin Hood table of packed (hash, entry)
// words. Iteration walks the entry array: insertion order, except that erasing
// moves the last entry into the freed place. Entries are moved as raw bytes, so
// keys and values must stay valid when relocated.
template <typename TKey, typename TValue,
	typename Hasher = HashMapHasherDefault,
	typename Comparator = HashMapComparatorDefault<TKey>>
class AHashMap {
public:
	// Must be a power of two.
	static constexpr uint32_t INITIAL_CAPACITY = 16;
	static constexpr uint32_t EMPTY_HASH = 0;
	static_assert(EMPTY_HASH == 0, "EMPTY_HASH must always be 0 for the memcpy() optimization.");

private:
	typedef KeyValue<TKey, TValue> MapKeyValue;
	MapKeyValue *_elements = nullptr;
	AHashMapMetadata *_metadata = nullptr;
	// Slot count minus one.
	uint32_t _capacity_mask = INITIAL_CAPACITY - 1;
	uint32_t _size = 0;

	// Entries the array holds: three quarters of the slots.
	_FORCE_INLINE_ static uint32_t _get_resize_count(uint32_t p_capacity_mask) {
		return p_capacity_mask ^ (p_capacity_mask + 1) >> 2;
	}

	_FORCE_INLINE_ static uint32_t _get_probe_length(uint32_t p_pos, uint32_t p_hash, uint32_t p_capacity) {
		const uint32_t original_pos = p_hash & p_capacity;
		return (p_pos - original_pos) & p_capacity;
	}

	_FORCE_INLINE_ static bool _keys_equal(uint32_t p_hash, const TKey &p_stored, const TKey &p_key) {
		if constexpr (hash_identifies_key<Hasher, Comparator, TKey>) {
			return p_hash != EMPTY_HASH + 1 || Comparator::compare(p_stored, p_key);
		} else {
			(void)p_hash;
			return Comparator::compare(p_stored, p_key);
		}
	}

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) {
		uint32_t hash = Hasher::hash(p_key);
		if (unlikely(hash == EMPTY_HASH)) {
			hash = EMPTY_HASH + 1;
		}
		return hash;
	}

	static _FORCE_INLINE_ uint32_t _mask_for(uint32_t p_capacity) {
		const uint32_t slots = next_power_of_2(MAX(4u, p_capacity));
		return slots - 1;
	}

	bool _lookup_idx(const TKey &p_key, uint32_t &r_element_idx, uint32_t &r_meta_idx) const {
		if (unlikely(_elements == nullptr || _size == 0)) {
			return false;
		}
		return _lookup_idx_with_hash(p_key, _hash(p_key), r_element_idx, r_meta_idx);
	}

	bool _lookup_idx_with_hash(const TKey &p_key, uint32_t p_hash, uint32_t &r_element_idx, uint32_t &r_meta_idx) const {
		if (unlikely(_elements == nullptr || _size == 0)) {
			return false;
		}
		uint32_t meta_idx = p_hash & _capacity_mask;
		uint32_t distance = 0;
		while (true) {
			const AHashMapMetadata meta = _metadata[meta_idx];
			if (meta.hash == p_hash && _keys_equal(meta.hash, _elements[meta.element_idx].key, p_key)) {
				r_element_idx = meta.element_idx;
				r_meta_idx = meta_idx;
				return true;
			}
			if (meta.hash == EMPTY_HASH) {
				return false;
			}
			if (distance > _get_probe_length(meta_idx, meta.hash, _capacity_mask)) {
				return false;
			}
			meta_idx = (meta_idx + 1) & _capacity_mask;
			distance++;
		}
	}

	uint32_t _insert_metadata(uint32_t p_hash, uint32_t p_element_idx) {
		uint32_t meta_idx = p_hash & _capacity_mask;

		if (_metadata[meta_idx].hash == EMPTY_HASH) {
			_metadata[meta_idx].hash = p_hash;
			_metadata[meta_idx].element_idx = p_element_idx;
			return meta_idx;
		}

		uint32_t distance = 1;
		meta_idx = (meta_idx + 1) & _capacity_mask;
		AHashMapMetadata carried;
		carried.hash = p_hash;
		carried.element_idx = p_element_idx;
		uint32_t placed_at = UINT32_MAX;

		while (true) {
			if (_metadata[meta_idx].hash == EMPTY_HASH) {
				_metadata[meta_idx] = carried;
				return placed_at == UINT32_MAX ? meta_idx : placed_at;
			}

			const uint32_t existing_probe_len = _get_probe_length(meta_idx, _metadata[meta_idx].hash, _capacity_mask);
			if (existing_probe_len < distance) {
				SWAP(carried, _metadata[meta_idx]);
				if (placed_at == UINT32_MAX) {
					placed_at = meta_idx;
				}
				distance = existing_probe_len;
			}

			meta_idx = (meta_idx + 1) & _capacity_mask;
			distance++;
		}
	}

	void _resize_and_rehash(uint32_t p_new_capacity) {
		const uint32_t real_old_capacity = _capacity_mask + 1;
		_capacity_mask = _mask_for(p_new_capacity);
		const uint32_t real_capacity = _capacity_mask + 1;

		AHashMapMetadata *old_map_data = _metadata;

		_metadata = static_cast<AHashMapMetadata *>(Memory::alloc_static_zeroed(sizeof(AHashMapMetadata) * real_capacity));
		_elements = static_cast<MapKeyValue *>(Memory::realloc_static(_elements, sizeof(MapKeyValue) * (_get_resize_count(_capacity_mask) + 1)));
		// A table that cannot get its slots cannot go on safely.
		CRASH_COND_MSG(_metadata == nullptr || _elements == nullptr, "Out of memory");

		if (old_map_data != nullptr) {
			// Stored hashes and entry indices are reused: keys are never hashed again.
			for (uint32_t i = 0; i < real_old_capacity; i++) {
				const AHashMapMetadata old = old_map_data[i];
				if (old.hash != EMPTY_HASH) {
					_insert_metadata(old.hash, old.element_idx);
				}
			}
			Memory::free_static(old_map_data);
		}
	}

	template <typename V>
	int32_t _insert_element(const TKey &p_key, V &&p_value, uint32_t p_hash) {
		if (unlikely(_elements == nullptr)) {
			// Allocate on demand to save memory.
			const uint32_t real_capacity = _capacity_mask + 1;
			_metadata = static_cast<AHashMapMetadata *>(Memory::alloc_static_zeroed(sizeof(AHashMapMetadata) * real_capacity));
			_elements = static_cast<MapKeyValue *>(Memory::alloc_static(sizeof(MapKeyValue) * (_get_resize_count(_capacity_mask) + 1)));
			CRASH_COND_MSG(_metadata == nullptr || _elements == nullptr, "Out of memory");
		}

		if (unlikely(_size > _get_resize_count(_capacity_mask))) {
			ERR_FAIL_COND_V_MSG(_capacity_mask == UINT32_MAX, -1, "Hash table maximum capacity reached, aborting insertion.");
			_resize_and_rehash(_capacity_mask * 2);
		}

		new (&_elements[_size]) MapKeyValue(p_key, std::forward<V>(p_value));

		_insert_metadata(p_hash, _size);
		_size++;
		return int32_t(_size - 1);
	}

	void _init_from(const AHashMap &p_other) {
		_capacity_mask = p_other._capacity_mask;
		_size = p_other._size;

		if (p_other._size == 0) {
			return;
		}

		_metadata = static_cast<AHashMapMetadata *>(Memory::alloc_static(sizeof(AHashMapMetadata) * (_capacity_mask + 1)));
		_elements = static_cast<MapKeyValue *>(Memory::alloc_static(sizeof(MapKeyValue) * (_get_resize_count(_capacity_mask) + 1)));
		CRASH_COND_MSG(_metadata == nullptr || _elements == nullptr, "Out of memory");

		if constexpr (std::is_trivially_copyable_v<TKey> && std::is_trivially_copyable_v<TValue>) {
			memcpy((void *)_elements, (const void *)p_other._elements, sizeof(MapKeyValue) * _size);
		} else {
			for (uint32_t i = 0; i < _size; i++) {
				new (&_elements[i]) MapKeyValue(p_other._elements[i]);
			}
		}
		memcpy(_metadata, p_other._metadata, sizeof(AHashMapMetadata) * (_capacity_mask + 1));
	}

	void _release() {
		if (_elements != nullptr) {
			if constexpr (!(std::is_trivially_destructible_v<TKey> && std::is_trivially_destructible_v<TValue>)) {
				for (uint32_t i = 0; i < _size; i++) {
					_elements[i].~MapKeyValue();
				}
			}
			Memory::free_static(_elements);
			Memory::free_static(_metadata);
			_elements = nullptr;
			_metadata = nullptr;
		}
		_capacity_mask = INITIAL_CAPACITY - 1;
		_size = 0;
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return _capacity_mask + 1; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Drops every entry; the arrays stay allocated.
	void clear() {
		if (_elements == nullptr || _size == 0) {
			return;
		}
		memset(_metadata, EMPTY_HASH, (_capacity_mask + 1) * sizeof(AHashMapMetadata));
		if constexpr (!(std::is_trivially_destructible_v<TKey> && std::is_trivially_destructible_v<TValue>)) {
			for (uint32_t i = 0; i < _size; i++) {
				_elements[i].~MapKeyValue();
			}
		}
		_size = 0;
	}

	TValue &get(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return _elements[element_idx].value;
	}

	const TValue &get(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return _elements[element_idx].value;
	}

	const TValue *getptr(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return &_elements[element_idx].value;
		}
		return nullptr;
	}

	TValue *getptr(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return &_elements[element_idx].value;
		}
		return nullptr;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t _element_idx = 0;
		uint32_t _meta_idx = 0;
		return _lookup_idx(p_key, _element_idx, _meta_idx);
	}

	bool erase(const TKey &p_key) {
		uint32_t meta_idx = 0;
		uint32_t element_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return false;
		}

		uint32_t next_meta_idx = (meta_idx + 1) & _capacity_mask;
		while (_metadata[next_meta_idx].hash != EMPTY_HASH && _get_probe_length(next_meta_idx, _metadata[next_meta_idx].hash, _capacity_mask) != 0) {
			SWAP(_metadata[next_meta_idx].data, _metadata[meta_idx].data);

			meta_idx = next_meta_idx;
			next_meta_idx = (next_meta_idx + 1) & _capacity_mask;
		}

		_metadata[meta_idx].hash = EMPTY_HASH;
		_elements[element_idx].~MapKeyValue();
		_size--;

		if (element_idx < _size) {
			// The last entry fills the hole; its slot word is found by a lookup of
			// its key (the bytes still sit at the old index) and repointed.
			memcpy((void *)&_elements[element_idx], (const void *)&_elements[_size], sizeof(MapKeyValue));
			uint32_t moved_element_idx = 0;
			uint32_t moved_meta_idx = 0;
			const bool found = _lookup_idx(_elements[element_idx].key, moved_element_idx, moved_meta_idx);
			if (likely(found)) {
				_metadata[moved_meta_idx].element_idx = element_idx;
			}
		}

		return true;
	}

	// Grows the slot table to at least p_new_capacity slots. On a table not yet
	// allocated only the capacity is recorded.
	void reserve(uint32_t p_new_capacity) {
		if (_elements == nullptr) {
			_capacity_mask = _mask_for(p_new_capacity);
			return;
		}
		if (p_new_capacity <= _capacity_mask + 1) {
			if (p_new_capacity < _size) {
				WARN_VERBOSE("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}
		_resize_and_rehash(p_new_capacity);
	}

	/** Iterator API **/

	struct ConstIterator {
		_FORCE_INLINE_ const MapKeyValue &operator*() const { return *pair; }
		_FORCE_INLINE_ const MapKeyValue *operator->() const { return pair; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			pair++;
			return *this;
		}
		_FORCE_INLINE_ ConstIterator &operator--() {
			pair--;
			if (pair < begin) {
				pair = end;
			}
			return *this;
		}

		_FORCE_INLINE_ bool operator==(const ConstIterator &b) const { return pair == b.pair; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &b) const { return pair != b.pair; }

		_FORCE_INLINE_ explicit operator bool() const { return pair != end; }

		_FORCE_INLINE_ ConstIterator(MapKeyValue *p_key, MapKeyValue *p_begin, MapKeyValue *p_end) {
			pair = p_key;
			begin = p_begin;
			end = p_end;
		}
		_FORCE_INLINE_ ConstIterator() {}

	private:
		MapKeyValue *pair = nullptr;
		MapKeyValue *begin = nullptr;
		MapKeyValue *end = nullptr;
	};

	struct Iterator {
		_FORCE_INLINE_ MapKeyValue &operator*() const { return *pair; }
		_FORCE_INLINE_ MapKeyValue *operator->() const { return pair; }
		_FORCE_INLINE_ Iterator &operator++() {
			pair++;
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			pair--;
			if (pair < begin) {
				pair = end;
			}
			return *this;
		}

		_FORCE_INLINE_ bool operator==(const Iterator &b) const { return pair == b.pair; }
		_FORCE_INLINE_ bool operator!=(const Iterator &b) const { return pair != b.pair; }

		_FORCE_INLINE_ explicit operator bool() const { return pair != end; }

		_FORCE_INLINE_ Iterator(MapKeyValue *p_key, MapKeyValue *p_begin, MapKeyValue *p_end) {
			pair = p_key;
			begin = p_begin;
			end = p_end;
		}
		_FORCE_INLINE_ Iterator() {}

		operator ConstIterator() const { return ConstIterator(pair, begin, end); }

	private:
		MapKeyValue *pair = nullptr;
		MapKeyValue *begin = nullptr;
		MapKeyValue *end = nullptr;
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(_elements, _elements, _elements + _size); }
	_FORCE_INLINE_ Iterator end() { return Iterator(_elements + _size, _elements, _elements + _size); }
	_FORCE_INLINE_ Iterator last() {
		if (unlikely(_size == 0)) {
			return end();
		}
		return Iterator(_elements + _size - 1, _elements, _elements + _size);
	}

	Iterator find(const TKey &p_key) {
		uint32_t meta_idx = 0;
		uint32_t element_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return end();
		}
		return Iterator(_elements + element_idx, _elements, _elements + _size);
	}

	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(_elements, _elements, _elements + _size); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(_elements + _size, _elements, _elements + _size); }
	_FORCE_INLINE_ ConstIterator last() const {
		if (unlikely(_size == 0)) {
			return end();
		}
		return ConstIterator(_elements + _size - 1, _elements, _elements + _size);
	}

	ConstIterator find(const TKey &p_key) const {
		uint32_t meta_idx = 0;
		uint32_t element_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return end();
		}
		return ConstIterator(_elements + element_idx, _elements, _elements + _size);
	}

	_FORCE_INLINE_ void remove(const ConstIterator &p_iter) {
		if (p_iter) {
			erase(p_iter->key);
		}
	}

	/** Indexing **/

	// Inserts the key with a default value when absent.
	TValue &operator[](const TKey &p_key) {
		const uint32_t hash = _hash(p_key);
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx_with_hash(p_key, hash, element_idx, meta_idx)) {
			return _elements[element_idx].value;
		}
		const int32_t idx = _insert_element(p_key, TValue(), hash);
		CRASH_COND_MSG(idx < 0, "Hash table maximum capacity reached, aborting insertion.");
		return _elements[idx].value;
	}

	const TValue &operator[](const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND(!exists);
		return _elements[element_idx].value;
	}

	/** Insertion **/

	// Inserts, or gives a present key the new value in place.
	Iterator insert(const TKey &p_key, const TValue &p_value) {
		const uint32_t hash = _hash(p_key);
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx_with_hash(p_key, hash, element_idx, meta_idx)) {
			_elements[element_idx].value = p_value;
			return Iterator(_elements + element_idx, _elements, _elements + _size);
		}
		const int32_t idx = _insert_element(p_key, p_value, hash);
		if (idx < 0) {
			return end();
		}
		return Iterator(_elements + idx, _elements, _elements + _size);
	}

	/** Constructors **/

	AHashMap(const AHashMap &p_other) { _init_from(p_other); }

	void operator=(const AHashMap &p_other) {
		if (this == &p_other) {
			return;
		}
		_release();
		_init_from(p_other);
	}

	AHashMap(AHashMap &&p_other) noexcept {
		_elements = p_other._elements;
		_metadata = p_other._metadata;
		_capacity_mask = p_other._capacity_mask;
		_size = p_other._size;

		p_other._elements = nullptr;
		p_other._metadata = nullptr;
		p_other._capacity_mask = INITIAL_CAPACITY - 1;
		p_other._size = 0;
	}

	AHashMap &operator=(AHashMap &&p_other) {
		if (this == &p_other) {
			return *this;
		}
		_release();
		_elements = p_other._elements;
		_metadata = p_other._metadata;
		_capacity_mask = p_other._capacity_mask;
		_size = p_other._size;

		p_other._elements = nullptr;
		p_other._metadata = nullptr;
		p_other._capacity_mask = INITIAL_CAPACITY - 1;
		p_other._size = 0;
		return *this;
	}

	explicit AHashMap(uint32_t p_initial_capacity) {
		_capacity_mask = _mask_for(p_initial_capacity);
	}

	AHashMap(std::initializer_list<KeyValue<TKey, TValue>> p_init) {
		reserve(uint32_t(p_init.size()));
		for (const KeyValue<TKey, TValue> &E : p_init) {
			insert(E.key, E.value);
		}
	}

	AHashMap() {}

	~AHashMap() { _release(); }
};
