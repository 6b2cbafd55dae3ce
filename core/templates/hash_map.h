#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/pair.h"
#include "core/typedefs.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <initializer_list>
#include <utility>

// One entry of a HashMap: a heap node chained in insertion order. Its address
// never changes while it lives.
template <typename TKey, typename TValue>
struct HashMapElement {
	HashMapElement *next = nullptr;
	HashMapElement *prev = nullptr;
	KeyValue<TKey, TValue> data;

	HashMapElement(const TKey &p_key, const TValue &p_value) :
			data(p_key, p_value) {}
	HashMapElement(const TKey &p_key, TValue &&p_value) :
			data(p_key, std::move(p_value)) {}
	HashMapElement(TKey &&p_key, TValue &&p_value) :
			data(std::move(p_key), std::move(p_value)) {}
};

// A hash map whose entries are separate heap nodes with stable addresses,
// iterated in insertion order (erasing and growing keep the order of the
// others). The slot table is open-addressed with Robin Hood probing over a prime
// number of slots; each slot keeps the full 32-bit hash beside the element
// pointer, so keys are compared only on equal hashes and growing never hashes a
// key again. Erasing shifts the following slots back: there are no tombstones.
template <typename TKey, typename TValue,
	typename Hasher = HashMapHasherDefault,
	typename Comparator = HashMapComparatorDefault<TKey>,
	typename Allocator = DefaultTypedAllocator<HashMapElement<TKey, TValue>>>
class HashMap {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = HASH_TABLE_MIN_CAPACITY_INDEX;
	static constexpr float MAX_OCCUPANCY = 0.75;
	static constexpr uint32_t EMPTY_HASH = 0;

private:
	// Slots compared at once by a lookup.
	static constexpr uint32_t HASH_WINDOW = 4;

	Allocator element_alloc;
	HashMapElement<TKey, TValue> **_elements = nullptr;
	uint32_t *_hashes = nullptr;
	HashMapElement<TKey, TValue> *_head_element = nullptr;
	HashMapElement<TKey, TValue> *_tail_element = nullptr;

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

	// The Robin Hood walk from p_pos, which lies p_distance slots past the home
	// slot of p_hash. Slot of the key, if there.
	bool _lookup_walk(const TKey &p_key, uint32_t p_hash, uint32_t p_pos, uint32_t p_distance, uint32_t &r_idx) const {
		const uint32_t capacity = HASH_TABLE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_PRIME_INVERSES[_capacity_idx];
		uint32_t pos = p_pos;
		uint32_t distance = p_distance;

		while (true) {
			const uint32_t slot_hash = _hashes[pos];
			if (slot_hash == p_hash && _keys_equal(slot_hash, _elements[pos]->data.key, p_key)) {
				r_idx = pos;
				return true;
			}
			if (slot_hash == EMPTY_HASH) {
				return false;
			}
			// An occupant closer to its home slot than we are to ours means the key
			// would have been placed before it. No occupant is closer than 0.
			if (distance > 0 && distance > _get_probe_length(pos, slot_hash, capacity, capacity_inv)) {
				return false;
			}
			pos = _next_slot(pos, capacity);
			distance++;
		}
	}

	// Slot of the key, given its hash; the arrays must be allocated.
	_FORCE_INLINE_ bool _lookup_idx_unchecked(const TKey &p_key, uint32_t p_hash, uint32_t &r_idx) const {
		const uint32_t capacity = HASH_TABLE_PRIMES[_capacity_idx];
		const uint32_t pos = fastmod(p_hash, HASH_TABLE_PRIME_INVERSES[_capacity_idx], capacity);
#ifdef __SSE2__
		// Most keys lie within a few slots of home, so the first four slots are
		// compared at once: a run of occupied slots holds every key of one home
		// slot together, so the first equal hash in it is the only candidate
		// for hash-identified keys, and an empty slot ends the search. This
		// trades the walk's hard-to-predict branches for one predictable test.
		if (likely(pos + HASH_WINDOW <= capacity)) {
			// The element is usually in the home slot: fetch its pointer while the
			// hashes are on their way, not after.
			__builtin_prefetch(&_elements[pos]);
			const __m128i slots = _mm_loadu_si128(reinterpret_cast<const __m128i *>(_hashes + pos));
			uint32_t matches = uint32_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(slots, _mm_set1_epi32(int(p_hash))))));
			while (matches != 0) {
				const uint32_t idx = pos + uint32_t(__builtin_ctz(matches));
				if (_keys_equal(p_hash, _elements[idx]->data.key, p_key)) {
					r_idx = idx;
					return true;
				}
				matches &= matches - 1;
			}
			if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(slots, _mm_setzero_si128()))) != 0) {
				return false;
			}
			return _lookup_walk(p_key, p_hash, pos + HASH_WINDOW == capacity ? 0 : pos + HASH_WINDOW, HASH_WINDOW, r_idx);
		}
#endif
		return _lookup_walk(p_key, p_hash, pos, 0, r_idx);
	}

	_FORCE_INLINE_ bool _lookup_idx(const TKey &p_key, uint32_t &r_idx) const {
		// An unallocated table has no entries either.
		if (unlikely(_size == 0)) {
			return false;
		}
		return _lookup_idx_unchecked(p_key, _hash(p_key), r_idx);
	}

	// Robin Hood placement of (hash, element), starting at slot p_pos as if the
	// walk from the home slot had come p_distance slots to it.
	void _place(uint32_t p_pos, uint32_t p_distance, uint32_t p_hash, HashMapElement<TKey, TValue> *p_value) {
		const uint32_t capacity = HASH_TABLE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_PRIME_INVERSES[_capacity_idx];
		uint32_t hash = p_hash;
		HashMapElement<TKey, TValue> *value = p_value;
		uint32_t distance = p_distance;
		uint32_t pos = p_pos;

		while (true) {
			if (_hashes[pos] == EMPTY_HASH) {
				_elements[pos] = value;
				_hashes[pos] = hash;
				_size++;
				return;
			}

			// Robin Hood: the carried entry takes the slot of an occupant that is
			// closer to home, which then travels on.
			const uint32_t existing_probe_len = _get_probe_length(pos, _hashes[pos], capacity, capacity_inv);
			if (existing_probe_len < distance) {
				SWAP(hash, _hashes[pos]);
				SWAP(value, _elements[pos]);
				distance = existing_probe_len;
			}

			pos = _next_slot(pos, capacity);
			distance++;
		}
	}

	_FORCE_INLINE_ void _insert_with_hash(uint32_t p_hash, HashMapElement<TKey, TValue> *p_value) {
		_place(fastmod(p_hash, HASH_TABLE_PRIME_INVERSES[_capacity_idx], HASH_TABLE_PRIMES[_capacity_idx]), 0, p_hash, p_value);
	}

	// An allocator may keep the slot tables too (alloc_table and free_table,
	// given the table's size in bytes).
	static constexpr bool ALLOCATOR_HAS_TABLES = requires(void *p_table, size_t p_bytes) {
		Allocator::alloc_table(p_bytes);
		Allocator::free_table(p_table, p_bytes);
	};

	static _FORCE_INLINE_ size_t _table_bytes(uint32_t p_capacity) {
		return (sizeof(HashMapElement<TKey, TValue> *) + sizeof(uint32_t)) * p_capacity;
	}

	static _FORCE_INLINE_ void _free_table(HashMapElement<TKey, TValue> **p_elements, uint32_t p_capacity) {
		if constexpr (ALLOCATOR_HAS_TABLES) {
			Allocator::free_table(p_elements, _table_bytes(p_capacity));
		} else {
			Memory::free_static(p_elements);
		}
	}

	// Both slot arrays share one block: the element pointers first, the hashes
	// (all empty) after them. The block is released through _elements.
	void _allocate_arrays(uint32_t p_capacity) {
		const size_t element_bytes = sizeof(HashMapElement<TKey, TValue> *) * p_capacity;
		uint8_t *block;
		if constexpr (ALLOCATOR_HAS_TABLES) {
			block = static_cast<uint8_t *>(Allocator::alloc_table(_table_bytes(p_capacity)));
		} else {
			block = static_cast<uint8_t *>(Memory::alloc_static(_table_bytes(p_capacity)));
		}
		// A table that cannot get its slots cannot go on safely.
		CRASH_COND_MSG(block == nullptr, "Out of memory");
		_elements = reinterpret_cast<HashMapElement<TKey, TValue> **>(block);
		_hashes = reinterpret_cast<uint32_t *>(block + element_bytes);
		memset(_hashes, EMPTY_HASH, sizeof(uint32_t) * p_capacity);
	}

	void _resize_and_rehash(uint32_t p_new_capacity_idx) {
		const uint32_t old_capacity = HASH_TABLE_PRIMES[_capacity_idx];

		// Capacity can't be 0.
		_capacity_idx = MAX(p_new_capacity_idx, uint32_t(MIN_CAPACITY_INDEX));

		const uint32_t capacity = HASH_TABLE_PRIMES[_capacity_idx];

		HashMapElement<TKey, TValue> **old_elements = _elements;
		uint32_t *old_hashes = _hashes;

		_size = 0;
		_allocate_arrays(capacity);

		if (old_elements == nullptr) {
			return;
		}
		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] == EMPTY_HASH) {
				continue;
			}
			_insert_with_hash(old_hashes[i], old_elements[i]);
		}

		_free_table(old_elements, old_capacity);
	}

	// A key given as an rvalue moves into a new element; a present key keeps
	// its own.
	template <typename K, typename V>
	HashMapElement<TKey, TValue> *_insert(K &&p_new_key, V &&p_value, bool p_front_insert = false) {
		const TKey &p_key = p_new_key;
		const uint32_t hash = _hash(p_key);

		if (_elements == nullptr) {
			// Allocate on demand to save memory.
			_allocate_arrays(HASH_TABLE_PRIMES[_capacity_idx]);
		}

		// The lookup walk. Where it ends without finding the key is exactly where
		// the Robin Hood placement of the new entry would first stop, so the
		// placement goes on from there instead of walking again.
		const uint32_t capacity = HASH_TABLE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_PRIME_INVERSES[_capacity_idx];
		uint32_t pos = fastmod(hash, capacity_inv, capacity);
		uint32_t distance = 0;
		// The new element's pointer usually lands in the home slot: fetch that
		// line while the walk reads the hashes.
		__builtin_prefetch(&_elements[pos], 1);
		// An empty table would stop the walk at the home slot: it is not read.
		while (_size != 0) {
			const uint32_t slot_hash = _hashes[pos];
			if (slot_hash == hash && _keys_equal(slot_hash, _elements[pos]->data.key, p_key)) {
				_elements[pos]->data.value = std::forward<V>(p_value);
				return _elements[pos];
			}
			if (slot_hash == EMPTY_HASH || (distance > 0 && distance > _get_probe_length(pos, slot_hash, capacity, capacity_inv))) {
				break;
			}
			pos = _next_slot(pos, capacity);
			distance++;
		}

		bool grown = false;
		if (float(_size + 1) > float(capacity) * MAX_OCCUPANCY) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, nullptr, "Hash table maximum capacity reached, aborting insertion.");
			_resize_and_rehash(_capacity_idx + 1);
			grown = true;
		}

		HashMapElement<TKey, TValue> *elem = element_alloc.new_allocation(std::forward<K>(p_new_key), std::forward<V>(p_value));
		CRASH_COND_MSG(elem == nullptr, "Out of memory");

		if (_tail_element == nullptr) {
			_head_element = elem;
			_tail_element = elem;
		} else if (p_front_insert) {
			_head_element->prev = elem;
			elem->next = _head_element;
			_head_element = elem;
		} else {
			_tail_element->next = elem;
			elem->prev = _tail_element;
			_tail_element = elem;
		}

		if (grown) {
			_insert_with_hash(hash, elem);
		} else {
			_place(pos, distance, hash, elem);
		}
		return elem;
	}

	// Empties the slot at p_pos by shifting the following displaced entries back
	// one slot each.
	void _erase_slot(uint32_t p_pos) {
		const uint32_t capacity = HASH_TABLE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_PRIME_INVERSES[_capacity_idx];
		uint32_t pos = p_pos;
		uint32_t next_pos = _next_slot(pos, capacity);
		while (_hashes[next_pos] != EMPTY_HASH && _get_probe_length(next_pos, _hashes[next_pos], capacity, capacity_inv) != 0) {
			_hashes[pos] = _hashes[next_pos];
			_elements[pos] = _elements[next_pos];
			pos = next_pos;
			next_pos = _next_slot(pos, capacity);
		}
		_hashes[pos] = EMPTY_HASH;
		_size--;
	}

	void _delete_all_elements() {
		HashMapElement<TKey, TValue> *current = _tail_element;
		while (current != nullptr) {
			HashMapElement<TKey, TValue> *prev = current->prev;
			// The next element comes in while this one's key and value go.
			__builtin_prefetch(prev);
			element_alloc.delete_allocation(current);
			current = prev;
		}
		_head_element = nullptr;
		_tail_element = nullptr;
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return HASH_TABLE_PRIMES[_capacity_idx]; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Drops every entry; the slot arrays stay allocated.
	void clear() {
		if (_elements == nullptr || _size == 0) {
			return;
		}
		_delete_all_elements();
		memset(_hashes, EMPTY_HASH, sizeof(uint32_t) * HASH_TABLE_PRIMES[_capacity_idx]);
		_size = 0;
	}

	// The value of a present key; a missing key stops the process.
	TValue &get(const TKey &p_key) {
		uint32_t pos = 0;
		bool exists = _lookup_idx(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return _elements[pos]->data.value;
	}

	const TValue &get(const TKey &p_key) const {
		uint32_t pos = 0;
		bool exists = _lookup_idx(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return _elements[pos]->data.value;
	}

	const TValue *getptr(const TKey &p_key) const {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}

	TValue *getptr(const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t _pos = 0;
		return _lookup_idx(p_key, _pos);
	}

	bool erase(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return false;
		}

		HashMapElement<TKey, TValue> *element = _elements[pos];
		_erase_slot(pos);

		if (element == _head_element) {
			_head_element = element->next;
		}
		if (element == _tail_element) {
			_tail_element = element->prev;
		}
		if (element->prev) {
			element->prev->next = element->next;
		}
		if (element->next) {
			element->next->prev = element->prev;
		}

		element_alloc.delete_allocation(element);
		return true;
	}

	// Gives the entry of p_old_key the key p_new_key; its value and its place in
	// the iteration order stay.
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		ERR_FAIL_COND_V(_elements == nullptr || _size == 0, false);
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		const uint32_t new_hash = _hash(p_new_key);
		uint32_t idx = 0;
		ERR_FAIL_COND_V(_lookup_idx_unchecked(p_new_key, new_hash, idx), false);
		ERR_FAIL_COND_V(!_lookup_idx(p_old_key, idx), false);

		HashMapElement<TKey, TValue> *element = _elements[idx];
		_erase_slot(idx);

		const_cast<TKey &>(element->data.key) = p_new_key;
		_insert_with_hash(new_hash, element);
		return true;
	}

	// Moves to the smallest capacity whose prime is at least p_new_capacity. On
	// a table not yet allocated only the capacity is recorded.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_idx = _capacity_idx;

		while (HASH_TABLE_PRIMES[new_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_idx++;
		}

		if (new_idx == _capacity_idx) {
			if (p_new_capacity < _size) {
				WARN_VERBOSE("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}

		if (_elements == nullptr) {
			_capacity_idx = new_idx;
			return; // Allocated on the first insertion.
		}

		_resize_and_rehash(new_idx);
	}

	/** Element chain access **/

	// For callers that reorder the insertion-ordered chain in place (a sort that
	// moves no entry): they relink next and prev of every element, then hand the
	// new ends back. The slot arrays are untouched.
	_FORCE_INLINE_ HashMapElement<TKey, TValue> *get_head_element() { return _head_element; }
	void set_element_chain(HashMapElement<TKey, TValue> *p_head, HashMapElement<TKey, TValue> *p_tail) {
		_head_element = p_head;
		_tail_element = p_tail;
	}

	/** Iterator API **/

	struct ConstIterator {
		_FORCE_INLINE_ const KeyValue<TKey, TValue> &operator*() const { return E->data; }
		_FORCE_INLINE_ const KeyValue<TKey, TValue> *operator->() const { return &E->data; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			if (E) {
				E = E->next;
			}
			return *this;
		}
		_FORCE_INLINE_ ConstIterator &operator--() {
			if (E) {
				E = E->prev;
			}
			return *this;
		}

		_FORCE_INLINE_ bool operator==(const ConstIterator &b) const { return E == b.E; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &b) const { return E != b.E; }

		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }

		_FORCE_INLINE_ ConstIterator(const HashMapElement<TKey, TValue> *p_E) { E = p_E; }
		_FORCE_INLINE_ ConstIterator() {}

	private:
		const HashMapElement<TKey, TValue> *E = nullptr;
	};

	struct Iterator {
		_FORCE_INLINE_ KeyValue<TKey, TValue> &operator*() const { return E->data; }
		_FORCE_INLINE_ KeyValue<TKey, TValue> *operator->() const { return &E->data; }
		_FORCE_INLINE_ Iterator &operator++() {
			if (E) {
				E = E->next;
			}
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			if (E) {
				E = E->prev;
			}
			return *this;
		}

		_FORCE_INLINE_ bool operator==(const Iterator &b) const { return E == b.E; }
		_FORCE_INLINE_ bool operator!=(const Iterator &b) const { return E != b.E; }

		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }

		_FORCE_INLINE_ Iterator(HashMapElement<TKey, TValue> *p_E) { E = p_E; }
		_FORCE_INLINE_ Iterator() {}

		operator ConstIterator() const { return ConstIterator(E); }

	private:
		HashMapElement<TKey, TValue> *E = nullptr;
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(_head_element); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ Iterator last() { return Iterator(_tail_element); }

	_FORCE_INLINE_ Iterator find(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return end();
		}
		return Iterator(_elements[pos]);
	}

	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(_head_element); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }
	_FORCE_INLINE_ ConstIterator last() const { return ConstIterator(_tail_element); }

	_FORCE_INLINE_ ConstIterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return end();
		}
		return ConstIterator(_elements[pos]);
	}

	_FORCE_INLINE_ void remove(const ConstIterator &p_iter) {
		if (p_iter) {
			erase(p_iter->key);
		}
	}

	/** Indexing **/

	// The value of a present key; a missing key stops the process.
	const TValue &operator[](const TKey &p_key) const {
		uint32_t pos = 0;
		bool exists = _lookup_idx(p_key, pos);
		CRASH_COND(!exists);
		return _elements[pos]->data.value;
	}

	// Inserts the key with a default value when absent.
	TValue &operator[](const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return _elements[pos]->data.value;
		}
		HashMapElement<TKey, TValue> *e = _insert(p_key, TValue());
		// The insertion is refused only at the largest capacity (already
		// reported); there is no value to hand out.
		CRASH_COND_MSG(e == nullptr, "Hash table maximum capacity reached, aborting insertion.");
		return e->data.value;
	}

	/** Insertion **/

	// Inserts, or gives a present key the new value (its element and place in the
	// order stay). With p_front_insert a new key comes first in the order.
	Iterator insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		return Iterator(_insert(p_key, p_value, p_front_insert));
	}
	// The same, taking the key and value over when the key is new (the value
	// in any case).
	Iterator insert(TKey &&p_key, TValue &&p_value, bool p_front_insert = false) {
		return Iterator(_insert(std::move(p_key), std::move(p_value), p_front_insert));
	}

	/** Constructors **/

	HashMap(const HashMap &p_other) :
			_capacity_idx(0) {
		reserve(HASH_TABLE_PRIMES[p_other._capacity_idx]);

		if (p_other._size == 0) {
			return;
		}

		for (const KeyValue<TKey, TValue> &E : p_other) {
			insert(E.key, E.value);
		}
	}

	HashMap(HashMap &&p_other) noexcept {
		_elements = p_other._elements;
		_hashes = p_other._hashes;
		_head_element = p_other._head_element;
		_tail_element = p_other._tail_element;
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;

		p_other._elements = nullptr;
		p_other._hashes = nullptr;
		p_other._head_element = nullptr;
		p_other._tail_element = nullptr;
		p_other._capacity_idx = MIN_CAPACITY_INDEX;
		p_other._size = 0;
	}

	void operator=(const HashMap &p_other) {
		if (this == &p_other) {
			return;
		}
		if (_size != 0) {
			clear();
		}

		reserve(HASH_TABLE_PRIMES[p_other._capacity_idx]);

		if (p_other._elements == nullptr) {
			return;
		}

		for (const KeyValue<TKey, TValue> &E : p_other) {
			insert(E.key, E.value);
		}
	}

	HashMap &operator=(HashMap &&p_other) {
		if (this == &p_other) {
			return *this;
		}
		_destroy();
		_elements = p_other._elements;
		_hashes = p_other._hashes;
		_head_element = p_other._head_element;
		_tail_element = p_other._tail_element;
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;

		p_other._elements = nullptr;
		p_other._hashes = nullptr;
		p_other._head_element = nullptr;
		p_other._tail_element = nullptr;
		p_other._capacity_idx = MIN_CAPACITY_INDEX;
		p_other._size = 0;
		return *this;
	}

	explicit HashMap(uint32_t p_initial_capacity) {
		// Capacity can't be 0.
		_capacity_idx = 0;
		reserve(p_initial_capacity);
	}

	HashMap() {}

	HashMap(std::initializer_list<KeyValue<TKey, TValue>> p_init) {
		reserve(uint32_t(p_init.size()));
		for (const KeyValue<TKey, TValue> &E : p_init) {
			insert(E.key, E.value);
		}
	}

	uint32_t debug_get_hash(uint32_t p_index) {
		if (_size == 0) {
			return 0;
		}
		ERR_FAIL_INDEX_V(p_index, get_capacity(), 0);
		return _hashes[p_index];
	}

	Iterator debug_get_element(uint32_t p_index) {
		if (_size == 0) {
			return Iterator();
		}
		ERR_FAIL_INDEX_V(p_index, get_capacity(), Iterator());
		return Iterator(_hashes[p_index] == EMPTY_HASH ? nullptr : _elements[p_index]);
	}

	~HashMap() { _destroy(); }

private:
	void _destroy() {
		_delete_all_elements();
		if (_elements != nullptr) {
			_free_table(_elements, HASH_TABLE_PRIMES[_capacity_idx]);
			_elements = nullptr;
			_hashes = nullptr;
		}
		_size = 0;
		_capacity_idx = MIN_CAPACITY_INDEX;
	}
};
