#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/typedefs.h"

#include <cstring>
#include <initializer_list>
#include <utility>

// A hash set whose keys lie densely in one array, tied to the slots of a prime
// Robin Hood table by two index arrays (slot to key, key to slot). Iteration
// walks the dense array: insertion order, except that erasing moves the last key
// into the freed place. Keys are moved between allocations as raw bytes.
template <typename TKey,
	typename Hasher = HashMapHasherDefault,
	typename Comparator = HashMapComparatorDefault<TKey>>
class HashSet {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = HASH_TABLE_MIN_CAPACITY_INDEX;
	static constexpr float MAX_OCCUPANCY = 0.75;
	static constexpr uint32_t EMPTY_HASH = 0;

private:
	TKey *_keys = nullptr;
	uint32_t *_hash_to_key = nullptr;
	uint32_t *_key_to_hash = nullptr;
	uint32_t *_hashes = nullptr;

	uint32_t _capacity_idx = MIN_CAPACITY_INDEX;
	uint32_t _size = 0;

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) {
		uint32_t hash = Hasher::hash(p_key);
		if (unlikely(hash == EMPTY_HASH)) {
			hash = EMPTY_HASH + 1;
		}
		return hash;
	}

	_FORCE_INLINE_ static bool _keys_equal(uint32_t p_hash, const TKey &p_stored, const TKey &p_key) {
		if constexpr (hash_identifies_key<Hasher, Comparator, TKey>) {
			return p_hash != EMPTY_HASH + 1 || Comparator::compare(p_stored, p_key);
		} else {
			(void)p_hash;
			return Comparator::compare(p_stored, p_key);
		}
	}

	_FORCE_INLINE_ static uint32_t _next_slot(uint32_t p_pos, uint32_t p_capacity) {
		const uint32_t next = p_pos + 1;
		return next == p_capacity ? 0 : next;
	}

	_FORCE_INLINE_ static uint32_t _get_probe_length(const uint32_t p_pos, const uint32_t p_hash, const uint32_t p_capacity, const uint64_t p_capacity_inv) {
		const uint32_t original_pos = fastmod(p_hash, p_capacity_inv, p_capacity);
		return p_pos >= original_pos ? p_pos - original_pos : p_pos + p_capacity - original_pos;
	}

	// Key index of the key, when present.
	bool _lookup_idx(const TKey &p_key, uint32_t &r_idx) const {
		if (_keys == nullptr || _size == 0) {
			return false;
		}

		const uint32_t hash = _hash(p_key);
		const uint32_t capacity = HASH_TABLE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_PRIME_INVERSES[_capacity_idx];
		uint32_t pos = fastmod(hash, capacity_inv, capacity);
		uint32_t distance = 0;

		while (true) {
			const uint32_t slot_hash = _hashes[pos];
			if (slot_hash == hash && _keys_equal(slot_hash, _keys[_hash_to_key[pos]], p_key)) {
				r_idx = _hash_to_key[pos];
				return true;
			}
			if (slot_hash == EMPTY_HASH) {
				return false;
			}
			if (distance > 0 && distance > _get_probe_length(pos, slot_hash, capacity, capacity_inv)) {
				return false;
			}
			pos = _next_slot(pos, capacity);
			distance++;
		}
	}

	uint32_t _insert_with_hash(uint32_t p_hash, uint32_t p_index) {
		const uint32_t capacity = HASH_TABLE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_PRIME_INVERSES[_capacity_idx];
		uint32_t hash = p_hash;
		uint32_t index = p_index;
		uint32_t distance = 0;
		uint32_t pos = fastmod(hash, capacity_inv, capacity);

		while (true) {
			if (_hashes[pos] == EMPTY_HASH) {
				_hashes[pos] = hash;
				_key_to_hash[index] = pos;
				_hash_to_key[pos] = index;
				return pos;
			}

			const uint32_t existing_probe_len = _get_probe_length(pos, _hashes[pos], capacity, capacity_inv);
			if (existing_probe_len < distance) {
				_key_to_hash[index] = pos;
				SWAP(hash, _hashes[pos]);
				SWAP(index, _hash_to_key[pos]);
				distance = existing_probe_len;
			}

			pos = _next_slot(pos, capacity);
			distance++;
		}
	}

	void _allocate_arrays(uint32_t p_capacity) {
		_keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * p_capacity));
		_hashes = static_cast<uint32_t *>(Memory::alloc_static_zeroed(sizeof(uint32_t) * p_capacity));
		_key_to_hash = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * p_capacity));
		_hash_to_key = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * p_capacity));
		// A table that cannot get its slots cannot go on safely.
		CRASH_COND_MSG(_keys == nullptr || _hashes == nullptr || _key_to_hash == nullptr || _hash_to_key == nullptr, "Out of memory");
	}

	void _resize_and_rehash(uint32_t p_new_capacity_idx) {
		// Capacity can't be 0.
		_capacity_idx = MAX(p_new_capacity_idx, uint32_t(MIN_CAPACITY_INDEX));

		const uint32_t capacity = HASH_TABLE_PRIMES[_capacity_idx];

		uint32_t *old_hashes = _hashes;
		uint32_t *old_key_to_hash = _key_to_hash;

		_hashes = static_cast<uint32_t *>(Memory::alloc_static_zeroed(sizeof(uint32_t) * capacity));
		_keys = static_cast<TKey *>(Memory::realloc_static(_keys, sizeof(TKey) * capacity));
		_key_to_hash = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		_hash_to_key = static_cast<uint32_t *>(Memory::realloc_static(_hash_to_key, sizeof(uint32_t) * capacity));
		CRASH_COND_MSG(_keys == nullptr || _hashes == nullptr || _key_to_hash == nullptr || _hash_to_key == nullptr, "Out of memory");

		// Stored hashes are reused: keys are never hashed again.
		for (uint32_t i = 0; i < _size; i++) {
			const uint32_t h = old_hashes[old_key_to_hash[i]];
			_insert_with_hash(h, i);
		}

		Memory::free_static(old_hashes);
		Memory::free_static(old_key_to_hash);
	}

	// Index of the key in the dense array; -1 when the table is full.
	_FORCE_INLINE_ int32_t _insert(const TKey &p_key) {
		const uint32_t hash = _hash(p_key);

		if (unlikely(_keys == nullptr)) {
			// Allocate on demand to save memory.
			_allocate_arrays(HASH_TABLE_PRIMES[_capacity_idx]);
		} else {
			uint32_t pos = 0;
			if (_lookup_idx(p_key, pos)) {
				return int32_t(pos);
			}
		}

		if (float(_size + 1) > float(HASH_TABLE_PRIMES[_capacity_idx]) * MAX_OCCUPANCY) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, -1, "Hash table maximum capacity reached, aborting insertion.");
			_resize_and_rehash(_capacity_idx + 1);
		}

		new (&_keys[_size]) TKey(p_key);
		_insert_with_hash(hash, _size);
		_size++;
		return int32_t(_size - 1);
	}

	void _init_from(const HashSet &p_other) {
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;

		if (p_other._size == 0) {
			return;
		}

		const uint32_t capacity = HASH_TABLE_PRIMES[_capacity_idx];
		_allocate_arrays(capacity);

		for (uint32_t i = 0; i < _size; i++) {
			new (&_keys[i]) TKey(p_other._keys[i]);
			_key_to_hash[i] = p_other._key_to_hash[i];
		}
		memcpy(_hashes, p_other._hashes, sizeof(uint32_t) * capacity);
		memcpy(_hash_to_key, p_other._hash_to_key, sizeof(uint32_t) * capacity);
	}

	void _release() {
		clear();
		if (_keys != nullptr) {
			Memory::free_static(_keys);
			Memory::free_static(_key_to_hash);
			Memory::free_static(_hash_to_key);
			Memory::free_static(_hashes);
			_keys = nullptr;
			_key_to_hash = nullptr;
			_hash_to_key = nullptr;
			_hashes = nullptr;
		}
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return HASH_TABLE_PRIMES[_capacity_idx]; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Drops every key; the arrays stay allocated.
	void clear() {
		if (_keys == nullptr || _size == 0) {
			return;
		}
		memset(_hashes, EMPTY_HASH, sizeof(uint32_t) * HASH_TABLE_PRIMES[_capacity_idx]);
		if constexpr (!std::is_trivially_destructible_v<TKey>) {
			for (uint32_t i = 0; i < _size; i++) {
				_keys[i].~TKey();
			}
		}
		_size = 0;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t _pos = 0;
		return _lookup_idx(p_key, _pos);
	}

	bool erase(const TKey &p_key) {
		uint32_t key_pos = 0;
		if (!_lookup_idx(p_key, key_pos)) {
			return false;
		}

		const uint32_t capacity = HASH_TABLE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_PRIME_INVERSES[_capacity_idx];
		uint32_t pos = _key_to_hash[key_pos];
		uint32_t next_pos = _next_slot(pos, capacity);

		while (_hashes[next_pos] != EMPTY_HASH && _get_probe_length(next_pos, _hashes[next_pos], capacity, capacity_inv) != 0) {
			const uint32_t kpos = _hash_to_key[pos];
			const uint32_t kpos_next = _hash_to_key[next_pos];
			SWAP(_key_to_hash[kpos], _key_to_hash[kpos_next]);
			SWAP(_hashes[next_pos], _hashes[pos]);
			SWAP(_hash_to_key[next_pos], _hash_to_key[pos]);

			pos = next_pos;
			next_pos = _next_slot(pos, capacity);
		}

		_hashes[pos] = EMPTY_HASH;
		_keys[key_pos].~TKey();
		_size--;
		if (key_pos < _size) {
			// The last key fills the hole in the dense array.
			memcpy((void *)&_keys[key_pos], (const void *)&_keys[_size], sizeof(TKey));
			const uint32_t h = _key_to_hash[_size];
			_key_to_hash[key_pos] = h;
			_hash_to_key[h] = key_pos;
		}

		return true;
	}

	// Moves to the smallest capacity whose prime is at least p_new_capacity. On
	// a table not yet allocated only the capacity is recorded.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_capacity_idx = _capacity_idx;

		while (HASH_TABLE_PRIMES[new_capacity_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_capacity_idx++;
		}

		if (new_capacity_idx == _capacity_idx) {
			if (p_new_capacity < _size) {
				WARN_VERBOSE("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}

		if (_keys == nullptr) {
			_capacity_idx = new_capacity_idx;
			return; // Allocated on the first insertion.
		}

		_resize_and_rehash(new_capacity_idx);
	}

	/** Iterator API **/

	struct Iterator {
		_FORCE_INLINE_ const TKey &operator*() const { return keys[index]; }
		_FORCE_INLINE_ const TKey *operator->() const { return &keys[index]; }
		_FORCE_INLINE_ Iterator &operator++() {
			index++;
			if (index >= int32_t(num_keys)) {
				index = -1;
				keys = nullptr;
				num_keys = 0;
			}
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			index--;
			if (index < 0) {
				index = -1;
				keys = nullptr;
				num_keys = 0;
			}
			return *this;
		}

		_FORCE_INLINE_ bool operator==(const Iterator &b) const { return keys == b.keys && index == b.index; }
		_FORCE_INLINE_ bool operator!=(const Iterator &b) const { return !(*this == b); }

		_FORCE_INLINE_ explicit operator bool() const { return keys != nullptr; }

		_FORCE_INLINE_ Iterator(const TKey *p_keys, uint32_t p_num_keys, int32_t p_index = -1) {
			keys = p_keys;
			num_keys = p_num_keys;
			index = p_index;
			if (index < 0 || keys == nullptr) {
				keys = nullptr;
				num_keys = 0;
				index = -1;
			}
		}
		_FORCE_INLINE_ Iterator() {}

	private:
		const TKey *keys = nullptr;
		uint32_t num_keys = 0;
		int32_t index = -1;
	};

	_FORCE_INLINE_ Iterator begin() const { return _size ? Iterator(_keys, _size, 0) : Iterator(); }
	_FORCE_INLINE_ Iterator end() const { return Iterator(); }
	_FORCE_INLINE_ Iterator last() const {
		if (_size == 0) {
			return Iterator();
		}
		return Iterator(_keys, _size, int32_t(_size - 1));
	}

	_FORCE_INLINE_ Iterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return end();
		}
		return Iterator(_keys, _size, int32_t(pos));
	}

	_FORCE_INLINE_ void remove(const Iterator &p_iter) {
		if (p_iter) {
			erase(*p_iter);
		}
	}

	/** Insertion **/

	// Inserts the key; an iterator at it (new or already present), or the end
	// iterator when the table is full.
	Iterator insert(const TKey &p_key) {
		const int32_t pos = _insert(p_key);
		return Iterator(_keys, _size, pos);
	}

	/** Constructors **/

	HashSet(const HashSet &p_other) { _init_from(p_other); }

	void operator=(const HashSet &p_other) {
		if (this == &p_other) {
			return;
		}
		_release();
		_init_from(p_other);
	}

	HashSet(HashSet &&p_other) noexcept {
		_keys = p_other._keys;
		_hash_to_key = p_other._hash_to_key;
		_key_to_hash = p_other._key_to_hash;
		_hashes = p_other._hashes;
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;

		p_other._keys = nullptr;
		p_other._hash_to_key = nullptr;
		p_other._key_to_hash = nullptr;
		p_other._hashes = nullptr;
		p_other._capacity_idx = MIN_CAPACITY_INDEX;
		p_other._size = 0;
	}

	HashSet &operator=(HashSet &&p_other) {
		if (this == &p_other) {
			return *this;
		}
		_release();
		_keys = p_other._keys;
		_hash_to_key = p_other._hash_to_key;
		_key_to_hash = p_other._key_to_hash;
		_hashes = p_other._hashes;
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;

		p_other._keys = nullptr;
		p_other._hash_to_key = nullptr;
		p_other._key_to_hash = nullptr;
		p_other._hashes = nullptr;
		p_other._capacity_idx = MIN_CAPACITY_INDEX;
		p_other._size = 0;
		return *this;
	}

	explicit HashSet(uint32_t p_initial_capacity) {
		// Capacity can't be 0.
		_capacity_idx = 0;
		reserve(p_initial_capacity);
	}

	HashSet(std::initializer_list<TKey> p_init) {
		reserve(uint32_t(p_init.size()));
		for (const TKey &E : p_init) {
			insert(E);
		}
	}

	HashSet() {}

	~HashSet() { _release(); }
};
