#include "core/templates/hash_map.h"

#include "core/string/ustring.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_set.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

template <typename M>
std::vector<int> keys_in_order(const M &p_map) {
	std::vector<int> out;
	for (const auto &kv : p_map) {
		out.push_back(kv.key);
	}
	return out;
}

// Every occupied slot must be reachable from its home slot without crossing an
// empty one: no key lies before its home slot and no probe chain is broken.
template <typename M>
void check_slots(M &p_map) {
	const uint32_t capacity = p_map.get_capacity();
	uint32_t occupied = 0;
	for (uint32_t pos = 0; pos < capacity; pos++) {
		const uint32_t h = p_map.debug_get_hash(pos);
		if (h == 0) {
			continue;
		}
		occupied++;
		for (uint32_t s = h % capacity; s != pos; s = (s + 1) % capacity) {
			ASSERT_NE(p_map.debug_get_hash(s), 0u) << "slot " << s << " breaks the chain of slot " << pos;
		}
	}
	EXPECT_EQ(occupied, p_map.size());
}

// Key 0 hashes to 0, which the table must move to 1, where key 1 lives too.
struct CollidingHasher {
	static uint32_t hash(int p_key) { return p_key <= 1 ? uint32_t(p_key) : uint32_t(p_key) * 2654435761u; }
};

TEST(HashMap, GrowsAtThreeQuartersThroughThePrimes) {
	HashMap<int, int> m;
	for (int i = 0; i < 17; i++) {
		m.insert(i * 10, i);
	}
	EXPECT_EQ(m.get_capacity(), 23u);
	m.insert(170, 17);
	EXPECT_EQ(m.get_capacity(), 47u);
	std::vector<int> expected;
	for (int i = 0; i <= 17; i++) {
		expected.push_back(i * 10);
	}
	EXPECT_EQ(keys_in_order(m), expected);
	for (int i = 18; i <= 35; i++) {
		m.insert(i * 10, i);
	}
	EXPECT_EQ(m.get_capacity(), 97u); // 47 slots hold 35 entries.
	check_slots(m);
}

TEST(HashMap, InsertByMoveTakesANewKeyAndKeepsAPresentOne) {
	HashMap<String, String> m;
	String key = "alpha";
	const char32_t *text = key.get_data();
	m.insert(std::move(key), String("1"));
	ASSERT_EQ(m.size(), 1u);
	// The key's text moved into the map: no copy was made.
	EXPECT_EQ(m.begin()->key.get_data(), text);

	String again = "alpha";
	HashMap<String, String>::Iterator it = m.insert(std::move(again), String("2"));
	EXPECT_EQ(m.size(), 1u);
	EXPECT_EQ(it->key.get_data(), text);
	EXPECT_EQ(it->value, "2");
	// Many keys moved in through growth and erasure stay found.
	for (int i = 0; i < 200; i++) {
		m.insert(itos(i), itos(i * 2));
	}
	for (int i = 0; i < 200; i += 3) {
		m.erase(itos(i));
	}
	for (int i = 0; i < 200; i++) {
		EXPECT_EQ(m.has(itos(i)), i % 3 != 0) << i;
	}
	EXPECT_EQ(m["alpha"], "2");
}

TEST(HashMap, AZeroHashIsStoredAsOneAndCollisionsAreToldApart) {
	HashMap<int, int, CollidingHasher> m;
	m.insert(0, 100);
	m.insert(1, 101);
	EXPECT_EQ(m.get(0), 100);
	EXPECT_EQ(m.get(1), 101);
	int ones = 0;
	for (uint32_t pos = 0; pos < m.get_capacity(); pos++) {
		ones += m.debug_get_hash(pos) == 1;
	}
	EXPECT_EQ(ones, 2);
	EXPECT_TRUE(m.erase(0));
	EXPECT_FALSE(m.has(0));
	EXPECT_EQ(m.get(1), 101);
	// An integer key 0 through the default hasher: fmix32(0) is 0 too.
	HashMap<int, int> d;
	d[0] = 5;
	EXPECT_EQ(d.debug_get_hash(1), 1u); // slot 1 % 23
	// 224523276 is the one integer whose default hash is 1: it shares the stored
	// hash with key 0, so the keys themselves must be compared.
	ASSERT_EQ(HashMapHasherDefault::hash(224523276), 1u);
	EXPECT_FALSE(d.has(224523276));
	d[224523276] = 6;
	EXPECT_EQ(d[0], 5);
	EXPECT_EQ(d[224523276], 6);
	EXPECT_TRUE(d.erase(0));
	EXPECT_FALSE(d.has(0));
	EXPECT_EQ(d[224523276], 6);
	HashSet<int> set;
	set.insert(224523276);
	EXPECT_FALSE(set.has(0));
	set.insert(0);
	EXPECT_EQ(set.size(), 2u);
	AHashMap<int, int> a;
	a[0] = 1;
	EXPECT_EQ(a.getptr(224523276), nullptr);
	a[224523276] = 2;
	EXPECT_EQ(a[0], 1);
	EXPECT_EQ(a[224523276], 2);
}

TEST(HashMap, FrontInsertAndReinsertion) {
	HashMap<int, int> m;
	m.insert(1, 1);
	m.insert(2, 2);
	m.insert(3, 3, true);
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 3, 1, 2 }));
	m.insert(2, 20, true); // present: keeps its place, takes the value
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 3, 1, 2 }));
	EXPECT_EQ(m[2], 20);
}

TEST(HashMap, ErasingKeepsTheOrderOfTheOthers) {
	HashMap<int, int> m;
	for (int i = 0; i < 10; i++) {
		m[i] = i;
	}
	EXPECT_TRUE(m.erase(0));
	EXPECT_TRUE(m.erase(5));
	EXPECT_TRUE(m.erase(9));
	EXPECT_FALSE(m.erase(9));
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 1, 2, 3, 4, 6, 7, 8 }));
	m.insert(0, 0);
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 1, 2, 3, 4, 6, 7, 8, 0 }));
	check_slots(m);
}

TEST(HashMap, RandomOperationsMatchAReference) {
	std::mt19937 rng(2024);
	HashMap<uint32_t, int> m;
	std::unordered_map<uint32_t, int> ref;
	std::vector<HashMapElement<uint32_t, int> *> addresses;
	for (int step = 0; step < 50000; step++) {
		const uint32_t key = rng() % 4000;
		switch (rng() % 4) {
			case 0:
				EXPECT_EQ(m.erase(key), ref.erase(key) == 1);
				break;
			case 1: {
				const int *v = m.getptr(key);
				auto it = ref.find(key);
				ASSERT_EQ(v != nullptr, it != ref.end());
				if (v) {
					EXPECT_EQ(*v, it->second);
				}
			} break;
			default:
				m.insert(key, step);
				ref[key] = step;
				break;
		}
	}
	ASSERT_EQ(m.size(), ref.size());
	for (const auto &kv : ref) {
		ASSERT_TRUE(m.has(kv.first));
		ASSERT_EQ(m[kv.first], kv.second);
	}
	check_slots(m);

	// Copies keep the order and the capacity.
	HashMap<uint32_t, int> copy = m;
	EXPECT_EQ(copy.get_capacity(), m.get_capacity());
	std::vector<uint32_t> a, b;
	for (const auto &kv : m) {
		a.push_back(kv.key);
	}
	for (const auto &kv : copy) {
		b.push_back(kv.key);
	}
	EXPECT_EQ(a, b);
	m.clear();
	EXPECT_EQ(m.size(), 0u);
	EXPECT_FALSE(m.has(a[0]));
	EXPECT_EQ(m.begin(), m.end());
}

// Few distinct hashes, all homed in the last slots of the first tables: runs
// longer than a lookup's first window, runs that wrap past the last slot, and
// equal hashes on different keys.
struct CrowdingHasher {
	static uint32_t hash(int p_key) { return 20 + 23 * 47 * uint32_t(p_key % 5); }
};

TEST(HashMap, CrowdedAndWrappingRunsMatchAReference) {
	std::mt19937 rng(77);
	HashMap<int, int, CrowdingHasher> m;
	std::unordered_map<int, int> ref;
	for (int step = 0; step < 4000; step++) {
		const int key = int(rng() % 60);
		switch (rng() % 3) {
			case 0:
				ASSERT_EQ(m.erase(key), ref.erase(key) == 1) << "step " << step;
				break;
			case 1:
				ASSERT_EQ(m.has(key), ref.count(key) == 1) << "step " << step;
				break;
			default:
				m.insert(key, step);
				ref[key] = step;
				break;
		}
		if (step % 97 == 0) {
			check_slots(m);
		}
	}
	ASSERT_EQ(m.size(), ref.size());
	for (int key = 0; key < 60; key++) {
		const int *v = m.getptr(key);
		ASSERT_EQ(v != nullptr, ref.count(key) == 1) << key;
		if (v) {
			EXPECT_EQ(*v, ref[key]);
		}
	}
}

TEST(HashMap, ElementsKeepTheirAddressesAcrossGrowth) {
	HashMap<int, int> m;
	int *first = &m[1];
	for (int i = 2; i < 1000; i++) {
		m[i] = i;
	}
	EXPECT_EQ(m.getptr(1), first);
}

TEST(HashMap, ReserveRecordsTheCapacityWithoutAllocating) {
	HashMap<int, int> m;
	m.reserve(100);
	EXPECT_EQ(m.get_capacity(), 193u); // 97 is too small
	EXPECT_EQ(m.debug_get_hash(0), 0u);
	m.insert(1, 1);
	EXPECT_EQ(m.get_capacity(), 193u);

	ErrorCapture capture;
	m.reserve(10); // smaller: nothing, silently while not verbose
	EXPECT_EQ(m.get_capacity(), 193u);
	m.reserve(UINT32_MAX);
	EXPECT_EQ(m.get_capacity(), 193u);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Condition \"new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true." }));
	EXPECT_EQ(m[1], 1);
}

TEST(HashMap, ReplaceKeyKeepsValueAndPlace) {
	ErrorCapture capture;
	HashMap<int, int> m;
	EXPECT_FALSE(m.replace_key(1, 2));
	m.insert(1, 10);
	m.insert(2, 20);
	m.insert(3, 30);
	EXPECT_TRUE(m.replace_key(2, 2));
	EXPECT_TRUE(m.replace_key(2, 7));
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 1, 7, 3 }));
	EXPECT_EQ(m[7], 20);
	EXPECT_FALSE(m.has(2));
	EXPECT_FALSE(m.replace_key(1, 3));
	EXPECT_FALSE(m.replace_key(5, 6));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
									"Condition \"_elements == nullptr || _size == 0\" is true. Returning: false",
									"Condition \"_lookup_idx_unchecked(p_new_key, new_hash, idx)\" is true. Returning: false",
									"Condition \"!_lookup_idx(p_old_key, idx)\" is true. Returning: false",
								}));
	check_slots(m);
}

TEST(HashMap, MissingKeysReadAsAbsent) {
	HashMap<int, int> never_allocated;
	EXPECT_FALSE(never_allocated.has(1));
	EXPECT_EQ(never_allocated.getptr(1), nullptr);
	EXPECT_FALSE(never_allocated.erase(1));
	EXPECT_EQ(never_allocated.find(1), never_allocated.end());
}

TEST(HashMap, StringKeysCompareByText) {
	HashMap<String, int> m;
	m["beta"] = 2;
	m["alpha"] = 1;
	m.insert(String("gamma"), 3);
	EXPECT_EQ(m.get(String("alpha")), 1);
	EXPECT_EQ(m[String(U"beta")], 2);
	EXPECT_FALSE(m.has(String("Alpha")));
	EXPECT_TRUE(m.erase("beta"));
	std::vector<String> order;
	for (const KeyValue<String, int> &kv : m) {
		order.push_back(kv.key);
	}
	ASSERT_EQ(order.size(), 2u);
	EXPECT_EQ(order[0], String("alpha"));
	EXPECT_EQ(order[1], String("gamma"));
	EXPECT_TRUE(m.replace_key("gamma", "delta"));
	EXPECT_EQ(m["delta"], 3);
}

TEST(HashMapDeathTest, GettingAMissingKeyStops) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	HashMap<int, int> m;
	m[1] = 1;
	EXPECT_DEATH((void)m.get(2), "ERROR: HashMap key not found\\.");
	const HashMap<int, int> &cm = m;
	EXPECT_DEATH((void)cm[2], "ERROR: FATAL: Condition \"!exists\" is true\\.");
}

} // namespace
