#pragma once

#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/typedefs.h"

#include <cstdint>
#include <initializer_list>

class Array;
class DictionaryData;
class String;
class StringName;
class Variant;
struct ContainerTypeInfo;

// The engine's map from Variant keys to Variant values: a handle to shared data.
// Copying a handle shares the data, so a change made through one handle is seen
// through every other. Pairs keep the order in which their keys were first
// inserted. A String and a StringName with the same text are one key. Keys and
// values may be typed (validated and converted on the way in), and the
// dictionary may be made read-only for good.
class Dictionary {
	mutable DictionaryData *_p;

	void _ref(const Dictionary &p_from) const;
	void _unref() const;

public:
	// Steps along the pairs in insertion order.
	struct ConstIterator {
		const KeyValue<Variant, Variant> &operator*() const;
		const KeyValue<Variant, Variant> *operator->() const;
		ConstIterator &operator++();

		bool operator==(const ConstIterator &p_other) const;
		bool operator!=(const ConstIterator &p_other) const { return !(*this == p_other); }

		ConstIterator() {}

		// The map's own iterator (one element pointer), kept opaque here.
		alignas(void *) unsigned char map_iterator[sizeof(void *)] = {};
	};

	ConstIterator begin() const;
	ConstIterator end() const;

	/* Reading. */

	LocalVector<Variant> get_key_vector() const;
	// The value of the index-th pair in insertion order; Nil outside 0..size-1.
	Variant get_value_by_position(int p_position) const;

	// Writable access: inserts a missing key with the value type's default. On a
	// read-only dictionary (or for a key the key type refuses) a scratch value is
	// returned whose changes never reach the dictionary.
	Variant &operator[](const Variant &p_key);
	const Variant &operator[](const Variant &p_key) const;

	const Variant *getptr(const Variant &p_key) const;
	Variant *getptr(const Variant &p_key);

	Variant get_valid(const Variant &p_key) const;
	Variant get(const Variant &p_key, const Variant &p_default) const;
	Variant get_or_add(const Variant &p_key, const Variant &p_default);
	bool set(const Variant &p_key, const Variant &p_value);
	// As set(), taking over the key's and the value's contents instead of
	// copying them (the readers that build a new dictionary store each pair
	// this way). A key already present keeps its own.
	bool set_moved(Variant &&p_key, Variant &&p_value);

	int size() const;
	bool is_empty() const;
	void clear();
	void reserve(int p_new_capacity);
	void sort();
	void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
	Dictionary merged(const Dictionary &p_dictionary, bool p_overwrite = false) const;

	bool has(const Variant &p_key) const;
	bool has_all(const Array &p_keys) const;
	Variant find_key(const Variant &p_value) const;

	bool erase(const Variant &p_key);

	bool operator==(const Dictionary &p_dictionary) const;
	bool operator!=(const Dictionary &p_dictionary) const;
	bool recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const;

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	void operator=(const Dictionary &p_dictionary);

	// The pair after the given key, in insertion order; the first with null.
	const Variant *next(const Variant *p_key = nullptr) const;

	Array keys() const;
	Array values() const;

	Dictionary duplicate(bool p_deep = false) const;
	Dictionary duplicate_deep(int p_deep_subresources_mode = 1) const;
	Dictionary recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;

	// Replaces the pairs by the other's, converted to this dictionary's types.
	// Ignores the read-only state.
	void assign(const Dictionary &p_dictionary);

	/* Typing and the read-only state. */

	void set_typed(const ContainerTypeInfo &p_key_type, const ContainerTypeInfo &p_value_type);
	void set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);

	bool is_typed() const;
	bool is_typed_key() const;
	bool is_typed_value() const;
	bool is_same_typed(const Dictionary &p_other) const;
	bool is_same_typed_key(const Dictionary &p_other) const;
	bool is_same_typed_value(const Dictionary &p_other) const;

	ContainerTypeInfo get_key_type_info() const;
	ContainerTypeInfo get_value_type_info() const;

	uint32_t get_typed_key_builtin() const;
	uint32_t get_typed_value_builtin() const;
	StringName get_typed_key_class_name() const;
	StringName get_typed_value_class_name() const;
	Variant get_typed_key_script() const;
	Variant get_typed_value_script() const;

	void make_read_only();
	bool is_read_only() const;

	const void *id() const;

	Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	Dictionary(const Dictionary &p_from);
	Dictionary(std::initializer_list<KeyValue<Variant, Variant>> p_init);
	Dictionary();
	~Dictionary();
};
