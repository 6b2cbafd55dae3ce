// HashMap beside the maps a user would otherwise pick, std::unordered_map and
// absl::flat_hash_map, on the same keys: insertion into an empty map, lookup of
// present keys (whether the key is there; reading its value), lookup of absent
// keys, and erasure of every key. Lookups run in an order unrelated to the
// insertion order.

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Distinct random keys; the second half never enters the maps (misses).
std::vector<int> make_int_keys(int64_t p_count) {
	std::mt19937 rng(12345);
	std::vector<int> keys;
	keys.reserve(size_t(p_count) * 2);
	std::unordered_map<int, bool> seen;
	while (int64_t(keys.size()) < p_count * 2) {
		const int k = int(rng());
		if (seen.emplace(k, true).second) {
			keys.push_back(k);
		}
	}
	return keys;
}

template <typename K>
std::vector<K> convert_keys(const std::vector<int> &p_keys);

template <>
std::vector<int> convert_keys<int>(const std::vector<int> &p_keys) {
	return p_keys;
}

template <>
std::vector<std::string> convert_keys<std::string>(const std::vector<int> &p_keys) {
	std::vector<std::string> out;
	for (int k : p_keys) {
		out.push_back("key/" + std::to_string(k) + "/name");
	}
	return out;
}

template <>
std::vector<String> convert_keys<String>(const std::vector<int> &p_keys) {
	std::vector<String> out;
	for (int k : p_keys) {
		const std::string s = "key/" + std::to_string(k) + "/name";
		out.push_back(String(s.c_str()));
	}
	return out;
}

// One interface over the three maps.
template <typename K, typename V>
void map_insert(HashMap<K, V> &p_map, const K &p_key, const V &p_value) {
	p_map.insert(p_key, p_value);
}
template <typename K, typename V>
const V *map_find(const HashMap<K, V> &p_map, const K &p_key) {
	return p_map.getptr(p_key);
}
template <typename K, typename V>
bool map_has(const HashMap<K, V> &p_map, const K &p_key) {
	return p_map.has(p_key);
}
template <typename K, typename V>
void map_erase(HashMap<K, V> &p_map, const K &p_key) {
	p_map.erase(p_key);
}

template <typename K, typename V, typename H>
void map_insert(std::unordered_map<K, V, H> &p_map, const K &p_key, const V &p_value) {
	p_map.insert_or_assign(p_key, p_value);
}
template <typename K, typename V, typename H>
const V *map_find(const std::unordered_map<K, V, H> &p_map, const K &p_key) {
	auto it = p_map.find(p_key);
	return it == p_map.end() ? nullptr : &it->second;
}
template <typename K, typename V, typename H>
bool map_has(const std::unordered_map<K, V, H> &p_map, const K &p_key) {
	return p_map.find(p_key) != p_map.end();
}
template <typename K, typename V, typename H>
void map_erase(std::unordered_map<K, V, H> &p_map, const K &p_key) {
	p_map.erase(p_key);
}

template <typename K, typename V>
void map_insert(absl::flat_hash_map<K, V> &p_map, const K &p_key, const V &p_value) {
	p_map.insert_or_assign(p_key, p_value);
}
template <typename K, typename V>
const V *map_find(const absl::flat_hash_map<K, V> &p_map, const K &p_key) {
	auto it = p_map.find(p_key);
	return it == p_map.end() ? nullptr : &it->second;
}
template <typename K, typename V>
bool map_has(const absl::flat_hash_map<K, V> &p_map, const K &p_key) {
	return p_map.find(p_key) != p_map.end();
}
template <typename K, typename V>
void map_erase(absl::flat_hash_map<K, V> &p_map, const K &p_key) {
	p_map.erase(p_key);
}

template <typename Map, typename K>
void BM_Insert(benchmark::State &state) {
	const int64_t n = state.range(0);
	const std::vector<K> keys = convert_keys<K>(make_int_keys(n));
	for (auto _ : state) {
		Map m;
		for (int64_t i = 0; i < n; i++) {
			map_insert(m, keys[size_t(i)], int(i));
		}
		benchmark::DoNotOptimize(m);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

template <typename Map, typename K>
void BM_FindHit(benchmark::State &state) {
	const int64_t n = state.range(0);
	std::vector<K> keys = convert_keys<K>(make_int_keys(n));
	Map m;
	for (int64_t i = 0; i < n; i++) {
		map_insert(m, keys[size_t(i)], int(i));
	}
	keys.resize(size_t(n));
	std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
	for (auto _ : state) {
		int64_t found = 0;
		for (const K &k : keys) {
			found += map_has(m, k);
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

template <typename Map, typename K>
void BM_FindValue(benchmark::State &state) {
	const int64_t n = state.range(0);
	std::vector<K> keys = convert_keys<K>(make_int_keys(n));
	Map m;
	for (int64_t i = 0; i < n; i++) {
		map_insert(m, keys[size_t(i)], int(i));
	}
	keys.resize(size_t(n));
	std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
	for (auto _ : state) {
		int64_t sum = 0;
		for (const K &k : keys) {
			sum += *map_find(m, k);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

template <typename Map, typename K>
void BM_FindMiss(benchmark::State &state) {
	const int64_t n = state.range(0);
	const std::vector<K> keys = convert_keys<K>(make_int_keys(n));
	Map m;
	for (int64_t i = 0; i < n; i++) {
		map_insert(m, keys[size_t(i)], int(i));
	}
	for (auto _ : state) {
		int64_t found = 0;
		for (int64_t i = n; i < 2 * n; i++) {
			found += map_has(m, keys[size_t(i)]);
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

template <typename Map, typename K>
void BM_Erase(benchmark::State &state) {
	const int64_t n = state.range(0);
	std::vector<K> keys = convert_keys<K>(make_int_keys(n));
	keys.resize(size_t(n));
	Map full;
	for (int64_t i = 0; i < n; i++) {
		map_insert(full, keys[size_t(i)], int(i));
	}
	std::shuffle(keys.begin(), keys.end(), std::mt19937(9));
	for (auto _ : state) {
		state.PauseTiming();
		Map m = full;
		state.ResumeTiming();
		for (const K &k : keys) {
			map_erase(m, k);
		}
		benchmark::DoNotOptimize(m);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

using OvIntMap = HashMap<int, int>;
using StdIntMap = std::unordered_map<int, int>;
using AbslIntMap = absl::flat_hash_map<int, int>;

// String keys: the engine's String in HashMap; std::string in the others.
using OvStringMap = HashMap<String, int>;
using StdStringMap = std::unordered_map<std::string, int>;
using AbslStringMap = absl::flat_hash_map<std::string, int>;

#define OV_MAP_BENCHMARKS(m_name, m_map, m_key)                                                        \
	BENCHMARK_TEMPLATE(BM_Insert, m_map, m_key)->Name("Insert/" m_name)->Arg(1000)->Arg(100000);       \
	BENCHMARK_TEMPLATE(BM_FindHit, m_map, m_key)->Name("FindHit/" m_name)->Arg(1000)->Arg(100000);     \
	BENCHMARK_TEMPLATE(BM_FindValue, m_map, m_key)->Name("FindValue/" m_name)->Arg(1000)->Arg(100000); \
	BENCHMARK_TEMPLATE(BM_FindMiss, m_map, m_key)->Name("FindMiss/" m_name)->Arg(1000)->Arg(100000);   \
	BENCHMARK_TEMPLATE(BM_Erase, m_map, m_key)->Name("Erase/" m_name)->Arg(1000)->Arg(100000)

OV_MAP_BENCHMARKS("HashMap<int,int>", OvIntMap, int);
OV_MAP_BENCHMARKS("std::unordered_map<int,int>", StdIntMap, int);
OV_MAP_BENCHMARKS("absl::flat_hash_map<int,int>", AbslIntMap, int);

OV_MAP_BENCHMARKS("HashMap<String,int>", OvStringMap, String);
OV_MAP_BENCHMARKS("std::unordered_map<std::string,int>", StdStringMap, std::string);
OV_MAP_BENCHMARKS("absl::flat_hash_map<std::string,int>", AbslStringMap, std::string);

} // namespace
