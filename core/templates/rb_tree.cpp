#include "core/templates/rb_tree.h"

#include "core/os/memory.h"

void RBTreeLinks::_set_color(RBNodeBase *p_node, int32_t p_color) {
	ERR_FAIL_COND(p_node == _data._nil && p_color == RED);
	if (p_node == _data._nil) {
		return; // Already BLACK; the shared sentinel is never written.
	}
	p_node->color = p_color;
}

void RBTreeLinks::_rotate_left(RBNodeBase *p_node) {
	RBNodeBase *r = p_node->right;
	p_node->right = r->left;
	if (r->left != _data._nil) {
		r->left->parent = p_node;
	}
	r->parent = p_node->parent;
	if (p_node == p_node->parent->left) {
		p_node->parent->left = r;
	} else {
		p_node->parent->right = r;
	}
	r->left = p_node;
	p_node->parent = r;
}

void RBTreeLinks::_rotate_right(RBNodeBase *p_node) {
	RBNodeBase *l = p_node->left;
	p_node->left = l->right;
	if (l->right != _data._nil) {
		l->right->parent = p_node;
	}
	l->parent = p_node->parent;
	if (p_node == p_node->parent->right) {
		p_node->parent->right = l;
	} else {
		p_node->parent->left = l;
	}
	l->right = p_node;
	p_node->parent = l;
}

bool RBTreeLinks::_create_root() {
	if (_data._root != nullptr) {
		return true;
	}
	RBNodeBase *root = memnew(RBNodeBase);
	ERR_FAIL_NULL_V(root, false);
	root->color = BLACK;
	root->parent = _data._nil;
	root->left = _data._nil;
	root->right = _data._nil;
	_data._root = root;
	return true;
}

void RBTreeLinks::_free_root() {
	if (_data._root != nullptr) {
		memdelete(_data._root);
		_data._root = nullptr;
	}
}

void RBTreeLinks::_link_new_node(RBNodeBase *p_new_node, RBNodeBase *p_parent, bool p_left) {
	RBNodeBase *node = p_new_node;
	node->color = RED;
	node->left = _data._nil;
	node->right = _data._nil;
	node->parent = p_parent;
	if (p_left) {
		p_parent->left = node;
	} else {
		p_parent->right = node;
	}

	// In-order neighbours of a new leaf: the successor is the parent of the
	// nearest ancestor-or-self that is a left child, the predecessor the parent
	// of the nearest one that is a right child.
	RBNodeBase *succ = node;
	while (succ == succ->parent->right) {
		succ = succ->parent;
	}
	succ = succ->parent;
	if (succ == _data._root) {
		succ = nullptr;
	}

	RBNodeBase *pred = node;
	while (pred != _data._root && pred == pred->parent->left) {
		pred = pred->parent;
	}
	pred = pred == _data._root ? nullptr : pred->parent;

	node->_next = succ;
	node->_prev = pred;
	if (succ) {
		succ->_prev = node;
	}
	if (pred) {
		pred->_next = node;
	}
	_data.size_cache++;

	// Rebalance.
	while (node->parent->color == RED) {
		RBNodeBase *parent = node->parent;
		RBNodeBase *grandparent = parent->parent;
		if (parent == grandparent->left) {
			RBNodeBase *uncle = grandparent->right;
			if (uncle->color == RED) {
				_set_color(parent, BLACK);
				_set_color(uncle, BLACK);
				_set_color(grandparent, RED);
				node = grandparent;
				continue;
			}
			if (node == parent->right) {
				node = parent;
				_rotate_left(node);
				parent = node->parent;
			}
			_set_color(parent, BLACK);
			_set_color(grandparent, RED);
			_rotate_right(grandparent);
		} else {
			RBNodeBase *uncle = grandparent->left;
			if (uncle->color == RED) {
				_set_color(parent, BLACK);
				_set_color(uncle, BLACK);
				_set_color(grandparent, RED);
				node = grandparent;
				continue;
			}
			if (node == parent->left) {
				node = parent;
				_rotate_right(node);
				parent = node->parent;
			}
			_set_color(parent, BLACK);
			_set_color(grandparent, RED);
			_rotate_left(grandparent);
		}
	}
	_set_color(_data._root->left, BLACK);
}

void RBTreeLinks::_erase_fix_rb(RBNodeBase *p_sibling) {
	RBNodeBase *root = _data._root->left;
	RBNodeBase *node = _data._nil;
	RBNodeBase *sibling = p_sibling;
	RBNodeBase *parent = sibling->parent;

	// node stands for the side that lost a BLACK node; it starts as the spliced
	// child (possibly the sentinel, whose parent link is never written), which is
	// why the walk is driven from the sibling.
	while (node != root) {
		if (sibling->color == RED) {
			_set_color(sibling, BLACK);
			_set_color(parent, RED);
			if (sibling == parent->right) {
				sibling = sibling->left;
				_rotate_left(parent);
			} else {
				sibling = sibling->right;
				_rotate_right(parent);
			}
		}
		if (sibling->left->color == BLACK && sibling->right->color == BLACK) {
			_set_color(sibling, RED);
			if (parent->color == RED) {
				_set_color(parent, BLACK);
				break;
			}
			node = parent;
			parent = node->parent;
			sibling = (node == parent->left) ? parent->right : parent->left;
		} else {
			if (sibling == parent->right) {
				if (sibling->right->color == BLACK) {
					_set_color(sibling->left, BLACK);
					_set_color(sibling, RED);
					_rotate_right(sibling);
					sibling = sibling->parent;
				}
				_set_color(sibling, parent->color);
				_set_color(parent, BLACK);
				_set_color(sibling->right, BLACK);
				_rotate_left(parent);
			} else {
				if (sibling->left->color == BLACK) {
					_set_color(sibling->right, BLACK);
					_set_color(sibling, RED);
					_rotate_left(sibling);
					sibling = sibling->parent;
				}
				_set_color(sibling, parent->color);
				_set_color(parent, BLACK);
				_set_color(sibling->left, BLACK);
				_rotate_right(parent);
			}
			break;
		}
	}

	ERR_FAIL_COND(_data._nil->color != BLACK);
}

void RBTreeLinks::_unlink_node(RBNodeBase *p_node) {
	// The node to splice out: the node itself when it has at most one real child,
	// else its in-order successor. Checked before anything is changed.
	RBNodeBase *rp = ((p_node->left == _data._nil) || (p_node->right == _data._nil)) ? p_node : p_node->_next;
	if (rp == nullptr) {
		rp = _data._nil;
	}
	ERR_FAIL_COND(rp == _data._nil);

	RBNodeBase *node = (rp->left == _data._nil) ? rp->right : rp->left;

	RBNodeBase *sibling;
	if (rp == rp->parent->left) {
		rp->parent->left = node;
		sibling = rp->parent->right;
	} else {
		rp->parent->right = node;
		sibling = rp->parent->left;
	}

	if (node->color == RED) {
		node->parent = rp->parent;
		_set_color(node, BLACK);
	} else if (rp->color == BLACK && rp->parent != _data._root) {
		_erase_fix_rb(sibling);
	}

	if (rp != p_node) {
		// The successor takes the erased node's place.
		rp->left = p_node->left;
		rp->right = p_node->right;
		rp->parent = p_node->parent;
		rp->color = p_node->color;
		if (p_node->left != _data._nil) {
			p_node->left->parent = rp;
		}
		if (p_node->right != _data._nil) {
			p_node->right->parent = rp;
		}
		if (p_node == p_node->parent->left) {
			p_node->parent->left = rp;
		} else {
			p_node->parent->right = rp;
		}
	}

	if (p_node->_next) {
		p_node->_next->_prev = p_node->_prev;
	}
	if (p_node->_prev) {
		p_node->_prev->_next = p_node->_next;
	}

	_data.size_cache--;
	ERR_FAIL_COND(_data._nil->color == RED);
}

RBNodeBase *RBTreeLinks::_first_node() const {
	if (_data._root == nullptr) {
		return nullptr;
	}
	RBNodeBase *e = _data._root->left;
	if (e == _data._nil) {
		return nullptr;
	}
	while (e->left != _data._nil) {
		e = e->left;
	}
	return e;
}

RBNodeBase *RBTreeLinks::_last_node() const {
	if (_data._root == nullptr) {
		return nullptr;
	}
	RBNodeBase *e = _data._root->left;
	if (e == _data._nil) {
		return nullptr;
	}
	while (e->right != _data._nil) {
		e = e->right;
	}
	return e;
}
