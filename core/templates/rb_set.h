#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/rb_tree.h"
#include "core/typedefs.h"

#include <initializer_list>
#include <utility>

// A set ordered by a less-than comparator: a red-black tree whose nodes are also
// chained in key order. Nodes keep their addresses until erased.
template <typename T, typename C = Comparator<T>, typename A = DefaultAllocator>
class RBSet : private RBTreeLinks {
public:
	class Element : private RBNodeBase {
	private:
		friend class RBSet<T, C, A>;

		T value;

	public:
		const Element *next() const { return static_cast<const Element *>(static_cast<const RBNodeBase *>(_next)); }
		Element *next() { return static_cast<Element *>(_next); }
		const Element *prev() const { return static_cast<const Element *>(static_cast<const RBNodeBase *>(_prev)); }
		Element *prev() { return static_cast<Element *>(_prev); }

		T &get() { return value; }
		const T &get() const { return value; }

		explicit Element(const T &p_value) :
				value(p_value) {}
	};

	template <typename E, typename V>
	class IteratorT {
	public:
		_FORCE_INLINE_ V &operator*() const { return E_ptr->get(); }
		_FORCE_INLINE_ V *operator->() const { return &E_ptr->get(); }
		_FORCE_INLINE_ IteratorT &operator++() {
			E_ptr = E_ptr->next();
			return *this;
		}
		_FORCE_INLINE_ IteratorT &operator--() {
			E_ptr = E_ptr->prev();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const IteratorT &b) const { return E_ptr == b.E_ptr; }
		_FORCE_INLINE_ bool operator!=(const IteratorT &b) const { return E_ptr != b.E_ptr; }
		explicit operator bool() const { return E_ptr != nullptr; }

		IteratorT(E *p_E) :
				E_ptr(p_E) {}
		IteratorT() {}

	private:
		E *E_ptr = nullptr;
	};

	// Set values are read-only through iterators: changing one would break the order.
	typedef IteratorT<const Element, const T> Iterator;
	typedef IteratorT<const Element, const T> ConstIterator;

	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

private:
	C less;

	static _FORCE_INLINE_ Element *_elem(RBNodeBase *p_node) { return static_cast<Element *>(p_node); }

	Element *_find(const T &p_value) const {
		if (!_data._root) {
			return nullptr;
		}
		RBNodeBase *node = _data._root->left;
		while (node != _data._nil) {
			Element *e = _elem(node);
			if (less(p_value, e->value)) {
				node = node->left;
			} else if (less(e->value, p_value)) {
				node = node->right;
			} else {
				return e;
			}
		}
		return nullptr;
	}

	// The element equal to the value, or the closest one before it in order.
	Element *_find_closest(const T &p_value) const {
		if (!_data._root) {
			return nullptr;
		}
		RBNodeBase *node = _data._root->left;
		RBNodeBase *prev = nullptr;
		while (node != _data._nil) {
			Element *e = _elem(node);
			prev = node;
			if (less(p_value, e->value)) {
				node = node->left;
			} else if (less(e->value, p_value)) {
				node = node->right;
			} else {
				return e;
			}
		}
		if (prev == nullptr) {
			return nullptr;
		}
		if (less(p_value, _elem(prev)->value)) {
			prev = prev->_prev;
		}
		return prev ? _elem(prev) : nullptr;
	}

	void _cleanup_tree(RBNodeBase *p_element) {
		if (p_element == _data._nil) {
			return;
		}
		_cleanup_tree(p_element->left);
		_cleanup_tree(p_element->right);
		memdelete_allocator<Element, A>(_elem(p_element));
	}

	void _copy_from(const RBSet &p_set) {
		clear();
		for (const Element *I = p_set.front(); I; I = I->next()) {
			insert(I->get());
		}
	}

public:
	const Element *find(const T &p_value) const { return _find(p_value); }
	Element *find(const T &p_value) { return _find(p_value); }
	const Element *find_closest(const T &p_value) const { return _find_closest(p_value); }
	Element *find_closest(const T &p_value) { return _find_closest(p_value); }

	bool has(const T &p_value) const { return _find(p_value) != nullptr; }

	// Inserts the value; an equivalent one already present keeps its node.
	Element *insert(const T &p_value) {
		if (!_create_root()) {
			return nullptr;
		}
		RBNodeBase *node = _data._root->left;
		RBNodeBase *new_parent = _data._root;
		while (node != _data._nil) {
			new_parent = node;
			Element *e = _elem(node);
			if (less(p_value, e->value)) {
				node = node->left;
			} else if (less(e->value, p_value)) {
				node = node->right;
			} else {
				return e;
			}
		}

		Element *new_node = memnew_allocator<Element, A>(p_value);
		ERR_FAIL_NULL_V(new_node, nullptr);
		const bool left = new_parent == _data._root || less(p_value, _elem(new_parent)->value);
		_link_new_node(new_node, new_parent, left);
		return new_node;
	}

	void erase(Element *p_element) {
		if (!_data._root || !p_element) {
			return;
		}
		const int count_before = _data.size_cache;
		_unlink_node(p_element);
		if (_data.size_cache != count_before) {
			memdelete_allocator<Element, A>(p_element);
		}
	}

	bool erase(const T &p_value) {
		Element *e = _find(p_value);
		if (!e) {
			return false;
		}
		erase(e);
		return true;
	}

	const Element *front() const { return static_cast<const Element *>(_first_node()); }
	Element *front() { return static_cast<Element *>(_first_node()); }
	const Element *back() const { return static_cast<const Element *>(_last_node()); }
	Element *back() { return static_cast<Element *>(_last_node()); }

	_FORCE_INLINE_ bool is_empty() const { return _data.size_cache == 0; }
	_FORCE_INLINE_ int size() const { return _data.size_cache; }

	void clear() {
		if (!_data._root) {
			return;
		}
		_cleanup_tree(_data._root->left);
		_data._root->left = _data._nil;
		_data.size_cache = 0;
		_free_root();
	}

	void operator=(const RBSet &p_set) {
		if (this != &p_set) {
			_copy_from(p_set);
		}
	}

	RBSet(const RBSet &p_set) { _copy_from(p_set); }
	RBSet(std::initializer_list<T> p_init) {
		for (const T &E : p_init) {
			insert(E);
		}
	}
	RBSet() {}

	~RBSet() { clear(); }
};
