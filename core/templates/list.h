#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/sort_array.h"
#include "core/typedefs.h"

#include <initializer_list>
#include <utility>

// A doubly linked list whose elements remember the list they belong to, so that
// an element of another list is refused instead of corrupting both. The list
// holds one pointer; its record (first, last, count) exists only while it has
// elements.
template <typename T, typename A = DefaultAllocator>
class List {
	struct _Data;

public:
	class Element {
	private:
		friend class List<T, A>;

		T value;
		Element *next_ptr = nullptr;
		Element *prev_ptr = nullptr;
		_Data *data = nullptr;

	public:
		_FORCE_INLINE_ const Element *next() const { return next_ptr; }
		_FORCE_INLINE_ Element *next() { return next_ptr; }
		_FORCE_INLINE_ const Element *prev() const { return prev_ptr; }
		_FORCE_INLINE_ Element *prev() { return prev_ptr; }

		_FORCE_INLINE_ const T &operator*() const { return value; }
		_FORCE_INLINE_ const T *operator->() const { return &value; }
		_FORCE_INLINE_ T &operator*() { return value; }
		_FORCE_INLINE_ T *operator->() { return &value; }

		_FORCE_INLINE_ T &get() { return value; }
		_FORCE_INLINE_ const T &get() const { return value; }
		_FORCE_INLINE_ void set(const T &p_value) { value = p_value; }

		// Unlinks and destroys this element. The list keeps an empty record.
		void erase() { data->erase(this); }

		explicit Element(const T &p_value) :
				value(p_value) {}
		explicit Element(T &&p_value) :
				value(std::move(p_value)) {}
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

		IteratorT(E *p_E) :
				E_ptr(p_E) {}
		IteratorT() {}

	private:
		E *E_ptr = nullptr;
	};

	typedef IteratorT<Element, T> Iterator;
	typedef IteratorT<const Element, const T> ConstIterator;

	_FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

private:
	struct _Data {
		Element *first = nullptr;
		Element *last = nullptr;
		int size_cache = 0;

		bool erase(Element *p_I) {
			ERR_FAIL_NULL_V(p_I, false);
			ERR_FAIL_COND_V(p_I->data != this, false);

			if (first == p_I) {
				first = p_I->next_ptr;
			}
			if (last == p_I) {
				last = p_I->prev_ptr;
			}
			if (p_I->prev_ptr) {
				p_I->prev_ptr->next_ptr = p_I->next_ptr;
			}
			if (p_I->next_ptr) {
				p_I->next_ptr->prev_ptr = p_I->prev_ptr;
			}

			memdelete_allocator<Element, A>(p_I);
			size_cache--;
			return true;
		}
	};

	_Data *_data = nullptr;

	void _ensure_data() {
		if (_data == nullptr) {
			_data = memnew_allocator<_Data, A>();
			CRASH_COND_MSG(_data == nullptr, "Out of memory");
		}
	}

	Element *_new_element(T &&p_value) {
		Element *n = memnew_allocator<Element, A>(std::move(p_value));
		CRASH_COND_MSG(n == nullptr, "Out of memory");
		n->data = _data;
		return n;
	}

	void _unlink(Element *p_I) {
		if (_data->first == p_I) {
			_data->first = p_I->next_ptr;
		}
		if (_data->last == p_I) {
			_data->last = p_I->prev_ptr;
		}
		if (p_I->prev_ptr) {
			p_I->prev_ptr->next_ptr = p_I->next_ptr;
		}
		if (p_I->next_ptr) {
			p_I->next_ptr->prev_ptr = p_I->prev_ptr;
		}
		p_I->next_ptr = nullptr;
		p_I->prev_ptr = nullptr;
	}

public:
	_FORCE_INLINE_ const Element *front() const { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ Element *front() { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ const Element *back() const { return _data ? _data->last : nullptr; }
	_FORCE_INLINE_ Element *back() { return _data ? _data->last : nullptr; }

	// Appends a copy of the value; returns its element.
	Element *push_back(const T &p_value) {
		T copy = p_value;
		return push_back(std::move(copy));
	}

	Element *push_back(T &&p_value) {
		_ensure_data();
		Element *n = _new_element(std::move(p_value));
		n->prev_ptr = _data->last;
		n->next_ptr = nullptr;
		if (_data->last) {
			_data->last->next_ptr = n;
		}
		_data->last = n;
		if (!_data->first) {
			_data->first = n;
		}
		_data->size_cache++;
		return n;
	}

	void pop_back() {
		if (_data && _data->last) {
			erase(_data->last);
		}
	}

	Element *push_front(const T &p_value) {
		T copy = p_value;
		_ensure_data();
		Element *n = _new_element(std::move(copy));
		n->prev_ptr = nullptr;
		n->next_ptr = _data->first;
		if (_data->first) {
			_data->first->prev_ptr = n;
		}
		_data->first = n;
		if (!_data->last) {
			_data->last = n;
		}
		_data->size_cache++;
		return n;
	}

	void pop_front() {
		if (_data && _data->first) {
			erase(_data->first);
		}
	}

	Element *insert_after(Element *p_element, const T &p_value) {
		CRASH_COND(p_element && (!_data || p_element->data != _data));
		if (!p_element) {
			return push_back(p_value);
		}
		T copy = p_value;
		Element *n = _new_element(std::move(copy));
		n->prev_ptr = p_element;
		n->next_ptr = p_element->next_ptr;
		if (!p_element->next_ptr) {
			_data->last = n;
		} else {
			p_element->next_ptr->prev_ptr = n;
		}
		p_element->next_ptr = n;
		_data->size_cache++;
		return n;
	}

	// Inserts before the given element; a null element appends.
	Element *insert_before(Element *p_element, const T &p_value) {
		CRASH_COND(p_element && (!_data || p_element->data != _data));
		if (!p_element) {
			return push_back(p_value);
		}
		T copy = p_value;
		Element *n = _new_element(std::move(copy));
		n->prev_ptr = p_element->prev_ptr;
		n->next_ptr = p_element;
		if (!p_element->prev_ptr) {
			_data->first = n;
		} else {
			p_element->prev_ptr->next_ptr = n;
		}
		p_element->prev_ptr = n;
		_data->size_cache++;
		return n;
	}

	template <typename V>
	Element *find(const V &p_val) {
		for (Element *it = front(); it; it = it->next()) {
			if (it->value == p_val) {
				return it;
			}
		}
		return nullptr;
	}

	template <typename V>
	const Element *find(const V &p_val) const {
		for (const Element *it = front(); it; it = it->next()) {
			if (it->value == p_val) {
				return it;
			}
		}
		return nullptr;
	}

	// Unlinks and destroys an element of this list; false (with a report) for a
	// null element or one of another list.
	bool erase(Element *p_I) {
		ERR_FAIL_NULL_V(p_I, false);
		if (unlikely(_data == nullptr)) {
			report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_I->data != this\" is true. Returning: false");
			return false;
		}
		const bool ret = _data->erase(p_I);
		if (_data->size_cache == 0) {
			memdelete_allocator<_Data, A>(_data);
			_data = nullptr;
		}
		return ret;
	}

	// Erases the first element equal to the value.
	bool erase(const T &p_value) {
		Element *I = find(p_value);
		return I != nullptr && erase(I);
	}

	_FORCE_INLINE_ bool is_empty() const { return !_data || !_data->size_cache; }
	_FORCE_INLINE_ int size() const { return _data ? _data->size_cache : 0; }

	void clear() {
		while (front()) {
			erase(front());
		}
	}

	// Walks from the first element; an index outside the list is fatal.
	T &get(int p_index) {
		CRASH_BAD_INDEX(p_index, size());
		Element *I = front();
		for (int c = 0; c < p_index; c++) {
			I = I->next_ptr;
		}
		return I->value;
	}

	const T &get(int p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		const Element *I = front();
		for (int c = 0; c < p_index; c++) {
			I = I->next_ptr;
		}
		return I->value;
	}

	void move_to_back(Element *p_I) {
		ERR_FAIL_COND(p_I->data != _data);
		if (!p_I->next_ptr) {
			return;
		}
		_unlink(p_I);
		p_I->prev_ptr = _data->last;
		_data->last->next_ptr = p_I;
		_data->last = p_I;
	}

	void move_to_front(Element *p_I) {
		ERR_FAIL_COND(p_I->data != _data);
		if (!p_I->prev_ptr) {
			return;
		}
		_unlink(p_I);
		p_I->next_ptr = _data->first;
		_data->first->prev_ptr = p_I;
		_data->first = p_I;
	}

	// Moves p_value right before p_where (to the end when p_where is null).
	void move_before(Element *p_value, Element *p_where) {
		ERR_FAIL_COND(p_value->data != _data);
		ERR_FAIL_COND(p_where && p_where->data != _data);
		if (p_value == p_where) {
			return;
		}
		_unlink(p_value);
		if (!p_where) {
			p_value->prev_ptr = _data->last;
			if (_data->last) {
				_data->last->next_ptr = p_value;
			} else {
				_data->first = p_value;
			}
			_data->last = p_value;
			return;
		}
		p_value->next_ptr = p_where;
		p_value->prev_ptr = p_where->prev_ptr;
		if (p_where->prev_ptr) {
			p_where->prev_ptr->next_ptr = p_value;
		} else {
			_data->first = p_value;
		}
		p_where->prev_ptr = p_value;
	}

	void reverse() {
		if (is_empty()) {
			return;
		}
		Element *it = _data->first;
		while (it) {
			Element *next = it->next_ptr;
			SWAP(it->next_ptr, it->prev_ptr);
			it = next;
		}
		SWAP(_data->first, _data->last);
	}

	void sort() { sort_custom<Comparator<T>>(); }

	// Sorts by relinking the elements; elements keep their addresses.
	template <typename C>
	void sort_custom() {
		const int s = size();
		if (s < 2) {
			return;
		}
		Element **aux = memnew_arr(Element *, size_t(s));
		CRASH_COND_MSG(aux == nullptr, "Out of memory");
		int idx = 0;
		for (Element *E = front(); E; E = E->next_ptr) {
			aux[idx++] = E;
		}

		struct AuxiliaryComparator {
			C compare;
			_FORCE_INLINE_ bool operator()(const Element *p_a, const Element *p_b) const { return compare(p_a->value, p_b->value); }
		};
		SortArray<Element *, AuxiliaryComparator> sorter;
		sorter.sort(aux, s);

		_data->first = aux[0];
		aux[0]->prev_ptr = nullptr;
		aux[0]->next_ptr = aux[1];
		_data->last = aux[s - 1];
		aux[s - 1]->prev_ptr = aux[s - 2];
		aux[s - 1]->next_ptr = nullptr;
		for (int i = 1; i < s - 1; i++) {
			aux[i]->prev_ptr = aux[i - 1];
			aux[i]->next_ptr = aux[i + 1];
		}
		memdelete_arr(aux);
	}

	void operator=(const List &p_list) {
		if (this == &p_list) {
			return;
		}
		clear();
		for (const Element *it = p_list.front(); it; it = it->next()) {
			push_back(it->value);
		}
	}

	void operator=(List &&p_list) {
		if (this == &p_list) {
			return;
		}
		clear();
		_data = p_list._data;
		p_list._data = nullptr;
	}

	List() {}
	List(const List &p_list) {
		for (const Element *it = p_list.front(); it; it = it->next()) {
			push_back(it->value);
		}
	}
	List(List &&p_list) {
		_data = p_list._data;
		p_list._data = nullptr;
	}
	List(std::initializer_list<T> p_init) {
		for (const T &E : p_init) {
			push_back(E);
		}
	}

	~List() {
		clear();
		if (_data) {
			// Left by Element::erase; a record that still counts elements is in an
			// inconsistent state and is not freed.
			ERR_FAIL_COND(_data->size_cache);
			memdelete_allocator<_Data, A>(_data);
		}
	}
};
