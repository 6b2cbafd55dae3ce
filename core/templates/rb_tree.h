#pragma once

#include "core/error/error_macros.h"
#include "core/typedefs.h"

// The links of one red-black tree node. Map and set nodes extend it with their
// key (and value). Besides the tree links every node is chained to its in-order
// neighbours, so that walking the tree in key order costs one pointer per step.
struct RBNodeBase {
	enum Color : int32_t {
		RED = 0,
		BLACK = 1,
	};

	int32_t color = RED;
	RBNodeBase *right = nullptr;
	RBNodeBase *left = nullptr;
	RBNodeBase *parent = nullptr;
	RBNodeBase *_next = nullptr;
	RBNodeBase *_prev = nullptr;
};

// The nil sentinel: one BLACK node shared by every tree, standing for every
// missing child. Its links point at itself and no tree operation writes to it, so
// trees on different threads can share it.
inline RBNodeBase rb_nil_node = { RBNodeBase::BLACK, &rb_nil_node, &rb_nil_node, &rb_nil_node, nullptr, nullptr };

// The shape-keeping half of RBMap and RBSet: rotations, the insertion and
// deletion fix-ups and the in-order chain. It knows nothing of keys; the typed
// trees find the place of a key and create and free the nodes.
class RBTreeLinks {
protected:
	static constexpr int32_t RED = RBNodeBase::RED;
	static constexpr int32_t BLACK = RBNodeBase::BLACK;

	struct _Data {
		// Created on the first insertion; its left child is the real root.
		RBNodeBase *_root = nullptr;
		RBNodeBase *_nil = &rb_nil_node;
		int size_cache = 0;
	};

	_Data _data;

	void _set_color(RBNodeBase *p_node, int32_t p_color);
	void _rotate_left(RBNodeBase *p_node);
	void _rotate_right(RBNodeBase *p_node);

	// Creates the root sentinel when absent; false when it cannot be allocated.
	bool _create_root();
	// Frees the root sentinel; the tree must hold no node.
	void _free_root();

	// Attaches a new node below p_parent (left or right as asked), chains it to
	// its in-order neighbours, counts it and rebalances.
	void _link_new_node(RBNodeBase *p_new_node, RBNodeBase *p_parent, bool p_left);

	// Takes p_node out of the tree and the chain and lowers the count; the caller
	// frees it. When the tree is found inconsistent nothing is unlinked and the
	// count stays.
	void _unlink_node(RBNodeBase *p_node);

	void _erase_fix_rb(RBNodeBase *p_sibling);

	// The real root, or the nil sentinel when the tree is empty.
	_FORCE_INLINE_ RBNodeBase *_real_root() const { return _data._root ? _data._root->left : _data._nil; }

	// The first and last nodes in key order, or null.
	RBNodeBase *_first_node() const;
	RBNodeBase *_last_node() const;
};
