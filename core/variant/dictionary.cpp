#include "core/variant/dictionary.h"

#include "core/io/resource.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

#include <cstring>

typedef HashMapElement<Variant, Variant> DictionaryElement;

// Documents read from text make and drop dictionaries by the thousand, most of
// them small: their pairs, and the slot tables of the smallest size that every
// small dictionary has, come from pools.
class DictionaryAllocator : public SharedPagedAllocator<DictionaryElement> {
	static constexpr size_t SMALL_TABLE_BYTES = (sizeof(DictionaryElement *) + sizeof(uint32_t)) * HASH_TABLE_PRIMES[HASH_TABLE_MIN_CAPACITY_INDEX];
	typedef PagedRawBlock<SMALL_TABLE_BYTES> SmallTable;

public:
	static void *alloc_table(size_t p_bytes) {
		if (p_bytes == SMALL_TABLE_BYTES) {
			return SharedPagedAllocator<SmallTable>::alloc();
		}
		return Memory::alloc_static(p_bytes);
	}

	static void free_table(void *p_table, size_t p_bytes) {
		if (p_bytes == SMALL_TABLE_BYTES) {
			SharedPagedAllocator<SmallTable>::free(static_cast<SmallTable *>(p_table));
			return;
		}
		Memory::free_static(p_table);
	}
};

typedef HashMap<Variant, Variant, HashMapHasherDefault, StringLikeVariantComparator, DictionaryAllocator> DictionaryMap;

// The shared data behind every handle of one dictionary.
class DictionaryData {
public:
	SafeRefCount refcount;
	// Null while writable; afterwards the scratch through which writable
	// accesses hand out copies.
	Variant *read_only = nullptr;
	DictionaryMap variant_map;
	ContainerTypeValidate typed_key;
	ContainerTypeValidate typed_value;
	// Returned by keyed access for a key that typed_key refuses.
	Variant *fallback_value = nullptr;

	DictionaryData() { refcount.init(); }
};

// Sets a value to the default of the dictionary's value type (Nil when untyped).
static void set_to_type_default(Variant &r_value, Variant::Type p_type) {
	if (p_type == Variant::NIL) {
		r_value = Variant();
		return;
	}
	Callable::CallError ce;
	Variant::construct(p_type, r_value, nullptr, 0, ce);
}

/* Iteration. */

static_assert(sizeof(DictionaryMap::ConstIterator) == sizeof(void *), "The map iterator is one element pointer.");

static DictionaryMap::ConstIterator map_iterator_of(const Dictionary::ConstIterator &p_iterator) {
	DictionaryMap::ConstIterator it;
	memcpy((void *)&it, p_iterator.map_iterator, sizeof(it));
	return it;
}

const KeyValue<Variant, Variant> &Dictionary::ConstIterator::operator*() const {
	return *map_iterator_of(*this);
}

const KeyValue<Variant, Variant> *Dictionary::ConstIterator::operator->() const {
	return &*map_iterator_of(*this);
}

Dictionary::ConstIterator &Dictionary::ConstIterator::operator++() {
	DictionaryMap::ConstIterator it = map_iterator_of(*this);
	++it;
	memcpy(map_iterator, (const void *)&it, sizeof(it));
	return *this;
}

bool Dictionary::ConstIterator::operator==(const ConstIterator &p_other) const {
	return memcmp(map_iterator, p_other.map_iterator, sizeof(map_iterator)) == 0;
}

Dictionary::ConstIterator Dictionary::begin() const {
	ConstIterator result;
	const DictionaryMap::ConstIterator it = _p->variant_map.begin();
	memcpy(result.map_iterator, (const void *)&it, sizeof(it));
	return result;
}

Dictionary::ConstIterator Dictionary::end() const {
	ConstIterator result;
	const DictionaryMap::ConstIterator it = _p->variant_map.end();
	memcpy(result.map_iterator, (const void *)&it, sizeof(it));
	return result;
}

/* Reading. */

LocalVector<Variant> Dictionary::get_key_vector() const {
	LocalVector<Variant> keys;
	keys.reserve(uint32_t(_p->variant_map.size()));
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		keys.push_back(E.key);
	}
	return keys;
}

Variant Dictionary::get_value_by_position(int p_position) const {
	if (p_position < 0 || p_position >= int(_p->variant_map.size())) {
		return Variant();
	}
	int index = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (index == p_position) {
			return E.value;
		}
		index++;
	}
	return Variant();
}

Variant &Dictionary::operator[](const Variant &p_key) {
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
		if (unlikely(!_p->fallback_value)) {
			_p->fallback_value = memnew(Variant);
		}
		set_to_type_default(*_p->fallback_value, _p->typed_value.type);
		return *_p->fallback_value;
	} else if (unlikely(_p->read_only)) {
		const Variant *value = _p->variant_map.getptr(key);
		if (likely(value)) {
			*_p->read_only = *value;
		} else {
			set_to_type_default(*_p->read_only, _p->typed_value.type);
		}
		return *_p->read_only;
	}

	const uint32_t old_size = _p->variant_map.size();
	DictionaryMap::Iterator it = _p->variant_map.find(key);
	if (!it) {
		it = _p->variant_map.insert(key, Variant());
		if (unlikely(!it)) {
			// The map is at its largest capacity (already reported): hand out the
			// scratch so that nothing is stored.
			if (unlikely(!_p->fallback_value)) {
				_p->fallback_value = memnew(Variant);
			}
			set_to_type_default(*_p->fallback_value, _p->typed_value.type);
			return *_p->fallback_value;
		}
	}
	Variant &value = it->value;
	if (_p->variant_map.size() > old_size) {
		set_to_type_default(value, _p->typed_value.type);
	}
	return value;
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
		if (unlikely(!_p->fallback_value)) {
			_p->fallback_value = memnew(Variant);
		}
		set_to_type_default(*_p->fallback_value, _p->typed_value.type);
		return *_p->fallback_value;
	}

	// One shared Nil for missing keys.
	static const Variant empty;
	const Variant *value = _p->variant_map.getptr(key);
	ERR_FAIL_COND_V_MSG(!value, empty, vformat("Bug: Dictionary::operator[] used when there was no value for the given key \"%s\". Please report.", key));
	return *value;
}

const Variant *Dictionary::getptr(const Variant &p_key) const {
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "getptr"))) {
		return nullptr;
	}
	return _p->variant_map.getptr(key);
}

Variant *Dictionary::getptr(const Variant &p_key) {
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "getptr"))) {
		return nullptr;
	}
	Variant *value = _p->variant_map.getptr(key);
	if (value == nullptr) {
		return nullptr;
	}
	if (unlikely(_p->read_only != nullptr)) {
		*_p->read_only = *value;
		return _p->read_only;
	}
	return value;
}

Variant Dictionary::get_valid(const Variant &p_key) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get_valid"), Variant());
	const Variant *value = _p->variant_map.getptr(key);
	return value ? *value : Variant();
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *result = _p->variant_map.getptr(key);
	if (!result) {
		return p_default;
	}
	return *result;
}

Variant Dictionary::get_or_add(const Variant &p_key, const Variant &p_default) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *result = getptr(key);
	if (result) {
		return *result;
	}
	Variant value = p_default;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "add"), value);
	operator[](key) = value;
	return value;
}

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "set"), false);
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "set"), false);
	return bool(_p->variant_map.insert(key, value));
}

bool Dictionary::set_moved(Variant &&p_key, Variant &&p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	if (unlikely(_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL)) {
		return set(p_key, p_value);
	}
	// One hash of the key; a present key keeps its place, as with set().
	return bool(_p->variant_map.insert(std::move(p_key), std::move(p_value)));
}

int Dictionary::size() const {
	return int(_p->variant_map.size());
}

bool Dictionary::is_empty() const {
	return _p->variant_map.is_empty();
}

bool Dictionary::has(const Variant &p_key) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has'"), false);
	return _p->variant_map.has(key);
}

bool Dictionary::has_all(const Array &p_keys) const {
	for (int i = 0; i < p_keys.size(); i++) {
		Variant key = p_keys[i];
		ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has_all'"), false);
		if (!_p->variant_map.has(key)) {
			return false;
		}
	}
	return true;
}

Variant Dictionary::find_key(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "find_key"), Variant());

	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (E.value.hash_compare(value, 0, true)) {
			return E.key;
		}
	}
	return Variant();
}

bool Dictionary::erase(const Variant &p_key) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "erase"), false);
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	return _p->variant_map.erase(key);
}

bool Dictionary::operator==(const Dictionary &p_dictionary) const {
	return recursive_equal(p_dictionary, 0);
}

bool Dictionary::operator!=(const Dictionary &p_dictionary) const {
	return !recursive_equal(p_dictionary, 0);
}

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int recursion_count) const {
	// Cheap checks first.
	if (_p == p_dictionary._p) {
		return true;
	}
	if (_p->variant_map.size() != p_dictionary._p->variant_map.size()) {
		return false;
	}

	// Heavy O(n) check.
	if (recursion_count > 100) {
		ERR_PRINT("Max recursion reached");
		return true;
	}
	recursion_count++;
	for (const KeyValue<Variant, Variant> &this_E : _p->variant_map) {
		const Variant *other_value = p_dictionary._p->variant_map.getptr(this_E.key);
		if (!other_value || !this_E.value.hash_compare(*other_value, recursion_count, false)) {
			return false;
		}
	}
	return true;
}

void Dictionary::_ref(const Dictionary &p_from) const {
	// Take the other's count first: the data may be shared across threads.
	if (unlikely(!p_from._p->refcount.ref())) {
		return;
	}
	if (p_from._p == _p) {
		_p->refcount.unref();
		return;
	}
	if (_p) {
		_unref();
	}
	_p = p_from._p;
}

void Dictionary::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.clear();
}

void Dictionary::reserve(int p_new_capacity) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(p_new_capacity < 0, "New capacity must be non-negative.");
	_p->variant_map.reserve(uint32_t(p_new_capacity));
}

/* Sorting: a stable merge sort of the element chain. The hash slots are not
   touched; no key or value moves. */

static bool dictionary_key_before(const Variant &p_a, const Variant &p_b) {
	bool valid = false;
	Variant result;
	Variant::evaluate(Variant::OP_LESS, p_a, p_b, result, valid);
	return valid && result.booleanize();
}

// Merges two runs linked through next; an element of the second run goes first
// only when its key is strictly before the first run's head, so keys that are
// not ordered either way keep their relative order.
static DictionaryElement *dictionary_merge_runs(DictionaryElement *p_a, DictionaryElement *p_b) {
	DictionaryElement *head = nullptr;
	DictionaryElement **tail = &head;
	while (p_a && p_b) {
		if (dictionary_key_before(p_b->data.key, p_a->data.key)) {
			*tail = p_b;
			p_b = p_b->next;
		} else {
			*tail = p_a;
			p_a = p_a->next;
		}
		tail = &(*tail)->next;
	}
	*tail = p_a ? p_a : p_b;
	return head;
}

static DictionaryElement *dictionary_merge_sort(DictionaryElement *p_head) {
	if (p_head == nullptr || p_head->next == nullptr) {
		return p_head;
	}
	// The middle, found with a one-step and a two-step pointer.
	DictionaryElement *slow = p_head;
	DictionaryElement *fast = p_head->next;
	while (fast && fast->next) {
		slow = slow->next;
		fast = fast->next->next;
	}
	DictionaryElement *second = slow->next;
	slow->next = nullptr;
	return dictionary_merge_runs(dictionary_merge_sort(p_head), dictionary_merge_sort(second));
}

void Dictionary::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	if (_p->variant_map.size() < 2) {
		return;
	}

	// The sorted prefix: stop at the first element whose successor goes before it.
	DictionaryElement *head = _p->variant_map.get_head_element();
	DictionaryElement *last_sorted = head;
	while (last_sorted->next && !dictionary_key_before(last_sorted->next->data.key, last_sorted->data.key)) {
		last_sorted = last_sorted->next;
	}
	if (last_sorted->next == nullptr) {
		return;
	}

	DictionaryElement *rest = last_sorted->next;
	last_sorted->next = nullptr;
	rest = dictionary_merge_sort(rest);
	head = dictionary_merge_runs(head, rest);

	// Rebuild the backward links along the new order.
	DictionaryElement *prev = nullptr;
	DictionaryElement *current = head;
	while (current) {
		current->prev = prev;
		prev = current;
		current = current->next;
	}
	_p->variant_map.set_element_chain(head, prev);
}

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	for (const KeyValue<Variant, Variant> &kv : p_dictionary._p->variant_map) {
		Variant key = kv.key;
		Variant value = kv.value;
		ERR_FAIL_COND(!_p->typed_key.validate(key, "merge"));
		ERR_FAIL_COND(!_p->typed_value.validate(value, "merge"));
		if (p_overwrite || !_p->variant_map.has(key)) {
			operator[](key) = value;
		}
	}
}

Dictionary Dictionary::merged(const Dictionary &p_dictionary, bool p_overwrite) const {
	Dictionary ret = duplicate();
	ret.merge(p_dictionary, p_overwrite);
	return ret;
}

void Dictionary::_unref() const {
	ERR_FAIL_NULL(_p);
	if (_p->refcount.unref()) {
		if (_p->read_only) {
			memdelete(_p->read_only);
		}
		if (_p->fallback_value) {
			memdelete(_p->fallback_value);
		}
		SharedPagedAllocator<DictionaryData>::free(_p);
	}
	_p = nullptr;
}

uint32_t Dictionary::hash() const {
	return recursive_hash(0);
}

uint32_t Dictionary::recursive_hash(int recursion_count) const {
	if (recursion_count > 100) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}

	uint32_t h = hash_murmur3_one_32(Variant::DICTIONARY);

	recursion_count++;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		h = hash_murmur3_one_32(E.key.recursive_hash(recursion_count), h);
		h = hash_murmur3_one_32(E.value.recursive_hash(recursion_count), h);
	}
	return hash_fmix32(h);
}

Array Dictionary::keys() const {
	Array varr;
	if (is_typed_key()) {
		varr.set_typed(get_typed_key_builtin(), get_typed_key_class_name(), get_typed_key_script());
	}
	if (_p->variant_map.is_empty()) {
		return varr;
	}

	varr.resize(size());
	int i = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		varr[i] = E.key;
		i++;
	}
	return varr;
}

Array Dictionary::values() const {
	Array varr;
	if (is_typed_value()) {
		varr.set_typed(get_typed_value_builtin(), get_typed_value_class_name(), get_typed_value_script());
	}
	if (_p->variant_map.is_empty()) {
		return varr;
	}

	varr.resize(size());
	int i = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		varr[i] = E.value;
		i++;
	}
	return varr;
}

// Replaces the pairs with the other dictionary's, converted to this one's key
// and value restrictions; on any failure the pairs stay as they were.
void Dictionary::assign(const Dictionary &p_dictionary) {
	const ContainerTypeValidate &typed_key = _p->typed_key;
	const ContainerTypeValidate &typed_key_source = p_dictionary._p->typed_key;

	const ContainerTypeValidate &typed_value = _p->typed_value;
	const ContainerTypeValidate &typed_value_source = p_dictionary._p->typed_value;

	const bool keys_as_they_are = typed_key == typed_key_source || typed_key.type == Variant::NIL || (typed_key_source.type == Variant::OBJECT && typed_key.can_reference(typed_key_source));
	const bool values_as_they_are = typed_value == typed_value_source || typed_value.type == Variant::NIL || (typed_value_source.type == Variant::OBJECT && typed_value.can_reference(typed_value_source));

	if (keys_as_they_are && values_as_they_are) {
		// From the same restrictions or to untyped ones.
		_p->variant_map = p_dictionary._p->variant_map;
		return;
	}

	const int size = int(p_dictionary._p->variant_map.size());

	Vector<Variant> key_array;
	key_array.resize(size);
	Variant *key_data = key_array.ptrw();

	Vector<Variant> value_array;
	value_array.resize(size);
	Variant *value_data = value_array.ptrw();

	if (keys_as_they_are) {
		int i = 0;
		for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
			key_data[i++] = E.key;
		}
	} else if ((typed_key_source.type == Variant::NIL && typed_key.type == Variant::OBJECT) || (typed_key_source.type == Variant::OBJECT && typed_key_source.can_reference(typed_key))) {
		// From variants and objects to objects.
		int i = 0;
		for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
			const Variant &key = E.key;
			if (key.get_type() != Variant::NIL && (key.get_type() != Variant::OBJECT || !typed_key.validate_object(key, "assign"))) {
				ERR_FAIL_MSG(vformat("Unable to convert key from \"%s\" to \"%s\".", Variant::get_type_name(key.get_type()), Variant::get_type_name(typed_key.type)));
			}
			key_data[i++] = key;
		}
	} else if (typed_key.type == Variant::OBJECT || typed_key_source.type == Variant::OBJECT) {
		ERR_FAIL_MSG(vformat("Cannot assign contents of \"Dictionary[%s, %s]\" to \"Dictionary[%s, %s]\".", Variant::get_type_name(typed_key_source.type), Variant::get_type_name(typed_value_source.type),
			Variant::get_type_name(typed_key.type), Variant::get_type_name(typed_value.type)));
	} else if (typed_key_source.type == Variant::NIL) {
		// From variants to primitives.
		int i = 0;
		for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
			const Variant *key = &E.key;
			if (key->get_type() == typed_key.type) {
				key_data[i++] = *key;
				continue;
			}
			if (!Variant::can_convert_strict(key->get_type(), typed_key.type)) {
				ERR_FAIL_MSG(vformat("Unable to convert key from \"%s\" to \"%s\".", Variant::get_type_name(key->get_type()), Variant::get_type_name(typed_key.type)));
			}
			Callable::CallError ce;
			Variant::construct(typed_key.type, key_data[i++], &key, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, vformat("Unable to convert key from \"%s\" to \"%s\".", Variant::get_type_name(key->get_type()), Variant::get_type_name(typed_key.type)));
		}
	} else if (Variant::can_convert_strict(typed_key_source.type, typed_key.type)) {
		// From primitives to different convertible primitives.
		int i = 0;
		for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
			const Variant *key = &E.key;
			Callable::CallError ce;
			Variant::construct(typed_key.type, key_data[i++], &key, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, vformat("Unable to convert key from \"%s\" to \"%s\".", Variant::get_type_name(key->get_type()), Variant::get_type_name(typed_key.type)));
		}
	} else {
		ERR_FAIL_MSG(vformat("Cannot assign contents of \"Dictionary[%s, %s]\" to \"Dictionary[%s, %s].", Variant::get_type_name(typed_key_source.type), Variant::get_type_name(typed_value_source.type),
			Variant::get_type_name(typed_key.type), Variant::get_type_name(typed_value.type)));
	}

	if (values_as_they_are) {
		int i = 0;
		for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
			value_data[i++] = E.value;
		}
	} else if ((typed_value_source.type == Variant::NIL && typed_value.type == Variant::OBJECT) || (typed_value_source.type == Variant::OBJECT && typed_value_source.can_reference(typed_value))) {
		// From variants and objects to objects.
		int i = 0;
		for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
			const Variant &value = E.value;
			if (value.get_type() != Variant::NIL && (value.get_type() != Variant::OBJECT || !typed_value.validate_object(value, "assign"))) {
				ERR_FAIL_MSG(vformat("Unable to convert value at key \"%s\" from \"%s\" to \"%s\".", key_data[i], Variant::get_type_name(value.get_type()), Variant::get_type_name(typed_value.type)));
			}
			value_data[i++] = value;
		}
	} else if (typed_value.type == Variant::OBJECT || typed_value_source.type == Variant::OBJECT) {
		ERR_FAIL_MSG(vformat("Cannot assign contents of \"Dictionary[%s, %s]\" to \"Dictionary[%s, %s]\".", Variant::get_type_name(typed_key_source.type), Variant::get_type_name(typed_value_source.type),
			Variant::get_type_name(typed_key.type), Variant::get_type_name(typed_value.type)));
	} else if (typed_value_source.type == Variant::NIL) {
		// From variants to primitives.
		int i = 0;
		for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
			const Variant *value = &E.value;
			if (value->get_type() == typed_value.type) {
				value_data[i++] = *value;
				continue;
			}
			if (!Variant::can_convert_strict(value->get_type(), typed_value.type)) {
				ERR_FAIL_MSG(vformat("Unable to convert value at key \"%s\" from \"%s\" to \"%s\".", key_data[i], Variant::get_type_name(value->get_type()), Variant::get_type_name(typed_value.type)));
			}
			Callable::CallError ce;
			Variant::construct(typed_value.type, value_data[i], &value, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, vformat("Unable to convert value at key \"%s\" from \"%s\" to \"%s\".", key_data[i], Variant::get_type_name(value->get_type()), Variant::get_type_name(typed_value.type)));
			i++;
		}
	} else if (Variant::can_convert_strict(typed_value_source.type, typed_value.type)) {
		// From primitives to different convertible primitives.
		int i = 0;
		for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
			const Variant *value = &E.value;
			Callable::CallError ce;
			Variant::construct(typed_value.type, value_data[i], &value, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, vformat("Unable to convert value at key \"%s\" from \"%s\" to \"%s\".", key_data[i], Variant::get_type_name(value->get_type()), Variant::get_type_name(typed_value.type)));
			i++;
		}
	} else {
		ERR_FAIL_MSG(vformat("Cannot assign contents of \"Dictionary[%s, %s]\" to \"Dictionary[%s, %s].", Variant::get_type_name(typed_key_source.type), Variant::get_type_name(typed_value_source.type),
			Variant::get_type_name(typed_key.type), Variant::get_type_name(typed_value.type)));
	}

	// Two keys that converted to one key become one pair: the later value wins,
	// in the earlier one's place.
	DictionaryMap variant_map;
	variant_map.reserve(uint32_t(size));
	for (int i = 0; i < size; i++) {
		variant_map.insert(key_data[i], value_data[i]);
	}
	_p->variant_map = variant_map;
}

const Variant *Dictionary::next(const Variant *p_key) const {
	if (p_key == nullptr) {
		// The first key.
		DictionaryMap::ConstIterator first = _p->variant_map.begin();
		if (first) {
			return &first->key;
		}
		return nullptr;
	}
	Variant key = *p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "next"), nullptr);
	DictionaryMap::ConstIterator E = _p->variant_map.find(key);
	if (!E) {
		return nullptr;
	}
	++E;
	if (E) {
		return &E->key;
	}
	return nullptr;
}

Dictionary Dictionary::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, Resource::DEEP_DUPLICATE_NONE, 0);
}

Dictionary Dictionary::duplicate_deep(int p_deep_subresources_mode) const {
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

void Dictionary::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}

Dictionary Dictionary::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int recursion_count) const {
	Dictionary n;
	n._p->typed_key = _p->typed_key;
	n._p->typed_value = _p->typed_value;

	if (recursion_count > 100) {
		ERR_PRINT("Max recursion reached");
		return n;
	}

	n.reserve(int(_p->variant_map.size()));

	if (p_deep) {
		const bool is_call_chain_end = recursion_count == 0;

		recursion_count++;
		for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
			const Variant value = E.value.recursive_duplicate(true, p_deep_subresources_mode, recursion_count);
			const Variant key = E.key.recursive_duplicate(true, p_deep_subresources_mode, recursion_count);
			n[key] = value;
		}

		// Variant::recursive_duplicate() may have created a remap cache by now.
		if (is_call_chain_end) {
			Resource::clear_duplicate_remap_cache();
		}
	} else {
		for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
			n[E.key] = E.value;
		}
	}

	return n;
}

void Dictionary::set_typed(const ContainerTypeInfo &p_key_type, const ContainerTypeInfo &p_value_type) {
	set_typed(p_key_type.type, p_key_type.class_name, Variant(static_cast<const Object *>(p_key_type.script.ptr())), p_value_type.type, p_value_type.class_name, Variant(static_cast<const Object *>(p_value_type.script.ptr())));
}

void Dictionary::set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(_p->variant_map.size() > 0, "Type can only be set when dictionary is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when dictionary has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG((p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT), "Class names can only be set for type OBJECT.");
	Ref<Script> key_script = p_key_script;
	ERR_FAIL_COND_MSG(key_script.is_valid() && p_key_class_name == StringName(), "Script class can only be set together with base class name.");
	Ref<Script> value_script = p_value_script;
	ERR_FAIL_COND_MSG(value_script.is_valid() && p_value_class_name == StringName(), "Script class can only be set together with base class name.");

	_p->typed_key.type = Variant::Type(p_key_type);
	_p->typed_key.class_name = p_key_class_name;
	_p->typed_key.script = key_script;
	_p->typed_key.container_label = "TypedDictionary.Key";

	_p->typed_value.type = Variant::Type(p_value_type);
	_p->typed_value.class_name = p_value_class_name;
	_p->typed_value.script = value_script;
	_p->typed_value.container_label = "TypedDictionary.Value";
}

bool Dictionary::is_typed() const {
	return is_typed_key() || is_typed_value();
}

bool Dictionary::is_typed_key() const {
	return _p->typed_key.type != Variant::NIL;
}

bool Dictionary::is_typed_value() const {
	return _p->typed_value.type != Variant::NIL;
}

bool Dictionary::is_same_typed(const Dictionary &p_other) const {
	return is_same_typed_key(p_other) && is_same_typed_value(p_other);
}

bool Dictionary::is_same_typed_key(const Dictionary &p_other) const {
	return _p->typed_key == p_other._p->typed_key;
}

bool Dictionary::is_same_typed_value(const Dictionary &p_other) const {
	return _p->typed_value == p_other._p->typed_value;
}

ContainerTypeInfo Dictionary::get_key_type_info() const {
	return ContainerTypeInfo{ _p->typed_key.type, _p->typed_key.class_name, _p->typed_key.script };
}

ContainerTypeInfo Dictionary::get_value_type_info() const {
	return ContainerTypeInfo{ _p->typed_value.type, _p->typed_value.class_name, _p->typed_value.script };
}

uint32_t Dictionary::get_typed_key_builtin() const {
	return _p->typed_key.type;
}

uint32_t Dictionary::get_typed_value_builtin() const {
	return _p->typed_value.type;
}

StringName Dictionary::get_typed_key_class_name() const {
	return _p->typed_key.class_name;
}

StringName Dictionary::get_typed_value_class_name() const {
	return _p->typed_value.class_name;
}

Variant Dictionary::get_typed_key_script() const {
	return Variant(static_cast<const Object *>(_p->typed_key.script.ptr()));
}

Variant Dictionary::get_typed_value_script() const {
	return Variant(static_cast<const Object *>(_p->typed_value.script.ptr()));
}

void Dictionary::operator=(const Dictionary &p_dictionary) {
	if (this == &p_dictionary) {
		return;
	}
	_ref(p_dictionary);
}

const void *Dictionary::id() const {
	return _p;
}

Dictionary::Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	_p = SharedPagedAllocator<DictionaryData>::alloc();
	set_typed(p_key_type, p_key_class_name, p_key_script, p_value_type, p_value_class_name, p_value_script);
	assign(p_base);
}

Dictionary::Dictionary(const Dictionary &p_from) {
	_p = nullptr;
	_ref(p_from);
}

Dictionary::Dictionary() {
	_p = SharedPagedAllocator<DictionaryData>::alloc();
}

Dictionary::Dictionary(std::initializer_list<KeyValue<Variant, Variant>> p_init) {
	_p = SharedPagedAllocator<DictionaryData>::alloc();
	for (const KeyValue<Variant, Variant> &E : p_init) {
		operator[](E.key) = E.value;
	}
}

Dictionary::~Dictionary() {
	_unref();
}
