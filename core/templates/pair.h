#pragma once

#include "core/typedefs.h"

#include <utility>

// A two-field record. Destruction runs in reverse field order: second, then
// first.
template <typename F, typename S>
struct Pair {
	F first;
	S second;

	Pair() :
			first(),
			second() {}

	Pair(const F &p_first, const S &p_second) :
			first(p_first),
			second(p_second) {}

	bool operator==(const Pair<F, S> &p_other) const { return first == p_other.first && second == p_other.second; }
	bool operator!=(const Pair<F, S> &p_other) const { return !(*this == p_other); }
};

// Orders pairs by first, then by second.
template <typename F, typename S>
struct PairSort {
	bool operator()(const Pair<F, S> &p_a, const Pair<F, S> &p_b) const {
		if (p_a.first != p_b.first) {
			return p_a.first < p_b.first;
		}
		return p_a.second < p_b.second;
	}
};

// One entry of a map: the key, then the value. The key cannot be changed through
// an entry; destroying one destroys the value first, then the key.
template <typename K, typename V>
struct KeyValue {
	const K key;
	V value;

	KeyValue(const KeyValue &p_kv) = default;
	KeyValue(KeyValue &&p_kv) = default;
	KeyValue(const K &p_key, const V &p_value) :
			key(p_key),
			value(p_value) {}
	KeyValue(const K &p_key, V &&p_value) :
			key(p_key),
			value(std::move(p_value)) {}
	KeyValue(K &&p_key, V &&p_value) :
			key(std::move(p_key)),
			value(std::move(p_value)) {}
	KeyValue(const Pair<K, V> &p_pair) :
			key(p_pair.first),
			value(p_pair.second) {}

	bool operator==(const KeyValue &p_other) const { return key == p_other.key && value == p_other.value; }
	bool operator!=(const KeyValue &p_other) const { return !(*this == p_other); }
};

template <typename K, typename V>
struct KeyValueSort {
	bool operator()(const KeyValue<K, V> &p_a, const KeyValue<K, V> &p_b) const { return p_a.key < p_b.key; }
};
