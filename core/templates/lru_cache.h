#pragma once

#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"

// A map of bounded size that forgets its least recently used entries. Looking a
// key up or inserting it makes it the most recently used; an insertion that
// takes the cache over its capacity drops the least recently used entries.
template <typename TKey, typename TData, typename Hasher = HashMapHasherDefault, typename Comparator = HashMapComparatorDefault<TKey>>
class LRUCache {
public:
	struct Pair {
		TKey key;
		TData data;

		Pair() {}
		Pair(const TKey &p_key, const TData &p_data) :
				key(p_key), data(p_data) {}
	};

	typedef typename List<Pair>::Element *Element;

private:
	// Most recently used at the front.
	List<Pair> _list;
	HashMap<TKey, Element, Hasher, Comparator> _map;
	size_t capacity;

	void _evict() {
		while (size_t(_list.size()) > capacity) {
			Element e = _list.back();
			_map.erase(e->get().key);
			_list.pop_back();
		}
	}

public:
	const TData *insert(const TKey &p_key, const TData &p_value) {
		Element *existing = _map.getptr(p_key);
		if (existing) {
			_list.erase(*existing);
			_map.erase(p_key);
		}
		Element n = _list.push_front(Pair(p_key, p_value));
		_map[p_key] = n;
		_evict();
		// A capacity of 0 keeps nothing, not even the new entry.
		Element *kept = _map.getptr(p_key);
		return kept ? &(*kept)->get().data : nullptr;
	}

	void clear() {
		_map.clear();
		_list.clear();
	}

	bool has(const TKey &p_key) const {
		return _map.getptr(p_key) != nullptr;
	}

	// The value of the key, made most recently used; null when the key is absent.
	const TData *getptr(const TKey &p_key) {
		Element *e = _map.getptr(p_key);
		if (!e) {
			return nullptr;
		}
		_list.move_to_front(*e);
		return &(*e)->get().data;
	}

	void set_capacity(size_t p_capacity) {
		capacity = p_capacity;
		_evict();
	}

	_FORCE_INLINE_ size_t get_capacity() const { return capacity; }
	_FORCE_INLINE_ size_t get_size() const { return size_t(_list.size()); }

	explicit LRUCache(size_t p_capacity = 64) :
			capacity(p_capacity) {}

	LRUCache(const LRUCache &) = delete;
	LRUCache &operator=(const LRUCache &) = delete;
};
