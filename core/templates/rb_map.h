#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/pair.h"
#include "core/templates/rb_tree.h"
#include "core/typedefs.h"

#include <initializer_list>
#include <utility>

// A map ordered by a less-than comparator: a red-black tree whose nodes are also
// chained in key order. Nodes keep their addresses until erased.
template <typename K, typename V, typename C = Comparator<K>, typename A = DefaultAllocator>
class RBMap : private RBTreeLinks {
public:
	class Element : private RBNodeBase {
	private:
		friend class RBMap<K, V, C, A>;

		KeyValue<K, V> _data;

	public:
		KeyValue<K, V> &key_value() { return _data; }
		const KeyValue<K, V> &key_value() const { return _data; }

		const Element *next() const { return static_cast<const Element *>(static_cast<const RBNodeBase *>(_next)); }
		Element *next() { return static_cast<Element *>(_next); }
		const Element *prev() const { return static_cast<const Element *>(static_cast<const RBNodeBase *>(_prev)); }
		Element *prev() { return static_cast<Element *>(_prev); }

		const K &key() const { return _data.key; }
		V &value() { return _data.value; }
		const V &value() const { return _data.value; }
		V &get() { return _data.value; }
		const V &get() const { return _data.value; }

		Element(const KeyValue<K, V> &p_data) :
				_data(p_data) {}
		Element(const K &p_key, const V &p_value) :
				_data(p_key, p_value) {}
	};

	template <typename E, typename KV>
	class IteratorT {
	public:
		_FORCE_INLINE_ KV &operator*() const { return E_ptr->key_value(); }
		_FORCE_INLINE_ KV *operator->() const { return &E_ptr->key_value(); }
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

	typedef IteratorT<Element, KeyValue<K, V>> Iterator;
	typedef IteratorT<const Element, const KeyValue<K, V>> ConstIterator;

	_FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

private:
	C less;

	static _FORCE_INLINE_ Element *_elem(RBNodeBase *p_node) { return static_cast<Element *>(p_node); }

	Element *_find(const K &p_key) const {
		if (!_data._root) {
			return nullptr;
		}
		RBNodeBase *node = _data._root->left;
		while (node != _data._nil) {
			Element *e = _elem(node);
			if (less(p_key, e->_data.key)) {
				node = node->left;
			} else if (less(e->_data.key, p_key)) {
				node = node->right;
			} else {
				return e;
			}
		}
		return nullptr;
	}

	// The node with the key, or the closest one before it in key order.
	Element *_find_closest(const K &p_key) const {
		if (!_data._root) {
			return nullptr;
		}
		RBNodeBase *node = _data._root->left;
		RBNodeBase *prev = nullptr;
		while (node != _data._nil) {
			Element *e = _elem(node);
			prev = node;
			if (less(p_key, e->_data.key)) {
				node = node->left;
			} else if (less(e->_data.key, p_key)) {
				node = node->right;
			} else {
				return e;
			}
		}
		if (prev == nullptr) {
			return nullptr;
		}
		if (less(p_key, _elem(prev)->_data.key)) {
			prev = prev->_prev;
		}
		return prev ? _elem(prev) : nullptr;
	}

	template <typename VV>
	Element *_insert(const K &p_key, VV &&p_value) {
		if (!_create_root()) {
			return nullptr;
		}
		RBNodeBase *node = _data._root->left;
		RBNodeBase *new_parent = _data._root;
		while (node != _data._nil) {
			new_parent = node;
			Element *e = _elem(node);
			if (less(p_key, e->_data.key)) {
				node = node->left;
			} else if (less(e->_data.key, p_key)) {
				node = node->right;
			} else {
				// An equivalent key keeps its node and takes the new value.
				e->_data.value = std::forward<VV>(p_value);
				return e;
			}
		}

		Element *new_node = memnew_allocator<Element, A>(p_key, std::forward<VV>(p_value));
		ERR_FAIL_NULL_V(new_node, nullptr);
		const bool left = new_parent == _data._root || less(p_key, _elem(new_parent)->_data.key);
		_link_new_node(new_node, new_parent, left);
		return new_node;
	}

	void _cleanup_tree(RBNodeBase *p_element) {
		if (p_element == _data._nil) {
			return;
		}
		_cleanup_tree(p_element->left);
		_cleanup_tree(p_element->right);
		memdelete_allocator<Element, A>(_elem(p_element));
	}

	void _copy_from(const RBMap &p_map) {
		clear();
		for (const Element *I = p_map.front(); I; I = I->next()) {
			insert(I->key(), I->value());
		}
	}

public:
	const Element *find(const K &p_key) const { return _find(p_key); }
	Element *find(const K &p_key) { return _find(p_key); }
	const Element *find_closest(const K &p_key) const { return _find_closest(p_key); }
	Element *find_closest(const K &p_key) { return _find_closest(p_key); }

	bool has(const K &p_key) const { return _find(p_key) != nullptr; }

	// Inserts the key or, when it is present, replaces its value (the node and its
	// place in the chain stay).
	Element *insert(const K &p_key, const V &p_value) { return _insert(p_key, p_value); }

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

	bool erase(const K &p_key) {
		Element *e = _find(p_key);
		if (!e) {
			return false;
		}
		erase(e);
		return true;
	}

	const V &operator[](const K &p_key) const {
		CRASH_COND(!_data._root);
		const Element *e = find(p_key);
		CRASH_COND(!e);
		return e->_data.value;
	}

	// Inserts the key with a default value when absent.
	V &operator[](const K &p_key) {
		Element *e = _find(p_key);
		if (!e) {
			e = _insert(p_key, V());
			CRASH_COND_MSG(!e, "Out of memory");
		}
		return e->_data.value;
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

	void operator=(const RBMap &p_map) {
		if (this != &p_map) {
			_copy_from(p_map);
		}
	}

	RBMap(const RBMap &p_map) { _copy_from(p_map); }
	RBMap(std::initializer_list<KeyValue<K, V>> p_init) {
		for (const KeyValue<K, V> &E : p_init) {
			insert(E.key, E.value);
		}
	}
	RBMap() {}

	~RBMap() { clear(); }
};
