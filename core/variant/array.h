#pragma once

#include "core/error/error_list.h"
#include "core/templates/span.h"
#include "core/typedefs.h"

#include <cstdint>
#include <initializer_list>

class Variant;
class Callable;
class ArrayStorage;
class StringName;
class String;
struct ContainerTypeValidate;
struct ArrayTypeInfo;

// The engine's dynamic array of Variants: a handle to shared, reference-counted
// storage. Copying a handle shares the storage, so a change made through one
// handle is seen through every other. An array may be typed (its elements are
// validated and converted on the way in) and made read-only for good.
class Array {
	mutable ArrayStorage *_p;

	void _ref(const Array &p_from) const;
	void _unref() const;

public:
	// A writable view of the elements; on a read-only array every element read
	// through it lands in the read-only slot first.
	struct Iterator {
		Variant &operator*() const;
		Variant *operator->() const;
		Iterator &operator++();
		Iterator &operator--();

		bool operator==(const Iterator &p_other) const { return element_ptr == p_other.element_ptr; }
		bool operator!=(const Iterator &p_other) const { return element_ptr != p_other.element_ptr; }

		Iterator(Variant *p_element_ptr, Variant *p_read_only = nullptr) :
				element_ptr(p_element_ptr), read_only(p_read_only) {}

	private:
		Variant *element_ptr = nullptr;
		Variant *read_only = nullptr;
	};

	struct ConstIterator {
		const Variant &operator*() const;
		const Variant *operator->() const;
		ConstIterator &operator++();
		ConstIterator &operator--();

		bool operator==(const ConstIterator &p_other) const { return element_ptr == p_other.element_ptr; }
		bool operator!=(const ConstIterator &p_other) const { return element_ptr != p_other.element_ptr; }

		ConstIterator(const Variant *p_element_ptr) :
				element_ptr(p_element_ptr) {}

	private:
		const Variant *element_ptr = nullptr;
	};

	Iterator begin();
	Iterator end();
	ConstIterator begin() const;
	ConstIterator end() const;

	/* Element access. */

	// Writable access; on a read-only array a copy in the read-only slot.
	Variant &operator[](int p_idx);
	const Variant &operator[](int p_idx) const;
	const Variant &get(int p_idx) const;
	void set(int p_idx, const Variant &p_value);

	// The elements in place, without a copy or a count change.
	Span<Variant> element_view() const;

	int size() const;
	bool is_empty() const;
	void clear();

	/* Changing the contents. */

	Error resize(int p_new_size);
	Error reserve(int p_new_size);
	void push_back(const Variant &p_value);
	_FORCE_INLINE_ void append(const Variant &p_value) { push_back(p_value); }
	void push_front(const Variant &p_value);
	void append_array(const Array &p_array);
	Error insert(int p_pos, const Variant &p_value);
	void fill(const Variant &p_value);

	void erase(const Variant &p_value);
	void remove_at(int p_pos);
	Variant pop_back();
	Variant pop_front();
	Variant pop_at(int p_pos);

	void reverse();
	void shuffle();

	// Sorting is not stable. sort_custom's callable answers whether its first
	// argument goes before its second.
	void sort();
	void sort_custom(const Callable &p_callable);
	// The insertion point of a value in an array sorted the same way.
	int bsearch(const Variant &p_value, bool p_before = true) const;
	int bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before = true) const;

	/* Element picks (copies). */

	Variant front() const;
	Variant back() const;
	Variant pick_random() const;
	Variant min() const;
	Variant max() const;

	/* Searching (a String and a StringName with the same text match). */

	int find(const Variant &p_value, int p_from = 0) const;
	int rfind(const Variant &p_value, int p_from = -1) const;
	int count(const Variant &p_value) const;
	bool has(const Variant &p_value) const;
	int find_custom(const Callable &p_callable, int p_from = 0) const;
	int rfind_custom(const Callable &p_callable, int p_from = -1) const;

	/* New arrays from this one; the callables run once per element, in order. */

	Array slice(int p_begin, int p_end = INT32_MAX, int p_step = 1, bool p_deep = false) const;
	Array map(const Callable &p_callable) const;
	Array filter(const Callable &p_callable) const;
	Variant reduce(const Callable &p_callable, const Variant &p_accum) const;
	bool any(const Callable &p_callable) const;
	bool all(const Callable &p_callable) const;

	// Replaces the contents with p_array's elements under this array's element
	// rule; nothing changes when an element cannot be converted. Allowed on a
	// read-only array.
	void assign(const Array &p_array);

	/* Comparison and hashing. */

	bool operator==(const Array &p_array) const;
	bool operator!=(const Array &p_array) const;
	bool recursive_equal(const Array &p_array, int p_recursion_count) const;

	bool operator<(const Array &p_array) const;
	bool operator<=(const Array &p_array) const;
	bool operator>(const Array &p_array) const;
	bool operator>=(const Array &p_array) const;

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;

	void operator=(const Array &p_array);

	/* Copies. */

	Array duplicate(bool p_deep = false) const;
	Array duplicate_deep(int p_deep_subresources_mode) const;
	Array recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;

	/* Typing and the read-only state. */

	void set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	void set_typed(const ArrayTypeInfo &p_type_info);
	bool is_typed() const;
	bool is_same_typed(const Array &p_other) const;
	uint32_t get_typed_builtin() const;
	StringName get_typed_class_name() const;
	Variant get_typed_script() const;
	ArrayTypeInfo get_typed_info() const;

	void make_read_only();
	bool is_read_only() const;
	static Array new_read_only();

	bool shares_storage_with(const Array &p_other) const { return _p == p_other._p; }

	Array(const Array &p_from);
	// A new array typed by the three values (set_typed), filled from p_from.
	Array(const Array &p_from, uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	Array(std::initializer_list<Variant> p_init);
	Array();
	~Array();
};
