#include "core/io/packed_data_container.h"

#include "core/error/error_macros.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/variant/dictionary.h"

#include <algorithm>
#include <vector>

bool PackedDataContainer::_read_word(uint32_t p_ofs, uint32_t &r_word) const {
	// Buffers come from saved files: every table read is checked against the length.
	if ((uint64_t)p_ofs + 4 > datalen) {
		return false;
	}
	r_word = decode_uint32(data.ptr() + p_ofs);
	return true;
}

Variant PackedDataContainer::getvar(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	Variant ret = _key_lookup(p_key, err, 0);
	if (err) {
		return Object::getvar(p_key, r_valid);
	}
	if (r_valid) {
		*r_valid = true;
	}
	return ret;
}

int PackedDataContainer::size() const {
	return _size(0);
}

Variant PackedDataContainer::_iter_init_ofs(const Array &p_iter, uint32_t p_offset) {
	Array ref = p_iter;
	const int count = _size(p_offset);
	if (count == 0 || ref.size() != 1) {
		return false;
	}
	ref[0] = 0;
	return true;
}

Variant PackedDataContainer::_iter_next_ofs(const Array &p_iter, uint32_t p_offset) {
	Array ref = p_iter;
	const int count = _size(p_offset);
	if (ref.size() != 1) {
		return false;
	}
	const int pos = ref[0];
	if (pos < 0 || pos >= count) {
		return false;
	}
	ref[0] = pos + 1;
	return pos + 1 < count;
}

Variant PackedDataContainer::_iter_get_ofs(const Variant &p_iter, uint32_t p_offset) {
	const int count = _size(p_offset);
	const int pos = p_iter;
	if (pos < 0 || pos >= count) {
		return Variant();
	}
	uint32_t type = 0;
	_read_word(p_offset, type);
	bool err = false;
	uint32_t item_ofs = 0;
	if (type == TYPE_ARRAY) {
		if (!_read_word(p_offset + 8 + (uint32_t)pos * 4, item_ofs)) {
			return Variant();
		}
	} else if (type == TYPE_DICT) {
		if (!_read_word(p_offset + 8 + (uint32_t)pos * 12 + 4, item_ofs)) {
			return Variant();
		}
	} else {
		ERR_FAIL_V(Variant());
	}
	return _get_at_ofs(item_ofs, data.ptr(), err);
}

Variant PackedDataContainer::_get_at_ofs(uint32_t p_ofs, const uint8_t *p_buf, bool &r_err) const {
	ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), Variant());
	uint32_t type = 0;
	if (!_read_word(p_ofs, type)) {
		// An offset so large that the check above wrapped around.
		r_err = true;
		return Variant();
	}

	if (type == TYPE_ARRAY || type == TYPE_DICT) {
		Ref<PackedDataContainerRef> pdcr = memnew(PackedDataContainerRef);
		Ref<PackedDataContainer> pdc = Ref<PackedDataContainer>(const_cast<PackedDataContainer *>(this));
		pdcr->from = pdc;
		pdcr->offset = p_ofs;
		return pdcr;
	}
	Variant v;
	const Error err = decode_variant(v, p_buf + p_ofs, datalen - p_ofs, nullptr, false);
	if (err != OK) {
		r_err = true;
	}
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return v;
}

int PackedDataContainer::_size(uint32_t p_ofs) const {
	ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), 0);
	uint32_t type = 0;
	uint32_t count = 0;
	_read_word(p_ofs, type);
	if (type == TYPE_ARRAY || type == TYPE_DICT) {
		if (!_read_word(p_ofs + 4, count)) {
			return 0;
		}
		return (int)count;
	}
	return -1;
}

Variant PackedDataContainer::_key_lookup(const Variant &p_key, bool &r_err, uint32_t p_ofs) const {
	ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), Variant());
	uint32_t type = 0;
	uint32_t count = 0;
	_read_word(p_ofs, type);
	if (type != TYPE_ARRAY && type != TYPE_DICT) {
		r_err = true;
		return Variant();
	}
	if (!_read_word(p_ofs + 4, count)) {
		r_err = true;
		return Variant();
	}

	if (type == TYPE_ARRAY) {
		if (p_key.get_type() != Variant::INT && p_key.get_type() != Variant::FLOAT) {
			r_err = true;
			return Variant();
		}
		const int64_t idx = p_key.get_type() == Variant::INT ? (int64_t)p_key : (int64_t)Math::truncate_to_int32((double)p_key);
		uint32_t item_ofs = 0;
		if (idx < 0 || idx >= (int64_t)count || !_read_word(p_ofs + 8 + (uint32_t)idx * 4, item_ofs)) {
			r_err = true;
			return Variant();
		}
		return _get_at_ofs(item_ofs, data.ptr(), r_err);
	}

	const uint32_t hash = p_key.hash();
	if (count == 0) {
		r_err = true;
		return Variant();
	}
	bool found_hash = false;
	for (uint32_t i = 0; i < count; i++) {
		uint32_t entry_hash = 0;
		if (!_read_word(p_ofs + 8 + i * 12, entry_hash)) {
			break;
		}
		if (entry_hash == hash) {
			found_hash = true;
			uint32_t key_ofs = 0;
			if (!_read_word(p_ofs + 8 + i * 12 + 4, key_ofs)) {
				break;
			}
			bool err = false;
			Variant key = _get_at_ofs(key_ofs, data.ptr(), err);
			if (err) {
				return Variant();
			}
			if (key.hash_compare(p_key)) {
				uint32_t value_ofs = 0;
				if (!_read_word(p_ofs + 8 + i * 12 + 8, value_ofs)) {
					break;
				}
				return _get_at_ofs(value_ofs, data.ptr(), r_err);
			}
		} else if (found_hash) {
			break;
		}
	}
	r_err = true;
	return Variant();
}

uint32_t PackedDataContainer::_pack(const Variant &p_data, Vector<uint8_t> &r_tmpdata, HashMap<String, uint32_t> &r_string_cache, int p_depth, bool &r_err) {
	if (r_err) {
		return 0;
	}
	// A container that holds itself would recurse forever.
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		r_err = true;
		ERR_FAIL_V_MSG(0, "PackedDataContainer cannot pack data nested this deep.");
	}
	switch (p_data.get_type()) {
		case Variant::STRING: {
			const String s = p_data;
			const uint32_t *cached = r_string_cache.getptr(s);
			if (cached) {
				return *cached;
			}
			r_string_cache[s] = r_tmpdata.size();
			[[fallthrough]];
		}
		default: {
			const bool as_nil = p_data.get_type() == Variant::RID || p_data.get_type() == Variant::OBJECT;
			const Variant &value = as_nil ? Variant() : p_data;
			const uint32_t pos = r_tmpdata.size();
			int len = 0;
			if (encode_variant(value, nullptr, len, false) != OK) {
				r_err = true;
				return 0;
			}
			r_tmpdata.resize(r_tmpdata.size() + len);
			encode_variant(value, &r_tmpdata.write[pos], len, false);
			return pos;
		}
		case Variant::ARRAY: {
			const Array a = p_data;
			const uint32_t len = a.size();
			const uint32_t pos = r_tmpdata.size();
			r_tmpdata.resize(r_tmpdata.size() + 8 + len * 4);
			encode_uint32(TYPE_ARRAY, &r_tmpdata.write[pos + 0]);
			encode_uint32(len, &r_tmpdata.write[pos + 4]);
			for (uint32_t i = 0; i < len; i++) {
				const uint32_t ofs = _pack(a[i], r_tmpdata, r_string_cache, p_depth + 1, r_err);
				encode_uint32(ofs, &r_tmpdata.write[pos + 8 + i * 4]);
			}
			return pos;
		}
		case Variant::DICTIONARY: {
			const Dictionary d = p_data;
			const Array keys = d.keys();
			const uint32_t len = keys.size();
			const uint32_t pos = r_tmpdata.size();
			r_tmpdata.resize(r_tmpdata.size() + 8 + len * 12);
			encode_uint32(TYPE_DICT, &r_tmpdata.write[pos + 0]);
			encode_uint32(len, &r_tmpdata.write[pos + 4]);

			struct HashedKey {
				uint32_t hash;
				Variant key;
			};
			std::vector<HashedKey> sorted;
			sorted.reserve(len);
			for (uint32_t i = 0; i < len; i++) {
				sorted.push_back({ keys[i].hash(), keys[i] });
			}
			std::stable_sort(sorted.begin(), sorted.end(), [](const HashedKey &p_a, const HashedKey &p_b) { return p_a.hash < p_b.hash; });

			for (uint32_t i = 0; i < len; i++) {
				encode_uint32(sorted[i].hash, &r_tmpdata.write[pos + 8 + i * 12 + 0]);
				const uint32_t key_ofs = _pack(sorted[i].key, r_tmpdata, r_string_cache, p_depth + 1, r_err);
				encode_uint32(key_ofs, &r_tmpdata.write[pos + 8 + i * 12 + 4]);
				const uint32_t value_ofs = _pack(d[sorted[i].key], r_tmpdata, r_string_cache, p_depth + 1, r_err);
				encode_uint32(value_ofs, &r_tmpdata.write[pos + 8 + i * 12 + 8]);
			}
			return pos;
		}
	}
}

Error PackedDataContainer::pack(const Variant &p_data) {
	ERR_FAIL_COND_V_MSG(p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY, ERR_INVALID_DATA, "PackedDataContainer can pack only Array and Dictionary type.");

	Vector<uint8_t> tmpdata;
	HashMap<String, uint32_t> string_cache;
	bool err = false;
	_pack(p_data, tmpdata, string_cache, 0, err);
	if (err) {
		return ERR_INVALID_DATA;
	}
	datalen = tmpdata.size();
	data = tmpdata;
	return OK;
}

void PackedDataContainer::_set_data(const PackedByteArray &p_data) {
	data = p_data;
	datalen = data.size();
}

PackedByteArray PackedDataContainer::_get_data() const {
	return data;
}

Variant PackedDataContainer::_iter_init(const Array &p_iter) {
	return _iter_init_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_next(const Array &p_iter) {
	return _iter_next_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_get(const Variant &p_iter) {
	return _iter_get_ofs(p_iter, 0);
}

void PackedDataContainer::_bind_methods() {
	ClassDB::bind_method("_set_data", &PackedDataContainer::_set_data);
	ClassDB::bind_method("_get_data", &PackedDataContainer::_get_data);
	ClassDB::bind_method("_iter_init", &PackedDataContainer::_iter_init);
	ClassDB::bind_method("_iter_get", &PackedDataContainer::_iter_get);
	ClassDB::bind_method("_iter_next", &PackedDataContainer::_iter_next);
	ClassDB::bind_method("pack", &PackedDataContainer::pack);
	ClassDB::bind_method("size", &PackedDataContainer::size);

	ADD_PROPERTY(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "__data__", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_data", "_get_data");
}

Variant PackedDataContainerRef::_iter_init(const Array &p_iter) {
	return from->_iter_init_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_next(const Array &p_iter) {
	return from->_iter_next_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_get(const Variant &p_iter) {
	return from->_iter_get_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::getvar(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	Variant ret = from->_key_lookup(p_key, err, offset);
	if (r_valid) {
		*r_valid = !err;
	}
	return ret;
}

int PackedDataContainerRef::size() const {
	return from->_size(offset);
}

void PackedDataContainerRef::_bind_methods() {
	ClassDB::bind_method("size", &PackedDataContainerRef::size);
	ClassDB::bind_method("_iter_init", &PackedDataContainerRef::_iter_init);
	ClassDB::bind_method("_iter_get", &PackedDataContainerRef::_iter_get);
	ClassDB::bind_method("_iter_next", &PackedDataContainerRef::_iter_next);
}

PackedDataContainerRef::~PackedDataContainerRef() {
	from.unref();
}
