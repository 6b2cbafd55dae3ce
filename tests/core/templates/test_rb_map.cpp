#include "core/templates/rb_map.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

// Walks the tree through the node links (a C-style cast reaches the private
// base) and checks the red-black rules; returns the black height.
int check_subtree(const RBNodeBase *p_node, const RBNodeBase *p_parent) {
	if (p_node == &rb_nil_node) {
		return 1;
	}
	EXPECT_EQ(p_node->parent, p_parent);
	if (p_node->color == RBNodeBase::RED) {
		EXPECT_EQ(p_node->left->color, RBNodeBase::BLACK);
		EXPECT_EQ(p_node->right->color, RBNodeBase::BLACK);
	}
	const int left = check_subtree(p_node->left, p_node);
	const int right = check_subtree(p_node->right, p_node);
	EXPECT_EQ(left, right);
	return left + (p_node->color == RBNodeBase::BLACK ? 1 : 0);
}

template <typename M>
void check_tree(M &p_map) {
	if (p_map.is_empty()) {
		return;
	}
	const RBNodeBase *n = (const RBNodeBase *)p_map.front();
	while (n->parent->parent != &rb_nil_node) {
		n = n->parent;
	}
	// n is the real root, its parent the root sentinel.
	EXPECT_EQ(n->color, RBNodeBase::BLACK);
	EXPECT_EQ(n->parent->left, n);
	check_subtree(n, n->parent);
	EXPECT_EQ(rb_nil_node.color, RBNodeBase::BLACK);
	EXPECT_EQ(rb_nil_node.left, &rb_nil_node);
	EXPECT_EQ(rb_nil_node.right, &rb_nil_node);
	EXPECT_EQ(rb_nil_node.parent, &rb_nil_node);
}

template <typename K, typename V>
std::vector<K> keys_in_order(const RBMap<K, V> &p_map) {
	std::vector<K> out;
	for (const auto &kv : p_map) {
		out.push_back(kv.key);
	}
	return out;
}

TEST(RBMap, AscendingInsertionsStayBalancedAndChained) {
	RBMap<int, int> m;
	for (int i = 1; i <= 1000; i++) {
		m.insert(i, i * 2);
	}
	check_tree(m);
	EXPECT_EQ(m.size(), 1000);
	int expected = 1;
	for (const RBMap<int, int>::Element *e = m.front(); e; e = e->next()) {
		ASSERT_EQ(e->key(), expected++);
	}
	EXPECT_EQ(expected, 1001);
	expected = 1000;
	for (const RBMap<int, int>::Element *e = m.back(); e; e = e->prev()) {
		ASSERT_EQ(e->key(), expected--);
	}
}

TEST(RBMap, InsertingAPresentKeyReplacesTheValueInPlace) {
	RBMap<int, int> m = { { 1, 10 }, { 2, 20 }, { 3, 30 } };
	RBMap<int, int>::Element *before = m.find(2);
	RBMap<int, int>::Element *after = m.insert(2, 99);
	EXPECT_EQ(before, after);
	EXPECT_EQ(m.size(), 3);
	EXPECT_EQ(m[2], 99);
	EXPECT_EQ(after->prev()->key(), 1);
	EXPECT_EQ(after->next()->key(), 3);
}

TEST(RBMap, ErasingANodeWithTwoChildrenSplicesItsSuccessor) {
	RBMap<int, int> m;
	for (int i = 0; i < 15; i++) {
		m.insert(i, i);
	}
	// Find a node with two real children.
	RBMap<int, int>::Element *e = m.front();
	while (((RBNodeBase *)e)->left == &rb_nil_node || ((RBNodeBase *)e)->right == &rb_nil_node) {
		e = e->next();
	}
	const int erased = e->key();
	RBMap<int, int>::Element *successor = e->next();
	m.erase(e);
	check_tree(m);
	EXPECT_EQ(m.find(successor->key()), successor); // The successor node kept its address.
	std::vector<int> expected;
	for (int i = 0; i < 15; i++) {
		if (i != erased) {
			expected.push_back(i);
		}
	}
	EXPECT_EQ(keys_in_order(m), expected);
}

TEST(RBMap, RandomOperationsMatchAReference) {
	std::mt19937 rng(42);
	RBMap<int, int> m;
	std::map<int, int> ref;
	for (int step = 0; step < 20000; step++) {
		const int key = int(rng() % 500);
		if (rng() % 3 == 0) {
			EXPECT_EQ(m.erase(key), ref.erase(key) == 1);
		} else {
			m.insert(key, step);
			ref[key] = step;
		}
		if (step % 1000 == 0) {
			check_tree(m);
		}
	}
	check_tree(m);
	ASSERT_EQ(size_t(m.size()), ref.size());
	auto it = ref.begin();
	for (const auto &kv : m) {
		ASSERT_EQ(kv.key, it->first);
		ASSERT_EQ(kv.value, it->second);
		++it;
	}
	EXPECT_EQ(m.find_closest(-1), nullptr);
	RBMap<int, int> copy = m;
	m.clear();
	EXPECT_TRUE(m.is_empty());
	EXPECT_EQ(size_t(copy.size()), ref.size());
	check_tree(copy);
}

TEST(RBMap, FindClosestAndIndexing) {
	RBMap<int, int> m = { { 10, 1 }, { 20, 2 }, { 30, 3 } };
	EXPECT_EQ(m.find_closest(25)->key(), 20);
	EXPECT_EQ(m.find_closest(30)->key(), 30);
	EXPECT_EQ(m.find_closest(5), nullptr);
	EXPECT_EQ(m.find(25), nullptr);
	m[25] = 7; // Non-const indexing inserts.
	EXPECT_EQ(m.size(), 4);
	EXPECT_TRUE(m.has(25));
}

TEST(RBMapDeathTest, ConstIndexingOfMissingKeysStops) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const RBMap<int, int> empty;
	EXPECT_DEATH((void)empty[1], "FATAL: Condition \"!_data._root\" is true\\.");
	const RBMap<int, int> one = { { 1, 1 } };
	EXPECT_DEATH((void)one[2], "FATAL: Condition \"!e\" is true\\.");
}

} // namespace
